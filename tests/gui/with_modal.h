// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Driving a modal window from a test: the window's exec() blocks, so a
// timer finds it once it is up.

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace vorla::test {

// Calls `open`, which shows a modal window and returns once it is closed;
// `act` gets the modal window as soon as it is up and must close it.
// Returns whether a modal window was seen.
inline bool WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& act) {
  bool seen = false;
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || !modal->isVisible()) return;
    timer.stop();
    seen = true;
    act(modal);
  });
  timer.start();
  open();
  timer.stop();
  return seen;
}

}  // namespace vorla::test
