// The command as a user runs it: its report lines, its exit status with and
// without --strict, its options, and the world data passing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "check_fixtures.h"
#include "check_program.h"
#include "cost_model.h"

namespace linesetcheck {

using linesetlayout::DefaultCostModelPath;

namespace {

int RunCheck(const std::vector<std::string>& arguments, CheckOutput& output) {
  return RunLineSetCheck(arguments, output);
}

// Prices in nanoseconds, the budget in milliseconds. The step expected of kTwoPolylines adds up to
// 1000 + 2000 + 10000 + 200000 + 4000 + 5000 = 222000 ns, or 0.222 ms, which is more than the
// budget of 0.1 ms. DRAWN_LINE_NS is 0, so drawing is charged by the edge alone. Changing a price
// here changes the times expected in the tests that pass this model.
const char kCostModel[] =
    "GRID_CELL_DEG=0.5\nSTEP_NS=1000\nBOX_TEST_NS=1000\nENTERED_LINE_NS=10000\n"
    "RELEASED_LINE_NS=5000\nCLIPPED_EDGE_NS=100000\nDRAWN_LINE_NS=0\nDRAWN_EDGE_NS=2000\nFRAME_BUDGET_MS=0.1\n";

TEST(CheckProgramTest, ReportsFiguresAndTheSlowestStepOfASoundFile) {
  const TextFile file(kTwoPolylines);
  const TextFile model(kCostModel, "cost.txt");
  CheckOutput output;
  // The rest compares the whole report, so a run that failed ends the test here and shows what
  // went to standard error.
  ASSERT_EQ(RunCheck({"--cost-model", model.path(), file.path()}, output), kExitClean) << output.standardError;
  const std::string& name = file.path();
  // The view can hold only one of the two polylines, 15 degrees apart: the
  // three-point one, with 2 edges, is the most work: 1000 for the step,
  // 2 x 1000 for the box tests, 10000 to enter it, 2 x 100000 to clip and
  // 2 x 2000 to draw its edges, 5000 to release it (chunk 0 releases), in
  // view first of the cell whose corner is 4 degrees and a bit south-west
  // of its box.
  EXPECT_EQ(output.standardOutput,
            name + ": 2 polylines, 5 points, redraw threshold 30\n" + name +
                ": extent longitude -5.200000 to 10.500000, latitude 50.100000 to 53.500000\n" + name +
                ": 1 chunk: a rebuild takes one frame\n" + name +
                ": slowest rebuild step: chunk 1 in view of the cell at longitude -9.50, latitude 46.00: "
                "2 box tests, 1 polyline entered with 2 clipped edges, 2 edges drawn, 1 polyline released, "
                "about 0.222 ms, over the frame budget of 0.100 ms (cost model " +
                model.path() + ")\n" + name + ": 0 errors, 0 warnings\n");
  EXPECT_EQ(output.standardError, "");
}

TEST(CheckProgramTest, ErrorsFailWarningsFailOnlyWhenStrict) {
  // The replaced text and its replacement are both 11 characters long, so only the first number
  // changes, from -4.9 to -4.0, and the box in the record's header no longer fits its points. The
  // position comes from a second copy of the same text; were the text not found, replace would
  // throw.
  const TextFile warned(
      std::string(kTwoPolylines).replace(std::string(kTwoPolylines).find("-4.9 50.4 3"), 11, "-4.0 50.4 3"));
  // The first six characters are the header's "2 1 30"; the changed one announces three polylines
  // where two follow.
  const TextFile broken(std::string(kTwoPolylines).replace(0, 6, "3 1 30"));
  CheckOutput output;
  EXPECT_EQ(RunCheck({warned.path()}, output), kExitClean);
  EXPECT_NE(output.standardOutput.find(warned.path() + ":2: warning: the box"), std::string::npos)
      << output.standardOutput;
  EXPECT_NE(output.standardOutput.find(": 0 errors, 1 warning\n"), std::string::npos);
  // The output is emptied between runs, so what is found below can only come from the latest one.
  output = {};
  // The same file passed above; --strict alone turns its warning into a failing status.
  EXPECT_EQ(RunCheck({"--strict", warned.path()}, output), kExitProblems);
  output = {};
  EXPECT_EQ(RunCheck({broken.path()}, output), kExitProblems);
  EXPECT_NE(output.standardOutput.find(broken.path() + ":1: error: the set header announces 3 polylines"),
            std::string::npos)
      << output.standardOutput;
  // Every file is checked, and one error fails the run.
  output = {};
  EXPECT_EQ(RunCheck({broken.path(), warned.path()}, output), kExitProblems);
  // The summary of the second file shows that the error in the first did not end the run.
  EXPECT_NE(output.standardOutput.find(warned.path() + ": 0 errors, 1 warning"), std::string::npos);
}

TEST(CheckProgramTest, HostileHeadersAreReportedAndTheNextFileStillChecked) {
  // Chunk and polyline counts of 32 bits in files of a few dozen bytes.
  const TextFile chunks("1 4294967295 30\n1 0 0 1 1 2\n0 0.5\n1 1\n", "chunks.dat");
  // Here the polyline count is the 32-bit maximum and the chunk count is large but smaller than
  // it, so this header gets past the complaint that the first file draws about its chunk count.
  const TextFile records("4294967295 60000000 30\n1 0 0 1 1 2\n0 0.5\n1 1\n", "records.dat");
  const TextFile sound(kTwoPolylines);
  CheckOutput output;
  EXPECT_EQ(RunCheck({chunks.path(), records.path(), sound.path()}, output), kExitProblems);
  // Without --keys, problems in a file belong to the report on standard output; standard error
  // stays empty even though the run fails.
  EXPECT_EQ(output.standardError, "");
  const std::string& text = output.standardOutput;
  EXPECT_NE(text.find(chunks.path() + ":1: error: chunk count 4294967295 is more than any polyline count"),
            std::string::npos)
      << text;
  // The report counts chunks from 1, while RebuildStep counts them from 0: index 4294967294, the
  // last chunk, is printed as 4294967295.
  EXPECT_NE(text.find(chunks.path() + ": slowest rebuild step: chunk 4294967295 in view"), std::string::npos) << text;
  EXPECT_NE(text.find(records.path() + ": 60000000 chunks (a rebuild takes 60000000 frames): all empty but the last, "
                                       "which holds all 1027\n"),
            std::string::npos)
      << text;
  // The sound file comes last, so its summary appears only if both headers before it were dealt
  // with and the run went on.
  EXPECT_NE(text.find(sound.path() + ": 0 errors, 0 warnings\n"), std::string::npos) << text;
}

TEST(CheckProgramTest, KeysGiveTheFiguresAsKeyValueLinesWithTheSameStatus) {
  const TextFile sound(kTwoPolylines);
  // This header also asks for two chunks, where the other files have one, so the chunks=2 looked
  // for below can only be this file's.
  const TextFile broken(std::string(kTwoPolylines).replace(0, 6, "3 2 30"), "broken.dat");
  const TextFile model(kCostModel, "cost.txt");
  CheckOutput output;
  ASSERT_EQ(RunCheck({"--keys", "--cost-model", model.path(), sound.path()}, output), kExitClean);
  // The slowest step of ReportsFiguresAndTheSlowestStepOfASoundFile, 0.222 ms.
  EXPECT_EQ(output.standardOutput, "file=" + sound.path() +
                                       "\npolylines=2\npoints=5\nchunks=1\nthreshold=30\nworst-ms=0.222000\n"
                                       "errors=0\nwarnings=0\nstatus=ok\n");
  EXPECT_EQ(output.standardError, "");

  // Problems go to standard error; the keys of every file follow each other;
  // the exit status is the prose report's.
  const std::string warning =
      std::string(kTwoPolylines).replace(std::string(kTwoPolylines).find("-4.9 50.4 3"), 11, "-4.0 50.4 3");
  const TextFile boxed(warning, "boxed.dat");
  for (const bool strict : {false, true}) {
    // One file with a warning, one with an error and one that does not exist, since nothing is
    // written at the path ending in .none. Each of them must leave its own block of keys.
    std::vector<std::string> arguments = {"--keys",     "--cost-model", model.path(),
                                          boxed.path(), broken.path(),  sound.path() + ".none"};
    if (strict) {
      arguments.insert(arguments.begin(), "--strict");
    }
    CheckOutput prose;
    std::vector<std::string> proseArguments = arguments;
    // Taking out --keys gives the same command in prose. It stands at index 0, or at index 1 once
    // --strict has been put in front of it.
    proseArguments.erase(proseArguments.begin() + (strict ? 1 : 0));
    output = {};
    EXPECT_EQ(RunCheck(arguments, output), RunCheck(proseArguments, prose));
    const std::string& keys = output.standardOutput;
    EXPECT_NE(keys.find("file=" + boxed.path() + "\npolylines=2\n"), std::string::npos) << keys;
    // The text looked for runs from the end of one file's block into the start of the next, so
    // nothing may stand between them. The status word stays "warnings" under --strict too;
    // strictness shows in the exit status, not in the keys.
    EXPECT_NE(keys.find("errors=0\nwarnings=1\nstatus=warnings\nfile=" + broken.path() + "\n"), std::string::npos)
        << keys;
    EXPECT_NE(keys.find("chunks=2\n"), std::string::npos) << keys;
    // A file that cannot be read has no figures, so its block is just its name and status=errors.
    EXPECT_NE(keys.find("errors=1\nwarnings=0\nstatus=errors\nfile=" + sound.path() + ".none\nstatus=errors\n"),
              std::string::npos)
        << keys;
    // Prose lines have ": " after the file's name, so finding none shows that no line of the
    // report has strayed among the keys.
    EXPECT_EQ(keys.find(": "), std::string::npos) << keys;
    EXPECT_NE(output.standardError.find(boxed.path() + ":2: warning: the box"), std::string::npos)
        << output.standardError;
    EXPECT_NE(output.standardError.find(broken.path() + ":1: error: the set header announces 3 polylines"),
              std::string::npos);
  }
  // Without a model, or without a polyline, there is no time.
  EXPECT_NE(FormatKeys("f", Check(kTwoPolylines), nullptr).find("\nworst-ms=-\n"), std::string::npos);
  // The model's values do not matter here: with no polylines there is no step to price.
  const RebuildCostModel anyModel;
  EXPECT_NE(FormatKeys("f", Check("0 1 30\n"), &anyModel).find("\nworst-ms=-\n"), std::string::npos);
}

TEST(CheckProgramTest, APictureAddsItsLinesAndLeavesTheReportAndStatusAsTheyAre) {
  const TextFile sound(kTwoPolylines);
  const TextFile broken(std::string(kTwoPolylines).replace(0, 6, "3 1 30"), "broken_rivers.dat");
  const TextFile model(kCostModel, "cost.txt");
  // The picture lies beside the sound file, inside that file's temporary folder.
  const std::string picture = sound.path() + ".png";
  for (const bool cost : {false, true}) {
    std::vector<std::string> plain = {"--cost-model", model.path(), sound.path(), broken.path()};
    std::vector<std::string> drawn = plain;
    // The picture options go in front, leaving the model and the files in the same order as in the
    // plain run, so the two reports can be compared byte for byte.
    drawn.insert(drawn.begin(), {"--picture", picture, "--width", "400"});
    if (cost) {
      drawn.insert(drawn.begin(), "--cost");
    }
    CheckOutput without;
    CheckOutput with;
    // The picture of the previous round is removed first; otherwise the signature check below
    // could pass on an old file.
    std::remove(picture.c_str());
    EXPECT_EQ(RunCheck(drawn, with), RunCheck(plain, without));
    EXPECT_EQ(with.standardError, without.standardError);
    // The globe is 360 by 180 degrees, so a width of 400 pixels gives a height of 400 x 180 / 360
    // = 200.
    const std::string line = "linesetcheck: picture " + picture +
                             ": 400 x 200 pixels, longitude -180 to 180, latitude "
                             "-90 to 90\n";
    // The plain report must be a prefix of the other. This has to be an ASSERT: were the output
    // shorter than the plain report, the substr on the next line would throw.
    ASSERT_EQ(with.standardOutput.substr(0, without.standardOutput.size()), without.standardOutput);
    const std::string added = with.standardOutput.substr(without.standardOutput.size());
    // The line on the picture's size comes first of those added, with or without --cost.
    EXPECT_EQ(added.substr(0, line.size()), line) << added;
    // The worst cell named is the model's, with the files' steps added up.
    EXPECT_EQ(added.find("dearest view cell, marked, at longitude -9.50, latitude 46.00") != std::string::npos, cost)
        << added;
    // Binary mode matters, as the signature holds both "\r\n" and a lone "\n", which text mode may
    // translate on Windows.
    std::FILE* file = std::fopen(picture.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    unsigned char signature[8] = {};
    EXPECT_EQ(std::fread(signature, 1, 8, file), 8U);
    std::fclose(file);
    // The array has no terminating zero, so the length is given. Neither hex escape runs on into
    // the character after it, and the literal comes to exactly 8 bytes.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(signature), 8), "\x89PNG\r\n\x1A\n");
  }
  std::remove(picture.c_str());
  CheckOutput unwritable;
  // No folder of that name exists, so the picture cannot be created. The line set itself is sound,
  // so the failing status comes from the picture alone, and it is kExitProblems, not kExitUsage,
  // because the arguments are well formed.
  EXPECT_EQ(RunCheck({"--picture", sound.path() + ".none/p.png", sound.path()}, unwritable), kExitProblems);
  EXPECT_NE(unwritable.standardError.find("linesetcheck: picture " + sound.path() + ".none/p.png: cannot"),
            std::string::npos)
      << unwritable.standardError;
}

TEST(CheckProgramTest, PictureOptionsAreCheckedBeforeAnyFile) {
  const TextFile file(kTwoPolylines);
  const std::string png = file.path() + ".png";
  // clang-format off
  const struct {
    // Regions are given as west/east/south/north: "10/0/0/10" has its west at 10 and its east at
    // 0, "0/10/0" lacks the north, and 1e999 is beyond the range of a double. Each case has one
    // thing wrong, and `message` is the part of the complaint that names it.
    std::vector<std::string> arguments;
    const char* message;
  } cases[] = {
      {{"--cost", file.path()}, "need --picture"},                                        // a picture option alone
      {{"--picture", png, "--region", "10/0/0/10", file.path()}, "west must be less than east"},
      {{"--picture", png, "--region", "0/10/0", file.path()}, "--region needs W/E/S/N"},
      {{"--picture", png, "--region", "0/1e999/0/10", file.path()}, "is not a number of degrees"},
      {{"--picture", png, "--width", "0", file.path()}, "--width needs a whole number of pixels from 1 to 16384"},
      {{"--picture", png, "--width", "20000", file.path()}, "--width needs a whole number"},
      {{"--picture", png, "--layer", "lakes", file.path()}, "--layer needs coast or rivers, not 'lakes'"},
      {{"--picture", png, "--cost", "--cost-model", file.path() + ".none", file.path()}, "cannot open it"},
      {{"--frame-budget", "-1", file.path()}, "--frame-budget needs a positive number"},
      {{"--picture"}, "option --picture needs a value"},
  };
  // clang-format on
  for (const auto& c : cases) {
    CheckOutput output;
    EXPECT_EQ(RunCheck(c.arguments, output), kExitUsage) << c.message;
    EXPECT_NE(output.standardError.find(c.message), std::string::npos) << output.standardError;
    // An empty report shows that the options were refused before a single file was reported on.
    EXPECT_EQ(output.standardOutput, "") << c.message;
  }
  // All the cases with a picture path share this one, so a single look afterwards covers them all.
  EXPECT_FALSE(std::filesystem::exists(png));
}

TEST(CheckProgramTest, ListsAtMostMaxReportsProblemsButCountsThemAll) {
  std::string text = "3 1 30\n";
  for (const char* tail : {"a", "b", "c"}) {
    text += std::string("0 0.5 0.5 1.0 1.0 2\n0.5 0.5\n1.0 1.0") + tail + "\n";  // each a text after a number
  }
  const TextFile file(text);
  CheckOutput output;
  // Text after a number is only a warning, so the status stays clean, listed or not.
  EXPECT_EQ(RunCheck({"--max-reports", "2", file.path()}, output), kExitClean);
  EXPECT_NE(output.standardOutput.find(file.path() + ":7: warning: latitude '1.0b'"), std::string::npos)
      << output.standardOutput;
  EXPECT_EQ(output.standardOutput.find(file.path() + ":10: warning"), std::string::npos) << output.standardOutput;
  EXPECT_NE(output.standardOutput.find(file.path() + ": 1 more problem not listed\n"), std::string::npos);
  EXPECT_NE(output.standardOutput.find(": 0 errors, 3 warnings\n"), std::string::npos);
  output = {};
  EXPECT_EQ(RunCheck({"--max-reports", "0", file.path()}, output), kExitClean);
  EXPECT_NE(output.standardOutput.find(file.path() + ":10: warning"), std::string::npos);
}

TEST(CheckProgramTest, BadUsageAndUnreadableFiles) {
  const TextFile file(kTwoPolylines);
  // A model file that can be read but holds one key out of those required.
  const TextFile badModel("BOX_TEST_NS=1\n", "cost.txt");
  const struct {
    // A model that is missing or incomplete counts as wrong usage, whereas a line set that cannot
    // be read is a problem found by the check; hence the two statuses for two paths that both end
    // in .none.
    std::vector<std::string> arguments;
    int status;
    const char* message;
  } cases[] = {
      {{}, kExitUsage, "no file to check"},
      {{"--frobnicate", file.path()}, kExitUsage, "unknown option '--frobnicate'"},
      {{"--max-reports"}, kExitUsage, "option --max-reports needs a value"},
      {{"--max-reports", "many", file.path()}, kExitUsage, "--max-reports needs a whole number"},
      {{"--cost-model", badModel.path(), file.path()}, kExitUsage, "needs GRID_CELL_DEG, STEP_NS"},
      {{"--cost-model", file.path() + ".none", file.path()}, kExitUsage, "cannot open it"},
      {{file.path() + ".none"}, kExitProblems, "cannot read the file"},
  };
  for (const auto& c : cases) {
    CheckOutput output;
    EXPECT_EQ(RunCheck(c.arguments, output), c.status) << c.message;
    EXPECT_NE(output.standardError.find(c.message), std::string::npos) << output.standardError;
  }
  CheckOutput help;
  // Help needs no file, and it is a clean run with its text on standard output, unlike an empty
  // command line, which is wrong usage.
  EXPECT_EQ(RunCheck({"--help"}, help), kExitClean);
  EXPECT_NE(help.standardOutput.find("Warnings:"), std::string::npos);
  EXPECT_NE(help.standardOutput.find("--strict"), std::string::npos);
}

TEST(CheckProgramTest, WithoutACostModelTheStepIsWorkNotTime) {
  const TextFile file(kTwoPolylines);
  const TextFile model(kCostModel, "cost.txt");
  CheckOutput output;
  // The program always has a model; a report made without one gives the
  // same step as work alone.
  ASSERT_EQ(RunCheck({"--cost-model", model.path(), file.path()}, output), kExitClean);
  const LineSetCheck check = Check(kTwoPolylines);
  // FormatReport is called directly because a null model cannot be had through the command. The
  // counts are those of the priced report, but the text goes straight from the clipped edges to
  // the note, leaving out the edges drawn and the polylines released.
  const std::string withoutModel = FormatReport("f", check, 0, nullptr, "/nowhere/rebuild-cost.txt");
  EXPECT_NE(withoutModel.find("2 box tests, 1 polyline entered with 2 clipped edges (no cost model at "
                              "/nowhere/rebuild-cost.txt, so no time)"),
            std::string::npos)
      << withoutModel;
}

// Without --cost-model the program weighs steps with the model built into
// it, which is scripts/lib/rebuild-cost.txt as it was at build time: the
// report, the keys and the cost picture are those of that file, with no
// file read.
TEST(CheckProgramTest, WithoutACostModelTheBuiltInModelGivesTheTime) {
  const TextFile file(kTwoPolylines);
  const std::string sourceModel = DefaultCostModelPath();
  // Prose and keys are both compared, since prose names its model and keys do not.
  for (const bool keys : {false, true}) {
    std::vector<std::string> builtIn = {file.path()};
    std::vector<std::string> fromFile = {"--cost-model", sourceModel, file.path()};
    if (keys) {
      builtIn.insert(builtIn.begin(), "--keys");
      fromFile.insert(fromFile.begin(), "--keys");
    }
    CheckOutput withBuiltIn;
    CheckOutput withFile;
    ASSERT_EQ(RunCheck(builtIn, withBuiltIn), kExitClean) << withBuiltIn.standardError;
    ASSERT_EQ(RunCheck(fromFile, withFile), kExitClean) << withFile.standardError;
    std::string expected = withFile.standardOutput;
    // In keys mode this finds nothing and `named` is npos, so it may be used only in the prose
    // branch.
    const std::size_t named = expected.find("(cost model " + sourceModel + ")");
    if (!keys) {
      ASSERT_NE(named, std::string::npos) << expected;
      // "(cost model " is 12 characters, so the opening and the path are replaced while the
      // closing bracket stays. After that the two reports must be equal, times included.
      expected.replace(named, 12 + sourceModel.size(), "(cost model built in");
      EXPECT_NE(expected.find(" ms"), std::string::npos) << expected;
    } else {
      // A dash would mean that no time was worked out, and two dashes would compare equal without
      // saying anything about the model.
      EXPECT_EQ(expected.find("worst-ms=-"), std::string::npos) << expected;
    }
    EXPECT_EQ(withBuiltIn.standardOutput, expected);
  }
  // A cost picture needs no model file either.
  const std::string png = file.path() + ".png";
  // A cost picture cannot be shaded without prices, so a clean status here shows that the built-in
  // model reaches the picture as well as the report.
  CheckOutput picture;
  EXPECT_EQ(RunCheck({"--picture", png, "--width", "64", "--cost", file.path()}, picture), kExitClean)
      << picture.standardError;
  EXPECT_TRUE(std::filesystem::exists(png));
  std::filesystem::remove(png);
}

// The world data that scripts/make-data wrote into data/ passes, warnings
// counted as errors.
TEST(CheckProgramTest, WorldDataPasses) {
  // The folder is a macro that the build has to define as a string literal.
  const std::string folder = TOLVERN_WORLD_DATA_DIR;
  for (const char* name : {"world_coast.dat", "rivers.dat"}) {
    const std::string path = folder + "/" + name;
    if (!std::filesystem::exists(path)) {
      // GTEST_SKIP returns from the whole test, not just from this round: if the first file is
      // missing, the second is not looked at.
      GTEST_SKIP() << path << " is missing; make it with scripts/make-data";
    }
    CheckOutput output;
    EXPECT_EQ(RunCheck({"--strict", path}, output), kExitClean) << output.standardOutput << output.standardError;
    // The summary is looked for as well as the status, so the run must have read this very file
    // and counted nothing against it.
    EXPECT_NE(output.standardOutput.find(path + ": 0 errors, 0 warnings\n"), std::string::npos);
  }
}

}  // namespace

}  // namespace linesetcheck
