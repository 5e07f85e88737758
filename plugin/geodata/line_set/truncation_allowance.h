// How far the loader believes a count that the rest of the file does not
// back: a line-set count may claim this many lines beyond those the file
// still holds, and no record or point beyond them is kept. 1024 missing
// points cost 16 KiB, 1024 missing records 44 KiB. The checker reports the
// counts the loader keeps with the same allowance.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::size_t kTruncationAllowance = 1024;

// What a count announcing `announced` elements, one line each, keeps when
// the text ended after `linesLeft` lines.
constexpr std::uint32_t KeptWhenTextEnds(std::uint32_t announced, std::uint64_t linesLeft) {
  const std::uint64_t most = linesLeft + kTruncationAllowance;
  return static_cast<std::uint32_t>(announced < most ? announced : most);
}
