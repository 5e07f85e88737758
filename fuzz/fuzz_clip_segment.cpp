// ClipSegmentToBox on arbitrary doubles, NaN and infinities included.
// Every call must end (libFuzzer's -timeout catches a loop that does not),
// and when the inputs are finite and the box is proper, an accepted segment
// lies in the box with both end points, which stay finite and, below
// magnitudes where the arithmetic overflows, within the bounding rectangle
// of the segment as it came in.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "geodata/rebuild/segment_clip.h"

namespace {

// Doubles worth more than their share of random bit patterns: the ones
// where comparisons and divisions change behaviour.
double PickSpecial(std::uint8_t index) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kValues[] = {
      std::numeric_limits<double>::quiet_NaN(),
      kInf,
      -kInf,
      0.0,
      -0.0,
      std::numeric_limits<double>::max(),
      -std::numeric_limits<double>::max(),
      std::numeric_limits<double>::denorm_min(),
      std::numeric_limits<double>::min(),
      std::numeric_limits<double>::epsilon(),
      1e300,
      -1e300,
      180.0,
      -180.0,
      90.0,
      -90.0,
  };
  return kValues[index % std::size(kValues)];
}

double ConsumeCoordinate(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:  // any bit pattern
      return input.ConsumeFloatingPoint<double>();
    case 1:  // a small whole number, so that points fall on bounds exactly
      return static_cast<double>(input.ConsumeIntegralInRange<int>(-8, 8));
    case 2:
      return PickSpecial(input.ConsumeIntegral<std::uint8_t>());
    default:  // a fine grid of map-sized values
      return static_cast<double>(input.ConsumeIntegral<std::int16_t>()) / 64.0;
  }
}

bool Within(double value, double low, double high) { return value >= low && value <= high; }

struct Call {
  GeoPoint p0, p1;
  double xmin, ymin, xmax, ymax;
};
Call g_call;

[[noreturn]] void Fail(const char* what, GeoPoint a, GeoPoint b) {
  const Call& c = g_call;
  std::fprintf(stderr,
               "fuzz_clip_segment: %s\n  in:  (%.17g, %.17g) (%.17g, %.17g) box x %.17g..%.17g y %.17g..%.17g\n"
               "  out: (%.17g, %.17g) (%.17g, %.17g)\n",
               what, c.p0.x, c.p0.y, c.p1.x, c.p1.y, c.xmin, c.xmax, c.ymin, c.ymax, a.x, a.y, b.x, b.y);
  std::abort();
}

}  // namespace

extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The clipper traces every pass on standard output; libFuzzer reports on
  // standard error, so nothing of interest is lost.
  return std::freopen("/dev/null", "w", stdout) == nullptr ? 1 : 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  GeoPoint p0{ConsumeCoordinate(input), ConsumeCoordinate(input)};
  GeoPoint p1{ConsumeCoordinate(input), ConsumeCoordinate(input)};
  const double xmin = ConsumeCoordinate(input);
  const double ymin = ConsumeCoordinate(input);
  const double xmax = ConsumeCoordinate(input);
  const double ymax = ConsumeCoordinate(input);
  const GeoPoint in0 = p0;
  const GeoPoint in1 = p1;
  g_call = Call{in0, in1, xmin, ymin, xmax, ymax};

  const OutCode code = ComputeOutCode(p0, xmin, ymin, xmax, ymax);
  const OutCode expected = static_cast<OutCode>((p0.x < xmin ? 1 : 0) | (p0.x > xmax ? 2 : 0) | (p0.y < ymin ? 4 : 0) |
                                                (p0.y > ymax ? 8 : 0));
  if (code != expected) Fail("out code differs from its definition", p0, p1);

  const bool accepted = ClipSegmentToBox(p0, p1, xmin, ymin, xmax, ymax);

  const bool finite = std::isfinite(in0.x) && std::isfinite(in0.y) && std::isfinite(in1.x) && std::isfinite(in1.y) &&
                      std::isfinite(xmin) && std::isfinite(ymin) && std::isfinite(xmax) && std::isfinite(ymax);
  if (!accepted || !finite || xmin > xmax || ymin > ymax) return 0;

  const double magnitude = std::max({std::fabs(in0.x), std::fabs(in1.x), std::fabs(in0.y), std::fabs(in1.y),
                                     std::fabs(xmin), std::fabs(xmax), std::fabs(ymin), std::fabs(ymax)});
  for (const GeoPoint p : {p0, p1}) {
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) Fail("accepted end point is not finite", p0, p1);
    if (!Within(p.x, xmin, xmax) || !Within(p.y, ymin, ymax)) Fail("accepted end point outside the box", p0, p1);
    // Clipping only shortens the segment, up to the rounding of the slope
    // steps, which is a few units in the last place of the magnitudes
    // involved as long as no difference or product overflows; near the
    // top of the double range nothing bounds it, and the box test above is
    // all that holds there.
    if (magnitude > 1e150) continue;
    const double slack = 1e-9 * (1.0 + magnitude);
    if (!Within(p.x, std::min(in0.x, in1.x) - slack, std::max(in0.x, in1.x) + slack) ||
        !Within(p.y, std::min(in0.y, in1.y) - slack, std::max(in0.y, in1.y) + slack)) {
      Fail("accepted end point beyond the segment's own rectangle", p0, p1);
    }
  }
  return 0;
}
