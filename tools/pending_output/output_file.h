// The file system operations of a pending output, one source file per
// platform: checking what the output name holds, making a temporary file
// beside it and giving that file the output's name.
#pragma once

#include <cstdio>
#include <string>

namespace pending_output {

struct ExistingOutput {
  bool exists = false;
  unsigned permissions = 0;  // of the existing file, where the platform has them
  // The existing file's owner and group, where the platform has them.
  bool hasOwner = false;
  unsigned owner = 0;
  unsigned group = 0;
};

// True when `name` may take the output: nothing of that name exists, or a
// regular file that may be written. Otherwise false, with the reason in
// `refusal`: a folder, a symbolic link (which the output would replace by a
// file), a device, pipe or socket, a read-only file; on Windows also a
// device name such as "NUL" or "aux.dat", whatever the folder holds.
bool CheckOutputName(const std::string& name, ExistingOutput& existing, std::string& refusal);

// True when the file named `name` is the open file `file` (the same file
// under any name); false when it is not or cannot be told.
bool IsSameFile(std::FILE* file, const std::string& name);

// Creates and opens for binary writing a new file in the folder of
// `finalName`, under a name that no file had (created exclusively, so no
// file of the user's is ever opened), given in `temporaryName`; the name
// has the form of temporary_name.h and fits wherever `finalName` fits. Its
// permissions, and its owner and group where the system lets this process
// give them, are those of `existing`; a new output gets what a newly
// created file gets. Null, with the reason, on failure. One temporary file
// at a time.
//
// The file stays locked (held open, on Windows) while the program runs, so
// that a later run can tell it from one that a killed run left behind:
// first, temporary files of `finalName` that no live run holds and that
// nobody wrote to for kLeftBehindSeconds are removed.
std::FILE* CreateTemporaryBeside(const std::string& finalName, const ExistingOutput& existing,
                                 std::string& temporaryName, std::string& reason);

// Until ForgetTemporary, any signal that would end the program (an
// interrupt, a hang-up, a broken pipe, a file-size limit, a fault, ...)
// removes the file that CreateTemporaryBeside made, and the program then
// ends as that signal ends it. On Windows the console's interrupt, close,
// log-off and shut-down events do the same.
void ForgetTemporary();

// Renames the file `from` (the temporary file) to `to`, replacing a file
// named `to`. On failure returns false and says why in `reason`; `from` is
// then left in place. From a successful rename on, a signal or console
// event that would end the program ends it with status 0, since the
// complete output is in place; a fault of the program itself still ends
// it as a fault.
bool ReplaceFileWith(const std::string& from, const std::string& to, std::string& reason);

// For a program whose output in place is only a step of its work (a file
// it reads back, a copy it keeps before the file that is its result): from
// here on a signal or console event ends the program as it would without
// an output in place, not with status 0.
void ForgetOutputInPlace();

}  // namespace pending_output
