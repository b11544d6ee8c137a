// Exact integer arithmetic without compiler extensions: 64-bit sums,
// differences and products that report overflow, and a signed 128-bit
// value for exact sums of 64-bit products. Every compiler the library
// targets builds these, MSVC included.
#pragma once

#include <compare>
#include <cstdint>
#include <limits>

namespace mt {

// a + b into *out; true when the exact sum lies outside int64 (*out then
// holds it wrapped around).
constexpr bool add_overflows(int64_t a, int64_t b, int64_t* out) {
  *out = static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
  return b > 0 ? a > std::numeric_limits<int64_t>::max() - b
               : a < std::numeric_limits<int64_t>::min() - b;
}

// a - b into *out; true when the exact difference lies outside int64.
constexpr bool sub_overflows(int64_t a, int64_t b, int64_t* out) {
  *out = static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
  return b < 0 ? a > std::numeric_limits<int64_t>::max() + b
               : a < std::numeric_limits<int64_t>::min() + b;
}

// A signed 128-bit integer in two's complement: hi holds the upper 64 bits
// with the sign, lo the lower 64 bits.
struct Int128 {
  int64_t hi = 0;
  uint64_t lo = 0;

  constexpr Int128() = default;
  constexpr Int128(int64_t v)  // NOLINT: widening is lossless
      : hi(v < 0 ? -1 : 0), lo(static_cast<uint64_t>(v)) {}
  constexpr Int128(int64_t high, uint64_t low) : hi(high), lo(low) {}

  friend constexpr bool operator==(Int128 a, Int128 b) = default;
  friend constexpr std::strong_ordering operator<=>(Int128 a, Int128 b) {
    if (a.hi != b.hi) return a.hi <=> b.hi;
    return a.lo <=> b.lo;
  }
};

// Sums and differences wrap around at 2^128, as unsigned arithmetic does;
// sums of a few 64-bit products never come near that.
constexpr Int128 operator+(Int128 a, Int128 b) {
  const uint64_t lo = a.lo + b.lo;
  const uint64_t carry = lo < a.lo ? 1 : 0;
  return {static_cast<int64_t>(static_cast<uint64_t>(a.hi) + static_cast<uint64_t>(b.hi) + carry),
          lo};
}

constexpr Int128 operator-(Int128 a) {
  const uint64_t lo = ~a.lo + 1;
  const uint64_t carry = lo == 0 ? 1 : 0;
  return {static_cast<int64_t>(~static_cast<uint64_t>(a.hi) + carry), lo};
}

constexpr Int128 operator-(Int128 a, Int128 b) { return a + -b; }

// The exact product of two 64-bit integers.
constexpr Int128 wide_mul(int64_t a, int64_t b) {
  const bool negative = (a < 0) != (b < 0);
  // Magnitudes as unsigned numbers: 2^63 for INT64_MIN fits.
  const uint64_t ua = a < 0 ? ~static_cast<uint64_t>(a) + 1 : static_cast<uint64_t>(a);
  const uint64_t ub = b < 0 ? ~static_cast<uint64_t>(b) + 1 : static_cast<uint64_t>(b);
  const uint64_t a_lo = ua & 0xFFFFFFFFu, a_hi = ua >> 32;
  const uint64_t b_lo = ub & 0xFFFFFFFFu, b_hi = ub >> 32;
  const uint64_t ll = a_lo * b_lo;
  const uint64_t lh = a_lo * b_hi;
  const uint64_t hl = a_hi * b_lo;
  const uint64_t hh = a_hi * b_hi;
  const uint64_t middle = (ll >> 32) + (lh & 0xFFFFFFFFu) + (hl & 0xFFFFFFFFu);
  const uint64_t lo = (middle << 32) | (ll & 0xFFFFFFFFu);
  const uint64_t hi = hh + (lh >> 32) + (hl >> 32) + (middle >> 32);
  const Int128 magnitude{static_cast<int64_t>(hi), lo};
  return negative ? -magnitude : magnitude;
}

// a * b into *out; true when the exact product lies outside int64.
constexpr bool mul_overflows(int64_t a, int64_t b, int64_t* out) {
  const Int128 p = wide_mul(a, b);
  *out = static_cast<int64_t>(p.lo);
  return p != Int128(static_cast<int64_t>(p.lo));
}

// -1, 0 or 1 by the sign of v.
constexpr int sign_of(Int128 v) { return v.hi < 0 ? -1 : (v.hi == 0 && v.lo == 0 ? 0 : 1); }

}  // namespace mt
