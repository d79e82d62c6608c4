// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a test in a named locale, both C's (printf, strtod) and C++'s global
// one (streams), and puts the previous ones back at the end.

#include <clocale>
#include <locale>
#include <stdexcept>
#include <string>

namespace vorla::test {

class LocaleGuard {
 public:
  // Ok() is false when the machine lacks the locale (the test set-up
  // generates de_DE, fr_FR, en_US, en_GB and ja_JP).
  explicit LocaleGuard(const char* name) {
    const char* before = std::setlocale(LC_ALL, nullptr);
    previousC_ = before != nullptr ? before : "C";
    previousCpp_ = std::locale();
    if (std::setlocale(LC_ALL, name) == nullptr) return;
    try {
      std::locale::global(std::locale(name));
    } catch (const std::runtime_error&) {
      std::setlocale(LC_ALL, previousC_.c_str());
      return;
    }
    ok_ = true;
  }
  ~LocaleGuard() {
    std::locale::global(previousCpp_);
    std::setlocale(LC_ALL, previousC_.c_str());
  }
  LocaleGuard(const LocaleGuard&) = delete;
  LocaleGuard& operator=(const LocaleGuard&) = delete;

  bool Ok() const { return ok_; }

 private:
  std::string previousC_;
  std::locale previousCpp_;
  bool ok_ = false;
};

}  // namespace vorla::test
