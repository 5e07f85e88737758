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

bool IsSameFile(std::FILE* file, const std::string& name) {
  BY_HANDLE_FILE_INFORMATION open{};
  BY_HANDLE_FILE_INFORMATION named{};
  const auto openHandle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
  if (openHandle == INVALID_HANDLE_VALUE || GetFileInformationByHandle(openHandle, &open) == 0) {
    return false;
  }
  const HANDLE namedHandle = CreateFileA(name.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (namedHandle == INVALID_HANDLE_VALUE) {
    return false;
  }
  const bool known = GetFileInformationByHandle(namedHandle, &named) != 0;
  CloseHandle(namedHandle);
  return known && open.dwVolumeSerialNumber == named.dwVolumeSerialNumber &&
         open.nFileIndexHigh == named.nFileIndexHigh && open.nFileIndexLow == named.nFileIndexLow;
}

namespace {

// What a console event that would end the program (Ctrl+C, Ctrl+Break, the
// window closed, log-off, shut-down) finds. The handler runs on a thread
// of its own, so the state is held under a lock that the rename also takes.
enum class TemporaryState { none, exists, outputInPlace };
SRWLOCK g_lock = SRWLOCK_INIT;
TemporaryState g_state = TemporaryState::none;
std::string g_temporaryName;

BOOL WINAPI OnConsoleEvent(DWORD) {
  AcquireSRWLockExclusive(&g_lock);
  if (g_state == TemporaryState::outputInPlace) {
    // The complete output has its name: the run has done its work. What
    // it reported was written before the rename; nothing else is flushed,
    // since the main thread may hold a stream's lock.
    TerminateProcess(GetCurrentProcess(), 0);
  }
  if (g_state == TemporaryState::exists) {
    // The file was opened with FILE_SHARE_DELETE: it goes when the ending
    // process closes it.
    DeleteFileA(g_temporaryName.c_str());
    g_state = TemporaryState::none;
  }
  ReleaseSRWLockExclusive(&g_lock);
  return FALSE;  // on to the default handler, which ends the process
}

void InstallHandlerOnce() {
  static bool installed = false;
  if (!installed) {
    installed = true;
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  }
}

}  // namespace

std::FILE* CreateTemporaryBeside(const std::string& finalName, const ExistingOutput&, std::string& temporaryName,
                                 std::string& reason) {
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  InstallHandlerOnce();
  unsigned seed = static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentProcessId()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = finalName + ".";
    for (int i = 0; i < 6; ++i) {
      seed = seed * 1103515245U + 12345U;
      name += kLetters[(seed >> 16) % (sizeof kLetters - 1)];
    }
    // Everything that can throw comes before the file exists.
    std::string known = name;
    // Exclusive creation: a file that exists already is never opened.
    // Deletion is shared, so that the console handler can remove the file
    // while it is open.
    AcquireSRWLockExclusive(&g_lock);
    const HANDLE handle = CreateFileA(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                      CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    const DWORD createError = GetLastError();
    if (handle != INVALID_HANDLE_VALUE) {
      g_temporaryName.swap(known);
      g_state = TemporaryState::exists;
    }
    ReleaseSRWLockExclusive(&g_lock);
    if (handle == INVALID_HANDLE_VALUE) {
      if (createError == ERROR_FILE_EXISTS || createError == ERROR_ALREADY_EXISTS) {
        continue;
      }
      reason = "system error " + std::to_string(createError);
      return nullptr;
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
    std::FILE* file = descriptor < 0 ? nullptr : _fdopen(descriptor, "wb");
    if (file == nullptr) {
      // The file goes before the reason is written: that may throw.
      const int error = errno;
      if (descriptor < 0) {
        CloseHandle(handle);
      } else {
        _close(descriptor);
      }
      DeleteFileA(name.c_str());
      ForgetTemporary();
      reason = std::strerror(error);
      return nullptr;
    }
    temporaryName.swap(name);  // cannot throw, so the open file is never lost
    return file;
  }
  reason = "no free temporary name";
  return nullptr;
}

void ForgetTemporary() {
  AcquireSRWLockExclusive(&g_lock);
  if (g_state == TemporaryState::exists) {
    g_state = TemporaryState::none;
  }
  ReleaseSRWLockExclusive(&g_lock);
}

void ForgetOutputInPlace() {
  AcquireSRWLockExclusive(&g_lock);
  if (g_state == TemporaryState::outputInPlace) {
    g_state = TemporaryState::none;
  }
  ReleaseSRWLockExclusive(&g_lock);
}

bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason) {
  // rename() on this platform refuses to replace an existing file. The
  // console handler finds either the temporary file or the output in place.
  AcquireSRWLockExclusive(&g_lock);
  const bool moved = MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
  const DWORD error = GetLastError();
  if (moved && g_state == TemporaryState::exists) {
    g_state = TemporaryState::outputInPlace;
  }
  ReleaseSRWLockExclusive(&g_lock);
  if (moved) {
    return true;
  }
  reason = "system error " + std::to_string(error);
  return false;
}

}  // namespace linesetconv
