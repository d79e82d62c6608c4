// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a piece of work in a child process so that a hang or a runaway
// allocation fails the test instead of stopping or exhausting the machine.

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <functional>

namespace vorla::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
#else
inline constexpr bool kAddressSanitizer = false;
#endif

// Address space the process holds now, in bytes (first field of
// /proc/self/statm, in pages); 0 when unknown.
inline unsigned long long AddressSpaceBytes() {
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  unsigned long long pages = 0;
  if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
  std::fclose(f);
  return pages * static_cast<unsigned long long>(::sysconf(_SC_PAGESIZE));
}

// Runs `work` in a child process and waits for it. True when the child ended
// with status 0 before `limit`. The limit is far above what the work takes
// (well under a second): only a hang reaches it, no time is measured. Outside
// the AddressSanitizer build (which reserves terabytes of address space up
// front) the child may also take no more than `extraBytes` of address space
// beyond what it started with: an allocation past that fails and ends it.
inline bool RunsBounded(const std::function<void()>& work,
                        unsigned long long extraBytes = 256ull << 20,
                        std::chrono::seconds limit = std::chrono::seconds(60)) {
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    if (!kAddressSanitizer) {
      const rlimit cap{AddressSpaceBytes() + extraBytes, AddressSpaceBytes() + extraBytes};
      ::setrlimit(RLIMIT_AS, &cap);
    }
    work();
    std::fflush(nullptr);
    ::_exit(0);
  }
  const auto end = std::chrono::steady_clock::now() + limit;
  int status = 0;
  for (;;) {
    const pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 || std::chrono::steady_clock::now() > end) break;
    const timespec pause{0, 5'000'000};
    ::nanosleep(&pause, nullptr);
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, &status, 0);
  return false;
}

}  // namespace vorla::test
