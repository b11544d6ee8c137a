// moltra gcode --post FILE --toolpath FILE.csv: an NC program from a post of
// the library's own language (mt_cam_gcode_legacy).
#include <cstdio>
#include <iterator>

#include "args.h"
#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "moltracore.h"
#include "post_messages.h"
#include "program_words.h"
#include "toolpath_csv.h"

namespace moltra {

namespace {

// Turns a toolpath CSV and a post text into an NC program through the library's
// mt_cam_gcode_legacy. One format description drives both the CSV reader and the command-line
// overrides, so the eight job settings must keep the same order in its list, in the option names
// and in the array handed to the library. run_gcode resolves those settings and insists on a safe
// height before generate sizes the buffers and makes the program. The program goes to the chosen
// output, the library's messages to standard error.
const char* const gcode_usage =
    "moltra gcode --post FILE --toolpath FILE.csv [--safe-z Z] [--zm Z] [--zb Z] [--zp Z] "
    "[--tool T] [--spindle S] [--feed F] [--g83-feed F] [-o OUT.nc]";

ToolpathFormat legacy_format() {
  ToolpathFormat f;
  f.kinds = {{"ToolChange", 0}, {"Rapid", 1},    {"LinearFrom", 2}, {"Linear", 3},
             {"Arc", 4},        {"Position", 5}, {"DrillHole", 6}};
  f.numbers_per_record = 12;
  f.settings = {"safe_z", "zm", "zb", "zp", "tool_number", "spindle_speed", "feed_rate", "g83_feed"};
  using R = ValueRange;
  // Rapid moves go to the safe height, and every move is written at its
  // record's feed: a safe height in the stock or a cutting feed of 0 would
  // give a program that crashes or stalls.
  f.setting_ranges = {R::safe_height, R::any,          R::any,       R::any,
                      R::tool_number, R::not_negative, R::above_zero, R::not_negative};
  f.field_ranges = {{0, 0, R::tool_number, "tool number"}, {0, 1, R::not_negative, "spindle speed"},
                    {0, 2, R::not_negative, "feed"},        {2, 5, R::above_zero, "feed"},
                    {3, 3, R::above_zero, "feed"},          {4, 10, R::above_zero, "feed"},
                    {6, 6, R::above_zero, "feed"}};
  return f;
}

// The option that overrides each job setting, in the settings' order.
const char* const setting_options[] = {"--safe-z", "--zm",      "--zb",   "--zp",
                                       "--tool",   "--spindle", "--feed", "--g83-feed"};

struct Program {
  std::string text, messages;
  int32_t lines = 0;
  int32_t refused = 0;  // a negative result whose messages say why; no program then
};

Program generate(const std::string& post, const Toolpath& toolpath, const double* settings) {
  auto count = static_cast<int32_t>(toolpath.kinds.size());
  const int32_t* types = count > 0 ? toolpath.kinds.data() : nullptr;
  const double* data = count > 0 ? toolpath.data.data() : nullptr;
  Program program;
  int32_t len = 0, lines = 0, msg_len = 0;
  int32_t rc = mt_cam_gcode_legacy(post.c_str(), types, data, count, settings, 8, nullptr, 0, &len,
                                   &lines, nullptr, 0, &msg_len);
  // Both texts are sized by the first call; the second, with room for both, fits.
  for (int attempt = 0; attempt < 3 && rc == MT_EBUFS; ++attempt) {
    if (len < 0 || len == INT32_MAX || msg_len < 0 || msg_len == INT32_MAX) break;
    std::vector<char> buf(static_cast<size_t>(len) + 1), msg(static_cast<size_t>(msg_len) + 1);
    int32_t len2 = 0, lines2 = 0, msg_len2 = 0;
    rc = mt_cam_gcode_legacy(post.c_str(), types, data, count, settings, 8, buf.data(), len + 1,
                             &len2, &lines2, msg.data(), msg_len + 1, &msg_len2);
    if (rc >= 0) {
      program.text.assign(buf.data(), static_cast<size_t>(len2));
      program.messages.assign(msg.data(), static_cast<size_t>(msg_len2));
      program.lines = lines2;
      return program;
    }
    len = len2;
    msg_len = msg_len2;
  }
  // A refusal comes with messages that say why: fetch them.
  if (rc < 0 && rc != MT_EBUFS && rc != MT_EBADARGS && rc != MT_EINTERNAL && msg_len > 0 &&
      msg_len < INT32_MAX) {
    std::vector<char> msg(static_cast<size_t>(msg_len) + 1);
    int32_t len2 = 0, lines2 = 0, msg_len2 = 0;
    int32_t again = mt_cam_gcode_legacy(post.c_str(), types, data, count, settings, 8, nullptr, 0,
                                        &len2, &lines2, msg.data(), msg_len + 1, &msg_len2);
    if (again == rc && msg_len2 == msg_len) {
      program.messages.assign(msg.data(), static_cast<size_t>(msg_len2));
      program.refused = rc;
      return program;
    }
  }
  fail_library("mt_cam_gcode_legacy", rc < 0 ? rc : MT_EBUFS);
}

// The library marks a program that holds an address letter without a value
// with a message of its own; older libraries did not, and the tool reads the
// program itself as well.
bool marks_word_without_value(const std::string& message) {
  return message.rfind("Chuong trinh co dia chi khong co gia tri o dong ", 0) == 0;
}

}  // namespace

int run_gcode(const Words& words) {
  std::vector<OptionRule> rules = {{"--post", true}, {"--toolpath", true}, {"-o", true},
                                   {"--out", true}};
  for (const char* option : setting_options) rules.push_back({option, true});
  Args args = parse_args("gcode", words, rules);
  expect_positional(args, 0, 0, gcode_usage);
  auto post_path = args.text("--post");
  auto toolpath_path = args.text("--toolpath");
  if (!post_path || !toolpath_path) fail_usage(std::string("usage: ") + gcode_usage);
  if (args.has("-o") && args.has("--out")) fail_usage("gcode: give -o or --out, not both");
  std::string out = args.text("-o").value_or(args.text("--out").value_or("-"));

  double settings[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  ToolpathFormat format = legacy_format();
  std::vector<std::optional<double>> overrides =
      setting_overrides(args, format, {std::begin(setting_options), std::end(setting_options)});

  std::string post = read_text_file(*post_path);
  if (post.find('\0') != std::string::npos) fail_input(*post_path + ": holds a NUL byte; not a post text");
  Toolpath toolpath = read_toolpath_csv(*toolpath_path, format);
  for (size_t i = 0; i < 8; ++i) {
    if (toolpath.settings[i]) settings[i] = *toolpath.settings[i];
    if (overrides[i]) settings[i] = *overrides[i];
  }
  // The tool retracts to the safe height between moves: without one the
  // program would rapid at Z0.
  if (!toolpath.settings[0] && !overrides[0])
    fail_usage("gcode: no safe height: give --safe-z or a #settings line in " + *toolpath_path);

  Program program = generate(post, toolpath, settings);
  std::vector<std::string> messages;
  for (size_t start = 0; !program.messages.empty() && start <= program.messages.size();) {
    size_t nl = program.messages.find('\n', start);
    messages.push_back(program.messages.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  // A failure is one line; it carries the messages that explain it.
  std::string why;
  for (const std::string& m : messages) why += "; " + message_line(m);
  if (program.refused)
    fail_input(*post_path + ": the library refused the job: " + library_code_text(program.refused) +
               "; no program is written" + why);
  // A word without a value stops the controller or is read as 0 (F0 stalls
  // the cut); such a program is not written.
  auto gap = first_word_without_value(program.text);
  bool marked = false;
  for (const std::string& m : messages) marked = marked || marks_word_without_value(m);
  if (gap)
    fail_input(*post_path + ": line " + std::to_string(gap->line) + " of the program" +
               (gap->lines > 1 ? " (and " + std::to_string(gap->lines - 1) + " more " +
                                     (gap->lines == 2 ? "line" : "lines") + ")"
                               : "") +
               " holds the word " + std::string(1, gap->letter) + " without a value: '" +
               gap->text + "'; the program is not written" + why);
  if (marked)
    fail_input(*post_path + ": the program holds a word without a value; the program is not written" +
               why);
  write_outputs({{out, program.text}});
  // The library's messages, one per line, as it raised them, each with its
  // meaning.
  for (const std::string& m : messages) std::fprintf(stderr, "%s\n", message_line(m).c_str());
  if (out != "-") std::fprintf(stderr, "wrote %s: %d lines\n", out.c_str(), program.lines);
  return exit_ok;
}

}  // namespace moltra
