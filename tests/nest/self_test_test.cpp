#include <gtest/gtest.h>

#include <array>

#include "moltracore.h"

namespace {

TEST(NestSelfTest, ReportsTheFixedCases) {
  // Vertex counts and coordinate sums of the NFP cases are whatever the
  // polygon library keeps on straight edges; path count and area are fixed.
  struct Case {
    int32_t which;
    int64_t paths;
    int64_t area;
  };
  for (const Case c : {Case{0, 1, 9100}, Case{1, 1, 23600}, Case{2, 1, 2600}}) {
    std::array<int64_t, 5> out{-1, -1, -1, -1, -1};
    ASSERT_EQ(mt_nest_selftest(c.which, out.data()), 0) << "case " << c.which;
    EXPECT_EQ(out[0], c.paths) << "case " << c.which;
    EXPECT_EQ(out[4], c.area) << "case " << c.which;
    std::array<int64_t, 5> again{};
    ASSERT_EQ(mt_nest_selftest(c.which, again.data()), 0);
    EXPECT_EQ(again, out) << "case " << c.which;
  }
}

TEST(NestSelfTest, DifferenceIsTheLShape) {
  std::array<int64_t, 5> out{};
  ASSERT_EQ(mt_nest_selftest(2, out.data()), 0);
  EXPECT_EQ(out, (std::array<int64_t, 5>{1, 6, 280, 120, 2600}));
}

TEST(NestSelfTest, NfpCasesBoundTheirRegions) {
  // Case 0 is the rectangle (-30, -20)-(100, 50): four corners at least, and
  // every vertex on its boundary keeps the sums inside the corners' range.
  std::array<int64_t, 5> out{};
  ASSERT_EQ(mt_nest_selftest(0, out.data()), 0);
  EXPECT_GE(out[1], 4);
  EXPECT_GE(out[2], -30 * out[1]);
  EXPECT_LE(out[2], 100 * out[1]);
  EXPECT_GE(out[3], -20 * out[1]);
  EXPECT_LE(out[3], 50 * out[1]);
  ASSERT_EQ(mt_nest_selftest(1, out.data()), 0);
  EXPECT_GE(out[1], 6);
}

TEST(NestSelfTest, RejectsUnknownCasesAndNullOutput) {
  for (const int32_t which : {3, -1, 100}) {
    std::array<int64_t, 5> out{7, 7, 7, 7, 7};
    EXPECT_EQ(mt_nest_selftest(which, out.data()), MT_EBUFS) << which;
    EXPECT_EQ(out, (std::array<int64_t, 5>{7, 7, 7, 7, 7})) << which;
  }
  for (const int32_t which : {0, 2, 3, -1})
    EXPECT_EQ(mt_nest_selftest(which, nullptr), MT_EBADARGS);
}

}  // namespace
