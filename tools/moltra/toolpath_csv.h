// Toolpath files for the G-code subcommands: one record per line,
// "TYPE,d0,d1,...", TYPE a number or a name (any letter case), up to a fixed
// count of numbers (missing or empty ones are 0). Blank lines and lines
// starting with '#' are skipped, except one "#settings ..." line that gives
// the job settings, either in order ("#settings 5,0,-18") or by name
// ("#settings safe_z=5, feed_rate=1200"). Settings that take a word
// ("units=mm") are given by name only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "args.h"

namespace moltra {

struct RecordKind {
  const char* name;
  int32_t code;
};

// What values a number may take beyond being finite.
enum class ValueRange {
  any,
  not_negative,  // feeds and spindle speeds
  tool_number,   // a whole number, 0 or more
  above_zero,    // cutting feeds: a move at feed 0 never ends
  safe_height,   // above the stock top, Z 0: rapid moves are made there
};

// The range of one number of one record type.
struct FieldRange {
  int32_t code;
  size_t field;
  ValueRange range;
  const char* meaning;  // shown in messages: "tool number"
};

// Nullptr when value lies in the range, else what is wrong with it.
const char* range_problem(double value, ValueRange range);

struct ToolpathFormat {
  std::vector<RecordKind> kinds;      // the names and codes a record may use
  size_t numbers_per_record = 0;      // doubles handed to the library per record
  std::vector<const char*> settings;  // names of the settings, in order
  const char* field_prefix = "d";     // numbers are named d0, d1, ... in messages
  std::vector<FieldRange> field_ranges;      // numbers not listed may be any finite value;
                                             // a missing number is 0 and must fit too
  std::vector<ValueRange> setting_ranges;    // one per setting (empty: any)
  std::vector<const char*> word_settings;    // names of settings that take a word
};

struct Toolpath {
  std::vector<int32_t> kinds;
  std::vector<double> data;  // numbers_per_record per record
  std::vector<std::optional<double>> settings;  // one per setting name; empty when not given
  std::vector<std::optional<std::string>> words;  // one per word setting; empty when not given
};

// The options that override the settings (one option name per setting, in
// the settings' order), each checked like the setting it overrides; a
// usage error names the option.
std::vector<std::optional<double>> setting_overrides(const Args& args, const ToolpathFormat& format,
                                                     const std::vector<const char*>& options);

// Reads a toolpath file; a CliError names the file, the line and the field.
Toolpath read_toolpath_csv(const std::string& path, const ToolpathFormat& format);

// Same, from text already read (`path` is used in messages).
Toolpath parse_toolpath_csv(const std::string& path, const std::string& text,
                            const ToolpathFormat& format);

}  // namespace moltra
