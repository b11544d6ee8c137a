// Integer polygons of the nesting engine and the boolean operations it needs.
// This is the only interface to the polygon clipper: nothing else in the
// library sees its types.
#pragma once

#include <cstdint>
#include <vector>

namespace mt {

struct Point64 {
  int64_t x = 0;
  int64_t y = 0;
  friend bool operator==(const Point64&, const Point64&) = default;
};

// A closed polygon: the last point joins the first.
using Path64 = std::vector<Point64>;
// A region: the non-zero fill of its paths.
using Paths64 = std::vector<Path64>;

// Largest coordinate magnitude the polygon operations work on. Within it
// the clipper's floating-point steps are exact: every difference of two
// coordinates is below 2^26, so each product of two differences (the
// point-in-polygon and orientation tests) is an integer below 2^53. Beyond
// it the clipper's answers can be wrong without notice (orientations,
// whole regions), so every operation checks its points on entry and
// throws std::range_error instead of computing.
inline constexpr int64_t kPolygonCoordinateLimit = int64_t{1} << 25;

// Largest magnitude of the caller's outline coordinates and sheet sizes for
// which every nesting call stays inside kPolygonCoordinateLimit: an NFP
// vertex is the difference of two outline points (up to twice this), and
// packing moves it by a position on the sheet (once more).
inline constexpr int64_t kNestCoordinateLimit = kPolygonCoordinateLimit / 4;

// Half the shoelace sum, positive for counter-clockwise paths (y up);
// 0 for fewer than three points.
double signed_area(const Path64& path);

// Sign of the signed area (-1, 0 or 1), exact for any 64-bit coordinates.
int area_sign(const Path64& path);

// Whether the non-zero fill of path covers every point at most once: its
// exact area equals that of its union.
bool fills_once(const Path64& path);

// Throws std::range_error unless every coordinate of paths lies within
// kPolygonCoordinateLimit.
void check_polygon_range(const Paths64& paths);

// Non-zero union of closed paths; outer boundaries come back with positive
// area, holes with negative area, collinear vertices kept.
Paths64 Union(const Paths64& paths);

// Non-zero difference subject minus clip, same conventions as Union.
Paths64 Difference(const Paths64& subject, const Paths64& clip);

// Whether some point lies in a face the closed path winds around
// negatively (clockwise), as the polygon library finds the faces.
bool winds_negatively(const Path64& path);

// Non-zero union that also drops vertices lying on a straight run, as the
// clipper's own Minkowski operation returns its result.
Paths64 union_dropping_collinear(const Paths64& paths);

// Non-zero intersection of subject and clip, same conventions as Union.
Paths64 Intersection(const Paths64& subject, const Paths64& clip);

// Minkowski difference of the closed polygons: every s - p with s on the
// boundary of `path` and p on the boundary of `pattern`, swept into quads and
// united with the non-zero rule.
Paths64 MinkowskiDiff(const Path64& pattern, const Path64& path);

// The closed outline grown by delta (shrunk when negative) with round joins,
// each arc within arc_tolerance of the true offset (0.25 when <= 0; never
// finer than |delta| * 6.75e-7, about 4000 vertices to a full turn).
// Outer boundaries come back with positive area, holes with negative area;
// the outline's own orientation does not matter (a self-crossing one stands
// for the non-zero region it winds around). Throws std::range_error when a
// coordinate plus |delta| leaves kPolygonCoordinateLimit.
Paths64 offset_outline(const Path64& path, int64_t delta, double arc_tolerance);

}  // namespace mt
