#include "line_kind.h"

#include <cstdio>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "input_blocks.h"
#include "line_pieces.h"

namespace {

using linesetconv::ClassifyLine;
using linesetconv::LineKind;

struct KindCase {
  std::string text;
  LineKind kind;
};

TEST(ConverterClassifyLine, KindsOfLines) {
  const KindCase cases[] = {
      {"# a group\n", LineKind::group},
      {"#\n", LineKind::group},                   // the line end is not part of the word
      {"#\r\n", LineKind::group},                 // nor is CR LF
      {"#", LineKind::group},                     // last line without a line end
      {"   #   \n", LineKind::group},             // spaces around the word
      {"# 1;2\n", LineKind::group},               // a ';' after the word changes nothing
      {"#x\n", LineKind::pointWithoutSeparator},  // "#x" is not "#" ...
      {"#x;1\n", LineKind::point},
      {"#\t\n", LineKind::pointWithoutSeparator},  // ... nor is "#\t": only spaces separate
      {"\t# g\n", LineKind::pointWithoutSeparator},
      {"1;2\n", LineKind::point},
      {";\n", LineKind::point},
      {"  1.5 ; 2\n", LineKind::point},
      {"1 2\n", LineKind::pointWithoutSeparator},
      {"x", LineKind::pointWithoutSeparator},
      {"\n", LineKind::blank},
      {"\r\n", LineKind::blank},
      {"     \n", LineKind::blank},
      {"   ", LineKind::blank},
      {"\r", LineKind::pointWithoutSeparator},       // a CR without LF is text
      // A NUL byte makes any line no text, wherever it stands.
      {std::string("\0# g\n", 5), LineKind::holdsNul},
      {std::string("1\0;2\n", 5), LineKind::holdsNul},
      {std::string("#\0x\n", 4), LineKind::holdsNul},
      {std::string("# g\0\n", 5), LineKind::holdsNul},
      {std::string("5;6\0\n", 5), LineKind::holdsNul},
      {std::string("  \0\n", 4), LineKind::holdsNul},
      {std::string("\0\0\0", 3), LineKind::holdsNul},
  };
  for (const KindCase& c : cases) {
    EXPECT_EQ(ClassifyLine(c.text), c.kind) << "\"" << c.text << "\"";
  }
}

TEST(ConverterSplitPointFields, FieldsAroundTheFirstSeparator) {
  struct FieldCase {
    std::string text;
    std::string x;
    std::string y;
  };
  const FieldCase cases[] = {
      {"1;2\n", "1", "2\n"},
      {"1;2;3\n", "1", "2"},
      {";5\n", "", "5\n"},
      {"5;", "5", ""},
      {";;7", "", ""},
      {"a b;c d", "a b", "c d"},
      {std::string("1;2\0;3", 6), "1", std::string("2\0", 2)},  // no NUL reaches it: no special case
  };
  for (const FieldCase& c : cases) {
    const linesetconv::PointFields fields = linesetconv::SplitPointFields(c.text);
    EXPECT_EQ(fields.x, c.x) << c.text;
    EXPECT_EQ(fields.y, c.y) << c.text;
  }
}

TEST(ConverterPieceCursor, SplitsLongLinesAndNumbersFileLines) {
  const std::string text = "a\n" + std::string(2050, 'b') + "\nc";
  linesetconv::PieceCursor cursor(text);
  linesetconv::Piece piece{};
  const std::size_t lengths[] = {2, 1023, 1023, 5, 1};
  const std::uint32_t lines[] = {1, 2, 2, 2, 3};
  for (std::size_t i = 0; i < 5; ++i) {
    ASSERT_TRUE(cursor.Next(piece)) << i;
    EXPECT_EQ(piece.text.size(), lengths[i]) << i;
    EXPECT_EQ(piece.lineNumber, lines[i]) << i;
  }
  EXPECT_FALSE(cursor.Next(piece));
  EXPECT_EQ(cursor.Position(), text.size());
}

// Pieces read through the fixed buffer are cut as the same text held in
// memory is cut, across every refill, for lines of every length.
TEST(ConverterInputBlocks, GivesThePiecesOfTheTextInMemory) {
  std::mt19937 random(9);
  std::string text;
  while (text.size() < (std::size_t{3} << 20)) {
    const std::size_t length = random() % 4 == 0 ? random() % 5000 : random() % 40;
    text += std::string(length, static_cast<char>('a' + random() % 26));
    if (random() % 50 != 0) {
      text += '\n';
    }
  }
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
  std::rewind(file);
  linesetconv::InputBlocks blocks(file);
  ASSERT_TRUE(blocks.Allocate());
  linesetconv::PieceCursor expected(text);
  linesetconv::Piece want{};
  std::size_t pieces = 0;
  while (true) {
    ASSERT_TRUE(blocks.Fill());
    const char* p = blocks.Position();
    if (p == blocks.End()) {
      break;
    }
    while (p < blocks.SafeEnd()) {
      const std::size_t length =
          linesetconv::PieceLength(std::string_view(p, static_cast<std::size_t>(blocks.End() - p)));
      ASSERT_TRUE(expected.Next(want));
      ASSERT_EQ(std::string_view(p, length), want.text) << "piece " << pieces;
      p += length;
      ++pieces;
    }
    blocks.Consume(p);
  }
  EXPECT_FALSE(expected.Next(want));
  EXPECT_EQ(blocks.BytesRead(), text.size());
  std::fclose(file);
}

}  // namespace
