// Data paths that name something other than a regular file: a FIFO, a
// device, a socket, a directory. Each is treated like a file that cannot be
// read: the layer is empty, keeps its constructor's chunk settings and
// reports that it did not load, and the load never waits for a writer nor
// reads a stream without end. Every load runs in a child process under an
// alarm, so that a load that blocks fails the test instead of hanging it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "child_process.h"
#include "geodata/rebuild/line_layer.h"

namespace {

// What the child found, as its exit status.
enum ChildReport : int {
  kEmptyAndNotLoaded = 0,
  kLoaded = 1,
  kNotEmpty = 2,
  kChunkSettingsChanged = 3,
  kGrewMemory = 4,
};

constexpr unsigned kAlarmSeconds = 10;
// A layer that reads nothing needs a few kilobytes; reading a device
// without end would take all the memory the child can get.
constexpr long kMemoryGrowthLimitKiB = 64 * 1024;

long PeakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

[[noreturn]] void LoadInChild(const std::string& path) {
  alarm(kAlarmSeconds);
  const long before = PeakResidentKiB();
  const LineLayer layer(path.c_str());
  const long grown = PeakResidentKiB() - before;
  int report = kEmptyAndNotLoaded;
  if (layer.loaded) {
    report = kLoaded;
  } else if (layer.segmentCount != 0 || layer.segments != nullptr) {
    report = kNotEmpty;
  } else if (layer.chunkSize != 500 || layer.chunkCount != 1 || layer.redrawThreshold != 30) {
    report = kChunkSettingsChanged;
  } else if (grown > kMemoryGrowthLimitKiB) {
    report = kGrewMemory;
  }
  _exit(report);
}

// Loads a layer from `path` in a child and describes the outcome.
std::string LoadOutcome(const std::string& path) {
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child < 0) {
    return "fork failed";
  }
  if (child == 0) {
    tolvern_test::DieWithParent(parent);
    LoadInChild(path);
  }
  int status = 0;
  if (waitpid(child, &status, 0) != child) {
    return "waitpid failed";
  }
  if (WIFSIGNALED(status)) {
    return WTERMSIG(status) == SIGALRM ? "the load hung"
                                       : "the load died of signal " + std::to_string(WTERMSIG(status));
  }
  switch (WEXITSTATUS(status)) {
    case kEmptyAndNotLoaded:
      return "empty, not loaded";
    case kLoaded:
      return "reported as loaded";
    case kNotEmpty:
      return "holds polylines";
    case kChunkSettingsChanged:
      return "chunk settings changed";
    case kGrewMemory:
      return "memory grew without bound";
    default:
      return "exit " + std::to_string(WEXITSTATUS(status));
  }
}

// A folder of its own in the test's temporary folder, removed with what
// the test made in it.
class NonRegularFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = testing::TempDir() + "non_regular_" + std::to_string(getpid());
    ASSERT_EQ(mkdir(folder_.c_str(), 0700), 0) << std::strerror(errno);
  }
  void TearDown() override {
    for (const std::string& made : made_) {
      if (rmdir(made.c_str()) != 0) {
        unlink(made.c_str());
      }
    }
    rmdir(folder_.c_str());
  }
  std::string Made(const char* name) {
    made_.push_back(folder_ + "/" + name);
    return made_.back();
  }

  std::string folder_;
  std::vector<std::string> made_;
};

TEST_F(NonRegularFile, AFifoWithoutWriterIsNotWaitedFor) {
  const std::string fifo = Made("world_coast.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  EXPECT_EQ(LoadOutcome(fifo), "empty, not loaded");
}

TEST_F(NonRegularFile, AFifoWithAWriterIsNotRead) {
  // A writer holds the FIFO open and would feed it for ever.
  const std::string fifo = Made("rivers.dat");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
  const pid_t parent = getpid();
  const pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    tolvern_test::DieWithParent(parent);
    alarm(kAlarmSeconds);
    signal(SIGPIPE, SIG_DFL);
    FILE* out = std::fopen(fifo.c_str(), "w");
    while (out != nullptr && std::fputs("1 1 30\n0 0 0 1 1 1\n1 2\n", out) >= 0) {
    }
    _exit(0);
  }
  EXPECT_EQ(LoadOutcome(fifo), "empty, not loaded");
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

TEST_F(NonRegularFile, DevicesAreNotRead) {
  for (const char* device : {"/dev/zero", "/dev/null", "/dev/urandom"}) {
    EXPECT_EQ(LoadOutcome(device), "empty, not loaded") << device;
  }
}

TEST_F(NonRegularFile, ADirectoryIsNotRead) {
  const std::string folder = Made("folder.dat");
  ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  EXPECT_EQ(LoadOutcome(folder), "empty, not loaded");
}

TEST_F(NonRegularFile, ASocketIsNotRead) {
  const std::string path = Made("socket.dat");
  const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path) << "the temporary folder's path is too long for a socket";
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  ASSERT_EQ(listen(listener, 1), 0);
  EXPECT_EQ(LoadOutcome(path), "empty, not loaded");
  close(listener);
}

TEST_F(NonRegularFile, ASymbolicLinkToARegularFileStillLoads) {
  // The check is of what the path leads to: a link to a line-set file is
  // that file.
  const std::string target = Made("target.dat");
  FILE* out = std::fopen(target.c_str(), "w");
  ASSERT_NE(out, nullptr);
  std::fputs("1 1 30\n0 0 0 1 1 1\n1 2\n", out);
  std::fclose(out);
  const std::string link = Made("link.dat");
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  EXPECT_EQ(LoadOutcome(link), "reported as loaded");
  const std::string toDevice = Made("device_link.dat");
  ASSERT_EQ(symlink("/dev/zero", toDevice.c_str()), 0);
  EXPECT_EQ(LoadOutcome(toDevice), "empty, not loaded");
}

}  // namespace
