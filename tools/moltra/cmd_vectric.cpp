// moltra vectric --post FILE.pp --toolpath FILE.csv: G-code with a
// Vectric-format post definition (mt_gcode_vectric_job), with the base post
// it names found next to it and job information from --job options.
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string_view>

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "moltracore.h"
#include "text_result.h"
#include "toolpath_csv.h"

namespace moltra {

namespace {

const char* const vectric_usage =
    "moltra vectric --post FILE.pp --toolpath FILE.csv [--spindle S] [--tool T] [--safe-z Z] "
    "[--units mm|inch] [--job NAME=VALUE]... [-o OUT]";

ToolpathFormat vectric_format() {
  ToolpathFormat f;
  f.kinds = {{"toolchange", 0}, {"rapid", 1}, {"feed", 2}, {"arc", 3}, {"dwell", 4}};
  f.numbers_per_record = 8;
  f.settings = {"spindle_speed", "tool_number", "safe_z"};
  f.field_prefix = "v";
  using R = ValueRange;
  // A safe height in the stock or a cutting feed of 0 would give a program
  // that crashes or stalls.
  f.setting_ranges = {R::not_negative, R::tool_number, R::safe_height};
  f.field_ranges = {{0, 0, R::not_negative, "spindle speed"}, {0, 1, R::tool_number, "tool number"},
                    {2, 3, R::above_zero, "feed"}, {3, 5, R::above_zero, "feed"},
                    {4, 0, R::not_negative, "dwell seconds"}};
  f.word_settings = {"units"};
  return f;
}

// Must stay in the order of the settings in vectric_format, since overrides are matched by
// position.
const char* const setting_options[] = {"--spindle", "--tool", "--safe-z"};

// Leaves out the newline, because base_post_name has already split on it; the carriage return is
// in, so lines ending in CR LF trim cleanly.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && is_space(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_space(s.back())) s.remove_suffix(1);
  return s;
}

// Changes ASCII letters only and ignores the locale; other bytes, such as those of UTF-8 text,
// pass through unchanged.
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool same_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

// The file name a post's POST_BASE setting gives (settings stand before the
// first block), or empty when it names none.
std::string base_post_name(std::string_view post) {
  // A UTF-8 byte order mark would otherwise stick to the first line and hide a POST_BASE standing
  // there.
  if (post.substr(0, 3) == "\xEF\xBB\xBF") post.remove_prefix(3);
  std::string name;
  while (!post.empty()) {
    const size_t end = post.find('\n');
    const std::string_view line = trimmed(post.substr(0, end));
    post.remove_prefix(end == std::string_view::npos ? post.size() : end + 1);
    // The first block ends the search, so text inside a block that looks like a setting is not
    // taken for one.
    if (line.size() >= 6 && same_nocase(line.substr(0, 6), "begin ")) break;
    const size_t eq = line.find('=');
    // A line starting with '+' is passed over even when it holds an '='.
    if (line.empty() || line.front() == '+' || eq == std::string_view::npos) continue;
    if (!same_nocase(trimmed(line.substr(0, eq)), "POST_BASE")) continue;
    std::string_view value = trimmed(line.substr(eq + 1));
    // The size test keeps a lone quote from counting as both the opening and the closing one.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // The loop goes on after a match, so the last POST_BASE before the first block wins.
    name = std::string(trimmed(value));
  }
  return name;
}

// Takes every --job NAME=VALUE (or --job=NAME=VALUE) out of the words, as
// job information lines; the option may be given any number of times.
std::string take_job_options(std::vector<std::string>& words) {
  std::string lines;
  std::vector<std::string> rest;
  for (size_t i = 0; i < words.size(); ++i) {
    std::string value;
    // Everything from "--" on is kept, the marker included, so a later --job stays an ordinary
    // word for parse_args.
    if (words[i] == "--") {
      rest.insert(rest.end(), words.begin() + static_cast<std::ptrdiff_t>(i), words.end());
      break;
    }
    if (words[i] == "--job") {
      if (i + 1 >= words.size()) fail_usage("vectric: --job needs a value NAME=VALUE");
      // The next word is taken whatever it looks like, and the index moves past it so that it does
      // not reach the rest.
      value = words[++i];
    } else if (words[i].rfind("--job=", 0) == 0) {
      value = words[i].substr(6);
    } else {
      rest.push_back(words[i]);
      continue;
    }
    // Only the first '=' divides name and value: "A=B=C" has the name A, "A=" has an empty value
    // and passes, "=B" has no name and is refused.
    const size_t eq = value.find('=');
    if (eq == std::string::npos || trimmed(std::string_view(value).substr(0, eq)).empty() ||
        value.find_first_of(std::string("\n\0", 2)) != std::string::npos) {
      fail_usage("vectric: --job takes NAME=VALUE on one line, not '" + value + "'");
    }
    lines += value + "\n";
  }
  words = rest;
  return lines;
}

// The job information line of a unit word ("mm", "inch"); empty for a
// word that names neither.
std::string units_line(std::string_view word) {
  for (const char* mm : {"mm", "millimetre", "millimetres", "millimeter", "millimeters"})
    if (same_nocase(word, mm)) return "UNITS=MM\n";
  for (const char* inch : {"in", "inch", "inches"})
    if (same_nocase(word, inch)) return "UNITS=INCHES\n";
  return "";
}

// Whether job information lines give the toolpath's unit themselves.
bool names_units(std::string_view lines) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    const std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
    const size_t eq = line.find('=');
    if (eq != std::string_view::npos && same_nocase(trimmed(line.substr(0, eq)), "UNITS")) return true;
  }
  return false;
}

// The first line (from 1) of a block that opens a quote and leaves it open,
// or 0.
size_t open_quote_line(std::string_view post) {
  bool in_blocks = false;
  for (size_t number = 1; !post.empty(); ++number) {
    const size_t end = post.find('\n');
    const std::string_view line = trimmed(post.substr(0, end));
    post.remove_prefix(end == std::string_view::npos ? post.size() : end + 1);
    if (line.size() >= 6 && same_nocase(line.substr(0, 6), "begin ")) in_blocks = true;
    if (in_blocks && !line.empty() && line.front() == '"' && (line.size() < 2 || line.back() != '"'))
      return number;
  }
  return 0;
}

std::string read_post(const std::string& path) {
  std::string post = read_text_file(path);
  if (post.find('\0') != std::string::npos) fail_input(path + ": holds a NUL byte; not a post text");
  return post;
}

}  // namespace

int run_vectric(const Words& given) {
  Words words = given;
  const std::string job_info = take_job_options(words);
  std::vector<OptionRule> rules = {{"--post", true}, {"--toolpath", true}, {"-o", true},
                                   {"--out", true}, {"--units", true}};
  for (const char* option : setting_options) rules.push_back({option, true});
  Args args = parse_args("vectric", words, rules);
  expect_positional(args, 0, 0, vectric_usage);
  auto post_path = args.text("--post");
  auto toolpath_path = args.text("--toolpath");
  if (!post_path || !toolpath_path) fail_usage(std::string("usage: ") + vectric_usage);
  if (args.has("-o") && args.has("--out")) fail_usage("vectric: give -o or --out, not both");
  std::string out = args.text("-o").value_or(args.text("--out").value_or("-"));

  std::vector<std::optional<double>> overrides =
      setting_overrides(args, vectric_format(), {std::begin(setting_options), std::end(setting_options)});
  const std::string post = read_post(*post_path);
  // A post may build on a base post, which lies in the same folder.
  std::string base;
  const std::string base_name = base_post_name(post);
  if (!base_name.empty()) {
    const std::filesystem::path base_path =
        std::filesystem::path(*post_path).parent_path() / base_name;
    std::error_code ec;
    if (!std::filesystem::exists(base_path, ec)) {
      fail_input(*post_path + ": its base post " + base_name + " is not next to it (" +
                 base_path.string() + ")");
    }
    base = read_post(base_path.string());
  }
  Toolpath toolpath = read_toolpath_csv(*toolpath_path, vectric_format());
  double settings[3] = {0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    if (toolpath.settings[i]) settings[i] = *toolpath.settings[i];
    if (overrides[i]) settings[i] = *overrides[i];
  }
  if (!toolpath.settings[2] && !overrides[2])
    fail_usage("vectric: no safe height: give --safe-z or a #settings line in " + *toolpath_path);
  // The toolpath's unit, so that the library converts it to the post's.
  std::string units;
  if (auto option = args.text("--units")) {
    units = units_line(*option);
    if (units.empty()) fail_usage("vectric: --units must be mm or inch, not '" + *option + "'");
  } else if (toolpath.words[0]) {
    units = units_line(*toolpath.words[0]);
    if (units.empty())
      fail_input(*toolpath_path + ": #settings units must be mm or inch, not '" +
                 *toolpath.words[0] + "'");
  }
  const std::string info = units + job_info;

  auto count = static_cast<int32_t>(toolpath.kinds.size());
  const int32_t* kinds = count > 0 ? toolpath.kinds.data() : nullptr;
  const double* moves = count > 0 ? toolpath.data.data() : nullptr;
  int32_t lines = 0;
  std::string text;
  auto call = [&](char* buf, int32_t cap, int32_t* out_len) {
    return mt_gcode_vectric_job(post.c_str(), base_name.empty() ? nullptr : base.c_str(),
                                info.c_str(), kinds, moves, count, settings[0], settings[1],
                                settings[2], buf, cap, out_len, &lines);
  };
  int32_t len = 0;
  const int32_t first = call(nullptr, 0, &len);
  if (first == MT_ETOOLCHANGE) {
    fail_input(*post_path + ": the post cannot change tools or the spindle speed as " +
               *toolpath_path + " asks (it has no TOOLCHANGE block, or no block that writes "
               "the new speed after the change)");
  }
  if (first == MT_EMOVE) {
    fail_input(*post_path + ": the post has no block for a move of " + *toolpath_path +
               " (a rapid needs RAPID_MOVE, a feed FIRST_FEED_MOVE or FEED_MOVE)");
  }
  if (first == MT_EDWELL) {
    fail_input(*post_path + ": the post has no DWELL_MOVE block for the dwell in " +
               *toolpath_path);
  }
  if (first == MT_EPOST) {
    const size_t open = open_quote_line(post);
    if (open != 0) {
      fail_input(*post_path + ":" + std::to_string(open) +
                 ": not a Vectric post: a quoted line without its closing quote (is the file "
                 "cut short?)");
    }
    fail_input(*post_path + ": not a Vectric post: it has no motion block (RAPID_MOVE, "
               "FEED_MOVE, ...)");
  }
  if (first == MT_EROTARY) {
    fail_input(*post_path + ": the post wraps an axis round a rotary one (ROTARY_WRAP_X or "
               "ROTARY_WRAP_Y), which moltra does not write");
  }
  if (first == MT_EBADARGS && names_units(job_info)) {
    fail_usage("vectric: --job UNITS must be MM or INCHES");
  }
  if (first == MT_EFEED) {
    fail_input(*post_path + ": the post has no feed field for a change of feed in " +
               *toolpath_path);
  }
  if (first == MT_ENOBASE) {
    fail_input(*post_path + ": its base post " + base_name + " builds on another base post");
  }
  fetch_text("mt_gcode_vectric_job", text, call);
  write_outputs({{out, text}});
  // Only a program that was written needs the warning; a failure stays one
  // line.
  if (units.empty() && !names_units(job_info)) {
    std::fprintf(stderr,
                 "moltra: vectric: warning: the unit of %s is not known (give --units or "
                 "units= in its #settings line): its numbers go into the program unconverted\n",
                 toolpath_path->c_str());
  }
  if (out != "-") std::fprintf(stderr, "wrote %s: %d lines\n", out.c_str(), lines);
  return exit_ok;
}

}  // namespace moltra
