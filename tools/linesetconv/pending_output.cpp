/*
 * Output gathers in a buffer and goes to a temporary file, which takes the final name only once
 * complete. Open comes first, Flush empties the buffer, and Commit flushes, closes and renames. An
 * uncommitted file is removed on destruction.
 */
#include "pending_output.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "file_replace.h"

namespace linesetconv {

// finalName_ must be declared before temporaryName_, which is built from it.
PendingOutput::PendingOutput(std::string finalName)
    : finalName_(std::move(finalName)), temporaryName_(finalName_ + ".partial") {}

PendingOutput::~PendingOutput() { Abandon(); }

bool PendingOutput::Open() {
  buffer_.reset(new (std::nothrow) char[kBufferBytes]);
  if (!buffer_) {
    reason_ = "no memory for the output buffer";
    return false;
  }
  // Binary, so a line-set file is the same bytes whichever platform made it
  // (the plug-in reads LF and CRLF alike).
  file_ = std::fopen(temporaryName_.c_str(), "wb");
  if (file_ == nullptr) {
    reason_ = std::strerror(errno);
    return false;
  }
  return true;
}

bool PendingOutput::Flush() {
  if (file_ == nullptr) return false;
  if (used_ > 0 && std::fwrite(buffer_.get(), 1, used_, file_) != used_) {
    // Read before Abandon, whose fclose may change errno.
    reason_ = std::strerror(errno);
    Abandon();
    return false;
  }
  used_ = 0;
  return true;
}

bool PendingOutput::Commit() {
  if (!Flush()) return false;
  // Cleared first, so the destructor neither closes the file twice nor removes anything.
  std::FILE* file = std::exchange(file_, nullptr);
  // Closing writes what stdio still holds, so a full disk may show only here.
  if (std::fclose(file) != 0) {
    reason_ = std::strerror(errno);
    std::remove(temporaryName_.c_str());
    return false;
  }
  if (!ReplaceFileWith(temporaryName_, finalName_, reason_)) {
    std::remove(temporaryName_.c_str());
    return false;
  }
  return true;
}

void PendingOutput::Abandon() {
  if (file_ == nullptr) return;
  std::fclose(std::exchange(file_, nullptr));
  std::remove(temporaryName_.c_str());
}

}  // namespace linesetconv
