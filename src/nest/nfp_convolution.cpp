// Minkowski sums of non-convex polygons by convolution: the boundary of the
// sum lies on the segments (edge of one) + (vertex of the other) where the
// vertex's turn passes the edge's direction, and their non-zero fill is the
// sum. The number of such segments is what the sum's boundary needs in the
// common cases (a convex partner gives about n + m of them), not n x m.
#include "nest/nfp_convolution.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "nest/nfp_outline.h"

namespace mt {

namespace {

struct Turn {
  Point64 in, out;
  bool left;  // counter-clockwise turn: a convex vertex
};

std::vector<Turn> turns_of(const Path64& p) {
  const size_t n = p.size();
  std::vector<Turn> turns(n);
  for (size_t i = 0; i < n; ++i) {
    const Point64 in = edge(p[(i + n - 1) % n], p[i]);
    const Point64 out = edge(p[i], p[(i + 1) % n]);
    turns[i] = {in, out, cross(in, out) > 0};
  }
  return turns;
}

// Whether the turn sweeps direction g, strictly between its ends.
bool strictly_within(const Turn& t, Point64 g) {
  if (t.left) return cross(t.in, g) > 0 && cross(g, t.out) > 0;
  return cross(t.in, g) < 0 && cross(g, t.out) < 0;
}

// A turn of a sweeping a direction g of c. With a's directions turned a
// little counter-clockwise, a left turn leaves g = in behind and reaches
// g = out; a right turn passes g = in at once and stops short of g = out.
bool a_turn_sweeps(const Turn& t, Point64 g) {
  if (strictly_within(t, g)) return true;
  return t.left ? same_direction(g, t.out) : same_direction(g, t.in);
}

// A turn of c sweeping a direction d of a (turned a little
// counter-clockwise): a left turn takes d = in and not d = out; a right turn
// takes d = out and not d = in.
bool c_turn_sweeps(const Turn& t, Point64 d) {
  if (strictly_within(t, d)) return true;
  return t.left ? same_direction(d, t.in) : same_direction(d, t.out);
}

struct Segment {
  uint64_t from, to;  // nodes: index of a's vertex * size of c + index of c's vertex
};

}  // namespace

Paths64 convolution_cycles(const Path64& a, const Path64& c, size_t limit) {
  const size_t n = a.size(), m = c.size();
  if (n < 3 || m < 3) return {};
  const std::vector<Turn> ta = turns_of(a), tc = turns_of(c);
  const auto node = [m](size_t i, size_t j) { return static_cast<uint64_t>(i) * m + j; };
  std::vector<Segment> segments;
  segments.reserve(2 * (n + m));
  const auto add = [&segments, limit](uint64_t from, uint64_t to, bool forward) {
    if (segments.size() >= limit) throw std::length_error("convolution too large");
    segments.push_back(forward ? Segment{from, to} : Segment{to, from});
  };
  // Edges of c at a's vertices, then edges of a at c's vertices.
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < m; ++j)
      if (a_turn_sweeps(ta[i], tc[(j + 1) % m].in))
        add(node(i, j), node(i, (j + 1) % m), ta[i].left);
  for (size_t j = 0; j < m; ++j)
    for (size_t i = 0; i < n; ++i)
      if (c_turn_sweeps(tc[j], ta[(i + 1) % n].in))
        add(node(i, j), node((i + 1) % n, j), tc[j].left);

  // Chain the segments into closed walks: every node has as many segments
  // leaving as arriving, so a walk from an unused segment returns to where
  // it started.
  std::sort(segments.begin(), segments.end(),
            [](const Segment& x, const Segment& y) { return x.from < y.from; });
  std::vector<uint8_t> used(segments.size(), 0);
  std::vector<size_t> cursor(segments.size());  // next candidate, kept at each run's first index
  for (size_t k = 0; k < segments.size(); ++k)
    cursor[k] = k > 0 && segments[k - 1].from == segments[k].from ? 0 : k;
  const auto first_of = [&segments](uint64_t from) {
    return static_cast<size_t>(
        std::lower_bound(segments.begin(), segments.end(), from,
                         [](const Segment& s, uint64_t v) { return s.from < v; }) -
        segments.begin());
  };
  const auto point = [&](uint64_t v) {
    const Point64& p = a[static_cast<size_t>(v / m)];
    const Point64& q = c[static_cast<size_t>(v % m)];
    return Point64{p.x + q.x, p.y + q.y};
  };
  Paths64 cycles;
  for (size_t start = 0; start < segments.size(); ++start) {
    if (used[start]) continue;
    Path64& cycle = cycles.emplace_back();
    const uint64_t origin = segments[start].from;
    size_t k = start;
    for (;;) {
      used[k] = 1;
      cycle.push_back(point(segments[k].from));
      const uint64_t at = segments[k].to;
      if (at == origin) break;
      const size_t first = first_of(at);
      size_t next = first < segments.size() && segments[first].from == at ? cursor[first] : first;
      while (next < segments.size() && segments[next].from == at && used[next]) ++next;
      if (next >= segments.size() || segments[next].from != at) return {};
      cursor[first] = next + 1;
      k = next;
    }
  }
  return cycles;
}

}  // namespace mt
