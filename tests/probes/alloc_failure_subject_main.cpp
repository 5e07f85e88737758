// The program side of the subject: two allocations of its own, the
// library's sequence, two more of its own; then one line
// "main OO library OOOOOOOOOOOOOOOO main OO". Written with write(2) and no
// stdio, so the C library allocates nothing on the program's behalf.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "alloc_failure_subject.h"

namespace {

void* volatile sink = nullptr;

void OwnPair(char* outcome) {
  errno = 0;
  void* block = std::malloc(16);
  outcome[0] = block != nullptr ? 'O' : errno == ENOMEM ? 'F' : 'X';
  sink = block;
  std::free(block);
  try {
    long* value = new long(3);
    sink = value;
    delete value;
    outcome[1] = 'O';
  } catch (const std::bad_alloc&) {
    outcome[1] = 'F';
  }
  outcome[2] = '\0';
}

void Write(const char* text) {
  const ssize_t ignored = write(1, text, std::strlen(text));
  static_cast<void>(ignored);
}

}  // namespace

int main() {
  char before[3];
  char library[alloc_failure_subject::kLibraryForms + 1];
  char after[3];
  OwnPair(before);
  alloc_failure_subject::AllocateInEveryForm(library);
  OwnPair(after);
  Write("main ");
  Write(before);
  Write(" library ");
  Write(library);
  Write(" main ");
  Write(after);
  Write("\n");
  return 0;
}
