// The shared test helpers themselves: a broken capture or writer would let
// the tests that use them pass on wrong output.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "line_set_text.h"
#include "link/host_services.h"
#include "service_names.h"
#include "temp_folder.h"
#include "trace_capture.h"

namespace tolvern_test {
namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(TraceCapture, CollectsTheStreamAndTheDescriptorInOrder) {
  TraceCapture capture;
  std::printf("1.00 3.00 2.00 4.00 m=1.00\n");
  std::fflush(stdout);
  // Straight to the descriptor, as anything writes that does not go through
  // this program's stdout stream.
  const char raw[] = "0.50 0.50 -1.00 -1.00 m=nan\n";
  ASSERT_EQ(write(STDOUT_FILENO, raw, std::strlen(raw)), static_cast<ssize_t>(std::strlen(raw)));
  // Still in the stream's buffer until the capture reads.
  std::printf("2.00 2.00 2.00 2.00 m=0.00\n");
  EXPECT_EQ(capture.Text(), "1.00 3.00 2.00 4.00 m=1.00\n0.50 0.50 -1.00 -1.00 m=nan\n2.00 2.00 2.00 2.00 m=0.00\n");
  // Reading leaves later output where it belongs: after what was read.
  std::fputs("no line feed", stdout);
  EXPECT_EQ(capture.Lines(), (std::vector<std::string>{"1.00 3.00 2.00 4.00 m=1.00\n", "0.50 0.50 -1.00 -1.00 m=nan\n",
                                                       "2.00 2.00 2.00 2.00 m=0.00\n", "no line feed"}));
}

TEST(TraceCapture, AtTheEndPassesOnAllButTheTraceLines) {
  TraceCapture outer;
  std::printf("before\n");
  {
    TraceCapture inner;
    std::printf("1.00 3.00 2.00 4.00 m=1.00\n");
    std::printf("file.cpp:12: Failure\n");
    std::printf("-0.25 inf -inf 7.00 m=-nan\n");
    EXPECT_EQ(outer.Text(), "before\n") << "the inner capture took the output";
  }
  std::printf("after\n");
  EXPECT_EQ(outer.Text(), "before\nfile.cpp:12: Failure\nafter\n");
}

TEST(TraceCapture, KnowsTheShapeOfATraceLine) {
  const struct {
    const char* line;
    bool trace;
  } cases[] = {
      {"1.00 3.00 2.00 4.00 m=1.00\n", true},
      {"-0.50 nan inf -inf m=-nan\n", true},
      {"1.00 3.00 2.00 4.00 m=1.00", false},  // no line feed
      {"1.00 3.00 2.00 4.00 1.00\n", false},  // no slope mark
      {"1.00 3.00 2.00 4.00 m=\n", false},    // no slope
      {"1.00 3.00 2.00 m=1.00\n", false},     // a value short
      {"1.00 3.00  4.00 5.00 m=1.00\n", false},
      {" 1.00 3.00 2.00 4.00 m=1.00\n", false},
      {"world_session.cpp:40: Failure\n", false},
      {"[       OK ] Clipping.Trace (0 ms)\n", false},
      {"\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsClipTraceLine(c.line), c.trace) << '"' << c.line << '"';
  }
}

TEST(TempFolder, WritesFilesInNewFoldersAndIsRemovedWithThem) {
  std::string path;
  {
    TempFolder folder;
    path = folder.path();
    ASSERT_TRUE(std::filesystem::is_directory(path));
    const std::string file = folder.Write("data/deep/world_coast.dat", std::string("a\0b\n", 4));
    EXPECT_EQ(file, folder / "data/deep/world_coast.dat");
    EXPECT_EQ(ReadFile(file), std::string("a\0b\n", 4));
    TempFolder other;
    EXPECT_NE(other.path(), path);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(TempFolder, AWriteThatCannotHappenThrows) {
  TempFolder folder;
  folder.Write("plain", "x");
  // "plain" is a file, so no folder of that name can be made for the write.
  EXPECT_THROW(folder.Write("plain/inside", "y"), std::exception);
}

TEST(LineSetText, HeaderBoxesAsGivenOrFromThePointsAndExactNumbers) {
  const std::vector<LineSetPolyline> given{{4, -1.0, -2.0, 3.0, 4.0, {{0.1, 50.0}, {-5.5, 1e-7}}}, {9, 0, 0, 0, 0, {}}};
  EXPECT_EQ(LineSetText(3, 30, given),
            "2 3 30\n"
            "4 -1 -2 3 4 2\n"
            "0.10000000000000001 50\n"
            "-5.5 9.9999999999999995e-08\n"
            "9 0 0 0 0 0\n");
  EXPECT_EQ(LineSetText(1, 99, PolylinesThrough({{{7.0, 46.5}, {9.0, 47.5}, {8.0, 45.0}}, {{1.0, 2.0}}})),
            "2 1 99\n"
            "0 7 45 9 47.5 3\n"
            "7 46.5\n9 47.5\n8 45\n"
            "1 1 2 1 2 1\n"
            "1 2\n");
}

TEST(ServiceNames, ServiceCallsAndTrappedSlotsInOrderButNoCallbacks) {
  tolvern_host::HostStandIn host;
  LinkHostServices(host.table().data(), 7);
  HostIsActive();
  // A callback the host makes is logged, but is not a service.
  const host_abi::NullCallbackFn null = [] { return 0; };
  std::memcpy(host.records().record() + host_abi::plugin_record::kNullCallbackWord, &null, sizeof(std::uint32_t));
  ASSERT_TRUE(host.CallNullCallback().has_value());
  // Slot 1 is one the plug-in never uses: the stand-in traps it.
  std::int32_t(TOLVERN_CALL * unused)() = nullptr;
  const std::uint32_t word = host.table().Entry(1);
  std::memcpy(&unused, &word, sizeof word);
  unused();
  HostFrameTime();
  LinkHostServices(nullptr, 0);
  ASSERT_EQ(host.calls().records().size(), 4U);
  EXPECT_EQ(host.calls().records()[1].kind, tolvern_host::CallKind::Callback);
  EXPECT_EQ(ServiceNames(host), (std::vector<std::string>{"HostIsActive", "trap", "HostFrameTime"}));
  EXPECT_EQ(host.faults().trappedSlots(), (std::vector<std::uint32_t>{1}));
}

}  // namespace
}  // namespace tolvern_test
