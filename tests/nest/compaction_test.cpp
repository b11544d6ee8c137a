/*
 * Checks mt_nest_compact, which takes parts already lying on sheets and returns positions shifted
 * towards the lower left. Layouts run through compact(), which gathers the return value and both
 * output arrays for comparison with hand-worked positions. The tests for empty and bad input call
 * the C function directly, since compact() derives the count from its vectors and so cannot pass a
 * wrong one.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "nest_fixtures.h"

namespace {

using nest_test::make_nest;
using nest_test::rect_part;

// Parallel arrays: entry i of each describes item i, so all four need the same length. A part of
// -1 marks an item that is not placed.
struct Layout {
  std::vector<int32_t> parts, sheets;
  std::vector<int64_t> xs, ys;
};

struct Moved {
  int32_t result = -7;
  std::vector<int64_t> x, y;
};

// The count comes from parts alone, so a shorter sheets, xs or ys would be read past its end.
// Outputs start at -9, which no expected layout contains, so an entry left unwritten fails the
// comparison.
Moved compact(mt_nest* nest, const Layout& in, int32_t passes) {
  Moved out;
  out.x.assign(in.parts.size(), -9);
  out.y.assign(in.parts.size(), -9);
  out.result =
      mt_nest_compact(nest, in.parts.data(), in.sheets.data(), in.xs.data(), in.ys.data(),
                      static_cast<int32_t>(in.parts.size()), passes, out.x.data(), out.y.data());
  return out;
}

TEST(NestCompact, MovesTowardsTheLowerLeft) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  struct Case {
    std::string name;
    Layout in;
    // Values below 1 act as one pass: the rows with 0 and -2 expect the one-pass result.
    int32_t passes;
    std::vector<int64_t> x, y;
  };
  // Item 1 starts lower (y = 5) and moves first. Item 0 still covers x 10 to 40 and y 10 to 30, so
  // item 1 stops at (40, 0); item 0 then goes to (0, 0). Only a second pass can close the gap and
  // bring item 1 to x = 30.
  const Layout two{{0, 0}, {0, 0}, {10, 60}, {10, 5}};
  const Case cases[] = {
      {"single item", {{0}, {0}, {50}, {20}}, 1, {0}, {0}},
      {"single item, passes 0", {{0}, {0}, {50}, {20}}, 0, {0}, {0}},
      {"single item, 5 passes", {{0}, {0}, {50}, {20}}, 5, {0}, {0}},
      {"two items, one pass", two, 1, {0, 40}, {0, 0}},
      {"two items, no pass given", two, 0, {0, 40}, {0, 0}},
      {"two items, negative passes", two, -2, {0, 40}, {0, 0}},
      {"two items, three passes", two, 3, {0, 30}, {0, 0}},
      {"two items, two passes", two, 2, {0, 30}, {0, 0}},
      {"separate sheets overlap freely", {{0, 0}, {0, 1}, {10, 20}, {10, 20}}, 1, {0, 0}, {0, 0}},
      {"unplaced item stays and blocks nothing",
       {{-1, 0}, {0, 0}, {0, 40}, {0, 30}},
       1,
       {0, 0},
       {0, 0}},
      {"items already packed stay", {{0, 0}, {0, 0}, {0, 30}, {0, 0}}, 3, {0, 30}, {0, 0}},
  };
  for (const Case& c : cases) {
    const Moved out = compact(nest.get(), c.in, c.passes);
    // The result is the number of items passed in, not of those moved: the unplaced item counts
    // too.
    EXPECT_EQ(out.result, static_cast<int32_t>(c.in.parts.size())) << c.name;
    EXPECT_EQ(out.x, c.x) << c.name;
    EXPECT_EQ(out.y, c.y) << c.name;
  }
}

TEST(NestCompact, OverlappingItemMovesOnlyToAFreeVertex) {
  // Sheet exactly one part wide: item 1 at (0, 10) overlaps item 0 at
  // (0, 0). The placement rectangle is a line, so beside another item there
  // is no free region and both stay, overlap included.
  const auto nest = make_nest({rect_part(30, 20)}, 30, 60);
  const Moved stuck = compact(nest.get(), {{0, 0}, {0, 0}, {0, 0}, {0, 10}}, 3);
  EXPECT_EQ(stuck.x, (std::vector<int64_t>{0, 0}));
  EXPECT_EQ(stuck.y, (std::vector<int64_t>{0, 10}));
  // With room to the right, item 1 at (10, 10) overlapping item 0 finds the
  // free vertex (30, 0); item 0 finds nothing lower than where it is.
  const auto wide = make_nest({rect_part(30, 20)}, 100, 60);
  const Moved freed = compact(wide.get(), {{0, 0}, {0, 0}, {0, 10}, {0, 10}}, 1);
  EXPECT_EQ(freed.x, (std::vector<int64_t>{0, 30}));
  EXPECT_EQ(freed.y, (std::vector<int64_t>{0, 0}));
}

TEST(NestCompact, NoItemsWritesNothing) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  int32_t part = 0, sheet = 0;
  int64_t x = 5, y = 5, out_x = -9, out_y = -9;
  EXPECT_EQ(mt_nest_compact(nest.get(), &part, &sheet, &x, &y, 0, 1, &out_x, &out_y), 0);
  EXPECT_EQ(out_x, -9);
  EXPECT_EQ(out_y, -9);
}

TEST(NestCompact, RejectsBadArgumentsBeforeAnyWork) {
  const auto nest = make_nest({rect_part(30, 20)}, 100, 50);
  const std::vector<int32_t> sheets{0, 0};
  const std::vector<int64_t> xs{10, 60}, ys{10, 5};
  struct Case {
    const char* name;
    // Position of the pointer to replace by null, with the context as 0 and the two integers
    // skipped; -1 keeps every pointer valid.
    int null_slot;
    std::vector<int32_t> parts;
    int32_t n;
  };
  const Case cases[] = {
      {"null context", 0, {0, 0}, 2},  {"null parts", 1, {0, 0}, 2},
      {"null sheets", 2, {0, 0}, 2},   {"null xs", 3, {0, 0}, 2},
      {"null ys", 4, {0, 0}, 2},       {"null out_x", 5, {0, 0}, 2},
      {"null out_y", 6, {0, 0}, 2},    {"negative n", -1, {0, 0}, -1},
      {"part = count", -1, {0, 1}, 2},
  };
  for (const Case& c : cases) {
    std::vector<int64_t> out_x(2, -9), out_y(2, -9);
    const auto pick = [&](int slot, auto* p) { return c.null_slot == slot ? nullptr : p; };
    EXPECT_EQ(mt_nest_compact(pick(0, nest.get()), pick(1, c.parts.data()), pick(2, sheets.data()),
                              pick(3, xs.data()), pick(4, ys.data()), c.n, 1, pick(5, out_x.data()),
                              pick(6, out_y.data())),
              MT_EBADARGS)
        << c.name;
    // In the last row item 0 is valid and only item 1 names a part that does not exist. Item 0's
    // output must stay -9 too, so checking has to finish before the first write.
    EXPECT_EQ(out_x, (std::vector<int64_t>{-9, -9})) << c.name;
    EXPECT_EQ(out_y, (std::vector<int64_t>{-9, -9})) << c.name;
  }
}

}  // namespace
