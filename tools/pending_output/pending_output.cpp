/*
 * Gathers output in one buffer and passes it on to a temporary file, which takes the final name at
 * the end. Open must succeed before anything is written. Write and Commit both empty the buffer
 * through Flush, and a failed write ends in Abandon. A null file_ marks an output that is
 * unopened, failed or finished; Flush and Commit then return false.
 */
#include "pending_output.h"

#include <cerrno>
#include <new>
#include <utility>

namespace pending_output {

PendingOutput::PendingOutput(std::string finalName) : finalName_(std::move(finalName)) {}

PendingOutput::~PendingOutput() { Abandon(); }

bool PendingOutput::Open(const ExistingOutput& existing) {
  buffer_.reset(new (std::nothrow) char[kBufferBytes]);
  if (!buffer_) {
    reason_ = "not enough memory for its 1 MiB write buffer";
    return false;
  }
  // Binary, so a line-set file is the same bytes whichever platform made it
  // (the plug-in reads LF and CRLF alike).
  file_ = CreateTemporaryBeside(finalName_, existing, temporaryName_, reason_);
  return file_ != nullptr;
}

bool PendingOutput::Write(const char* bytes, std::size_t size) {
  // An empty group's text may have no storage at all.
  if (size == 0) {
    return file_ != nullptr;
  }
  if (kBufferBytes - used_ < size) {
    if (!Flush()) {
      return false;
    }
    // The buffer is empty here. With 1048000 bytes held, a piece of 1000 causes the flush and is
    // then copied to the start.
    if (size >= kBufferBytes) {
      if (std::fwrite(bytes, 1, size, file_) != size) {
        reason_ = std::strerror(errno);
        Abandon();
        return false;
      }
      return true;
    }
  }
  std::memcpy(buffer_.get() + used_, bytes, size);
  used_ += size;
  return true;
}

bool PendingOutput::Flush() {
  if (file_ == nullptr) {
    return false;
  }
  if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    reason_ = std::strerror(errno);
    Abandon();
    return false;
  }
  used_ = 0;
  return true;
}

bool PendingOutput::Commit() {
  if (!Flush()) {
    return false;
  }
  // Cleared first, since fclose ends the stream even when it fails: the destructor's Abandon then
  // does nothing.
  std::FILE* file = std::exchange(file_, nullptr);
  if (std::fclose(file) != 0) {
    reason_ = std::strerror(errno);
    std::remove(temporaryName_.c_str());
    ForgetTemporary();
    return false;
  }
  const bool replaced = ReplaceFileWith(temporaryName_, finalName_, reason_);
  if (!replaced) {
    std::remove(temporaryName_.c_str());
  }
  // After a successful rename on Windows the state is outputInPlace, which this call leaves alone.
  ForgetTemporary();
  return replaced;
}

void PendingOutput::Abandon() {
  if (file_ == nullptr) {
    return;
  }
  std::fclose(std::exchange(file_, nullptr));
  std::remove(temporaryName_.c_str());
  ForgetTemporary();
}

}  // namespace pending_output
