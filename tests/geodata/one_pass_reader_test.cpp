// The one-pass reader against the general field and piece readers, whose
// results it must give bit for bit: on the converter's form, on every
// neighbouring form it hands over, and on whole files loaded record by
// record.
#include "geodata/line_set/one_pass_reader.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "geodata/line_set/field_reader.h"
#include "geodata/line_set/line_pieces.h"
#include "geodata/rebuild/line_layer.h"
#include "geodata_fixtures.h"

namespace {

std::uint64_t Bits(double value) { return std::bit_cast<std::uint64_t>(value); }

// Numbers in the forms the converter writes and in the forms next to them.
std::string RandomNumber(std::mt19937_64& random) {
  static const char* const kOddities[] = {"",  "+",  "-",  "--", "-+",  ".",   "-.",    "e",  "e5",    "E-3",   "e+",
                                          "x", "\t", "\r", "\v", "inf", "nan", "0x1p3", ",5", "1e400", "1e-400"};
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> digitCount(0, 12);
  std::uniform_int_distribution<int> digit(0, 9);
  std::uniform_int_distribution<std::size_t> oddity(0, std::size(kOddities) - 1);
  auto digits = [&](int count) {
    std::string text;
    for (int k = 0; k < count; ++k) {
      text += static_cast<char>('0' + digit(random));
    }
    return text;
  };
  const int k = kind(random);
  if (k < 5) {
    // The converter's "%f": up to three whole digits and six decimals.
    return (random() % 2 ? "-" : "") + digits(1 + static_cast<int>(random() % 3)) + "." + digits(6);
  }
  std::string text;
  if (k == 5) {
    text += kOddities[oddity(random)];
  }
  text += (random() % 3 == 0 ? "-" : "") + digits(digitCount(random));
  if (random() % 2) {
    text += "." + digits(digitCount(random));
  }
  if (k >= 7) {
    text += kOddities[oddity(random)];
  }
  if (k == 9) {
    text += digits(digitCount(random));
  }
  return text;
}

std::string RandomSeparator(std::mt19937_64& random) {
  static const char* const kSeparators[] = {" ", " ", " ", "  ", "     ", "\t", " \t", "\0 "};
  const char* chosen = kSeparators[random() % std::size(kSeparators)];
  return chosen[0] == '\0' ? std::string("\0 ", 2) : std::string(chosen);
}

std::string RandomLineEnd(std::mt19937_64& random) {
  static const char* const kEnds[] = {"\n", "\n", "\n", "\r\n", " \n", " 7\n", " x y z\n", "\r", "\r\r\n", ""};
  return kEnds[random() % std::size(kEnds)];
}

std::string RandomLine(std::mt19937_64& random, int fields) {
  std::string line = random() % 8 == 0 ? RandomSeparator(random) : "";
  for (int f = 0; f < fields; ++f) {
    line += RandomNumber(random);
    if (f + 1 < fields) {
      line += RandomSeparator(random);
    }
  }
  return line + RandomLineEnd(random);
}

TEST(OnePassReader, PointLinesReadAsTheGeneralReadersReadThem) {
  std::mt19937_64 random(29);
  for (int n = 0; n < 200000; ++n) {
    std::string text = RandomLine(random, 1 + static_cast<int>(random() % 3));
    if (n % 50 == 0) {
      // Long lines, cut into pieces at their 511th character.
      text = std::string(static_cast<std::size_t>(400 + random() % 200), ' ') + text;
    }
    text += "9.5 9.5\n";  // a next line, which must not be read into this one
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    double x = -1.0;
    double y = -1.0;
    const char* next = ReadPointLine(begin, end, x, y);
    const char* const pieceEnd = LinePieceEnd(begin, end);
    double wantX = -2.0;
    double wantY = -2.0;
    ReadTwoDecimals(begin, pieceEnd, wantX, wantY);
    ASSERT_EQ(next, pieceEnd) << testing::PrintToString(text);
    ASSERT_EQ(Bits(x), Bits(wantX)) << testing::PrintToString(text);
    ASSERT_EQ(Bits(y), Bits(wantY)) << testing::PrintToString(text);
  }
}

TEST(OnePassReader, TheLastLineWithoutLineFeed) {
  for (const std::string text : {"1.5 2.25", "-1.5 -2.25", "1.5 2.25 ", "1.5", "1.5 ", "12.5 7e1", "1 2\r"}) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    double x = -1.0;
    double y = -1.0;
    EXPECT_EQ(ReadPointLine(begin, end, x, y), end) << text;
    double wantX = -2.0;
    double wantY = -2.0;
    ReadTwoDecimals(begin, end, wantX, wantY);
    EXPECT_EQ(Bits(x), Bits(wantX)) << text;
    EXPECT_EQ(Bits(y), Bits(wantY)) << text;
  }
}

TEST(OnePassReader, HeaderFieldsReadAsFieldCursorReadsThem) {
  std::mt19937_64 random(31);
  for (int n = 0; n < 100000; ++n) {
    const std::string text = RandomLine(random, 1 + static_cast<int>(random() % 7));
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    OnePassFieldCursor ours(begin, end);
    FieldCursor general(begin, end);
    // The header's order of kinds, and a few more fields than a line has.
    for (int f = 0; f < 9; ++f) {
      if (f == 0 || f == 5 || f == 8) {
        ASSERT_EQ(ours.NextInteger(), general.NextInteger()) << "field " << f << " of " << testing::PrintToString(text);
      } else {
        ASSERT_EQ(Bits(ours.NextDecimal()), Bits(general.NextDecimal()))
            << "field " << f << " of " << testing::PrintToString(text);
      }
    }
  }
}

// The converter's form and each of its neighbours, with enough text after
// them that the reader without a loop takes them (it leaves numbers near
// the end of the text to the nine-digit reader).
TEST(OnePassReader, TheConvertersFormAndItsNeighboursReadAsTheGeneralReaders) {
  // clang-format off
  const char* const kFields[] = {
      "5.123456", "-5.123456", "17.000000", "-179.999999", "180.000000", "0.000000", "-0.000000",  // the form
      "1234.123456",  // four whole digits
      "5.1234567",    // seven decimals
      "5.12345",      // five decimals
      "5.1234",       // four decimals
      "5.12x456",     // a letter among the decimals
      "5.1234x6",     // a letter among the last two
      "5,123456",     // a decimal comma
      "+5.123456",    // a plus sign
      "--5.123456",   // two signs
      "-.123456",     // no whole digit
      "5.123456e3",   // an exponent after the form
      "5.123456.5",   // a second point
      "005.123456",   // leading zeros
      "999.999999",   // the largest value of the form
  };
  // clang-format on
  for (const char* field : kFields) {
    for (const char* ending : {"\n", " \n", "\r\n", " 7\n"}) {
      const std::string line = std::string(field) + " " + field + ending;
      const std::string text = line + "12.5 13.25\n12.5 13.25\n";
      double x = -1.0;
      double y = -1.0;
      const char* next = ReadPointLine(text.data(), text.data() + text.size(), x, y);
      double wantX = -2.0;
      double wantY = -2.0;
      ReadTwoDecimals(line.data(), line.data() + line.size(), wantX, wantY);
      EXPECT_EQ(next, text.data() + line.size()) << testing::PrintToString(line);
      EXPECT_EQ(Bits(x), Bits(wantX)) << testing::PrintToString(line);
      EXPECT_EQ(Bits(y), Bits(wantY)) << testing::PrintToString(line);
      OnePassFieldCursor ours(text.data(), text.data() + line.size());
      FieldCursor general(line.data(), line.data() + line.size());
      EXPECT_EQ(Bits(ours.NextDecimal()), Bits(general.NextDecimal())) << testing::PrintToString(line);
    }
  }
}

TEST(OnePassReader, NumbersAtTheEdgesOfTheShortForm) {
  // Nine digits and ten, the largest 32-bit values, leading zeros, signs.
  for (const std::string field :
       {"999999999",   "1000000000",  "4294967295",   "4294967296", "2147483647",  "2147483648",  "-999999999",
        "-2147483649", "000000001",   "0000000001",   "12345.6789", "12345.67891", "123456.789",  "1234567.89",
        "1.23456789",  "0.123456789", "0.0000000001", "-0.000000",  "-0",          "0",           "00",
        "1.",          "-1.",         "1.e5",         "5e",         "179.999999",  "-180.000000", "90.000000",
        "1234",        "12345678",    "123456789",    "9999.9999"}) {
    for (const char* ending : {"", " ", "\n", "\r\n", " 3\n"}) {
      const std::string text = field + ending;
      const char* const begin = text.data();
      const char* const end = begin + text.size();
      OnePassFieldCursor decimal(begin, end);
      FieldCursor generalDecimal(begin, end);
      EXPECT_EQ(Bits(decimal.NextDecimal()), Bits(generalDecimal.NextDecimal())) << testing::PrintToString(text);
      OnePassFieldCursor integer(begin, end);
      FieldCursor generalInteger(begin, end);
      EXPECT_EQ(integer.NextInteger(), generalInteger.NextInteger()) << testing::PrintToString(text);
      const std::string line = field + " " + field + ending;
      double x = -1.0;
      double y = -1.0;
      ReadPointLine(line.data(), line.data() + line.size(), x, y);
      double wantX = -2.0;
      double wantY = -2.0;
      ReadTwoDecimals(line.data(), line.data() + line.size(), wantX, wantY);
      EXPECT_EQ(Bits(x), Bits(wantX)) << testing::PrintToString(line);
      EXPECT_EQ(Bits(y), Bits(wantY)) << testing::PrintToString(line);
    }
  }
}

// The loader's rules written with the general readers alone, on text in
// memory: the records a load must give.
struct ReferenceSet {
  std::uint32_t chunkCount = 1;
  std::int32_t redrawThreshold = 30;
  std::vector<LineSegment> records;
  std::vector<std::vector<GeoPoint>> points;
};

ReferenceSet ReferenceLoad(const std::string& file) {
  ReferenceSet set;
  const bool marked = file.rfind("\xEF\xBB\xBF", 0) == 0;  // a byte-order mark, which is skipped
  const std::string text = marked ? file.substr(3) : file;
  LinePieceReader lines(text.data(), text.data() + text.size());
  const char* b = nullptr;
  const char* e = nullptr;
  if (!lines.Next(b, e)) {
    return set;
  }
  FieldCursor header(b, e);
  const std::uint32_t announced = ClampToCount(header.NextInteger());
  const std::uint32_t chunks = ClampToCount(header.NextInteger());
  set.chunkCount = chunks == 0 ? 1 : chunks;
  set.redrawThreshold = ClampToInt32(header.NextInteger());
  const std::size_t cap = lines.PiecesLeft() + 1024;
  const std::uint32_t count = announced < cap ? announced : static_cast<std::uint32_t>(cap);
  set.records.assign(count, LineSegment{0, 0.0, 0.0, 0.0, 0.0, 0, nullptr});
  set.points.resize(count);
  for (std::uint32_t r = 0; r < count && lines.Next(b, e); ++r) {
    FieldCursor fields(b, e);
    LineSegment& s = set.records[r];
    s.id = ClampToInt32(fields.NextInteger());
    s.minX = fields.NextDecimal();
    s.minY = fields.NextDecimal();
    s.maxX = fields.NextDecimal();
    s.maxY = fields.NextDecimal();
    const std::uint32_t pointsAnnounced = ClampToCount(fields.NextInteger());
    const std::size_t pointCap = lines.PiecesLeft() + 1024;
    s.pointCount = pointsAnnounced < pointCap ? pointsAnnounced : static_cast<std::uint32_t>(pointCap);
    for (std::uint32_t p = 0; p < s.pointCount; ++p) {
      GeoPoint point{0.0, 0.0};
      if (lines.Next(b, e)) {
        ReadTwoDecimals(b, e, point.x, point.y);
      }
      set.points[r].push_back(point);
    }
  }
  return set;
}

void ExpectSameLoad(const std::string& text) {
  FixtureFile file(text);
  const LineLayer layer(file.path());
  const ReferenceSet want = ReferenceLoad(text);
  ASSERT_TRUE(layer.loaded);
  ASSERT_EQ(layer.segmentCount, want.records.size());
  EXPECT_EQ(layer.chunkCount, want.chunkCount);
  EXPECT_EQ(layer.redrawThreshold, want.redrawThreshold);
  for (std::size_t r = 0; r < want.records.size(); ++r) {
    const LineSegment& got = layer.segments[r];
    const LineSegment& s = want.records[r];
    ASSERT_EQ(got.id, s.id) << "record " << r;
    ASSERT_EQ(Bits(got.minX), Bits(s.minX)) << "record " << r;
    ASSERT_EQ(Bits(got.minY), Bits(s.minY)) << "record " << r;
    ASSERT_EQ(Bits(got.maxX), Bits(s.maxX)) << "record " << r;
    ASSERT_EQ(Bits(got.maxY), Bits(s.maxY)) << "record " << r;
    ASSERT_EQ(got.pointCount, s.pointCount) << "record " << r;
    for (std::uint32_t p = 0; p < s.pointCount; ++p) {
      ASSERT_EQ(Bits(got.points[p].x), Bits(want.points[r][p].x)) << "record " << r << " point " << p;
      ASSERT_EQ(Bits(got.points[p].y), Bits(want.points[r][p].y)) << "record " << r << " point " << p;
    }
  }
}

TEST(OnePassReader, LoadsGiveTheRecordsOfTheGeneralReaders) {
  std::mt19937_64 random(37);
  for (int set = 0; set < 40; ++set) {
    const int polylines = static_cast<int>(random() % 60);
    std::string text = std::to_string(polylines + static_cast<int>(random() % 3) - 1) + " " +
                       std::to_string(random() % 5) + " " + std::to_string(random() % 100) + "\n";
    for (int k = 0; k < polylines; ++k) {
      const int points = static_cast<int>(random() % 40);
      std::string header = RandomLine(random, 5);
      header.erase(header.find_last_not_of("\r\n") + 1);
      text +=
          std::to_string(k) + " " + header + " " + std::to_string(points + static_cast<int>(random() % 3) - 1) + "\n";
      for (int p = 0; p < points; ++p) {
        std::string line = RandomLine(random, 2);
        if (line.empty() || line.back() != '\n') {
          line += "\n";
        }
        text += line;
      }
    }
    if (set % 4 == 1) {
      text.resize(text.size() * 3 / 4);  // a file that ends among its lines
    }
    SCOPED_TRACE(set);
    ExpectSameLoad(text);
  }
}

// Files of several read blocks, with lines of every length (long ones cut
// into pieces) falling across the blocks' edges, whole and cut short, with
// and without a byte-order mark.
TEST(OnePassReader, LoadsAcrossReadBlocksGiveTheRecordsOfTheGeneralReaders) {
  std::mt19937_64 random(41);
  for (int set = 0; set < 6; ++set) {
    const int polylines = 300;
    std::string text = std::string(set % 3 == 2 ? "\xEF\xBB\xBF" : "") + std::to_string(polylines) + " 1 30\n";
    for (int k = 0; k < polylines; ++k) {
      const int points = static_cast<int>(random() % 200);
      text += std::to_string(k) + " -1.5 -2.5 3.5 4.5 " + std::to_string(points) + "\n";
      for (int p = 0; p < points; ++p) {
        std::string line =
            random() % 100 == 0 ? std::string(static_cast<std::size_t>(300 + random() % 900), ' ') : std::string();
        line += RandomLine(random, 2);
        if (line.empty() || line.back() != '\n') {
          line += "\n";
        }
        text += line;
      }
    }
    ASSERT_GT(text.size(), std::size_t{3} << 17);
    if (set % 2 == 1) {
      text.resize(text.size() - 1 - static_cast<std::size_t>(random() % 5000));  // a file that ends among its lines
    }
    SCOPED_TRACE(set);
    ExpectSameLoad(text);
  }
}

// Polyline headers of the converter's form, which are read without first
// finding their end, and headers one step away from it in each field, its
// separators and its end, in files of several read blocks so that headers
// also meet a block's edge and the end of the file.
TEST(OnePassReader, HeadersOfTheConvertersFormAndTheirNeighboursLoadAsTheGeneralReaders) {
  const char* const kIds[] = {"7",           "-7",  "0", "999999999", "1000000000", "9999999999",
                              "-2147483649", "07x", "",  "+7",        " 7",         "\t7"};
  const char* const kNumbers[] = {"-178.000000", "5.123456", "-0.000000", "5.1234567", "5.12345", "1234.123456",
                                  "+5.123456",   "5.1e3",    "-.123456",  "5.12x456",  "",        "999.999999"};
  const char* const kCounts[] = {"2", "0", "1", "-1", "000000002", "2000000000", "2x", "", "+2", "3"};
  // The empty separator stands for a NUL byte.
  const char* const kSeparators[] = {" ", "  ", "\t", ""};
  const char* const kEnds[] = {"\n", "\n", "\n", "\n", "\r\n", " \n", " 9\n", "\n\n"};
  std::mt19937_64 random(43);
  const auto pick = [&random](const auto& table, bool plain) {
    return std::string(table[plain ? 0 : random() % std::size(table)]);
  };
  for (int set = 0; set < 4; ++set) {
    const int polylines = 6000;
    std::string text = std::to_string(polylines) + " 1 30\n";
    for (int k = 0; k < polylines; ++k) {
      // Most headers of the form itself, the others with one or two fields
      // or separators changed.
      const bool plain = random() % 3 != 0;
      std::string header = (random() % 16 == 0 ? " " : "") + pick(kIds, plain || random() % 6 != 0);
      for (int f = 0; f < 4; ++f) {
        const char* separator = kSeparators[plain || random() % 8 != 0 ? 0 : random() % std::size(kSeparators)];
        header += separator[0] == '\0' ? std::string(1, '\0') : std::string(separator);
        header += pick(kNumbers, plain || random() % 6 != 0);
      }
      header += " " + pick(kCounts, plain || random() % 6 != 0) + pick(kEnds, plain || random() % 6 != 0);
      text += header + "12.500000 -13.250000\n1.000000 2.000000\n";
    }
    if (set % 2 == 1) {
      text.resize(text.size() - 1 - static_cast<std::size_t>(random() % 60));  // ending within a header or a point
    }
    SCOPED_TRACE(set);
    ExpectSameLoad(text);
  }
}

TEST(OnePassReader, CountsBeyondTheTextAreCappedAsBefore) {
  // A count beyond the allowance in files with more and fewer lines than
  // it claims, so that the look-ahead both stops early and meets the end.
  std::string points;
  for (int p = 0; p < 3000; ++p) {
    points += std::to_string(p) + ".5 1.25\n";
  }
  for (const char* header : {"1 1 30\n0 0 0 1 1 2500\n", "1 1 30\n0 0 0 1 1 5000\n", "1 1 30\n0 0 0 1 1 4024\n",
                             "1 1 30\n0 0 0 1 1 4025\n", "5000 1 30\n0 0 0 1 1 3\n", "2000 1 30\n"}) {
    SCOPED_TRACE(header);
    ExpectSameLoad(header + points);
  }
}

}  // namespace
