// Whole line-set files that are not what the format describes, each with the
// layer it must give: nothing read or written outside what was allocated,
// every coordinate finite, and the fields read by the same rules as always.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "geodata/line_layer.h"
#include "geodata_fixtures.h"

namespace {

struct HostileFile {
  const char* what;
  std::string contents;
  std::uint32_t segmentCount;
  std::uint32_t chunkCount;
  std::int32_t redrawThreshold;
  std::vector<std::vector<GeoPoint>> polylines;  // every record's points, in order
};

void PrintTo(const HostileFile& c, std::ostream* out) { *out << c.what; }

// A text with NUL bytes in it, all of the literal but its terminator.
template <std::size_t N>
std::string Bytes(const char (&literal)[N]) {
  return std::string(literal, N - 1);
}

const std::string kOneMegabyteLineWithoutEnd = "1 1 30\n0 0 0 1 1 2\n1 2" + std::string(1 << 20, ' ');

class HostileLineSetFile : public testing::TestWithParam<HostileFile> {};

TEST_P(HostileLineSetFile, LoadsTheLayerItDescribes) {
  const HostileFile& c = GetParam();
  FixtureFile file(c.contents);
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

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileLineSetFile,
    testing::Values(
        HostileFile{"NaN, infinities, hex and overflowing decimals read as 0.0; 1e300 stays",
                    "1 1 30\n0 0 0 1 1 5\nnan inf\n-inf 0x1p3\n1e999 -1e999\n1e300 -1e300\n1e-999 5\n", 1, 1, 30,
                    {{{0.0, 0.0}, {0.0, 0.0}, {0.0, 0.0}, {1e300, -1e300}, {0.0, 5.0}}}},
        HostileFile{"a line of 1 MB without a line end: its first piece is the point, the rest are ignored",
                    kOneMegabyteLineWithoutEnd, 1, 1, 30, {{{1.0, 2.0}, {0.0, 0.0}}}},
        HostileFile{"lone carriage returns end no line: the whole file is the set header",
                    "1 1 30\r0 0 0 1 1 2\r1 2\r3 4\r", 1, 1, 30, {{}}},
        HostileFile{"a tab joins two fields into one, which reads as its first number",
                    "1 1 30\n0\t0 0 1 1 2\n1\t2 3\n", 1, 1, 30, {{}}},
        HostileFile{"a UTF-8 byte-order mark makes the first count unreadable: no polylines",
                    "\xEF\xBB\xBF" "1 1 30\n0 0 0 1 1 1\n1 2\n", 0, 1, 30, {}},
        HostileFile{"a decimal comma ends the number before it", "1 1 30\n0 0 0 1 1 2\n1,5 2,5\n-3,25 4\n", 1, 1, 30,
                    {{{1.0, 2.0}, {-3.0, 4.0}}}},
        HostileFile{"no final line end", "1 1 30\n0 0 0 1 1 2\n1 2\n3 4", 1, 1, 30, {{{1.0, 2.0}, {3.0, 4.0}}}},
        HostileFile{"a file of only line ends", "\n\n\n\n\n", 0, 1, 0, {}},
        HostileFile{"a NUL byte ends its line", Bytes("1 1 30\n0 0 0 1 1 2\n1\0 9\n3 4\n"), 1, 1, 30,
                    {{{1.0, 0.0}, {3.0, 4.0}}}},
        HostileFile{"truncated inside a record: missing points are (0, 0), the record after is empty",
                    "2 1 30\n0 0 0 1 1 3\n1 2\n3", 2, 1, 30, {{{1.0, 2.0}, {3.0, 0.0}, {0.0, 0.0}}, {}}},
        HostileFile{"truncated inside a number: its digits so far", "1 1 30\n0 0 0 1 1 2\n1.5e", 1, 1, 30,
                    {{{1.5, 0.0}, {0.0, 0.0}}}},
        HostileFile{"more records than announced: the extra ones are ignored",
                    "1 1 30\n0 0 0 1 1 1\n1 2\n1 0 0 1 1 1\n3 4\n", 1, 1, 30, {{{1.0, 2.0}}}},
        HostileFile{"a negative point count is no points", "1 1 30\n0 0 0 1 1 -1\n", 1, 1, 30, {{}}}));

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
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    constexpr uid_t kNobody = 65534;
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      _exit(2);
    }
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
