#include "nest/nfp.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "nest_fixtures.h"
#include "shape_generator.h"

namespace {

using nest_test::l_part;
using nest_test::make_nest;
using nest_test::rect_part;
using nest_test::TestPart;

// xy holds x and y in turn with the paths laid end to end; counts says how many vertices belong to
// each path, so the two have to be walked together. The negative presets cannot be mistaken for a
// count.
struct Fetched {
  int32_t result = -7;
  int32_t paths = -7;
  std::vector<int64_t> xy;
  std::vector<int32_t> counts;
};

// Asks for the sizes first, then for the vertices, as a caller does.
Fetched fetch(mt_nest* nest, int32_t a, int32_t b) {
  Fetched f;
  f.result = mt_nest_nfp(nest, a, b, nullptr, 0, nullptr, 0, &f.paths);
  // On an error the path count may still be -7, which as a size_t would ask for an enormous array,
  // so the sizes are used only after this check.
  if (f.result < 0) return f;
  f.xy.assign(2 * static_cast<size_t>(f.result), -1);
  f.counts.assign(static_cast<size_t>(f.paths), -1);
  int32_t paths_again = -7;
  // The coordinate capacity counts single values, not vertices: 4 vertices need 8. Both calls must
  // report the same sizes, or the arrays sized by the first would not suit the second.
  const int32_t again =
      mt_nest_nfp(nest, a, b, f.xy.data(), static_cast<int32_t>(f.xy.size()), f.counts.data(),
                  static_cast<int32_t>(f.counts.size()), &paths_again);
  EXPECT_EQ(again, f.result);
  EXPECT_EQ(paths_again, f.paths);
  return f;
}

// The box starts inside out, so the first vertex sets all four sides. With no vertices it stays
// that way and the area is 0.
struct Summary {
  double area = 0;
  // Members are initialised in the order they are declared, so min_x has its value before min_y
  // copies it, and likewise max_x before max_y.
  int64_t min_x = std::numeric_limits<int64_t>::max(), min_y = min_x;
  int64_t max_x = std::numeric_limits<int64_t>::min(), max_y = max_x;
};

Summary summarize(const Fetched& f) {
  Summary s;
  // Runs on across the paths and is not reset, because each path starts where the previous one
  // ended.
  size_t at = 0;
  for (const int32_t count : f.counts) {
    mt::Path64 path;
    for (int32_t k = 0; k < count; ++k, at += 2) {
      path.push_back({f.xy[at], f.xy[at + 1]});
      s.min_x = std::min(s.min_x, f.xy[at]);
      s.max_x = std::max(s.max_x, f.xy[at]);
      s.min_y = std::min(s.min_y, f.xy[at + 1]);
      s.max_y = std::max(s.max_y, f.xy[at + 1]);
    }
    // Signed areas are added, so a path wound clockwise, such as a hole, takes its area away from
    // the total.
    s.area += mt::signed_area(path);
  }
  return s;
}

TEST(NestNfp, KnownShapes) {
  struct Case {
    std::string name;
    TestPart a, b;
    double area;
    std::array<int64_t, 4> box;  // min x, min y, max x, max y
  };
  // The areas follow from the sums of the sides: (100 + 30) x (50 + 20) = 9100, and 60 x 40 = 2400
  // for the rectangle around itself. The L's box is 180 x 140 = 25200, less the 40 x 40 notch that
  // the L keeps open, which leaves 23600.
  const Case cases[] = {
      {"rectangle around rectangle",
       rect_part(100, 50),
       rect_part(30, 20),
       9100,
       {-30, -20, 100, 50}},
      {"L around rectangle", rect_part(120, 80), l_part(60, 60, 20), 23600, {-60, -60, 120, 80}},
      {"rectangle around itself", rect_part(30, 20), rect_part(30, 20), 2400, {-30, -20, 30, 20}},
  };
  for (const Case& c : cases) {
    const auto nest = make_nest({c.a, c.b}, 1000, 1000);
    ASSERT_NE(nest, nullptr);
    const Fetched f = fetch(nest.get(), 0, 1);
    ASSERT_EQ(f.paths, 1) << c.name;
    const Summary s = summarize(f);
    EXPECT_EQ(s.area, c.area) << c.name;
    EXPECT_EQ((std::array<int64_t, 4>{s.min_x, s.min_y, s.max_x, s.max_y}), c.box) << c.name;
  }
}

// Swapping the parts negates each relative position, so the region is turned through the origin:
// the left side of one is the negated right side of the other, while the area is unchanged.
TEST(NestNfp, ReversedPairIsTheMirroredRegion) {
  const auto nest = make_nest({rect_part(120, 80), l_part(60, 60, 20)}, 1000, 1000);
  const Summary ab = summarize(fetch(nest.get(), 0, 1));
  const Summary ba = summarize(fetch(nest.get(), 1, 0));
  EXPECT_EQ(ab.area, ba.area);
  EXPECT_EQ(ab.min_x, -ba.max_x);
  EXPECT_EQ(ab.max_y, -ba.min_y);
}

// If a part touches its copy at offset (x, y), the copy touches the part at (-x, -y), so the
// region of a part with itself maps onto itself when negated.
TEST(NestNfp, SelfPairIsSymmetricAboutTheOrigin) {
  const auto nest = make_nest({l_part(60, 40, 10)}, 1000, 1000);
  const Fetched f = fetch(nest.get(), 0, 0);
  ASSERT_EQ(f.paths, 1);
  const Summary s = summarize(f);
  EXPECT_EQ(s.min_x, -s.max_x);
  EXPECT_EQ(s.min_y, -s.max_y);
  // Every vertex has its mirror image among the vertices.
  for (size_t i = 0; i < f.xy.size(); i += 2) {
    // Searches the whole list, since the mirror image may stand at any index; equal boxes alone
    // would not show that the vertices in between match.
    bool mirrored = false;
    for (size_t j = 0; j < f.xy.size(); j += 2)
      mirrored = mirrored || (f.xy[j] == -f.xy[i] && f.xy[j + 1] == -f.xy[i + 1]);
    EXPECT_TRUE(mirrored) << f.xy[i] << "," << f.xy[i + 1];
  }
}

// Moves the part by (dx, dy), which is how an NFP vertex is turned into a position of b.
mt::Path64 outline(const TestPart& part, int64_t dx, int64_t dy) {
  mt::Path64 path;
  for (size_t i = 0; i < part.xy.size(); i += 2)
    path.push_back({part.xy[i] + dx, part.xy[i + 1] + dy});
  return path;
}

// Shared area is |a| + |b| - |a and b united|. Two 30 x 20 rectangles 10 apart in x give 600 + 600
// - 800 = 400. Both outlines must run counter-clockwise, as a clockwise one would enter the sum
// with a negative area.
double overlap_area(const mt::Path64& a, const mt::Path64& b) {
  double united = 0;
  for (const mt::Path64& p : mt::Union({a, b})) united += mt::signed_area(p);
  return mt::signed_area(a) + mt::signed_area(b) - united;
}

TEST(NestNfp, VerticesAreTouchingPositions) {
  // At every NFP vertex the moving part touches the stationary one without
  // overlapping it (up to the rounding of edge intersections to whole
  // units), and the NFP's box is the Minkowski box of the two parts.
  const nest_test::Instance inst = nest_test::make_instance(5, 1, 8, 300, 1000, 1000);
  const auto nest = make_nest(inst.parts, 1000, 1000);
  const auto parts = static_cast<int32_t>(inst.parts.size());
  for (int32_t a = 0; a < parts; ++a) {
    // Takes every third b to keep the number of unions down; a still runs over all the parts.
    for (int32_t b = 0; b < parts; b += 3) {
      const TestPart& pa = inst.parts[static_cast<size_t>(a)];
      const TestPart& pb = inst.parts[static_cast<size_t>(b)];
      const Fetched f = fetch(nest.get(), a, b);
      ASSERT_GE(f.paths, 1) << a << "," << b;
      const Summary s = summarize(f);
      // The box can be compared exactly although slanted crossings are rounded: its sides come
      // from the extreme vertices of the two outlines, which are whole numbers.
      EXPECT_EQ(s.min_x, -pb.width) << a << "," << b;
      EXPECT_EQ(s.max_x, pa.width) << a << "," << b;
      EXPECT_EQ(s.min_y, -pb.height) << a << "," << b;
      EXPECT_EQ(s.max_y, pa.height) << a << "," << b;
      const mt::Path64 stationary = outline(pa, 0, 0);
      // A position that is off by a fraction of a unit overlaps in a thin band along the contact,
      // so the allowance grows with the size of the moving part.
      const double tolerance = static_cast<double>(pb.width + pb.height);
      for (size_t i = 0; i < f.xy.size(); i += 2) {
        const mt::Path64 moved = outline(pb, f.xy[i], f.xy[i + 1]);
        EXPECT_LE(overlap_area(stationary, moved), tolerance)
            << a << "," << b << " at " << f.xy[i] << "," << f.xy[i + 1];
      }
      // Centred on each other the parts do overlap.
      const mt::Path64 centred =
          outline(pb, pa.width / 2 - pb.width / 2, pa.height / 2 - pb.height / 2);
      // Guards the check above: an overlap_area that returned 0 for everything would pass there
      // but not here.
      EXPECT_GT(overlap_area(stationary, centred), 0.0) << a << "," << b;
    }
  }
}

TEST(NestNfp, EmptyOutlineGivesNoPath) {
  // The box is 10 by 10 but there are no points. That is an answer with no paths, not an error,
  // whichever side the empty part is on.
  TestPart empty{{}, 10, 10};
  const auto nest = make_nest({empty, rect_part(30, 20)}, 100, 100);
  for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{0, 0}}) {
    int32_t paths = -7;
    std::array<int64_t, 8> xy{};
    std::array<int32_t, 2> counts{5, 5};
    EXPECT_EQ(mt_nest_nfp(nest.get(), a, b, xy.data(), 8, counts.data(), 2, &paths), 0);
    EXPECT_EQ(paths, 0);
    // The arrays have room, yet with no path there is no count to store, so the 5s remain.
    EXPECT_EQ(counts, (std::array<int32_t, 2>{5, 5}));
  }
}

TEST(NestNfp, SecondRequestReturnsTheCachedPaths) {
  const auto nest = make_nest({rect_part(100, 50), l_part(60, 60, 20)}, 1000, 1000);
  const Fetched first = fetch(nest.get(), 0, 1);
  const Fetched second = fetch(nest.get(), 0, 1);
  EXPECT_EQ(first.xy, second.xy);
  EXPECT_EQ(first.counts, second.counts);
  // Internally the same stored object is handed out.
  mt::NestContext& context = nest->context;
  // Comparing addresses proves that no second copy was computed; equal contents would not.
  EXPECT_EQ(&mt::get_nfp(context, 0, 1), &mt::get_nfp(context, 0, 1));
  EXPECT_EQ(mt::nfp_count(context.nfp_cache), 1u);
  // The cache is keyed by the ordered pair, so (1, 0) gets an entry of its own even though it is
  // the mirror image of (0, 1).
  mt::get_nfp(context, 1, 0);
  EXPECT_EQ(mt::nfp_count(context.nfp_cache), 2u);
}

TEST(NestNfp, CopiesOnlyWhenBothArraysSuffice) {
  const auto nest = make_nest({rect_part(100, 50), rect_part(30, 20)}, 1000, 1000);
  int32_t paths = -7;
  const int32_t total = mt_nest_nfp(nest.get(), 0, 1, nullptr, 0, nullptr, 0, &paths);
  ASSERT_GT(total, 0);
  ASSERT_EQ(paths, 1);
  struct Case {
    const char* name;
    int32_t xy_cap, count_cap;
    bool xy_null, counts_null;
    bool copied;
  };
  // Room is judged for both arrays together: if either is null or too small, neither is written.
  // The call still succeeds and reports both sizes.
  const Case cases[] = {
      {"exact", 2 * total, 1, false, false, true},
      {"xy one short", 2 * total - 1, 1, false, false, false},
      {"no count room", 2 * total, 0, false, false, false},
      {"xy null", 2 * total, 1, true, false, false},
      {"counts null", 2 * total, 1, false, true, false},
  };
  for (const Case& c : cases) {
    // One element more than the result needs, here and in counts, so that a write past the end
    // changes the last -5.
    std::vector<int64_t> xy(2 * static_cast<size_t>(total) + 1, -5);
    std::vector<int32_t> counts(2, -5);
    paths = -7;
    EXPECT_EQ(mt_nest_nfp(nest.get(), 0, 1, c.xy_null ? nullptr : xy.data(), c.xy_cap,
                          c.counts_null ? nullptr : counts.data(), c.count_cap, &paths),
              total)
        << c.name;
    EXPECT_EQ(paths, 1) << c.name;
    EXPECT_EQ(counts[0] == total, c.copied) << c.name;
    // Works as a test for "written" because the region's corners have coordinates -30, 100, -20
    // and 50, none of them -5.
    EXPECT_EQ(xy[0] != -5, c.copied) << c.name;
    EXPECT_EQ(xy.back(), -5) << c.name;
    EXPECT_EQ(counts[1], -5) << c.name;
  }
}

TEST(NestNfp, RejectsBadArguments) {
  const auto nest = make_nest({rect_part(10, 10), rect_part(5, 5)}, 100, 100);
  const auto empty = make_nest({}, 100, 100);
  ASSERT_NE(empty, nullptr);
  struct Case {
    const char* name;
    mt_nest* nest;
    int32_t a, b;
    bool null_count;
  };
  // Valid indices run from 0 to count - 1, so with two parts 2 is already refused, and with no
  // parts even 0 is.
  const Case cases[] = {
      {"null context", nullptr, 0, 0, false},   {"null path count", nest.get(), 0, 1, true},
      {"a negative", nest.get(), -1, 0, false}, {"a = count", nest.get(), 2, 0, false},
      {"b negative", nest.get(), 0, -1, false}, {"b = count", nest.get(), 0, 2, false},
      {"no parts", empty.get(), 0, 0, false},
  };
  for (const Case& c : cases) {
    int32_t paths = -7;
    EXPECT_EQ(
        mt_nest_nfp(c.nest, c.a, c.b, nullptr, 0, nullptr, 0, c.null_count ? nullptr : &paths),
        MT_EBADARGS)
        << c.name;
    EXPECT_EQ(paths, -7) << c.name;
  }
}

TEST(NestNfp, CoordinatesBeyondTheLibraryRangeGiveInternalFailure) {
  const int64_t far = std::numeric_limits<int64_t>::max() - 10;
  // Differences with this outline still fit an int64_t, but they lie far outside the range the
  // polygon operations accept.
  const TestPart huge{{0, 0, far, 0, far, 10, 0, 10}, far, 10};
  // The smallest int64_t has no positive counterpart, so negating this x, or taking 10 from it,
  // would overflow before any range check on the result.
  const TestPart minimum{{std::numeric_limits<int64_t>::min(), 0, 0, 0, 0, 10}, 1, 10};
  const auto nest = make_nest({huge, rect_part(10, 10), minimum}, 100, 100);
  for (const auto& [a, b] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 1}, std::pair{1, 2}}) {
    int32_t paths = -7;
    EXPECT_EQ(mt_nest_nfp(nest.get(), a, b, nullptr, 0, nullptr, 0, &paths), MT_EINTERNAL)
        << a << "," << b;
    EXPECT_EQ(paths, -7);
  }
}

// Beyond the range in which the polygon operations are exact, an NFP is
// refused instead of coming back wrong: a path of negative area, a vertex
// beyond the range, a sliver where a box should be.
TEST(NestNfp, OutsideTheExactRangeGivesInternalFailureAndWritesNothing) {
  const int64_t far = 1000000000000000000;  // 1e18
  const int64_t top = std::numeric_limits<int64_t>::max() / 2;  // 2^62 - 1
  const TestPart hexagon{{3, 35, 46, 8, 72, 2, 136, 3, 127, 14, 87, 55}, 136, 55};
  struct Case {
    const char* name;
    TestPart a, b;
  };
  // In each case part b moves around part a. The last pair has x = limit in a and x = -1 in b, and
  // limit - (-1) is one past the limit.
  const Case cases[] = {
      {"hexagon around a 1e18 x 241 rectangle", rect_part(far, 241), hexagon},
      {"1e18 x 241 rectangle around a hexagon", hexagon, rect_part(far, 241)},
      {"square of side 2^62 - 1", rect_part(top, top), rect_part(1, 1)},
      {"square of side 2^55", rect_part(int64_t{1} << 55, int64_t{1} << 55), rect_part(1, 1)},
      {"square of side 2^58", rect_part(int64_t{1} << 58, int64_t{1} << 58), rect_part(10, 10)},
      {"one past the limit", rect_part(mt::kPolygonCoordinateLimit + 1, 5), rect_part(1, 1)},
      // Each outline lies inside; their difference does not.
      {"difference past the limit",
       {{mt::kPolygonCoordinateLimit, 0, mt::kPolygonCoordinateLimit, 1, 0, 1}, 0, 1},
       {{-1, 0, 0, 0, 0, 1}, 0, 1}},
  };
  for (const Case& c : cases) {
    const auto nest = make_nest({c.a, c.b}, 100, 100);
    int32_t paths = -7;
    // There is ample room for a result, so untouched arrays mean the refusal came before any
    // copying, not that the capacity was short.
    std::vector<int64_t> xy(64, -5);
    std::vector<int32_t> counts(8, -5);
    EXPECT_EQ(mt_nest_nfp(nest.get(), 0, 1, xy.data(), 64, counts.data(), 8, &paths), MT_EINTERNAL)
        << c.name;
    EXPECT_EQ(paths, -7) << c.name;
    EXPECT_EQ(xy, std::vector<int64_t>(64, -5)) << c.name;
    EXPECT_EQ(counts, std::vector<int32_t>(8, -5)) << c.name;
  }
}

TEST(NestNfp, ExactUpToTheLimit) {
  // A square of side m against a unit square: the box (-1, -1)-(m, m),
  // however large m is inside the range; the same with a slanted partner.
  const int64_t limit = mt::kPolygonCoordinateLimit;
  const TestPart hexagon{{3, 35, 46, 8, 72, 2, 136, 3, 127, 14, 87, 55}, 136, 55};
  for (const int64_t m : {limit, limit - 1, limit / 2 + 3, int64_t{18014386694127620} >> 30}) {
    const auto nest = make_nest({rect_part(m, m), rect_part(1, 1), hexagon}, 100, 100);
    const Fetched f = fetch(nest.get(), 0, 1);
    ASSERT_EQ(f.paths, 1) << m;
    const Summary s = summarize(f);
    EXPECT_EQ(s.area, static_cast<double>(m + 1) * static_cast<double>(m + 1)) << m;
    EXPECT_EQ((std::array<int64_t, 4>{s.min_x, s.min_y, s.max_x, s.max_y}),
              (std::array<int64_t, 4>{-1, -1, m, m}))
        << m;
    // The hexagon around the square, placed far from the origin.
    const Fetched h = fetch(nest.get(), 0, 2);
    ASSERT_EQ(h.paths, 1) << m;
    const Summary hs = summarize(h);
    // The hexagon's own box starts at x 3 and y 2 rather than 0, hence m - 3 and m - 2; its
    // largest coordinates, 136 and 55, give the negative sides.
    EXPECT_EQ((std::array<int64_t, 4>{hs.min_x, hs.min_y, hs.max_x, hs.max_y}),
              (std::array<int64_t, 4>{-136, -55, m - 3, m - 2}))
        << m;
    for (size_t k = 0; k < h.xy.size(); k += 2) {
      EXPECT_LE(std::abs(h.xy[k]), limit) << m;
      EXPECT_LE(std::abs(h.xy[k + 1]), limit) << m;
    }
  }
}

// Two outlines that turn back and forth all round pair almost every edge
// with every vertex; past the pair limit the NFP is refused instead of
// taking the host's memory. A convex partner keeps the pairs few.
// Pairs whose sums would take more edge-vertex pairs than memory allows get
// coarser covering outlines when the context is made, so every NFP of them
// is computed instead of failing.
TEST(NestNfp, PairsBeyondTheEdgeVertexLimitStillGiveNfps) {
  const auto star = [](int64_t n) {
    TestPart part{{}, 200000, 200000};
    for (int64_t k = 0; k < n; ++k) {
      const double r = k % 2 == 0 ? 100000.0 : 50000.0;
      const double angle = 6.283185307179586 * static_cast<double>(k) / static_cast<double>(n);
      part.xy.push_back(std::llround(100000 + r * std::cos(angle)));
      part.xy.push_back(std::llround(100000 + r * std::sin(angle)));
    }
    return part;
  };
  // A polygon wound round twice covers its region twice; its region is a
  // disc.
  TestPart twice{{}, 2000, 2000};
  for (int64_t k = 0; k < 3001; ++k) {
    const double angle = 12.566370614359172 * static_cast<double>(k) / 3001.0;
    twice.xy.push_back(std::llround(1000 + 1000 * std::cos(angle)));
    twice.xy.push_back(std::llround(1000 + 1000 * std::sin(angle)));
  }
  const auto nest = make_nest({star(4100), rect_part(300, 200), twice}, 1000, 1000);
  int32_t paths = -7;
  for (const auto& [a, b] : {std::pair{0, 0}, std::pair{0, 2}, std::pair{2, 0}, std::pair{0, 1},
                             std::pair{1, 2}, std::pair{2, 2}}) {
    paths = -7;
    EXPECT_GT(mt_nest_nfp(nest.get(), a, b, nullptr, 0, nullptr, 0, &paths), 2) << a << ", " << b;
    EXPECT_EQ(paths, 1) << a << ", " << b;
  }
}

}  // namespace
