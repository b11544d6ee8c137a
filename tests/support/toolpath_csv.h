// Reads toolpaths in the CSV form the examples use, for tests of several
// folders.
#pragma once

#include <array>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// Turns CSV text into record types and a flat value array with twelve values per record, and stops
// at the first malformed line with its number in an error string. Each line is cut at its commas
// into trimmed views, and a field counts as a number only if it is one to its last character. The
// views point into the caller's text, while the returned struct owns its data. A file that cannot
// be opened reads as empty text, which parses to no records and no error.
inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Record i has its type in types[i] and its values in data[12 * i] to data[12 * i + 11]. This
// holds only while error is empty: a bad value leaves the last record incomplete.
struct Toolpath {
  std::vector<int32_t> types;
  std::vector<double> data;
  std::array<double, 8> settings{};
  bool has_settings = false;
  std::string error;  // empty when the text was read completely
};

inline std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// Gives at least one field, even for empty text; "a,,b" gives three, the middle one empty.
inline std::vector<std::string_view> split_commas(std::string_view s) {
  std::vector<std::string_view> fields;
  while (true) {
    const size_t comma = s.find(',');
    fields.push_back(trim(s.substr(0, comma)));
    if (comma == std::string_view::npos) return fields;
    s.remove_prefix(comma + 1);
  }
}

// from_chars skips no blanks and takes no leading plus, and the end check refuses "1.5mm".
inline bool read_number(std::string_view field, double* value) {
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, *value);
  return result.ec == std::errc() && result.ptr == end;
}

inline bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

inline bool read_type(std::string_view field, int32_t* type) {
  static constexpr std::array<std::string_view, 7> kNames = {
      "ToolChange", "Rapid", "LinearFrom", "Linear", "Arc", "Position", "DrillHole"};
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (same_name(field, kNames[i])) {
      *type = static_cast<int32_t>(i);
      return true;
    }
  }
  const char* end = field.data() + field.size();
  const auto result = std::from_chars(field.data(), end, *type);
  return result.ec == std::errc() && result.ptr == end;
}

// One record per line: TYPE,d0,...,d11 (missing trailing values are 0);
// blank lines and "#" lines are skipped; a first line
// "#settings safe_z,zm,zb,zp,tool_number,spindle_speed,feed_rate,g83_feed"
// gives the job settings.
inline Toolpath read_toolpath_csv(std::string_view text) {
  Toolpath path;
  size_t line_number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = trim(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    const std::string where = "line " + std::to_string(line_number);
    constexpr std::string_view kSettings = "#settings";
    // Tested before the skipping of "#" lines, which would otherwise swallow the settings; on a
    // later line the same text is a comment.
    if (line_number == 1 && line.substr(0, kSettings.size()) == kSettings) {
      const auto fields = split_commas(trim(line.substr(kSettings.size())));
      if (fields.size() != 8) return path.error = where + ": 8 settings expected", path;
      for (size_t i = 0; i < 8; ++i)
        if (!read_number(fields[i], &path.settings[i]))
          return path.error = where + ": bad setting", path;
      path.has_settings = true;
      continue;
    }
    if (line.empty() || line.front() == '#') continue;
    const auto fields = split_commas(line);
    int32_t type = 0;
    if (!read_type(fields[0], &type)) return path.error = where + ": bad type", path;
    if (fields.size() > 13) return path.error = where + ": more than 12 values", path;
    path.types.push_back(type);
    // Runs twelve times whatever the line holds, which keeps data aligned with types. Only missing
    // trailing fields become 0; an empty field between commas is a bad value.
    for (size_t i = 1; i <= 12; ++i) {
      double value = 0.0;
      if (i < fields.size() && !read_number(fields[i], &value))
        return path.error = where + ": bad value", path;
      path.data.push_back(value);
    }
  }
  return path;
}

}  // namespace test_support
