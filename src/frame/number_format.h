// The formatter behind every number the library writes into NC text.
#pragma once

#include <cstdint>
#include <string>

namespace mt {

// Shortest round-trip decimal text of a non-negative magnitude (printf "%.*g"
// style for precisions 1..17), falling back to fixed notation with
// decimals + 2 fraction digits when that text would be scientific.
std::string shortest_digits(double magnitude, int32_t decimals);

// value with exactly `decimals` fraction digits (a negative count acts as 0),
// rounded half away from zero on its shortest decimal text, the integer part
// padded with zeros to max(min_int_digits, 1) digits, no sign on a zero
// result. The decimal mark is always a point. Counts above 340 digits act as
// 340, so a definition text cannot ask for texts of unbounded size.
std::string format_fixed(double value, int32_t min_int_digits, int32_t decimals);

// Locale-independent text to double, as strtod in the C locale reads the
// longest valid prefix; *consumed receives the count of characters used
// (0 when no number starts at text).
double parse_double(const char* text, size_t length, size_t* consumed);

}  // namespace mt
