// Start of a generation: the job variables, the rapid word, and the check
// of the program header that removes plunges below safe Z.
#include "cam/program_header.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include "cam/gcode_text.h"
#include "cam/post_sections.h"
#include "frame/number_format.h"
#include "post/post_text.h"

namespace mt {
namespace {

using namespace gcode_text;

// "G" not after a letter, one or more zeros, then no further digit.
bool rapid_word_at(std::string_view line, size_t i, std::string* word) {
  // A letter in front of the G rules it out, so the match has to begin a word. Only an upper-case
  // G counts.
  if (line[i] != 'G' || (i > 0 && ascii_letter(line[i - 1]))) return false;
  size_t j = i + 1;
  while (j < line.size() && line[j] == '0') ++j;
  // With j == i + 1 there was no zero at all, as in "G1". A digit after the zeros means another
  // code: "G01" stops at the 1 and is refused, while "G00 X5" yields "G00".
  if (j == i + 1 || (j < line.size() && ascii_digit(line[j]))) return false;
  *word = std::string(line.substr(i, j - i));
  return true;
}

// Lines that move in machine or home coordinates, or incrementally, say
// nothing about the height above the work: G53, G28, G30, G91.
bool has_unchecked_word(std::string_view line) {
  // The bound leaves two characters after the G, so the two-digit code below is always complete.
  for (size_t i = 0; i + 2 < line.size(); ++i) {
    if (line[i] != 'G' || !free_position(line, i)) continue;
    std::string_view code = line.substr(i + 1, 2);
    if (code != "53" && code != "28" && code != "30" && code != "91") continue;
    // A third digit makes it a different code, such as "G280". The scan goes on, because a later
    // word on the same line may still match.
    if (i + 3 < line.size() && ascii_digit(line[i + 3])) continue;
    return true;
  }
  return false;
}

// Tells whether the letter at i can open an address: it stands first, or follows something other
// than a letter, digit or point. The Z in "X10 Z5" qualifies, the one in "FZ5" does not.
bool address_boundary(std::string_view line, size_t i) {
  return i == 0 || !(ascii_letter(line[i - 1]) || ascii_digit(line[i - 1]) || line[i - 1] == '.');
}

// Reads the number of a Z word at i (after the letter and white space):
// sign, digits, an optional '.' or ',' with digits, at least one digit.
bool read_header_number(std::string_view line, size_t i, double* value) {
  std::string text;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) text += line[i++];
  size_t digits = 0;
  while (i < line.size() && ascii_digit(line[i])) {
    text += line[i++];
    ++digits;
  }
  // The mark is taken only with a digit behind it, so "5." reads as 5. A comma is stored as a
  // point, turning "12,5" into "12.5" for parse_double.
  if (i + 1 < line.size() && (line[i] == '.' || line[i] == ',') && ascii_digit(line[i + 1])) {
    text += '.';
    ++i;
    while (i < line.size() && ascii_digit(line[i])) {
      text += line[i++];
      ++digits;
    }
  }
  if (digits == 0) return false;
  size_t used = 0;
  *value = parse_double(text.data(), text.size(), &used);
  return true;
}

// A Z without a readable number is passed over and the search continues. *value is written only
// when the result is true.
bool first_z_word(std::string_view line, double* value) {
  for (size_t i = 0; i < line.size(); ++i) {
    if ((line[i] != 'Z' && line[i] != 'z') || !address_boundary(line, i)) continue;
    if (read_header_number(line, skip_spaces(line, i + 1), value)) return true;
  }
  return false;
}

bool has_xy(std::string_view line) {
  for (size_t i = 0; i < line.size(); ++i) {
    char c = ascii_upper(line[i]);
    if ((c != 'X' && c != 'Y') || !address_boundary(line, i)) continue;
    size_t j = skip_spaces(line, i + 1);
    if (j < line.size() && (line[j] == '-' || line[j] == '+' || line[j] == '.' || ascii_digit(line[j])))
      return true;
  }
  return false;
}

}  // namespace

// Order matters: the post's own variables go in first, then the fixed ones overwrite those of the
// same name. Post names are upper-cased to match the fixed keys.
void set_job_variables(GcodeJob& job) {
  auto& numbers = job.run.numbers;
  auto& strings = job.run.strings;
  for (const NumberVar& v : job.post.number_vars) numbers[upper_cased(v.name)] = v.value;
  for (const StringVar& v : job.post.string_vars) strings[upper_cased(v.name)] = v.value;

  const JobSettings& s = job.settings;
  const std::pair<const char*, double> fixed[] = {
      {"MC", 0.0},         {"IN", 0.0},           {"OUT", 0.0},    {"NSH", 0.0},
      {"NEST_SPLIT_SET", 0.0}, {"CHANGE", 0.0},   {"DRILL", 0.0},  {"RT", 0.0},
      {"LRB", 0.0},        {"FRA", 0.0},          {"COUNT25", 1.0}, {"PROGNUM", 1.0},
      {"ZS", s.safe_z},    {"SAFE_Z", s.safe_z},  {"ZM", s.zm},    {"ZB", s.zb},
      {"ZR", s.zm},        {"ZP", s.zp},          {"DW", 0.0},     {"G83_F", s.g83_feed},
      {"OX", 0.0},         {"OY", 0.0},           {"T", s.tool_number},
      {"OFS", s.tool_number}, {"H", s.tool_number}, {"S", s.spindle_speed},
      {"F", s.feed_rate},
  };
  for (const auto& [name, value] : fixed) numbers[name] = value;
  // Unlike the fixed numbers, TC keeps a value the post has given it; the empty text only fills a
  // gap.
  if (strings.find("TC") == strings.end()) strings["TC"] = std::string();
}

std::string find_rapid_word(const PostDefinition& post) {
  // The first match in this order wins, so a "G00" in the retract section outranks a "G0" in
  // section 20.
  for (int32_t section : {kRetractSection, kRapidSection, kRapidSecondSection}) {
    auto it = post.sections.find(section);
    if (it == post.sections.end()) continue;
    for (const std::string& raw : it->second) {
      // Cutting the comment first keeps a rapid word mentioned there from being picked up.
      const auto stripped = strip_comment(raw);
      std::string_view line(stripped);
      std::string word;
      for (size_t i = 0; i < line.size(); ++i)
        if (rapid_word_at(line, i, &word)) return word;
    }
  }
  return "G0";
}

// Looks at all of job.lines, so it has to run before any toolpath output is appended. With safe Z
// at 20, "G0 Z50" sets the result to 50, a following "G0 Z5" is dropped and leaves it at 50, but
// "G0 X0 Y0 Z5" stays and makes it 5.
double check_header_and_remove_low_lines(GcodeJob& job) {
  double header_z = std::numeric_limits<double>::quiet_NaN();
  const double safe_z = job.settings.safe_z;
  std::vector<char> remove(job.lines.size(), 0);
  bool any_removed = false;
  for (size_t i = 0; i < job.lines.size(); ++i) {
    std::string_view line = job.lines[i];
    if (has_unchecked_word(line)) continue;
    double z = 0.0;
    if (!first_z_word(line, &z)) continue;
    // The small tolerance lets a Z equal to safe Z pass despite rounding.
    if (z >= safe_z - 1e-6) {
      header_z = z;
    } else if (has_xy(line)) {
      header_z = z;
      job.run.messages.emplace_back(
          "Header: lenh dua dao xuong Z thap hon Z an toan KEM X/Y - khong tu bo duoc, "
          "kiem tra $10/$12.");
    } else {
      // Only marked here, since erasing now would shift the indices still to be visited. header_z
      // stays as it was because this move will not be output.
      remove[i] = 1;
      any_removed = true;
      job.run.messages.emplace_back(
          "Header: da BO lenh dua dao xuong Z thap hon Z an toan (hanh trinh thua / dam dao "
          "xuong ban).");
    }
  }
  if (any_removed) {
    // A line already in its place is left alone: moving a string onto
    // itself empties it.
    size_t kept = 0;
    for (size_t i = 0; i < job.lines.size(); ++i) {
      if (remove[i]) continue;
      if (kept != i) job.lines[kept] = std::move(job.lines[i]);
      ++kept;
    }
    job.lines.resize(kept);
  }
  return header_z;
}

}  // namespace mt
