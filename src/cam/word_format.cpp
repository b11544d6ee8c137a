// The word formatters of the post language: coordinates, feed and spindle
// rates, integers.
#include "cam/word_format.h"

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "frame/number_format.h"
#include "frame/text.h"

namespace mt {
namespace {

// 10^n as a double; exact for n up to 22, where a table saves the pow call
// on every coordinate word.
double power_of_ten(int32_t n) {
  static constexpr double kExact[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                      1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                      1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  if (n >= 0 && n < static_cast<int32_t>(std::size(kExact))) return kExact[n];
  // Above 308 the power is infinite, so the caller's half-unit limit becomes 0 and no value is
  // zeroed.
  return std::pow(10.0, static_cast<double>(n));
}

void replace_points(std::string& text, char separator) {
  if (separator == '.') return;
  for (char& c : text) {
    if (c == '.') c = separator;
  }
}

}  // namespace

std::string format_coordinate(double value, int32_t decimals, bool plus_sign, char separator) {
  if (decimals < 0) decimals = 0;
  const double q = power_of_ten(decimals);
  // With 3 decimals the limit is 0.0005: -0.0004 becomes 0 here, before the sign test below, and
  // so can still get its "+". Exactly 0.0005 is kept and format_fixed rounds it up to 0.001.
  if (0.5 / q > std::fabs(value)) value = 0.0;
  std::string text = format_fixed(value, 1, decimals);
  if (plus_sign && value >= 0.0) text.insert(text.begin(), '+');
  replace_points(text, separator);
  return text;
}

std::string format_rate(double value, int32_t decimals, double step, double maximum,
                        char separator) {
  // The limit comes after the snap, so a capped value need not be a multiple of step: 1234 with
  // step 50 snaps to 1250, and a maximum of 1240 then gives 1240.
  if (step > 0.0) value = round_half_even(value / step) * step;
  if (maximum > 0.0 && maximum < value) value = maximum;
  if (decimals < 0) decimals = 0;
  std::string text = format_fixed(value, 1, decimals);
  if (decimals >= 1) replace_points(text, separator);
  return text;
}

std::string format_integer(double value) {
  const double r = round_half_even(value);
  int64_t n = 0;
  // NaN fails both range comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(r)) {
    n = 0;
  } else if (r >= 9223372036854775808.0) {  // 2^63
    n = std::numeric_limits<int64_t>::max();
  } else if (r < -9223372036854775808.0) {
    n = std::numeric_limits<int64_t>::min();
  } else {
    n = static_cast<int64_t>(r);
  }
  // The longest result, the 64-bit minimum, takes 20 characters, so to_chars cannot run out of
  // room.
  char buf[24];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

}  // namespace mt
