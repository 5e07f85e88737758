/*
 * Feeds a file through one fixed buffer. Start must succeed first; the caller then consumes text
 * up to end() and passes Refill its position to slide the unread tail down and read more behind
 * it. Both fill through ReadUntilFull, which keeps end_ and bytesRead_ in step.
 */
#include "geodata/line_set/block_reader.h"

#include <cstdlib>
#include <cstring>

BlockReader::BlockReader(const char* path, std::size_t blockBytes) : file_(path), blockBytes_(blockBytes) {}

BlockReader::~BlockReader() { std::free(buffer_); }

BlockReader::Result BlockReader::Start() {
  if (!file_.IsOpen() || !file_.IsRegular()) {
    return Result::kCannotOpen;
  }
  if (!file_.Size(reportedSize_)) {
    reportedSize_ = 0;
  }
  buffer_ = static_cast<char*>(std::malloc(blockBytes_));
  if (buffer_ == nullptr) {
    return Result::kCannotRead;
  }
  end_ = buffer_;
  ReadUntilFull();
  return failed_ ? Result::kCannotRead : Result::kRead;
}

const char* BlockReader::Refill(const char* from) {
  const auto kept = static_cast<std::size_t>(end_ - from);
  if (atFileEnd_ || from == buffer_) {
    return from;  // nothing more to read, or no room made by moving
  }
  std::memmove(buffer_, from, kept);
  end_ = buffer_ + kept;
  ReadUntilFull();
  return buffer_;
}

void BlockReader::ReadUntilFull() {
  char* const full = buffer_ + blockBytes_;
  // One read may return fewer bytes than asked, so only a full buffer, a zero or an error stops
  // the loop.
  while (end_ != full) {
    const long long got = file_.ReadSome(end_, static_cast<std::size_t>(full - end_));
    if (got <= 0) {
      failed_ = got < 0;
      atFileEnd_ = true;
      return;
    }
    end_ += got;
    bytesRead_ += static_cast<std::uint64_t>(got);
  }
}

std::uint64_t BlockReader::ReportedBytesAfter(const char* from) const {
  // With 100 bytes read and 30 still unread, 70 are taken; a reported 200 leaves 130. A file that
  // grew past its reported size gives 0, not a wrapped difference.
  const std::uint64_t taken = bytesRead_ - static_cast<std::uint64_t>(end_ - from);
  return reportedSize_ > taken ? reportedSize_ - taken : 0;
}
