// Reads the window dumps that `xwd` writes (X Window Dump, file version 7):
// ZPixmap images of 24 or 32 bits per pixel from a TrueColor or DirectColor
// visual, as an X server with a 24-bit screen produces them.
#pragma once

#include <string>
#include <vector>

#include "rgb_image.h"

namespace tolvern_viewer_test {

// Decodes the bytes of a dump into 0x00RRGGBB words; an empty string on
// success, else what is wrong with it.
std::string DecodeXwd(const std::vector<unsigned char>& bytes, tolvern_host::RgbImage& image);
std::string ReadXwdFile(const std::string& path, tolvern_host::RgbImage& image);

}  // namespace tolvern_viewer_test
