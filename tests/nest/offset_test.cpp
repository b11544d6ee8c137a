// Growing and shrinking one outline through mt_nest_offset: straight edges
// move by exactly delta, round corners stay within the arc tolerance, the
// count protocol and the argument checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "moltracore.h"

namespace {

// The flat arrays of the export cut into one list of points per path; after an error paths stays
// empty and result holds the code.
struct Offset {
  int32_t result = 0;
  std::vector<std::vector<std::pair<int64_t, int64_t>>> paths;
};

Offset offset(const std::vector<int64_t>& xy, int64_t delta, double tolerance = 0.0) {
  Offset out;
  const auto count = static_cast<int32_t>(xy.size() / 2);
  int32_t path_count = -1;
  out.result = mt_nest_offset(xy.data(), count, delta, tolerance, nullptr, 0, nullptr, 0,
                              &path_count);
  // path_count is still unset or meaningless after an error, so it must not be used as a size.
  if (out.result < 0) return out;
  // One spare element keeps data() from being null when there is nothing to return, so the second
  // call is made with real arrays even for an outline that vanished.
  std::vector<int64_t> coords(2 * static_cast<size_t>(out.result) + 1);
  std::vector<int32_t> counts(static_cast<size_t>(path_count) + 1);
  EXPECT_EQ(mt_nest_offset(xy.data(), count, delta, tolerance, coords.data(),
                           static_cast<int32_t>(coords.size()), counts.data(),
                           static_cast<int32_t>(counts.size()), &path_count),
            out.result);
  // Advances over all the paths without a reset, two values per vertex.
  size_t at = 0;
  for (int32_t k = 0; k < path_count; ++k) {
    auto& path = out.paths.emplace_back();
    for (int32_t v = 0; v < counts[static_cast<size_t>(k)]; ++v, at += 2)
      path.emplace_back(coords[at], coords[at + 1]);
  }
  return out;
}

// Shoelace sum, positive for a counter-clockwise path and 0 for an empty one. For the 30 by 20
// rectangle the terms are 0, 600, 600 and 0, and half of 1200 is 600.
double area(const std::vector<std::pair<int64_t, int64_t>>& path) {
  double sum = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    const auto& a = path[i];
    const auto& b = path[(i + 1) % path.size()];
    // Converted before multiplying, so the products of large coordinates cannot overflow an
    // int64_t.
    sum += static_cast<double>(a.first) * static_cast<double>(b.second) -
           static_cast<double>(b.first) * static_cast<double>(a.second);
  }
  return sum / 2;
}

// Distance from (x, y) to the rectangle (0, 0)-(w, h), 0 inside.
double distance_to_rect(double x, double y, double w, double h) {
  // At most one of -x and x - w is positive, so the maximum is the gap on whichever side the point
  // lies. For (33, 24) and a 30 by 20 rectangle the gaps are 3 and 4, and the distance is 5.
  const double dx = std::max({0.0, -x, x - w});
  const double dy = std::max({0.0, -y, y - h});
  return std::hypot(dx, dy);
}

// Counter-clockwise, four vertices; shared by several tests.
const std::vector<int64_t> rect_30_20{0, 0, 30, 0, 30, 20, 0, 20};

TEST(NestOffset, GrowsARectangleWithRoundCorners) {
  for (const double tolerance : {0.0, 0.25, 1.0}) {
    SCOPED_TRACE(tolerance);
    const Offset grown = offset(rect_30_20, 50, tolerance);
    ASSERT_EQ(grown.paths.size(), 1u);
    const auto& path = grown.paths[0];
    EXPECT_GT(area(path), 0.0);
    // Starting from 0 is enough because the grown outline surrounds the origin.
    int64_t min_x = 0, min_y = 0, max_x = 0, max_y = 0;
    for (const auto& [x, y] : path) {
      min_x = std::min(min_x, x);
      min_y = std::min(min_y, y);
      max_x = std::max(max_x, x);
      max_y = std::max(max_y, y);
      // Every vertex lies on the true offset, rounded to the grid.
      EXPECT_NEAR(distance_to_rect(static_cast<double>(x), static_cast<double>(y), 30, 20), 50.0,
                  0.71);
    }
    EXPECT_EQ(min_x, -50);
    EXPECT_EQ(min_y, -50);
    EXPECT_EQ(max_x, 80);
    EXPECT_EQ(max_y, 70);
    // The rounded rectangle: 130 by 120 less the four corners outside the
    // quarter circles; the chords cut off at most tolerance along the arcs.
    const double exact = 130.0 * 120.0 - (4 - M_PI) * 50 * 50;
    // A tolerance of 0 is taken as 0.25 here, the value expected of the default; at radius 50 that
    // allows a loss of about 79.
    const double chord_loss = 2 * M_PI * 50 * (tolerance > 0 ? tolerance : 0.25);
    EXPECT_LE(area(path), exact + 100);
    EXPECT_GE(area(path), exact - chord_loss - 100);
  }
}

// The gap between a chord and its arc grows with the square of the step angle, so a tolerance 100
// times finer needs roughly 10 times the vertices. Asking for more than twice as many leaves a
// wide margin.
TEST(NestOffset, FinerToleranceGivesMoreVertices) {
  const Offset coarse = offset(rect_30_20, 1000, 10.0);
  const Offset fine = offset(rect_30_20, 1000, 0.1);
  ASSERT_EQ(coarse.paths.size(), 1u);
  ASSERT_EQ(fine.paths.size(), 1u);
  EXPECT_GT(fine.paths[0].size(), 2 * coarse.paths[0].size());
}

TEST(NestOffset, ArcsOfAHugeOffsetStayBounded) {
  // At this radius a tolerance of 1e-9 would take close to 300 million vertices for a full circle,
  // so the number of steps has to be limited and the tolerance given up.
  const Offset grown = offset(rect_30_20, int64_t{1} << 24, 1e-9);
  ASSERT_EQ(grown.paths.size(), 1u);
  EXPECT_GT(grown.paths[0].size(), 1000u);
  EXPECT_LT(grown.paths[0].size(), 4500u);
}

// Every vertex of a grown square lies on the true offset (rounded to the
// grid) and no chord strays further than the tolerance from it, whatever
// the rounding of the corner step count.
TEST(NestOffset, CornerChordsStayWithinTheTolerance) {
  struct Case {
    int64_t delta;
    double tolerance;
  };
  // With delta 52 and tolerance 7.375 a corner needs about 1.46 steps. Rounded down to one, the
  // chord would stray 15.2 from the arc; two steps keep it to about 4.0.
  const Case cases[] = {{52, 7.375}, {52, 3.0}, {40, 5.0},  {100, 10.0},
                        {100, 1.0},  {25, 0.5}, {1000, 0.3}, {1000, 40.0}};
  const std::vector<int64_t> square{0, 0, 10, 0, 10, 10, 0, 10};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.delta << " " << c.tolerance);
    const Offset grown = offset(square, c.delta, c.tolerance);
    ASSERT_EQ(grown.paths.size(), 1u);
    const auto& path = grown.paths[0];
    const auto d = static_cast<double>(c.delta);
    for (size_t k = 0; k < path.size(); ++k) {
      const auto [x, y] = path[k];
      // The index wraps round so that the closing chord is checked too.
      const auto [nx, ny] = path[(k + 1) % path.size()];
      EXPECT_GE(distance_to_rect(static_cast<double>(x), static_cast<double>(y), 10, 10),
                d - 0.71);
      EXPECT_NEAR(distance_to_rect(static_cast<double>(x), static_cast<double>(y), 10, 10), d,
                  0.71);
      // The middle of a chord is where it lies furthest inside the arc. On a straight side the
      // same point is simply d away, so one test serves for both.
      const double mid = distance_to_rect((static_cast<double>(x) + static_cast<double>(nx)) / 2,
                                          (static_cast<double>(y) + static_cast<double>(ny)) / 2,
                                          10, 10);
      EXPECT_GE(mid, d - c.tolerance - 0.71) << "chord from " << x << "," << y;
    }
  }
}

// A bow tie: its two lobes wind opposite ways, and both are offset
// whichever way the points run.
TEST(NestOffset, SelfCrossingOutlineKeepsBothLobesEitherWay) {
  // The signed area of the whole outline is 1242 - 1242 = 0, so its sign cannot tell which way the
  // points run.
  const std::vector<int64_t> bow_tie{54, 67, 0, 23, 54, 0, 0, 0};
  std::vector<int64_t> reversed;
  // Walks back pair by pair, keeping x before y. Stopping at k >= 2 matters because k is unsigned
  // and would wrap round below 0.
  for (size_t k = bow_tie.size(); k >= 2; k -= 2) {
    reversed.push_back(bow_tie[k - 2]);
    reversed.push_back(bow_tie[k - 1]);
  }
  for (const int64_t delta : {0, 2}) {
    SCOPED_TRACE(delta);
    const Offset a = offset(bow_tie, delta);
    const Offset b = offset(reversed, delta);
    ASSERT_GT(a.result, 0);
    ASSERT_EQ(a.paths.size(), b.paths.size());
    double area_a = 0, area_b = 0;
    for (const auto& path : a.paths) area_a += area(path);
    for (const auto& path : b.paths) area_b += area(path);
    EXPECT_NEAR(area_a, area_b, 1e-9);
    // Both lobes are there: points deep inside each of them are covered.
    for (const auto& [px, py] : {std::pair<double, double>{22, 35}, {22, 5}}) {
      for (const Offset* o : {&a, &b}) {
        // One flag for all the paths of a result: each edge crossed to the right of the point
        // flips it, so a hole inside a path turns it back to outside.
        bool inside = false;
        for (const auto& path : o->paths)
          for (size_t i = 0, j = path.size() - 1; i < path.size(); j = i++) {
            // The pair counts only when its ends lie on different sides of the height py, which
            // also keeps yj - yi in the division from being 0.
            const auto [xi, yi] = path[i];
            const auto [xj, yj] = path[j];
            if ((static_cast<double>(yi) > py) != (static_cast<double>(yj) > py) &&
                px < static_cast<double>(xj - xi) * (py - static_cast<double>(yi)) /
                             static_cast<double>(yj - yi) +
                         static_cast<double>(xi))
              inside = !inside;
          }
        EXPECT_TRUE(inside) << px << "," << py;
      }
    }
  }
}

TEST(NestOffset, OrientationOfTheOutlineDoesNotMatter) {
  // The same rectangle as rect_30_20 run the other way. Its own signed area is -600, yet the
  // result must come back with a positive one.
  const std::vector<int64_t> clockwise{0, 0, 0, 20, 30, 20, 30, 0};
  const Offset a = offset(rect_30_20, 7);
  const Offset b = offset(clockwise, 7);
  ASSERT_EQ(a.paths.size(), 1u);
  ASSERT_EQ(b.paths.size(), 1u);
  EXPECT_NEAR(area(a.paths[0]), area(b.paths[0]), 1e-9);
  EXPECT_GT(area(b.paths[0]), 0.0);
}

// Outlines whose vertex order the clipper's rounding used to notice: a
// repeated vertex, edges that run back over each other, a figure of eight
// of no net area. Reversed, each gives exactly the same paths.
TEST(NestOffset, ReversedOutlineGivesTheSamePaths) {
  const struct {
    const char* name;
    std::vector<int64_t> xy;
  } outlines[] = {
      {"repeated vertex", {0, 0, 60, 0, 60, 20, 20, 20, 0, 0, 0, 0}},
      {"edges back over each other",
       {0, 36, 0, 5, 0, 0, 0, 9, 1, 0, 1, 10, 1, 2, 1, 40, 30, 0, 3, 33}},
      {"figure of eight", {0, 0, 20, 20, 20, 0, 0, 20}},
  };
  for (const auto& o : outlines) {
    std::vector<int64_t> reversed;
    for (size_t k = o.xy.size(); k >= 2; k -= 2) {
      reversed.push_back(o.xy[k - 2]);
      reversed.push_back(o.xy[k - 1]);
    }
    // Delta 0 is included because even an outline that is not moved must come back the same from
    // either direction.
    for (const int64_t delta : {0, 1, 3}) {
      const Offset a = offset(o.xy, delta);
      const Offset b = offset(reversed, delta);
      // Without this, two empty results would count as equal.
      EXPECT_GT(a.result, 0) << o.name << ", delta " << delta;
      // Compares the starting vertex and the order of the points as well as the shape.
      EXPECT_EQ(a.paths, b.paths) << o.name << ", delta " << delta;
    }
  }
}

TEST(NestOffset, ShrinksExactlyAndVanishes) {
  const Offset shrunk = offset(rect_30_20, -5);
  ASSERT_EQ(shrunk.paths.size(), 1u);
  std::vector<std::pair<int64_t, int64_t>> corners = shrunk.paths[0];
  // Sorted because the vertex a path starts from is not part of what is tested. Convex corners
  // stay sharp when shrinking, so exactly four are left.
  std::sort(corners.begin(), corners.end());
  const std::vector<std::pair<int64_t, int64_t>> want{{5, 5}, {5, 15}, {25, 5}, {25, 15}};
  EXPECT_EQ(corners, want);

  // Moving both long sides by 10 uses up the whole height of 20; that gives a result of 0, not an
  // error.
  const Offset gone = offset(rect_30_20, -10);
  EXPECT_EQ(gone.result, 0);
  EXPECT_TRUE(gone.paths.empty());
}

TEST(NestOffset, ShrinkingADumbbellSplitsIt) {
  // Two 40 by 40 squares joined by a 10 high bridge.
  const std::vector<int64_t> dumbbell{0,  0,  40, 0,  40, 15, 60, 15, 60, 0, 100, 0,
                                      100, 40, 60, 40, 60, 25, 40, 25, 40, 40, 0, 40};
  // The bridge would lose 6 from each side, 12 in all, and is only 10 high, so it disappears. Each
  // square keeps 40 - 12 = 28.
  const Offset shrunk = offset(dumbbell, -6);
  ASSERT_EQ(shrunk.paths.size(), 2u);
  // Each a 28 by 28 square, rounded out a little towards the bridge.
  for (const auto& path : shrunk.paths) {
    // At the bridge's mouth there is no wall to move away from, only its two corners. Halfway up,
    // the left square therefore reaches x of about 36.7 instead of 34.
    EXPECT_GE(area(path), 28.0 * 28.0);
    EXPECT_LE(area(path), 28.0 * 28.0 + 20);
  }
}

TEST(NestOffset, FewerThanThreeVerticesGiveNoPath) {
  // A point or a segment could be grown into a disc or a capsule, but here fewer than three
  // vertices count as no outline.
  EXPECT_EQ(offset({10, 10}, 100).result, 0);
  EXPECT_EQ(offset({10, 10, 50, 10}, 100).result, 0);
}

TEST(NestOffset, CountProtocol) {
  int32_t paths = -1;
  const int32_t total =
      mt_nest_offset(rect_30_20.data(), 4, 5, 0, nullptr, 0, nullptr, 0, &paths);
  // More than the rectangle's own 4, since growing rounds the corners.
  ASSERT_GT(total, 4);
  EXPECT_EQ(paths, 1);
  std::vector<int64_t> xy(2 * static_cast<size_t>(total), -9);
  int32_t count = -9;
  // One coordinate short: nothing written, sizes reported.
  paths = -1;
  // The capacity counts coordinates, so 2 * total is the exact fit. One short must leave count
  // alone too, although that has room.
  EXPECT_EQ(mt_nest_offset(rect_30_20.data(), 4, 5, 0, xy.data(), 2 * total - 1, &count, 1,
                           &paths),
            total);
  EXPECT_EQ(paths, 1);
  EXPECT_EQ(count, -9);
  EXPECT_TRUE(std::all_of(xy.begin(), xy.end(), [](int64_t v) { return v == -9; }));
  // No room for the path count.
  EXPECT_EQ(mt_nest_offset(rect_30_20.data(), 4, 5, 0, xy.data(), 2 * total, &count, 0, &paths),
            total);
  EXPECT_EQ(count, -9);
  EXPECT_EQ(mt_nest_offset(rect_30_20.data(), 4, 5, 0, xy.data(), 2 * total, &count, 1, &paths),
            total);
  EXPECT_EQ(count, total);
  // An empty outline has no path.
  paths = -1;
  // Null points are accepted with a count of 0; with a count of 4 they are a bad argument.
  EXPECT_EQ(mt_nest_offset(nullptr, 0, 5, 0, nullptr, 0, nullptr, 0, &paths), 0);
  EXPECT_EQ(paths, 0);
}

TEST(NestOffset, RejectsBadArguments) {
  int32_t paths = -1;
  struct Case {
    const char* name;
    const int64_t* xy;
    int32_t count;
    double tolerance;
    int32_t* out_paths;
  };
  // NaN needs a check of its own, as a plain comparison such as tolerance < 0 is false for it.
  const Case cases[] = {
      {"null path count", rect_30_20.data(), 4, 0.0, nullptr},
      {"negative count", rect_30_20.data(), -1, 0.0, &paths},
      {"null points", nullptr, 4, 0.0, &paths},
      {"NaN tolerance", rect_30_20.data(), 4, std::nan(""), &paths},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt_nest_offset(c.xy, c.count, 5, c.tolerance, nullptr, 0, nullptr, 0, c.out_paths),
              MT_EBADARGS)
        << c.name;
    EXPECT_EQ(paths, -1) << c.name;
  }
}

TEST(NestOffset, CoordinatesStayInTheExactRange) {
  const int64_t limit = int64_t{1} << 25;
  // x is the right side and the left one is x - 10, so the argument picks the side that meets the
  // limit. The temporary vector lives until the call using its data has returned.
  const auto square_at = [](int64_t x) {
    return std::vector<int64_t>{x - 10, 0, x, 0, x, 10, x - 10, 10};
  };
  int32_t paths = -1;
  // The right side ends at limit - 5 + 5, exactly the limit, which is still accepted; one unit
  // further is refused.
  EXPECT_GT(mt_nest_offset(square_at(limit - 5).data(), 4, 5, 0, nullptr, 0, nullptr, 0, &paths),
            0);
  paths = -1;
  EXPECT_EQ(mt_nest_offset(square_at(limit - 4).data(), 4, 5, 0, nullptr, 0, nullptr, 0, &paths),
            MT_EINTERNAL);
  EXPECT_EQ(paths, -1);
  // The left side is at -limit + 4 and shrinking moves it inwards, but the size of delta is added
  // whatever its sign: limit - 4 + 5 is one too many.
  EXPECT_EQ(mt_nest_offset(square_at(-limit + 14).data(), 4, -5, 0, nullptr, 0, nullptr, 0, &paths),
            MT_EINTERNAL);
  // INT64_MIN cannot be negated in 64 bits, so its size has to be ruled out without computing
  // -delta.
  EXPECT_EQ(mt_nest_offset(rect_30_20.data(), 4, INT64_MIN, 0, nullptr, 0, nullptr, 0, &paths),
            MT_EINTERNAL);
  EXPECT_EQ(mt_nest_offset(rect_30_20.data(), 4, limit, 0, nullptr, 0, nullptr, 0, &paths),
            MT_EINTERNAL);
}

}  // namespace
