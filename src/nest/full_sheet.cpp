// Rectangles inside part outlines, and the test that the boxes of surely
// overlapping translations cover a placement rectangle: the proof that a
// sheet is full for a part before any no-fit polygon is computed for it.
#include "nest/full_sheet.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace mt {

namespace {

// Outlines with more vertices get no boxes: the slab search below is
// quadratic in the vertex count.
constexpr size_t kMaxBoxedVertices = 128;
constexpr int64_t kEvenSlabs = 8;

int64_t floor_div(int64_t a, int64_t b) {
  const int64_t q = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) { return -floor_div(-a, b); }

// The y of the edge a-b (not vertical) at x, rounded down or up.
int64_t edge_y(const Point64& a, const Point64& b, int64_t x, bool up) {
  // |dy * (x - a.x)| < 2^52 inside kPolygonCoordinateLimit.
  const int64_t num = (b.y - a.y) * (x - a.x);
  const int64_t den = b.x - a.x;
  return a.y + (up ? ceil_div(num, den) : floor_div(num, den));
}

// An edge crossing a slab, with its height at the slab's middle (to order
// the edges, which cannot cross inside the slab of a simple outline).
struct Crossing {
  long double middle;
  int64_t low_left, low_right;    // its y at the slab's ends, rounded up
  int64_t high_left, high_right;  // rounded down
};

struct Interval {
  int64_t lo, hi;
};

}  // namespace

InnerBoxes inner_boxes(const Path64& outline, size_t keep) {
  InnerBoxes out;
  const size_t n = outline.size();
  if (n < 3 || n > kMaxBoxedVertices) return out;
  for (const Point64& p : outline)
    if (p.x < -kPolygonCoordinateLimit || p.x > kPolygonCoordinateLimit ||
        p.y < -kPolygonCoordinateLimit || p.y > kPolygonCoordinateLimit)
      return out;
  const int sign = area_sign(outline);
  if (sign == 0) return out;
  Path64 ccw = outline;
  if (sign < 0) std::reverse(ccw.begin(), ccw.end());
  if (!fills_once(ccw)) return out;

  out.rectilinear = true;
  for (size_t i = 0; i < n; ++i) {
    const Point64& a = outline[i];
    const Point64& b = outline[(i + 1) % n];
    if (a.x != b.x && a.y != b.y) out.rectilinear = false;
  }

  std::vector<int64_t> xs;
  for (const Point64& p : outline) xs.push_back(p.x);
  std::sort(xs.begin(), xs.end());
  // Where sloped edges bound a slab, a narrower slab holds a taller box:
  // the outline's width is also cut into even steps.
  if (!out.rectilinear) {
    const int64_t from = xs.front(), span = xs.back() - xs.front();
    for (int64_t k = 1; k < kEvenSlabs; ++k) xs.push_back(from + span * k / kEvenSlabs);
    std::sort(xs.begin(), xs.end());
  }
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  // Per slab (xs[j], xs[j + 1]): the stretches of y inside the outline
  // across the whole slab.
  std::vector<std::vector<Interval>> slabs(xs.size() > 0 ? xs.size() - 1 : 0);
  std::vector<Crossing> crossings;
  for (size_t j = 0; j + 1 < xs.size(); ++j) {
    const int64_t left = xs[j], right = xs[j + 1];
    crossings.clear();
    for (size_t i = 0; i < n; ++i) {
      const Point64& a = outline[i];
      const Point64& b = outline[(i + 1) % n];
      if (std::min(a.x, b.x) > left || std::max(a.x, b.x) < right || a.x == b.x) continue;
      const long double mid_x = (static_cast<long double>(left) + static_cast<long double>(right)) / 2;
      const long double t = (mid_x - static_cast<long double>(a.x)) / static_cast<long double>(b.x - a.x);
      crossings.push_back({static_cast<long double>(a.y) + t * static_cast<long double>(b.y - a.y),
                           edge_y(a, b, left, true), edge_y(a, b, right, true),
                           edge_y(a, b, left, false), edge_y(a, b, right, false)});
    }
    std::sort(crossings.begin(), crossings.end(),
              [](const Crossing& u, const Crossing& v) { return u.middle < v.middle; });
    // Inside lies between the first and the second crossing, the third and
    // the fourth, and so on.
    for (size_t k = 0; k + 1 < crossings.size(); k += 2) {
      const int64_t lo = std::max(crossings[k].low_left, crossings[k].low_right);
      const int64_t hi = std::min(crossings[k + 1].high_left, crossings[k + 1].high_right);
      if (lo < hi) slabs[j].push_back({lo, hi});
    }
  }

  const auto holds = [&](size_t j, const Interval& s) {
    for (const Interval& t : slabs[j])
      if (t.lo <= s.lo && s.hi <= t.hi) return true;
    return false;
  };
  std::vector<Box> found;
  for (size_t j = 0; j < slabs.size(); ++j) {
    for (const Interval& s : slabs[j]) {
      size_t first = j, last = j;
      while (first > 0 && holds(first - 1, s)) --first;
      while (last + 1 < slabs.size() && holds(last + 1, s)) ++last;
      const Box box{xs[first], s.lo, xs[last + 1], s.hi};
      const bool seen = std::any_of(found.begin(), found.end(), [&](const Box& b) {
        return b.x0 <= box.x0 && b.y0 <= box.y0 && box.x1 <= b.x1 && box.y1 <= b.y1;
      });
      if (!seen) found.push_back(box);
    }
  }
  const auto area = [](const Box& b) {
    return static_cast<double>(b.x1 - b.x0) * static_cast<double>(b.y1 - b.y0);
  };
  std::stable_sort(found.begin(), found.end(),
                   [&](const Box& a, const Box& b) { return area(a) > area(b); });
  if (found.size() > keep) found.resize(keep);
  out.boxes = std::move(found);
  return out;
}

void append_overlap_boxes(std::vector<Box>& out, const std::vector<Box>& fixed, int64_t x,
                          int64_t y, const std::vector<Box>& moving, int64_t margin) {
  for (const Box& a : fixed)
    for (const Box& b : moving) {
      const Box t{x + a.x0 - b.x1 + margin, y + a.y0 - b.y1 + margin, x + a.x1 - b.x0 - margin,
                  y + a.y1 - b.y0 - margin};
      if (t.x0 < t.x1 && t.y0 < t.y1) out.push_back(t);
    }
}

bool uncovered_point(const std::vector<Box>& boxes, const std::vector<Point64>& points, int64_t dx,
                     int64_t dy) {
  for (const Point64& p : points) {
    if (p.x < 0 || p.y < 0 || p.x > dx || p.y > dy) continue;
    const bool covered = std::any_of(boxes.begin(), boxes.end(), [&](const Box& b) {
      return b.x0 < p.x && p.x < b.x1 && b.y0 < p.y && p.y < b.y1;
    });
    if (!covered) return true;
  }
  return false;
}

bool boxes_cover(std::vector<Box>& boxes, int64_t dx, int64_t dy) {
  CoverScratch scratch;
  return boxes_cover(boxes, dx, dy, scratch);
}

bool boxes_cover(std::vector<Box>& boxes, int64_t dx, int64_t dy, CoverScratch& scratch,
                 Point64* witness) {
  std::erase_if(boxes, [&](const Box& b) { return b.x1 <= 0 || b.x0 >= dx || b.y1 <= 0 || b.y0 >= dy; });
  if (boxes.empty()) return false;
  // The closed stretch [0, dy] as elements: element 2k is the point ys[k],
  // element 2k + 1 the open stretch between ys[k] and ys[k + 1].
  std::vector<int64_t>& ys = scratch.ys;
  std::vector<int64_t>& xs = scratch.xs;
  ys.assign({0, dy});
  xs.assign({0, dx});
  for (const Box& b : boxes) {
    if (b.y0 > 0) ys.push_back(b.y0);
    if (b.y1 < dy) ys.push_back(b.y1);
    if (b.x0 > 0) xs.push_back(b.x0);
    if (b.x1 < dx) xs.push_back(b.x1);
  }
  for (std::vector<int64_t>* v : {&ys, &xs}) {
    std::sort(v->begin(), v->end());
    v->erase(std::unique(v->begin(), v->end()), v->end());
  }
  const auto index_of = [&](int64_t y) {
    return static_cast<size_t>(std::lower_bound(ys.begin(), ys.end(), y) - ys.begin());
  };
  const size_t elements = 2 * ys.size() - 1;
  // How many boxes of the sweep's column hold each element, in a tree of
  // range additions whose root holds the least count: the column is covered
  // when that is above 0. Leaves past the elements count as covered.
  size_t size = 1;
  while (size < elements) size *= 2;
  std::vector<int32_t>& low = scratch.low;
  std::vector<int32_t>& add = scratch.add;
  low.assign(2 * size, 0);
  add.assign(2 * size, 0);
  for (size_t i = size + elements; i < 2 * size; ++i) low[i] = std::numeric_limits<int32_t>::max() / 2;
  for (size_t i = size - 1; i > 0; --i) low[i] = std::min(low[2 * i], low[2 * i + 1]);
  const auto refresh = [&](size_t i) {
    for (i /= 2; i > 0; i /= 2) low[i] = std::min(low[2 * i], low[2 * i + 1]) + add[i];
  };
  const auto apply = [&](const Box& b, int32_t delta) {
    // Open in y: from the stretch above y0 (or the first element when the
    // box reaches below 0) to the stretch below y1.
    const size_t lo = b.y0 < 0 ? 0 : 2 * index_of(b.y0) + 1;
    const size_t hi = b.y1 > dy ? elements - 1 : 2 * index_of(b.y1) - 1;
    if (lo > hi) return;
    size_t l = lo + size, r = hi + size;
    const size_t first = l, last = r;
    while (l <= r) {
      if (l % 2 == 1) {
        low[l] += delta;
        add[l] += delta;
        ++l;
      }
      if (r % 2 == 0) {
        low[r] += delta;
        add[r] += delta;
        --r;
      }
      l /= 2;
      r /= 2;
    }
    refresh(first);
    refresh(last);
  };
  std::vector<const Box*>& by_start = scratch.by_start;
  std::vector<const Box*>& by_end = scratch.by_end;
  by_start.clear();
  by_end.clear();
  for (const Box& b : boxes) {
    if (b.x0 < 0)
      apply(b, 1);
    else
      by_start.push_back(&b);
    if (b.x1 <= dx) by_end.push_back(&b);
  }
  std::sort(by_start.begin(), by_start.end(), [](const Box* a, const Box* b) { return a->x0 < b->x0; });
  std::sort(by_end.begin(), by_end.end(), [](const Box* a, const Box* b) { return a->x1 < b->x1; });
  // A point of the column at x that no box holds: down the tree along the
  // least counts to an element, then a y on it.
  const auto uncovered_at = [&](int64_t x) {
    if (witness == nullptr) return false;
    size_t i = 1;
    while (i < size) i = low[2 * i] <= low[2 * i + 1] ? 2 * i : 2 * i + 1;
    const size_t e = std::min(i - size, elements - 1);
    const int64_t y = e % 2 == 0 ? ys[e / 2] : ys[e / 2] + (ys[e / 2 + 1] - ys[e / 2]) / 2;
    *witness = {x, y};
    return false;
  };
  size_t next_start = 0, next_end = 0;
  for (size_t k = 0; k < xs.size(); ++k) {
    const int64_t c = xs[k];
    // The vertical line x = c: the boxes ending there do not hold it.
    for (; next_end < by_end.size() && by_end[next_end]->x1 == c; ++next_end) apply(*by_end[next_end], -1);
    if (low[1] <= 0) return uncovered_at(c);
    if (c == dx) break;
    // The open strip from c to the next line.
    for (; next_start < by_start.size() && by_start[next_start]->x0 == c; ++next_start)
      apply(*by_start[next_start], 1);
    if (low[1] <= 0) return uncovered_at(c + (xs[k + 1] - c) / 2);
  }
  return true;
}

namespace {

// Disks are looked for on a grid over the outline's box, and outlines with
// more vertices than this get none (each grid point measures every edge).
constexpr int kDiskGrid = 12;
constexpr size_t kMaxDiskVertices = 1024;
// How many grid disks per disk kept are moved uphill.
constexpr size_t kClimbingDisks = 3;
// A disk smaller than this finds room nearly everywhere.
constexpr int64_t kLeastDisk = kDiskSlack + 4;

// True when p lies inside the counter-clockwise simple ring (by its
// crossings; a point on the boundary may go either way, and is never asked:
// its distance to the boundary is 0).
bool inside_ring(const Path64& ring, const Point64& p) {
  bool inside = false;
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Point64& a = ring[i];
    const Point64& b = ring[j];
    if ((a.y > p.y) == (b.y > p.y)) continue;
    // Sign of the crossing's x minus p.x, exact: every factor is below 2^26.
    const int64_t side = (b.x - a.x) * (p.y - a.y) - (p.x - a.x) * (b.y - a.y);
    if ((side > 0) == (b.y > a.y)) inside = !inside;
  }
  return inside;
}

// Distance from p to the nearest edge of the ring.
double boundary_distance(const Path64& ring, const Point64& p) {
  double best = std::numeric_limits<double>::max();  // squared until the end
  const size_t n = ring.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const double ax = static_cast<double>(ring[j].x), ay = static_cast<double>(ring[j].y);
    const double ex = static_cast<double>(ring[i].x) - ax, ey = static_cast<double>(ring[i].y) - ay;
    const double px = static_cast<double>(p.x) - ax, py = static_cast<double>(p.y) - ay;
    const double length = ex * ex + ey * ey;
    const double t = length > 0 ? std::clamp((px * ex + py * ey) / length, 0.0, 1.0) : 0.0;
    const double qx = px - t * ex, qy = py - t * ey;
    best = std::min(best, qx * qx + qy * qy);
  }
  return std::sqrt(best);
}

// The disk at p, of a whole radius one unit short of the boundary (so that
// the rounding of the distance cannot take it outside); radius 0 outside.
InnerDisk disk_at(const Path64& ring, const Point64& p) {
  if (!inside_ring(ring, p)) return {p, 0};
  return {p, std::max<int64_t>(0, static_cast<int64_t>(std::floor(boundary_distance(ring, p))) - 1)};
}

}  // namespace

std::vector<InnerDisk> inner_disks(const Path64& outline, size_t keep) {
  const size_t n = outline.size();
  if (n < 3 || n > kMaxDiskVertices || keep == 0) return {};
  for (const Point64& p : outline)
    if (p.x < -kPolygonCoordinateLimit || p.x > kPolygonCoordinateLimit ||
        p.y < -kPolygonCoordinateLimit || p.y > kPolygonCoordinateLimit)
      return {};
  const int sign = area_sign(outline);
  if (sign == 0) return {};
  Path64 ring = outline;
  if (sign < 0) std::reverse(ring.begin(), ring.end());
  if (!fills_once(ring)) return {};
  int64_t x0 = ring[0].x, y0 = ring[0].y, x1 = ring[0].x, y1 = ring[0].y;
  for (const Point64& p : ring) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  std::vector<InnerDisk> found;
  for (int i = 1; i < kDiskGrid; ++i)
    for (int j = 1; j < kDiskGrid; ++j) {
      const InnerDisk d = disk_at(ring, {x0 + (x1 - x0) * i / kDiskGrid, y0 + (y1 - y0) * j / kDiskGrid});
      if (d.radius >= kLeastDisk) found.push_back(d);
    }
  // The largest grid disks moved uphill, by halving steps, to where they
  // grow most (down to a step of a few units: a disk loses no more).
  std::stable_sort(found.begin(), found.end(),
                   [](const InnerDisk& a, const InnerDisk& b) { return a.radius > b.radius; });
  if (found.size() > kClimbingDisks * keep) found.resize(kClimbingDisks * keep);
  const int64_t cell = std::max<int64_t>(1, std::max(x1 - x0, y1 - y0) / kDiskGrid);
  const int64_t finest = std::max<int64_t>(1, cell / 16);
  for (InnerDisk& d : found)
    for (int64_t step = cell / 2; step >= finest; step /= 2)
      for (bool moved = true; moved;) {
        moved = false;
        for (const Point64 dir : {Point64{1, 0}, Point64{-1, 0}, Point64{0, 1}, Point64{0, -1}}) {
          const InnerDisk e = disk_at(ring, {d.centre.x + dir.x * step, d.centre.y + dir.y * step});
          if (e.radius > d.radius) {
            d = e;
            moved = true;
          }
        }
      }
  std::stable_sort(found.begin(), found.end(),
                   [](const InnerDisk& a, const InnerDisk& b) { return a.radius > b.radius; });
  std::vector<InnerDisk> out;
  for (const InnerDisk& d : found) {
    const bool apart = std::all_of(out.begin(), out.end(), [&](const InnerDisk& e) {
      const double gap = std::hypot(static_cast<double>(d.centre.x - e.centre.x),
                                    static_cast<double>(d.centre.y - e.centre.y));
      return gap >= 0.8 * static_cast<double>(d.radius + e.radius);
    });
    if (!apart) continue;
    out.push_back(d);
    if (out.size() == keep) break;
  }
  return out;
}

namespace {

constexpr int64_t kBlock = 8;  // nodes across a block of the grid
constexpr float kFar = std::numeric_limits<float>::infinity();

// Distance from p to the segment a-b.
double segment_distance(double px, double py, const Point64& a, const Point64& b) {
  const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
  const double ex = static_cast<double>(b.x) - ax, ey = static_cast<double>(b.y) - ay;
  const double qx = px - ax, qy = py - ay;
  const double length = ex * ex + ey * ey;
  const double t = length > 0 ? std::clamp((qx * ex + qy * ey) / length, 0.0, 1.0) : 0.0;
  return std::hypot(qx - t * ex, qy - t * ey);
}

}  // namespace

ClearanceGrid clearance_grid(int64_t sheet_width, int64_t sheet_height, int64_t step,
                             int64_t reach) {
  ClearanceGrid grid;
  grid.step = std::max<int64_t>(1, step);
  grid.reach = std::max<int64_t>(0, reach);
  grid.columns = ceil_div(std::max<int64_t>(0, sheet_width), grid.step) + 1;
  grid.rows = ceil_div(std::max<int64_t>(0, sheet_height), grid.step) + 1;
  grid.clearance.assign(static_cast<size_t>(grid.columns * grid.rows), kFar);
  grid.block_columns = ceil_div(grid.columns, kBlock);
  grid.block_most.assign(static_cast<size_t>(grid.block_columns * ceil_div(grid.rows, kBlock)), kFar);
  return grid;
}

void add_outline(ClearanceGrid& grid, const Path64& outline) {
  const size_t n = outline.size();
  if (n == 0) return;
  int64_t x0 = outline[0].x, y0 = outline[0].y, x1 = outline[0].x, y1 = outline[0].y;
  for (const Point64& p : outline) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  const int64_t g = grid.step;
  const int64_t i0 = std::max<int64_t>(0, floor_div(x0 - grid.reach, g));
  const int64_t i1 = std::min(grid.columns - 1, ceil_div(x1 + grid.reach, g));
  const int64_t j0 = std::max<int64_t>(0, floor_div(y0 - grid.reach, g));
  const int64_t j1 = std::min(grid.rows - 1, ceil_div(y1 + grid.reach, g));
  if (i0 > i1 || j0 > j1) return;
  // The window's values with a border of two nodes, which the sweeps
  // read but never lower.
  const int64_t w = i1 - i0 + 5, h = j1 - j0 + 5;
  std::vector<float> local(static_cast<size_t>(w * h), kFar);
  const auto at = [&](int64_t i, int64_t j) -> float& {
    return local[static_cast<size_t>((j - j0 + 2) * w + (i - i0 + 2))];
  };
  // The nodes the outline winds around (non-zero) are taken: distance 0.
  std::vector<std::pair<double, int>> crossings;
  for (int64_t j = std::max(j0, ceil_div(y0, g)); j <= std::min(j1, floor_div(y1, g)); ++j) {
    const int64_t y = j * g;
    crossings.clear();
    for (size_t k = 0; k < n; ++k) {
      const Point64& a = outline[k];
      const Point64& b = outline[(k + 1) % n];
      if ((a.y <= y) == (b.y <= y)) continue;
      const double t = static_cast<double>(y - a.y) / static_cast<double>(b.y - a.y);
      crossings.push_back({static_cast<double>(a.x) + t * static_cast<double>(b.x - a.x), b.y > a.y ? 1 : -1});
    }
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (size_t k = 0; k + 1 < crossings.size(); ++k) {
      winding += crossings[k].second;
      if (winding == 0) continue;
      const auto from = static_cast<int64_t>(std::ceil(crossings[k].first / static_cast<double>(g)));
      const auto to = static_cast<int64_t>(std::floor(crossings[k + 1].first / static_cast<double>(g)));
      for (int64_t i = std::max(i0, from); i <= std::min(i1, to); ++i) at(i, j) = 0;
    }
  }
  // The nodes around each edge get their distance to it, every step along.
  for (size_t k = 0; k < n; ++k) {
    const Point64& a = outline[k];
    const Point64& b = outline[(k + 1) % n];
    const double length = std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
    const auto samples = static_cast<int64_t>(std::ceil(length / static_cast<double>(g)));
    for (int64_t s = 0; s <= samples; ++s) {
      const double f = samples > 0 ? static_cast<double>(s) / static_cast<double>(samples) : 0.0;
      const double px = static_cast<double>(a.x) + f * static_cast<double>(b.x - a.x);
      const double py = static_cast<double>(a.y) + f * static_cast<double>(b.y - a.y);
      const auto fi = static_cast<int64_t>(std::floor(px / static_cast<double>(g)));
      const auto fj = static_cast<int64_t>(std::floor(py / static_cast<double>(g)));
      for (int64_t i = fi; i <= fi + 1; ++i)
        for (int64_t j = fj; j <= fj + 1; ++j) {
          if (i < i0 || i > i1 || j < j0 || j > j1) continue;
          const double d = segment_distance(static_cast<double>(i * g), static_cast<double>(j * g), a, b);
          float& v = at(i, j);
          v = std::min(v, static_cast<float>(d));
        }
    }
  }
  // From there along paths of the grid (steps to the eight neighbours), in
  // two sweeps: each value is the length of a path to a point of the
  // outline, never below the distance. The steps are rounded up to stay at
  // least their length.
  const float s1 = std::nextafter(static_cast<float>(g), kFar);
  const float s2 = std::nextafter(static_cast<float>(static_cast<double>(g) * std::sqrt(2.0)), kFar);
  // Each row takes the rows before it (in the sweep's direction) first,
  // node by node, then its own neighbour along the row, in order.
  const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(w);
  struct Move {
    std::ptrdiff_t offset;
    float length;
  };
  const Move moves[] = {{-row - 1, s2}, {-row, s1}, {-row + 1, s2}};
  const auto count = static_cast<std::ptrdiff_t>(i1 - i0 + 1);
  for (int64_t j = j0; j <= j1; ++j) {
    float* const v = &at(i0, j);
    for (const Move& m : moves)
      for (std::ptrdiff_t i = 0; i < count; ++i) v[i] = std::min(v[i], v[i + m.offset] + m.length);
    for (std::ptrdiff_t i = 1; i < count; ++i) v[i] = std::min(v[i], v[i - 1] + s1);
  }
  for (int64_t j = j1; j >= j0; --j) {
    float* const v = &at(i0, j);
    for (const Move& m : moves)
      for (std::ptrdiff_t i = 0; i < count; ++i) v[i] = std::min(v[i], v[i - m.offset] + m.length);
    for (std::ptrdiff_t i = count - 2; i >= 0; --i) v[i] = std::min(v[i], v[i + 1] + s1);
  }
  for (int64_t j = j0; j <= j1; ++j)
    for (int64_t i = i0; i <= i1; ++i) {
      float& v = grid.clearance[static_cast<size_t>(j * grid.columns + i)];
      v = std::min(v, at(i, j));
    }
  for (int64_t bj = j0 / kBlock; bj <= j1 / kBlock; ++bj)
    for (int64_t bi = i0 / kBlock; bi <= i1 / kBlock; ++bi) {
      float most = 0;
      for (int64_t j = bj * kBlock; j < std::min(grid.rows, (bj + 1) * kBlock); ++j)
        for (int64_t i = bi * kBlock; i < std::min(grid.columns, (bi + 1) * kBlock); ++i)
          most = std::max(most, grid.clearance[static_cast<size_t>(j * grid.columns + i)]);
      grid.block_most[static_cast<size_t>(bj * grid.block_columns + bi)] = most;
    }
}

std::vector<Box> translations_with_clearance(const ClearanceGrid& grid,
                                             const std::vector<InnerDisk>& disks, int64_t dx,
                                             int64_t dy) {
  const std::vector<Box> anywhere{{0, 0, dx, dy}};
  if (disks.empty() || dx <= 0 || dy <= 0) return anywhere;
  const int64_t g = grid.step;
  const double gd = static_cast<double>(g);
  // The node nearest to a point lies within g / sqrt 2 of it, and the node
  // nearest to a point within g / 2 of another within g * sqrt 2.
  const auto threshold = [&](size_t k) {
    return static_cast<double>(disks[k].radius - kDiskSlack) - 2 - (k == 0 ? gd / std::sqrt(2.0) : gd * std::sqrt(2.0));
  };
  const double first = threshold(0);
  if (first <= 0) return anywhere;
  const Point64 c0 = disks[0].centre;
  struct Other {
    int64_t ox, oy;  // from the first disk's centre
    float least;
  };
  std::vector<Other> others;
  for (size_t k = 1; k < disks.size(); ++k)
    if (threshold(k) > 0)
      others.push_back({disks[k].centre.x - c0.x, disks[k].centre.y - c0.y, static_cast<float>(threshold(k))});
  const auto first_least = static_cast<float>(first);
  const auto value = [&](int64_t i, int64_t j) {
    return grid.clearance[static_cast<size_t>(j * grid.columns + i)];
  };
  // The first disk's centre lies within the translations moved by it, and
  // near a node of enough clearance.
  const int64_t ia = std::max<int64_t>(0, ceil_div(c0.x - g, g));
  const int64_t ib = std::min(grid.columns - 1, floor_div(c0.x + dx + g, g));
  const int64_t ja = std::max<int64_t>(0, ceil_div(c0.y - g, g));
  const int64_t jb = std::min(grid.rows - 1, floor_div(c0.y + dy + g, g));
  const int64_t half = g / 2 + 2;
  std::vector<Box> out;
  std::vector<int64_t> open_blocks;
  for (int64_t bj = ja / kBlock; bj <= jb / kBlock; ++bj) {
    open_blocks.clear();
    for (int64_t bi = ia / kBlock; bi <= ib / kBlock; ++bi)
      if (grid.block_most[static_cast<size_t>(bj * grid.block_columns + bi)] >= first_least)
        open_blocks.push_back(bi);
    if (open_blocks.empty()) continue;
    for (int64_t j = std::max(ja, bj * kBlock); j <= std::min(jb, bj * kBlock + kBlock - 1); ++j) {
      const int64_t ty = j * g - c0.y;
      const int64_t y0 = std::max<int64_t>(0, ty - half), y1 = std::min(dy, ty + half);
      if (y0 > y1) continue;
      bool run = false;
      int64_t last_i = -2;
      for (const int64_t bi : open_blocks)
        for (int64_t i = std::max(ia, bi * kBlock); i <= std::min(ib, bi * kBlock + kBlock - 1); ++i) {
          if (value(i, j) < first_least) continue;
          const int64_t tx = i * g - c0.x;
          bool clear = true;
          for (const Other& o : others) {
            const int64_t ni = std::clamp<int64_t>(floor_div(tx + c0.x + o.ox + g / 2, g), 0, grid.columns - 1);
            const int64_t nj = std::clamp<int64_t>(floor_div(ty + c0.y + o.oy + g / 2, g), 0, grid.rows - 1);
            if (value(ni, nj) < o.least) {
              clear = false;
              break;
            }
          }
          if (!clear) continue;
          const int64_t x0 = std::max<int64_t>(0, tx - half), x1 = std::min(dx, tx + half);
          if (x0 > x1) continue;
          if (run && last_i == i - 1) {
            out.back().x1 = x1;
          } else {
            out.push_back({x0, y0, x1, y1});
            run = true;
          }
          last_i = i;
        }
    }
  }
  // Boxes of no width (a translation on the rectangle's border) keep one
  // unit, inwards.
  for (Box& b : out) {
    if (b.x0 == b.x1) b.x0 == 0 ? ++b.x1 : --b.x0;
    if (b.y0 == b.y1) b.y0 == 0 ? ++b.y1 : --b.y0;
  }
  return out;
}

}  // namespace mt
