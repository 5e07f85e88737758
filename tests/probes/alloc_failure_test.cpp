// The allocation-failure interposer fails exactly the allocations it is set
// to fail: the Nth counted one, or every one from the Nth on, and only those
// made from inside the chosen object. The subject program (two allocations
// of its own, then its library's sixteen, then two more of its own) runs
// with the interposer preloaded and says how each allocation went.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "child_process.h"

extern char** environ;

namespace {

struct SubjectRun {
  std::string outcome;  // the subject's line, without its line end
  std::string report;   // the interposer's report file
  int status = -1;
};

// Runs the subject with the interposer preloaded and `settings` ("NAME=value")
// added to this process's environment, less any TOLVERN_FAIL_ of its own.
SubjectRun RunSubject(const std::vector<std::string>& settings) {
  // One file per test process: ctest runs the tests side by side.
  const std::string reportPath = testing::TempDir() + "alloc-failure-report-" + std::to_string(getpid()) + ".txt";
  std::remove(reportPath.c_str());
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string text = *variable;
    if (text.rfind("TOLVERN_FAIL_", 0) != 0 && text.rfind("LD_PRELOAD=", 0) != 0) environment.push_back(text);
  }
  environment.push_back(std::string("LD_PRELOAD=") + ALLOC_FAILURE_INTERPOSER);
  environment.push_back("TOLVERN_FAIL_REPORT=" + reportPath);
  environment.insert(environment.end(), settings.begin(), settings.end());
  std::vector<char*> envp;
  for (std::string& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  int pipeEnds[2];
  SubjectRun run;
  if (pipe(pipeEnds) != 0) return run;
  std::string program = ALLOC_FAILURE_SUBJECT;
  char* argv[] = {program.data(), nullptr};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    tolvern_test::DieWithParent(parent);
    close(pipeEnds[0]);
    if (dup2(pipeEnds[1], STDOUT_FILENO) < 0) _exit(127);
    execve(program.c_str(), argv, envp.data());
    _exit(127);
  }
  const bool spawned = child > 0;
  close(pipeEnds[1]);
  char buffer[256];
  ssize_t n = 0;
  while ((n = read(pipeEnds[0], buffer, sizeof buffer)) > 0) run.outcome.append(buffer, static_cast<std::size_t>(n));
  close(pipeEnds[0]);
  if (!spawned) return run;
  waitpid(child, &run.status, 0);
  if (!run.outcome.empty() && run.outcome.back() == '\n') run.outcome.pop_back();
  std::ifstream report(reportPath);
  std::getline(report, run.report);
  std::remove(reportPath.c_str());
  return run;
}

// The subject's line when the library's allocations went as `library` says
// and the program's own as `before` and `after`.
std::string Line(const std::string& before, const std::string& library, const std::string& after) {
  return "main " + before + " library " + library + " main " + after;
}

const std::string kAllLibraryOk(16, 'O');

std::string FailFrom(const std::string& object) { return "TOLVERN_FAIL_FROM=" + object; }
std::string FailAt(int n) { return "TOLVERN_FAIL_AT=" + std::to_string(n); }

TEST(AllocFailureInterposer, CountsWithoutFailingWhenNoNIsGiven) {
  SubjectRun run = RunSubject({FailFrom("liballoc_failure_subject_lib.so")});
  ASSERT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  EXPECT_EQ(run.outcome, Line("OO", kAllLibraryOk, "OO"));
  // The strdup is the C library's own allocation, not the library's.
  EXPECT_EQ(run.report, "counted 15 failed 0");
}

// Every form of allocation, failed alone: exactly that one fails, in the
// way its form reports a full heap, and nothing before or after it.
TEST(AllocFailureInterposer, FailsOnlyTheNthAllocationFromTheLibrary) {
  for (int n = 1; n <= 15; ++n) {
    SubjectRun run = RunSubject({FailFrom("liballoc_failure_subject_lib.so"), FailAt(n)});
    std::string library = kAllLibraryOk;
    library[static_cast<std::size_t>(n - 1)] = 'F';
    EXPECT_EQ(run.outcome, Line("OO", library, "OO")) << "N = " << n;
    EXPECT_EQ(run.report, "counted 15 failed 1") << "N = " << n;
  }
}

TEST(AllocFailureInterposer, FailsEveryAllocationFromTheNthOnInOnwardMode) {
  SubjectRun run = RunSubject({FailFrom("liballoc_failure_subject_lib.so"), FailAt(6), "TOLVERN_FAIL_ONWARD=1"});
  EXPECT_EQ(run.outcome, Line("OO", "OOOOOFFFFFFFFFFO", "OO"));
  EXPECT_EQ(run.report, "counted 15 failed 10");
}

TEST(AllocFailureInterposer, ChargesTheCLibrarysAllocationsToTheirCallerWhenAsked) {
  SubjectRun run = RunSubject(
      {FailFrom("liballoc_failure_subject_lib.so"), FailAt(16), "TOLVERN_FAIL_THROUGH=libstdc++.so.6 libc.so.6"});
  EXPECT_EQ(run.outcome, Line("OO", "OOOOOOOOOOOOOOOF", "OO"));
  EXPECT_EQ(run.report, "counted 16 failed 1");
  // Without it, the 16th allocation never comes.
  run = RunSubject({FailFrom("liballoc_failure_subject_lib.so"), FailAt(16)});
  EXPECT_EQ(run.outcome, Line("OO", kAllLibraryOk, "OO"));
  EXPECT_EQ(run.report, "counted 15 failed 0");
}

// The main program is chosen by its own file name: its four allocations
// count, the library's none.
TEST(AllocFailureInterposer, ChoosesTheMainProgramByItsFileName) {
  const std::string program = ALLOC_FAILURE_SUBJECT;
  const std::string name = program.substr(program.rfind('/') + 1);
  SubjectRun run = RunSubject({FailFrom(name), FailAt(3)});
  EXPECT_EQ(run.outcome, Line("OO", kAllLibraryOk, "FO"));
  EXPECT_EQ(run.report, "counted 4 failed 1");
  run = RunSubject({FailFrom(name), FailAt(2), "TOLVERN_FAIL_ONWARD=1"});
  EXPECT_EQ(run.outcome, Line("OF", kAllLibraryOk, "FF"));
  EXPECT_EQ(run.report, "counted 4 failed 3");
}

TEST(AllocFailureInterposer, FailsNothingFromAnObjectNotLoadedOrNotNamed) {
  for (const std::vector<std::string>& settings : {std::vector<std::string>{FailAt(1)},
                                                   {FailFrom("libnot-loaded.so"), FailAt(1), "TOLVERN_FAIL_ONWARD=1"},
                                                   {FailFrom("alloc_failure_subject_lib.so"), FailAt(1)}}) {
    SubjectRun run = RunSubject(settings);
    EXPECT_EQ(run.outcome, Line("OO", kAllLibraryOk, "OO")) << settings.back();
    EXPECT_EQ(run.report, "counted 0 failed 0") << settings.back();
  }
}

}  // namespace
