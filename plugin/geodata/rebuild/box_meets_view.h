// The rebuild's test of a polyline's box (or a run's) against the view
// box, in degrees: strict on every side, so a box that only touches the
// view box is not entered. The scan of polylines and the block boxes both
// test by it.
#pragma once

inline bool BoxMeetsView(double minX, double minY, double maxX, double maxY, double xmin, double ymin, double xmax,
                         double ymax) {
  return xmin < maxX && xmax > minX && ymin < maxY && ymax > minY;
}
