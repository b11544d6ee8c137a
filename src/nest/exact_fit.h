// Positions where a part fits exactly: the parts of the free set that have no
// width (a slot as wide as the part, a part as wide as the sheet, a part
// flush with the edge of its placement rectangle), which the boolean
// difference of the placement rectangle and the obstacles drops.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "nest/nest_context.h"
#include "nest/polygon.h"

namespace mt {

// Paths with their bounding boxes, for exact point tests.
struct IndexedPaths {
  struct Box {
    int64_t min_x, min_y, max_x, max_y;
  };
  const Paths64* paths = nullptr;
  std::vector<Box> boxes;
};

IndexedPaths index_paths(const Paths64& paths);

// True when p lies strictly inside path k (by its winding number; a point
// on the boundary is not inside it).
bool strictly_inside_path(const IndexedPaths& paths, size_t k, const Point64& p);

// True when p lies strictly inside one of the paths, each on its own.
// `hint` names the path to try first and receives the one found (nearby
// points tend to lie in the same path).
bool strictly_inside_a_path(const IndexedPaths& paths, const Point64& p, size_t& hint);
bool strictly_inside_a_path(const IndexedPaths& paths, const Point64& p);

// Per vertex of a closed outline: 1 where it turns the outline's own way
// (a convex corner), -1 where it turns against it (a reflex corner, the
// inner corner of a notch or slot), 0 where it goes straight on.
std::vector<int> corner_turns(const Path64& outline);

// True when corner i of outline a and corner j of outline b have their
// edges along the same two directions, so that one corner sits snugly in
// the other when the vertices meet.
bool corners_fit(const Path64& a, size_t i, const Path64& b, size_t j);

// True when outline a moved by at_a and outline b moved by at_b share no
// area: a loses nothing of its area to b. Exact where edges are parallel to
// the axes; elsewhere the rounding of crossings to the grid may report a
// touch as an overlap, never the other way round.
bool outlines_apart(const Path64& a, const Point64& at_a, const Path64& b, const Point64& at_b);

// outlines_apart for parts a and b of the context at the given positions,
// each answer computed once per pair and relative position.
bool parts_apart(NestContext& context, int32_t a, const Point64& at_a, int32_t b, const Point64& at_b);

// True when p lies in the non-zero fill of the paths or on one of their
// boundaries.
bool in_closed_region(const IndexedPaths& paths, const Point64& p);

// Points that may be vertices of the zero-width parts of the free set of
// the placement rectangle (0, 0)-(dx, dy) among the obstacles. Such parts
// lie along corridors: the rectangle's edges and the stretches where two
// collinear obstacle edges parallel to an axis overlap. The points are the
// rectangle's corners, the obstacles' vertices on a corridor, and the points
// where obstacle or rectangle edges meet a corridor. Exact where edges are
// parallel to the axes. Only points with
// x <= max_x and y <= max_y are given (a caller that knows no point beyond
// can win passes its bounds; otherwise dx and dy). Each point lies in the
// rectangle; it may be blocked or duplicated, so callers test it.
std::vector<Point64> exact_fit_candidates(int64_t dx, int64_t dy, int64_t max_x, int64_t max_y,
                                          const Paths64& obstacles);

}  // namespace mt
