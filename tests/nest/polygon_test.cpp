#include "nest/polygon.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <stdexcept>

#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "shape_generator.h"

namespace {

using mt::Path64;
using mt::Paths64;

// Gives the parts a size but an empty outline, so a context built here only suits functions that
// read widths and heights. Sizes are appended, which makes a part's index its position in the list
// as long as the context starts out empty.
void set_up(mt::NestContext& context, std::vector<std::pair<int64_t, int64_t>> sizes, int64_t w,
            int64_t h) {
  context.sheet_width = w;
  context.sheet_height = h;
  for (const auto& [pw, ph] : sizes) context.parts.push_back({{}, pw, ph});
}

TEST(SignedArea, FollowsOrientation) {
  const Path64 ccw{{0, 0}, {70, 0}, {70, 30}, {0, 30}};
  const Path64 cw{{0, 30}, {70, 30}, {70, 0}, {0, 0}};
  // The sides are 70 and 30, hence 2100. Values this small are exact in a double, so plain
  // equality is enough.
  EXPECT_EQ(mt::signed_area(ccw), 2100.0);
  EXPECT_EQ(mt::signed_area(cw), -2100.0);
  EXPECT_EQ(mt::signed_area({{0, 0}, {5, 5}}), 0.0);
  EXPECT_EQ(mt::signed_area({}), 0.0);
}

TEST(AreaSign, ExactWhereTheFloatingPointSumCancels) {
  // Half a unit of area next to coordinates of 2^60: the floating-point
  // shoelace loses it entirely.
  const int64_t m = int64_t{1} << 60;
  const int64_t top = std::numeric_limits<int64_t>::max();
  const int64_t bottom = std::numeric_limits<int64_t>::min();
  struct Case {
    const char* name;
    Path64 path;
    int sign;
  };
  // At 2^60 neighbouring doubles are 256 apart, so m + 1 rounds back to m. At the limits even a
  // difference of two coordinates, 2^64 - 1, no longer fits int64_t, and the sliver's doubled area
  // is that same number, left over from two products close to 2^128.
  const Case cases[] = {
      {"thin triangle far out", {{m, 0}, {m + 1, 0}, {m, 1}}, 1},
      {"the same clockwise", {{m, 0}, {m, 1}, {m + 1, 0}}, -1},
      {"collinear far out", {{m, m}, {m + 1, m + 1}, {m + 2, m + 2}}, 0},
      {"at the 64-bit limits", {{bottom, bottom}, {top, bottom}, {top, top}, {bottom, top}}, 1},
      {"sliver at the limits", {{top, top}, {bottom, bottom}, {bottom + 1, bottom}}, 1},
      {"the same clockwise", {{top, top}, {bottom + 1, bottom}, {bottom, bottom}}, -1},
      {"two points", {{0, 0}, {5, 5}}, 0},
      {"ordinary square", {{0, 0}, {70, 0}, {70, 30}, {0, 30}}, 1},
  };
  for (const Case& c : cases) EXPECT_EQ(mt::area_sign(c.path), c.sign) << c.name;
  EXPECT_EQ(mt::signed_area(cases[0].path), 0.0);  // what the fix is about
}

TEST(PlacementRect, CoversPositionsInsideTheSheet) {
  mt::NestContext context;
  set_up(context, {{30, 20}, {100, 50}, {101, 10}, {10, 51}}, 100, 50);
  // A 30 by 20 part on a 100 by 50 sheet can have its origin anywhere from (0, 0) to (100 - 30, 50
  // - 20) = (70, 30).
  EXPECT_EQ(mt::placement_rect(context, 0), (Paths64{{{0, 0}, {70, 0}, {70, 30}, {0, 30}}}));
  // A part exactly as large as the sheet still has one position, given as four equal points. One
  // unit more in either direction leaves no position, and the result has no path.
  EXPECT_EQ(mt::placement_rect(context, 1), (Paths64{{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}));
  EXPECT_TRUE(mt::placement_rect(context, 2).empty());
  EXPECT_TRUE(mt::placement_rect(context, 3).empty());
}

TEST(LayoutBounds, SpansThePlacedRectangles) {
  mt::NestContext context;
  set_up(context, {{30, 20}}, 100, 50);
  const mt::LayoutBounds b = mt::layout_bounds(context, {{0, 0, 0}, {0, 30, 0}});
  EXPECT_EQ(b.min_x, 0);
  EXPECT_EQ(b.min_y, 0);
  EXPECT_EQ(b.max_x, 60);
  EXPECT_EQ(b.max_y, 20);
  const mt::LayoutBounds empty = mt::layout_bounds(context, {});
  // With no placements the minimum stays above the maximum, so test for an empty layout before
  // subtracting: max - min would overflow.
  EXPECT_EQ(empty.min_x, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(empty.max_y, std::numeric_limits<int64_t>::min());
}

TEST(TranslatePaths, MovesEveryVertex) {
  const Paths64 moved = mt::translate_paths({{{0, 0}, {5, 1}}, {{-2, 3}}}, 10, -4);
  EXPECT_EQ(moved, (Paths64{{{10, -4}, {15, -3}}, {{8, -1}}}));
  EXPECT_THROW(mt::translate_paths({{{std::numeric_limits<int64_t>::max(), 0}}}, 1, 0),
               std::range_error);
}

TEST(Boolean, DifferenceAndUnionKeepCollinearVertices) {
  // The union of two rectangles sharing an edge keeps the vertices where
  // they met on the straight outer edges.
  const Paths64 u =
      mt::Union({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}});
  ASSERT_EQ(u.size(), 1u);
  EXPECT_EQ(mt::signed_area(u[0]), 200.0);
  // Four corners plus (10, 0) and (10, 10), where the rectangles met.
  EXPECT_EQ(u[0].size(), 6u);
  const Paths64 d = mt::Difference({{{0, 0}, {100, 0}, {100, 50}, {0, 50}}},
                                   {{{40, 10}, {60, 10}, {60, 20}, {40, 20}}});
  ASSERT_EQ(d.size(), 2u);  // outer boundary and hole
  // The hole runs the other way round and counts as -200, so the sum is 5000 - 200.
  EXPECT_EQ(mt::signed_area(d[0]) + mt::signed_area(d[1]), 4800.0);
}

TEST(Boolean, ZeroAreaSubjectGivesNothing) {
  // What the placement rectangle of a part as wide or as high as the sheet
  // leaves beside other parts.
  const Paths64 obstacle{{{50, 50}, {60, 50}, {60, 60}}};
  // The three degenerate forms are no width, no height and a single point. Each must vanish even
  // when there is nothing to subtract.
  for (const Path64& line :
       {Path64{{0, 0}, {0, 0}, {0, 30}, {0, 30}}, Path64{{0, 0}, {70, 0}, {70, 0}, {0, 0}},
        Path64{{0, 0}, {0, 0}, {0, 0}, {0, 0}}}) {
    EXPECT_TRUE(mt::Difference({line}, obstacle).empty()) << line[2].x << "," << line[2].y;
    EXPECT_TRUE(mt::Difference({line}, {}).empty()) << line[2].x << "," << line[2].y;
  }
}

// The packer takes the free region's vertices as positions and drops those
// beyond the placement rectangle. The polygon library rounds intersections
// to the grid so that they stay inside the scan band they were found in: a
// rectangle minus slanted obstacles keeps every vertex within the
// rectangle's rows, and strays only across them, by a few units. Should
// the library ever round across its rows too, the packer's guard against
// positions above or below the rectangle starts to matter (and its tests
// need a case of it).
TEST(Boolean, ARectangleMinusSlantedObstaclesStraysOnlyAcross) {
  nest_test::Rng rng{27};
  int64_t strays = 0;
  for (int round = 0; round < 20000; ++round) {
    const int64_t cx = rng.range(0, 80);
    const int64_t cy = rng.range(0, 80);
    Paths64 obstacles(static_cast<size_t>(rng.range(1, 5)));
    for (Path64& path : obstacles) {
      path.resize(static_cast<size_t>(rng.range(3, 8)));
      for (mt::Point64& v : path) v = {rng.range(-40, 120), rng.range(-40, 120)};
    }
    for (const Path64& path : mt::Difference({{{0, 0}, {cx, 0}, {cx, cy}, {0, cy}}}, obstacles)) {
      for (const mt::Point64& v : path) {
        ASSERT_TRUE(v.y >= 0 && v.y <= cy) << "round " << round << ": " << v.x << "," << v.y;
        if (v.x < 0 || v.x > cx) ++strays;
      }
    }
  }
  // Across, the rounding does stray: the cases reach it.
  EXPECT_GT(strays, 0);
}

TEST(Boolean, CoordinatesBeyondTheLibraryRangeThrow) {
  const int64_t big = mt::kPolygonCoordinateLimit;
  const Path64 inside{{0, 0}, {big, 0}, {big, big}};
  EXPECT_NO_THROW(mt::Union({inside}));
  // One unit past the limit on either side, then the lowest int64_t, whose negation does not fit
  // the type and so would defeat a range check based on the absolute value.
  for (const int64_t v : {big + 1, -big - 1, std::numeric_limits<int64_t>::min()}) {
    const Path64 outside{{0, 0}, {v, 0}, {v, 10}};
    EXPECT_THROW(mt::Union({outside}), std::range_error) << v;
    EXPECT_THROW(mt::Difference({inside}, {outside}), std::range_error) << v;
  }
  // Each outline is in range but their differences are not.
  EXPECT_THROW(mt::MinkowskiDiff({{-big, 0}, {-big, 1}, {-big + 1, 1}}, inside), std::range_error);
  EXPECT_THROW(mt::union_dropping_collinear({{{0, 0}, {big + 1, 0}, {0, 1}}}), std::range_error);
  EXPECT_NO_THROW(mt::union_dropping_collinear({inside}));
}

}  // namespace
