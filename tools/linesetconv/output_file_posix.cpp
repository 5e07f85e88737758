#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output_file.h"

namespace linesetconv {
namespace {

// The temporary file's name, for the signal handler: a fixed buffer, since
// a handler may not allocate. Empty when there is none.
char g_temporaryName[4096];
volatile sig_atomic_t g_haveTemporary = 0;
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void RemoveTemporaryAndEnd(int signalNumber) {
  if (g_haveTemporary != 0) {
    unlink(g_temporaryName);
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
}

void RemoveOnEndingSignals(const std::string& name) {
  if (name.size() >= sizeof g_temporaryName) {
    return;
  }
  std::memcpy(g_temporaryName, name.c_str(), name.size() + 1);
  g_haveTemporary = 1;
  for (const int signalNumber : kEndingSignals) {
    struct sigaction action {};
    action.sa_handler = RemoveTemporaryAndEnd;
    sigemptyset(&action.sa_mask);
    for (const int blocked : kEndingSignals) {
      sigaddset(&action.sa_mask, blocked);
    }
    struct sigaction previous {};
    // A signal that was ignored when the program started stays ignored.
    if (sigaction(signalNumber, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
      sigaction(signalNumber, &action, nullptr);
    }
  }
}

}  // namespace

void ForgetTemporary() { g_haveTemporary = 0; }

bool CheckOutputName(const std::string& name, ExistingOutput& existing, std::string& refusal) {
  struct stat status {};
  if (lstat(name.c_str(), &status) != 0) {
    if (errno == ENOENT) {
      existing = {};
      return true;
    }
    refusal = std::strerror(errno);
    return false;
  }
  if (S_ISLNK(status.st_mode)) {
    refusal = "it is a symbolic link, which the output would replace by a file";
    return false;
  }
  if (S_ISDIR(status.st_mode)) {
    refusal = "it is a folder";
    return false;
  }
  if (!S_ISREG(status.st_mode)) {
    refusal = "it is not a regular file but a device, a pipe or a socket";
    return false;
  }
  // A file that nobody may write is refused even where the permissions
  // would not stop this process (as for root).
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(name.c_str(), W_OK) != 0) {
    refusal = "it is read-only";
    return false;
  }
  existing.exists = true;
  existing.permissions = static_cast<unsigned>(status.st_mode) & 07777U;
  return true;
}

std::FILE* CreateTemporaryBeside(const std::string& finalName, const ExistingOutput& existing,
                                 std::string& temporaryName, std::string& reason) {
  // Everything that can throw comes before the file exists: once mkstemp
  // has made it, its name moves into place by a swap, which cannot.
  std::string pattern = finalName + ".XXXXXX";
  const int descriptor = mkstemp(pattern.data());
  if (descriptor < 0) {
    reason = std::strerror(errno);
    return nullptr;
  }
  temporaryName.swap(pattern);
  // mkstemp makes the file private to its owner; the output gets what a
  // file made by fopen would get, or what the file it replaces had.
  mode_t permissions = 0;
  if (existing.exists) {
    permissions = static_cast<mode_t>(existing.permissions);
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    permissions = static_cast<mode_t>(0666 & ~mask);
  }
  RemoveOnEndingSignals(temporaryName);
  std::FILE* file = fchmod(descriptor, permissions) == 0 ? fdopen(descriptor, "wb") : nullptr;
  if (file == nullptr) {
    // The file goes before the reason is written: that may throw.
    const int error = errno;
    close(descriptor);
    unlink(temporaryName.c_str());
    ForgetTemporary();
    reason = std::strerror(error);
    return nullptr;
  }
  return file;
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  if (std::rename(from.c_str(), to.c_str()) == 0) {
    return true;
  }
  reason = std::strerror(errno);
  return false;
}

}  // namespace linesetconv
