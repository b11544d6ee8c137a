// moltra post-info FILE: the probe values and the summary of a post of the
// library's own language (mt_cam_parse_probe).
#include <cstdio>

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "moltracore.h"
#include "numbers.h"
#include "text_result.h"

namespace moltra {

namespace {

// What each probe slot holds, in slot order: the field name and where the
// post sets it.
struct ProbeSlot {
  const char* name;
  const char* meaning;
};

const ProbeSlot probe_slots[25] = {
    {"sections", "sections defined, empty ones included"},
    {"coord_decimals", "coordinate decimals (section 722)"},
    {"int_721", "section 721 value"},
    {"feed_decimals", "feed decimals (section 752)"},
    {"spindle_decimals", "spindle speed decimals (section 742)"},
    {"decimal_separator", "decimal separator (section 515)"},
    {"plus_sign", "plus sign on positive coordinates (section 510)"},
    {"feed_max", "largest feed (section 753)"},
    {"spindle_max", "largest spindle speed (section 743)"},
    {"feed_step", "feed rounding step (section 755)"},
    {"spindle_step", "spindle speed rounding step (section 745)"},
    {"line_numbering", "line numbering (section 710)"},
    {"line_number_digits", "line number digits (section 711)"},
    {"line_number_start", "first line number (section 715)"},
    {"line_number_step", "line number step (section 716)"},
    {"flag_530", "section 530 flag"},
    {"real_532", "section 532 value"},
    {"flag_525", "section 525 flag"},
    {"has_50_and_60", "arc sections 50 and 60 both defined"},
    {"motion_words", "motion words (section 500)"},
    {"abs_words", "absolute-mode words (section 502)"},
    {"incr_words", "incremental-mode words (section 504)"},
    {"string_vars", "text variables (section 1000)"},
    {"number_vars", "number variables (section 1000)"},
    {"drill_cycles", "drill cycles"}};

std::string probe_value_text(size_t slot, double value) {
  std::string text = shortest_text(value);
  if (slot == 5 && value >= 32 && value < 127)
    text += " ('" + std::string(1, static_cast<char>(value)) + "')";
  return text;
}

}  // namespace

int run_post_info(const Words& words) {
  Args args = parse_args("post-info", words, {});
  expect_positional(args, 1, 1, "moltra post-info FILE");
  const std::string& path = args.positional[0];
  std::string post = read_text_file(path);
  if (post.find('\0') != std::string::npos) fail_input(path + ": holds a NUL byte; not a post text");

  double probe[25] = {};
  std::string summary;
  fetch_text("mt_cam_parse_probe", summary, [&](char* buf, int32_t cap, int32_t* out_len) {
    return mt_cam_parse_probe(post.c_str(), probe, 25, buf, cap, out_len);
  });
  std::printf("post: %s\n", path.c_str());
  for (size_t i = 0; i < 25; ++i)
    std::printf("%3zu %-19s %-14s %s\n", i, probe_slots[i].name,
                probe_value_text(i, probe[i]).c_str(), probe_slots[i].meaning);
  std::printf("summary:\n%s\n", summary.c_str());
  // The library reads any text as a post; one without a single section is
  // most likely not a post of this language at all.
  if (probe[0] == 0)
    std::fprintf(stderr,
                 "moltra: post-info: warning: %s holds no sections (a section starts with a "
                 "line such as $10): is it a post of the library's own language?\n",
                 path == "-" ? "standard input" : path.c_str());
  return exit_ok;
}

}  // namespace moltra
