// linesetmerge run as a pilot runs it, in a folder with a data/ of its own:
// a line across 180 degrees merged (cut on the meridian, copied beyond it,
// a clean check), a bad line (nothing changes), a merge into a merged file,
// the undo, the rivers file, and the console pause.
#include <gtest/gtest.h>

#include <dirent.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "line_set_check.h"
#include "run_program.h"

namespace linesetmerge {

using linesetcheck::CheckLineSet;
using linesetcheck::LineSetCheck;
using linesetcheck::Severity;

namespace {

std::string MergePath() { return LINESETMERGE_PROGRAM; }

// Two coast polylines near the English Channel and one river, as
// line-set files.
const std::string kCoast =
    "2 1 30\n"
    "0 -5.200000 50.100000 -4.900000 50.400000 3\n-5.200000 50.100000\n-5.000000 50.400000\n-4.900000 50.200000\n"
    "1 10.000000 53.500000 10.500000 53.500000 2\n10.000000 53.500000\n10.500000 53.500000\n";
const std::string kRivers =
    "1 1 30\n"
    "0 2.000000 48.000000 2.500000 48.800000 2\n2.000000 48.000000\n2.500000 48.800000\n";

// An island drawn across 180 degrees, and a lake, in the converter's input.
const std::string kIslandAndLake =
    "# island across 180\n179.90;-16.40\n-179.90;-16.40\n-179.80;-16.60\n179.85;-16.70\n179.90;-16.40\n"
    "# lake\n10.0;50.0\n10.1;50.05\n10.05;50.1\n10.0;50.0\n";

// One polyline as read back from the file text. The announced point count is not kept: Records
// reads exactly that many pairs, so points.size() stands for it. The box is the one written in the
// file, not one worked out from the points.
struct Record {
  long id;
  double minX, minY, maxX, maxY;
  std::vector<std::pair<double, double>> points;
};

// The polylines of a line-set file the tool wrote (sound by construction:
// the check below says so).
std::vector<Record> Records(const std::string& text) {
  // Nothing here tests the stream. A text without a leading number gives a count of 0 and so an
  // empty vector, while a file cut short still gives the announced number of records, with zeros
  // where the reads failed. Callers therefore pair this with StrictProblems.
  std::istringstream in(text);
  std::size_t count = 0;
  std::string rest;
  in >> count;
  // Throws away the header's other two figures. Left in the stream they would be read as the first
  // record's id and minX, and every later field would shift: of "2 1 30" only the 2 is used.
  std::getline(in, rest);
  std::vector<Record> records;
  for (std::size_t k = 0; k < count; ++k) {
    Record record{};
    // Starts at 0 so that a read that fails early leaves no points to loop over instead of an
    // indeterminate count.
    std::size_t points = 0;
    in >> record.id >> record.minX >> record.minY >> record.maxX >> record.maxY >> points;
    for (std::size_t p = 0; p < points; ++p) {
      double x = 0.0;
      double y = 0.0;
      in >> x >> y;
      record.points.emplace_back(x, y);
    }
    records.push_back(record);
  }
  return records;
}

// What `linesetcheck --strict` counts: errors and warnings alike.
std::size_t StrictProblems(const std::string& text) {
  const LineSetCheck check = CheckLineSet(text.data(), text.data() + text.size());
  return check.Count(Severity::kError) + check.Count(Severity::kWarning);
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  // A folder that can't be opened gives the same empty list as an empty one. The callers compare
  // with lists that are not empty, so such a failure still shows up as a mismatch.
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      // Copied into a string at once, because a later readdir on the same stream may overwrite the
      // entry.
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    closedir(dir);
  }
  // readdir promises no order, and the tests compare whole lists, so the names are sorted;
  // "world_coast.dat" comes before "world_coast.dat.original" because it is its prefix.
  std::sort(names.begin(), names.end());
  return names;
}

// GoogleTest builds a new fixture object for each test, so each has its own dir_ and SetUp writes
// the three input files anew. No merge or undo of one test reaches another. Within a test the
// state is on disk: Merge runs the program, and Read and FilesIn then look at what it left.
class MergeProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.Write("data/world_coast.dat", kCoast);
    dir_.Write("data/rivers.dat", kRivers);
    dir_.Write("my-lines.txt", kIslandAndLake);
  }
  // The arguments name files relative to the scratch folder, which is passed along as the place to
  // run in. The expected messages repeat those same relative names, so absolute paths here would
  // break the text comparisons.
  ProgramResult Merge(const std::vector<std::string>& arguments) const {
    return RunProgram(MergePath(), arguments, dir_.Path());
  }
  std::string Read(const std::string& name) const { return ReadWholeFile(dir_ / name); }

  ScratchDirectory dir_;
};

TEST_F(MergeProgram, CutsAndCopiesALineAcrossTheAntimeridian) {
  const ProgramResult result = Merge({"data/world_coast.dat", "my-lines.txt"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const std::string merged = Read("data/world_coast.dat");
  EXPECT_EQ(StrictProblems(merged), 0U);

  const std::vector<Record> records = Records(merged);
  // The island crosses 180 eastward and back: three polylines, one west
  // of it, one east, one west again, each copied beyond it; the lake is
  // one polyline; the two coast lines stay.
  ASSERT_EQ(records.size(), 2U + 4U + 3U);
  // Counts points exactly on 180 or -180. Comparing doubles with == works because a written 180 is
  // read back as exactly that value; a cut that landed slightly off the meridian would not be
  // counted.
  std::size_t onTheMeridian = 0;
  std::size_t beyondEast = 0;
  std::size_t beyondWest = 0;
  for (std::size_t k = 0; k < records.size(); ++k) {
    const Record& record = records[k];
    EXPECT_EQ(record.id, static_cast<long>(k)) << "fresh ids, by place";
    // Uncut, the island's box would reach from -179.90 to 179.90, a width of 359.8 degrees. The
    // loop below asks the same of each edge, since one edge from 179.90 to -179.90 would be drawn
    // across the whole map.
    EXPECT_LE(record.maxX - record.minX, 180.0) << "polyline " << k << " drawn the long way round";
    for (std::size_t p = 1; p < record.points.size(); ++p) {
      EXPECT_LE(std::abs(record.points[p].first - record.points[p - 1].first), 180.0);
    }
    for (const auto& [x, y] : record.points) {
      // No input has a point at 0, 0, but Records leaves exactly that pair when a read fails, so
      // this also catches a file with fewer points than it announces.
      EXPECT_FALSE(x == 0.0 && y == 0.0);
      onTheMeridian += std::abs(x) == 180.0 ? 1U : 0U;
    }
    beyondEast += record.maxX > 180.0 ? 1U : 0U;
    beyondWest += record.minX < -180.0 ? 1U : 0U;
  }
  // The three island pieces have one, two and one ends on the meridian, 4 in all, and moving a
  // piece by 360 degrees turns 180 into -180 or back, which gives the copies 4 more.
  EXPECT_EQ(onTheMeridian, 4U + 4U) << "each cut ends two polylines on the meridian, and their copies";
  // Only the piece east of the meridian, around -179.9, is copied to beyond 180, at about 180.1.
  // The two pieces around 179.9 go the other way, to about -180.1, hence 2 in the next check.
  EXPECT_EQ(beyondEast, 1U);
  EXPECT_EQ(beyondWest, 2U);

  EXPECT_EQ(Read("data/world_coast.dat.original"), kCoast);
  // The full list, not just the presence of the backup, so that a leftover working file would fail
  // the test.
  EXPECT_EQ(FilesIn(dir_ / "data"),
            (std::vector<std::string>{"rivers.dat", "world_coast.dat", "world_coast.dat.original"}));
  EXPECT_NE(result.standardOutput.find("2 lines read, 4 polylines added"), std::string::npos) << result.standardOutput;
  EXPECT_NE(result.standardOutput.find("3 copies written 360 degrees over"), std::string::npos);
  EXPECT_NE(result.standardOutput.find("9 polylines in 1 chunk"), std::string::npos);
  EXPECT_NE(result.standardOutput.find("slowest rebuild step"), std::string::npos);
  EXPECT_NE(result.standardOutput.find("0 errors, 0 warnings"), std::string::npos);
  EXPECT_NE(result.standardOutput.find("the original is kept as data/world_coast.dat.original"), std::string::npos);
  // The converter's report is not the merger's.
  EXPECT_EQ(result.standardOutput.find("Data num_"), std::string::npos);
}

TEST_F(MergeProgram, ABadLineChangesNothingAndIsNamed) {
  WriteWholeFile(dir_ / "bad.txt", "# a\n1.0;1.0\n2.0;abc\n3.0;3.0\n");
  const ProgramResult result = Merge({"data/world_coast.dat", "bad.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("bad.txt:3: "), std::string::npos) << result.standardError;
  EXPECT_NE(result.standardError.find("nothing changed: data/world_coast.dat is as it was"), std::string::npos);
  EXPECT_EQ(Read("data/world_coast.dat"), kCoast);
  EXPECT_EQ(FilesIn(dir_ / "data"), (std::vector<std::string>{"rivers.dat", "world_coast.dat"}));
  EXPECT_EQ(result.standardOutput, "");
}

TEST_F(MergeProgram, RefusesADataFileThatDoesNotReadAsALineSet) {
  // The header announces 3 polylines and only one follows. The input lines are good here, so the
  // refusal can only come from the data file, and the list below shows that no backup was made of
  // it.
  const std::string broken = "3 1 30\n0 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0\n";
  WriteWholeFile(dir_ / "data/world_coast.dat", broken);
  const ProgramResult result = Merge({"data/world_coast.dat", "my-lines.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_NE(result.standardError.find("linesetcheck data/world_coast.dat"), std::string::npos) << result.standardError;
  EXPECT_EQ(Read("data/world_coast.dat"), broken);
  EXPECT_EQ(FilesIn(dir_ / "data"), (std::vector<std::string>{"rivers.dat", "world_coast.dat"}));
}

TEST_F(MergeProgram, MergesOntoAMergedFileAndKeepsTheFirstOriginal) {
  ASSERT_EQ(Merge({"data/world_coast.dat", "my-lines.txt"}).exitCode, 0);
  const std::string once = Read("data/world_coast.dat");
  WriteWholeFile(dir_ / "more.txt", "# a bay\n-4.5;50.0\n-4.4;50.1\n");
  const ProgramResult second = Merge({"data/world_coast.dat", "more.txt"});
  ASSERT_EQ(second.exitCode, 0) << second.standardError;
  EXPECT_NE(second.standardOutput.find("the original from before the first merge stays in"), std::string::npos);
  const std::string twice = Read("data/world_coast.dat");
  // The bay is one open line far from 180, so it adds a single polyline and no copy: 9 become 10.
  EXPECT_EQ(Records(twice).size(), Records(once).size() + 1);
  EXPECT_EQ(StrictProblems(twice), 0U);
  // Had the second merge saved its own input as the backup, this would hold the text in "once" and
  // the undo below could go back only one merge. One undo takes back both and uses up the backup.
  EXPECT_EQ(Read("data/world_coast.dat.original"), kCoast);

  const ProgramResult undo = Merge({"--undo", "data/world_coast.dat"});
  EXPECT_EQ(undo.exitCode, 0) << undo.standardError;
  EXPECT_EQ(Read("data/world_coast.dat"), kCoast);
  EXPECT_EQ(FilesIn(dir_ / "data"), (std::vector<std::string>{"rivers.dat", "world_coast.dat"}));
}

TEST_F(MergeProgram, UndoGivesBackTheOriginalByteForByte) {
  // An original the layout would not write as it is: the undo must not
  // make it again, it must give these bytes back.
  const std::string handMade = "1 1 45\n7 1.0 1.0 2.0 2.0 2\n1.0 1.0\n2.0 2.0";
  WriteWholeFile(dir_ / "data/world_coast.dat", handMade);
  ASSERT_EQ(Merge({"data/world_coast.dat", "my-lines.txt"}).exitCode, 0);
  EXPECT_NE(Read("data/world_coast.dat"), handMade);
  // One polyline plus 4 added and 3 copies makes 8. The chunk count 1 and the 45 are carried over
  // from the old header, and the first id is now 0 instead of 7.
  EXPECT_EQ(Read("data/world_coast.dat").substr(0, 8), "8 1 45\n0");
  const ProgramResult undo = Merge({"--undo", "data/world_coast.dat"});
  EXPECT_EQ(undo.exitCode, 0);
  EXPECT_EQ(Read("data/world_coast.dat"), handMade);
  EXPECT_FALSE(FileExists(dir_ / "data/world_coast.dat.original"));

  // The first undo removed the backup, so a second one has nothing to restore. It must fail and
  // leave the restored file alone.
  const ProgramResult nothing = Merge({"--undo", "data/world_coast.dat"});
  EXPECT_EQ(nothing.exitCode, 1);
  EXPECT_NE(nothing.standardError.find("there is no data/world_coast.dat.original"), std::string::npos);
  EXPECT_EQ(Read("data/world_coast.dat"), handMade);
}

TEST_F(MergeProgram, MergesIntoTheRiversFileWithinWhatTheCoastLeaves) {
  WriteWholeFile(dir_ / "my-river.txt", "# a river\n2.2;48.1\n2.3;48.2\n2.35;48.4\n");
  const ProgramResult result = Merge({"data/rivers.dat", "my-river.txt"});
  ASSERT_EQ(result.exitCode, 0) << result.standardError;
  const std::string merged = Read("data/rivers.dat");
  EXPECT_EQ(StrictProblems(merged), 0U);
  EXPECT_EQ(Records(merged).size(), 2U);
  EXPECT_NE(result.standardOutput.find("1 polyline added"), std::string::npos);
  EXPECT_NE(result.standardOutput.find("none near 180, so no copies beyond it"), std::string::npos);
  // The merge into the rivers file also reports on the coast file beside it, which it reads but
  // must not change, as the next check shows.
  EXPECT_NE(result.standardOutput.find("slowest step of data/world_coast.dat"), std::string::npos)
      << result.standardOutput;
  EXPECT_EQ(Read("data/world_coast.dat"), kCoast);
  EXPECT_EQ(Read("data/rivers.dat.original"), kRivers);
  ASSERT_EQ(Merge({"--undo", "data/rivers.dat"}).exitCode, 0);
  EXPECT_EQ(Read("data/rivers.dat"), kRivers);
}

TEST_F(MergeProgram, RefusesABudgetNoLayoutMeets) {
  // Both files are sound, so only the budget can cause the refusal. It must come before anything
  // is written: the coast file keeps its bytes and no backup appears.
  const ProgramResult result = Merge({"--frame-budget", "0.00001", "data/world_coast.dat", "my-lines.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(Read("data/world_coast.dat"), kCoast);
  EXPECT_EQ(FilesIn(dir_ / "data"), (std::vector<std::string>{"rivers.dat", "world_coast.dat"}));
}

TEST_F(MergeProgram, ReportsUsageWithExitStatusTwo) {
  // clang-format off
  const std::vector<std::vector<std::string>> bad = {
      {}, {"data/world_coast.dat"}, {"--undo"}, {"--undo", "a", "b"}, {"--frobnicate", "a", "b"},
      {"--frame-budget"}, {"--frame-budget", "x", "data/world_coast.dat", "my-lines.txt"},
  };
  // clang-format on
  for (const auto& arguments : bad) {
    const ProgramResult result = Merge(arguments);
    // The only case with four arguments is the budget "x", for which status 1 is accepted as well
    // as 2. The others, such as "--undo" with two names, must give exactly 2.
    EXPECT_TRUE(result.exitCode == 2 || (arguments.size() == 4 && result.exitCode == 1)) << arguments.size();
    EXPECT_NE(result.standardError.find("linesetmerge: "), std::string::npos);
  }
  const ProgramResult help = Merge({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.standardOutput.find("linesetmerge data/world_coast.dat my-lines.txt"), std::string::npos);
  EXPECT_NE(help.standardOutput.find("--undo DATA_FILE"), std::string::npos);
  // Some of the bad calls name the real coast file, so this checks that none of them touched it.
  EXPECT_EQ(Read("data/world_coast.dat"), kCoast);
}

TEST_F(MergeProgram, WaitsForAKeyOnlyOnAConsole) {
  // Without a pseudo-terminal the pause can't be brought about, so the test is skipped instead of
  // failing on such a machine.
  if (!TerminalsAvailable()) {
    GTEST_SKIP() << "no pseudo-terminals here";
  }
  const std::string prompt = "Press Enter to continue . . .";
  // Starts as false, so the check below passes only if the run on the terminal sets it.
  bool stillWaiting = false;
  const ProgramResult result = RunProgramOnTerminal(MergePath(), {"data/world_coast.dat", "my-lines.txt"}, dir_.Path(),
                                                    prompt, "\n", stillWaiting);
  EXPECT_TRUE(stillWaiting);
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.standardError.find(prompt), std::string::npos);
}

}  // namespace

}  // namespace linesetmerge
