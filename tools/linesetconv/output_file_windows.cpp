#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "output_file.h"

namespace linesetconv {

bool CheckOutputName(const std::string& name, ExistingOutput& existing, std::string& refusal) {
  const DWORD attributes = GetFileAttributesA(name.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
      existing = {};
      return true;
    }
    refusal = "system error " + std::to_string(error);
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
    refusal = "it is a symbolic link, which the output would replace by a file";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    refusal = "it is a folder";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) {
    refusal = "it is not a regular file but a device";
    return false;
  }
  if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    refusal = "it is read-only";
    return false;
  }
  existing.exists = true;
  existing.permissions = 0;
  return true;
}

std::FILE* CreateTemporaryBeside(const std::string& finalName, const ExistingOutput&, std::string& temporaryName,
                                 std::string& reason) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  unsigned seed = static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentProcessId()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = finalName + ".";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245U + 12345U;
      name += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
    }
    // Exclusive creation: a file that exists already is never opened.
    const int descriptor = _open(name.c_str(), _O_CREAT | _O_EXCL | _O_WRONLY | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) {
      if (errno == EEXIST) {
        continue;
      }
      reason = std::strerror(errno);
      return nullptr;
    }
    std::FILE* file = _fdopen(descriptor, "wb");
    if (file == nullptr) {
      // The file goes before the reason is written: that may throw.
      const int error = errno;
      _close(descriptor);
      DeleteFileA(name.c_str());
      reason = std::strerror(error);
      return nullptr;
    }
    temporaryName.swap(name);  // cannot throw, so the open file is never lost
    return file;
  }
  reason = "no free temporary name";
  return nullptr;
}

// An open file cannot be removed here, and a console's Ctrl+C arrives on
// another thread; the temporary file of an interrupted run stays.
void ForgetTemporary() {}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  // rename() on this platform refuses to replace an existing file.
  if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0) {
    return true;
  }
  reason = "system error " + std::to_string(GetLastError());
  return false;
}

}  // namespace linesetconv
