// The bounding box that a group header carries. The box is defined by
// walking the group's points from its last point back to its first:
// the last point sets all four extremes, and each earlier point replaces an
// extreme only when strictly beyond it. This class gives the same box while
// seeing the points in file order, so the points can be read once, front
// to back: among equal values (0.0 and -0.0) the later point wins. The
// converter leaves out every value that is not finite, so none reaches a
// box.
#pragma once

#include <cstdint>

#include "decimal_text.h"

namespace linesetconv {

// The extremes as the numbers that were read, so a header writes them as
// quickly as a point line. Zeros when no point set them.
struct Bounds {
  DecimalValue xmin = kZero;
  DecimalValue ymin = kZero;
  DecimalValue xmax = kZero;
  DecimalValue ymax = kZero;

  static constexpr DecimalValue kZero{0.0, true, false, 0, 0};
};

class GroupBounds {
 public:
  // `x` and `y` are finite.
  void Add(const DecimalValue& x, const DecimalValue& y) {
    if (count_ == 0) {
      box_ = {x, y, x, y};
    } else {
      if (x.value <= box_.xmin.value) {
        box_.xmin = x;
      }
      if (x.value >= box_.xmax.value) {
        box_.xmax = x;
      }
      if (y.value <= box_.ymin.value) {
        box_.ymin = y;
      }
      if (y.value >= box_.ymax.value) {
        box_.ymax = y;
      }
    }
    ++count_;
  }

  std::int32_t Count() const { return count_; }

  // The box of the points added so far; the caller has added at least one.
  const Bounds& Box() const { return box_; }

 private:
  Bounds box_;
  std::int32_t count_ = 0;
};

}  // namespace linesetconv
