#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstring>

#include "output_file.h"
#include "temporary_name.h"
#include "windows_device_name.h"

namespace pending_output {

bool CheckOutputName(const std::string& name, ExistingOutput& existing, std::string& refusal) {
  // Checked by name, up front: the system opens the device for such a
  // name in any folder, and fails only later, at the rename.
  const std::string device = WindowsDeviceName(name);
  if (!device.empty()) {
    refusal = "it names the device " + device + ", not a file";
    return false;
  }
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

// The length the system adds to `name` when it makes it a full path, so
// that a temporary name can be kept to the same limit of MAX_PATH.
std::size_t FullPathExtra(const std::string& name) {
  char full[MAX_PATH];
  const DWORD length = GetFullPathNameA(name.c_str(), MAX_PATH, full, nullptr);
  return length > name.size() && length < MAX_PATH ? length - name.size() : 0;
}

// True when nobody wrote to the file `path` for kLeftBehindSeconds.
bool UnwrittenForLong(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data) == 0 ||
      (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
    return false;
  }
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  const auto ticks = [](const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  };
  constexpr unsigned long long kTicksPerSecond = 10000000ULL;
  return ticks(now) > ticks(data.ftLastWriteTime) &&
         ticks(now) - ticks(data.ftLastWriteTime) > kLeftBehindSeconds * kTicksPerSecond;
}

// Removes the temporary files of `pattern` that killed runs left behind. A
// live run holds its file open without sharing writes, so opening it here
// with no sharing at all fails; a file that opens is deleted as this
// handle closes.
void RemoveLeftBehind(const std::string& pattern) {
  const std::string folder = FolderPart(pattern, "/\\:");
  std::string wildcard = pattern;
  wildcard.replace(wildcard.size() - kTemporaryRandomChars, kTemporaryRandomChars, "*");
  WIN32_FIND_DATAA found{};
  const HANDLE search = FindFirstFileA(wildcard.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    return;
  }
  do {
    const std::string path = folder + found.cFileName;
    if (FitsTemporaryPattern(pattern, found.cFileName, "/\\:") && UnwrittenForLong(path)) {
      const HANDLE handle =
          CreateFileA(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
      if (handle != INVALID_HANDLE_VALUE) {
        CloseHandle(handle);
      }
    }
  } while (FindNextFileA(search, &found) != 0);
  FindClose(search);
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
  const std::string pattern =
      TemporaryPattern(finalName, "/\\:", 255, MAX_PATH - FullPathExtra(finalName));
  RemoveLeftBehind(pattern);
  InstallHandlerOnce();
  unsigned seed = static_cast<unsigned>(GetTickCount()) ^ (static_cast<unsigned>(GetCurrentProcessId()) << 16);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = pattern;
    for (std::size_t i = name.size() - kTemporaryRandomChars; i < name.size(); ++i) {
      seed = seed * 1103515245U + 12345U;
      name[i] = kLetters[(seed >> 16) % (sizeof kLetters - 1)];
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

}  // namespace pending_output
