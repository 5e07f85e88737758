// Writers for the pictures the stand-in produces: PNG frames, raw canvas
// bytes, an animated GIF and a contact sheet. Each returns an empty string
// on success, else a message naming the file.
#pragma once

#include <string>
#include <vector>

#include "bitmap_font.h"
#include "rgb_image.h"

namespace tolvern_host {

std::string WritePng(const std::string& path, const RgbImage& image);

// R, G, B, 255 per pixel, rows top to bottom: the same bytes on every
// platform, for byte comparisons between runs.
std::string WriteRgba(const std::string& path, const RgbImage& image);

// An endless-loop GIF89a of frames of one size, delayCentiseconds apart.
// The palette holds the frames' colours when there are at most 256 of them;
// otherwise colours are reduced to 3-3-2 bits of red, green, blue.
std::string WriteGif(const std::string& path, const std::vector<const RgbImage*>& frames,
                     std::int32_t delayCentiseconds);

// The GIF file as bytes, for tests and for WriteGif.
std::vector<unsigned char> EncodeGif(const std::vector<const RgbImage*>& frames, std::int32_t delayCentiseconds);

// Tiles the images left to right, top to bottom, columns per row, with gap
// pixels of background between them and around the border.
RgbImage MakeContactSheet(const std::vector<const RgbImage*>& images, std::int32_t columns, std::int32_t gap,
                          std::uint32_t background = 0x00303030);

// One panel of a labelled contact sheet: an image and the lines of text
// under it.
struct SheetPanel {
  const RgbImage* image;
  std::vector<std::string> label;
};

// As MakeContactSheet, with each panel's label drawn under its image in
// font, a gap below the image, every cell as high as the longest label
// needs. Without a loaded font the sheet has no labels.
RgbImage MakeLabelledContactSheet(const std::vector<SheetPanel>& panels, std::int32_t columns, std::int32_t gap,
                                  const BitmapFont* font, std::uint32_t background = 0x00303030,
                                  std::uint32_t textColour = 0x00E0E0E0);

}  // namespace tolvern_host
