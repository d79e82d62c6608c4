// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Qt application for the length of one call when the program has none
// (the command line): on the offscreen platform, its messages (a missing
// runtime folder and the like) kept off the caller's standard error.

#include <QCoreApplication>
#include <QGuiApplication>

#include <memory>

namespace vorla::drawing {

class GuiScope {
 public:
  GuiScope() {
    if (QCoreApplication::instance() != nullptr) return;
    previous_ = qInstallMessageHandler(Quiet);
    app_ = std::make_unique<QGuiApplication>(argc_, argv_);
  }
  ~GuiScope() {
    if (!app_) return;
    app_.reset();
    qInstallMessageHandler(previous_);
  }
  GuiScope(const GuiScope&) = delete;
  GuiScope& operator=(const GuiScope&) = delete;

 private:
  static void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

  char name_[11] = "vorla-calc";
  char platformOption_[10] = "-platform";
  char platform_[10] = "offscreen";
  char* argv_[4] = {name_, platformOption_, platform_, nullptr};
  int argc_ = 3;
  QtMessageHandler previous_ = nullptr;
  std::unique_ptr<QGuiApplication> app_;
};

}  // namespace vorla::drawing
