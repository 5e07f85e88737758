// Entry points as the 4-byte words a 32-bit host keeps in its tables and
// records, and back. Copied bytewise: a function pointer is 4 bytes there.
#pragma once

#include <cstdint>
#include <cstring>

namespace tolvern_host {

template <typename Fn>
std::uint32_t FunctionWord(Fn fn) {
  static_assert(sizeof(Fn) == 4);
  std::uint32_t word = 0;
  std::memcpy(&word, &fn, sizeof word);
  return word;
}

template <typename Fn>
Fn WordFunction(std::uint32_t word) {
  static_assert(sizeof(Fn) == 4);
  Fn fn = nullptr;
  std::memcpy(&fn, &word, sizeof fn);
  return fn;
}

}  // namespace tolvern_host
