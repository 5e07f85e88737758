// Keeps a console window open until its user has read the report, when the
// window was opened for this program alone: a program started by a double
// click, or by dropping a file onto it, has a console that closes with it.
// Started from a Command Prompt, a terminal or a script, it never waits.
#pragma once

namespace console {

// What a program can tell of the console it runs in.
struct ConsoleFacts {
  // Standard input is an interactive console (a terminal on POSIX), not a
  // pipe, a file or absent.
  bool inputIsConsole = false;
  // Processes attached to the console, this one included; 0 where the
  // platform does not say (POSIX).
  unsigned attachedProcesses = 0;
};

// The facts of this process's console.
ConsoleFacts CurrentConsoleFacts();

// Whether to wait for a key before the program ends: the input is a
// console, and no other process shares it (a Command Prompt that started
// the program is attached to its console too). Where the platform does not
// say who shares the console, an interactive input is enough.
bool ShouldWaitForKey(const ConsoleFacts& facts);

// Waits for a key press (on a terminal: a line) when ShouldWaitForKey says
// so for this process; returns at once otherwise, so scripts and CI never
// wait. Starts no command interpreter and writes nothing to standard
// output (the prompt goes to standard error).
void WaitForKeyIfInteractive();

}  // namespace console
