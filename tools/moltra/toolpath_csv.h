// Toolpath files for the G-code subcommands: one record per line,
// "TYPE,d0,d1,...", TYPE a number or a name (any letter case), up to a fixed
// count of numbers (missing or empty ones are 0). Blank lines and lines
// starting with '#' are skipped, except one "#settings ..." line that gives
// the job settings, either in order ("#settings 5,0,-18") or by name
// ("#settings safe_z=5, feed_rate=1200").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace moltra {

struct RecordKind {
  const char* name;
  int32_t code;
};

struct ToolpathFormat {
  std::vector<RecordKind> kinds;      // the names and codes a record may use
  size_t numbers_per_record = 0;      // doubles handed to the library per record
  std::vector<const char*> settings;  // names of the settings, in order
  const char* field_prefix = "d";     // numbers are named d0, d1, ... in messages
};

struct Toolpath {
  std::vector<int32_t> kinds;
  std::vector<double> data;  // numbers_per_record per record
  std::vector<std::optional<double>> settings;  // one per setting name; empty when not given
};

// Reads a toolpath file; a CliError names the file, the line and the field.
Toolpath read_toolpath_csv(const std::string& path, const ToolpathFormat& format);

// Same, from text already read (`path` is used in messages).
Toolpath parse_toolpath_csv(const std::string& path, const std::string& text,
                            const ToolpathFormat& format);

}  // namespace moltra
