// Rules of the nesting engine checked against direct constructions: the
// free region's holes, parts without outlines, the scoring of mode 2 across
// alternatives, and a hand-worked layout with strips and alternatives too
// large for the sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/nfp.h"
#include "nest/packing.h"
#include "nest_fixtures.h"
#include "support/outline_nfp.h"

namespace {

using namespace nest_test;

TEST(NestRules, NfpKeyPacksBothIndexesAsUnsigned) {
  struct Case {
    int32_t a, b;
    uint64_t key;
  };
  const Case cases[] = {
      {0, 0, 0},
      {1, 2, (uint64_t{1} << 32) | 2},
      {2, 1, (uint64_t{2} << 32) | 1},
      {-1, 0, 0xFFFFFFFF00000000ULL},
      {0, -1, 0x00000000FFFFFFFFULL},
      {std::numeric_limits<int32_t>::max(), 7, 0x7FFFFFFF00000007ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(mt::nfp_key(c.a, c.b), c.key) << c.a << "," << c.b;
}

TEST(NestRules, NfpDoesNotDependOnTheOutlinesOrientation) {
  // Outlines are taken as given; running either of them clockwise leaves the
  // region (one solid path) unchanged.
  const mt::Path64 rect{{0, 0}, {120, 0}, {120, 80}, {0, 80}};
  const mt::Path64 l_shape{{0, 0}, {60, 0}, {60, 20}, {20, 20}, {20, 60}, {0, 60}};
  const auto reversed = [](mt::Path64 p) {
    std::reverse(p.begin(), p.end());
    return p;
  };
  const mt::Paths64 expected = test_support::compute_nfp(rect, l_shape);
  ASSERT_EQ(expected.size(), 1u);
  ASSERT_EQ(mt::signed_area(expected[0]), 23600.0);
  struct Case {
    const char* name;
    mt::Path64 a, b;
  };
  const Case cases[] = {
      {"stationary clockwise", reversed(rect), l_shape},
      {"moving clockwise", rect, reversed(l_shape)},
      {"both clockwise", reversed(rect), reversed(l_shape)},
  };
  for (const Case& c : cases) {
    const mt::Paths64 got = test_support::compute_nfp(c.a, c.b);
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(mt::signed_area(got[0]), 23600.0) << c.name;
    EXPECT_TRUE(mt::Difference(got, expected).empty()) << c.name;
    EXPECT_TRUE(mt::Difference(expected, got).empty()) << c.name;
  }
}

TEST(NestRules, HoleVerticesOfTheFreeRegionAreCandidates) {
  // A 20 by 20 part at (40, 40) on a 100 by 100 sheet cuts a hole
  // (30, 30)-(60, 60) out of the placement rectangle of a 10 by 10 part.
  // Mode 1 prefers the hole's lower left corner (layout bounds 30 by 30)
  // to any corner of the outer boundary (60 by 60).
  const auto nest = make_nest({rect_part(20, 20), rect_part(10, 10)}, 100, 100);
  mt::NestContext& context = nest->context;
  const std::vector<mt::Placement> sheet{{0, 40, 40}};
  const mt::Paths64 free = mt::Difference(mt::placement_rect(context, 1),
                                          mt::translate_paths(mt::get_nfp(context, 0, 1), 40, 40));
  ASSERT_EQ(free.size(), 2u);
  struct Case {
    int32_t mode;
    int64_t x, y;
  };
  for (const Case c : {Case{1, 30, 30}, Case{7, 30, 30}, Case{0, 0, 0}, Case{3, 0, 0}}) {
    const mt::PlaceResult r = mt::try_place(context, sheet, 1, c.mode);
    ASSERT_TRUE(r.found) << "mode " << c.mode;
    EXPECT_EQ(r.x, c.x) << "mode " << c.mode;
    EXPECT_EQ(r.y, c.y) << "mode " << c.mode;
  }
}

TEST(NestRules, PartsWithoutOutlineNeitherBlockNorAreBlocked) {
  // Part 0 has no outline, part 1 is a rectangle; both are 30 by 20. Part 2
  // has no outline and is wider than the sheet.
  const TestPart empty{{}, 30, 20};
  const TestPart too_wide{{}, 101, 20};
  const auto nest = make_nest({empty, rect_part(30, 20), too_wide}, 100, 50);
  for (const int32_t mode : {0, 1, 2, 3}) {
    const PackOutput out = pack(nest.get(), Pieces({{0}, {1}, {0}, {1}, {2}}), mode);
    const std::string label = "mode " + std::to_string(mode);
    EXPECT_EQ(out.result, 4) << label;
    EXPECT_EQ(out.sheets, 1) << label;
    // Every empty part shares the origin with whatever is there; the second
    // rectangle is blocked only by the first.
    EXPECT_EQ(out.part, (std::vector<int32_t>{0, 1, 0, 1, -1})) << label;
    EXPECT_EQ(out.sheet[0], 0) << label;
    EXPECT_EQ(out.x[0], 0) << label;
    EXPECT_EQ(out.y[0], 0) << label;
    EXPECT_EQ(out.x[1], 0) << label;
    EXPECT_EQ(out.y[1], 0) << label;
    EXPECT_EQ(out.x[2], 0) << label;
    EXPECT_EQ(out.y[2], 0) << label;
    const bool right = out.x[3] == 30 && out.y[3] == 0;
    const bool above = out.x[3] == 0 && out.y[3] == 20;
    EXPECT_TRUE(mode == 3 ? above : right) << label << ": " << out.x[3] << "," << out.y[3];
    EXPECT_EQ(out.sheet[4], -9) << label;
  }
  // Kept inside the sheet by its size alone: a compacted empty part moves
  // only within its placement rectangle and passes through the rectangle.
  const std::vector<int32_t> parts{1, 0};
  const std::vector<int32_t> sheets{0, 0};
  const std::vector<int64_t> xs{0, 70}, ys{0, 30};
  std::vector<int64_t> ox(2, -9), oy(2, -9);
  ASSERT_EQ(mt_nest_compact(nest.get(), parts.data(), sheets.data(), xs.data(), ys.data(), 2, 1,
                            ox.data(), oy.data()),
            2);
  EXPECT_EQ(ox, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(oy, (std::vector<int64_t>{0, 0}));
}

TEST(NestRules, PiecesThatCannotBePlacedOpenNoSheet) {
  // Alone in a call, so any sheet would have been opened by them.
  const auto nest = make_nest({rect_part(101, 10), rect_part(10, 51), rect_part(30, 20)}, 100, 50);
  struct Case {
    const char* name;
    std::vector<std::vector<int32_t>> alternatives;
  };
  const Case cases[] = {
      {"no alternatives", {{}}},
      {"wider than the sheet", {{0}}},
      {"taller than the sheet", {{1}}},
      {"every alternative too large", {{1, 0}}},
      {"several such pieces", {{}, {0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    for (const int32_t mode : {0, 1, 2, 3, 4, 5}) {
      const PackOutput out = pack(nest.get(), Pieces(c.alternatives), mode);
      const std::string label = std::string(c.name) + ", mode " + std::to_string(mode);
      EXPECT_EQ(out.result, 0) << label;
      EXPECT_EQ(out.placed, 0) << label;
      EXPECT_EQ(out.sheets, 0) << label;
      const size_t n = c.alternatives.size();
      EXPECT_EQ(out.part, std::vector<int32_t>(n, -1)) << label;
      EXPECT_EQ(out.sheet, std::vector<int32_t>(n, -9)) << label;
      EXPECT_EQ(out.x, std::vector<int64_t>(n, -9)) << label;
      EXPECT_EQ(out.y, std::vector<int64_t>(n, -9)) << label;
    }
  }
}

TEST(NestRules, ContextWithoutPartsRejectsEveryPair) {
  const auto nest = make_nest({}, 100, 50);
  ASSERT_NE(nest, nullptr);
  for (const auto& [a, b] : {std::pair{0, 0}, std::pair{-1, 0}, std::pair{0, -1},
                             std::pair{1, 1}, std::pair{0, 1}}) {
    int32_t paths = -7;
    EXPECT_EQ(mt_nest_nfp(nest.get(), a, b, nullptr, 0, nullptr, 0, &paths), MT_EBADARGS)
        << a << "," << b;
    EXPECT_EQ(paths, -7) << a << "," << b;
  }
}

TEST(NestRules, ModeTwoWeighsTheLayoutTopAcrossAlternatives) {
  // A full-width 100 by 30 strip lies at the bottom of a 100 by 100 sheet.
  // The next piece may be 20 by 60 or 60 by 20; both land at (0, 30). Mode
  // 0 and mode 3 score them equally and keep the first; mode 2 takes the one
  // that keeps the layout top lower, and so does mode 1 (smaller bounds).
  const auto nest = make_nest({rect_part(100, 30), rect_part(20, 60), rect_part(60, 20)}, 100, 100);
  const Pieces pieces({{0}, {1, 2}});
  struct Case {
    int32_t mode;
    int32_t part;
  };
  for (const Case c : {Case{0, 1}, Case{3, 1}, Case{2, 2}, Case{1, 2}}) {
    const PackOutput out = pack(nest.get(), pieces, c.mode);
    ASSERT_EQ(out.placed, 2) << "mode " << c.mode;
    EXPECT_EQ(out.part[1], c.part) << "mode " << c.mode;
    EXPECT_EQ(out.x[1], 0) << "mode " << c.mode;
    EXPECT_EQ(out.y[1], 30) << "mode " << c.mode;
  }
}

TEST(NestRules, StripsAndOversizedAlternativesOnAHandWorkedLayout) {
  // On a 100 by 50 sheet: a 60 by 40 block A, a full-width 100 by 10 strip
  // S, a 30 by 30 square B, a 10 by 10 square C and an alternative O one
  // unit wider than the sheet. O is never taken; A opens sheet 0 and S lies
  // on top of it; B fills the room right of A; the fourth piece (S or B) has
  // no room left on sheet 0 and opens sheet 1 with B, the smaller of its
  // alternatives though listed second; the strip then goes on top of that B
  // and the next B beside it. C fits both sheets and goes back to sheet 0:
  // into the 10 wide gap at its right edge (lowest), or in leftmost mode into
  // the 10 high gap between the first B and the strip. In every other
  // placement the only position, or the lowest, is also the leftmost.
  enum : int32_t { A, S, B, C, O };
  const auto nest = make_nest({rect_part(60, 40), rect_part(100, 10), rect_part(30, 30),
                               rect_part(10, 10), rect_part(101, 10)},
                              100, 50);
  const Pieces pieces({{O, A}, {S}, {B}, {S, B}, {S}, {B}, {C}});
  for (const int32_t mode : {0, 1, 2, 3, 6}) {
    const Spot last = mode == 3 ? Spot{C, 0, 60, 30} : Spot{C, 0, 90, 0};
    const std::vector<Spot> expected{{A, 0, 0, 0}, {S, 0, 0, 40}, {B, 0, 60, 0}, {B, 1, 0, 0},
                                     {S, 1, 0, 30}, {B, 1, 30, 0}, last};
    const PackOutput out = pack(nest.get(), pieces, mode);
    EXPECT_EQ(out.result, 7) << "mode " << mode;
    EXPECT_EQ(out.sheets, 2) << "mode " << mode;
    EXPECT_EQ(placed_spots(out), expected) << "mode " << mode;
  }
}

}  // namespace
