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

namespace linesetconv {

struct Bounds {
  double xmin = 0.0;
  double ymin = 0.0;
  double xmax = 0.0;
  double ymax = 0.0;
};

class GroupBounds {
 public:
  void Add(double x, double y) {
    lastX_ = x;
    lastY_ = y;
    AddLower(x, haveX_, box_.xmin);
    AddUpper(x, haveX_, box_.xmax);
    AddLower(y, haveY_, box_.ymin);
    AddUpper(y, haveY_, box_.ymax);
    if (!std::isnan(x)) haveX_ = true;
    if (!std::isnan(y)) haveY_ = true;
    ++count_;
  }

  std::int32_t Count() const { return count_; }

  // The box of the points added so far; the caller has added at least one.
  Bounds Box() const {
    Bounds box = box_;
    if (std::isnan(lastX_)) box.xmin = box.xmax = lastX_;
    if (std::isnan(lastY_)) box.ymin = box.ymax = lastY_;
    return box;
  }

 private:
  static void AddLower(double value, bool have, double& lower) {
    if (std::isnan(value)) return;
    if (!have || value <= lower) lower = value;
  }
  static void AddUpper(double value, bool have, double& upper) {
    if (std::isnan(value)) return;
    if (!have || value >= upper) upper = value;
  }

  Bounds box_;
  double lastX_ = 0.0;
  double lastY_ = 0.0;
  bool haveX_ = false;
  bool haveY_ = false;
  std::int32_t count_ = 0;
};

}  // namespace linesetconv
