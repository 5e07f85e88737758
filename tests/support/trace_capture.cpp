/*
 * Redirects the standard output descriptor to a temporary file while a capture lives, so both
 * stdio output and direct writes to the descriptor land there. Text and Lines can be called
 * repeatedly, as reading consumes nothing. On destruction the earlier output is restored and the
 * captured lines that are not clip trace lines are passed on to it. Captures can nest, and must
 * then end in reverse order.
 */
#include "trace_capture.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace tolvern_test {

namespace {

// Each piece keeps its line feed, and a last line without one is still returned: "a\nb" gives
// "a\n" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

}  // namespace

TraceCapture::TraceCapture() {
  // Output written before the capture is not the test's trace.
  std::fflush(stdout);
  file_ = std::tmpfile();
  if (file_ == nullptr) {
    ADD_FAILURE() << "no temporary file to capture standard output in";
    return;
  }
  savedOutput_ = dup(STDOUT_FILENO);
  if (savedOutput_ < 0 || dup2(fileno(file_), STDOUT_FILENO) < 0) {
    ADD_FAILURE() << "cannot redirect standard output";
  }
}

TraceCapture::~TraceCapture() {
  // Read before the descriptor is restored: Text flushes stdout, and that buffered output still
  // belongs in the capture file.
  const std::string text = Text();
  if (savedOutput_ >= 0) {
    dup2(savedOutput_, STDOUT_FILENO);
    close(savedOutput_);
  }
  if (file_ != nullptr) {
    std::fclose(file_);
  }
  for (const std::string& line : SplitLines(text)) {
    if (!IsClipTraceLine(line)) {
      std::fwrite(line.data(), 1, line.size(), stdout);
    }
  }
  std::fflush(stdout);
}

std::string TraceCapture::Text() {
  std::string text;
  if (file_ == nullptr) {
    return text;
  }
  // Brings output still in the stdio buffer into the file, so the size taken below includes it.
  std::fflush(stdout);
  // Standard output writes at the offset it shares with file_: read with
  // pread, which leaves that offset at the end.
  const int fd = fileno(file_);
  struct stat status {};
  if (fstat(fd, &status) != 0) {
    ADD_FAILURE() << "cannot read the captured standard output";
    return text;
  }
  text.resize(static_cast<std::size_t>(status.st_size));
  std::size_t got = 0;
  // pread may return fewer bytes than asked for, so reading goes on until the size is reached, or
  // stops at an error or the file's end.
  while (got < text.size()) {
    const ssize_t n = pread(fd, text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (n <= 0) {
      break;
    }
    got += static_cast<std::size_t>(n);
  }
  text.resize(got);
  return text;
}

std::vector<std::string> TraceCapture::Lines() { return SplitLines(Text()); }

bool IsClipTraceLine(const std::string& line) {
  if (line.empty() || line.back() != '\n') {
    return false;
  }
  const std::string body = line.substr(0, line.size() - 1);
  // Four spaces separate five fields; the values are not parsed, so nan and inf pass.
  if (std::count(body.begin(), body.end(), ' ') != 4) {
    return false;
  }
  // In "1.00 3.00 2.00 4.00 m=1.00" the last field starts at index 20; it must begin with "m=" and
  // have something after it.
  const std::size_t lastField = body.rfind(' ') + 1;
  if (body.compare(lastField, 2, "m=") != 0 || body.size() == lastField + 2) {
    return false;
  }
  // No empty field: no two spaces together, none at either end.
  return body.front() != ' ' && body.find("  ") == std::string::npos;
}

}  // namespace tolvern_test
