// A small GIF89a writer: one global palette, one LZW-coded image per frame,
// an endless-loop extension, a fixed delay between frames.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <unordered_map>

#include "file_bytes.h"
#include "image_writers.h"

namespace tolvern_host {

namespace {

class ByteSink {
 public:
  void Byte(std::uint32_t value) { bytes.push_back(static_cast<unsigned char>(value & 0xFFu)); }
  // GIF stores 16-bit numbers low byte first: 300 (0x012C) goes out as 2C 01.
  void Word(std::uint32_t value) {
    Byte(value);
    Byte(value >> 8);
  }
  void Text(const char* text) {
    while (*text != '\0') Byte(static_cast<unsigned char>(*text++));
  }
  std::vector<unsigned char> bytes;
};

// Packs variable-width codes least significant bit first into 255-byte
// data sub-blocks.
class CodeWriter {
 public:
  explicit CodeWriter(ByteSink& sink) : sink_(sink) {}
  // New codes enter above the bits still waiting, and whole bytes leave from the bottom. Fewer
  // than 8 bits remain between calls, so codes of at most 12 bits cannot overflow the 32-bit
  // buffer. At width 3, codes 4, 1 and 5 build 4 + 8 + 320 = 332, which sends 0x4C and leaves a
  // single 1 bit.
  void Put(std::uint32_t code, std::uint32_t width) {
    bits_ |= code << count_;
    count_ += width;
    while (count_ >= 8) {
      Flush8();
    }
  }
  // Must be the last call: leftover bits are padded with zeros to a full byte, and nothing may
  // follow the terminator.
  void Finish() {
    if (count_ > 0) {
      Flush8();
    }
    EndBlock();
    sink_.Byte(0);  // block terminator
  }

 private:
  void Flush8() {
    block_.push_back(static_cast<unsigned char>(bits_ & 0xFFu));
    bits_ >>= 8;
    count_ = count_ >= 8 ? count_ - 8 : 0;
    if (block_.size() == 255) {
      EndBlock();
    }
  }
  void EndBlock() {
    // A length of zero would read as the block terminator, so data that ends exactly on a 255-byte
    // boundary adds no empty block.
    if (block_.empty()) return;
    sink_.Byte(static_cast<std::uint32_t>(block_.size()));
    sink_.bytes.insert(sink_.bytes.end(), block_.begin(), block_.end());
    block_.clear();
  }
  ByteSink& sink_;
  std::uint32_t bits_ = 0;
  std::uint32_t count_ = 0;
  std::vector<unsigned char> block_;
};

// Grows the current run while the table knows it; otherwise it sends the run's code, records the
// run plus the new index, and starts again from that index. Every index must be below
// 2^minCodeSize, or it would collide with the clear and end codes. With minCodeSize 2 those are 4
// and 5, and the first new entry is 6.
void EncodeLzw(ByteSink& sink, const std::vector<unsigned char>& indices, std::uint32_t minCodeSize) {
  const std::uint32_t clear = 1u << minCodeSize;
  const std::uint32_t end = clear + 1;
  sink.Byte(minCodeSize);
  CodeWriter writer(sink);
  std::unordered_map<std::uint32_t, std::uint32_t> table;
  std::uint32_t width = minCodeSize + 1;
  std::uint32_t next = end + 1;
  writer.Put(clear, width);
  if (indices.empty()) {
    writer.Put(end, width);
    writer.Finish();
    return;
  }
  std::uint32_t prefix = indices[0];
  for (std::size_t i = 1; i < indices.size(); ++i) {
    // A prefix stays below 4096 and an index below 256, so each pair has a distinct key of at most
    // 20 bits.
    std::uint32_t key = (prefix << 8) | indices[i];
    auto found = table.find(key);
    if (found != table.end()) {
      prefix = found->second;
      continue;
    }
    writer.Put(prefix, width);
    table.emplace(key, next++);
    // The decoder adds its entries one code later than we do, so it
    // widens its codes one code later too.
    if (next > (1u << width) && width < 12) {
      ++width;
    }
    // Codes are at most 12 bits wide, so 4095 is the last entry. The clear code still goes out at
    // the old width; only then do the table, width and next start over.
    if (next == 4096) {
      writer.Put(clear, width);
      table.clear();
      width = minCodeSize + 1;
      next = end + 1;
    }
    prefix = indices[i];
  }
  writer.Put(prefix, width);
  writer.Put(end, width);
  writer.Finish();
}

// Keeps the top three bits of red and green and the top two of blue, packed to match the fixed
// palette in EncodeGif: 0x00FF8040 gives 224 + 16 + 1 = 241, whose entry is 0xFF9155.
std::uint32_t Quantise332(std::uint32_t colour) {
  return (((colour >> 21) & 0x7u) << 5) | (((colour >> 13) & 0x7u) << 2) | ((colour >> 6) & 0x3u);
}

}  // namespace

// The pointers must not be null, and the first frame sets the size for all of them; WriteGif
// checks beforehand that the sizes agree.
std::vector<unsigned char> EncodeGif(const std::vector<const RgbImage*>& frames, std::int32_t delayCentiseconds) {
  ByteSink sink;
  if (frames.empty()) {
    return {};
  }
  const std::int32_t width = frames.front()->width;
  const std::int32_t height = frames.front()->height;

  std::vector<std::uint32_t> colours;
  for (const RgbImage* frame : frames) {
    colours.insert(colours.end(), frame->pixels.begin(), frame->pixels.end());
    // Dropping duplicates after each frame keeps the list short, and once it passes 256 colours
    // the later frames cannot change the outcome.
    std::sort(colours.begin(), colours.end());
    colours.erase(std::unique(colours.begin(), colours.end()), colours.end());
    if (colours.size() > 256) break;
  }
  bool exact = colours.size() <= 256;
  std::vector<std::uint32_t> palette;
  if (exact) {
    palette = colours;
  } else {
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = ((i >> 5) & 7u) * 255u / 7u;
      std::uint32_t g = ((i >> 2) & 7u) * 255u / 7u;
      std::uint32_t b = (i & 3u) * 255u / 3u;
      palette.push_back((r << 16) | (g << 8) | b);
    }
  }
  // A GIF colour table has a power of two of entries, at least 2. Five colours give depth 3 and a
  // table of 8, the last three black.
  std::uint32_t depth = 1;
  while ((1u << depth) < palette.size()) ++depth;
  palette.resize(std::size_t{1} << depth, 0);

  sink.Text("GIF89a");
  sink.Word(static_cast<std::uint32_t>(width));
  sink.Word(static_cast<std::uint32_t>(height));
  sink.Byte(0x80u | ((depth - 1) << 4) | (depth - 1));
  sink.Byte(0);  // background colour index
  sink.Byte(0);  // square pixels
  for (std::uint32_t colour : palette) {
    sink.Byte(colour >> 16);
    sink.Byte(colour >> 8);
    sink.Byte(colour);
  }
  // Application extension: loop for ever.
  sink.Byte(0x21);
  sink.Byte(0xFF);
  sink.Byte(11);
  sink.Text("NETSCAPE2.0");
  sink.Byte(3);
  sink.Byte(1);
  sink.Word(0);
  sink.Byte(0);

  std::uint32_t delay = delayCentiseconds < 0 ? 0u : static_cast<std::uint32_t>(delayCentiseconds);
  for (const RgbImage* frame : frames) {
    sink.Byte(0x21);  // graphic control extension
    sink.Byte(0xF9);
    sink.Byte(4);
    sink.Byte(0);
    sink.Word(delay);
    sink.Byte(0);
    sink.Byte(0);

    sink.Byte(0x2C);  // image descriptor: the whole screen, no local palette
    sink.Word(0);
    sink.Word(0);
    sink.Word(static_cast<std::uint32_t>(width));
    sink.Word(static_cast<std::uint32_t>(height));
    sink.Byte(0);

    std::vector<unsigned char> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::int32_t y = 0; y < height; ++y) {
      for (std::int32_t x = 0; x < width; ++x) {
        std::uint32_t colour = frame->at(x, y);
        std::uint32_t index = 0;
        if (exact) {
          // Searches only the sorted colours, since the black padding behind them would break the
          // order lower_bound relies on.
          index = static_cast<std::uint32_t>(
              std::lower_bound(palette.begin(), palette.begin() + static_cast<std::ptrdiff_t>(colours.size()), colour) -
              palette.begin());
        } else {
          index = Quantise332(colour);
        }
        indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)] =
            static_cast<unsigned char>(index);
      }
    }
    // GIF asks for a minimum code size of at least 2, even with a two-colour palette.
    EncodeLzw(sink, indices, depth < 2 ? 2u : depth);
  }
  sink.Byte(0x3B);
  return sink.bytes;
}

std::string WriteGif(const std::string& path, const std::vector<const RgbImage*>& frames,
                     std::int32_t delayCentiseconds) {
  if (frames.empty()) {
    return "cannot write " + path + ": no frames";
  }
  for (const RgbImage* frame : frames) {
    if (frame->width != frames.front()->width || frame->height != frames.front()->height) {
      return "cannot write " + path + ": frames differ in size";
    }
  }
  std::vector<unsigned char> bytes = EncodeGif(frames, delayCentiseconds);
  return WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace tolvern_host
