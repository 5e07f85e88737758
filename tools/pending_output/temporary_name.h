// The name of an output's temporary file: the output's name followed by
// ".partial-" and six letters or digits, in the output's folder. A name of
// that form is what lets a later run know a temporary file that a killed
// run left behind, and never take a file of the user's for one.
#pragma once

#include <cstddef>
#include <string>

namespace pending_output {

constexpr char kTemporaryMark[] = ".partial-";
constexpr std::size_t kTemporaryRandomChars = 6;

// The pattern of the temporary name for `finalName`, its last
// kTemporaryRandomChars characters 'X' for the caller to replace. Where the
// whole of "<name>.partial-XXXXXX" would not fit, the output's own name is
// cut short (never inside a UTF-8 character), so that the temporary name
// fits wherever the final one does: its last part at most `nameMax`
// characters, the whole at most `pathMax` - 1. `separators` are the
// characters that end a folder ("/" here, "/\\:" on Windows).
std::string TemporaryPattern(const std::string& finalName, const char* separators, std::size_t nameMax,
                             std::size_t pathMax);

// The folder part of `name`, up to and with its last separator; empty for
// a name in the current folder.
std::string FolderPart(const std::string& name, const char* separators);

// True when `candidate` (a name in the pattern's folder, without that
// folder) is the pattern's last part with letters or digits in place of
// its X's.
bool FitsTemporaryPattern(const std::string& pattern, const std::string& candidate, const char* separators);

// How long after its last write an unlocked temporary file counts as left
// behind: longer than a live run takes between making its file and
// locking it, or between its last write and the rename.
constexpr int kLeftBehindSeconds = 60;

}  // namespace pending_output
