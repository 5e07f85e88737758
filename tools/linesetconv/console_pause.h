// Keeps a console window open until its user has read the report.
#pragma once

namespace linesetconv {

// Waits for a key press (on a terminal: a line) when standard input is an
// interactive console; returns at once when it is a pipe, a file or
// absent, so scripts and CI never wait. Starts no command interpreter and
// writes nothing to standard output (a prompt goes to standard error).
void WaitForKeyIfInteractive();

}  // namespace linesetconv
