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
#include "plain_point.h"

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

// The box is kept in millionths while every point is a plain decimal,
// which is cheaper than comparing doubles and gives the same box, since
// plain decimals compare as their doubles do (see PlainDecimal); the first
// point that is not one turns the box into numbers in full for the rest of
// the group.
class GroupBounds {
 public:
  // `x` and `y` are finite.
  void Add(const DecimalValue& x, const DecimalValue& y) {
    if (!inFull_ && x.shortForm && y.shortForm) {
      Add(PlainOf(x), PlainOf(y));
      return;
    }
    if (!inFull_) {
      ToFull();
    }
    Widen(box_, x, y, [](const DecimalValue& number) { return number.value; });
  }

  void Add(const PlainDecimal& x, const PlainDecimal& y) {
    if (inFull_) {
      Add(ToDecimalValue(x), ToDecimalValue(y));
      return;
    }
    Widen(plain_, x, y, [](const PlainDecimal& number) { return number.millionths; });
  }

  std::int32_t Count() const { return count_; }

  // Whether the box lies within the map's range, -180..180 by -90..90 (so
  // every point added does); true while it is empty.
  bool OnTheMap() const {
    if (count_ == 0) {
      return true;
    }
    if (inFull_) {
      return box_.xmin.value >= -180.0 && box_.xmax.value <= 180.0 && box_.ymin.value >= -90.0 &&
             box_.ymax.value <= 90.0;
    }
    return plain_.xmin.millionths >= -180e6 && plain_.xmax.millionths <= 180e6 && plain_.ymin.millionths >= -90e6 &&
           plain_.ymax.millionths <= 90e6;
  }

  // The box of the points added so far; the caller has added at least one.
  Bounds Box() const {
    if (inFull_) {
      return box_;
    }
    return {ToDecimalValue(plain_.xmin), ToDecimalValue(plain_.ymin), ToDecimalValue(plain_.xmax),
            ToDecimalValue(plain_.ymax)};
  }

 private:
  struct PlainBox {
    PlainDecimal xmin, ymin, xmax, ymax;
  };

  static PlainDecimal PlainOf(const DecimalValue& number) {
    return MakePlainDecimal(number.negative, number.integer, number.millionths);
  }

  // Adds (x, y) to `box`, whose extremes compare by `key`: the first point
  // sets all four, and a later point equal to an extreme replaces it.
  template <typename Box, typename Number, typename Key>
  [[gnu::always_inline]] void Widen(Box& box, const Number& x, const Number& y, Key key) {
    if (count_ == 0) {
      box = {x, y, x, y};
    } else {
      if (key(x) <= key(box.xmin)) {
        box.xmin = x;
      }
      if (key(x) >= key(box.xmax)) {
        box.xmax = x;
      }
      if (key(y) <= key(box.ymin)) {
        box.ymin = y;
      }
      if (key(y) >= key(box.ymax)) {
        box.ymax = y;
      }
    }
    ++count_;
  }

  void ToFull() {
    if (count_ > 0) {
      box_ = Box();
    }
    inFull_ = true;
  }

  // While !inFull_, the box is plain_; then box_.
  bool inFull_ = false;
  PlainBox plain_{};
  Bounds box_;
  std::int32_t count_ = 0;
};

}  // namespace linesetconv
