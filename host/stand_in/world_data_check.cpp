#include "world_data_check.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <system_error>

namespace tolvern_host {

namespace {

// The file's lines front to back, read in blocks: a line longer than the
// limit keeps its first `limit` bytes, and the rest of it is passed over.
class LineReader {
 public:
  explicit LineReader(std::FILE* file) : file_(file) {}

  // The next line, without its line end; false at the end of the file.
  bool Next(std::string& line, std::size_t limit) {
    line.clear();
    bool any = false;
    while (true) {
      if (position_ == filled_ && !Refill()) {
        return any;
      }
      any = true;
      const char* begin = buffer_ + position_;
      const auto* end = static_cast<const char*>(std::memchr(begin, '\n', filled_ - position_));
      const auto length = static_cast<std::size_t>((end == nullptr ? buffer_ + filled_ : end) - begin);
      if (line.size() < limit) {
        line.append(begin, std::min(length, limit - line.size()));
      }
      position_ += length;
      if (end != nullptr) {
        ++position_;
        return true;
      }
    }
  }

  // Passes over a UTF-8 byte-order mark at the very start, as the plug-in's
  // loader does.
  void SkipByteOrderMark() {
    if (position_ == 0 && (filled_ > 0 || Refill()) && filled_ >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0) {
      position_ = 3;
    }
  }

 private:
  bool Refill() {
    filled_ = std::fread(buffer_, 1, sizeof buffer_, file_);
    position_ = 0;
    return filled_ > 0;
  }

  std::FILE* file_;
  char buffer_[1 << 16];
  std::size_t position_ = 0;
  std::size_t filled_ = 0;
};

// True when `line` holds exactly `count` numbers separated by blanks.
bool HoldsNumbers(const std::string& line, int count, double* first) {
  std::istringstream fields(line);
  fields.imbue(std::locale::classic());
  double value = 0.0;
  int seen = 0;
  while (fields >> value) {
    if (seen == 0 && first != nullptr) {
      *first = value;
    }
    ++seen;
  }
  // Extraction also stops at text that is no number, and eof() tells the two apart: "1 2 3"
  // passes, "1 2 3 x" fails although three numbers were seen. Trailing blanks or a carriage return
  // do no harm.
  return fields.eof() && seen == count;
}

// Why the file does not look like a line-set file; empty when it does.
std::string StructureProblem(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) {
    return "cannot be opened";
  }
  const auto lines = std::make_unique<LineReader>(file);
  lines->SkipByteOrderMark();
  std::string line;
  double count = 0.0;
  std::string problem;
  if (!lines->Next(line, 512) || !HoldsNumbers(line, 3, &count)) {
    problem = "does not start with a line of three numbers (polylines, chunks, redraw threshold)";
  } else if (count > 0.0 && (!lines->Next(line, 512) || !HoldsNumbers(line, 6, nullptr))) {
    problem = "has no polyline header (id, four box values, point count) after its first line";
  }
  std::fclose(file);
  return problem;
}

}  // namespace

std::vector<std::string> CheckWorldData(const std::string& workingDirectory) {
  std::error_code ignored;
  std::filesystem::path folder =
      workingDirectory.empty() ? std::filesystem::current_path(ignored) : std::filesystem::path(workingDirectory);
  folder = std::filesystem::absolute(folder, ignored) / "data";
  std::vector<std::string> warnings;
  for (const char* name : {"world_coast.dat", "rivers.dat"}) {
    const std::filesystem::path path = folder / name;
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    std::string problem;
    if (!std::filesystem::exists(status)) {
      problem = "is missing";
    } else if (!std::filesystem::is_regular_file(status)) {
      problem = "is not a regular file";
    } else {
      problem = StructureProblem(path);
    }
    if (!problem.empty()) {
      warnings.push_back(path.string() + " " + problem + ": the map will show no " +
                         (std::string(name) == "rivers.dat" ? "rivers" : "coastlines"));
    }
  }
  return warnings;
}

}  // namespace tolvern_host
