// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/streams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vorla::cli {

namespace {

// Waits until `fd` is ready for `events` (a descriptor left non-blocking by
// whoever started the program).
void WaitFor(int fd, short events) {
  pollfd p{fd, events, 0};
  while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
  }
}

}  // namespace

FdStreamBuf::FdStreamBuf(int fd, bool owns)
    : fd_(fd), owns_(owns), buffer_(std::make_unique<std::array<char, kBufferSize>>()) {
  setp(buffer_->data(), buffer_->data() + kBufferSize);
}

FdStreamBuf::~FdStreamBuf() {
  FlushBuffer();
  if (owns_ && fd_ >= 0) ::close(fd_);
}

bool FdStreamBuf::WriteAll(const char* data, std::size_t size) {
  while (error_ == 0 && size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      WaitFor(fd_, POLLOUT);
    } else {
      error_ = n < 0 ? errno : EIO;
    }
  }
  return error_ == 0;
}

bool FdStreamBuf::FlushBuffer() {
  const std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
  const bool ok = pending == 0 ? error_ == 0 : WriteAll(pbase(), pending);
  setp(buffer_->data(), buffer_->data() + kBufferSize);
  return ok;
}

FdStreamBuf::int_type FdStreamBuf::overflow(int_type c) {
  if (!FlushBuffer()) return traits_type::eof();
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  *pptr() = traits_type::to_char_type(c);
  pbump(1);
  return c;
}

std::streamsize FdStreamBuf::xsputn(const char* data, std::streamsize size) {
  if (error_ != 0 || size <= 0) return 0;
  const std::size_t n = static_cast<std::size_t>(size);
  if (n <= static_cast<std::size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), data, n);
    pbump(static_cast<int>(n));
    return size;
  }
  if (!FlushBuffer()) return 0;
  if (n >= kBufferSize) return WriteAll(data, n) ? size : 0;
  std::memcpy(pptr(), data, n);
  pbump(static_cast<int>(n));
  return size;
}

int FdStreamBuf::sync() { return FlushBuffer() ? 0 : -1; }

FdStreamBuf::int_type FdStreamBuf::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  if (error_ != 0) return traits_type::eof();
  for (;;) {
    const ssize_t n = ::read(fd_, buffer_->data(), kBufferSize);
    if (n > 0) {
      setg(buffer_->data(), buffer_->data(), buffer_->data() + n);
      return traits_type::to_int_type(*gptr());
    }
    if (n == 0) return traits_type::eof();
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      WaitFor(fd_, POLLIN);
      continue;
    }
    error_ = errno;
    return traits_type::eof();
  }
}

std::string FailureReason(const std::ios& stream) {
  const auto* buffer = dynamic_cast<const FdStreamBuf*>(stream.rdbuf());
  if (buffer == nullptr || buffer->Error() == 0) return {};
  return std::string(": ") + std::strerror(buffer->Error());
}

bool ReadFailed(const std::istream& in) {
  const auto* buffer = dynamic_cast<const FdStreamBuf*>(in.rdbuf());
  return in.bad() || (buffer != nullptr && buffer->Error() != 0);
}

int FinishOutput(std::ostream& out, std::ostream& err, int status) {
  out.flush();
  if (!out) {
    err << "vorla-calc: cannot write the output" << FailureReason(out) << '\n';
    return kExitOutputLost;
  }
  return status;
}

}  // namespace vorla::cli
