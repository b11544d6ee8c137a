#include "nest/outline_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "nest/exact_fit.h"
#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/nfp_outer_face.h"
#include "nest/nfp_outline.h"
#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using mt::Path64;
using mt::Paths64;
using mt::Point64;
using nest_test::make_nest;
using nest_test::Pieces;
using nest_test::TestPart;

Path64 as_path(const TestPart& part);

Path64 star(int n, double outer, double inner) { return as_path(nest_test::star_part(n, outer, inner)); }
Path64 disc(int n, double r) { return as_path(nest_test::disc_part(n, r)); }
Path64 gear(int teeth, double root, double tip) { return as_path(nest_test::gear_part(teeth, root, tip)); }
Path64 comb(int teeth, int64_t pitch, int64_t spine, int64_t depth) {
  return as_path(nest_test::comb_part(teeth, pitch, spine, depth));
}

TestPart as_part(const Path64& outline) {
  std::vector<int64_t> xy;
  for (const Point64& v : outline) {
    xy.push_back(v.x);
    xy.push_back(v.y);
  }
  return nest_test::normalized(std::move(xy));
}

Path64 as_path(const TestPart& part) {
  Path64 p;
  for (size_t i = 0; i + 1 < part.xy.size(); i += 2) p.push_back({part.xy[i], part.xy[i + 1]});
  return p;
}

double area_of(const Paths64& paths) {
  double a = 0;
  for (const Path64& p : paths) a += mt::signed_area(p);
  return a;
}

double perimeter(const Path64& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const Point64 d = mt::edge(p[i], p[(i + 1) % p.size()]);
    s += std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
  }
  return s;
}

// Whether `kept` is a subsequence of the ring's vertices, round from one of
// them.
bool is_subsequence(const Path64& kept, const Path64& ring) {
  const auto first = std::find(ring.begin(), ring.end(), kept.front());
  if (first == ring.end()) return false;
  size_t at = static_cast<size_t>(first - ring.begin());
  for (size_t k = 0, seen = 0; k < kept.size(); ++k) {
    while (seen < ring.size() && ring[at] != kept[k]) {
      at = (at + 1) % ring.size();
      ++seen;
    }
    if (seen == ring.size()) return false;
  }
  return true;
}

// The covering property: nothing of the region lies outside the cover.
void expect_covers(const Path64& cover, const Paths64& region, const std::string& name) {
  EXPECT_EQ(area_of(mt::Difference(region, {cover})), 0.0) << name;
  EXPECT_GE(mt::signed_area(cover), area_of(region)) << name;
}

TEST(CoverTolerance, IsTwoUnitsOrATenThousandthOfTheLargerSide) {
  struct Case {
    int64_t w, h, tolerance;
  };
  const Case cases[] = {{100, 50, 2}, {20000, 100, 2}, {20001, 5, 3}, {5, 30000, 3}, {1000000, 10, 100}};
  for (const Case& c : cases) {
    const Path64 box{{0, 0}, {c.w, 0}, {c.w, c.h}, {0, c.h}};
    EXPECT_EQ(mt::cover_tolerance(box), c.tolerance) << c.w << " x " << c.h;
  }
}

// Hand-worked cases: a notch shallower than the tolerance is bridged, a
// deeper one and every bump outwards stay.
TEST(SimplifyOutward, BridgesOnlyShallowNotches) {
  struct Case {
    const char* name;
    Path64 ring;
    int64_t tolerance;
    Path64 expected;
  };
  const Path64 square{{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  const Case cases[] = {
      {"notch of 2 in the bottom edge, tolerance 2",
       {{0, 0}, {40, 0}, {50, 2}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}, 2, square},
      {"notch of 3, tolerance 2",
       {{0, 0}, {40, 0}, {50, 3}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}, 2,
       {{0, 0}, {40, 0}, {50, 3}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}},
      // The bump stays; the corners beside it turn inwards and go.
      {"bump of 1 out of the bottom edge",
       {{0, 0}, {40, 0}, {50, -1}, {60, 0}, {100, 0}, {100, 100}, {0, 100}}, 2,
       {{0, 0}, {50, -1}, {100, 0}, {100, 100}, {0, 100}}},
      {"slot of width 6 and depth 50 stays",
       {{0, 0}, {49, 0}, {49, 50}, {55, 50}, {55, 0}, {100, 0}, {100, 100}, {0, 100}}, 2,
       {{0, 0}, {49, 0}, {49, 50}, {55, 50}, {55, 0}, {100, 0}, {100, 100}, {0, 100}}},
      {"the same slot, tolerance 60: bridged",
       {{0, 0}, {49, 0}, {49, 50}, {55, 50}, {55, 0}, {100, 0}, {100, 100}, {0, 100}}, 60, square},
      // Half of a slot 2 wide lies within 2 of its walls.
      {"slot of width 2, tolerance 2",
       {{0, 0}, {49, 0}, {49, 50}, {51, 50}, {51, 0}, {100, 0}, {100, 100}, {0, 100}}, 2,
       {{0, 0}, {49, 0}, {49, 50}, {51, 0}, {100, 0}, {100, 100}, {0, 100}}},
  };
  for (const Case& c : cases) {
    Path64 got = mt::simplify_outward(c.ring, c.tolerance);
    // Compare as rings: the start vertex is the simplifier's choice.
    ASSERT_EQ(got.size(), c.expected.size()) << c.name;
    const auto start = std::find(got.begin(), got.end(), c.expected[0]);
    ASSERT_NE(start, got.end()) << c.name;
    std::rotate(got.begin(), start, got.end());
    EXPECT_EQ(got, c.expected) << c.name;
  }
}

// On outlines as CAD programs export them: the result keeps a subsequence
// of the vertices, covers the region, and adds at most tolerance times the
// perimeter; every vertex it drops lies within the tolerance of the chord
// that replaced it, on the part's side.
TEST(SimplifyOutward, CoversTheRingWithinTheTolerance) {
  nest_test::Rng rng{25};
  struct Case {
    std::string name;
    Path64 ring;
  };
  std::vector<Case> cases{
      {"star", mt::prepare_outline(star(2000, 15000, 9000))},
      {"disc", mt::prepare_outline(disc(5000, 10000))},
      {"gear", mt::prepare_outline(gear(400, 13500, 15000))},
      {"comb", mt::prepare_outline(comb(200, 12, 2000, 6000))},
  };
  for (int k = 0; k < 6; ++k)
    cases.push_back({"random polygon " + std::to_string(k),
                     mt::prepare_outline(as_path(nest_test::random_polygon(rng, 3000)))});
  for (const Case& c : cases)
    for (const int64_t tolerance : {int64_t{2}, int64_t{10}, int64_t{300}, int64_t{3000}}) {
      const std::string name = c.name + " at " + std::to_string(tolerance);
      const Path64 cover = mt::simplify_outward(c.ring, tolerance);
      ASSERT_GE(cover.size(), 3u) << name;
      EXPECT_TRUE(is_subsequence(cover, c.ring)) << name;
      if (!mt::is_simple(cover)) continue;  // refused by cover_outlines
      expect_covers(cover, {c.ring}, name);
      EXPECT_LE(mt::signed_area(cover) - mt::signed_area(c.ring),
                static_cast<double>(tolerance) * perimeter(c.ring))
          << name;
      // Each dropped vertex against the chord over it.
      size_t at = static_cast<size_t>(std::find(c.ring.begin(), c.ring.end(), cover[0]) - c.ring.begin());
      for (size_t k = 0; k < cover.size(); ++k) {
        const Point64 from = cover[k], to = cover[(k + 1) % cover.size()];
        const Point64 d = mt::edge(from, to);
        const double length = std::hypot(static_cast<double>(d.x), static_cast<double>(d.y));
        for (at = (at + 1) % c.ring.size(); c.ring[at] != to; at = (at + 1) % c.ring.size()) {
          const Point64 v = mt::edge(from, c.ring[at]);
          ASSERT_GE(mt::cross(d, v), 0) << name;
          ASSERT_LE(static_cast<double>(mt::cross(d, v)) / length, static_cast<double>(tolerance)) << name;
          ASSERT_GE(mt::dot(d, v), 0) << name;
          ASSERT_LE(mt::dot(d, v), mt::dot(d, d)) << name;
        }
      }
    }
}

// A disc rounded to the grid is not convex; bridging the rounding makes it
// convex, so its no-fit polygons take the convex sum.
TEST(SimplifyOutward, MakesARoundedDiscConvex) {
  for (const int n : {5000, 20000}) {
    const Path64 ring = mt::prepare_outline(disc(n, 10000));
    ASSERT_FALSE(mt::is_convex(ring)) << n;
    const Path64 cover = mt::simplify_outward(ring, mt::cover_tolerance(ring));
    EXPECT_TRUE(mt::is_convex(cover)) << n;
    EXPECT_LT(cover.size(), ring.size() / 2) << n;
  }
}

TEST(CoveredRegion, IsTheRegionTheOutlineWindsAround) {
  struct Case {
    const char* name;
    Path64 outline;
    double area;  // -1: the union's
    bool simple;  // else a ring through a vertex twice that covers once
  };
  const Case cases[] = {
      // The pentagon in the middle is wound twice; the region is the star.
      {"pentagram", {{0, 1000}, {-588, -809}, {951, 309}, {-951, 309}, {588, -809}}, -1, true},
      // Two triangles that meet where the edges cross, and the triangle
      // below that joins them.
      {"bowtie", {{0, 0}, {100, 100}, {100, 0}, {0, 100}}, 7500, true},
      {"square with a spike", {{0, 0}, {100, 0}, {100, 50}, {150, 50}, {100, 50}, {100, 100}, {0, 100}}, 10000, true},
      // Two squares joined by a line of no width: nothing joins them but
      // their hull.
      {"dumbbell", {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {30, 10}, {20, 10}, {20, 0}, {10, 0}, {10, 10}, {0, 10}},
       300, true},
      {"square wound twice", {{0, 0}, {100, 0}, {100, 100}, {0, 100}, {0, 0}, {100, 0}, {100, 100}, {0, 100}},
       10000, true},
  };
  for (const Case& c : cases) {
    const Path64 region = mt::covered_region(c.outline);
    ASSERT_GE(region.size(), 3u) << c.name;
    const mt::PreparedOutline prepared = mt::prepare(region);
    EXPECT_EQ(prepared.simple, c.simple) << c.name;
    EXPECT_TRUE(prepared.fills_once) << c.name;
    const Paths64 united = mt::Union({c.outline});
    expect_covers(region, united, c.name);
    EXPECT_EQ(mt::signed_area(region), c.area < 0 ? area_of(united) : c.area) << c.name;
  }
  EXPECT_TRUE(mt::covered_region({{0, 0}, {100, 0}, {50, 0}}).empty());
}

TEST(ReducedConvolutionSize, CountsTheSegmentsOfTheReducedConvolution) {
  nest_test::Rng rng{7};
  std::vector<Path64> rings{
      mt::prepare_outline(star(200, 1500, 900)), mt::prepare_outline(disc(300, 1000)),
      mt::prepare_outline(gear(40, 1350, 1500)), mt::prepare_outline(comb(30, 12, 200, 600)),
      {{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}}, {{0, 0}, {30, 0}, {30, 20}, {0, 20}}};
  for (int k = 0; k < 4; ++k)
    rings.push_back(mt::prepare_outline(as_path(nest_test::random_polygon(rng, 500))));
  for (size_t i = 0; i < rings.size(); ++i)
    for (size_t j = 0; j < rings.size(); ++j) {
      Path64 c = rings[j];
      for (Point64& v : c) v = {-v.x, -v.y};
      EXPECT_EQ(mt::reduced_convolution_size(rings[i], c),
                mt::reduced_convolution(rings[i], c, size_t{1} << 30).size())
          << i << ", " << j;
    }
}

// How deep a vertex of one placed outline lies inside another, the worst
// over all pairs on a sheet (0 when none lies inside).
double deepest_overlap(const std::vector<Path64>& outlines, const nest_test::PackOutput& out) {
  double deepest = 0;
  for (size_t i = 0; i < out.part.size(); ++i)
    for (size_t j = 0; j < out.part.size(); ++j) {
      if (i == j || out.part[i] < 0 || out.part[j] < 0 || out.sheet[i] != out.sheet[j]) continue;
      const Paths64 b = mt::translate_paths({outlines[static_cast<size_t>(out.part[j])]}, out.x[j], out.y[j]);
      const mt::IndexedPaths in_b = mt::index_paths(b);
      for (const Point64& v : outlines[static_cast<size_t>(out.part[i])]) {
        const Point64 p{v.x + out.x[i], v.y + out.y[i]};
        if (!mt::strictly_inside_path(in_b, 0, p)) continue;
        double nearest = 1e300;
        for (size_t k = 0; k < b[0].size(); ++k) {
          const Point64 s = b[0][k], t = b[0][(k + 1) % b[0].size()];
          const double dx = static_cast<double>(t.x - s.x), dy = static_cast<double>(t.y - s.y);
          const double px = static_cast<double>(p.x - s.x), py = static_cast<double>(p.y - s.y);
          const double u = std::clamp((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          nearest = std::min(nearest, std::hypot(static_cast<double>(s.x) + u * dx - static_cast<double>(p.x),
                                                 static_cast<double>(s.y) + u * dy - static_cast<double>(p.y)));
        }
        deepest = std::max(deepest, nearest);
      }
    }
  return deepest;
}

// Outlines of thousands of vertices, four copies each: every one is placed
// on one sheet, none reaches into another beyond the rounding, and the
// context nests a covering outline of each.
TEST(CoverOutlines, ManyVertexOutlinesAreNested) {
  struct Case {
    const char* name;
    Path64 outline;
    bool within_tolerance;  // no coarser covering needed
  };
  const Case cases[] = {
      {"star of 5000", star(5000, 15000, 9000), false},
      {"gear of 5000", gear(1000, 13500, 15000), false},
      {"comb of 5000", comb(1250, 12, 2000, 6000), false},
      {"disc of 20000", disc(20000, 10000), true},
      {"disc of 5000", disc(5000, 10000), true},
  };
  for (const Case& c : cases) {
    const TestPart part = as_part(c.outline);
    const Path64 exact = as_path(part);
    const auto nest = make_nest({part}, 200000, 100000);
    ASSERT_NE(nest, nullptr) << c.name;
    const Pieces pieces({{0}, {0}, {0}, {0}});
    const nest_test::PackOutput out = nest_test::pack(nest.get(), pieces, MT_PACK_SMALLEST_AREA);
    EXPECT_EQ(out.result, 4) << c.name;
    EXPECT_EQ(out.sheets, 1) << c.name;
    EXPECT_LE(deepest_overlap({exact}, out), 1.5) << c.name;
    const Path64& cover = nest->context.parts[0].outline;
    EXPECT_TRUE(mt::prepare(cover).simple) << c.name;
    expect_covers(cover, {exact}, c.name);
    if (c.within_tolerance) {
      EXPECT_LE(mt::signed_area(cover) - mt::signed_area(mt::prepare_outline(exact)),
                static_cast<double>(mt::cover_tolerance(exact)) * perimeter(exact))
          << c.name;
    }
  }
}

// Self-crossing outlines are nested as the region they wind around: their
// no-fit polygons no longer sweep the boundaries.
TEST(CoverOutlines, SelfCrossingOutlinesBecomeTheirRegion) {
  nest_test::Rng rng{25};
  std::vector<TestPart> parts;
  for (int i = 0; i < 100; ++i) parts.push_back(nest_test::self_crossing_polygon(rng, 1200));
  const auto nest = make_nest(parts, 12000, 12000);
  ASSERT_NE(nest, nullptr);
  int crossing = 0;
  std::vector<std::vector<int32_t>> alternatives;
  std::vector<Path64> regions;
  for (size_t i = 0; i < parts.size(); ++i) {
    const Path64 outline = as_path(parts[i]);
    const Path64& cover = nest->context.parts[i].outline;
    const std::string name = "polygon " + std::to_string(i);
    if (!mt::prepare(outline).fills_once) ++crossing;
    EXPECT_TRUE(mt::prepare(cover).fills_once) << name;
    expect_covers(cover, mt::Union({outline}), name);
    alternatives.push_back({static_cast<int32_t>(i)});
    regions.push_back(cover);
  }
  EXPECT_GT(crossing, 50);
  const nest_test::PackOutput out = nest_test::pack(nest.get(), Pieces(alternatives), MT_PACK_SMALLEST_AREA);
  EXPECT_EQ(out.result, 100);
  EXPECT_LE(deepest_overlap(regions, out), 1.5);
}

// Outlines below the vertex count, convex ones and those whose every notch
// is deeper than the tolerance are nested exactly as given.
TEST(CoverOutlines, LeavesOrdinaryOutlinesAlone) {
  nest_test::Rng rng{3};
  std::vector<TestPart> parts{nest_test::rect_part(300, 200), nest_test::l_part(60, 60, 20),
                              as_part(disc(255, 1000)), as_part(star(254, 1500, 900)),
                              as_part(mt::convex_hull(disc(3000, 100000))), as_part(comb(100, 40, 200, 600)),
                              as_part(star(600, 15000, 9000))};
  for (int k = 0; k < 10; ++k) parts.push_back(nest_test::random_polygon(rng, 500));
  const auto nest = make_nest(parts, 10000, 10000);
  ASSERT_NE(nest, nullptr);
  for (size_t i = 0; i < parts.size(); ++i)
    EXPECT_EQ(nest->context.parts[i].outline, as_path(parts[i])) << i;
}

}  // namespace

namespace {

// An outline without area is swept along its boundary, n x m: a long one is
// nested as its hull (or the segment it lies on), so pairing it with an
// outline of thousands of vertices still gives a no-fit polygon.
TEST(CoverOutlines, LongOutlinesWithoutAreaBecomeTheirHull) {
  TestPart line{{}, 1999, 0}, zigzag{{}, 1999, 1};
  for (int64_t k = 0; k < 2000; ++k) line.xy.insert(line.xy.end(), {k, 0});
  for (int64_t k = 1998; k > 0; --k) line.xy.insert(line.xy.end(), {k, 0});
  for (int64_t k = 0; k < 2000; ++k) zigzag.xy.insert(zigzag.xy.end(), {k, k % 2});
  for (int64_t k = 1998; k > 0; --k) zigzag.xy.insert(zigzag.xy.end(), {k, k % 2});
  const TestPart many = nest_test::star_part(5000, 15000, 9000);
  const auto nest = make_nest({line, zigzag, many}, 200000, 100000);
  ASSERT_NE(nest, nullptr);
  EXPECT_EQ(nest->context.parts[0].outline, (Path64{{0, 0}, {1999, 0}}));
  const Path64& hull = nest->context.parts[1].outline;
  EXPECT_TRUE(mt::is_convex(hull));
  expect_covers(hull, {{{0, 0}, {1999, 1}, {1998, 0}}}, "zigzag");
  for (const int32_t flat : {0, 1}) {
    int32_t paths = -7;
    EXPECT_GT(mt_nest_nfp(nest.get(), flat, 2, nullptr, 0, nullptr, 0, &paths), 0) << flat;
    EXPECT_GT(mt_nest_nfp(nest.get(), 2, flat, nullptr, 0, nullptr, 0, &paths), 0) << flat;
  }
  const nest_test::PackOutput out = nest_test::pack(nest.get(), Pieces({{0}, {1}, {2}, {2}}), MT_PACK_LOWEST);
  EXPECT_EQ(out.result, 4);
}

}  // namespace
