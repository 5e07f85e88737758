// How far the loader believes a count that the rest of the file does not
// back: a line-set count may claim this many lines beyond those the file
// still holds, and no record or point beyond them is kept. 1024 missing
// points cost 16 KiB, 1024 missing records 44 KiB. The checker reports the
// counts the loader keeps with the same allowance.
#pragma once

#include <cstddef>

constexpr std::size_t kTruncationAllowance = 1024;
