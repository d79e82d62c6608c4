// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Ends the event loop once a window has been painted for the first time: the
// paint pass that is under way (the window's children) finishes first, then
// the loop returns. Used by the start-up probes.
//
// When the pass is over, the probe writes one line to standard output:
//   first-paint <CLOCK_MONOTONIC, ns> <process CPU time, ns>
// so that the caller, which noted the monotonic clock before spawning the
// probe, gets the time to the first paint apart from the tear-down.

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>

#include <cstdio>
#include <ctime>

class QuitAfterFirstPaint : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !seen_) {
      seen_ = true;
      // exit() rather than quit(): quit() would close the window first, and
      // the program's close writes its settings.
      QTimer::singleShot(0, QCoreApplication::instance(), [] {
        std::printf("first-paint %lld %lld\n", Nanoseconds(CLOCK_MONOTONIC),
                    Nanoseconds(CLOCK_PROCESS_CPUTIME_ID));
        std::fflush(stdout);
        QCoreApplication::exit(0);
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static long long Nanoseconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
  }

  bool seen_ = false;
};
