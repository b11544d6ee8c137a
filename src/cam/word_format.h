// The word formatters of the post language: coordinates, feed and spindle
// rates, integers. Every number goes through format_fixed.
#pragma once

#include <cstdint>
#include <string>

namespace mt {

// value with `decimals` decimals (a negative count acts as 0); magnitudes
// below half a unit of the last decimal become 0, so they never print as a
// negative zero. plus_sign puts "+" before values of 0 or more; a separator
// other than '.' replaces every point.
std::string format_coordinate(double value, int32_t decimals, bool plus_sign, char separator);

// A feed or spindle value: snapped to the nearest multiple of step (ties to
// even) when step > 0, limited to maximum when maximum > 0, written with
// `decimals` decimals (negative acts as 0). The separator replaces the point
// only when there are decimals. No plus sign.
std::string format_rate(double value, int32_t decimals, double step, double maximum,
                        char separator);

// value rounded to the nearest integer, ties to even, in decimal with a
// leading "-" when negative. NaN writes 0; values beyond the 64-bit range
// write the nearest 64-bit limit.
std::string format_integer(double value);

}  // namespace mt
