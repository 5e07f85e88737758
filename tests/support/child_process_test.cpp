// A test process that dies (a crash, a kill) takes the programs it started
// with it: the grandchild that a killed stand-in for a test process ran
// through RunShell is gone within seconds, not left running.
#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "child_process.h"
#include "temp_folder.h"

namespace {

// Polls `condition` every 10 ms for at most `seconds`.
template <typename Condition>
bool Within(int seconds, Condition condition) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) {
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

TEST(ChildProcess, ProgramsEndWithTheTestProcessThatRanThem) {
  const tolvern_test::TempFolder folder;
  const std::string pidFile = folder / "pid";
  const pid_t testProcess = fork();
  ASSERT_GE(testProcess, 0);
  if (testProcess == 0) {
    tolvern_test::DieWithParent(getppid());
    // A program that would run for a minute, as a rewriter looping for ever would.
    tolvern_test::RunShell("echo $$ > '" + pidFile + ".part' && mv '" + pidFile + ".part' '" + pidFile +
                           "' && exec sleep 60");
    _exit(0);
  }
  pid_t program = 0;
  const bool started = Within(10, [&] {
    std::ifstream file(pidFile);
    return static_cast<bool>(file >> program);
  });
  kill(testProcess, SIGKILL);
  waitpid(testProcess, nullptr, 0);
  ASSERT_TRUE(started) << "the program did not start";
  EXPECT_TRUE(Within(10, [&] { return !tolvern_test::StillRunning(program); }))
      << "the program outlived the test process that ran it";
  kill(program, SIGKILL);
}

TEST(ChildProcess, RunShellCollectsOutputAndStatus) {
  const tolvern_test::ShellRun run = tolvern_test::RunShell("printf 'one\\ntwo\\n'; exit 3");
  EXPECT_EQ(run.output, "one\ntwo\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(tolvern_test::RunShell("kill -9 $$").status, -1);
}

}  // namespace
#endif
