/*
 * Checks how mt_nest_create validates its input and what the resulting context holds. Rejected
 * input yields a null pointer, while accepted input yields a handle that the caller releases with
 * mt_nest_destroy. The tests share a few small arrays and replace just the argument under test;
 * the last one looks inside the handle at the stored parts and sheet size.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "moltracore.h"
#include "nest/nest_context.h"
#include "nest_fixtures.h"

namespace {

// Four vertices as interleaved x, y pairs, which is why the counts below say 4 and not 8.
const std::array<int64_t, 8> square{0, 0, 10, 0, 10, 10, 0, 10};
// Both parts start at the same vertex, so they share one outline; ranges may overlap.
const std::array<int32_t, 2> offsets{0, 0};
const std::array<int32_t, 2> counts{4, 4};
const std::array<int64_t, 2> sizes{10, 10};

TEST(NestCreate, RejectsBadArguments) {
  struct Case {
    const char* name;
    const int64_t* points;
    const int32_t* offsets;
    const int32_t* counts;
    const int64_t* widths;
    const int64_t* heights;
    int32_t n;
  };
  // Each row spoils one argument. The null rows use n = 1 because null arrays are accepted when n
  // is 0.
  const Case cases[] = {
      {"negative n", square.data(), offsets.data(), counts.data(), sizes.data(), sizes.data(), -1},
      {"null points", nullptr, offsets.data(), counts.data(), sizes.data(), sizes.data(), 1},
      {"null offsets", square.data(), nullptr, counts.data(), sizes.data(), sizes.data(), 1},
      {"null counts", square.data(), offsets.data(), nullptr, sizes.data(), sizes.data(), 1},
      {"null widths", square.data(), offsets.data(), counts.data(), nullptr, sizes.data(), 1},
      {"null heights", square.data(), offsets.data(), counts.data(), sizes.data(), nullptr, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mt_nest_create(c.points, c.offsets, c.counts, c.widths, c.heights, c.n, 100, 100),
              nullptr)
        << c.name;
}

TEST(NestCreate, NegativeSizesAreRejected) {
  // In a shelf row a negative width would move the next piece back over the
  // ones before it and off the sheet.
  const std::array<int64_t, 2> widths{36, -50};
  const std::array<int64_t, 2> heights{106, 106};
  EXPECT_EQ(mt_nest_create(square.data(), offsets.data(), counts.data(), widths.data(),
                           heights.data(), 2, 200, 200),
            nullptr);
  EXPECT_EQ(mt_nest_create(square.data(), offsets.data(), counts.data(), heights.data(),
                           widths.data(), 2, 200, 200),
            nullptr);
  // Zero is the boundary: sizes of 0 are still accepted.
  const std::array<int64_t, 2> zero{0, 0};
  mt_nest* nest = mt_nest_create(square.data(), offsets.data(), counts.data(), zero.data(),
                                 zero.data(), 2, 200, 200);
  EXPECT_NE(nest, nullptr);
  mt_nest_destroy(nest);
}

TEST(NestCreate, NegativeOffsetWithVerticesIsRejected) {
  // With 4 vertices to read, an offset of -1 would start before the array.
  const std::array<int32_t, 1> before{-1};
  const std::array<int32_t, 1> four{4};
  EXPECT_EQ(mt_nest_create(square.data(), before.data(), four.data(), sizes.data(), sizes.data(), 1,
                           100, 100),
            nullptr);
  // Without vertices the offset is never used.
  const std::array<int32_t, 1> none{0};
  mt_nest* nest = mt_nest_create(square.data(), before.data(), none.data(), sizes.data(),
                                 sizes.data(), 1, 100, 100);
  EXPECT_NE(nest, nullptr);
  mt_nest_destroy(nest);
}

TEST(NestCreate, NoPartsNeedsNoArrays) {
  mt_nest* nest = mt_nest_create(nullptr, nullptr, nullptr, nullptr, nullptr, 0, 100, 50);
  ASSERT_NE(nest, nullptr);
  int32_t paths = -7;
  // With no parts, even index 0 is out of range, so the query fails although the context itself is
  // valid.
  EXPECT_EQ(mt_nest_nfp(nest, 0, 0, nullptr, 0, nullptr, 0, &paths), MT_EBADARGS);
  mt_nest_destroy(nest);
  // Destroying null is allowed, so callers can release a failed create without a check.
  mt_nest_destroy(nullptr);
}

TEST(NestCreate, CopiesOutlinesAndSizes) {
  // Two parts on one range of points with different sizes; a negative count
  // is an empty outline.
  std::array<int64_t, 8> points = square;
  const std::array<int32_t, 3> offs{0, 0, 1};
  // The count of -3 must neither fail the call nor drop the part: it keeps its slot, so part
  // indices still match the input arrays.
  const std::array<int32_t, 3> cnts{4, 4, -3};
  const std::array<int64_t, 3> widths{10, 12, 7};
  const std::array<int64_t, 3> heights{10, 11, 8};
  mt_nest* nest = mt_nest_create(points.data(), offs.data(), cnts.data(), widths.data(),
                                 heights.data(), 3, 100, 50);
  ASSERT_NE(nest, nullptr);
  // Had the context kept a pointer to the caller's array, the outlines compared below would read
  // (99, 99) at each vertex.
  points.fill(99);  // the context keeps its own copy
  const mt::NestContext& context = nest->context;
  ASSERT_EQ(context.parts.size(), 3u);
  const mt::Path64 expected{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  EXPECT_EQ(context.parts[0].outline, expected);
  EXPECT_EQ(context.parts[1].outline, expected);
  EXPECT_TRUE(context.parts[2].outline.empty());
  // Width and height are stored as given, not measured from the outline: this part is 12 by 11
  // around a 10 by 10 square.
  EXPECT_EQ(context.parts[1].width, 12);
  EXPECT_EQ(context.parts[1].height, 11);
  EXPECT_EQ(context.sheet_width, 100);
  EXPECT_EQ(context.sheet_height, 50);
  mt_nest_destroy(nest);
}

}  // namespace
