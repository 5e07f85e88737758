// The warning the programs give about the plug-in's two data files, on
// small fixtures of each way a file can be wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "world_data_check.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

using tolvern_host::CheckWorldData;

namespace {

// Runs CheckWorldData on small working folders and checks the number, order and wording of its
// warnings. Folder builds most of them: it writes a good rivers.dat and leaves world_coast.dat to
// the caller's function, so a single warning must concern the coast file. The last test builds its
// folder by hand because it needs both files absent. Each fixture has its own name under the test
// temp directory, so the cases do not disturb one another.
constexpr const char* kGoodLineSet = "1 1 30\n0 7.9 46.9 8.1 47.1 2\n7.9 46.9\n8.1 47.1\n";

// A working folder whose data/rivers.dat is good and whose
// data/world_coast.dat is written by `makeCoast`.
template <typename MakeCoast>
std::string Folder(const std::string& name, MakeCoast makeCoast) {
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / ("world_data_" + name);
  // Clears what an earlier run left: mkfifo fails on a name that exists, and an old coast file
  // would spoil the "missing" case. A folder that is not there yet is no error.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder / "data");
  auto write = [](const std::filesystem::path& path, const char* text) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    // A failed ASSERT leaves this lambda only; Folder still returns its path and the test runs on,
    // already marked as failed.
    ASSERT_NE(file, nullptr);
    std::fputs(text, file);
    std::fclose(file);
  };
  write(folder / "data" / "rivers.dat", kGoodLineSet);
  // `write` is handed over as an argument, so a caller may use it, ignore it to make something
  // other than a file, or do nothing and leave the file missing.
  makeCoast(folder / "data" / "world_coast.dat", write);
  return folder.string();
}

TEST(WorldDataCheck, GoodFilesGiveNoWarning) {
  const std::string folder = Folder("good", [](const auto& path, auto write) { write(path, kGoodLineSet); });
  EXPECT_TRUE(CheckWorldData(folder).empty());
  // An empty line set is a line set.
  const std::string empty = Folder("empty", [](const auto& path, auto write) { write(path, "0 1 30\n"); });
  // With 0 as its first number the file needs no polyline header; the "no_header" case below has
  // the same form with 5 and is a fault.
  EXPECT_TRUE(CheckWorldData(empty).empty());
}

// Files the plug-in loads as it loads the good one: saved "UTF-8 with BOM",
// with CRLF line ends, with a first line longer than a read block.
TEST(WorldDataCheck, FilesThePluginLoadsGiveNoWarning) {
  const std::string longFirstLine = "1 1 30" + std::string(200000, ' ') + "\n0 7.9 46.9 8.1 47.1 2\n7.9 46.9\n8.1 47.1\n";
  const std::pair<const char*, std::string> cases[] = {
      {"bom", "\xEF\xBB\xBF" + std::string(kGoodLineSet)},
      {"bom_crlf", "\xEF\xBB\xBF" "1 1 30\r\n0 7.9 46.9 8.1 47.1 2\r\n7.9 46.9\r\n8.1 47.1\r\n"},
      {"bom_empty_set", "\xEF\xBB\xBF" "0 1 30\n"},
      {"long_first_line", longFirstLine},
  };
  for (const auto& [name, text] : cases) {
    SCOPED_TRACE(name);
    const std::string folder =
        Folder(name, [&text](const auto& path, auto write) { write(path, text.c_str()); });
    EXPECT_EQ(CheckWorldData(folder), std::vector<std::string>{});
  }
  // The mark counts only at the very start; a file of nothing but a mark
  // has no first line.
  const std::string late = Folder("late_bom", [](const auto& path, auto write) {
    write(path, "1 1 30\n\xEF\xBB\xBF" "0 7.9 46.9 8.1 47.1 2\n7.9 46.9\n8.1 47.1\n");
  });
  ASSERT_EQ(CheckWorldData(late).size(), 1u);
  EXPECT_NE(CheckWorldData(late).front().find("has no polyline header"), std::string::npos);
  const std::string markOnly = Folder("bom_only", [](const auto& path, auto write) { write(path, "\xEF\xBB\xBF"); });
  ASSERT_EQ(CheckWorldData(markOnly).size(), 1u);
  EXPECT_NE(CheckWorldData(markOnly).front().find("does not start with a line of three numbers"), std::string::npos);
}

TEST(WorldDataCheck, EachFaultIsNamedWithThePathLookedAt) {
  struct Case {
    const char* name;
    const char* text;  // null: no file at all
    const char* problem;
  };
  const Case cases[] = {
      {"missing", nullptr, "is missing"},
      {"converter_input", "#\n-5.2;50.1\n", "does not start with a line of three numbers"},
      {"two_numbers", "12 30\n", "does not start with a line of three numbers"},
      {"no_header", "5 1 30\n", "has no polyline header"},
      {"bad_header", "5 1 30\n0 1 2 3\n", "has no polyline header"},
  };
  for (const Case& c : cases) {
    // Adds the case name to failures, those inside Folder included.
    SCOPED_TRACE(c.name);
    const std::string folder = Folder(c.name, [&c](const auto& path, auto write) {
      if (c.text != nullptr) write(path, c.text);
    });
    const std::vector<std::string> warnings = CheckWorldData(folder);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string path = (std::filesystem::path(folder) / "data" / "world_coast.dat").string();
    // rfind with position 0 can match only at the start, so 0 means the warning begins with the
    // path and the problem.
    EXPECT_EQ(warnings.front().rfind(path + " " + c.problem, 0), 0u) << warnings.front();
    EXPECT_NE(warnings.front().find("the map will show no coastlines"), std::string::npos);
  }
}

TEST(WorldDataCheck, ADirectoryOrAFifoIsNotReadAndNamed) {
  const std::string directory =
      Folder("directory", [](const auto& path, auto) { std::filesystem::create_directory(path); });
  ASSERT_EQ(CheckWorldData(directory).size(), 1u);
  EXPECT_NE(CheckWorldData(directory).front().find("world_coast.dat is not a regular file"), std::string::npos);
#if !defined(_WIN32)
  // Opening a FIFO with no writer would block for ever.
  const std::string fifo = Folder("fifo", [](const auto& path, auto) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); });
  ASSERT_EQ(CheckWorldData(fifo).size(), 1u);
  EXPECT_NE(CheckWorldData(fifo).front().find("world_coast.dat is not a regular file"), std::string::npos);
#endif
}

TEST(WorldDataCheck, BothFilesMissingGiveTwoWarnings) {
  // Here the data folder itself is absent, which must read the same as missing files.
  const std::filesystem::path folder = std::filesystem::path(::testing::TempDir()) / "world_data_none";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  const std::vector<std::string> warnings = CheckWorldData(folder.string());
  ASSERT_EQ(warnings.size(), 2u);
  // The coast warning comes first, and both texts are compared whole.
  EXPECT_EQ(warnings[0],
            (folder / "data" / "world_coast.dat").string() + " is missing: the map will show no coastlines");
  EXPECT_EQ(warnings[1], (folder / "data" / "rivers.dat").string() + " is missing: the map will show no rivers");
}

}  // namespace
