// The linesetlayout command in-process: its options and exit status, the
// file and report it writes, its messages on bad input, and the default
// world resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cost_model.h"
#include "layout_program.h"
#include "temp_folder.h"

#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace linesetlayout {

namespace {

// Two polylines of converter output, far apart.
constexpr const char* kTwoPolylines =
    "2\n"
    "0 10.000000 50.000000 10.020000 50.000000 3\n"
    "10.000000 50.000000\n10.010000 50.000000\n10.020000 50.000000\n"
    "1 -70.000000 -50.000000 -69.990000 -50.000000 2\n"
    "-70.000000 -50.000000\n-69.990000 -50.000000\n";

// Binary mode keeps line ends as they are on disk, so comparisons are byte for byte. A file that
// cannot be opened gives an empty string, the same as an empty file; `Exists` tells the two apart.
std::string Contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tests by opening for reading, so a file that is there but cannot be read counts as absent.
bool Exists(const std::string& path) { return std::ifstream(path).good(); }

// The names in a test's folder: a run leaves no temporary file beside its
// output.
std::vector<std::string> NamesIn(const tolvern_test::TempFolder& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no specified order, so the names are sorted to be compared with lists
  // written in alphabetical order.
  std::sort(names.begin(), names.end());
  return names;
}

// The exit status of one run together with the text it would have printed, kept apart as standard
// output and standard error.
struct Ran {
  int status;
  LayoutOutput output;
};

// The arguments start at the first option, with no program name before it. Each call begins with
// an empty LayoutOutput, so the text of one run cannot show up in the checks of another.
Ran RunLayout(const std::vector<std::string>& arguments) {
  Ran ran{0, {}};
  ran.status = RunLineSetLayout(arguments, ran.output);
  return ran;
}

TEST(LayoutProgramTest, WritesTheFileAndAKeyValueReport) {
  const tolvern_test::TempFolder folder;
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  const std::string output = folder.Write("set.dat", "an older file\n");
  // A report named "-" goes to standard output rather than to a file. The output already exists
  // with other content, so the run must also replace an older file.
  const Ran ran = RunLayout({"--threshold", "45", "--frame-budget", "4", "--report", "-", input, output});
  ASSERT_EQ(ran.status, kLayoutDone) << ran.output.standardError;
  // The first line holds the polyline count, the chunk count and the threshold. The polylines come
  // out in a new order and are renumbered to match: the one at -70, number 1 in the input, is
  // written first as number 0.
  EXPECT_EQ(Contents(output),
            "2 1 45\n"
            "0 -70.000000 -50.000000 -69.990000 -50.000000 2\n-70.000000 -50.000000\n-69.990000 -50.000000\n"
            "1 10.000000 50.000000 10.020000 50.000000 3\n10.000000 50.000000\n10.010000 50.000000\n"
            "10.020000 50.000000\n");
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"set.dat", "set.txt"}));
  // The built-in model at the three-point line, as refitted: its step,
  // two box tests, the line entered, released and drawn, and its two
  // edges clipped and drawn.
  const RebuildCostModel model = BuiltInCostModel();
  // Three points make two edges, hence the factor on the clipped and drawn costs. With a step of
  // 22, box tests of 1, 34 entered, 28 released, 2.5 drawn and edges of 205 + 14.1, the sum is 22
  // + 2 + 34 + 28 + 2.5 + 438.2 = 526.7, printed as 527.
  const double worst = model.stepNs + 2 * model.boxTestNs + model.enteredLineNs + model.releasedLineNs +
                       model.drawnLineNs + 2 * (model.clippedEdgeNs + model.drawnEdgeNs);
  char nanoseconds[32];
  std::snprintf(nanoseconds, sizeof nanoseconds, "%.0f", worst);
  // The polylines lie 80 degrees of longitude apart, so a view reaching 4 degrees each way never
  // holds both, and the worst view has one line. Its place, 6 and 46, is the line's start at 10
  // and 50 less that reach. With a single chunk, the worst cost and the one-chunk cost are the
  // same number.
  EXPECT_EQ(ran.output.standardOutput, std::string("polylines=2\nchunks=1\nchunk-size=2\nworst-ns=") + nanoseconds +
                                           "\nworst-lon=6\nworst-lat=46\none-chunk-ns=" + nanoseconds +
                                           "\none-chunk-lines=1\none-chunk-edges=2\n");
}

TEST(LayoutProgramTest, ForcedChunksAndAReportFile) {
  const tolvern_test::TempFolder folder;
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  // Options are given here as `--name=value`, and --report with its value as a separate argument;
  // both forms must work in one command.
  const Ran ran = RunLayout({"--threshold=30", "--frame-budget=4", "--chunks=2", "--report", folder / "report.txt",
                             input, folder / "set.dat"});
  ASSERT_EQ(ran.status, kLayoutDone) << ran.output.standardError;
  // Two polylines forced into two chunks leave one in each. Without --chunks the same input is
  // laid out as one chunk of two.
  EXPECT_NE(Contents(folder / "report.txt").find("chunks=2\nchunk-size=1\n"), std::string::npos);
  EXPECT_EQ(Contents(folder / "set.dat").substr(0, 7), "2 2 30\n");
}

TEST(LayoutProgramTest, BadOptionsAreUsageErrors) {
  const struct {
    std::vector<std::string> arguments;
    const char* says;
  } cases[] = {
      // clang-format off
      {{"--threshold", "30", "in", "out"}, "--frame-budget is needed"},
      {{"--threshold", "30", "--frame-budget", "0", "in", "out"}, "--frame-budget needs a number of milliseconds above 0 (got '0')"},
      {{"--threshold", "30", "--frame-budget", "-4", "in", "out"}, "--frame-budget needs"},
      {{"--threshold", "30", "--frame-budget", "4ms", "in", "out"}, "--frame-budget needs"},
      {{"--frame-budget", "4", "in", "out"}, "--threshold is needed"},
      {{"--threshold", "x", "--frame-budget", "4", "in", "out"}, "--threshold needs a whole number of seconds (got 'x')"},
      {{"--threshold", "30", "--frame-budget", "4", "--chunks", "-1", "in", "out"}, "--chunks needs a whole number"},
      {{"--threshold", "30", "--frame-budget", "4", "in"}, "give the converter output INPUT and the line-set file OUTPUT"},
      {{"--threshold", "30", "--frame-budget", "4", "--bogus", "in", "out"}, "unknown option --bogus"},
      {{"--threshold", "30", "--frame-budget"}, "--frame-budget needs a value"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // The names "in" and "out" are never created by this test. Since the status is kLayoutUsage
    // and not kLayoutFailed, the arguments are judged before the input is read.
    const Ran ran = RunLayout(c.arguments);
    EXPECT_EQ(ran.status, kLayoutUsage) << c.says;
    EXPECT_NE(ran.output.standardError.find(c.says), std::string::npos) << ran.output.standardError;
    // Each usage error carries the usage text as well as the message naming the option.
    EXPECT_NE(ran.output.standardError.find("usage: linesetlayout"), std::string::npos);
  }
}

TEST(LayoutProgramTest, BadInputFailsNamingTheLineAndLeavesTheOutputAlone) {
  const struct {
    const char* text;
    const char* says;
  } cases[] = {
      // clang-format off
      {"", "line 1: the first line is not a polyline count"},
      {"x\n", "line 1: the first line is not a polyline count"},
      {"1\n0 1 2 3\r\n", "line 2: expected a polyline header 'number minX minY maxX maxY count', got '0 1 2 3' ("},
      {"1\n0 1 2 3 4 2\n1 2\n", "line 2: the polyline announces 2 points, but the file ends after 1"},
      {"1\n0 1 2 3 4 2\n1 2\n1,5 2\n", "line 4: expected a point 'x y' (point 2 of 2 of the polyline at line 2)"},
      {"1\n0 1 2 3 4 1\n1 nan\n", "line 3: expected a point"},
      {"1\n0 1 2 3 4 0\n", "line 2: the polyline header needs five numbers and a point count of 1 or more"},
      {"2\n0 1 2 3 4 1\n1 2\n", "line 1: the file announces 2 polylines, but holds 1"},
      {"4294967295\n", "line 1: the file announces 4294967295 polylines, but holds 0"},
      // clang-format on
  };
  for (const auto& c : cases) {
    // A new folder for each case, so the list of names below shows what this run alone left
    // behind.
    const tolvern_test::TempFolder folder;
    const std::string input = folder.Write("set.txt", c.text);
    const std::string output = folder.Write("set.dat", "kept\n");
    const Ran ran = RunLayout({"--threshold", "30", "--frame-budget", "4", input, output});
    EXPECT_EQ(ran.status, kLayoutFailed) << c.says;
    // The message starts with the input path as it was given, then the line.
    EXPECT_NE(ran.output.standardError.find(input + ": " + c.says), std::string::npos) << ran.output.standardError;
    EXPECT_EQ(Contents(output), "kept\n");
    EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"set.dat", "set.txt"}));
  }
  const tolvern_test::TempFolder folder;
  // Both names are missing from the folder; the error is about the input, which is needed first.
  const Ran missing = RunLayout({"--threshold", "30", "--frame-budget", "4", folder / "none.txt", folder / "set.dat"});
  EXPECT_EQ(missing.status, kLayoutFailed);
  EXPECT_NE(missing.output.standardError.find("cannot read the converter output " + (folder / "none.txt")),
            std::string::npos);
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  // The text after the model's path is the error from `ReadCostModel`; the program puts the path
  // in front of it.
  const Ran noModel = RunLayout(
      {"--cost-model", folder / "none", "--threshold", "30", "--frame-budget", "4", input, folder / "set.dat"});
  EXPECT_EQ(noModel.status, kLayoutFailed);
  EXPECT_NE(noModel.output.standardError.find("the cost model " + (folder / "none") + ": cannot open it"),
            std::string::npos);
}

TEST(LayoutProgramTest, ABudgetNoLayoutMeetsNamesWhatToChange) {
  const tolvern_test::TempFolder folder;
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  // 0.00001 ms is 10 ns, less than the built-in model charges for a step alone. That cost is there
  // however the polylines are split, so no chunk size can meet the budget.
  const Ran ran = RunLayout({"--threshold", "30", "--frame-budget", "0.00001", input, folder / "set.dat"});
  EXPECT_EQ(ran.status, kLayoutFailed);
  EXPECT_NE(ran.output.standardError.find("below the cost of an empty step"), std::string::npos)
      << ran.output.standardError;
  // There was no output before the run, so a failed layout must not create even an empty one.
  EXPECT_FALSE(Exists(folder / "set.dat"));
}

TEST(LayoutProgramTest, AnOutputThatIsNoRegularFileIsRefusedAndLeftAlone) {
  const tolvern_test::TempFolder folder;
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  // A folder under the output's name cannot be replaced by a file. It must still be a folder
  // afterwards, with no temporary file beside it.
  std::filesystem::create_directory(folder / "set.dat");
  const Ran ran = RunLayout({"--threshold", "30", "--frame-budget", "4", input, folder / "set.dat"});
  EXPECT_EQ(ran.status, kLayoutFailed);
  EXPECT_NE(ran.output.standardError.find("cannot write " + (folder / "set.dat")), std::string::npos)
      << ran.output.standardError;
  EXPECT_TRUE(std::filesystem::is_directory(folder / "set.dat"));
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"set.dat", "set.txt"}));
}

// Every name of the report or the output that would hurt a file of the
// user's, or could not be written, is refused before anything is written:
// the output, the input and every other file as they were, no temporary
// file left, and no wait on a pipe.
TEST(LayoutProgramTest, ReportAndOutputNamesThatWouldHurtAFileAreRefusedUpFront) {
  // clang-format off
  const struct {
    // Labels the case in failure messages, as several cases expect the same text in `says`.
    const char* what;
    const char* report;  // in the folder unless it starts with '/'; null: none
    const char* output;
    const char* says;
  } cases[] = {
      {"a report named as the output", "set.dat", "set.dat", "it is the output"},
      {"a report naming the output another way", "./set.dat", "set.dat", "it is the output"},
      {"a report named as the input", "set.txt", "set.dat", "it is the input file"},
      {"a report that is a symbolic link", "link.txt", "set.dat", "symbolic link"},
      {"a report in a folder that does not exist", "none/report.txt", "set.dat", "does not exist"},
      {"a report that is a folder", "folder", "set.dat", "it is a folder"},
      {"an output named as the input", nullptr, "set.txt", "it is the input file itself"},
      {"an output naming the input another way", nullptr, "./set.txt", "it is the input file itself"},
      {"an output in a folder that does not exist", "report.txt", "none/set.dat", "does not exist"},
#ifndef _WIN32
      {"a report that is a device", "/dev/full", "set.dat", "not a regular file"},
      {"a report that is a pipe", "pipe", "set.dat", "not a regular file"},
#endif
  };
  // clang-format on
  for (const auto& c : cases) {
    const tolvern_test::TempFolder folder;
    // The whole set of files is made afresh for each case, including those the case does not use,
    // so the same checks apply to every row.
    const std::string input = folder.Write("set.txt", kTwoPolylines);
    folder.Write("set.dat", "kept\n");
    folder.Write("target.txt", "the link's target\n");
    std::filesystem::create_directory(folder / "folder");
    std::filesystem::create_symlink(folder / "target.txt", folder / "link.txt");
#ifndef _WIN32
    // Nothing ever opens the other end of this pipe. A plain open for writing would block for
    // good, so the program must find out what the name is before it opens it.
    ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
#endif
    // Taken after the last file is set up and before the run, so any name that appears or goes is
    // the program's doing.
    const std::vector<std::string> before = NamesIn(folder);
    std::vector<std::string> arguments = {"--threshold", "30", "--frame-budget", "4"};
    if (c.report != nullptr) {
      arguments.push_back("--report");
      // Only the device path is absolute and is used as it stands. Joining "./set.dat" to the
      // folder gives a path spelled differently from the output's, so comparing the two as strings
      // would not find that they are one file.
      arguments.push_back(c.report[0] == '/' ? std::string(c.report) : folder / c.report);
    }
    arguments.push_back(input);
    arguments.push_back(folder / c.output);
    const Ran ran = RunLayout(arguments);
    EXPECT_EQ(ran.status, kLayoutFailed) << c.what;
    EXPECT_NE(ran.output.standardError.find(c.says), std::string::npos) << c.what << ": " << ran.output.standardError;
    EXPECT_EQ(Contents(input), kTwoPolylines) << c.what;
    EXPECT_EQ(Contents(folder / "set.dat"), "kept\n") << c.what;
    EXPECT_EQ(Contents(folder / "target.txt"), "the link's target\n") << c.what;
    // Checked as well as the target's content: renaming a finished file over the link would leave
    // the target untouched but turn the link into a regular file.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.txt")) << c.what;
    EXPECT_EQ(NamesIn(folder), before) << c.what;
    EXPECT_EQ(ran.output.standardOutput, "") << c.what;
  }
}

TEST(LayoutProgramTest, TheReportIsPutInPlaceBeforeTheOutputAndReplacesAnOlderOne) {
  const tolvern_test::TempFolder folder;
  const std::string input = folder.Write("set.txt", kTwoPolylines);
  folder.Write("report.txt", "an older report\n");
  folder.Write("set.dat", "an older file\n");
#ifndef _WIN32
  // A mode that a newly made file would not be expected to have by chance, so the check at the end
  // shows that the older report's permissions are carried over to its replacement.
  ASSERT_EQ(chmod((folder / "report.txt").c_str(), 0640), 0);
#endif
  const Ran ran = RunLayout(
      {"--threshold", "30", "--frame-budget", "4", "--report", folder / "report.txt", input, folder / "set.dat"});
  ASSERT_EQ(ran.status, kLayoutDone) << ran.output.standardError;
  // 21 characters are exactly the first two lines, 12 for "polylines=2" and 9 for "chunks=1" with
  // their newlines.
  EXPECT_EQ(Contents(folder / "report.txt").substr(0, 21), "polylines=2\nchunks=1\n");
  EXPECT_EQ(Contents(folder / "set.dat").substr(0, 7), "2 1 30\n");
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"report.txt", "set.dat", "set.txt"}));
#ifndef _WIN32
  struct stat status {};
  ASSERT_EQ(stat((folder / "report.txt").c_str(), &status), 0);
  // The mask drops the file type bits that st_mode also holds, leaving the permissions alone.
  EXPECT_EQ(status.st_mode & 0777, 0640U);
#endif
}

#ifndef _WIN32
// The report goes in place first; when the output then cannot be written
// (here a file-size limit that the small report fits under and the output
// does not), the report made for it goes again and the older output stays.
TEST(LayoutProgramTest, AnOutputThatFailsAfterTheReportTakesTheReportAway) {
  const tolvern_test::TempFolder folder;
  std::string text = "400\n";
  // A grid of 40 columns and 10 rows: x runs from -170 to 142 in steps of 8 and y from -60 to 48
  // in steps of 12. For example, i = 41 gives column 1 and row 1, at -162 and -48. Each polyline
  // takes more than 70 bytes, so 400 of them go well past the 4096-byte limit set below.
  for (int i = 0; i < 400; ++i) {
    const double x = -170.0 + (i % 40) * 8.0;
    const double y = -60.0 + (i / 40) * 12.0;
    char polyline[200];
    std::snprintf(polyline, sizeof polyline, "%d %.6f %.6f %.6f %.6f 2\n%.6f %.6f\n%.6f %.6f\n", i, x, y, x + 0.5,
                  y + 0.5, x, y, x + 0.5, y + 0.5);
    text += polyline;
  }
  // The input has to be written before the limit is lowered, since it is itself larger than the
  // limit.
  const std::string input = folder.Write("set.txt", text);
  folder.Write("set.dat", "kept\n");
  rlimit previous{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &previous), 0);
  struct sigaction ignore {};
  // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the write
  // fail with an error that the program can report.
  ignore.sa_handler = SIG_IGN;
  struct sigaction previousAction {};
  ASSERT_EQ(sigaction(SIGXFSZ, &ignore, &previousAction), 0);
  rlimit small = previous;
  // Only the soft limit is lowered. The hard limit stays as it was, so the process may raise the
  // soft one back without special rights.
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const Ran ran = RunLayout(
      {"--threshold", "30", "--frame-budget", "4", "--report", folder / "report.txt", input, folder / "set.dat"});
  // The limit and the signal action hold for the whole process. They are put back before the
  // checks, so that neither later tests nor a test log written to a file run under them.
  setrlimit(RLIMIT_FSIZE, &previous);
  sigaction(SIGXFSZ, &previousAction, nullptr);
  EXPECT_EQ(ran.status, kLayoutFailed);
  EXPECT_NE(ran.output.standardError.find("cannot write " + (folder / "set.dat") + ": "), std::string::npos)
      << ran.output.standardError;
  EXPECT_NE(ran.output.standardError.find("the report " + (folder / "report.txt") + " made for it is removed"),
            std::string::npos)
      << ran.output.standardError;
  EXPECT_EQ(Contents(folder / "set.dat"), "kept\n");
  // No report.txt and no temporary file: the folder is as it was before the run.
  EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"set.dat", "set.txt"}));
}
#endif

TEST(LayoutProgramTest, DefaultResolutionIsTheFinestThatFits) {
  const tolvern_test::TempFolder folder;
  // With every other cost at zero, an estimate is the edges times 1000 ns. For c that is 200 + 100
  // edges, 300,000 ns or 0.3 ms, and a quarter more makes 0.375 ms, the budget from which c fits.
  const std::string model =
      folder.Write("cost.txt",
                   "GRID_CELL_DEG=0.5\nSTEP_NS=0\nBOX_TEST_NS=0\n"
                   "ENTERED_LINE_NS=0\nRELEASED_LINE_NS=0\nCLIPPED_EDGE_NS=1000\nDRAWN_LINE_NS=0\nDRAWN_EDGE_NS=0\n");
  // Edges in view of both layers, a microsecond each: c 0.3 ms, l 1 ms,
  // i 3 ms, h 5 ms (one layer only: the sum of both counts). Each fits a
  // budget a quarter above its estimate, the model's tolerance.
  const std::string table = folder.Write("work.txt",
                                         "# resolution layer polylines lines edges\n"
                                         "c coast 10 5 200\nc rivers 3 2 100\n"
                                         "l coast 10 5 900\nl rivers 3 2 100\n"
                                         "i coast 10 5 2500\ni rivers 3 2 500\n"
                                         "h coast 10 5 5000\n");
  // The budgets come in pairs around each limit: 1.2 is still c and 1.25 is l, 3.7 is l and 3.75
  // is i, 6.2 is i and 6.25 is h. A budget exactly at the limit counts as fitting.
  const struct {
    const char* budget;
    const char* resolution;
  } cases[] = {
      // clang-format off
      {"0.1", "c\n"},    // nothing fits: the coarsest
      {"0.375", "c\n"},
      {"1.2", "c\n"},    // l's 1 ms fits, but not with its tolerance
      {"1.25", "l\n"},
      {"3.7", "l\n"},
      {"3.75", "i\n"},
      {"6.2", "i\n"},
      {"6.25", "h\n"},
      {"50", "h\n"},     // no f in the table
      // clang-format on
  };
  for (const auto& c : cases) {
    // In this mode the table is the only file argument, neither a threshold nor an output is
    // needed, and the answer goes to standard output as the resolution and a newline.
    const Ran ran = RunLayout({"--default-resolution", "--cost-model", model, "--frame-budget", c.budget, table});
    EXPECT_EQ(ran.status, kLayoutDone) << ran.output.standardError;
    EXPECT_EQ(ran.output.standardOutput, c.resolution) << c.budget;
  }
  // The row lacks its last column, the edges. The message gives the table's path and line number
  // joined by colons, unlike the "line N" form used for converter output.
  const std::string broken = folder.Write("broken.txt", "c coast 10 5\n");
  const Ran bad = RunLayout({"--default-resolution", "--frame-budget", "4", broken});
  EXPECT_EQ(bad.status, kLayoutFailed);
  EXPECT_NE(bad.output.standardError.find(broken + ":1: need resolution layer polylines lines edges"),
            std::string::npos)
      << bad.output.standardError;
}

TEST(LayoutProgramTest, DefaultResolutionOfTheWorldTable) {
  const Ran ran = RunLayout({"--default-resolution", "--frame-budget", "4",
                             std::string(TOLVERN_SOURCE_DIR) + "/scripts/lib/world-view-work.txt"});
  EXPECT_EQ(ran.status, kLayoutDone) << ran.output.standardError;
  // Only the length is checked, one letter and a newline. Which resolution wins depends on the
  // table and on the built-in costs, so either can be measured again without changing this test.
  EXPECT_EQ(ran.output.standardOutput.size(), 2U);
}

}  // namespace

}  // namespace linesetlayout
