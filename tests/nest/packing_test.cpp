#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nest/nest_context.h"
#include "nest_fixtures.h"

namespace {

using nest_test::make_nest;
using nest_test::pack;
using nest_test::PackOutput;
using nest_test::Pieces;
using nest_test::Spot;
using nest_test::rect_part;

std::vector<Spot> spots(const PackOutput& out) {
  std::vector<Spot> s;
  for (size_t i = 0; i < out.part.size(); ++i)
    s.push_back({out.part[i], out.sheet[i], out.x[i], out.y[i]});
  return s;
}

std::string show(const std::vector<Spot>& s) {
  std::string text;
  for (const Spot& p : s)
    text += "(" + std::to_string(p.part) + " s" + std::to_string(p.sheet) + " " +
            std::to_string(p.x) + "," + std::to_string(p.y) + ") ";
  return text;
}

TEST(NestPack, ThreeRectanglesInEachMode) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  const Pieces pieces({{0}, {0}, {0}});
  struct Case {
    int32_t mode;
    std::vector<Spot> expected;
  };
  const std::vector<Spot> rows{{0, 0, 0, 0}, {0, 0, 30, 0}, {0, 0, 60, 0}};
  const std::vector<Spot> columns{{0, 0, 0, 0}, {0, 0, 0, 20}, {0, 0, 30, 0}};
  const Case cases[] = {{0, rows}, {1, rows}, {2, rows}, {3, columns},
                        {4, rows}, {5, rows}, {7, rows}, {-3, rows}};
  for (const Case& c : cases) {
    const PackOutput out = pack(nest.get(), pieces, c.mode);
    EXPECT_EQ(out.result, 3) << "mode " << c.mode;
    EXPECT_EQ(out.placed, 3) << "mode " << c.mode;
    EXPECT_EQ(out.sheets, 1) << "mode " << c.mode;
    EXPECT_EQ(spots(out), c.expected) << "mode " << c.mode << ": " << show(spots(out));
  }
}

TEST(NestPack, ScoresDifferBetweenModes) {
  // Sheet 120 by 100 holding a 60 by 60 square; a 40 by 30 rectangle then
  // goes right of it in mode 0 (lowest) and mode 2 (lowest layout top), and
  // above it in mode 3 (leftmost) and mode 1 (bounding area 60 by 90 rather
  // than 100 by 60), which other modes follow.
  const auto nest = make_nest({rect_part(60, 60), rect_part(40, 30)}, 120, 100);
  const Pieces pieces({{0}, {1}});
  struct Case {
    int32_t mode;
    int64_t x, y;
  };
  for (const Case c :
       {Case{0, 60, 0}, Case{1, 0, 60}, Case{2, 60, 0}, Case{3, 0, 60}, Case{9, 0, 60}}) {
    const PackOutput out = pack(nest.get(), pieces, c.mode);
    ASSERT_EQ(out.placed, 2) << "mode " << c.mode;
    EXPECT_EQ(out.x[1], c.x) << "mode " << c.mode;
    EXPECT_EQ(out.y[1], c.y) << "mode " << c.mode;
  }
}

TEST(NestPack, FullWidthPartsStackOnEachOther) {
  // A part as wide as the sheet has a placement rectangle without width;
  // it still rests on the parts below it.
  const auto nest = make_nest({rect_part(100, 10)}, 100, 50);
  for (const int32_t mode : {0, 1, 2, 3}) {
    const PackOutput out = pack(nest.get(), Pieces({{0}, {0}, {0}}), mode);
    EXPECT_EQ(out.placed, 3) << "mode " << mode;
    EXPECT_EQ(out.sheets, 1) << "mode " << mode;
    EXPECT_EQ(spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 0, 10}, {0, 0, 0, 20}}))
        << "mode " << mode;
  }
  // A part as large as the sheet opens a sheet of its own each time.
  const auto full = make_nest({rect_part(100, 50)}, 100, 50);
  const PackOutput out = pack(full.get(), Pieces({{0}, {0}}), 0);
  EXPECT_EQ(spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {0, 1, 0, 0}}));
}

TEST(NestPack, ComputesOnlyTheNfpsItNeeds) {
  // The 200 wide alternative is too large for the sheet; the 30 by 20 one
  // needs one NFP beside the first piece, which serves every later piece.
  const auto nest = make_nest({rect_part(30, 20), rect_part(200, 20)}, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces({{1, 0}, {1, 0}, {0, 1}, {0}}), 0);
  EXPECT_EQ(out.placed, 4);
  const mt::NfpCache& cache = nest->context.nfp_cache;
  EXPECT_EQ(mt::nfp_count(cache), 1u);
  EXPECT_NE(mt::find_nfp(cache, mt::nfp_key(0, 0)), nullptr);
  // A single piece lands on the empty sheet without any.
  const auto fresh = make_nest({rect_part(30, 20)}, 100, 50);
  pack(fresh.get(), Pieces(std::vector<std::vector<int32_t>>{{0}}), 1);
  EXPECT_EQ(mt::nfp_count(fresh->context.nfp_cache), 0u);
}

TEST(NestPack, PieceGoesToTheFirstSheetThatTakesIt) {
  // Sheet 0 holds an 80 by 60 part and has a 20 wide strip left; sheet 1
  // holds a 50 by 60 part. The last piece (40 by 50 or 10 by 50) would score
  // better on sheet 1 in mode 1 (bounds 60 by 60 against 90 by 60), but its
  // small alternative fits sheet 0, so it goes there.
  const auto nest = make_nest(
      {rect_part(80, 60), rect_part(50, 60), rect_part(10, 50), rect_part(40, 50)}, 100, 60);
  const PackOutput out = pack(nest.get(), Pieces({{0}, {1}, {3, 2}}), 1);
  ASSERT_EQ(out.placed, 3);
  EXPECT_EQ(out.sheets, 2);
  EXPECT_EQ(spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 80, 0}}))
      << show(spots(out));
}

TEST(NestPack, BestAlternativeOnTheSheetAndSmallestOnANewOne) {
  // A new sheet takes the alternative of least area; on an existing sheet
  // the alternative with the best score wins, the earlier one on a tie.
  const auto nest = make_nest({rect_part(50, 50), rect_part(20, 40), rect_part(40, 20)}, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces({{0, 1}, {1, 2}, {2, 1}}), 0);
  ASSERT_EQ(out.placed, 3);
  // Piece 0: new sheet, the smaller 20 by 40. Piece 1: 20 by 40 at (20, 0)
  // and 40 by 20 at (20, 0) tie in mode 0, the first stays. Piece 2: 40 by
  // 20 right of them at (40, 0) beats 20 by 40 at (40, 0) only by order.
  EXPECT_EQ(spots(out), (std::vector<Spot>{{1, 0, 0, 0}, {1, 0, 20, 0}, {2, 0, 40, 0}}))
      << show(spots(out));
}

TEST(NestPack, UnplacedPiecesLeaveTheirOutputsAlone) {
  const auto nest = make_nest({rect_part(30, 20), rect_part(101, 10), rect_part(10, 51)}, 100, 50);
  for (const int32_t mode : {0, 1, 3, 4, 5}) {
    // A piece without alternatives, one whose parts are all too large, then
    // one that fits.
    Pieces pieces({{}, {1, 2}, {0}});
    const PackOutput out = pack(nest.get(), pieces, mode);
    EXPECT_EQ(out.result, 1) << "mode " << mode;
    EXPECT_EQ(out.sheets, 1) << "mode " << mode;
    for (size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(out.part[i], -1) << "mode " << mode << " piece " << i;
      EXPECT_EQ(out.sheet[i], -9) << "mode " << mode << " piece " << i;
      EXPECT_EQ(out.x[i], -9) << "mode " << mode << " piece " << i;
      EXPECT_EQ(out.y[i], -9) << "mode " << mode << " piece " << i;
    }
    EXPECT_EQ(spots(out)[2], (Spot{0, 0, 0, 0})) << "mode " << mode;
  }
}

TEST(NestPack, NoPiecesTouchesNoArray) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  int32_t part = -9, sheet = -9, placed = -7, sheets = -7;
  int64_t x = -9, y = -9;
  EXPECT_EQ(mt_nest_pack(nest.get(), nullptr, nullptr, nullptr, 0, 0, &part, &sheet, &x, &y,
                         &placed, &sheets),
            0);
  EXPECT_EQ(placed, 0);
  EXPECT_EQ(sheets, 0);
  EXPECT_EQ(part, -9);
  EXPECT_EQ(sheet, -9);
  EXPECT_EQ(x, -9);
  EXPECT_EQ(y, -9);
}

TEST(NestPack, RejectsBadArgumentsBeforeAnyWork) {
  const auto nest = make_nest({rect_part(30, 20), rect_part(20, 20)}, 100, 50);
  Pieces good({{0}, {1, 0}});
  struct Case {
    const char* name;
    int null_slot;  // which pointer is NULL, -1 none
    std::vector<int32_t> candidates, starts, counts;
    int32_t n;
  };
  const Case cases[] = {
      {"null context", 0, good.candidates, good.starts, good.counts, 2},
      {"null out_part", 1, good.candidates, good.starts, good.counts, 2},
      {"null out_sheet", 2, good.candidates, good.starts, good.counts, 2},
      {"null out_x", 3, good.candidates, good.starts, good.counts, 2},
      {"null out_y", 4, good.candidates, good.starts, good.counts, 2},
      {"null out_placed", 5, good.candidates, good.starts, good.counts, 2},
      {"null out_sheets", 6, good.candidates, good.starts, good.counts, 2},
      {"null candidates", 7, good.candidates, good.starts, good.counts, 2},
      {"null starts", 8, good.candidates, good.starts, good.counts, 2},
      {"null counts", 9, good.candidates, good.starts, good.counts, 2},
      {"negative n", -1, good.candidates, good.starts, good.counts, -1},
      {"part = count", -1, {0, 2}, {0, 1}, {1, 1}, 2},
      {"negative part", -1, {0, -1}, {0, 1}, {1, 1}, 2},
      {"negative start", -1, {0, 1}, {0, -1}, {1, 1}, 2},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> part(2, -9), sheet(2, -9);
    std::vector<int64_t> x(2, -9), y(2, -9);
    int32_t placed = -7, sheets = -7;
    const auto pick = [&](int slot, auto* p) { return c.null_slot == slot ? nullptr : p; };
    EXPECT_EQ(
        mt_nest_pack(pick(0, nest.get()), pick(7, c.candidates.data()), pick(8, c.starts.data()),
                     pick(9, c.counts.data()), c.n, 0, pick(1, part.data()), pick(2, sheet.data()),
                     pick(3, x.data()), pick(4, y.data()), pick(5, &placed), pick(6, &sheets)),
        MT_EBADARGS)
        << c.name;
    EXPECT_EQ(part, (std::vector<int32_t>{-9, -9})) << c.name;
    EXPECT_EQ(placed, -7) << c.name;
    EXPECT_EQ(sheets, -7) << c.name;
  }
}

TEST(NestPack, OutOfRangeIndexesOfPiecesWithoutAlternativesAreNotRead) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  Pieces pieces(std::vector<std::vector<int32_t>>{{0}});
  pieces.starts.push_back(-100);  // a second piece with no alternatives
  pieces.counts.push_back(0);
  PackOutput out = pack(nest.get(), pieces, 0);
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.part[1], -1);
}

TEST(NestPack, CoordinatesBeyondTheLibraryRangeGiveInternalFailure) {
  const int64_t far = int64_t{1} << 62;
  const nest_test::TestPart wide{{0, 0, far, 0, far, 10, 0, 10}, 10, 10};
  const auto nest = make_nest({wide, rect_part(10, 10)}, 1000, 1000);
  const PackOutput out = pack(nest.get(), Pieces({{0}, {1}}), 0);
  EXPECT_EQ(out.result, MT_EINTERNAL);
  EXPECT_EQ(out.part, (std::vector<int32_t>{-9, -9}));
  EXPECT_EQ(out.placed, -7);
}

// Outlines that cross themselves and leave their boxes make no-fit polygons
// whose rounded intersections can fall just outside the placement
// rectangle. Every position stays inside it all the same: no part's box
// leaves the sheet. (Found by fuzzing: the seventh piece went to x = -1.)
TEST(NestPack, PositionsStayInsideThePlacementRectangle) {
  const std::vector<nest_test::TestPart> parts{
      {{9, 31, 4, 0, 40, 49, 118, 6, -21, 22, 4, 18, 0, 13, 6, 9}, 40, 40},
      {{3, 0, 37, 0, 40, 6, 37, 9, 37, 15, 34, 18, 22, 15, 12, 18, 3, 15, 0, 9}, 40, 18},
      {{0, 3, 10, 3, 10, 0, 17, 3, 27, 3, 37, 0, 40, 17, 37, 30, 23, 27, 0, 27}, 111, 30},
      {{3, 37, 0, 40, 17, 37, 30, 23, 27, 0}, 3, 27},
      {{30, 0, 40, 0, 35, 5}, 5, 40},
      {{40, 10, 0, 0, 40, 0, 40, 10, 0, 10}, 5, 4},
  };
  const int64_t sheet_w = 120;
  const int64_t sheet_h = 90;
  const auto nest = make_nest(parts, sheet_w, sheet_h);
  const Pieces pieces({{0}, {1}, {5}, {3}, {4}, {5}, {0}, {4, 2, 1}, {4, 1}});
  for (const int32_t mode : {0, 1, 2, 3}) {
    const PackOutput out = pack(nest.get(), pieces, mode);
    ASSERT_EQ(out.result, out.placed) << "mode " << mode;
    for (size_t i = 0; i < out.part.size(); ++i) {
      if (out.part[i] < 0) continue;
      const nest_test::TestPart& p = parts[static_cast<size_t>(out.part[i])];
      EXPECT_TRUE(out.x[i] >= 0 && out.y[i] >= 0 && out.x[i] + p.width <= sheet_w &&
                  out.y[i] + p.height <= sheet_h)
          << "mode " << mode << ", piece " << i << " at " << out.x[i] << "," << out.y[i];
    }
  }
}

}  // namespace
