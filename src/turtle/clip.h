#pragma once

#include <algorithm>

namespace telvaro {

struct Segment {
  double x0, y0, x1, y1;
};

// Keeps the part of `s` inside [left, right] x [top, bottom] (Liang-Barsky);
// false when nothing of it is inside. Lines are clipped in double precision
// before Qt sees them, so far-away points cannot overflow its integers.
inline bool ClipSegment(Segment& s, double left, double right, double top, double bottom) {
  const double dx = s.x1 - s.x0;
  const double dy = s.y1 - s.y0;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {s.x0 - left, right - s.x0, s.y0 - top, bottom - s.y0};
  double enter = 0;
  double leave = 1;
  for (int k = 0; k < 4; ++k) {
    if (p[k] == 0) {
      if (q[k] < 0) return false;
      continue;
    }
    const double t = q[k] / p[k];
    if (p[k] < 0) {
      enter = std::max(enter, t);
    } else {
      leave = std::min(leave, t);
    }
  }
  if (enter > leave) return false;
  s = {s.x0 + enter * dx, s.y0 + enter * dy, s.x0 + leave * dx, s.y0 + leave * dy};
  return true;
}

}  // namespace telvaro
