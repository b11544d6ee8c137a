// Placements and the small geometric helpers that packing and compaction share.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/checked_int.h"
#include "nest/nest_context.h"
#include "nest/polygon.h"

namespace mt {

// A placed part: its outline translated by (x, y).
struct Placement {
  int32_t part = 0;
  int64_t x = 0;
  int64_t y = 0;
};

// An axis-parallel rectangle (x0, y0)-(x1, y1), x0 <= x1 and y0 <= y1 (the
// boxes inside outlines are never empty).
struct Box {
  int64_t x0, y0, x1, y1;
};

struct LayoutBounds {
  int64_t min_x, min_y, max_x, max_y;
};

// paths with (dx, dy) added to every vertex. A sum beyond 64 bits throws
// std::range_error (it is far outside what the polygon library accepts).
Paths64 translate_paths(const Paths64& paths, int64_t dx, int64_t dy);

// Appends translate_paths(paths, dx, dy) to out.
void append_translated(Paths64& out, const Paths64& paths, int64_t dx, int64_t dy);

// Positions at which the bounding rectangle of part p lies within the sheet:
// no path when the part is larger than the sheet, otherwise the rectangle
// (0, 0), (dx, 0), (dx, dy), (0, dy), degenerate when dx or dy is 0.
Paths64 placement_rect(const NestContext& context, int32_t p);

// Bounding rectangle of the placements' width-by-height rectangles; an empty
// list gives min = INT64_MAX and max = INT64_MIN.
LayoutBounds layout_bounds(const NestContext& context, const std::vector<Placement>& placements);

// a + b and a - b, throwing std::range_error when the result leaves 64 bits.
int64_t checked_add(int64_t a, int64_t b);
int64_t checked_sub(int64_t a, int64_t b);

// a * b < c * d, exactly for any 64-bit values.
inline bool product_less(int64_t a, int64_t b, int64_t c, int64_t d) {
  return wide_mul(a, b) < wide_mul(c, d);
}

// Side of point p against the line from a to b: positive when p lies to the
// left (counter-clockwise), negative to the right, 0 on the line. Exact while
// every coordinate difference fits 64 bits.
int orientation(const Point64& a, const Point64& b, const Point64& p);

}  // namespace mt
