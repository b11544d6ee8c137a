// The parsed form of a Vectric-format post definition: the settings the
// library honours, the VAR formats and the named blocks of template lines.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace mt {

// How one variable is written (one VAR line).
struct VectricVarFormat {
  std::string prefix;           // text in front of the number, usually the address letter
  char mode = 'A';              // 'C': written only when its text changed; else always
  int32_t min_int_digits = 1;   // leading zeros up to this many integer digits
  int32_t decimals = 0;         // fraction digits; a negative count writes as 0
  bool force_sign = false;      // '+' in front of values that are not below zero
  double scale = 1.0;           // the value is multiplied by this before it is written
};

// SPINDLE_SPEED_RANGE: spindle speeds from low_speed to high_speed are
// written as low_output to high_output, in proportion.
struct VectricSpeedRange {
  double low_output = 0.0;
  double high_output = 0.0;
  double low_speed = 0.0;
  double high_speed = 0.0;
};

// Settings a post may state; a derived post replaces only those it states.
enum VectricSettingBit : uint32_t {
  kSettingLineEnding = 1u << 0,
  kSettingFirstLineNumber = 1u << 1,
  kSettingLineNumberIncrement = 1u << 2,
  kSettingSubstitute = 1u << 3,
  kSettingSpeedRange = 1u << 4,
  kSettingUnits = 1u << 5,
  kSettingRotaryWrap = 1u << 6,
};

// A length unit, as a post's UNITS or a toolpath's unit names it.
enum class VectricUnit { kUnknown, kMm, kInch };

// "MM" or "INCHES" (any case, and the usual spellings of both); kUnknown
// for anything else.
VectricUnit read_vectric_unit(std::string_view text);

struct VectricPost {
  std::string line_ending = "\r\n";
  int32_t first_line_number = 0;
  int32_t line_number_increment = 10;
  // SUBSTITUTE: characters of caller-supplied text replaced on output.
  std::vector<std::pair<char, char>> substitutions;
  bool has_speed_range = false;
  VectricSpeedRange speed_range;
  // POST_BASE: the file name of the post this one builds on; empty when none.
  std::string base_name;
  // UNITS: the unit the post writes lengths and feeds in.
  VectricUnit units = VectricUnit::kUnknown;
  // ROTARY_WRAP_X / ROTARY_WRAP_Y: the post writes a wrapped axis as a
  // rotary one; the value as given ("-A"), empty when it states neither.
  std::string rotary_wrap;
  // The first line (from 1) of a block that opens a quote and does not close
  // it, as a file cut short leaves it; 0 when there is none.
  int32_t unterminated_line = 0;
  uint32_t settings_given = 0;  // VectricSettingBit of the settings the text states
  // Keyed by upper-cased names; only ever looked up by exact key.
  std::unordered_map<std::string, VectricVarFormat> var_formats;
  std::unordered_map<std::string, std::vector<std::string>> blocks;
};

// Reads a whole post file. Never fails: unreadable lines are skipped and an
// empty text gives the defaults and no blocks. A leading UTF-8 byte order
// mark is skipped.
VectricPost parse_vectric_post(std::string_view text);

// One KEY = value line read before the first block start.
void apply_post_setting(VectricPost& post, std::string_view key, std::string_view value);

// The text between the brackets of a VAR line: name|mode|prefix|format[|scale].
void parse_var_format(VectricPost& post, std::string_view bracket_text);

// A LINE_ENDING value such as "[13][10]" as bytes; CR LF when it gives none.
std::string decode_line_ending(std::string_view value);

// A SUBSTITUTE value: pairs of an original character and its replacement,
// each a plain character or a bracketed character code such as [91].
std::vector<std::pair<char, char>> decode_substitutions(std::string_view value);

// The post that a derived post and its base make together: the base's
// settings, VAR formats and blocks, each replaced by the derived post's own
// where it states one (a block is replaced whole). The result names no base.
VectricPost merge_base_post(VectricPost base, const VectricPost& derived);

}  // namespace mt
