/*
 * Checks the image writers by reading their output back and comparing pixels. GIF data goes
 * through DecodeGif, a small reader written here, PNG files through stb_image, and raw files byte
 * by byte. Pattern supplies repeatable noise with a bounded number of colours, which decides
 * whether a GIF has to come back exactly or only close. Contact sheets are compared in memory,
 * against drawn rows of letters or against the font's own glyph bits.
 */
#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb/stb_image.h>

#include <cstdio>
#include <cstring>
#include <map>

#include "host_stand_in.h"
#include "image_writers.h"
#include "temp_folder.h"

using namespace tolvern_host;

namespace {

std::string HostFontPath() { return HostStandIn::DefaultResourcesFolder() + "/FTTINY7.RAW"; }

// A plain GIF reader, enough for what the writer produces: a global
// palette, extensions, full-screen images without a local palette.
struct DecodedGif {
  std::int32_t width = 0, height = 0;
  std::vector<std::uint32_t> palette;
  std::vector<std::vector<std::uint32_t>> frames;
  std::vector<std::uint32_t> delays;
  bool loops = false;
  // Empty only when decoding reached the trailer; otherwise it names the step that failed.
  std::string error;
};

// Walks the blocks with at as the read position. need has to be asked before bytes are read,
// because word and b[] do no bounds check of their own.
DecodedGif DecodeGif(const std::vector<unsigned char>& b) {
  DecodedGif gif;
  std::size_t at = 0;
  auto need = [&](std::size_t n) { return at + n <= b.size(); };
  auto word = [&](std::size_t i) { return static_cast<std::uint32_t>(b[i] | (b[i + 1] << 8)); };
  // The comma operator sets the error first and then yields gif as the value returned.
  if (!need(13) || std::string(b.begin(), b.begin() + 6) != "GIF89a") return gif.error = "header", gif;
  gif.width = static_cast<std::int32_t>(word(6));
  gif.height = static_cast<std::int32_t>(word(8));
  if ((b[10] & 0x80) == 0) return gif.error = "no global palette", gif;
  // The low three bits hold n for 2^(n+1) colours: 2 gives 8 entries.
  std::size_t entries = std::size_t{2} << (b[10] & 7);
  at = 13;
  if (!need(entries * 3)) return gif.error = "palette", gif;
  for (std::size_t i = 0; i < entries; ++i, at += 3) {
    gif.palette.push_back((std::uint32_t{b[at]} << 16) | (std::uint32_t{b[at + 1]} << 8) | b[at + 2]);
  }
  // Set by a graphic control extension and used by the image block that follows it.
  std::uint32_t delay = 0;
  while (need(1)) {
    unsigned char tag = b[at++];
    if (tag == 0x3B) return gif;
    if (tag == 0x21) {
      if (!need(1)) break;
      unsigned char label = b[at++];
      bool first = true;
      while (need(1) && b[at] != 0) {
        std::size_t n = b[at];
        if (!need(n + 1)) return gif.error = "extension", gif;
        // at is on the sub-block's length byte, with the flags after it, so the delay word starts
        // at at + 2.
        if (label == 0xF9 && first) delay = word(at + 2);
        if (label == 0xFF && first &&
            std::string(b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at) + 12) == "NETSCAPE2.0")
          gif.loops = true;
        at += n + 1;
        first = false;
      }
      ++at;
      continue;
    }
    if (tag != 0x2C || !need(10)) return gif.error = "block", gif;
    // at is just past the tag: width is at + 4, height at + 6 and the flags at + 8, where zero
    // means no local palette and no interlacing.
    if (word(at + 4) != static_cast<std::uint32_t>(gif.width) ||
        word(at + 6) != static_cast<std::uint32_t>(gif.height) || b[at + 8] != 0) {
      return gif.error = "descriptor", gif;
    }
    at += 9;
    std::uint32_t minSize = b[at++];
    // The sub-blocks are joined first, since a code may begin in one and end in the next.
    std::vector<unsigned char> data;
    while (need(1) && b[at] != 0) {
      std::size_t n = b[at];
      if (!need(n + 1)) return gif.error = "data", gif;
      data.insert(data.end(), b.begin() + static_cast<long>(at) + 1, b.begin() + static_cast<long>(at + n) + 1);
      at += n + 1;
    }
    ++at;
    // LZW, codes least significant bit first.
    const std::uint32_t clear = 1u << minSize, end = clear + 1;
    std::vector<std::vector<std::uint32_t>> table;
    auto reset = [&] {
      // The slots of the clear and end codes stay empty, so the first added entry gets number
      // clear + 2. For minSize 3 these three numbers are 8, 9 and 10.
      table.assign(clear + 2, {});
      for (std::uint32_t i = 0; i < clear; ++i) table[i] = {i};
    };
    reset();
    std::uint32_t width = minSize + 1;
    std::size_t bit = 0;
    std::vector<std::uint32_t> indices;
    std::vector<std::uint32_t> previous;
    bool ended = false;
    while (!ended && bit + width <= data.size() * 8) {
      std::uint32_t code = 0;
      for (std::uint32_t i = 0; i < width; ++i, ++bit)
        code |= (static_cast<std::uint32_t>(data[bit / 8] >> (bit % 8)) & 1u) << i;
      if (code == clear) {
        reset();
        width = minSize + 1;
        // With no previous string, the first code after a reset adds no entry.
        previous.clear();
        continue;
      }
      if (code == end) {
        ended = true;
        break;
      }
      std::vector<std::uint32_t> entry;
      if (code < table.size() && (code < clear || !table[code].empty())) {
        entry = table[code];
      } else if (code == table.size() && !previous.empty()) {
        // The code names the entry that is just about to be added, which is the previous string
        // plus its own first index. With minSize 3, the indices 1 1 1 arrive as codes 1 and 10,
        // and 10 is read here as 1 1.
        entry = previous;
        entry.push_back(previous[0]);
      } else {
        return gif.error = "bad code", gif;
      }
      // Codes have at most 12 bits, so a table of 4096 entries stays as it is until the next clear
      // code.
      if (!previous.empty() && table.size() < 4096) {
        std::vector<std::uint32_t> added = previous;
        added.push_back(entry[0]);
        table.push_back(added);
      }
      // Has to follow the addition: once there are 16 entries, the next code is read with 5 bits
      // instead of 4.
      if (table.size() == (std::size_t{1} << width) && width < 12) ++width;
      indices.insert(indices.end(), entry.begin(), entry.end());
      previous = entry;
    }
    if (!ended) return gif.error = "no end code", gif;
    if (indices.size() != static_cast<std::size_t>(gif.width * gif.height)) return gif.error = "pixel count", gif;
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t index : indices) {
      if (index >= gif.palette.size()) return gif.error = "index", gif;
      pixels.push_back(gif.palette[index]);
    }
    gif.frames.push_back(pixels);
    gif.delays.push_back(delay);
  }
  gif.error = "no trailer";
  return gif;
}

RgbImage Pattern(std::int32_t w, std::int32_t h, std::uint32_t seed, std::uint32_t colours) {
  RgbImage image(w, h);
  std::uint32_t state = seed;
  for (std::uint32_t& pixel : image.pixels) {
    state = state * 1664525u + 1013904223u;
    // The low bits of such a generator repeat after short periods, so they are shifted out.
    std::uint32_t k = (state >> 8) % colours;
    // An odd factor maps different 24-bit numbers to different 24-bit values, so two values of k
    // never share a colour here.
    pixel = (k * 0x9E3779B1u) & 0x00FFFFFFu;
  }
  return image;
}

TEST(GifWriter, FewColoursDecodeExactly) {
  // An asymmetric picture in colours that show swapped channels.
  const char* rows[] = {"RRG.", "R...", "RR.B", "R...", "R..."};
  RgbImage image(4, 5);
  std::map<char, std::uint32_t> colour = {{'R', 0x00FF0000}, {'G', 0x0000FF00}, {'B', 0x000000FF}, {'.', 0}};
  for (std::int32_t y = 0; y < 5; ++y)
    for (std::int32_t x = 0; x < 4; ++x) image.Set(x, y, colour[rows[y][x]]);
  // This colour does not occur in the first frame, so the one global palette has to be gathered
  // from both.
  RgbImage second(4, 5, 0x00719780);
  DecodedGif gif = DecodeGif(EncodeGif({&image, &second}, 5));
  ASSERT_EQ(gif.error, "");
  EXPECT_TRUE(gif.loops);
  EXPECT_EQ(gif.width, 4);
  EXPECT_EQ(gif.height, 5);
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0], image.pixels);
  EXPECT_EQ(gif.frames[1], second.pixels);
  EXPECT_EQ(gif.delays, (std::vector<std::uint32_t>{5, 5}));
  EXPECT_EQ(gif.palette.size(), 8u);  // 5 colours, rounded up to a power of two
}

TEST(GifWriter, LongNoisyImagesFillAndResetTheCodeTable) {
  // 256 colours of noise on 300x200: thousands of codes, several resets.
  RgbImage a = Pattern(300, 200, 1, 256);
  // Its 7 colours are among the 256 possible in the first image, as Pattern derives a colour from
  // k alone, so both images together still fit one palette and decode exactly.
  RgbImage b = Pattern(300, 200, 2, 7);
  DecodedGif gif = DecodeGif(EncodeGif({&a, &b}, 10));
  ASSERT_EQ(gif.error, "");
  ASSERT_EQ(gif.frames.size(), 2u);
  EXPECT_EQ(gif.frames[0], a.pixels);
  EXPECT_EQ(gif.frames[1], b.pixels);
}

TEST(GifWriter, MoreThan256ColoursAreReducedTo332) {
  RgbImage image = Pattern(40, 30, 3, 5000);
  DecodedGif gif = DecodeGif(EncodeGif({&image}, 4));
  ASSERT_EQ(gif.error, "");
  ASSERT_EQ(gif.frames.size(), 1u);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t in = image.pixels[i];
    std::uint32_t out = gif.frames[0][i];
    for (int shift : {16, 8, 0}) {
      int a = static_cast<int>((in >> shift) & 0xFF);
      int b = static_cast<int>((out >> shift) & 0xFF);
      // Allows one step of the reduced scale: 8 levels of red and green lie 255 / 7, about 36,
      // apart, and 4 levels of blue 255 / 3 = 85 apart.
      ASSERT_LE(std::abs(a - b), shift == 0 ? 85 : 36) << i;
    }
  }
}

TEST(GifWriter, RefusesFramesOfDifferentSizes) {
  RgbImage a(2, 2);
  RgbImage b(3, 2);
  EXPECT_NE(WriteGif("unused.gif", {&a, &b}, 5), "");
  EXPECT_NE(WriteGif("unused.gif", {}, 5), "");
}

TEST(PngWriter, ReadsBackTheSamePixels) {
  RgbImage image = Pattern(7, 5, 9, 300);
  const tolvern_test::TempFolder folder;
  const std::string path = folder / "frame.png";
  ASSERT_EQ(WritePng(path, image), "");
  int w = 0, h = 0, n = 0;
  // The 3 asks for three channels per pixel whatever the file holds, which the indexing below
  // relies on.
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(w, 7);
  EXPECT_EQ(h, 5);
  for (std::size_t i = 0; i < image.pixels.size(); ++i) {
    std::uint32_t got = (std::uint32_t{data[i * 3]} << 16) | (std::uint32_t{data[i * 3 + 1]} << 8) | data[i * 3 + 2];
    EXPECT_EQ(got, image.pixels[i]) << i;
  }
  stbi_image_free(data);
  EXPECT_NE(WritePng("/nonexistent-folder/x.png", image), "");
}

TEST(RgbaWriter, BytesInChannelOrder) {
  RgbImage image(2, 1);
  image.Set(0, 0, 0x00112233);
  image.Set(1, 0, 0x00AABBCC);
  const tolvern_test::TempFolder folder;
  const std::string path = folder / "frame.rgba";
  ASSERT_EQ(WriteRgba(path, image), "");
  std::FILE* file = std::fopen(path.c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // One byte larger than the expected 8, so that a file that is too long shows up in got.
  unsigned char bytes[9] = {};
  std::size_t got = std::fread(bytes, 1, sizeof bytes, file);
  std::fclose(file);
  ASSERT_EQ(got, 8u);
  const unsigned char expected[8] = {0x11, 0x22, 0x33, 0xFF, 0xAA, 0xBB, 0xCC, 0xFF};
  EXPECT_EQ(std::memcmp(bytes, expected, 8), 0);
}

TEST(ContactSheet, TilesWithGapsInRows) {
  RgbImage a(2, 2, 0x000000AA);
  RgbImage b(2, 2, 0x000000BB);
  RgbImage c(2, 1, 0x000000CC);
  RgbImage sheet = MakeContactSheet({&a, &b, &c}, 2, 1, 0x00000001);
  // One gap, then for each column a panel and its gap: 1 + 2 * 3 = 7. Three panels in two columns
  // take two rows, so the height is 7 as well.
  ASSERT_EQ(sheet.width, 1 + 2 * (2 + 1));
  ASSERT_EQ(sheet.height, 1 + 2 * (2 + 1));
  const char* expected[] = {
      ".......", ".AA.BB.", ".AA.BB.", ".......", ".CC....",
      ".......",  // c is one row high; its cell's second row stays background
      ".......",
  };
  // A colour not listed here is looked up as a null character, which makes the row differ from the
  // expected one.
  std::map<std::uint32_t, char> letter = {{1, '.'}, {0xAA, 'A'}, {0xBB, 'B'}, {0xCC, 'C'}};
  for (std::int32_t y = 0; y < sheet.height; ++y) {
    std::string row;
    for (std::int32_t x = 0; x < sheet.width; ++x) row += letter[sheet.at(x, y)];
    EXPECT_EQ(row, expected[y]) << y;
  }
}

// Every pixel of the label area is the text colour exactly where the
// font's glyph has a bit, and background elsewhere.
TEST(ContactSheet, LabelsEachPanelUnderItsImageInTheFont) {
  BitmapFont font;
  ASSERT_EQ(font.LoadFile(HostFontPath()), "");
  const std::int32_t glyphWidth = font.glyphWidth();
  const std::int32_t glyphHeight = font.glyphHeight();
  RgbImage a(20, 3, 0x000000AA);
  RgbImage b(20, 3, 0x000000BB);
  const std::vector<SheetPanel> panels = {{&a, {"F1", "7"}}, {&b, {"Q"}}};
  const std::int32_t gap = 2;
  RgbImage sheet = MakeLabelledContactSheet(panels, 2, gap, &font, 0x00000001, 0x00FFFFFF);
  const std::int32_t cellHeight = 3 + gap + 2 * glyphHeight;  // the longer label has two lines
  ASSERT_EQ(sheet.width, gap + 2 * (20 + gap));
  ASSERT_EQ(sheet.height, gap + cellHeight + gap);
  for (std::size_t panel = 0; panel < panels.size(); ++panel) {
    const std::int32_t left = gap + static_cast<std::int32_t>(panel) * (20 + gap);
    EXPECT_EQ(sheet.at(left, gap), panel == 0 ? 0x000000AAu : 0x000000BBu);
    for (std::int32_t y = 0; y < 2 * glyphHeight; ++y) {
      for (std::int32_t x = 0; x < 20; ++x) {
        const std::size_t line = static_cast<std::size_t>(y / glyphHeight);
        const std::vector<std::string>& label = panels[panel].label;
        const std::size_t column = static_cast<std::size_t>(x / glyphWidth);
        // The tests on line and column come first, so that the label is indexed only where it has
        // text; Q has no second line, and its cell has to stay background there.
        bool set = line < label.size() && column < label[line].size() &&
                   font.GlyphBit(static_cast<unsigned char>(label[line][column]), x % glyphWidth, y % glyphHeight);
        ASSERT_EQ(sheet.at(left + x, gap + 3 + gap + y), set ? 0x00FFFFFFu : 0x00000001u)
            << "panel " << panel << " at " << x << "," << y;
      }
    }
  }
}

TEST(ContactSheet, WithoutAFontThereAreNoLabels) {
  RgbImage a(2, 2, 0x000000AA);
  // No file is loaded into this font, so the height below is just gap, image and gap, with no room
  // for a label.
  BitmapFont none;
  RgbImage sheet = MakeLabelledContactSheet({{&a, {"frame 0"}}}, 1, 1, &none, 0x00000001);
  EXPECT_EQ(sheet.height, 1 + 2 + 1);
}

}  // namespace
