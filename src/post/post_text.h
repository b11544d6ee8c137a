// Text rules shared by every reader of a post definition: names, comment
// cutting, and reading numbers and words out of a line. The character
// classes and trimming come from frame/text.h. Everything here is
// independent of the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/text.h"

namespace mt {

// First byte of a name: a letter or an underscore.
constexpr bool name_start(char c) { return ascii_letter(c) || c == '_'; }
// Later bytes of a name: letters, digits and underscores.
constexpr bool name_char(char c) { return ascii_alnum(c) || c == '_'; }

// The line up to, not including, its first apostrophe (a comment starts at
// any apostrophe, inside double quotes too). The result views `line`.
std::string_view strip_comment(std::string_view line);

// The first integer in s: the first digit, or minus sign directly followed by
// a digit, and the run of digits after it, read as a decimal int32 that
// saturates at the int32 limits. Empty when s holds no digit.
std::optional<int32_t> first_integer(std::string_view s);

// The number that starts exactly at pos of s, or empty. The strict form is
// -?D+(.D+)? ; the loose form is -?(D+.?D*|.D+). A result views `s`.
std::optional<std::string_view> number_token(std::string_view s, size_t pos, bool loose);

// The first loose number token of s (tried at positions 0, 1, 2, ...) as a
// double; 0.0 when there is none.
double first_number(std::string_view s);

// Converts a number token (no exponent, point as decimal mark) to a double.
double number_token_value(std::string_view token);

// The words of s, split at runs of spaces and tabs only.
std::vector<std::string> split_words(std::string_view s);

}  // namespace mt
