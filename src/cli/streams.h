// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Standard input and output of vorla-calc on file descriptors, with the
// reason of a failed read or write kept for the message; and the exit
// statuses.

#include <array>
#include <istream>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

namespace vorla::cli {

// Exit statuses of vorla-calc.
inline constexpr int kExitDone = 0;
// A value could not be computed (batch: some row failed).
inline constexpr int kExitFailed = 1;
// A bad command line, a missing column, an input that cannot be read, or a
// session script without a single known event.
inline constexpr int kExitUsage = 2;
// The output could not be written (a full disk, for instance).
inline constexpr int kExitOutputLost = 3;

// A stream buffer reading from or writing to a file descriptor, through a
// buffer of its own. The first failed read or write is kept (its errno);
// after a failed write everything later is refused, so a stream on it
// turns bad. Interrupted calls are repeated; a descriptor that would block
// is waited for.
class FdStreamBuf : public std::streambuf {
 public:
  // Does not take the descriptor over unless `owns` (then it is closed at
  // the end).
  explicit FdStreamBuf(int fd, bool owns = false);
  ~FdStreamBuf() override;
  FdStreamBuf(const FdStreamBuf&) = delete;
  FdStreamBuf& operator=(const FdStreamBuf&) = delete;

  // errno of the first failed read or write; 0 when none failed.
  int Error() const { return error_; }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* data, std::streamsize size) override;
  int sync() override;
  int_type underflow() override;

 private:
  bool WriteAll(const char* data, std::size_t size);
  bool FlushBuffer();

  int fd_;
  bool owns_;
  int error_ = 0;
  static constexpr std::size_t kBufferSize = 1 << 16;
  std::unique_ptr<std::array<char, kBufferSize>> buffer_;
};

// ": <reason>" of the stream's failed read or write when its buffer is an
// FdStreamBuf that knows it; empty otherwise.
std::string FailureReason(const std::ios& stream);

// True when reading `in` failed (not when it simply ended).
bool ReadFailed(const std::istream& in);

// The end of a command: flushes `out`, for whatever was written is only
// out then; a write that failed on the way shows here. When it failed,
// "vorla-calc: cannot write the output: <reason>" on `err` and
// kExitOutputLost; `status` otherwise.
int FinishOutput(std::ostream& out, std::ostream& err, int status);

}  // namespace vorla::cli
