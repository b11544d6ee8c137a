// A cheap proof that a part finds no place on a sheet: rectangles inside the
// parts give boxes of translations at which the part surely overlaps a
// placed one, and when those boxes cover the whole placement rectangle the
// sheet is full for the part, without computing a single no-fit polygon.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/geometry.h"
#include "nest/polygon.h"

namespace mt {

// An axis-parallel rectangle (x0, y0)-(x1, y1), x0 < x1 and y0 < y1.
struct Box {
  int64_t x0, y0, x1, y1;
};

// Rectangles inside a part's outline, the largest first.
struct InnerBoxes {
  // Every edge of the outline is parallel to an axis: its no-fit polygons
  // with other such parts come out exact, with no rounding.
  bool rectilinear = false;
  std::vector<Box> boxes;
};

// Up to `keep` axis-parallel rectangles within the region of a simple
// outline (one that winds once around its area), each as wide as it can
// reach across the outline's vertical slabs. None for an outline that is
// not simple, has no area or lies beyond kPolygonCoordinateLimit.
InnerBoxes inner_boxes(const Path64& outline, size_t keep);

// The working memory of boxes_cover, kept from one call to the next.
struct CoverScratch {
  std::vector<int64_t> xs, ys;
  std::vector<int32_t> low, add;
  std::vector<const Box*> by_start, by_end;
};

// True when every point of the closed rectangle (0, 0)-(dx, dy) lies strictly
// inside one of the boxes (each taken as an open set). Drops the boxes that
// miss the rectangle. When they do not cover it and `witness` is given, it
// receives a point of the rectangle near one that none of them holds.
bool boxes_cover(std::vector<Box>& boxes, int64_t dx, int64_t dy, CoverScratch& scratch,
                 Point64* witness = nullptr);
bool boxes_cover(std::vector<Box>& boxes, int64_t dx, int64_t dy);

// True when one of the points lies in the closed rectangle (0, 0)-(dx, dy)
// and strictly inside none of the boxes: a witness that they do not cover
// it, found without the sweep of boxes_cover.
bool uncovered_point(const std::vector<Box>& boxes, const std::vector<Point64>& points, int64_t dx,
                     int64_t dy);

// Appends the open boxes of translations of the moving part (inner boxes
// `moving`) at which it overlaps the placed part (inner boxes `fixed`, at
// (x, y)) in area. Each box is shrunk by `margin` on every side (where the
// no-fit polygons are rounded, a position that deep in the overlap is
// still one that the exact placement never takes).
void append_overlap_boxes(std::vector<Box>& out, const std::vector<Box>& fixed, int64_t x,
                          int64_t y, const std::vector<Box>& moving, int64_t margin);

}  // namespace mt
