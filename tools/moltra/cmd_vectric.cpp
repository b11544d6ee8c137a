// moltra vectric --post FILE.pp --toolpath FILE.csv: G-code with a
// Vectric-format post definition (mt_gcode_vectric).
#include <cstdio>
#include <iterator>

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
    "[-o OUT]";

ToolpathFormat vectric_format() {
  ToolpathFormat f;
  f.kinds = {{"toolchange", 0}, {"rapid", 1}, {"feed", 2}, {"arc", 3}};
  f.numbers_per_record = 8;
  f.settings = {"spindle_speed", "tool_number", "safe_z"};
  f.field_prefix = "v";
  using R = ValueRange;
  f.setting_ranges = {R::not_negative, R::tool_number, R::any};
  f.field_ranges = {{0, 0, R::not_negative, "spindle speed"}, {0, 1, R::tool_number, "tool number"},
                    {2, 3, R::not_negative, "feed"}, {3, 5, R::not_negative, "feed"}};
  return f;
}

const char* const setting_options[] = {"--spindle", "--tool", "--safe-z"};

}  // namespace

int run_vectric(const Words& words) {
  std::vector<OptionRule> rules = {{"--post", true}, {"--toolpath", true}, {"-o", true},
                                   {"--out", true}};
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
  std::string post = read_text_file(*post_path);
  if (post.find('\0') != std::string::npos) fail_input(*post_path + ": holds a NUL byte; not a post text");
  Toolpath toolpath = read_toolpath_csv(*toolpath_path, vectric_format());
  double settings[3] = {0, 0, 0};
  for (size_t i = 0; i < 3; ++i) {
    if (toolpath.settings[i]) settings[i] = *toolpath.settings[i];
    if (overrides[i]) settings[i] = *overrides[i];
  }
  if (!toolpath.settings[2] && !overrides[2])
    fail_usage("vectric: no safe height: give --safe-z or a #settings line in " + *toolpath_path);

  auto count = static_cast<int32_t>(toolpath.kinds.size());
  const int32_t* kinds = count > 0 ? toolpath.kinds.data() : nullptr;
  const double* moves = count > 0 ? toolpath.data.data() : nullptr;
  int32_t lines = 0;
  std::string text;
  fetch_text("mt_gcode_vectric", text, [&](char* buf, int32_t cap, int32_t* out_len) {
    return mt_gcode_vectric(post.c_str(), kinds, moves, count, settings[0], settings[1],
                            settings[2], buf, cap, out_len, &lines);
  });
  write_outputs({{out, text}});
  if (out != "-") std::fprintf(stderr, "wrote %s: %d lines\n", out.c_str(), lines);
  return exit_ok;
}

}  // namespace moltra
