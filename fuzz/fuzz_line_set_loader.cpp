// A line-set file of arbitrary bytes, loaded by a LineLayer, followed by a
// few rebuilds over fuzzed view boxes that keep the calling rule (start at
// 0.0, then pass on what the step before returned). After loading and after
// every step: the visible set never holds more lines than the layer has
// polylines; every count is backed by its array; every stored coordinate
// is finite (the loaded boxes and points always, the clipped copies when the
// box is finite); and each step moves the rebuild on by one chunk or ends it.
//
// Every piece of the text is also read by the one-pass reader and by the
// general field and piece readers, which must agree bit for bit.
//
// The input is the file's text, followed by the rebuild parameters, which
// FuzzedDataProvider takes from the end, so seed files read as line sets.
#include <fuzzer/FuzzedDataProvider.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "geodata/line_set/field_reader.h"
#include "geodata/line_set/line_pieces.h"
#include "geodata/line_set/one_pass_reader.h"
#include "geodata/rebuild/line_layer.h"
#include "link/host_abi.h"
#include "scratch_file.h"

namespace {

std::string g_path;

[[noreturn]] void Fail(const char* what, std::uint64_t detail) {
  std::fprintf(stderr, "fuzz_line_set_loader: %s (%llu)\n", what, static_cast<unsigned long long>(detail));
  std::abort();
}

double ConsumeBound(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      return input.ConsumeFloatingPoint<double>();
    case 1: {
      constexpr double kInf = std::numeric_limits<double>::infinity();
      constexpr double kSpecial[] = {
          std::numeric_limits<double>::quiet_NaN(), kInf, -kInf, 0.0, 1e300, -1e300, 180.0, -180.0};
      return kSpecial[input.ConsumeIntegral<std::uint8_t>() % std::size(kSpecial)];
    }
    case 2:
      return static_cast<double>(input.ConsumeIntegralInRange<int>(-200, 200));
    default:
      return static_cast<double>(input.ConsumeIntegral<std::int16_t>()) / 128.0;
  }
}

host_abi::OwnPosition Corner(double longitude, double latitude) {
  host_abi::OwnPosition corner{};
  corner.latitude = latitude;
  corner.longitude = longitude;
  return corner;
}

volatile double g_sink;

void CheckPoints(const GeoPoint* points, std::size_t count, bool mustBeFinite, const char* what) {
  double sum = 0.0;
  for (std::size_t p = 0; p < count; ++p) {
    // Reading every point lets ASan check that the array really has them.
    if (mustBeFinite && (!std::isfinite(points[p].x) || !std::isfinite(points[p].y))) Fail(what, p);
    sum += points[p].x + points[p].y;
  }
  g_sink = sum;
}

void CheckLoaded(const LineLayer& layer) {
  if (layer.segmentCount > 0 && layer.segments == nullptr) Fail("segmentCount without segments", layer.segmentCount);
  if (layer.chunkCount == 0) Fail("chunkCount 0 would divide by zero", 0);
  for (std::uint32_t i = 0; i < layer.segmentCount; ++i) {
    const LineSegment& s = layer.segments[i];
    if (!std::isfinite(s.minX) || !std::isfinite(s.minY) || !std::isfinite(s.maxX) || !std::isfinite(s.maxY)) {
      Fail("bounding box not finite", i);
    }
    if (s.pointCount > 0 && s.points == nullptr) Fail("pointCount without points", i);
    CheckPoints(s.points, s.pointCount, true, "loaded point not finite");
  }
}

void CheckVisible(const LineLayer& layer, bool boxFinite) {
  const VisibleSet& set = layer.visible;
  if (set.lineCount < 0 || static_cast<std::uint32_t>(set.lineCount) > layer.segmentCount) {
    Fail("lineCount beyond segmentCount", static_cast<std::uint32_t>(set.lineCount));
  }
  for (std::int32_t k = 0; k < set.lineCount; ++k) {
    const VisibleLine& line = set.lines[k];
    if (line.pointCount < 0) Fail("negative pointCount in the visible set", static_cast<std::uint32_t>(k));
    if (line.pointCount > 0 && line.points == nullptr)
      Fail("visible pointCount without points", static_cast<std::uint32_t>(k));
    CheckPoints(line.points, static_cast<std::size_t>(line.pointCount), boxFinite, "clipped point not finite");
  }
}

bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

void CompareOnePassWithGeneral(const std::vector<std::uint8_t>& bytes) {
  const char* const begin = reinterpret_cast<const char*>(bytes.data());
  const char* const end = begin + bytes.size();
  for (const char* piece = begin; piece != end;) {
    const char* const pieceEnd = LinePieceEnd(piece, end);
    double x = 0.0;
    double y = 0.0;
    const char* next = ReadPointLine(piece, end, x, y);
    double wantX = 0.0;
    double wantY = 0.0;
    ReadTwoDecimals(piece, pieceEnd, wantX, wantY);
    if (next != pieceEnd) Fail("one-pass point line ends elsewhere", static_cast<std::uint64_t>(piece - begin));
    if (!SameBits(x, wantX) || !SameBits(y, wantY))
      Fail("one-pass point differs", static_cast<std::uint64_t>(piece - begin));
    OnePassFieldCursor ours(piece, pieceEnd);
    FieldCursor general(piece, pieceEnd);
    for (int f = 0; f < 7; ++f) {
      if (f == 0 || f >= 5) {
        if (ours.NextInteger() != general.NextInteger())
          Fail("one-pass integer differs", static_cast<std::uint64_t>(f));
      } else if (!SameBits(ours.NextDecimal(), general.NextDecimal())) {
        Fail("one-pass decimal differs", static_cast<std::uint64_t>(f));
      }
    }
    piece = pieceEnd;
  }
}

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The clipper traces every pass on standard output.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  g_path = MakeScratchFile("fuzz_line_set_loader", "lines.dat");
  if (g_path.empty()) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  const int rebuilds = input.ConsumeIntegralInRange(1, 3);
  struct Box {
    double xmin, ymin, xmax, ymax;
  };
  std::vector<Box> boxes;
  for (int i = 0; i < 4; ++i) {
    boxes.push_back({ConsumeBound(input), ConsumeBound(input), ConsumeBound(input), ConsumeBound(input)});
  }
  const std::vector<std::uint8_t> text = input.ConsumeRemainingBytes<std::uint8_t>();
  CompareOnePassWithGeneral(text);

  std::FILE* file = std::fopen(g_path.c_str(), "wb");
  if (file == nullptr) Fail("cannot write the temporary file", 0);
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file) != text.size()) Fail("short write", 0);
  std::fclose(file);

  LineLayer layer(g_path.c_str());
  if (!layer.loaded) Fail("a readable file did not load", 0);
  CheckLoaded(layer);
  CheckVisible(layer, true);

  // At most this many steps per rebuild, so that a file announcing a
  // million chunks does not hold up the run; the rule allows stopping early
  // and starting over from 0.0.
  constexpr int kMaxStepsPerRebuild = 6;
  std::size_t boxIndex = 0;
  for (int rebuild = 0; rebuild < rebuilds; ++rebuild) {
    double progress = 0.0;
    for (int step = 0; step < kMaxStepsPerRebuild; ++step) {
      const Box& box = boxes[boxIndex++ % boxes.size()];
      const double next = layer.RebuildStep(Corner(box.xmin, box.ymin), Corner(box.xmax, box.ymax), progress);
      const double chunks = static_cast<double>(layer.chunkCount);
      if (!(next == progress + 1.0 || next == chunks) || next > chunks)
        Fail("step result breaks the rule", static_cast<std::uint64_t>(step));
      if (layer.progress != next) Fail("progress member differs from the result", static_cast<std::uint64_t>(step));
      const bool boxFinite =
          std::isfinite(box.xmin) && std::isfinite(box.ymin) && std::isfinite(box.xmax) && std::isfinite(box.ymax);
      CheckVisible(layer, boxFinite);
      if (next == chunks) break;
      progress = next;
    }
  }
  return 0;
}
