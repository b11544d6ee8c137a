// Number reading and writing for the tool, independent of the process
// locale (std::from_chars / std::to_chars only).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace moltra {

// Reads a whole text as a finite double ("1.5", "-2", "+3", "1e3").
// Surrounding blanks are allowed; anything else left over is not, and
// neither are NaN, infinities or values beyond the range of a double.
std::optional<double> read_double(std::string_view text);

// Why read_double refused a text: "not a number", "not a finite number" or
// "out of range".
std::string number_problem(std::string_view text);

// Reads a whole text as an integer (decimal, optional sign).
std::optional<int64_t> read_integer(std::string_view text);

// Shortest text that reads back as the same double ("0.1", "2440", "1e-07").
std::string shortest_text(double value);

// Fixed-point text with exactly `decimals` fraction digits.
std::string fixed_text(double value, int decimals);

// ASCII-only helpers.
std::string_view trim_blanks(std::string_view text);
bool equal_ignoring_case(std::string_view a, std::string_view b);

}  // namespace moltra
