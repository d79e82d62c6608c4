#pragma once
// Ends the event loop once a window has been painted for the first time: the
// paint pass that is under way (the window's children) finishes first, then
// the loop returns. Used by the start-up probes.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

class QuitAfterFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // exit() rather than quit(): quit() would close the window first, and
      // the program's close writes its settings.
      QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool seen_ = false;
};
