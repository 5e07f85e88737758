// Whole line-set files that are not what the format describes, each with the
// layer it must give: nothing read or written outside what was allocated,
// every coordinate finite, and the fields read by the same rules as always.
// The table of files is data (tests/data/hostile-linesets), shared with the
// probes that fly the host stand-in over the same files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata_fixtures.h"

namespace {

// One case of tests/data/hostile-linesets/cases.txt: a file and its layer.
struct HostileFile {
  std::string file;  // in the data folder
  std::string what;
  std::size_t padding = 0;  // spaces that follow the file's bytes
  std::uint32_t segmentCount = 0;
  std::uint32_t chunkCount = 0;
  std::int32_t redrawThreshold = 0;
  std::vector<std::vector<GeoPoint>> polylines;  // every record's points, in order
};

void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.file << ": " << c.what; }

const std::string kDataFolder = HOSTILE_LINESETS_DIR;

bool ReadNumber(std::istringstream& words, double& value) {
  std::string word;
  if (!(words >> word)) return false;
  const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
  return error == std::errc{} && end == word.data() + word.size();
}

// The table, read once; a line it cannot read leaves a case with no file
// name, which fails its test.
std::vector<HostileFile> ReadCases() {
  std::vector<HostileFile> cases;
  std::ifstream table(kDataFolder + "/cases.txt");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream words(line);
    std::string key;
    if (!(words >> key) || key[0] == '#') continue;
    if (key == "file") {
      cases.emplace_back();
      words >> cases.back().file;
      continue;
    }
    if (cases.empty()) break;
    HostileFile& c = cases.back();
    bool read = true;
    if (key == "what") {
      std::getline(words >> std::ws, c.what);
    } else if (key == "pad") {
      read = static_cast<bool>(words >> c.padding);
    } else if (key == "layer") {
      read = static_cast<bool>(words >> c.segmentCount >> c.chunkCount >> c.redrawThreshold);
    } else if (key == "points") {
      std::vector<GeoPoint>& points = c.polylines.emplace_back();
      GeoPoint point{};
      while (ReadNumber(words, point.x)) {
        read = ReadNumber(words, point.y);
        points.push_back(point);
      }
      read = read && words.eof();
    } else {
      read = false;
    }
    if (!read) c.file.clear();
  }
  return cases;
}

const std::vector<HostileFile>& Cases() {
  static const std::vector<HostileFile> cases = ReadCases();
  return cases;
}

std::string FileBytes(const HostileFile& c) {
  const std::string path = kDataFolder + "/" + c.file;
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) return {};
  std::string bytes(static_cast<std::size_t>(size), '\0');
  std::ifstream file(path, std::ios::binary);
  if (!file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) return {};
  return bytes + std::string(c.padding, ' ');
}

class HostileLineSetFile : public testing::TestWithParam<HostileFile> {};

TEST_P(HostileLineSetFile, LoadsTheLayerItDescribes) {
  const HostileFile& c = GetParam();
  ASSERT_FALSE(c.file.empty()) << "a line of the table after this case's file line is not understood";
  const std::string bytes = FileBytes(c);
  ASSERT_FALSE(bytes.empty()) << "no file " << c.file;
  FixtureFile file(bytes);
  LineLayer layer(file.path());
  ASSERT_TRUE(layer.loaded);
  EXPECT_EQ(layer.segmentCount, c.segmentCount);
  EXPECT_EQ(layer.chunkCount, c.chunkCount);
  EXPECT_EQ(layer.redrawThreshold, c.redrawThreshold);
  ASSERT_EQ(layer.segmentCount, c.polylines.size());
  for (std::size_t r = 0; r < c.polylines.size(); ++r) {
    const LineSegment& s = layer.segments[r];
    ASSERT_EQ(s.pointCount, c.polylines[r].size()) << "record " << r;
    for (std::size_t p = 0; p < c.polylines[r].size(); ++p) {
      EXPECT_EQ(s.points[p].x, c.polylines[r][p].x) << "record " << r << " point " << p;
      EXPECT_EQ(s.points[p].y, c.polylines[r][p].y) << "record " << r << " point " << p;
    }
  }
}

std::string CaseName(const testing::TestParamInfo<HostileFile>& info) {
  std::string name = std::to_string(info.index) + "_";
  for (char ch : info.param.file.substr(0, info.param.file.find('.'))) {
    name += std::isalnum(static_cast<unsigned char>(ch)) != 0 ? ch : '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Table, HostileLineSetFile, testing::ValuesIn(Cases()), CaseName);

// The folder and the table agree: every file is a case, every case a file,
// so a file added without its layer, or a case whose file went, is seen.
TEST(HostileLineSetTable, NamesEveryFileOfItsFolderOnce) {
  std::set<std::string> inFolder;
  for (const auto& entry : std::filesystem::directory_iterator(kDataFolder)) {
    if (entry.path().extension() == ".dat") inFolder.insert(entry.path().filename().string());
  }
  std::set<std::string> inTable;
  for (const HostileFile& c : Cases()) {
    EXPECT_TRUE(inTable.insert(c.file).second) << c.file << " is in the table twice";
  }
  EXPECT_EQ(inTable, inFolder);
  EXPECT_GE(inTable.size(), 13u);
}

// Bytes of every value: the layer loads, holds finite coordinates only, and
// rebuilds over a box without leaving what it allocated.
TEST(HostileLineSetFile, BinaryGarbageLoadsWithFiniteCoordinates) {
  std::mt19937 random(20261221);
  for (int round = 0; round < 40; ++round) {
    std::string bytes(static_cast<std::size_t>(random() % 4096), '\0');
    for (char& b : bytes) {
      b = static_cast<char>(random() % 256);
    }
    // Every other file starts with a sound header, so records are read too.
    if (round % 2 == 1) {
      bytes = "3 2 30\n0 -1 -1 1 1 4\n" + bytes;
    }
    FixtureFile file(bytes);
    LineLayer layer(file.path());
    ASSERT_TRUE(layer.loaded) << round;
    ASSERT_GE(layer.chunkCount, 1u) << round;
    for (std::uint32_t r = 0; r < layer.segmentCount; ++r) {
      const LineSegment& s = layer.segments[r];
      ASSERT_TRUE(std::isfinite(s.minX) && std::isfinite(s.minY) && std::isfinite(s.maxX) && std::isfinite(s.maxY));
      for (std::uint32_t p = 0; p < s.pointCount; ++p) {
        ASSERT_TRUE(std::isfinite(s.points[p].x) && std::isfinite(s.points[p].y)) << round;
      }
    }
    TraceCapture discard;
    double progress = 0.0;
    for (std::uint32_t step = 0; step < layer.chunkCount && step < 8; ++step) {
      progress = layer.RebuildStep(Corner(-2.0, -2.0), Corner(2.0, 2.0), progress);
    }
    EXPECT_LE(static_cast<std::uint32_t>(layer.visible.lineCount), layer.segmentCount) << round;
  }
}

// Root reads files whatever their mode, so as root the layer is built in a
// child process that has become the unprivileged user "nobody".
TEST(HostileLineSetFile, UnreadableFileLoadsFalse) {
  FixtureFile file("1 1 30\n0 0 0 1 1 1\n1 2\n");
  ASSERT_EQ(chmod(file.path(), 0), 0);
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(2);
    }
    // After the change of user, which clears the setting.
    tolvern_test::DieWithParent(parent);
    LineLayer layer(file.path());
    const bool asBuilt = !layer.loaded && layer.segmentCount == 0 && layer.redrawThreshold == 30 &&
                         layer.chunkSize == 500 && layer.chunkCount == 1;
    _exit(asBuilt ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 2) {
    GTEST_SKIP() << "cannot become an unprivileged user here";
  }
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the layer loaded a file it cannot read, or lost its built-in values";
}

}  // namespace
