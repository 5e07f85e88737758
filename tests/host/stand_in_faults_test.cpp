// Failures of the stand-in's own, and its memory over a long flight: each
// ends a run with a message and a status of its own, never in silence and
// never through std::terminate.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>

#include "host_stand_in.h"
#include "program_guard.h"
#include "scenario_runner.h"

using namespace tolvern_host;

namespace {

// Options shared by the flights run inside this process: the built plug-in, `frames` frames and a
// single kKeyOpen entry at 0. Each test changes its own copy before handing it to RunScenario, so
// nothing carries over between tests.
RunOptions ShortFlight(std::int32_t frames) {
  RunOptions options;
  options.pluginPath = PLUGIN_PATH;
  options.scenario.frameCount = frames;
  options.scenario.keys = {{0, host_abi::kKeyOpen}};
  return options;
}

// Samples the number of held records from the progress callback while the flight is still running,
// since the result alone shows only what is left at the end. The same options are then flown again
// with the log kept, to show that the setting makes the difference.
TEST(LongFlight, KeepsNoCallLogUnlessAskedFor) {
  RunOptions options = ShortFlight(40);
  options.keepLog = false;
  // Filled in by afterInit and dereferenced without a check in the progress callback, so afterInit
  // has to run first. The host belongs to the run: the pointer is not used once RunScenario has
  // returned.
  HostStandIn* flown = nullptr;
  std::size_t mostRecords = 0;
  options.afterInit = [&flown](HostStandIn& host) { flown = &host; };
  options.progress = [&](std::int32_t, std::int32_t) {
    mostRecords = std::max(mostRecords, flown->calls().records().size());
  };
  RunResult result = RunScenario(options);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.framesDrawn, 40);
  EXPECT_EQ(mostRecords, 0u) << "records held during the flight";
  EXPECT_TRUE(result.log.empty());

  // Asked for, the log holds every call of every frame.
  options.keepLog = true;
  options.progress = nullptr;
  result = RunScenario(options);
  ASSERT_TRUE(result.ok) << result.error;
  // More than five records a frame on average: 40 frames must leave over 200.
  EXPECT_GT(result.log.size(), 40u * 5u);
}

// Flies the same three frames twice, differing only in keepLog and the file's name, and compares
// the two files byte for byte.
TEST(LongFlight, ALogFileIsWrittenInFullWithoutKeepingTheLog) {
  RunOptions options = ShortFlight(3);
  const std::string kept = ::testing::TempDir() + "stand_in_faults_kept.log";
  const std::string unkept = ::testing::TempDir() + "stand_in_faults_unkept.log";
  options.logFile = kept;
  ASSERT_TRUE(RunScenario(options).ok);
  options.keepLog = false;
  options.logFile = unkept;
  ASSERT_TRUE(RunScenario(options).ok);
  // Opened in binary so that line ends are compared as written. A file that cannot be opened reads
  // as an empty string.
  auto read = [](const std::string& path) {
    std::string text;
    if (std::FILE* file = std::fopen(path.c_str(), "rb")) {
      char buffer[4096];
      std::size_t got = 0;
      while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
      std::fclose(file);
    }
    return text;
  };
  const std::string text = read(kept);
  // The DLLKill line shows that the log reaches the plug-in's shutdown. It also keeps the
  // comparison below from passing on two empty strings, which is what two unwritten files would
  // give.
  EXPECT_NE(text.find("dll DLLKill() = 1"), std::string::npos);
  EXPECT_EQ(read(unkept), text);
}

// An exception thrown by the sink must come back as a failed run with a message, not escape from
// RunScenario. The message joins the service's name, HostPresentCanvas, to the exception's own
// text.
TEST(StandInFailures, AFailureInsideAServiceFailsTheRun) {
  RunOptions options = ShortFlight(3);
  // Replaces the outputs' sink: every presented frame now fails in the host.
  options.afterInit = [](HostStandIn& host) {
    host.presented().SetSink([](const PresentedFrame&) { throw std::bad_alloc(); });
  };
  RunResult result = RunScenario(options);
  EXPECT_FALSE(result.ok);
  EXPECT_TRUE(result.standInFault);
  EXPECT_EQ(result.error, "the host stand-in failed: HostPresentCanvas failed: std::bad_alloc");
  // One failure for each of the three frames: the flight goes on after the first one, and every
  // later failure is recorded too.
  EXPECT_EQ(result.standInFailures.size(), 3u);
}

// RunGuarded passes on the body's own status when it returns, here 3 with nothing printed. When
// the body throws, the status is kExitStandInFailed and one line goes to the given stream,
// starting with the program's name.
TEST(ProgramGuard, TurnsAnEscapingFailureIntoAMessageAndStatus) {
  struct Case {
    const char* what;
    std::function<int()> body;
    int status;
    std::string message;
  };
  // The throwing lambdas spell out `-> int` because a body that only throws would be deduced as
  // returning void, which std::function<int()> does not accept. std::bad_alloc has wording of its
  // own, while the runtime_error is reported by its what() text.
  const Case cases[] = {
      {"runs through", [] { return 3; }, 3, ""},
      {"out of memory", []() -> int { throw std::bad_alloc(); }, kExitStandInFailed, "tolvern-host: out of memory\n"},
      {"any other failure", []() -> int { throw std::runtime_error("disk on fire"); }, kExitStandInFailed,
       "tolvern-host: disk on fire\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::FILE* messages = std::tmpfile();
    ASSERT_NE(messages, nullptr);
    EXPECT_EQ(RunGuarded("tolvern-host", messages, c.body), c.status);
    // The stream was just written to, so it must be repositioned before it can be read, and the
    // message starts at its beginning.
    std::rewind(messages);
    char buffer[256] = {};
    const std::size_t got = std::fread(buffer, 1, sizeof buffer - 1, messages);
    std::fclose(messages);
    EXPECT_EQ(std::string(buffer, got), c.message);
  }
}

}  // namespace

#if !defined(_WIN32)
#include <filesystem>

#include "program_run.h"

namespace {

// The outcome of one run of the program as a separate process. The status stays -1 until a run
// fills it in.
struct ProgramRun {
  int status = -1;
  std::string errors;
};

// Runs the built tolvern-host with standard output sent to `output`, and
// standard error captured.
ProgramRun RunProgram(const std::string& arguments, const std::string& output) {
  // The order of the redirections matters. `2>&1` first points standard error at the captured
  // stream, and only then does `>` move standard output to `output`; the other way round, both
  // would go to `output` and nothing would be captured. The arguments go into the command line as
  // they are, so they must already be quoted as the shell needs.
  const host_test::ProgramRun run = host_test::RunCommand(std::string(PROGRAM_PATH) + " --plugin " + PLUGIN_PATH + " " +
                                                          arguments + " 2>&1 >" + output);
  return ProgramRun{run.status, run.output};
}

// A working folder whose data/ holds one coastline across the default
// position, so the plug-in prints trace lines.
std::string WorldWithOneCoastline() {
  // The folder's name is fixed and the file is rewritten on each call, so several tests can ask
  // for it. No rivers.dat is made here, and the test of missing world data relies on that.
  const std::string folder = ::testing::TempDir() + "stand_in_faults_world";
  std::filesystem::create_directories(folder + "/data");
  std::FILE* file = std::fopen((folder + "/data/world_coast.dat").c_str(), "wb");
  if (file != nullptr) {
    // A first line of three numbers, one polyline header and the two points of the line.
    std::fputs("1 1 30\n0 7.9 46.9 8.1 47.1 2\n7.9 46.9\n8.1 47.1\n", file);
    std::fclose(file);
  }
  return folder;
}

// /dev/full accepts the open and fails the write, often only at the close:
// every output must notice.
TEST(Program, AnOutputThatCannotBeWrittenEndsWithItsNameAndStatusFour) {
  // The coastline is needed for the --trace case: a trace without lines would give /dev/full
  // nothing to refuse.
  const std::string traced = "--workdir " + WorldWithOneCoastline() + " --frames 2 --key 0:X";
  struct Case {
    const char* arguments;
    const char* output;  // where standard output goes
    const char* message;
  };
  // These two strings are named because Case holds bare pointers: they must outlive the table that
  // points into them.
  const std::string traceToFull = traced + " --trace /dev/full";
  const std::string printToFull = traced + " --print-log";
  // Standard output goes to /dev/null except in the last case, where it is itself the output under
  // test. /dev/null is no folder, so no frame file can be created beneath it.
  const Case cases[] = {
      {"--frames 1 --log /dev/full", "/dev/null", "tolvern-host: cannot write /dev/full\n"},
      {"--frames 3 --key 0:X --gif /dev/full", "/dev/null", "tolvern-host: cannot write /dev/full\n"},
      {"--frames 3 --key 0:X --contact-sheet /dev/full --sheet-every 1", "/dev/null",
       "tolvern-host: cannot write /dev/full\n"},
      {"--frames 2 --key 0:X --out /dev/null", "/dev/null", "tolvern-host: cannot write /dev/null/frame-0000.png\n"},
      {traceToFull.c_str(), "/dev/null", "tolvern-host: cannot write trace file /dev/full\n"},
      {printToFull.c_str(), "/dev/full", "tolvern-host: cannot write standard output\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    const ProgramRun run = RunProgram(c.arguments, c.output);
    EXPECT_EQ(run.status, kExitStandInFailed);
    const std::string message = c.message;
    // Only the end of standard error is compared, as other lines may come before the message. The
    // length is checked first because the subtraction below is unsigned: with shorter output it
    // would wrap round and substr would throw.
    ASSERT_GE(run.errors.size(), message.size()) << run.errors;
    EXPECT_EQ(run.errors.substr(run.errors.size() - message.size()), message) << run.errors;
  }
}

// Missing data is a warning and not a failure: the run still ends with status 0. Each of the two
// files is reported by itself.
TEST(Program, WarnsOfMissingWorldDataNamingThePath) {
  const std::string empty = ::testing::TempDir() + "stand_in_faults_no_data";
  std::filesystem::create_directories(empty);
  // The warning gives the absolute path, even where the test's temporary folder is a relative one.
  const std::string coast = (std::filesystem::absolute(empty) / "data" / "world_coast.dat").string();
  ProgramRun run = RunProgram("--workdir " + empty + " --frames 1", "/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.errors.find("tolvern-host: warning: " + coast + " is missing: the map will show no coastlines\n"),
            std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("rivers.dat is missing"), std::string::npos) << run.errors;
  // The world made above has a coastline but no rivers.
  run = RunProgram("--workdir " + WorldWithOneCoastline() + " --frames 1", "/dev/null");
  EXPECT_EQ(run.errors.find("world_coast.dat"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("rivers.dat is missing"), std::string::npos) << run.errors;
}

// A run the stand-in cannot make as asked is refused before the plug-in is
// loaded, with a message naming the option and the status of bad options:
// the plug-in is never blamed for the stand-in's own configuration.
TEST(Program, RefusesWhatItCannotHoldBeforeLoadingThePlugin) {
  const std::string folder = ::testing::TempDir() + "stand_in_faults_batch_folder";
  std::filesystem::create_directories(folder);
  const std::string badLineBatch = ::testing::TempDir() + "stand_in_faults_bad_line.txt";
  if (std::FILE* file = std::fopen(badLineBatch.c_str(), "wb")) {
    std::fputs("--frames 1 --resources /nonexistent\n", file);
    std::fclose(file);
  }
  // The two memory cases also check the advice given. About 7.8 GiB for 30000 frames falls to
  // about 0.98 GiB at one frame in 8, while one in 7 would still need 1.1. The sheet takes 2000 of
  // 20000 frames when --sheet-every is not given; one in 16 leaves 1250, about 0.94 of the 1.5
  // GiB.
  struct Case {
    const char* what;
    std::string arguments;
    std::string message;  // the line on standard error
  };
  // clang-format off
  const Case cases[] = {
      {"a resource folder that is not there", "--frames 1 --resources /nonexistent",
       "bad value for --resources: \"/nonexistent\" (no such folder)"},
      {"a resource folder that is a file", "--frames 1 --resources /dev/null",
       "bad value for --resources: \"/dev/null\" (no such folder)"},
      {"x87 bits no processor keeps", "--frames 1 --x87 0xFFFF",
       "bad value for --x87: \"0xFFFF\" (this processor holds that control word as 0x1F7F)"},
      {"an x87 bit that always reads as one", "--frames 1 --x87 0x033F",
       "bad value for --x87: \"0x033F\" (this processor holds that control word as 0x037F)"},
      {"a timeout beyond the watchdog's clock", "--frames 1 --call-timeout 1e300",
       "bad value for --call-timeout: \"1e+300\" (at most 4294967 seconds, the longest the call watchdog can count)"},
      {"an animation too long for memory", "--frames 30000 --gif /nonexistent/flight.gif",
       "--gif /nonexistent/flight.gif would animate 30000 frames and hold about 7.8 GiB, more than the 1.0 GiB a "
       "run's pictures may take: animate one frame in 8 with --every, or fly fewer --frames"},
      {"a contact sheet too large for memory", "--frames 20000 --contact-sheet /nonexistent/sheet.png",
       "--contact-sheet /nonexistent/sheet.png would hold 2000 frames and about 1.5 GiB, more than the 1.0 GiB a "
       "run's pictures may take: take one frame in 16 with --sheet-every"},
      {"a batch path that is a folder", "--batch " + folder,
       "bad value for --batch: \"" + folder + "\" (not a regular file)"},
      {"a batch path that is a device", "--batch /dev/zero",
       "bad value for --batch: \"/dev/zero\" (not a regular file)"},
      {"a batch file that is not there", "--batch /nonexistent/batch.txt",
       "bad value for --batch: \"/nonexistent/batch.txt\" (no such file)"},
      {"a batch line the stand-in cannot run", "--batch " + badLineBatch,
       badLineBatch + ":1: bad value for --resources: \"/nonexistent\" (no such folder)"},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = RunProgram(c.arguments, "/dev/null");
    EXPECT_EQ(run.status, 2);
    // The whole of standard error is compared, so a warning or a run summary printed ahead of the
    // refusal would fail the case.
    EXPECT_EQ(run.errors, "tolvern-host: " + c.message + "\n");
  }
  // The longest timeout the watchdog counts is taken.
  const ProgramRun longest = RunProgram("--frames 1 --call-timeout 4294967", "/dev/null");
  EXPECT_EQ(longest.status, 0) << longest.errors;
}

// Options beside --batch apply to every line of the batch, before the
// line's own: the line can take their place, and is refused with them
// where they cannot be held.
TEST(Program, OptionsBesideBatchApplyToEveryLine) {
  const std::string resources = HostStandIn::DefaultResourcesFolder();
  const std::string batch = ::testing::TempDir() + "stand_in_faults_shared_options.txt";
  if (std::FILE* file = std::fopen(batch.c_str(), "wb")) {
    std::fprintf(file, "--frames 1 --resources \"%s\"\n", resources.c_str());
    std::fputs("--frames 1\n", file);
    std::fclose(file);
  }
  ProgramRun run = RunProgram("--resources /nonexistent --batch " + batch, "/dev/null");
  EXPECT_EQ(run.status, 2);
  // The summary of the first line's flight: it ran to its end although the second line was
  // refused, and the batch as a whole still ends with status 2.
  EXPECT_NE(run.errors.find("SDK version 200, DLLInit 1, DLLKill 1"), std::string::npos) << run.errors;
  EXPECT_NE(run.errors.find("tolvern-host: " + batch + ":2: bad value for --resources: \"/nonexistent\" (no such "
                            "folder)\n"),
            std::string::npos)
      << run.errors;

  // The first line alone, with a call log asked for beside --batch.
  const std::string log = ::testing::TempDir() + "stand_in_faults_shared_log.txt";
  // A log left by an earlier run of the tests would otherwise pass for one written now.
  std::remove(log.c_str());
  if (std::FILE* file = std::fopen(batch.c_str(), "wb")) {
    std::fputs("--frames 1 --key 0:X\n", file);
    std::fclose(file);
  }
  run = RunProgram("--log " + log + " --batch " + batch, "/dev/null");
  EXPECT_EQ(run.status, 0) << run.errors;
  std::FILE* written = std::fopen(log.c_str(), "rb");
  EXPECT_NE(written, nullptr) << "the call log asked for beside --batch was not written";
  if (written != nullptr) {
    std::fclose(written);
  }
}

// Both counts are tried as one, then as two frames and no files, where zero takes the plural. The
// line end is part of the text sought, so nothing may follow the file count.
TEST(Program, TheSummaryCountsOneFrameAndOneFileInTheSingular) {
  const std::string sheet = ::testing::TempDir() + "stand_in_faults_summary.png";
  ProgramRun run = RunProgram("--frames 1 --key 0:X --contact-sheet " + sheet + " --sheet-every 1", "/dev/null");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.errors.find("DLLKill 1, 1 frame drawn, 1 file written\n"), std::string::npos) << run.errors;
  run = RunProgram("--frames 2 --key 0:X", "/dev/null");
  EXPECT_NE(run.errors.find("DLLKill 1, 2 frames drawn, 0 files written\n"), std::string::npos) << run.errors;
}

}  // namespace
#endif
