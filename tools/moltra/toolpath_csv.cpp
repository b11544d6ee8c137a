#include "toolpath_csv.h"

#include <cmath>
#include <string_view>

#include "cli_error.h"
#include "files.h"
#include "numbers.h"

namespace moltra {

namespace {

// The result holds at least one field, even for an empty line, so callers may read the first one
// unchecked. Empty fields are kept to preserve positions: "5,,-18" gives "5", "" and "-18". Quotes
// have no special meaning.
std::vector<std::string_view> split_fields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t start = 0;
  while (true) {
    size_t comma = line.find(',', start);
    fields.push_back(trim_blanks(line.substr(start, comma == std::string_view::npos
                                                        ? std::string_view::npos
                                                        : comma - start)));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return fields;
}

// Needs at least one kind. The closing range is taken from the first and last entries, so it reads
// correctly only when the table is sorted by code without gaps.
std::string kind_list(const ToolpathFormat& format) {
  std::string names;
  for (const RecordKind& k : format.kinds) {
    if (!names.empty()) names += ", ";
    names += k.name;
  }
  return names + " or " + std::to_string(format.kinds.front().code) + " to " +
         std::to_string(format.kinds.back().code);
}

// A field as shown in a message: at most 40 bytes of it.
std::string shown(std::string_view field) {
  if (field.size() <= 40) return std::string(field);
  return std::string(field.substr(0, 40)) + "...";
}

// Holds the path by reference, so it must not outlive that string; the parser builds one for each
// line.
struct LineReader {
  const std::string& path;
  size_t line_number;

  [[noreturn]] void fail(const std::string& problem) const {
    fail_input(path + ":" + std::to_string(line_number) + ": " + problem);
  }
};

// A field that reads as an integer is compared with the codes only, never with the names. The
// function can end without a return because fail() does not come back.
int32_t read_kind(std::string_view field, const ToolpathFormat& format, const LineReader& at) {
  if (field.empty()) at.fail("record type is missing");
  if (auto number = read_integer(field)) {
    for (const RecordKind& k : format.kinds)
      if (k.code == *number) return k.code;
    at.fail("unknown record type " + shown(field) + " (expected " + kind_list(format) + ")");
  }
  for (const RecordKind& k : format.kinds)
    if (equal_ignoring_case(field, k.name)) return k.code;
  at.fail("unknown record type '" + shown(field) + "' (expected " + kind_list(format) + ")");
}

void read_settings(std::string_view rest, const ToolpathFormat& format, const LineReader& at,
                   Toolpath& toolpath) {
  std::vector<std::string_view> fields = split_fields(rest);
  if (fields.size() == 1 && fields[0].empty()) at.fail("#settings gives no value");
  size_t position = 0;
  for (size_t i = 0; i < fields.size(); ++i) {
    std::string_view field = fields[i];
    std::string label = "#settings field " + std::to_string(i + 1);
    size_t slot = position++;
    std::string_view value_text = field;
    if (size_t eq = field.find('='); eq != std::string_view::npos) {
      std::string_view name = trim_blanks(field.substr(0, eq));
      value_text = trim_blanks(field.substr(eq + 1));
      bool is_word = false;
      for (size_t w = 0; w < format.word_settings.size(); ++w) {
        if (!equal_ignoring_case(name, format.word_settings[w])) continue;
        if (value_text.empty())
          at.fail(std::string("#settings ") + format.word_settings[w] + " gives no value");
        toolpath.words[w] = std::string(value_text);
        is_word = true;
      }
      if (is_word) continue;
      slot = format.settings.size();
      for (size_t s = 0; s < format.settings.size(); ++s)
        if (equal_ignoring_case(name, format.settings[s])) slot = s;
      if (slot == format.settings.size()) at.fail("#settings: unknown setting '" + shown(name) + "'");
      label = std::string("#settings ") + format.settings[slot];
    }
    if (slot >= format.settings.size())
      at.fail("#settings gives more than " + std::to_string(format.settings.size()) + " values");
    if (value_text.empty()) continue;  // left to the defaults or the options
    auto value = read_double(value_text);
    if (!value) at.fail(label + ": " + number_problem(value_text) + ": '" + shown(value_text) + "'");
    if (slot < format.setting_ranges.size())
      if (const char* problem = range_problem(*value, format.setting_ranges[slot]))
        at.fail(label + ": " + problem + ", not " + shown(value_text));
    toolpath.settings[slot] = *value;
  }
}

}  // namespace

const char* range_problem(double value, ValueRange range) {
  switch (range) {
    case ValueRange::any: return nullptr;
    case ValueRange::not_negative: return value >= 0 ? nullptr : "must not be negative";
    case ValueRange::tool_number:
      return value >= 0 && value == std::floor(value) && value <= 2147483647.0
                 ? nullptr
                 : "must be a whole number, 0 or more";
    case ValueRange::above_zero: return value > 0 ? nullptr : "must be above 0";
    case ValueRange::safe_height:
      return value > 0 ? nullptr : "must be above the stock top (Z 0)";
  }
  return nullptr;
}

std::vector<std::optional<double>> setting_overrides(const Args& args, const ToolpathFormat& format,
                                                     const std::vector<const char*>& options) {
  std::vector<std::optional<double>> values;
  for (size_t i = 0; i < options.size(); ++i) {
    std::optional<double> value = args.number(options[i]);
    if (value && i < format.setting_ranges.size())
      if (const char* problem = range_problem(*value, format.setting_ranges[i]))
        fail_usage(args.command + ": " + options[i] + ": " + problem + ", not " +
                   *args.text(options[i]));
    // Options not given are stored as empty entries, which keeps index i matched to setting i.
    values.push_back(value);
  }
  return values;
}

Toolpath parse_toolpath_csv(const std::string& path, const std::string& text,
                            const ToolpathFormat& format) {
  Toolpath toolpath;
  toolpath.settings.resize(format.settings.size());
  toolpath.words.resize(format.word_settings.size());
  bool settings_seen = false;
  std::string_view rest(text);
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);  // a byte-order mark
  size_t line_number = 0;
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    std::string_view line = rest.substr(0, nl);
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
    ++line_number;
    LineReader at{path, line_number};
    line = trim_blanks(line);
    if (line.empty()) continue;
    if (line.front() == '#') {
      std::string_view word = line.substr(0, 9);
      bool is_settings = equal_ignoring_case(word, "#settings") &&
                         (line.size() == 9 || line[9] == ' ' || line[9] == '\t');
      if (!is_settings) continue;
      if (settings_seen) at.fail("a second #settings line");
      settings_seen = true;
      read_settings(line.substr(9), format, at, toolpath);
      continue;
    }
    std::vector<std::string_view> fields = split_fields(line);
    // Spreadsheets pad rows with empty cells; those count as missing numbers.
    while (fields.size() > 1 && fields.back().empty()) fields.pop_back();
    int32_t kind = read_kind(fields[0], format, at);
    if (fields.size() - 1 > format.numbers_per_record)
      at.fail("too many numbers: " + std::to_string(fields.size() - 1) + " (at most " +
              std::to_string(format.numbers_per_record) + ")");
    toolpath.kinds.push_back(kind);
    for (size_t i = 0; i < format.numbers_per_record; ++i) {
      double value = 0;
      bool given = i + 1 < fields.size() && !fields[i + 1].empty();
      auto label = [&] {
        return "field " + std::to_string(i + 2) + " (" + format.field_prefix + std::to_string(i);
      };
      if (given) {
        auto parsed = read_double(fields[i + 1]);
        if (!parsed)
          at.fail(label() + "): " + number_problem(fields[i + 1]) + ": '" + shown(fields[i + 1]) + "'");
        value = *parsed;
      }
      for (const FieldRange& r : format.field_ranges)
        if (r.code == kind && r.field == i)
          if (const char* problem = range_problem(value, r.range))
            at.fail(label() + ", " + r.meaning + "): " + problem + ", not " +
                    (given ? shown(fields[i + 1]) : std::string("given")));
      toolpath.data.push_back(value);
    }
    if (toolpath.kinds.size() >= static_cast<size_t>(INT32_MAX) / (format.numbers_per_record + 1))
      at.fail("too many records");
  }
  return toolpath;
}

Toolpath read_toolpath_csv(const std::string& path, const ToolpathFormat& format) {
  return parse_toolpath_csv(path, read_text_file(path), format);
}

}  // namespace moltra
