// Outlines prepared for the no-fit polygon algorithms: repeated points,
// straight runs and zero-width spikes removed, counter-clockwise.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/polygon.h"

namespace mt {

// Edge directions and their exact comparisons. Coordinates within
// kPolygonCoordinateLimit keep every cross product inside 64 bits.
inline int64_t cross(Point64 u, Point64 v) { return u.x * v.y - u.y * v.x; }
inline int64_t dot(Point64 u, Point64 v) { return u.x * v.x + u.y * v.y; }
inline Point64 edge(Point64 from, Point64 to) { return {to.x - from.x, to.y - from.y}; }
inline bool same_direction(Point64 u, Point64 v) { return cross(u, v) == 0 && dot(u, v) > 0; }

// The outline without repeated points, vertices on a straight run and
// spikes that turn back on themselves, counter-clockwise. The region it
// fills is the same. Fewer than three points are left for an outline
// without area. *spiked, when given, tells whether a spike was removed: the
// boundary then differs from the outline's.
Path64 prepare_outline(const Path64& outline, bool* spiked = nullptr);

// The outline without repeated points and vertices where it runs straight
// on; spikes stay, so the boundary is the same set of points.
Path64 without_straight_vertices(const Path64& outline);

// Whether a prepared outline turns left at every vertex and goes round once.
bool is_convex(const Path64& prepared);

// Whether a prepared ring (no repeated or straight vertices, no spikes)
// has distinct vertices and no two edges that meet except neighbours at
// their common vertex: then it covers its region once. A sweep over the
// vertices, n log n plus the edges standing over each other.
bool is_simple(const Path64& ring);

// The convex hull of the points, counter-clockwise from the leftmost (the
// lowest of those), without straight vertices; no point when the points
// lie on one line.
Path64 convex_hull(std::vector<Point64> points);

// What the no-fit polygon methods need to know of one outline, worked out
// once per part.
struct PreparedOutline {
  Path64 ring;              // prepare_outline of the outline
  bool convex = false;      // is_convex(ring)
  bool fills_once = false;  // the ring covers its region once (convex ones do),
                            // has the outline's boundary (no spike removed) and
                            // turns only at its own vertices (crosses nowhere)
  bool simple = false;      // fills_once, and no two edges meet but neighbours
                            // (is_simple): the ring is its region's boundary
  int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;  // extent of the outline
};

// Throws std::range_error when a point of the outline lies beyond
// kPolygonCoordinateLimit. An empty outline gives an empty ring.
PreparedOutline prepare(const Path64& outline);

}  // namespace mt
