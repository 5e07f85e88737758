// The bounding box that a group header carries. The box is defined by
// walking the group's points from its last point back to its first:
// the last point sets all four extremes, and each earlier point replaces an
// extreme only when strictly beyond it. This class gives the same box while
// seeing the points in file order, so the points can be read once, front
// to back: among equal values (0.0 and -0.0) the later point wins, a NaN is
// passed over unless it belongs to the last point, whose NaN then stays.
#pragma once

#include <cmath>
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
  void Add(const DecimalValue& x, const DecimalValue& y) {
    lastX_ = x;
    lastY_ = y;
    AddLower(x, haveX_, box_.xmin);
    AddUpper(x, haveX_, box_.xmax);
    AddLower(y, haveY_, box_.ymin);
    AddUpper(y, haveY_, box_.ymax);
    if (!std::isnan(x.value)) haveX_ = true;
    if (!std::isnan(y.value)) haveY_ = true;
    ++count_;
  }

  std::int32_t Count() const { return count_; }

  // The box of the points added so far; the caller has added at least one.
  Bounds Box() const {
    Bounds box = box_;
    if (std::isnan(lastX_.value)) box.xmin = box.xmax = lastX_;
    if (std::isnan(lastY_.value)) box.ymin = box.ymax = lastY_;
    return box;
  }

 private:
  static void AddLower(const DecimalValue& number, bool have, DecimalValue& lower) {
    if (std::isnan(number.value)) return;
    if (!have || number.value <= lower.value) lower = number;
  }
  static void AddUpper(const DecimalValue& number, bool have, DecimalValue& upper) {
    if (std::isnan(number.value)) return;
    if (!have || number.value >= upper.value) upper = number;
  }

  Bounds box_;
  DecimalValue lastX_ = Bounds::kZero;
  DecimalValue lastY_ = Bounds::kZero;
  bool haveX_ = false;
  bool haveY_ = false;
  std::int32_t count_ = 0;
};

}  // namespace linesetconv
