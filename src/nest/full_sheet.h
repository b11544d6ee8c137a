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

// The same proof by disks, for parts whose inner boxes cover them poorly
// (sloped outlines): a disk inside the part can only lie where the placed
// outlines leave room for it, so the part's translations are confined to
// where each of its disks finds room. The clearances of a sheet that no
// longer changes much are worked out once and serve every part tried there.

// A disk wholly inside an outline: centre and radius.
struct InnerDisk {
  Point64 centre;
  int64_t radius = 0;
};

// Up to `keep` disks inside the region of a simple outline (as for
// inner_boxes), the largest first, their centres apart from each other so
// that each says something of its own. None where no disk of a useful size
// fits.
std::vector<InnerDisk> inner_disks(const Path64& outline, size_t keep);

// An upper bound on the distance from each node of a square grid over a
// sheet to the placed outlines (0 inside one of them): a disk whose centre
// lies near a node of small clearance surely overlaps a placed part. One
// grid serves disks of every radius; placing a part lowers it only within
// `reach` of the part's outline, the largest clearance a disk asks for.
struct ClearanceGrid {
  int64_t step = 1;                // between nodes, in both directions
  int64_t reach = 0;               // clearances beyond it are not worked out
  int64_t columns = 0, rows = 0;   // node (i, j) lies at (i * step, j * step)
  std::vector<float> clearance;    // row by row; at least the true distance
  std::vector<float> block_most;   // the largest clearance of each block of nodes
  int64_t block_columns = 0;
  size_t placed = 0;               // how many placements of the sheet it has taken
};

// A grid over the sheet (0, 0)-(width, height) with nothing placed.
ClearanceGrid clearance_grid(int64_t sheet_width, int64_t sheet_height, int64_t step,
                             int64_t reach);

// Lowers the clearances for one more outline (at its position): simple or
// not, the region it winds around counts as taken.
void add_outline(ClearanceGrid& grid, const Path64& outline);

// Closed boxes of translations of a part, within the closed rectangle
// (0, 0)-(dx, dy) (dx, dy > 0), that hold every translation at which the
// part overlaps no placed outline more than two units deep: those where each
// disk finds clearance of its radius less kDiskSlack. None when there is
// no such translation.
std::vector<Box> translations_with_clearance(const ClearanceGrid& grid,
                                             const std::vector<InnerDisk>& disks, int64_t dx,
                                             int64_t dy);

// How far below a disk's radius its clearance is taken: two units for
// positions that deep in an overlap, and the rest for rounding.
inline constexpr int64_t kDiskSlack = 5;

}  // namespace mt
