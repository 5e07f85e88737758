// Runs a program the way a script would: no terminal on standard input,
// standard output and standard error captured separately.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "temp_folder.h"

struct ProgramResult {
  int exitCode = -1;  // -1 when the program did not exit normally or was stopped
  int endingSignal = 0;  // the signal that ended the program, if one did
  std::string standardOutput;
  std::string standardError;
};

// Runs `program` with `arguments` in `workingDirectory`, standard input
// from /dev/null. With `unprivileged`, a process running as root runs the
// program as the user "nobody" (uid and gid 65534), so that file
// permissions apply to it.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, bool unprivileged = false);

// What the program's standard input is.
enum class StandardInput {
  nullDevice,  // /dev/null: reads end at once
  silentPipe,  // a pipe that stays open and never delivers a byte
};

struct RunOptions {
  StandardInput input = StandardInput::nullDevice;
  // A program still running after this long is killed; exitCode is -1.
  int timeoutSeconds = 60;
};

ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                         const std::string& workingDirectory, const RunOptions& options);

// Runs `program` as RunProgram does, polls `ready` every 10 ms while it
// runs, and sends it `signalNumber` once `ready` returns true. `signalled`
// tells whether the signal was sent while the program still ran.
ProgramResult RunProgramAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                  const std::string& workingDirectory, const std::function<bool()>& ready,
                                  int signalNumber, bool& signalled);

// False where this system gives no pseudo-terminals.
bool TerminalsAvailable();

// Runs `program` on a pseudo-terminal as its standard input. Waits until
// its standard error ends with `prompt`, checks the program is then still
// running (waiting for input), sends `reply`, and collects the result.
// `stillWaitingAtPrompt` tells whether it was.
ProgramResult RunProgramOnTerminal(const std::string& program, const std::vector<std::string>& arguments,
                                   const std::string& workingDirectory, const std::string& prompt,
                                   const std::string& reply, bool& stillWaitingAtPrompt);

// Runs `program` on a pseudo-terminal as RunProgramOnTerminal does, but
// once its standard error ends with `prompt` sends it `signalNumber`
// instead of a reply. `stillWaitingAtPrompt` tells whether it was waiting.
ProgramResult RunProgramOnTerminalAndSignal(const std::string& program, const std::vector<std::string>& arguments,
                                            const std::string& workingDirectory, const std::string& prompt,
                                            int signalNumber, bool& stillWaitingAtPrompt);

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class ScratchDirectory : public tolvern_test::TempFolder {
 public:
  const std::string& Path() const { return path(); }
};

std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::string& bytes);
bool FileExists(const std::string& path);

// The path of the built linesetconv program.
std::string ConverterPath();
