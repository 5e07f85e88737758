// The linesetmerge command: merges a pilot's own lines, in the converter's
// input form, into a line-set file in place, and undoes that.
//
// A merge reads the lines through the converter (its rules, its FILE:LINE
// messages, nothing written when a line is bad), shapes them as make-data
// shapes added lines (cut at 200 points, 2 degrees and the antimeridian,
// copied 360 degrees over where the widest view reaches past 180), adds
// them to the file's polylines, lays the whole set out again in the chunk
// layout that the cost model fits into the frame budget, checks the result
// as the plug-in's loader reads it and only then replaces the file, in one
// rename. The file as it was before the first merge is kept beside it as
// FILE.original, which later merges never replace and which --undo puts
// back.
#pragma once

#include <string>
#include <vector>

namespace linesetmerge {

constexpr int kMergeDone = 0;
constexpr int kMergeNothingChanged = 1;  // bad lines or file, a budget no layout meets, nothing to undo
constexpr int kMergeUsage = 2;           // bad options

struct MergeOutput {
  std::string standardOutput;
  std::string standardError;
};

// Runs the command on `arguments` (without the program name). The
// converter's messages about the lines go to standard error as they are
// met; everything else is gathered in `output`.
int RunLineSetMerge(const std::vector<std::string>& arguments, MergeOutput& output);

// The name the original is kept under beside `dataFile`.
std::string OriginalName(const std::string& dataFile);

}  // namespace linesetmerge
