/*
 * Turns an exception that escapes the program's body into one message line and a fixed status;
 * bad_alloc is caught before its base, exception, to get its own wording.
 */
#include "program_guard.h"

#include <exception>
#include <new>

namespace tolvern_host {

int RunGuarded(const char* program, std::FILE* messages, const std::function<int()>& body) noexcept {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    std::fprintf(messages, "%s: out of memory\n", program);
  } catch (const std::exception& failure) {
    std::fprintf(messages, "%s: %s\n", program, failure.what());
  } catch (...) {
    std::fprintf(messages, "%s: failed\n", program);
  }
  std::fflush(messages);
  return kExitStandInFailed;
}

}  // namespace tolvern_host
