// Parts that fit exactly: as wide or as high as what is left of the sheet, a
// slot of the part's own size, a part as wide as the sheet. Each such
// position is taken, in packing and in compaction, without any overlap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "nest/exact_fit.h"
#include "nest_fixtures.h"

namespace {

using namespace nest_test;
using Alternatives = std::vector<std::vector<int32_t>>;

Alternatives copies(int32_t part, int32_t count) {
  return Alternatives(static_cast<size_t>(count), std::vector<int32_t>{part});
}

// Largest x + width over the placed pieces (the length used along x).
int64_t used_length(const std::vector<TestPart>& parts, const PackOutput& out) {
  int64_t length = 0;
  for (size_t i = 0; i < out.part.size(); ++i)
    if (out.part[i] >= 0)
      length = std::max(length, out.x[i] + parts[static_cast<size_t>(out.part[i])].width);
  return length;
}

// Every placed rectangle lies in its sheet and no two on one sheet share
// area (exact for rectangles).
void expect_rectangles_apart(const std::vector<TestPart>& parts, const PackOutput& out,
                             int64_t sheet_w, int64_t sheet_h, const std::string& label) {
  for (size_t i = 0; i < out.part.size(); ++i) {
    if (out.part[i] < 0) continue;
    const TestPart& a = parts[static_cast<size_t>(out.part[i])];
    EXPECT_GE(out.x[i], 0) << label << " piece " << i;
    EXPECT_GE(out.y[i], 0) << label << " piece " << i;
    EXPECT_LE(out.x[i] + a.width, sheet_w) << label << " piece " << i;
    EXPECT_LE(out.y[i] + a.height, sheet_h) << label << " piece " << i;
    for (size_t j = i + 1; j < out.part.size(); ++j) {
      if (out.part[j] < 0 || out.sheet[j] != out.sheet[i]) continue;
      const TestPart& b = parts[static_cast<size_t>(out.part[j])];
      const bool apart = out.x[i] + a.width <= out.x[j] || out.x[j] + b.width <= out.x[i] ||
                         out.y[i] + a.height <= out.y[j] || out.y[j] + b.height <= out.y[i];
      EXPECT_TRUE(apart) << label << " pieces " << i << " and " << j;
    }
  }
}

TEST(ExactFit, SheetsThatAreFilledExactly) {
  struct Case {
    const char* name;
    int64_t part_w, part_h, sheet_w, sheet_h;
    int32_t count;
  };
  const Case cases[] = {
      {"six panels, two rows of three", 720, 610, 2440, 1220, 6},
      {"five strips as wide as the sheet", 1000, 100, 1000, 500, 5},
      {"eight squares in two rows", 250, 250, 1000, 500, 8},
      {"one part the size of the sheet, then another", 100, 50, 100, 50, 2},
  };
  for (const Case& c : cases) {
    const std::vector<TestPart> parts{rect_part(c.part_w, c.part_h)};
    const auto nest = make_nest(parts, c.sheet_w, c.sheet_h);
    const int32_t per_sheet =
        static_cast<int32_t>((c.sheet_w / c.part_w) * (c.sheet_h / c.part_h));
    for (const int32_t mode : {0, 1, 2, 3}) {
      const std::string label = std::string(c.name) + ", mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), Pieces(copies(0, c.count)), mode);
      EXPECT_EQ(out.placed, c.count) << label;
      EXPECT_EQ(out.sheets, (c.count + per_sheet - 1) / per_sheet) << label;
      expect_rectangles_apart(parts, out, c.sheet_w, c.sheet_h, label);
    }
  }
}

TEST(ExactFit, LeftmostModeFillsAColumnToTheTop) {
  // Two 10 by 10 squares fill the 20 high sheet's first column exactly.
  const std::vector<TestPart> parts{rect_part(10, 10)};
  const auto nest = make_nest(parts, 100, 20);
  const PackOutput out = pack(nest.get(), Pieces(copies(0, 4)), 3);
  EXPECT_EQ(placed_spots(out),
            (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 0, 10}, {0, 0, 10, 0}, {0, 0, 10, 10}}));
  EXPECT_EQ(used_length(parts, out), 20);
}

TEST(ExactFit, ABarDropsIntoANotchOfItsSize) {
  // A 30 by 30 U with a notch 10 wide and 20 deep from the top, and a 10 by
  // 20 bar. On a 30 by 30 sheet only the notch takes the bar; on a taller
  // one the notch is still the lowest place (and, in mode 3, the leftmost
  // after x = 0, where the bar would need the space above the U).
  const TestPart u{{0, 0, 30, 0, 30, 30, 20, 30, 20, 10, 10, 10, 10, 30, 0, 30}, 30, 30};
  const std::vector<TestPart> parts{u, rect_part(10, 20)};
  for (const int64_t sheet_h : {30, 100}) {
    const auto nest = make_nest(parts, 30, sheet_h);
    for (const int32_t mode : {0, 1, 2, 3}) {
      const std::string label =
          "sheet height " + std::to_string(sheet_h) + ", mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}}), mode);
      EXPECT_EQ(out.sheets, 1) << label;
      if (sheet_h == 100 && mode == 3) {
        EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 0, 30}})) << label;
      } else {
        EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 10, 10}})) << label;
      }
    }
  }
  // The same with the U turned upside down and the bar coming first: the U
  // then has to fit around it, which it cannot on a 30 by 30 sheet except
  // with the bar in its notch.
  const TestPart n_shape{{0, 0, 10, 0, 10, 20, 20, 20, 20, 0, 30, 0, 30, 30, 0, 30}, 30, 30};
  const auto nest = make_nest({rect_part(10, 20), n_shape}, 30, 30);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}}), 0);
  EXPECT_EQ(out.sheets, 2);
}

TEST(ExactFit, APartAsWideAsTheSheetStacksOnTheOthers) {
  // Below it a 40 by 30 and a 60 by 20 part; the full-width strip rests on
  // the taller one.
  const std::vector<TestPart> parts{rect_part(40, 30), rect_part(60, 20), rect_part(100, 10)};
  const auto nest = make_nest(parts, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}, {2}, {2}}), 0);
  EXPECT_EQ(placed_spots(out),
            (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 40, 0}, {2, 0, 0, 30}, {2, 0, 0, 40}}));
  EXPECT_EQ(out.sheets, 1);
}

TEST(ExactFit, TheRestOfARowIsUsedWhenItFitsExactly) {
  // Two 30 wide parts, then a 40 wide one fills the 100 wide row to its end.
  const std::vector<TestPart> parts{rect_part(30, 20), rect_part(40, 20)};
  const auto nest = make_nest(parts, 100, 20);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {0}, {1}}), 0);
  EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 30, 0}, {1, 0, 60, 0}}));
  EXPECT_EQ(out.sheets, 1);
}

TEST(ExactFit, CompactionFillsTheRestOfARowExactly) {
  // The 50 wide part slides left against the 30 wide one; the 40 wide part
  // then drops into the 40 left at the right end of the 120 wide row.
  const std::vector<TestPart> parts{rect_part(30, 20), rect_part(50, 20), rect_part(40, 20)};
  const auto nest = make_nest(parts, 120, 100);
  const std::vector<int32_t> part{0, 1, 2};
  const std::vector<int32_t> sheet{0, 0, 0};
  const std::vector<int64_t> xs{0, 70, 50}, ys{0, 0, 60};
  std::vector<int64_t> nx(3), ny(3);
  ASSERT_EQ(mt_nest_compact(nest.get(), part.data(), sheet.data(), xs.data(), ys.data(), 3, 1,
                            nx.data(), ny.data()),
            3);
  EXPECT_EQ(nx, (std::vector<int64_t>{0, 30, 80}));
  EXPECT_EQ(ny, (std::vector<int64_t>{0, 0, 0}));
}

TEST(ExactFit, LayoutsWithoutExactFitsStayAsTheyWere) {
  // The hand-worked layouts of packing in modes 0 and 3.
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  EXPECT_EQ(placed_spots(pack(nest.get(), Pieces(copies(0, 3)), 0)),
            (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 30, 0}, {0, 0, 60, 0}}));
  EXPECT_EQ(placed_spots(pack(nest.get(), Pieces(copies(0, 3)), 3)),
            (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 0, 20}, {0, 0, 30, 0}}));
}

TEST(ExactFit, CompactionDropsAFullWidthPartOntoThePartBelow) {
  const std::vector<TestPart> parts{rect_part(100, 20), rect_part(40, 10)};
  const auto nest = make_nest(parts, 100, 100);
  // The strip at y = 50 drops onto the one at the bottom; the small part
  // above it follows onto it.
  const std::vector<int32_t> part{0, 0, 1};
  const std::vector<int32_t> sheet{0, 0, 0};
  const std::vector<int64_t> xs{0, 0, 30}, ys{0, 50, 80};
  std::vector<int64_t> nx(3), ny(3);
  ASSERT_EQ(mt_nest_compact(nest.get(), part.data(), sheet.data(), xs.data(), ys.data(), 3, 3,
                            nx.data(), ny.data()),
            3);
  EXPECT_EQ(nx, (std::vector<int64_t>{0, 0, 0}));
  EXPECT_EQ(ny, (std::vector<int64_t>{0, 20, 40}));
}

TEST(ExactFit, RandomTilesNeverOverlap) {
  // Sizes that divide the sheet make exact fits frequent everywhere.
  std::mt19937 rng(12345);
  const int64_t sizes[] = {25, 50, 100, 200};
  for (int round = 0; round < 20; ++round) {
    std::vector<TestPart> parts;
    for (int k = 0; k < 4; ++k)
      parts.push_back(rect_part(sizes[rng() % 4], sizes[rng() % 4]));
    const auto nest = make_nest(parts, 400, 200);
    Alternatives pieces;
    for (int k = 0; k < 25; ++k) {
      std::vector<int32_t> alts{static_cast<int32_t>(rng() % 4)};
      if (rng() % 2) alts.push_back(static_cast<int32_t>(rng() % 4));
      pieces.push_back(alts);
    }
    for (const int32_t mode : {0, 1, 2, 3}) {
      const std::string label = "round " + std::to_string(round) + ", mode " + std::to_string(mode);
      const PackOutput out = pack(nest.get(), Pieces(pieces), mode);
      EXPECT_EQ(out.placed, 25) << label;
      expect_rectangles_apart(parts, out, 400, 200, label);
      std::vector<int64_t> nx(out.x.size()), ny(out.y.size());
      ASSERT_EQ(mt_nest_compact(nest.get(), out.part.data(), out.sheet.data(), out.x.data(),
                                out.y.data(), 25, 3, nx.data(), ny.data()),
                25);
      PackOutput compacted = out;
      compacted.x = nx;
      compacted.y = ny;
      expect_rectangles_apart(parts, compacted, 400, 200, label + " compacted");
    }
  }
}

TEST(ExactFitPoints, StrictInsideAndClosedRegion) {
  const mt::Paths64 square{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}};
  const mt::IndexedPaths index = mt::index_paths(square);
  struct Case {
    mt::Point64 p;
    bool strictly_inside, in_closed;
  };
  const Case cases[] = {
      {{5, 5}, true, true},    {{0, 5}, false, true},  {{10, 10}, false, true},
      {{11, 5}, false, false}, {{5, -1}, false, false}, {{1, 9}, true, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::strictly_inside_a_path(index, c.p), c.strictly_inside) << c.p.x << "," << c.p.y;
    EXPECT_EQ(mt::in_closed_region(index, c.p), c.in_closed) << c.p.x << "," << c.p.y;
  }
  // Two squares side by side: their common edge is inside neither.
  const mt::Paths64 pair{{{0, 0}, {10, 0}, {10, 10}, {0, 10}}, {{10, 0}, {20, 0}, {20, 10}, {10, 10}}};
  EXPECT_FALSE(mt::strictly_inside_a_path(mt::index_paths(pair), {10, 5}));
  // Clockwise paths count as well.
  const mt::Paths64 clockwise{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}};
  EXPECT_TRUE(mt::strictly_inside_a_path(mt::index_paths(clockwise), {5, 5}));
}

TEST(ExactFitPoints, CandidatesIncludeWhereAnEdgeMeetsACorridor) {
  // Rectangle 0..100 by 0..0 (a part as wide as the sheet minus 100): the
  // obstacle's vertical edge at x = 40 crosses it at (40, 0).
  const mt::Paths64 obstacles{{{-10, -30}, {40, -30}, {40, 30}, {-10, 30}}};
  const std::vector<mt::Point64> got = mt::exact_fit_candidates(100, 0, 100, 0, obstacles);
  EXPECT_NE(std::find(got.begin(), got.end(), mt::Point64{40, 0}), got.end());
  for (const mt::Point64& p : got) {
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 100);
    EXPECT_EQ(p.y, 0);
  }
}

}  // namespace

namespace {

// Two outlines at a translation share area or not, worked out by hand;
// every case also through the context's cache, asked twice.
TEST(OutlinesApart, TellsSharedAreaFromTouching) {
  const mt::Path64 square{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  const mt::Path64 bar{{0, 4}, {30, 4}, {30, 6}, {0, 6}};  // across a square at (10, 0)
  const mt::Path64 slot{{0, 0}, {10, 0}, {10, 10}, {6, 10}, {6, 4}, {4, 4}, {4, 10}, {0, 10}};
  const mt::Path64 peg{{0, 0}, {2, 0}, {2, 6}, {0, 6}};
  struct Case {
    const char* name;
    mt::Path64 a, b;
    mt::Point64 at_b;
    bool apart;
  };
  const Case cases[] = {
      {"far apart", square, square, {50, 50}, true},
      {"side by side", square, square, {10, 0}, true},
      {"corner to corner", square, square, {10, 10}, true},
      {"one unit over", square, square, {9, 0}, false},
      {"the same place", square, square, {0, 0}, false},
      {"inside, no vertex within the other's box", mt::Path64{{0, 0}, {30, 0}, {30, 30}, {0, 30}}, square, {10, 10}, false},
      // A plus sign: no vertex of either lies inside the other.
      {"crossing bars", bar, mt::Path64{{0, 0}, {2, 0}, {2, 10}, {0, 10}}, {14, 0}, false},
      {"peg in its slot", slot, peg, {4, 4}, true},
      {"peg one unit off its slot", slot, peg, {5, 4}, false},
      // The extreme vertex of b lies on a's box border, inside a's other part.
      {"vertex on the box border", mt::Path64{{0, 0}, {20, 0}, {20, 20}, {0, 20}}, mt::Path64{{0, 0}, {5, -5}, {10, 0}, {5, 5}}, {-5, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mt::outlines_apart(c.a, {0, 0}, c.b, c.at_b), c.apart) << c.name;
    EXPECT_EQ(mt::outlines_apart(c.b, c.at_b, c.a, {0, 0}), c.apart) << c.name << " (swapped)";
    EXPECT_EQ(mt::outlines_apart(c.a, {100, -7}, c.b, {c.at_b.x + 100, c.at_b.y - 7}), c.apart) << c.name << " (moved)";
    mt_nest context;
    context.context.parts = {mt::NestPart(c.a, 40, 40), mt::NestPart(c.b, 40, 40)};
    for (int ask = 0; ask < 2; ++ask)
      EXPECT_EQ(mt::parts_apart(context.context, 0, {3, 3}, 1, {c.at_b.x + 3, c.at_b.y + 3}), c.apart)
          << c.name << " (cached)";
  }
}

}  // namespace
