// Arc geometry for the Vectric writer: sweeps, chords along an arc for posts
// that cannot write arcs, pieces short enough for radius-only arc words, and
// the box an arc covers.
#pragma once

#include <cstdint>
#include <vector>

namespace mt {

// Chords stay within this distance of the arc, in the toolpath's units,
// unless the arc needs more than kMaxArcChords of them (a writer that
// converts units passes the converted tolerance).
constexpr double kChordTolerance = 0.001;
constexpr int32_t kMaxArcChords = 10000;

struct ArcPoint {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
};

// An arc from a start point to an end point around the centre start + (i, j).
// The radius may change along the way (a spiral from the start radius to the
// end radius); z changes in proportion to the angle (a helix).
struct ArcGeometry {
  ArcPoint start;
  ArcPoint end;
  double cx = 0.0;
  double cy = 0.0;
  bool clockwise = false;
};

// The angle the arc turns through, in (0, 2 pi]: an end on the start (or at
// the start's angle) is a full turn. 0 when the geometry is not finite.
double arc_sweep(const ArcGeometry& arc);

// The points that end `pieces` equal steps along the arc, the exact end point
// last.
std::vector<ArcPoint> arc_points(const ArcGeometry& arc, int32_t pieces);

// How many chords keep within `tolerance` of the arc (at least 1, at most
// kMaxArcChords).
int32_t chord_count(const ArcGeometry& arc, double tolerance = kChordTolerance);

// How many pieces of at most a quarter turn the arc needs.
int32_t quarter_count(const ArcGeometry& arc);

// Widens [min, max] in x and y by the points the arc passes through.
void arc_bounds(const ArcGeometry& arc, double min[2], double max[2]);

}  // namespace mt
