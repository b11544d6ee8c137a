// The parsed form of a Vectric-format post definition: the settings the
// library honours, the VAR formats and the named blocks of template lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mt {

// How one variable is written (one VAR line).
struct VectricVarFormat {
  std::string prefix;           // text in front of the number, usually the address letter
  char mode = 'A';              // 'C': written only when its text changed; else always
  int32_t min_int_digits = 1;   // leading zeros up to this many integer digits
  int32_t decimals = 0;         // fraction digits; a negative count writes as 0
  bool force_sign = false;      // '+' in front of values that are not below zero
};

struct VectricPost {
  std::string line_ending = "\r\n";
  int32_t first_line_number = 0;
  int32_t line_number_increment = 10;
  // Keyed by upper-cased names; only ever looked up by exact key.
  std::unordered_map<std::string, VectricVarFormat> var_formats;
  std::unordered_map<std::string, std::vector<std::string>> blocks;
};

// Reads a whole post file. Never fails: unreadable lines are skipped and an
// empty text gives the defaults and no blocks.
VectricPost parse_vectric_post(std::string_view text);

// One KEY = value line read before the first block start.
void apply_post_setting(VectricPost& post, std::string_view key, std::string_view value);

// The text between the brackets of a VAR line: name|mode|prefix|format[|...].
void parse_var_spec(VectricPost& post, std::string_view bracket_text);

// A LINE_ENDING value such as "[13][10]" as bytes; CR LF when it gives none.
std::string decode_line_ending(std::string_view value);

}  // namespace mt
