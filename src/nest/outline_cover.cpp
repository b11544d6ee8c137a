// Covering outlines for parts that cross themselves or have very many
// vertices, made once when a nest context is created.
#include "nest/outline_cover.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#include "frame/checked_int.h"
#include "nest/nfp.h"
#include "nest/nfp_outline.h"

namespace mt {

namespace {

// The larger side of the ring's extent.
int64_t extent_side(const Path64& ring) {
  if (ring.empty()) return 0;
  int64_t min_x = ring[0].x, max_x = min_x, min_y = ring[0].y, max_y = min_y;
  for (const Point64& p : ring) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  return std::max(max_x - min_x, max_y - min_y);
}

}  // namespace

int64_t cover_tolerance(const Path64& ring) {
  const int64_t side = extent_side(ring);
  return std::max<int64_t>(2, side / 10000 + (side % 10000 != 0 ? 1 : 0));
}

namespace {

bool lex_less(Point64 p, Point64 q) { return p.x < q.x || (p.x == q.x && p.y < q.y); }

// Why a vertex keeps a chord from replacing the run it lies in, worst first:
// it lies outside the chord (the chord would cut into the part), beyond one
// of its ends, or too far inside it.
enum class Blocks { none, too_deep, beyond_end, outside };

}  // namespace

Path64 simplify_outward(const Path64& ring, int64_t tolerance) {
  const size_t n = ring.size();
  if (n < 4 || tolerance <= 0) return ring;
  // The lowest and the highest vertex (x, then y) are corners of the convex
  // hull, which every covering keeps; the ring runs from one to the other
  // and back, and each run is split where a chord cannot replace it.
  const size_t s = static_cast<size_t>(std::min_element(ring.begin(), ring.end(), lex_less) - ring.begin());
  const size_t e = static_cast<size_t>(std::max_element(ring.begin(), ring.end(), lex_less) - ring.begin());
  const auto at = [&](size_t k) -> const Point64& { return ring[(s + k) % n]; };
  std::vector<char> keep(n + 1, 0);
  const size_t mid = (e + n - s) % n;
  keep[0] = keep[mid] = keep[n] = 1;
  struct Run {
    size_t from, to;
  };
  std::vector<Run> runs{{0, mid}, {mid, n}};
  while (!runs.empty()) {
    const Run run = runs.back();
    runs.pop_back();
    if (run.to - run.from < 2) continue;
    const Point64 p = at(run.from);
    const Point64 d = edge(p, at(run.to));
    const int64_t len2 = dot(d, d);
    const Int128 limit = wide_mul(tolerance * tolerance, len2);
    Blocks worst = Blocks::none;
    int64_t worst_amount = 0;
    size_t split = 0;
    for (size_t k = run.from + 1; k < run.to; ++k) {
      const Point64 v = edge(p, at(k));
      const int64_t c = cross(d, v);  // > 0: on the part's side of the chord
      const int64_t along = dot(d, v);
      Blocks why = Blocks::none;
      int64_t amount = 0;
      if (c < 0) {
        why = Blocks::outside;
        amount = -c;
      } else if (along < 0 || along > len2) {
        why = Blocks::beyond_end;
        amount = along < 0 ? -along : along - len2;
      } else if (wide_mul(c, c) > limit) {
        why = Blocks::too_deep;
        amount = c;
      }
      if (why > worst || (why == worst && why != Blocks::none && amount > worst_amount)) {
        worst = why;
        worst_amount = amount;
        split = k;
      }
    }
    if (worst == Blocks::none) continue;  // the chord replaces the run
    keep[split] = 1;
    runs.push_back({run.from, split});
    runs.push_back({split, run.to});
  }
  Path64 out;
  for (size_t k = 0; k < n; ++k)
    if (keep[k]) out.push_back(at(k));
  return out;
}

namespace {

// Joins pieces of a union that touch at a common vertex into one ring that
// runs round each in turn, passing the common vertex twice: the ring then
// covers their region once. Pieces that touch no other stay apart.
std::vector<Path64> join_touching(std::vector<Path64> pieces) {
  for (bool joined = true; joined && pieces.size() > 1;) {
    joined = false;
    std::vector<std::pair<Point64, size_t>> corners;  // vertex, piece
    for (size_t k = 0; k < pieces.size(); ++k)
      for (const Point64& v : pieces[k]) corners.emplace_back(v, k);
    std::sort(corners.begin(), corners.end(), [](const auto& a, const auto& b) {
      return lex_less(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    for (size_t k = 0; k + 1 < corners.size() && !joined; ++k) {
      if (corners[k].first != corners[k + 1].first || corners[k].second == corners[k + 1].second)
        continue;
      const Point64 v = corners[k].first;
      Path64& p = pieces[corners[k].second];
      Path64 q = std::move(pieces[corners[k + 1].second]);
      const auto i = std::find(p.begin(), p.end(), v);
      const auto j = std::find(q.begin(), q.end(), v);
      std::rotate(q.begin(), j + 1, q.end());  // q now ends at v
      p.insert(i + 1, q.begin(), q.end());
      pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(corners[k + 1].second));
      joined = true;
    }
  }
  return pieces;
}

// Whether the closed segments a-b and c-d meet.
bool segments_meet(Point64 a, Point64 b, Point64 c, Point64 d) {
  const auto side = [](Point64 p, Point64 q, Point64 r) {
    const int64_t v = cross(edge(p, q), edge(p, r));
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
  };
  const auto within = [](Point64 p, Point64 q, Point64 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  const int o1 = side(a, b, c), o2 = side(a, b, d), o3 = side(c, d, a), o4 = side(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return true;
  return (o1 == 0 && within(a, b, c)) || (o2 == 0 && within(a, b, d)) || (o3 == 0 && within(c, d, a)) ||
         (o4 == 0 && within(c, d, b));
}

// Whether the pass at i may be cut off by the chord between its
// neighbours: the vertex lies on the ring's inner side of the chord, and
// the chord meets no edge of the ring but at its own two ends, so the
// triangle it adds holds nothing of the ring.
int64_t cut_gain(const Path64& ring, size_t i) {
  const size_t n = ring.size();
  const size_t before = (i + n - 1) % n, after = (i + 1) % n;
  const Point64 a = ring[before], b = ring[after];
  const int64_t twice_area = cross(edge(a, b), edge(a, ring[i]));
  if (twice_area <= 0 || a == b) return 0;
  for (size_t k = 0; k < n; ++k) {
    const size_t next = (k + 1) % n;
    if (k == before || k == i) continue;  // the two edges the chord replaces
    const Point64 s = ring[k], t = ring[next];
    // Edges from an end of the chord may touch it there, and only there.
    if (s == a || s == b || t == a || t == b) {
      const Point64 far = (s == a || s == b) ? t : s;
      const Point64 end = (s == a || s == b) ? s : t;
      if (cross(edge(a, b), edge(end, far)) == 0 && dot(edge(a, b), edge(end, far)) * (end == a ? 1 : -1) > 0)
        return 0;  // along the chord
      if (far != a && far != b && cross(edge(a, b), edge(a, far)) == 0 &&
          std::min(a.x, b.x) <= far.x && far.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= far.y &&
          far.y <= std::max(a.y, b.y))
        return 0;
      continue;
    }
    if (segments_meet(a, b, s, t)) return 0;
  }
  return twice_area;
}

// The ring with its loops that run clockwise between two passes through one
// vertex (holes that touch the boundary there) dropped, and passes through
// vertices it passes more than once cut off by chords that run outside
// them (cut_gain), one at a time, the smaller triangle of the two passes
// first: each triangle fills the gap where two pieces of the region touch.
// The result covers the ring's region whenever it is simple. Rings of many vertices passing many vertices twice are left
// as they are (the work grows with the product).
Path64 bridge_touching(Path64 ring) {
  constexpr size_t kWorkLimit = size_t{1} << 24;
  for (bool progress = true; progress;) {
    progress = false;
    std::vector<std::pair<Point64, size_t>> order;
    for (size_t i = 0; i < ring.size(); ++i) order.emplace_back(ring[i], i);
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
      return lex_less(a.first, b.first) || (a.first == b.first && a.second < b.second);
    });
    // A hole that touches the boundary at a vertex is a loop of the ring
    // between two passes through it that runs clockwise: it goes, and its
    // hole is filled.
    bool dropped = false;
    for (size_t k = 0; k + 1 < order.size() && !dropped; ++k) {
      if (order[k].first != order[k + 1].first) continue;
      const auto i = static_cast<std::ptrdiff_t>(order[k].second);
      const auto j = static_cast<std::ptrdiff_t>(order[k + 1].second);
      const Path64 loop(ring.begin() + i, ring.begin() + j);
      if (area_sign(loop) < 0) {
        ring.erase(ring.begin() + i, ring.begin() + j);
        dropped = true;
      } else {
        Path64 rest(ring.begin() + j, ring.end());
        rest.insert(rest.end(), ring.begin(), ring.begin() + i);
        if (area_sign(rest) < 0) {
          ring = loop;
          dropped = true;
        }
      }
    }
    if (dropped) {
      progress = true;
      continue;
    }
    size_t repeats = 0;
    size_t best = ring.size();
    int64_t best_gain = 0;
    for (size_t k = 0; k + 1 < order.size(); ++k) {
      if (order[k].first != order[k + 1].first) continue;
      ++repeats;
      if (repeats * ring.size() > kWorkLimit) return ring;
      for (const size_t i : {order[k].second, order[k + 1].second}) {
        const int64_t gain = cut_gain(ring, i);
        if (gain > 0 && (best_gain == 0 || gain < best_gain)) {
          best = i;
          best_gain = gain;
        }
      }
    }
    if (best < ring.size()) {
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(best));
      progress = true;
    }
  }
  return ring;
}

}  // namespace

Path64 covered_region(const Path64& outline) {
  std::vector<Path64> outer;
  for (const Path64& path : Union({outline}))
    if (area_sign(path) > 0) outer.push_back(prepare_outline(path));
  if (outer.empty()) return {};
  outer = join_touching(std::move(outer));
  if (outer.size() == 1 && outer[0].size() >= 3) {
    if (is_simple(outer[0])) return outer[0];
    Path64 apart = bridge_touching(outer[0]);
    if (apart.size() >= 3 && is_simple(apart)) return apart;
    // A ring through a vertex twice: the no-fit polygon methods take it as
    // long as it covers its region once and crosses nowhere.
    if (prepare(outer[0]).fills_once) return outer[0];
  }
  std::vector<Point64> points;
  for (const Path64& path : outer) points.insert(points.end(), path.begin(), path.end());
  return convex_hull(std::move(points));
}

namespace {

// Exact order of directions by angle from +x, counter-clockwise.
int half_turn(Point64 d) { return d.y > 0 || (d.y == 0 && d.x > 0) ? 0 : 1; }

bool angle_less(Point64 u, Point64 v) {
  const int hu = half_turn(u), hv = half_turn(v);
  return hu != hv ? hu < hv : cross(u, v) > 0;
}

// The segments edge(p) + vertex(q) of the reduced convolution: for each
// vertex of q that turns left, the edges of p whose direction lies in its
// turn, ends included.
size_t one_pass(const Path64& p, const Path64& q) {
  const size_t n = p.size(), m = q.size();
  std::vector<Point64> directions(n);
  for (size_t i = 0; i < n; ++i) directions[i] = edge(p[i], p[(i + 1) % n]);
  std::sort(directions.begin(), directions.end(), angle_less);
  size_t count = 0;
  for (size_t j = 0; j < m; ++j) {
    const Point64 in = edge(q[(j + m - 1) % m], q[j]);
    const Point64 out = edge(q[j], q[(j + 1) % m]);
    if (cross(in, out) <= 0) continue;
    // A left turn of less than half a turn: the directions from `in` round
    // to `out`, which may pass +x.
    const auto first = std::lower_bound(directions.begin(), directions.end(), in, angle_less);
    const auto last = std::upper_bound(directions.begin(), directions.end(), out, angle_less);
    if (!angle_less(out, in))
      count += static_cast<size_t>(last - first);
    else
      count += static_cast<size_t>((directions.end() - first) + (last - directions.begin()));
  }
  return count;
}

}  // namespace

size_t reduced_convolution_size(const Path64& a, const Path64& c) {
  if (a.size() < 3 || c.size() < 3) return 0;
  return one_pass(a, c) + one_pass(c, a);
}

namespace {

// What cover_outlines knows of one part while it works.
struct Cover {
  Path64 exact;        // the prepared ring the covering starts from
  Path64 ring;         // the covering so far
  int64_t tolerance = 0;
  bool simple = false;  // exact is simple: chords over it keep covering it
  bool convex = false;
  bool hull = false;   // ring is the convex hull: nothing coarser
  bool changed = false;
};

bool in_range(const Path64& outline) {
  return std::all_of(outline.begin(), outline.end(), [](const Point64& p) {
    return p.x >= -kPolygonCoordinateLimit && p.x <= kPolygonCoordinateLimit &&
           p.y >= -kPolygonCoordinateLimit && p.y <= kPolygonCoordinateLimit;
  });
}

Path64 negated(Path64 p) {
  for (Point64& q : p) q = {-q.x, -q.y};
  return p;
}

// The next coarser covering of c: four times the tolerance, or the hull
// once the tolerance passes the ring's extent or the chords stop being
// simple.
void coarsen(Cover& c) {
  const int64_t side = extent_side(c.exact);
  c.changed = true;
  while (c.simple) {
    c.tolerance = 4 * std::max<int64_t>(c.tolerance, 1);
    if (c.tolerance >= side) break;
    Path64 ring = simplify_outward(c.exact, c.tolerance);
    if (ring.size() >= c.ring.size() || !is_simple(ring)) continue;
    c.ring = std::move(ring);
    c.convex = is_convex(c.ring);
    return;
  }
  c.ring = convex_hull(c.exact);
  c.convex = true;
  c.hull = true;
}

// Whether the reduced convolution of a and -b stays within the limit the
// no-fit polygon methods take; a cheap bound settles most pairs.
bool pair_fits(const Cover& a, const Cover& b) {
  if (a.convex && b.convex) return true;
  const size_t na = a.ring.size(), nb = b.ring.size();
  if (na < 3 || nb < 3 || na + nb < kOuterFaceMinEdges) return true;
  if (na <= kNfpPairLimit / (2 * nb)) return true;
  // A ring through a vertex twice takes the full convolution, of up to
  // twice n x m segments.
  if (!(a.simple || a.hull) || !(b.simple || b.hull)) return false;
  return reduced_convolution_size(a.ring, negated(b.ring)) <= kNfpPairLimit;
}

}  // namespace

void cover_outlines(NestContext& context) {
  std::vector<Cover> covers(context.parts.size());
  for (size_t i = 0; i < context.parts.size(); ++i) {
    const Path64& outline = context.parts[i].outline;
    Cover& c = covers[i];
    // Outlines beyond the polygon range are left for the nesting calls to
    // refuse.
    if (outline.size() < 3 || !in_range(outline)) continue;
    bool spiked = false;
    c.exact = prepare_outline(outline, &spiked);
    if (c.exact.size() < 3) {
      // Without area the outline is swept along its boundary, n x m; a
      // long one is covered by its hull, or the segment it lies on.
      c.exact.clear();
      if (outline.size() < kCoverMinVertices) continue;
      c.ring = convex_hull(outline);
      if (c.ring.size() < 3)
        c.ring = {*std::min_element(outline.begin(), outline.end(), lex_less),
                  *std::max_element(outline.begin(), outline.end(), lex_less)};
      c.convex = c.ring.size() >= 3;
      c.hull = c.changed = true;
      continue;
    }
    c.simple = !spiked && is_simple(c.exact);
    if (!c.simple) {
      c.exact = covered_region(outline);
      c.changed = true;
      if (c.exact.size() < 3) {
        c.exact.clear();
        c.changed = false;
        continue;
      }
      c.simple = is_simple(c.exact);
    }
    c.ring = c.exact;
    c.convex = is_convex(c.ring);
    if (c.ring.size() >= kCoverMinVertices && c.simple && !c.convex) {
      c.tolerance = cover_tolerance(c.exact);
      Path64 ring = simplify_outward(c.exact, c.tolerance);
      if (ring.size() < c.ring.size() && is_simple(ring)) {
        c.ring = std::move(ring);
        c.convex = is_convex(c.ring);
        c.changed = true;
      }
    }
  }
  // Coarser coverings until every pair fits: each step makes one part
  // coarser, and a pair of hulls always fits.
  for (bool again = true; again;) {
    again = false;
    for (size_t a = 0; a < covers.size(); ++a)
      for (size_t b = a; b < covers.size(); ++b) {
        while (!pair_fits(covers[a], covers[b])) {
          const bool a_coarser = !covers[a].hull && (covers[b].hull || covers[a].ring.size() >= covers[b].ring.size());
          Cover& coarser = a_coarser ? covers[a] : covers[b];
          if (coarser.hull) break;
          coarsen(coarser);
          again = true;
        }
      }
  }
  for (size_t i = 0; i < covers.size(); ++i) {
    if (!covers[i].changed) continue;
    NestPart& part = context.parts[i];
    part.outline = std::move(covers[i].ring);
    part.extent = outline_extent(part.outline, part.width, part.height);
  }
}

}  // namespace mt
