// Exact integer arithmetic: overflow reports at the int64 limits and the
// 128-bit products and sums, against the compiler's own 128-bit integers.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "frame/checked_int.h"

namespace {

constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// Each flag is true when the exact result leaves the int64 range; on false, the output must equal
// ordinary arithmetic.
struct OverflowCase {
  int64_t a, b;
  bool add, sub, mul;
};

TEST(CheckedInt, OverflowAtTheLimits) {
  // The last rows straddle the limits: 2^32 * 2^31 is 2^63, one above kMax, while its negative is
  // exactly kMin and fits. Likewise 3037000499 squared is 9223372030926249001, below kMax, and
  // 3037000500 squared is 9223372037000250000, above it.
  const OverflowCase cases[] = {
      {1, 2, false, false, false},
      {kMax, 0, false, false, false},
      {kMax, 1, true, false, false},
      {kMax, -1, false, true, false},
      {kMin, -1, true, false, true},
      {kMin, 1, false, true, false},
      {kMin, 0, false, false, false},
      {0, kMin, false, true, false},
      {-1, kMin, true, false, true},
      {kMax, kMax, true, false, true},
      {kMin, kMin, true, false, true},
      {kMax, kMin, false, true, true},
      {int64_t{1} << 31, int64_t{1} << 31, false, false, false},
      {int64_t{1} << 32, int64_t{1} << 31, false, false, true},
      {-(int64_t{1} << 32), int64_t{1} << 31, false, false, false},
      {3037000499, 3037000499, false, false, false},
      {3037000500, 3037000500, false, false, true},
  };
  for (const OverflowCase& c : cases) {
    int64_t out = 0;
    EXPECT_EQ(mt::add_overflows(c.a, c.b, &out), c.add) << c.a << " + " << c.b;
    // The plain sum is computed only for rows that fit, because signed overflow is undefined.
    // After an overflow the value of out is not checked.
    if (!c.add) {
      EXPECT_EQ(out, c.a + c.b);
    }
    EXPECT_EQ(mt::sub_overflows(c.a, c.b, &out), c.sub) << c.a << " - " << c.b;
    if (!c.sub) {
      EXPECT_EQ(out, c.a - c.b);
    }
    EXPECT_EQ(mt::mul_overflows(c.a, c.b, &out), c.mul) << c.a << " * " << c.b;
    if (!c.mul) {
      EXPECT_EQ(out, c.a * c.b);
    }
  }
}

TEST(CheckedInt, WideValuesOrderAndSign) {
  EXPECT_LT(mt::Int128(-1), mt::Int128(0));
  // 2 * kMax is 2^64 - 2: high word 0, low word with its top bit set. Comparing low words as
  // signed would read -2 and reverse the order.
  EXPECT_LT(mt::Int128(kMax), mt::wide_mul(kMax, 2));
  EXPECT_LT(mt::wide_mul(kMin, kMax), mt::Int128(kMin));
  EXPECT_EQ(mt::wide_mul(kMin, kMin), mt::Int128(int64_t{1} << 62, 0));  // 2^126
  EXPECT_EQ(mt::wide_mul(kMin, -1) - mt::Int128(1), mt::Int128(kMax));
  EXPECT_EQ(mt::sign_of(mt::wide_mul(kMin, kMin)), 1);
  EXPECT_EQ(mt::sign_of(mt::wide_mul(kMin, 1)), -1);
  EXPECT_EQ(mt::sign_of(mt::Int128(0)), 0);
  EXPECT_EQ(mt::sign_of(mt::wide_mul(kMax, kMax) - mt::wide_mul(kMax, kMax)), 0);
  static_assert(mt::wide_mul(-3, 4) == mt::Int128(-12));
}

#if defined(__SIZEOF_INT128__)
__extension__ typedef __int128 Reference;
__extension__ typedef unsigned __int128 UnsignedReference;

// The high word goes through uint64_t so that a negative one is neither sign-extended nor shifted
// while negative: -1 becomes 2^64 - 1 before moving up 64 bits.
Reference reference(mt::Int128 v) {
  return static_cast<Reference>(
      (static_cast<UnsignedReference>(static_cast<uint64_t>(v.hi)) << 64) | v.lo);
}

TEST(CheckedInt, AgreesWithTheCompilersWideIntegers) {
  std::mt19937_64 random(12345);
  std::vector<int64_t> values = {0, 1, -1, kMax, kMin, kMax - 1, kMin + 1,
                                 int64_t{1} << 32, -(int64_t{1} << 32), 0xFFFFFFFF};
  for (int i = 0; i < 200; ++i) {
    const int shift = static_cast<int>(random() % 64);
    // Shifting by 0 to 63 bits spreads the magnitudes, from full-width values down to 0 or -1.
    values.push_back(static_cast<int64_t>(random()) >> shift);
  }
  for (int64_t a : values) {
    for (int64_t b : values) {
      // Widening a first makes the multiplication 128-bit; its magnitude is at most 2^126, so the
      // sums below cannot overflow either.
      const Reference product = static_cast<Reference>(a) * b;
      const mt::Int128 wide = mt::wide_mul(a, b);
      ASSERT_TRUE(reference(wide) == product) << a << " * " << b;
      const Reference sum = product + static_cast<Reference>(a);
      ASSERT_TRUE(reference(wide + mt::Int128(a)) == sum) << a << " * " << b << " + " << a;
      const Reference difference = product - static_cast<Reference>(b);
      ASSERT_TRUE(reference(wide - mt::Int128(b)) == difference) << a << " * " << b << " - " << b;
      // The right side is b * (a - 1), only b away, so less-than holds exactly when b is negative.
      // At a == kMin the decrement would overflow, so both products are equal and the answer is
      // false.
      ASSERT_EQ(mt::wide_mul(a, b) < mt::wide_mul(b, a - (a > kMin ? 1 : 0)),
                product < static_cast<Reference>(b) * (a - (a > kMin ? 1 : 0)));
      int64_t out = 0;
      ASSERT_EQ(mt::mul_overflows(a, b, &out), product > kMax || product < kMin) << a << " * " << b;
      ASSERT_EQ(mt::add_overflows(a, b, &out),
                static_cast<Reference>(a) + b > kMax || static_cast<Reference>(a) + b < kMin);
      ASSERT_EQ(mt::sub_overflows(a, b, &out),
                static_cast<Reference>(a) - b > kMax || static_cast<Reference>(a) - b < kMin);
    }
  }
}
#endif

}  // namespace
