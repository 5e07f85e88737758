// An output file that appears under its name only when it is complete: the
// bytes go to a temporary file beside it, made under a name of its own, and
// Commit renames that file over the final name. Until then a file of the
// final name stays as it was; an output that is abandoned (by a failure, or
// by destruction without Commit) has its temporary file removed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "output_file.h"

namespace pending_output {

class PendingOutput {
 public:
  explicit PendingOutput(std::string finalName);
  PendingOutput(const PendingOutput&) = delete;
  PendingOutput& operator=(const PendingOutput&) = delete;
  ~PendingOutput();

  // Makes the buffer and the temporary file, with the permissions of
  // `existing` (see CreateTemporaryBeside). False, with the reason in
  // Reason(), on failure.
  bool Open(const ExistingOutput& existing);

  // Room for `bytes` more bytes, at most kReserveMaxBytes, at the end of
  // the buffer: the caller writes there and hands the end of what it
  // wrote to Advance. Null once a write has failed.
  static constexpr std::size_t kReserveMaxBytes = 4096;
  char* Reserve(std::size_t bytes) {
    if (kBufferBytes - used_ < bytes && !Flush()) {
      return nullptr;
    }
    return buffer_.get() + used_;
  }
  void Advance(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

  // Appends `size` bytes; false once a write has failed.
  bool Write(const char* bytes, std::size_t size);

  // Writes what is buffered, closes the file and gives it the final name.
  bool Commit();

  const std::string& TemporaryName() const { return temporaryName_; }
  const std::string& Reason() const { return reason_; }

 private:
  static constexpr std::size_t kBufferBytes = std::size_t{1} << 20;
  bool Flush();
  void Abandon();

  std::string finalName_;
  std::string temporaryName_;
  std::string reason_;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace pending_output
