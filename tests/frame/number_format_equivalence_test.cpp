// The formatter starts its search for the shortest round-trip precision at
// the digit count of std::to_chars' shortest text and works in fixed buffers.
// These tests hold it to the plain search over every precision from 1 that it
// replaced, kept here as the reference, on edge and random values.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "frame/number_format.h"

namespace {

// Gives an empty string when to_chars reports an error. The buffer holds the longest text asked
// for here: the largest double in fixed notation with 342 decimals takes 309 + 1 + 342 = 652
// characters.
std::string reference_text(double value, std::chars_format fmt, int precision) {
  char buf[1024];
  auto res = std::to_chars(buf, buf + sizeof buf, value, fmt, precision);
  if (res.ec != std::errc()) return std::string();
  return std::string(buf, res.ptr);
}

// Adds one to a string of decimal digits in place and returns true when the carry runs off the
// front, leaving all zeros: "199" becomes "200" with false, "99" becomes "00" with true. An empty
// string returns true, so with no decimals the carry passes straight on to the integer part.
bool reference_increment(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '9') {
      digits[i] = '0';
    } else {
      ++digits[i];
      return false;
    }
  }
  return true;
}

// Keeps the first precision whose text reads back as the same double; 17 significant digits are
// enough for any finite value. General notation turns scientific when the exponent is below -4 or
// not below the precision, so 100.0 already matches at precision 1 as "1e+02" and then takes the
// fixed path below.
std::string reference_shortest_digits(double magnitude, int32_t decimals) {
  std::string kept;
  for (int p = 1; p <= 17; ++p) {
    std::string text = reference_text(magnitude, std::chars_format::general, p);
    double back = 0.0;
    auto res = std::from_chars(text.data(), text.data() + text.size(), back);
    if (res.ec == std::errc() && back == magnitude) {
      kept = std::move(text);
      break;
    }
  }
  // NaN never compares equal to itself, so the loop ends with nothing kept and its text is taken
  // here.
  if (kept.empty()) kept = reference_text(magnitude, std::chars_format::general, 17);
  if (kept.find_first_of("eE") != std::string::npos) {
    // Two decimals beyond the requested count leave a digit for the caller to round on. Capping
    // before the addition keeps INT32_MAX from overflowing. For 0.00001 with 2 decimals the
    // precision is 4 and the text "0.0000".
    const int precision = decimals < 0 ? 2 : std::min(decimals, 340) + 2;
    kept = reference_text(magnitude, std::chars_format::fixed, precision);
  }
  return kept;
}

// Rounds the shortest decimal text, not the binary value, and sends halves away from zero because
// the sign is held apart. 2.675 is stored slightly below that number, yet with 2 decimals the
// dropped '5' turns "67" into "68".
std::string reference_format_fixed(double value, int32_t min_int_digits, int32_t decimals) {
  decimals = std::clamp(decimals, 0, 340);
  min_int_digits = std::min(min_int_digits, 340);
  const bool negative = value < 0.0;
  const std::string t = reference_shortest_digits(std::fabs(value), decimals);
  const std::string_view tv(t);
  const size_t point = tv.find('.');
  std::string int_part(tv.substr(0, point));
  // Without a point, npos + 1 wraps to 0 and substr would return the whole text as the fraction,
  // so that case is split off. "100" and "inf" then have an empty fraction.
  std::string frac(point == std::string_view::npos ? std::string_view() : tv.substr(point + 1));
  if (int_part.empty()) int_part.push_back('0');
  const size_t want = static_cast<size_t>(decimals);
  if (frac.size() > want) {
    const char dropped = frac[want];
    frac.resize(want);
    // The short circuit moves the carry from right to left: the integer part is touched only when
    // the fraction overflowed. For 9.9995 with 3 decimals, "999" becomes "000", "9" becomes "0",
    // and the prepended 1 gives "10".
    if (dropped >= '5' && reference_increment(frac) && reference_increment(int_part)) {
      int_part = '1' + int_part;
    }
  } else {
    frac.append(want - frac.size(), '0');
  }
  const size_t width = min_int_digits > 1 ? static_cast<size_t>(min_int_digits) : 1;
  if (int_part.size() < width) int_part = std::string(width - int_part.size(), '0') + int_part;
  // Tested after rounding, so a negative value that rounds away loses its sign: -0.0004 with 3
  // decimals gives "0.000", while -0.0005 gives "-0.001".
  const bool zero = int_part.find_first_not_of('0') == std::string::npos &&
                    frac.find_first_not_of('0') == std::string::npos;
  std::string out;
  if (negative && !zero) out.push_back('-');
  out += int_part;
  if (decimals > 0) {
    out.push_back('.');
    out += frac;
  }
  return out;
}

// Values where digit counts, rounding or the notation change.
std::vector<double> edge_values() {
  // The values of the formatting table first.
  std::vector<double> v = {0.0,
                           -0.0,
                           1.5,
                           -1.5,
                           0.5,
                           2.5,
                           -0.5,
                           2.675,
                           1.005,
                           -0.0004,
                           -0.0005,
                           9.9995,
                           999.5,
                           12.3,
                           0.05,
                           0.0000499999,
                           0.0000001,
                           1e20,
                           123456789.12345679,
                           0.30000000000000004,
                           100.0,
                           0.9999,
                           -99.96,
                           18000.0,
                           1500.0,
                           std::numeric_limits<double>::max(),
                           std::numeric_limits<double>::min(),
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::epsilon(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  // Each power of two a double can hold, from the smallest subnormal to the top exponent.
  for (int e = -1074; e <= 1023; ++e) v.push_back(std::ldexp(1.0, e));
  for (int e = -323; e <= 308; ++e) {
    const double p = std::pow(10.0, e);
    // A power of ten needs few digits while its direct neighbours need many, so the precision
    // search ends at very different points. Five times the largest power overflows to infinity,
    // which both formatters must also agree on.
    v.push_back(p);
    v.push_back(std::nextafter(p, 0.0));
    v.push_back(std::nextafter(p, HUGE_VAL));
    v.push_back(5.0 * p);
  }
  // Whole numbers around the end of the exact integers at 2^53.
  for (int d = -8; d <= 16; ++d) v.push_back(9007199254740992.0 + d);
  for (int k = 0; k < 2000; ++k) {
    v.push_back(k);
    v.push_back(k * 1000.0);
    v.push_back(k * 0.0005);  // halfway cases of three decimals
    v.push_back(k + 0.5);
    v.push_back(k * 0.1);
  }
  return v;
}

// A failed ASSERT leaves only this helper, so the calling loops go on to the next value. Text is
// compared rather than numbers, which lets NaN and infinity take part.
void expect_same(double value, int32_t min_int_digits, int32_t decimals) {
  ASSERT_EQ(mt::format_fixed(value, min_int_digits, decimals),
            reference_format_fixed(value, min_int_digits, decimals))
      << "value " << reference_text(value, std::chars_format::general, 17) << " digits "
      << min_int_digits << " decimals " << decimals;
  // The digit search takes magnitudes, so the sign is removed first. The decimals go in unclamped,
  // which puts -1 through the negative branch of the fixed fallback.
  const double magnitude = std::fabs(value);
  ASSERT_EQ(mt::shortest_digits(magnitude, decimals), reference_shortest_digits(magnitude, decimals))
      << "value " << reference_text(value, std::chars_format::general, 17) << " decimals "
      << decimals;
}

TEST(FormatFixedEquivalence, EdgeValuesAtEveryCommonSetting) {
  const std::vector<double> values = edge_values();
  for (size_t i = 0; i < values.size(); ++i) {
    // The minimum digit count cycles through 0 to 3 with the index, which spreads the widths over
    // the values without multiplying the number of runs.
    const auto digits = static_cast<int32_t>(i % 4);
    for (int32_t decimals : {-1, 0, 1, 2, 3, 4, 6, 9, 16, 20}) {
      expect_same(values[i], digits, decimals);
      expect_same(-values[i], digits, decimals);
    }
    // Both counts lie above the cap of 340, so this compares the clamping.
    expect_same(values[i], 400, 400);
  }
}

TEST(FormatFixedEquivalence, RandomBitPatterns) {
  std::mt19937_64 rng(20261223);
  for (int i = 0; i < 100000; ++i) {
    // Any 64 bits form a double, so this reaches all exponents, subnormals, infinities and NaN.
    // Decimals run from -1 to 10.
    const double v = std::bit_cast<double>(rng());
    expect_same(v, static_cast<int32_t>(rng() % 4), static_cast<int32_t>(rng() % 12) - 1);
  }
}

// Coordinates, feeds and counters as programs hold them: few decimal digits
// over a wide range of magnitudes.
TEST(FormatFixedEquivalence, RandomShortDecimals) {
  std::mt19937_64 rng(4850);
  for (int i = 0; i < 100000; ++i) {
    const auto mantissa = static_cast<double>(rng() % 100000000);
    const int scale = static_cast<int>(rng() % 30) - 15;
    // The product is rounded, so it may need more digits than the mantissa had: 3 times 0.1 is
    // 0.30000000000000004. A zero mantissa with the negative sign gives -0.0.
    const double v = mantissa * std::pow(10.0, scale) * ((rng() & 1) != 0 ? -1.0 : 1.0);
    expect_same(v, static_cast<int32_t>(rng() % 8), static_cast<int32_t>(rng() % 8));
  }
}

}  // namespace
