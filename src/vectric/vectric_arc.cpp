// Arc geometry for the Vectric writer: sweeps, chords and quarter pieces of
// an arc, and the box it covers.
#include "vectric/vectric_arc.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mt {
namespace {

// Measures an arc around its centre and cuts it into pieces. arc_sweep is the base of the rest:
// chord_count and quarter_count derive a number of pieces from it, arc_points turns such a number
// into points, and arc_bounds uses it to tell which extremes are passed. Geometry that is not
// finite has a sweep of 0, which makes both counts 1 and leaves only the end point for the bounds.
constexpr double kTurn = 2.0 * std::numbers::pi;

double start_angle(const ArcGeometry& a) { return std::atan2(a.start.y - a.cy, a.start.x - a.cx); }

double radius_at_start(const ArcGeometry& a) {
  return std::hypot(a.start.x - a.cx, a.start.y - a.cy);
}

double radius_at_end(const ArcGeometry& a) { return std::hypot(a.end.x - a.cx, a.end.y - a.cy); }

bool finite(const ArcGeometry& a) {
  return std::isfinite(a.start.x) && std::isfinite(a.start.y) && std::isfinite(a.start.z) &&
         std::isfinite(a.end.x) && std::isfinite(a.end.y) && std::isfinite(a.end.z) &&
         std::isfinite(a.cx) && std::isfinite(a.cy);
}

}  // namespace

double arc_sweep(const ArcGeometry& a) {
  // Without this test a NaN sweep could reach the cast to int32_t in quarter_count, which is
  // undefined for NaN.
  if (!finite(a)) return 0.0;
  const double from = start_angle(a);
  const double to = std::atan2(a.end.y - a.cy, a.end.x - a.cx);
  // The raw difference may be negative or zero. Counterclockwise from 90 to 0 degrees gives -90,
  // which the first loop lifts to 270; equal angles give 0 and become a full turn.
  double sweep = a.clockwise ? from - to : to - from;
  while (sweep <= 0.0) sweep += kTurn;
  while (sweep > kTurn) sweep -= kTurn;
  return sweep;
}

std::vector<ArcPoint> arc_points(const ArcGeometry& a, int32_t pieces) {
  std::vector<ArcPoint> points;
  if (pieces < 1) pieces = 1;
  points.reserve(static_cast<size_t>(pieces));
  const double sweep = arc_sweep(a);
  const double from = start_angle(a);
  const double r0 = radius_at_start(a);
  const double r1 = radius_at_end(a);
  const double turn = a.clockwise ? -1.0 : 1.0;
  for (int32_t k = 1; k < pieces; ++k) {
    const double t = static_cast<double>(k) / pieces;
    const double angle = from + turn * sweep * t;
    const double r = r0 + (r1 - r0) * t;
    points.push_back(ArcPoint{a.cx + r * std::cos(angle), a.cy + r * std::sin(angle),
                              a.start.z + (a.end.z - a.start.z) * t});
  }
  // The given end is used as it stands, so rounding in the sine and cosine cannot move the arc's
  // last point.
  points.push_back(a.end);
  return points;
}

int32_t chord_count(const ArcGeometry& a, double tolerance) {
  const double sweep = arc_sweep(a);
  const double r = std::max(radius_at_start(a), radius_at_end(a));
  if (!(sweep > 0.0) || !(r > tolerance)) return 1;
  // A chord over the angle s strays r (1 - cos(s / 2)) from its arc.
  const double step = 2.0 * std::acos(1.0 - tolerance / r);
  const double n = std::ceil(sweep / step);
  if (!(n < kMaxArcChords)) return kMaxArcChords;
  return std::max(1, static_cast<int32_t>(n));
}

int32_t quarter_count(const ArcGeometry& a) {
  // The small slack keeps a quarter turn that rounding left a hair above 1 from becoming two
  // pieces.
  const double n = std::ceil(arc_sweep(a) / (kTurn / 4.0) - 1e-9);
  return std::clamp(static_cast<int32_t>(n), 1, 4);
}

void arc_bounds(const ArcGeometry& a, double min[2], double max[2]) {
  auto take = [&](double x, double y) {
    min[0] = std::min(min[0], x);
    max[0] = std::max(max[0], x);
    min[1] = std::min(min[1], y);
    max[1] = std::max(max[1], y);
  };
  // The start is not added here; toolpath_extents takes it before the call. min and max must
  // already hold valid bounds.
  take(a.end.x, a.end.y);
  if (!finite(a)) return;
  const double sweep = arc_sweep(a);
  const double from = start_angle(a);
  // The larger radius serves all four directions, so for a spiral the box may reach beyond the
  // path itself.
  const double r = std::max(radius_at_start(a), radius_at_end(a));
  // The arc reaches its extremes where it crosses the axis directions.
  for (int quadrant = 0; quadrant < 4; ++quadrant) {
    const double axis = quadrant * kTurn / 4.0;
    double along = a.clockwise ? from - axis : axis - from;
    // fmod keeps the sign of its input, hence the lift below. Clockwise from 90 to 0 degrees, the
    // axis at 180 gives -90, then 270, which exceeds the sweep of 90 and is skipped.
    along = std::fmod(along, kTurn);
    if (along < 0.0) along += kTurn;
    if (along <= sweep) take(a.cx + r * std::cos(axis), a.cy + r * std::sin(axis));
  }
}

}  // namespace mt
