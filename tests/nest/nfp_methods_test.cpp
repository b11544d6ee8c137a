// The fast no-fit polygon methods (edge merge for convex pairs, convolution
// for the others) against the polygon library's boundary sweep of n x m
// quads on random outlines: the same paths on rectilinear and convex input,
// the same region up to the rounding of crossing points elsewhere, from
// small outlines to ones that span the whole coordinate range.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nest/nfp.h"
#include "nest/nfp_convex.h"
#include "nest/nfp_convolution.h"
#include "nest/nfp_core.h"
#include "nest/nfp_outline.h"
#include "nest/nfp_outer_face.h"
#include "nest/packing.h"
#include "shape_generator.h"
#include "support/outline_nfp.h"
#include "support/ring_touch.h"

namespace {

using mt::Path64;
using mt::Point64;
using mt::Paths64;
using nest_test::Rng;

Path64 to_path(const nest_test::TestPart& part) {
  Path64 path;
  for (size_t i = 0; i < part.xy.size(); i += 2) path.push_back({part.xy[i], part.xy[i + 1]});
  return path;
}

// A skyline: columns of random widths and heights standing on y = 0.
Path64 skyline(Rng& rng, int64_t size) {
  const int64_t columns = rng.range(1, 7);
  Path64 top;
  int64_t x = 0;
  for (int64_t k = 0; k < columns; ++k) {
    const int64_t h = rng.range(1, size);
    const int64_t w = rng.range(1, size / 3);
    top.push_back({x, h});
    top.push_back({x + w, h});
    x += w;
  }
  Path64 path{{x, 0}};
  for (auto it = top.rbegin(); it != top.rend(); ++it) path.push_back(*it);
  path.push_back({0, 0});
  return path;
}

// Convex hull, counter-clockwise, without
// points on straight runs.
Path64 hull_of(std::vector<mt::Point64> pts) {
  std::sort(pts.begin(), pts.end(), [](auto p, auto q) { return p.x < q.x || (p.x == q.x && p.y < q.y); });
  Path64 hull(2 * pts.size());
  size_t k = 0;
  for (size_t pass = 0; pass < 2; ++pass) {
    const size_t floor = k;
    for (size_t i = 0; i < pts.size(); ++i) {
      const mt::Point64 p = pass == 0 ? pts[i] : pts[pts.size() - 1 - i];
      while (k >= floor + 2 && mt::cross(mt::edge(hull[k - 2], hull[k - 1]), mt::edge(hull[k - 1], p)) <= 0) --k;
      hull[k++] = p;
    }
    --k;
  }
  hull.resize(k);
  return hull;
}

// Convex hull of random points in a disc.
Path64 convex(Rng& rng, int64_t size) {
  std::vector<mt::Point64> pts;
  const int64_t n = rng.range(3, 24);
  for (int64_t k = 0; k < n; ++k) {
    const double angle = 6.283185307179586 * static_cast<double>(rng.range(0, 9999)) / 1e4;
    const double r = static_cast<double>(size) * static_cast<double>(rng.range(300, 1000)) / 1e3;
    pts.push_back({std::llround(r * std::cos(angle)), std::llround(r * std::sin(angle))});
  }
  return hull_of(pts);
}

// The path from its lowest, leftmost vertex on.
Path64 from_lowest(Path64 p) {
  const auto low = std::min_element(p.begin(), p.end(), [](auto u, auto v) {
    return u.y < v.y || (u.y == v.y && u.x < v.x);
  });
  std::rotate(p.begin(), low, p.end());
  return p;
}

// A rectilinear gear: a square with teeth of random widths and depths along
// all four sides, so that most of its edge-vertex pairs lie deep inside an
// NFP and the core of the sum is trimmed away before the union.
Path64 gear(Rng& rng, int64_t side) {
  Path64 path;
  // Walks one side from its start in direction (dx, dy), teeth pointing
  // outwards (to the right of the direction of travel).
  const auto walk = [&](Point64 start, int64_t dx, int64_t dy) {
    int64_t at = 0;
    path.push_back(start);
    while (true) {
      const int64_t gap = rng.range(2, 8), width = rng.range(2, 6), depth = rng.range(2, 12);
      if (at + gap + width + 2 > side) break;
      const auto point = [&](int64_t along, int64_t out) {
        return Point64{start.x + dx * along + dy * out, start.y + dy * along - dx * out};
      };
      path.push_back(point(at + gap, 0));
      path.push_back(point(at + gap, depth));
      path.push_back(point(at + gap + width, depth));
      path.push_back(point(at + gap + width, 0));
      at += gap + width;
    }
  };
  walk({0, 0}, 1, 0);
  walk({side, 0}, 0, 1);
  walk({side, side}, -1, 0);
  walk({0, side}, 0, -1);
  return path;
}

// The outline as a caller might pass it: any orientation, any first vertex,
// points repeated or put on straight edges.
Path64 scrambled(Rng& rng, Path64 path) {
  if (rng.range(0, 1) == 1) std::reverse(path.begin(), path.end());
  std::rotate(path.begin(), path.begin() + rng.range(0, static_cast<int64_t>(path.size()) - 1), path.end());
  if (rng.range(0, 3) == 0) {
    Path64 more;
    for (size_t i = 0; i < path.size(); ++i) {
      more.push_back(path[i]);
      const mt::Point64 next = path[(i + 1) % path.size()];
      if (rng.range(0, 2) == 0) more.push_back(path[i]);
      if ((next.x - path[i].x) % 2 == 0 && (next.y - path[i].y) % 2 == 0 && rng.range(0, 2) == 0)
        more.push_back({(path[i].x + next.x) / 2, (path[i].y + next.y) / 2});
    }
    path = more;
  }
  return path;
}

double area(const Paths64& paths) {
  double sum = 0;
  for (const Path64& p : paths) sum += mt::signed_area(p);
  return sum;
}

// The length of the region's boundary: a band one unit wide along it is
// what rounding the crossings to the grid can move.
double perimeter(const Paths64& paths) {
  double sum = 0;
  for (const Path64& p : paths)
    for (size_t i = 0; i < p.size(); ++i) {
      const mt::Point64 d = mt::edge(p[i], p[(i + 1) % p.size()]);
      sum += std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
    }
  return sum;
}

std::string text(const Path64& p) {
  std::string s;
  for (const auto& q : p) s += "(" + std::to_string(q.x) + "," + std::to_string(q.y) + ")";
  return s;
}

bool is_rectilinear(const Path64& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    const mt::Point64 d = mt::edge(p[i], p[(i + 1) % p.size()]);
    if (d.x != 0 && d.y != 0) return false;
  }
  return true;
}

// The sweep rounds the crossings of its quads to the grid, so even on convex
// outlines its boundary can dent inwards by a fraction of a unit; the merge
// gives the exact sum, the hull of all differences of vertices.
TEST(NfpMethods, ConvexPairsGiveTheHullOfTheVertexDifferences) {
  Rng rng{11};
  for (int round = 0; round < 2000; ++round) {
    const Path64 a = scrambled(rng, convex(rng, 60));
    const Path64 b = scrambled(rng, convex(rng, 60));
    std::vector<mt::Point64> differences;
    for (const auto& p : a)
      for (const auto& q : b) differences.push_back({p.x - q.x, p.y - q.y});
    const Paths64 fast = test_support::compute_nfp(a, b);
    ASSERT_EQ(fast.size(), 1u) << text(a) << " / " << text(b);
    EXPECT_EQ(from_lowest(fast[0]), from_lowest(hull_of(differences))) << text(a) << " / " << text(b);
    const Paths64 sweep = mt::boundary_sweep_nfp(a, b);
    EXPECT_NEAR(area(fast), area(sweep), perimeter(fast)) << text(a) << " / " << text(b);
  }
}

TEST(NfpMethods, SamePathsAsTheBoundarySweepOnRectilinearOutlines) {
  Rng rng{7};
  for (int round = 0; round < 3000; ++round) {
    const auto make = [&]() {
      return rng.range(0, 1) == 0 ? skyline(rng, 60) : to_path(nest_test::random_shape(rng, 60));
    };
    const Path64 a = scrambled(rng, make());
    const Path64 b = scrambled(rng, make());
    const Paths64 fast = test_support::compute_nfp(a, b);
    const Paths64 sweep = mt::boundary_sweep_nfp(a, b);
    if (!is_rectilinear(a) || !is_rectilinear(b)) {
      EXPECT_NEAR(area(fast), area(sweep), perimeter(fast)) << text(a) << " / " << text(b);
      continue;
    }
    ASSERT_EQ(fast, sweep) << round << ": " << text(a) << " / " << text(b);
  }
}

double distance_to_segment(double px, double py, const mt::Point64& a, const mt::Point64& b) {
  const double dx = static_cast<double>(b.x - a.x), dy = static_cast<double>(b.y - a.y);
  const double ax = px - static_cast<double>(a.x), ay = py - static_cast<double>(a.y);
  const double len2 = dx * dx + dy * dy;
  const double t = len2 > 0 ? std::clamp((ax * dx + ay * dy) / len2, 0.0, 1.0) : 0.0;
  return std::hypot(ax - t * dx, ay - t * dy);
}

double distance_to_boundary(double px, double py, const Paths64& region) {
  double best = INFINITY;
  for (const Path64& p : region)
    for (size_t i = 0; i < p.size(); ++i)
      best = std::min(best, distance_to_segment(px, py, p[i], p[(i + 1) % p.size()]));
  return best;
}

// How far the boundary of `a` strays from that of `b`, drawn `scale` times
// larger: the largest distance of a vertex or edge midpoint of `a` to the
// boundary of `b`, in units of `a`.
double strays(const Paths64& a, const Paths64& b, int64_t scale = 1) {
  const auto k = static_cast<double>(scale);
  double worst = 0.0;
  for (const Path64& p : a)
    for (size_t i = 0; i < p.size(); ++i) {
      const mt::Point64 u = p[i], v = p[(i + 1) % p.size()];
      const double ux = static_cast<double>(u.x) * k, uy = static_cast<double>(u.y) * k;
      const double vx = static_cast<double>(v.x) * k, vy = static_cast<double>(v.y) * k;
      worst = std::max(worst, distance_to_boundary(ux, uy, b));
      worst = std::max(worst, distance_to_boundary((ux + vx) / 2, (uy + vy) / 2, b));
    }
  return worst / k;
}

Path64 scaled(Path64 p, int64_t k) {
  for (mt::Point64& q : p) q = {q.x * k, q.y * k};
  return p;
}

// A star-shaped outline with slanted edges, centred on the origin, of up
// to `size` units: neither convex nor rectilinear.
Path64 star_outline(Rng& rng, int64_t size) {
  const int64_t n = rng.range(5, 14);
  Path64 path;
  for (int64_t k = 0; k < n; ++k) {
    const double angle = 6.283185307179586 *
                         (static_cast<double>(k) + 0.7 * static_cast<double>(rng.range(0, 999)) / 1e3) /
                         static_cast<double>(n);
    const double r = static_cast<double>(size) * static_cast<double>(rng.range(200, 1000)) / 1e3;
    path.push_back({std::llround(r * std::cos(angle)), std::llround(r * std::sin(angle))});
  }
  return path;
}

// Where slanted edges cross, both methods round the crossing to the grid,
// so each boundary lies within half a diagonal of the exact one, and no
// blocked position lies further than that outside the region: the
// reference is the sweep of the outlines drawn up to 1024 times larger,
// exact to a fraction of a unit. The two regions then differ by no more
// than a band along the boundary, so no difference in one place can
// cancel another in the areas.
TEST(NfpMethods, RegionsWithinRoundingOfTheExactOneOnSlantedOutlines) {
  Rng rng{23};
  const int64_t sizes[] = {12, 60, 1000, mt::kNestCoordinateLimit / 2};
  const double half_diagonal = std::sqrt(0.5) + 1e-9;
  for (const int64_t size : sizes) {
    const int64_t scale = std::clamp<int64_t>(mt::kNestCoordinateLimit / size, 1, 1024);
    for (int round = 0; round < 400; ++round) {
      const auto make = [&]() -> Path64 {
        switch (rng.range(0, 3)) {
          case 0:
            return star_outline(rng, size);
          case 1:
            return convex(rng, size);
          case 2:
            return skyline(rng, std::max<int64_t>(size, 3));
          default:
            return to_path(nest_test::random_shape(rng, size));
        }
      };
      const Path64 a = scrambled(rng, make());
      const Path64 b = scrambled(rng, make());
      const Paths64 fast = test_support::compute_nfp(a, b);
      const Paths64 sweep = mt::boundary_sweep_nfp(a, b);
      const Paths64 exact = mt::boundary_sweep_nfp(scaled(a, scale), scaled(b, scale));
      const std::string what = std::to_string(size) + ": " + text(a) + " / " + text(b);
      ASSERT_FALSE(fast.empty()) << what;
      for (const Path64& p : fast) EXPECT_GE(mt::signed_area(p), 0.0) << text(p);
      const double bound = half_diagonal * (1.0 + 1.0 / static_cast<double>(scale));
      EXPECT_LE(strays(fast, exact, scale), bound) << what;
      EXPECT_LE(strays(sweep, exact, scale), bound) << what;
      // No blocked position further than that outside the fast region
      // (where a notch of the exact region is narrower than the grid, the
      // fast region may fill it: that only blocks more).
      Paths64 fast_drawn_larger;
      for (const Path64& p : fast) fast_drawn_larger.push_back(scaled(p, scale));
      const Paths64 missed = mt::Difference(exact, fast_drawn_larger);
      EXPECT_LE(strays(missed, fast_drawn_larger) / static_cast<double>(scale), bound) << what;
      const double apart = area(mt::Difference(fast, sweep)) + area(mt::Difference(sweep, fast));
      EXPECT_LE(apart, 2 * half_diagonal * perimeter(fast)) << what;
    }
  }
}

// The cycles of a and b as compute_nfp builds them, and the same trimmed
// to the sum of the outlines' cores (with the core added).
struct Trimmed {
  Paths64 cycles, trimmed;
  size_t before = 0, after = 0;
};

Trimmed trim(const Path64& a, const Path64& b) {
  Trimmed t;
  const Path64 pa = mt::prepare_outline(a);
  Path64 c = mt::prepare_outline(b);
  for (Point64& p : c) p = {-p.x, -p.y};
  const Path64 core = mt::convex_sum(mt::inner_convex(pa), mt::inner_convex(c));
  EXPECT_FALSE(core.empty());
  t.cycles = mt::convolution_cycles(pa, c, size_t{1} << 22);
  t.trimmed = mt::trim_inside(t.cycles, core);
  t.trimmed.push_back(core);
  for (const Path64& p : t.cycles) t.before += p.size();
  for (const Path64& p : t.trimmed) t.after += p.size();
  return t;
}

TEST(NfpMethods, TrimmedCoreGivesTheSamePathsOnGears) {
  Rng rng{31};
  for (int round = 0; round < 40; ++round) {
    const Path64 a = scrambled(rng, gear(rng, rng.range(30, 90)));
    const Path64 b = scrambled(rng, gear(rng, rng.range(30, 90)));
    ASSERT_TRUE(is_rectilinear(a) && is_rectilinear(b));
    const Trimmed t = trim(a, b);
    EXPECT_LT(t.after, t.before) << round;
    EXPECT_EQ(mt::Union(mt::union_dropping_collinear(t.trimmed)),
              mt::Union(mt::union_dropping_collinear(t.cycles)))
        << round;
    ASSERT_EQ(test_support::compute_nfp(a, b), mt::boundary_sweep_nfp(a, b)) << text(a) << " / " << text(b);
  }
}

// Trimming changes nothing outside the core: the same union of the cycles,
// up to the rounding of crossings, on spiky outlines that are not
// rectilinear.
TEST(NfpMethods, TrimmedCoreGivesTheSameRegionOnStars) {
  Rng rng{37};
  for (int round = 0; round < 30; ++round) {
    const auto star = [&]() {
      Path64 p;
      const int64_t n = 2 * rng.range(6, 30);
      const double r = static_cast<double>(rng.range(200, 2000));
      for (int64_t k = 0; k < n; ++k) {
        const double radius = k % 2 == 0 ? r * static_cast<double>(rng.range(80, 100)) / 100 : r / 2;
        const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
        p.push_back({std::llround(radius * std::cos(angle)), std::llround(radius * std::sin(angle))});
      }
      return p;
    };
    const Trimmed t = trim(star(), star());
    const Paths64 full = mt::union_dropping_collinear(t.cycles);
    const Paths64 cut = mt::union_dropping_collinear(t.trimmed);
    EXPECT_NEAR(area(cut), area(full), perimeter(full)) << round;
    EXPECT_LE(area(mt::Difference(cut, full)), perimeter(full)) << round;
    EXPECT_LE(area(mt::Difference(full, cut)), perimeter(full)) << round;
  }
}

// A star of n vertices about the origin, radii r (jittered) and r / 2.
Path64 star(Rng& rng, int64_t n, int64_t r) {
  Path64 p;
  for (int64_t k = 0; k < n; ++k) {
    const double radius = static_cast<double>(k % 2 == 0 ? r * rng.range(80, 100) / 100 : r / 2);
    const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
    p.push_back({std::llround(radius * std::cos(angle)), std::llround(radius * std::sin(angle))});
  }
  return p;
}

mt::PreparedOutline prepared(const Path64& p) { return mt::prepare(p); }

// The outer face of the reduced convolution against the convolution's
// union, both ways round, for convex partners far smaller and far larger
// than the other outline's features: the same paths on rectilinear
// outlines, and elsewhere no more area on either side than a band of one
// unit along the boundary.
TEST(NfpMethods, OuterFaceWithAConvexPartnerGivesTheConvolutionsRegion) {
  Rng rng{41};
  for (int round = 0; round < 120; ++round) {
    const bool rectilinear = round % 2 == 0;
    const int64_t size = rng.range(0, 1) == 0 ? rng.range(3, 12) : rng.range(100, 400);
    Path64 a, b;
    if (rectilinear) {
      a = rng.range(0, 1) == 0 ? gear(rng, rng.range(30, 120)) : skyline(rng, 60);
      const int64_t w = rng.range(1, size), h = rng.range(1, size);
      b = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    } else {
      a = star(rng, 2 * rng.range(4, 60), rng.range(50, 400));
      b = convex(rng, size);
    }
    a = scrambled(rng, a);
    b = scrambled(rng, b);
    for (const bool swap : {false, true}) {
      const Path64& x = swap ? b : a;
      const Path64& y = swap ? a : b;
      const Paths64 sweeps = mt::outer_face_nfp(prepared(x), prepared(y));
      const Paths64 cycles = mt::convolution_nfp(x, prepared(x), y, prepared(y));
      if (rectilinear) {
        ASSERT_EQ(sweeps, cycles) << round << ": " << text(x) << " / " << text(y);
        continue;
      }
      const double band = perimeter(cycles);
      for (const Paths64& rest : {mt::Difference(sweeps, cycles), mt::Difference(cycles, sweeps)})
        EXPECT_LE(area(rest), band) << round << ": " << text(x) << " / " << text(y);
    }
  }
}

// A large convex partner against an outline of many teeth: its copies
// swallow many teeth each, so the convolution crosses itself about once per
// pair of teeth, and the sum is what the convolution gives.
// The count that decides between the outer face and the union agrees with
// the reduced convolution it stands for, on both sides of the threshold.
TEST(NfpMethods, ReducedConvolutionCountAgreesWithItsSegments) {
  Rng rng(31);
  for (int round = 0; round < 200; ++round) {
    const Path64 a = prepared(star(rng, 2 * rng.range(3, 40), rng.range(50, 400))).ring;
    Path64 c = prepared(star(rng, 2 * rng.range(3, 40), rng.range(50, 400))).ring;
    for (Point64& q : c) q = {-q.x, -q.y};
    const size_t size = mt::reduced_convolution(a, c, size_t{1} << 22).size();
    for (size_t count : {size_t{0}, size / 2, size - 1, size, size + 1, 4 * (a.size() + c.size())})
      EXPECT_EQ(mt::reduced_convolution_exceeds(a, c, count), size > count)
          << round << " count " << count << " of " << size;
  }
}

TEST(NfpMethods, OuterFaceOfManyTeethUnderALargePartner) {
  Rng rng{43};
  const Path64 a = star(rng, 600, 20000);
  const Path64 b{{0, 0}, {4000, 0}, {4000, 16000}, {0, 16000}};
  const Paths64 fast = test_support::compute_nfp(a, b);
  EXPECT_EQ(fast, mt::outer_face_nfp(prepared(a), prepared(b)));
  const Paths64 cycles = mt::convolution_nfp(a, prepared(a), b, prepared(b));
  const double band = perimeter(cycles);
  EXPECT_NEAR(area(fast), area(cycles), band);
  for (const Paths64& rest : {mt::Difference(fast, cycles), mt::Difference(cycles, fast)})
    EXPECT_LE(area(rest), band);
  for (const Path64& p : fast) EXPECT_GT(mt::area_sign(p), 0);
}

// Outlines of many edges against small non-convex partners: the same
// paths as the convolution on rectilinear outlines, the same region up to
// the rounding of crossings on stars.
TEST(NfpMethods, ManyEdgesAgainstASmallPartnerGiveTheConvolutionsRegion) {
  Rng rng{47};
  for (int round = 0; round < 16; ++round) {
    const bool rectilinear = round % 2 == 0;
    Path64 a, b;
    if (rectilinear) {
      a = gear(rng, rng.range(400, 600));
      b = rng.range(0, 1) == 0 ? skyline(rng, 200) : to_path(nest_test::l_part(150, 120, 40));
    } else {
      a = star(rng, 2 * rng.range(300, 500), rng.range(20000, 40000));
      b = to_path(rng.range(0, 1) == 0 ? nest_test::random_polygon(rng, 30000)
                                       : nest_test::l_part(30000, 24000, 8000));
    }
    a = scrambled(rng, a);
    b = scrambled(rng, b);
    for (const bool swap : {false, true}) {
      const Path64& x = swap ? b : a;
      const Path64& y = swap ? a : b;
      const Paths64 fast = test_support::compute_nfp(x, y);
      const Paths64 cycles = mt::convolution_nfp(x, prepared(x), y, prepared(y));
      if (rectilinear) {
        ASSERT_EQ(fast, cycles) << round << ": " << text(x) << " / " << text(y);
        continue;
      }
      const double band = perimeter(cycles);
      for (const Paths64& rest : {mt::Difference(fast, cycles), mt::Difference(cycles, fast)})
        EXPECT_LE(area(rest), band) << round << ": " << text(x) << " / " << text(y);
    }
  }
}

// A smooth outline of lobes, flattened into n chords as CAD exports arcs:
// r(t) = size (0.6 + 0.25 sin(k t + phase) + 0.1 sin(3 k t)).
Path64 lobes(Rng& rng, int64_t n, int64_t size) {
  const double k = static_cast<double>(rng.range(2, 7));
  const double phase = static_cast<double>(rng.range(0, 628)) / 100;
  Path64 p;
  for (int64_t i = 0; i < n; ++i) {
    const double t = 6.283185307179586 * static_cast<double>(i) / static_cast<double>(n);
    const double r = static_cast<double>(size) * (0.6 + 0.25 * std::sin(k * t + phase) + 0.1 * std::sin(3 * k * t));
    p.push_back({std::llround(r * std::cos(t)), std::llround(r * std::sin(t))});
  }
  return p;
}

// A crescent: an outer arc and an inner one bulging the same way, each
// flattened into n / 2 chords.
Path64 crescent(Rng& rng, int64_t n, int64_t size) {
  const double r = static_cast<double>(size);
  const double inner = r * static_cast<double>(rng.range(50, 85)) / 100;
  const double shift = r * static_cast<double>(rng.range(20, 45)) / 100;
  Path64 p;
  const int64_t half = std::max<int64_t>(n / 2, 3);
  for (int64_t i = 0; i <= half; ++i) {
    const double t = -1.3 + 2.6 * static_cast<double>(i) / static_cast<double>(half);
    p.push_back({std::llround(r * std::cos(t)), std::llround(r * std::sin(t))});
  }
  for (int64_t i = half - 1; i > 0; --i) {
    const double t = -1.1 + 2.2 * static_cast<double>(i) / static_cast<double>(half);
    p.push_back({std::llround(shift + inner * std::cos(t) - inner + r * std::cos(1.1) - shift),
                 std::llround(inner * std::sin(t) * r * std::sin(1.3) / (inner * std::sin(1.1)))});
  }
  return p;
}

// Whether (x, y) has a non-zero winding number about the paths.
bool inside(const Paths64& region, double x, double y) {
  int winding = 0;
  for (const Path64& p : region)
    for (size_t i = 0; i < p.size(); ++i) {
      const mt::Point64 u = p[i], v = p[(i + 1) % p.size()];
      const double ux = static_cast<double>(u.x), uy = static_cast<double>(u.y);
      const double vx = static_cast<double>(v.x), vy = static_cast<double>(v.y);
      const double side = (vx - ux) * (y - uy) - (x - ux) * (vy - uy);
      if (uy <= y && vy > y && side > 0) ++winding;
      if (vy <= y && uy > y && side < 0) --winding;
    }
  return winding != 0;
}

// The outer face of the reduced convolution against the polygon library's
// boundary sweep, on outlines of every kind the dispatch may hand it and at
// sizes across the range: the same paths on rectilinear outlines (every
// crossing is a grid point there), and elsewhere the same region up to the
// rounding of crossings: the boundaries within half a diagonal of the exact
// one (the sweep drawn larger), the symmetric difference within a band of
// that width along the boundary, and points further from it than the band
// inside one region exactly when inside the other.
TEST(NfpMethods, OuterFaceOfTheReducedConvolutionIsTheSweptRegion) {
  Rng rng{53};
  const double half_diagonal = std::sqrt(0.5) + 1e-9;
  for (int round = 0; round < 1200; ++round) {
    const int64_t size = std::array<int64_t, 4>{12, 60, 1000, mt::kNestCoordinateLimit / 2}[round % 4];
    const auto make = [&](int kind) -> Path64 {
      switch (kind) {
        case 0:
          return skyline(rng, std::max<int64_t>(size, 3));
        case 1:
          return gear(rng, rng.range(30, 90));
        case 2:
          return to_path(nest_test::l_part(size, size * 3 / 4 + 1, size / 4 + 1));
        case 3:
          return star_outline(rng, size);
        case 4:
          return convex(rng, size);
        case 5:
          return star(rng, 2 * rng.range(3, 20), std::max<int64_t>(size, 40));
        case 6:
          return lobes(rng, rng.range(16, 48), std::max<int64_t>(size, 40));
        case 7:
          return crescent(rng, rng.range(8, 40), std::max<int64_t>(size, 40));
        default:
          return to_path(nest_test::random_shape(rng, std::max<int64_t>(size, 12)));
      }
    };
    const bool rectilinear = round % 3 == 0;
    const Path64 a = scrambled(rng, make(static_cast<int>(rectilinear ? rng.range(0, 2) : rng.range(0, 8))));
    const Path64 b = scrambled(rng, make(static_cast<int>(rectilinear ? rng.range(0, 2) : rng.range(0, 8))));
    const mt::PreparedOutline pa = prepared(a), pb = prepared(b);
    if (!pa.fills_once || !pb.fills_once) continue;
    const std::string what = std::to_string(round) + ": " + text(a) + " / " + text(b);
    const Paths64 fast = mt::outer_face_nfp(pa, pb);
    const Paths64 sweep = mt::boundary_sweep_nfp(a, b);
    ASSERT_FALSE(fast.empty()) << what;
    if (is_rectilinear(a) && is_rectilinear(b)) {
      ASSERT_EQ(fast, sweep) << what;
      continue;
    }
    for (const Path64& p : fast) EXPECT_GE(mt::signed_area(p), 0.0) << what;
    const int64_t scale = std::clamp<int64_t>(mt::kNestCoordinateLimit / (4 * size), 1, 1024);
    const Paths64 exact = mt::boundary_sweep_nfp(scaled(a, scale), scaled(b, scale));
    const double bound = half_diagonal * (1.0 + 1.0 / static_cast<double>(scale));
    EXPECT_LE(strays(fast, exact, scale), bound) << what;
    const double apart = area(mt::Difference(fast, sweep)) + area(mt::Difference(sweep, fast));
    EXPECT_LE(apart, 2 * half_diagonal * perimeter(fast)) << what;
    int64_t min_x = INT64_MAX, min_y = INT64_MAX, max_x = INT64_MIN, max_y = INT64_MIN;
    for (const Path64& p : sweep)
      for (const Point64& q : p) {
        min_x = std::min(min_x, q.x), max_x = std::max(max_x, q.x);
        min_y = std::min(min_y, q.y), max_y = std::max(max_y, q.y);
      }
    for (int k = 0; k < 40; ++k) {
      const double x = static_cast<double>(rng.range(min_x - 2, max_x + 2)) + 0.37;
      const double y = static_cast<double>(rng.range(min_y - 2, max_y + 2)) + 0.61;
      if (distance_to_boundary(x, y, sweep) <= 2.0) continue;
      EXPECT_EQ(inside(fast, x, y), inside(sweep, x, y)) << what << " at " << x << ", " << y;
    }
  }
}

// Many-vertex outlines against each other, beyond what the sweep of every
// quad is quick for: the outer face against the convolution's union.
TEST(NfpMethods, OuterFaceOfLargeOutlinesIsTheConvolutionsRegion) {
  Rng rng{59};
  for (int round = 0; round < 6; ++round) {
    const Path64 a = scrambled(rng, round % 2 == 0 ? star(rng, 2 * rng.range(40, 90), 40000)
                                                   : lobes(rng, rng.range(300, 600), 40000));
    const Path64 b = scrambled(rng, round % 3 == 0 ? crescent(rng, rng.range(100, 300), 30000)
                                                   : star(rng, 2 * rng.range(40, 90), 30000));
    const mt::PreparedOutline pa = prepared(a), pb = prepared(b);
    ASSERT_TRUE(pa.fills_once && pb.fills_once) << round;
    const Paths64 fast = mt::outer_face_nfp(pa, pb);
    Paths64 cycles;
    {
      Path64 c = pb.ring;
      for (Point64& p : c) p = {-p.x, -p.y};
      for (Path64& p : mt::union_dropping_collinear(mt::convolution_cycles(pa.ring, c, size_t{1} << 22)))
        if (mt::area_sign(p) >= 0) cycles.push_back(p);
    }
    ASSERT_FALSE(fast.empty()) << round;
    const double band = perimeter(cycles);
    for (const Paths64& rest : {mt::Difference(fast, cycles), mt::Difference(cycles, fast)})
      EXPECT_LE(area(rest), band) << round;
  }
}

// The sweep that finds simple rings before the union is asked: exactly the
// rings of which no two edges meet but neighbours at their common vertex.
// (The union's measure is no reference: on slivers of a unit or two it can
// lose area of a ring that is simple.)
TEST(NfpMethods, SimpleRingsAreFoundWithoutTheUnion) {
  struct Case {
    const char* name;
    Path64 ring;
    bool simple;
  };
  const Case cases[] = {
      {"triangle", {{0, 0}, {40, 0}, {10, 30}}, true},
      {"L", {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, true},
      {"upright edges", {{0, 0}, {10, 0}, {10, 10}, {20, 10}, {20, 0}, {30, 0}, {30, 30}, {0, 30}}, true},
      {"bow tie", {{0, 0}, {40, 40}, {40, 0}, {0, 40}}, false},
      {"vertex on an edge", {{0, 0}, {40, 0}, {40, 40}, {20, 0}, {0, 40}}, false},
      {"upright edges in line", {{0, 0}, {40, 0}, {40, 40}, {0, 40}, {0, 30}, {20, 20}, {0, 20}, {0, 10}, {-20, 5}}, true},
      {"vertex on an upright edge", {{0, 0}, {40, 0}, {40, 30}, {0, 25}, {40, 35}, {40, 40}, {0, 40}, {0, 10}, {-20, 5}}, false},
      {"two lobes touching at a vertex", {{0, 0}, {20, 10}, {40, 0}, {40, 20}, {20, 10}, {0, 20}}, false},
      {"edges along each other", {{0, 0}, {30, 0}, {30, 10}, {10, 10}, {10, 20}, {30, 20}, {30, 10}, {40, 10}, {40, 30}, {0, 30}}, false},
      {"pentagram", {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::is_simple(c.ring), c.simple) << c.name;
    Path64 reversed(c.ring.rbegin(), c.ring.rend());
    EXPECT_EQ(mt::is_simple(reversed), c.simple) << c.name;
  }
  Rng rng{61};
  int simple = 0;
  for (int round = 0; round < 3000; ++round) {
    Path64 ring;
    switch (round % 4) {
      case 0:
        ring = to_path(nest_test::random_shape(rng, 60));
        break;
      case 1:
        ring = star_outline(rng, 1000);
        break;
      case 2:
        ring = lobes(rng, rng.range(8, 200), 5000);
        break;
      default:  // random points: mostly crossing themselves
        for (int64_t k = rng.range(4, 9); k > 0; --k) ring.push_back({rng.range(0, 30), rng.range(0, 30)});
    }
    const Path64 prepared = mt::prepare_outline(ring);
    if (prepared.size() < 3) continue;
    const bool found = mt::is_simple(prepared);
    EXPECT_EQ(found, !test_support::touches_itself(prepared)) << text(ring);
    if (found) ++simple;
  }
  EXPECT_GT(simple, 1500);
}

// Outlines that cross or retrace themselves keep the boundary sweep: the
// convolution's fill is the sum only for outlines that cover their region
// once along their own boundary.
TEST(NfpMethods, DegenerateOutlinesAreSweptAsBefore) {
  struct Case {
    const char* name;
    Path64 outline;
  };
  const Case cases[] = {
      {"bow tie", {{0, 0}, {40, 40}, {40, 0}, {0, 40}}},
      {"uneven bow tie", {{0, 0}, {40, 40}, {40, 0}, {0, 20}}},
      {"loop inside out", {{0, 0}, {40, 0}, {40, 40}, {10, 40}, {10, 10}, {30, 10}, {30, 30}, {0, 30}}},
      {"pentagram", {{20, 0}, {32, 38}, {0, 14}, {40, 14}, {8, 38}}},
      {"square wound twice", {{0, 0}, {30, 0}, {30, 30}, {0, 30}, {0, 0}, {30, 0}, {30, 30}, {0, 30}}},
      {"square with a spike", {{0, 0}, {30, 0}, {30, 10}, {60, 10}, {30, 10}, {30, 30}, {0, 30}}},
      {"collinear points", {{0, 0}, {10, 0}, {30, 0}}},
      {"two points", {{0, 0}, {10, 5}}},
      {"one point", {{7, 3}}},
      {"L with a repeated point", {{0, 0}, {60, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}},
  };
  const Path64 partners[] = {{{0, 0}, {25, 0}, {25, 15}, {0, 15}},
                             {{0, 0}, {50, 0}, {50, 10}, {10, 10}, {10, 40}, {0, 40}},
                             {{0, 0}, {30, 5}, {12, 27}}};
  for (const Case& c : cases)
    for (const Path64& other : partners) {
      EXPECT_EQ(test_support::compute_nfp(c.outline, other), mt::boundary_sweep_nfp(c.outline, other))
          << c.name;
      EXPECT_EQ(test_support::compute_nfp(other, c.outline), mt::boundary_sweep_nfp(other, c.outline))
          << c.name;
    }
}

// Packing with the new NFPs and with the boundary sweep's (stored in the
// cache beforehand) gives the same layout on rectilinear parts, in every
// no-fit mode.
TEST(NfpMethods, RectilinearLayoutsAreUnchanged) {
  Rng rng{23};
  for (int job = 0; job < 12; ++job) {
    std::vector<mt::NestPart> parts;
    for (int k = 0; k < 10; ++k) {
      Path64 outline = rng.range(0, 2) == 0 ? skyline(rng, 300)
                                            : to_path(nest_test::random_shape(rng, 300));
      if (!is_rectilinear(outline)) outline = to_path(nest_test::l_part(200, 150, 40));
      int64_t w = 0, h = 0;
      for (const auto& p : outline) w = std::max(w, p.x), h = std::max(h, p.y);
      parts.push_back({outline, w, h});
    }
    std::vector<int32_t> candidates, starts, counts;
    for (int32_t i = 0; i < 40; ++i) {
      starts.push_back(static_cast<int32_t>(candidates.size()));
      counts.push_back(1);
      candidates.push_back(static_cast<int32_t>(rng.range(0, 9)));
    }
    const mt::PieceList pieces{candidates.data(), starts.data(), counts.data(), 40};
    for (int32_t mode = 0; mode < 4; ++mode) {
      mt::NestContext fresh, swept;
      for (mt::NestContext* c : {&fresh, &swept}) {
        c->parts = parts;
        c->sheet_width = 1200;
        c->sheet_height = 800;
      }
      for (int32_t a = 0; a < 10; ++a)
        for (int32_t b = 0; b < 10; ++b)
          mt::insert_nfp(swept.nfp_cache, mt::nfp_key(a, b),
                         mt::boundary_sweep_nfp(parts[static_cast<size_t>(a)].outline,
                                                parts[static_cast<size_t>(b)].outline));
      const mt::PackResult x = mt::pack_pieces(fresh, pieces, mode);
      const mt::PackResult y = mt::pack_pieces(swept, pieces, mode);
      EXPECT_EQ(x.part, y.part) << job << " mode " << mode;
      EXPECT_EQ(x.sheet, y.sheet) << job << " mode " << mode;
      EXPECT_EQ(x.x, y.x) << job << " mode " << mode;
      EXPECT_EQ(x.y, y.y) << job << " mode " << mode;
      EXPECT_GT(mt::nfp_count(fresh.nfp_cache), 0u);
    }
  }
}

// Convex outlines as large as the range allows: the merge still gives
// exactly the hull of the vertex differences.
TEST(NfpMethods, ConvexPairsAreExactAcrossTheRange) {
  Rng rng{29};
  for (int round = 0; round < 500; ++round) {
    const Path64 a = scrambled(rng, convex(rng, mt::kNestCoordinateLimit));
    const Path64 b = scrambled(rng, convex(rng, mt::kNestCoordinateLimit));
    std::vector<mt::Point64> differences;
    for (const auto& p : a)
      for (const auto& q : b) differences.push_back({p.x - q.x, p.y - q.y});
    const Paths64 fast = test_support::compute_nfp(a, b);
    ASSERT_EQ(fast.size(), 1u) << text(a) << " / " << text(b);
    EXPECT_EQ(from_lowest(fast[0]), from_lowest(hull_of(differences))) << text(a) << " / " << text(b);
  }
}

}  // namespace

namespace {

// An outline that crosses itself and still covers its region once: a
// square whose left side runs up inside a sliver standing on its corner, so
// that the sliver's edges cross the square's top. Where a ring crosses
// itself the region has corners that are no vertices of it, and the
// reduced convolution misses the segments of those corners. Many teeth
// along the bottom make it an outline of many edges.
TEST(NfpMethods, SelfCrossingOutlineThatFillsOnceKeepsItsRegion) {
  Path64 a{{0, 0}, {1, 2097154}, {0, 279620}, {0, 559240}, {559240, 559240}, {559240, 0}};
  for (int64_t k = 1; k < 300; ++k) {
    const int64_t x = 559240 - 1000 * k;
    for (const Point64 p : {Point64{x + 500, 0}, Point64{x + 500, -300}, Point64{x, -300}, Point64{x, 0}})
      a.push_back(p);
  }
  const Path64 b{{0, 0}, {30, 5}, {12, 27}};
  const mt::PreparedOutline pa = prepared(a);
  ASSERT_FALSE(mt::is_simple(pa.ring));
  ASSERT_GE(pa.ring.size() + b.size(), mt::kOuterFaceMinEdges);
  const Paths64 fast = test_support::compute_nfp(a, b);
  const Paths64 sweep = mt::boundary_sweep_nfp(mt::without_straight_vertices(a), b);
  const double band = perimeter(sweep);
  for (const Paths64& rest : {mt::Difference(fast, sweep), mt::Difference(sweep, fast)})
    EXPECT_LE(area(rest), band);
}

}  // namespace

namespace {

// A small ring that crosses itself, far out in the range, where the
// union's rounded crossings happen to give it the area of the ring: the
// NFP is still what the sweep gives, not a region with a notch cut out.
TEST(NfpMethods, SelfCrossingRingFarOutIsSweptAsBefore) {
  const Path64 a{{0, 0}, {33, 0}, {33, 34}, {0, 34}};
  Path64 b{{6, 3}, {0, 3}, {1, 6}, {0, 0}, {0, 3}, {5, 2}, {1, 5}, {1, 0}};
  for (Point64& p : b) p = {p.x - 8388574, p.y - 8388574};
  const Paths64 fast = test_support::compute_nfp(a, b);
  const Paths64 sweep = mt::boundary_sweep_nfp(a, mt::without_straight_vertices(b));
  EXPECT_EQ(area(mt::Difference(sweep, fast)), 0.0);
  EXPECT_EQ(area(mt::Difference(fast, sweep)), 0.0);
}

}  // namespace
