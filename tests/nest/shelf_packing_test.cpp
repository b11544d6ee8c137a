#include "nest/shelf_packing.h"

#include <gtest/gtest.h>

#include <cstdint>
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
using Alternatives = std::vector<std::vector<int32_t>>;

TEST(ShelfPack, NewRowAlternativeDependsOnMode) {
  // A 30 by 20 goes 3 across at height 20, B 20 by 30 goes 5 across at
  // height 30: 30 * 3 < 5 * 20, so mode 4 takes B; mode 5 takes the lower A.
  const auto nest = make_nest({rect_part(30, 20), rect_part(20, 30)}, 100, 100);
  const Pieces pieces(Alternatives{{0, 1}});
  EXPECT_EQ(pack(nest.get(), pieces, 4).part[0], 1);
  EXPECT_EQ(pack(nest.get(), pieces, 5).part[0], 0);
}

TEST(ShelfPack, ChooseRowPartTieRules) {
  // 50 by 10 (2 across) and 25 by 20 (4 across) carry the same height per
  // piece; mode 4 then takes the lower one whatever the order, mode 5 too.
  const auto nest = make_nest({rect_part(50, 10), rect_part(25, 20), rect_part(50, 10),
                               rect_part(0, 5), rect_part(101, 5), rect_part(100, 5)},
                              100, 100);
  const mt::NestContext& context = nest->context;
  struct Case {
    const char* name;
    std::vector<int32_t> alternatives;
    int64_t avail_height;
    bool by_height_only;
    int32_t expected;  // -1 for none
  };
  const Case cases[] = {
      {"equal ratio, lower first", {0, 1}, 100, false, 0},
      {"equal ratio, lower second", {1, 0}, 100, false, 0},
      {"full tie keeps the first", {2, 0}, 100, false, 2},
      {"height only", {1, 0}, 100, true, 0},
      {"too tall for what is left", {1}, 19, false, -1},
      {"exactly the height left", {1}, 20, false, 1},
      {"zero width never opens", {3}, 100, false, -1},
      {"wider than the sheet", {4}, 100, true, -1},
      {"exactly the sheet width", {5}, 100, true, 5},
  };
  for (const Case& c : cases) {
    const auto got =
        mt::choose_row_part(context, c.alternatives, 100, c.avail_height,
                            c.by_height_only ? mt::ShelfRule::lowest : mt::ShelfRule::height_per_piece);
    EXPECT_EQ(got.value_or(-1), c.expected) << c.name;
  }
}

TEST(ShelfPack, RowsFillLeftToRightThenStack) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {0}, {0}, {0}}), 5);
  EXPECT_EQ(out.result, 4);
  EXPECT_EQ(out.sheets, 1);
  EXPECT_EQ(placed_spots(out),
            (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 30, 0}, {0, 0, 60, 0}, {0, 0, 0, 20}}));
}

TEST(ShelfPack, ExistingRowsComeFirst) {
  // The 40 by 20 piece joins the row of height 30 (slack 10) although a new
  // row would fit.
  const auto nest = make_nest({rect_part(30, 30), rect_part(40, 20)}, 100, 100);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}}), 4);
  EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 30, 0}}));
}

TEST(ShelfPack, EqualSlackPrefersTheLowerRowThenTheSmallerCursor) {
  {
    // Two rows of height 20 on one sheet: the 30 wide piece goes to the
    // lower one, the next one to the upper row once the lower is full.
    const auto nest = make_nest({rect_part(60, 20), rect_part(30, 20)}, 100, 40);
    const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {0}, {1}, {1}}), 4);
    EXPECT_EQ(placed_spots(out),
              (std::vector<Spot>{{0, 0, 0, 0}, {0, 0, 0, 20}, {1, 0, 60, 0}, {1, 0, 60, 20}}));
  }
  {
    // Rows at the same height on two sheets: the smaller cursor wins even
    // though it is on the later sheet.
    const auto nest = make_nest({rect_part(70, 20), rect_part(40, 20), rect_part(30, 20)}, 100, 20);
    const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}, {2}}), 5);
    EXPECT_EQ(out.sheets, 2);
    EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 1, 40, 0}}));
  }
}

TEST(ShelfPack, PieceThatExactlyFillsTheRowStaysInIt) {
  // 60 + 40 is the sheet width: the second piece ends the first row instead
  // of opening one above it, in both shelf modes.
  const auto nest = make_nest({rect_part(60, 20), rect_part(40, 20)}, 100, 50);
  for (const int32_t mode : {4, 5}) {
    const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {1}}), mode);
    EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 60, 0}})) << "mode " << mode;
  }
}

TEST(ShelfPack, ZeroWidthJoinsButNeverOpens) {
  const auto nest = make_nest({rect_part(30, 20), rect_part(0, 10)}, 100, 50);
  const PackOutput joined = pack(nest.get(), Pieces(Alternatives{{0}, {1}}), 4);
  EXPECT_EQ(placed_spots(joined), (std::vector<Spot>{{0, 0, 0, 0}, {1, 0, 30, 0}}));
  const PackOutput alone = pack(nest.get(), Pieces(Alternatives{{1}}), 4);
  EXPECT_EQ(alone.result, 0);
  EXPECT_EQ(alone.sheets, 0);
  EXPECT_EQ(alone.part[0], -1);
}

TEST(ShelfPack, OversizedPiecesOpenNothing) {
  const auto nest = make_nest({rect_part(101, 10), rect_part(10, 51), rect_part(30, 20)}, 100, 50);
  for (const int32_t mode : {4, 5}) {
    const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0, 1}, {2}}), mode);
    EXPECT_EQ(out.result, 1) << "mode " << mode;
    EXPECT_EQ(out.sheets, 1) << "mode " << mode;
    EXPECT_EQ(out.part[0], -1) << "mode " << mode;
    EXPECT_EQ(out.sheet[0], -9) << "mode " << mode;
    EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{2, 0, 0, 0}})) << "mode " << mode;
  }
}

TEST(ShelfPack, NewSheetWhenNoRowFits) {
  // Rows of 30 on a sheet of height 50: the second row does not fit.
  const auto nest = make_nest({rect_part(60, 30)}, 100, 50);
  const PackOutput out = pack(nest.get(), Pieces(Alternatives{{0}, {0}, {0}}), 4);
  EXPECT_EQ(out.sheets, 3);
  EXPECT_EQ(placed_spots(out), (std::vector<Spot>{{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 0}}));
}

TEST(ShelfPack, ComputesNoNfp) {
  const auto nest = make_nest({rect_part(30, 20), rect_part(20, 30)}, 100, 50);
  pack(nest.get(), Pieces(Alternatives{{0, 1}, {1, 0}, {0}, {1}}), 4);
  pack(nest.get(), Pieces(Alternatives{{0, 1}, {1, 0}, {0}, {1}}), 5);
  EXPECT_EQ(mt::nfp_count(nest->context.nfp_cache), 0u);
}

}  // namespace
