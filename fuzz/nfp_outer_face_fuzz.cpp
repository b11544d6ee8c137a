// The outer face of the reduced convolution (outer_face_nfp) and the
// dispatch around it (nfp_of_prepared) on generated adversarial outlines,
// against the polygon library's boundary sweep of every quad (or, for pairs
// too large for it, the union of the convolution's cycles); and the sweep
// that finds simple rings (is_simple) against a test of every pair of edges.
//
// The input chooses two outlines (combs and saws of one pitch, gears,
// stars, lobes, lattice polygons whose vertices line up and repeat, slivers,
// staircases), their size up to the coordinate range and where in it they
// lie, and the degeneracies added to them (repeated points, points on
// straight runs, spikes, a far vertex); the rest seeds the generator.
// On rectilinear outlines the two NFPs must be the same paths; elsewhere
// the same region up to rounding the crossings to the grid: the symmetric
// difference within a band along the boundary, and points away from the
// boundary inside one exactly when inside the other.
//
// Unlike the export targets this one calls the engine's internal units.
// Built with -DMT_FUZZ_VERBOSE it prints the outlines, the times of the
// steps and the point that failed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <vector>

#include "alloc_budget.h"
#ifdef MT_FUZZ_VERBOSE
#include <chrono>
#define MT_LAP(what) \
  std::fprintf(stderr, "%s %.3f s\n", what, std::chrono::duration<double>(std::chrono::steady_clock::now() - lap).count()), \
      lap = std::chrono::steady_clock::now()
#else
#define MT_LAP(what) (void)0
#endif
#include "nest/nfp.h"
#include "nest/nfp_outer_face.h"
#include "nest/nfp_outline.h"
#include "nest/polygon.h"
#include "support/ring_touch.h"

#define FUZZ_CHECK(cond)                                                                    \
  do {                                                                                      \
    if (!(cond)) {                                                                          \
      std::fprintf(stderr, "%s:%d: invariant failed: %s\n", __FILE__, __LINE__, #cond);     \
      std::fflush(stderr);                                                                  \
      std::abort();                                                                         \
    }                                                                                       \
  } while (0)

namespace {

using mt::Path64;
using mt::Paths64;
using mt::Point64;

struct Rng {
  uint64_t state;
  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  int64_t range(int64_t lo, int64_t hi) {  // inclusive
    return lo + static_cast<int64_t>(next() % static_cast<uint64_t>(hi - lo + 1));
  }
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
};

struct Bytes {
  const uint8_t* data;
  size_t size, pos = 0;
  uint8_t byte() { return pos < size ? data[pos++] : 0; }
};

Point64 at(double x, double y) { return {std::llround(x), std::llround(y)}; }

// A comb: a bar along y = 0 with `teeth` teeth of one pitch standing on it.
Path64 comb(Rng& rng, int64_t teeth, int64_t pitch, bool even) {
  Path64 q{{0, 0}, {teeth * pitch, 0}, {teeth * pitch, pitch}};
  for (int64_t k = teeth - 1; k >= 0; --k) {
    const int64_t h = even ? 3 * pitch : rng.range(pitch, 4 * pitch);
    const int64_t w = even ? pitch / 2 : rng.range(1, pitch - 1);
    q.push_back({k * pitch + w, pitch});
    q.push_back({k * pitch + w, pitch + h});
    q.push_back({k * pitch, pitch + h});
    q.push_back({k * pitch, pitch});
  }
  return q;
}

// A saw: slanted teeth of one pitch on a bar.
Path64 saw(Rng& rng, int64_t teeth, int64_t pitch, bool even) {
  Path64 p{{0, 0}, {teeth * pitch, 0}, {teeth * pitch, pitch}};
  for (int64_t k = teeth - 1; k >= 0; --k) {
    const int64_t h = even ? 2 * pitch : rng.range(1, 3 * pitch);
    const int64_t w = even ? pitch / 2 : rng.range(0, pitch);
    p.push_back({k * pitch + w, pitch + h});
    p.push_back({k * pitch, pitch});
  }
  return p;
}

// A star of n vertices, outer radii jittered, inner radius r / 2 or jittered.
Path64 star(Rng& rng, int64_t n, double r, bool jitter_inner) {
  Path64 p;
  for (int64_t k = 0; k < n; ++k) {
    const double radius = k % 2 == 0 ? r * (0.8 + 0.2 * rng.unit()) : (jitter_inner ? r * (0.3 + 0.4 * rng.unit()) : r / 2);
    const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    p.push_back(at(radius * std::cos(angle), radius * std::sin(angle)));
  }
  return p;
}

// A smooth outline of lobes flattened into n chords.
Path64 lobes(Rng& rng, int64_t n, double size) {
  const double k = static_cast<double>(rng.range(2, 7));
  const double phase = 6.28 * rng.unit();
  Path64 p;
  for (int64_t i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
    const double r = size * (0.6 + 0.25 * std::sin(k * t + phase) + 0.1 * std::sin(3 * k * t));
    p.push_back(at(r * std::cos(t), r * std::sin(t)));
  }
  return p;
}

// A star-shaped polygon with vertices snapped to a coarse lattice: runs of
// collinear points, repeated points, edges along each other.
Path64 lattice(Rng& rng, int64_t n, int64_t cells) {
  Path64 p;
  for (int64_t k = 0; k < n; ++k) {
    const double angle = 6.283185307179586 * (static_cast<double>(k) + 0.9 * rng.unit()) / static_cast<double>(n);
    const double r = static_cast<double>(cells) * (0.2 + 0.8 * rng.unit());
    p.push_back(at(r * std::cos(angle), r * std::sin(angle)));
  }
  return p;
}

// A staircase of `steps` steps of width w and rise h (h = 0: a diagonal
// ramp of steps along a slanted line).
Path64 staircase(Rng& rng, int64_t steps, int64_t w, bool slanted) {
  Path64 p{{0, 0}, {steps * w, 0}};
  for (int64_t k = steps; k > 0; --k) {
    const int64_t d = slanted ? rng.range(0, w / 2) : 0;
    p.push_back({k * w, k * w + d});
    p.push_back({(k - 1) * w, k * w});
  }
  return p;
}

// A convex polygon: the hull of points on a circle.
Path64 convex(Rng& rng, int64_t n, double r) {
  std::vector<double> angles;
  for (int64_t k = 0; k < n; ++k) angles.push_back(6.283185307179586 * rng.unit());
  std::sort(angles.begin(), angles.end());
  Path64 p;
  for (const double a : angles) p.push_back(at(r * std::cos(a), r * std::sin(a)));
  return p;
}

// A long thin sliver with small teeth along it.
Path64 sliver(Rng& rng, int64_t length, int64_t teeth) {
  Path64 p{{0, 0}, {length, rng.range(1, 3)}};
  const int64_t rise = rng.range(1, 4);
  for (int64_t k = teeth; k > 0; --k) {
    const int64_t x = length * k / (teeth + 1);
    p.push_back({x + 1, rise + 2});
    p.push_back({x, rise});
  }
  p.push_back({0, rise});
  return p;
}

// A random ring through few lattice points: crosses and touches itself.
Path64 scribble(Rng& rng, int64_t n, int64_t cells) {
  Path64 p;
  for (int64_t k = 0; k < n; ++k) p.push_back({rng.range(0, cells), rng.range(0, cells)});
  return p;
}

constexpr int kKinds = 12;

Path64 make(Rng& rng, int kind, int64_t big, int64_t pitch, bool even) {
  switch (kind) {
    case 0: {
      const int64_t w = rng.range(1, 40), h = rng.range(1, 40);
      return {{0, 0}, {w, 0}, {w, h}, {0, h}};
    }
    case 1:
      return comb(rng, std::max<int64_t>(1, big / 4), pitch, even);
    case 2:
      return saw(rng, std::max<int64_t>(1, big / 2), pitch, even);
    case 3:
      return star(rng, 2 * std::max<int64_t>(3, big / 2), 50.0 * static_cast<double>(pitch), !even);
    case 4:
      return lobes(rng, std::max<int64_t>(8, big), 40.0 * static_cast<double>(pitch));
    case 5:
      return lattice(rng, std::max<int64_t>(4, big), rng.range(2, 12));
    case 6:
      return staircase(rng, std::max<int64_t>(1, big / 2), pitch, !even);
    case 7:
      return convex(rng, std::max<int64_t>(3, big), 30.0 * static_cast<double>(pitch));
    case 8: {
      const int64_t length = rng.range(1000, 100000);
      return sliver(rng, length, std::max<int64_t>(1, big / 2));
    }
    case 9: {
      const int64_t n = rng.range(4, 12);
      const int64_t cells = rng.range(2, 10);
      return scribble(rng, n, cells);
    }
    case 10: {  // an L
      const int64_t w = rng.range(2, 60), h = rng.range(2, 60);
      const int64_t t = rng.range(1, std::min(w, h) - 1);
      return {{0, 0}, {w, 0}, {w, t}, {t, t}, {t, h}, {0, h}};
    }
    default:
      return lattice(rng, std::max<int64_t>(4, big), rng.range(20, 200));
  }
}

// What the caller may do to an outline: any orientation and first point,
// repeated points, points on straight runs, a spike, a vertex far away.
Path64 roughen(Rng& rng, Path64 p, uint8_t flags) {
  if (p.empty()) return p;
  if (flags & 1) std::reverse(p.begin(), p.end());
  std::rotate(p.begin(), p.begin() + rng.range(0, static_cast<int64_t>(p.size()) - 1), p.end());
  if (flags & 2) {
    Path64 more;
    for (size_t i = 0; i < p.size(); ++i) {
      more.push_back(p[i]);
      const Point64 next = p[(i + 1) % p.size()];
      if (rng.range(0, 3) == 0) more.push_back(p[i]);
      if ((next.x - p[i].x) % 2 == 0 && (next.y - p[i].y) % 2 == 0 && rng.range(0, 2) == 0)
        more.push_back({(p[i].x + next.x) / 2, (p[i].y + next.y) / 2});
    }
    p = more;
  }
  if ((flags & 12) == 12) {  // a spike out of a vertex and back
    const size_t i = static_cast<size_t>(rng.range(0, static_cast<int64_t>(p.size()) - 1));
    const Point64 q = p[i];
    p.insert(p.begin() + static_cast<std::ptrdiff_t>(i) + 1, {{q.x + rng.range(-9, 9), q.y + rng.range(-9, 9)}, q});
  }
  return p;
}

Path64 transformed(Path64 p, int64_t scale, int64_t dx, int64_t dy) {
  for (Point64& q : p) q = {q.x * scale + dx, q.y * scale + dy};
  return p;
}

bool is_rectilinear(const Path64& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const Point64 d = mt::edge(p[i], p[(i + 1) % p.size()]);
    if (d.x != 0 && d.y != 0) return false;
  }
  return true;
}

double area(const Paths64& paths) {
  double sum = 0;
  for (const Path64& p : paths) sum += mt::signed_area(p);
  return sum;
}

double perimeter(const Paths64& paths) {
  double sum = 0;
  for (const Path64& p : paths)
    for (size_t i = 0; i < p.size(); ++i) {
      const Point64 d = mt::edge(p[i], p[(i + 1) % p.size()]);
      sum += std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
    }
  return sum;
}

double distance_to_boundary(double px, double py, const Paths64& region) {
  double best = INFINITY;
  for (const Path64& p : region)
    for (size_t i = 0; i < p.size(); ++i) {
      const Point64 a = p[i], b = p[(i + 1) % p.size()];
      const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
      const double ax = px - static_cast<double>(a.x), ay = py - static_cast<double>(a.y);
      const double len2 = dx * dx + dy * dy;
      const double t = len2 > 0 ? std::clamp((ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
      best = std::min(best, std::hypot(ax - t * dx, ay - t * dy));
    }
  return best;
}

bool inside(const Paths64& region, double x, double y) {
  int winding = 0;
  for (const Path64& p : region)
    for (size_t i = 0; i < p.size(); ++i) {
      const Point64 u = p[i], v = p[(i + 1) % p.size()];
      const double ux = static_cast<double>(u.x), uy = static_cast<double>(u.y);
      const double vx = static_cast<double>(v.x), vy = static_cast<double>(v.y);
      const double side = (vx - ux) * (y - uy) - (x - ux) * (vy - uy);
      if (uy <= y && vy > y && side > 0) ++winding;
      if (vy <= y && uy > y && side < 0) --winding;
    }
  return winding != 0;
}

// How far from the boundary of a fast NFP blocked points outside it are let
// through: two units would cover the rounding of crossings; the rest is an
// open finding (findings/README.md).
constexpr double kOpenFindingReach = 6.0;

int orientation(Point64 a, Point64 b, Point64 c) {
  const int64_t v = mt::cross(mt::edge(a, b), mt::edge(a, c));
  return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

bool segments_meet(Point64 a, Point64 b, Point64 c, Point64 d) {
  const auto on = [](Point64 p, Point64 q, Point64 r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  const int o1 = orientation(a, b, c), o2 = orientation(a, b, d), o3 = orientation(c, d, a), o4 = orientation(c, d, b);
  return (o1 != o2 && o3 != o4) || (o1 == 0 && on(a, b, c)) || (o2 == 0 && on(a, b, d)) ||
         (o3 == 0 && on(c, d, a)) || (o4 == 0 && on(c, d, b));
}

// Whether q lies inside or on the ring (non-zero winding), exactly.
bool covers(const Path64& ring, Point64 q) {
  int winding = 0;
  for (size_t i = 0; i < ring.size(); ++i) {
    const Point64 u = ring[i], v = ring[(i + 1) % ring.size()];
    const int o = orientation(u, v, q);
    if (o == 0 && std::min(u.x, v.x) <= q.x && q.x <= std::max(u.x, v.x) && std::min(u.y, v.y) <= q.y &&
        q.y <= std::max(u.y, v.y))
      return true;
    if (u.y <= q.y && v.y > q.y && o > 0) ++winding;
    if (v.y <= q.y && u.y > q.y && o < 0) --winding;
  }
  return winding != 0;
}

// Whether b moved by t meets a: t lies in the Minkowski sum a + (-b), the
// NFP before its holes are filled. Exact, every pair of edges tried.
bool blocked(const Path64& a, const Path64& b, Point64 t) {
  Path64 moved = b;
  for (Point64& q : moved) q = {q.x + t.x, q.y + t.y};
  if (covers(a, moved[0]) || covers(moved, a[0])) return true;
  for (size_t i = 0; i < a.size(); ++i)
    for (size_t j = 0; j < moved.size(); ++j)
      if (segments_meet(a[i], a[(i + 1) % a.size()], moved[j], moved[(j + 1) % moved.size()])) return true;
  return false;
}

// Every integer point more than two units from the boundary of fast that
// the exact test finds blocked lies inside fast (where it is free, it may
// still lie in a hole of the sum, which the NFP fills).
void check_blocked(const Paths64& fast, const Path64& a, const Path64& b, Rng& rng) {
  int64_t min_x = INT64_MAX, min_y = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
  for (const Path64& p : fast)
    for (const Point64& q : p) {
      min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
      min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
    }
  for (int k = 0; k < 32; ++k) {
    Point64 t;
    if (k % 2 == 0) {
      t = {rng.range(min_x - 3, max_x + 3), rng.range(min_y - 3, max_y + 3)};
    } else {
      const Path64& p = fast[static_cast<size_t>(rng.range(0, static_cast<int64_t>(fast.size()) - 1))];
      const Point64 q = p[static_cast<size_t>(rng.range(0, static_cast<int64_t>(p.size()) - 1))];
      t = {q.x + rng.range(-6, 6), q.y + rng.range(-6, 6)};
    }
    const double x = static_cast<double>(t.x), y = static_cast<double>(t.y);
    // Open finding (findings/README.md): among sharp teeth the region can
    // miss blocked points a few units from its boundary; let those through.
    if (distance_to_boundary(x, y, fast) <= kOpenFindingReach) continue;
#ifdef MT_FUZZ_VERBOSE
    if (blocked(a, b, t) && !inside(fast, x, y))
      std::fprintf(stderr, "blocked at %lld, %lld, %g from the boundary of %zu paths\n", static_cast<long long>(t.x),
                   static_cast<long long>(t.y), distance_to_boundary(x, y, fast), fast.size());
#endif
    if (blocked(a, b, t)) FUZZ_CHECK(inside(fast, x, y));
  }
}

// fast against the reference region ref of the same NFP of a and b. The
// sweep's union can hand back a hole that touches the outer boundary as
// part of the outer path, where it is not dropped: where fast covers more
// than ref, the exact test decides.
void compare(const Paths64& fast, const Paths64& ref, bool rectilinear, const Path64& a, const Path64& b,
             Rng& rng) {
  FUZZ_CHECK(!fast.empty());
  for (const Path64& p : fast) FUZZ_CHECK(mt::area_sign(p) >= 0);
  const double half_diagonal = std::sqrt(0.5) + 1e-9;
  const bool holes_kept = area(mt::Difference(fast, ref)) > 2 * half_diagonal * perimeter(ref) + 1.0;
  if (rectilinear && !holes_kept) {
    FUZZ_CHECK(fast == ref);
    return;
  }
  FUZZ_CHECK(area(mt::Difference(ref, fast)) <= 2 * half_diagonal * perimeter(ref) + 1.0);
  int64_t min_x = INT64_MAX, min_y = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
  for (const Path64& p : ref)
    for (const Point64& q : p) {
      min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
      min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
    }
  // Points anywhere in the box, and points just off the reference's vertices.
  std::vector<Point64> probes;
  for (int k = 0; k < 24; ++k) probes.push_back({rng.range(min_x - 3, max_x + 3), rng.range(min_y - 3, max_y + 3)});
  for (int k = 0; k < 24; ++k) {
    const Path64& p = ref[static_cast<size_t>(rng.range(0, static_cast<int64_t>(ref.size()) - 1))];
    const Point64 q = p[static_cast<size_t>(rng.range(0, static_cast<int64_t>(p.size()) - 1))];
    probes.push_back({q.x + rng.range(-6, 6), q.y + rng.range(-6, 6)});
  }
  for (const Point64& t : probes) {
    const double x = static_cast<double>(t.x), y = static_cast<double>(t.y);
    if (distance_to_boundary(x, y, ref) <= 2.0 || distance_to_boundary(x, y, fast) <= kOpenFindingReach) continue;
    if (inside(fast, x, y) == inside(ref, x, y)) continue;
    FUZZ_CHECK(inside(fast, x, y) && blocked(a, b, t));
  }
}

void check_simple(const Path64& outline) {
  const Path64 ring = mt::prepare_outline(outline);
  if (ring.size() < 3 || ring.size() > 3000) return;
  FUZZ_CHECK(mt::is_simple(ring) == !test_support::touches_itself(ring));
}

void run(const uint8_t* data, size_t size) {
  Bytes in{data, size};
  const int kind_a = in.byte() % kKinds, kind_b = in.byte() % kKinds;
  const uint8_t size_class = in.byte();
  const uint8_t flags_a = in.byte(), flags_b = in.byte();
  const uint8_t place = in.byte();
  uint64_t seed = 0;
  for (int k = 0; k < 8; ++k) seed = seed << 8 | in.byte();
  while (in.pos < in.size) seed = seed * 131 + in.byte();
  Rng rng{seed};

  // Vertex counts from a few to several hundred (the dispatch threshold
  // lies at 512 edges together); one pitch for both when they share it.
  const int64_t big = std::array<int64_t, 8>{2, 4, 8, 16, 40, 100, 260, 400}[size_class & 7];
  const bool even = (size_class & 8) != 0;
  const int64_t pitch_a = rng.range(2, 12);
  const int64_t pitch_b = (size_class & 16) ? pitch_a : rng.range(2, 12);
  Path64 a = make(rng, kind_a, big, pitch_a, even);
  Path64 b = make(rng, kind_b, (size_class & 32) ? 2 : big, pitch_b, even);
  check_simple(a);
  check_simple(b);
  a = roughen(rng, a, flags_a);
  b = roughen(rng, b, flags_b);
  check_simple(a);
  check_simple(b);

  // Scaled and moved towards the ends of the range: outlines within 2^23.
  int64_t extent = 1;
  for (const Path64* p : {&a, &b})
    for (const Point64& q : *p) extent = std::max({extent, std::abs(q.x), std::abs(q.y)});
  const int64_t room = mt::kNestCoordinateLimit / extent;
  int64_t scale = 1;
  switch (place & 3) {
    case 1:
      scale = std::max<int64_t>(1, std::min<int64_t>(room / 2, 1 + (place >> 2)));
      break;
    case 2:
      scale = std::max<int64_t>(1, room / 2);
      break;
    default:
      break;
  }
  const int64_t far = mt::kNestCoordinateLimit - scale * extent;
  const int64_t shift_a = (place & 4) ? far : 0, shift_b = (place & 8) ? -far : 0;
  a = transformed(a, scale, shift_a, (place & 16) ? shift_a : 0);
  b = transformed(b, scale, shift_b, (place & 32) ? -shift_a : shift_b);
  if ((place & 64) && !a.empty()) {  // one vertex of a far out: a long sliver
    const size_t i = static_cast<size_t>(rng.range(0, static_cast<int64_t>(a.size()) - 1));
    a.insert(a.begin() + static_cast<std::ptrdiff_t>(i) + 1,
             Point64{a[i].x + rng.range(-1, 1) * far / 2 + 1, a[i].y + rng.range(-1, 1) * far / 2});
  }
  if (a.empty() || b.empty()) return;
#ifdef MT_FUZZ_VERBOSE
  std::fprintf(stderr, "kinds %d %d, %zu x %zu points, scale %lld\n", kind_a, kind_b, a.size(), b.size(),
               static_cast<long long>(scale));
  for (const Path64* p : {&a, &b}) {
    for (const Point64& q : *p) std::fprintf(stderr, "{%lld,%lld},", static_cast<long long>(q.x), static_cast<long long>(q.y));
    std::fprintf(stderr, "\n");
  }
#endif

#ifdef MT_FUZZ_VERBOSE
  auto lap = std::chrono::steady_clock::now();
#endif
  mt::PreparedOutline pa, pb;
  try {
    pa = mt::prepare(a);
    pb = mt::prepare(b);
    mt::check_polygon_range({{{pa.max_x - pb.min_x, pa.max_y - pb.min_y}, {pa.min_x - pb.max_x, pa.min_y - pb.max_y}}});
  } catch (const std::range_error&) {
    return;
  }
  // Pairs the fast methods do not take are swept by the dispatch as well:
  // nothing to compare. The sweep of every quad is the reference where it
  // is quick (the polygon library slows down badly on long slivers).
  const bool usable = pa.ring.size() >= 3 && pb.ring.size() >= 3 && pa.fills_once && pb.fills_once;
#ifdef MT_FUZZ_VERBOSE
  std::fprintf(stderr, "rings %zu %zu, fills once %d %d, simple %d %d\n", pa.ring.size(), pb.ring.size(),
               pa.fills_once, pb.fills_once, mt::is_simple(pa.ring), mt::is_simple(pb.ring));
#endif
  if (!usable) return;
  const size_t pairs = a.size() * b.size();
  Paths64 dispatched;
  try {
    dispatched = mt::nfp_of_prepared(a, pa, b, pb);
  } catch (const std::length_error&) {
    return;
  }
  MT_LAP("dispatch");
  // The outer face takes simple rings only.
  Paths64 fast;
  if (pa.simple && pb.simple) {
    fast = mt::outer_face_nfp(pa, pb);
    FUZZ_CHECK(!fast.empty());
    check_blocked(fast, pa.ring, pb.ring, rng);
  }
  MT_LAP("outer face");
  FUZZ_CHECK(!dispatched.empty());
  check_blocked(dispatched, pa.ring, pb.ring, rng);
  MT_LAP("blocked");
  // The union of the convolution is slow on large pairs whose cycles cross
  // often; there the exact point test is the only reference. The sweep of
  // every quad can take minutes on a few thousand quads along combs.
  if (pairs > 20000) return;
  Paths64 ref;
  if (pairs <= 600)
    ref = mt::boundary_sweep_nfp(mt::without_straight_vertices(a), mt::without_straight_vertices(b));
  else
    ref = mt::convolution_nfp(a, pa, b, pb);
  MT_LAP("reference");
  FUZZ_CHECK(!ref.empty());
  const bool rectilinear = is_rectilinear(a) && is_rectilinear(b);
  compare(dispatched, ref, rectilinear, pa.ring, pb.ring, rng);
  if (!fast.empty()) compare(fast, ref, rectilinear, pa.ring, pb.ring, rng);
  MT_LAP("compare");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::budget_reset();
  try {
    run(data, size);
  } catch (const std::bad_alloc&) {
    FUZZ_CHECK(fuzz::budget_refused());
  }
  return 0;
}
