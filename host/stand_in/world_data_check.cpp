/*
 * Looks at the start of both line-set files and words a warning for each one that would leave the
 * map without its lines. CheckWorldData first settles whether the path is a regular file, and only
 * then does StructureProblem open it and test one or two lines. Problems are passed along as text,
 * with an empty string meaning none.
 */
#include "world_data_check.h"

#include <cstdio>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace tolvern_host {

namespace {

// Reads one line of at most `limit` bytes; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line, std::size_t limit) {
  line.clear();
  int c = 0;
  while ((c = std::fgetc(file)) != EOF && c != '\n') {
    // Bytes past the limit are read but dropped, so an overlong line uses little memory and the
    // next call still starts on the next line.
    if (line.size() < limit) {
      line += static_cast<char>(c);
    }
  }
  // An empty line in mid-file counts as a line, and so does a last line without a newline.
  return c != EOF || !line.empty();
}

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
  std::string line;
  double count = 0.0;
  std::string problem;
  // The first number decides whether a second line is needed: a count of 0 is complete after one
  // line.
  if (!ReadLine(file, line, 512) || !HoldsNumbers(line, 3, &count)) {
    problem = "does not start with a line of three numbers (polylines, chunks, redraw threshold)";
  } else if (count > 0.0 && (!ReadLine(file, line, 512) || !HoldsNumbers(line, 6, nullptr))) {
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
