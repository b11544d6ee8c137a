// Rectangles inside part outlines, and the test that the boxes of surely
// overlapping translations cover a placement rectangle: the proof that a
// sheet is full for a part before any no-fit polygon is computed for it.
#include "nest/full_sheet.h"

#include <algorithm>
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

}  // namespace mt
