// The modal filter: drops words that repeat the value in force and lines
// left with nothing to say.
#include "cam/modal_filter.h"

#include <cmath>
#include <cstdint>
#include <unordered_map>

#include "cam/gcode_text.h"
#include "cam/line_numbering.h"
#include "frame/number_format.h"

namespace mt {
namespace {

using namespace gcode_text;

// Whether s is, from its first byte to its last, one decimal number: an
// optional sign, digits with an optional point (at least one digit), and an
// optional exponent with digits.
bool decimal_number_text(std::string_view s) {
  size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  size_t digits = 0;
  while (i < s.size() && ascii_digit(s[i])) ++i, ++digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && ascii_digit(s[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent_digits = 0;
    while (i < s.size() && ascii_digit(s[i])) ++i, ++exponent_digits;
    if (exponent_digits == 0) return false;
  }
  return i == s.size();
}

// The value of an incremental word counts as zero when all of it is a
// number below half a thousandth.
bool negligible_increment(std::string_view value) {
  if (!decimal_number_text(value)) return false;
  size_t used = 0;
  const double v = parse_double(value.data(), value.size(), &used);
  return used == value.size() && std::fabs(v) < 0.0005;
}

// Splits at runs of white space.
void split_tokens(std::string_view line, std::vector<std::string_view>& tokens) {
  tokens.clear();
  size_t i = 0;
  while (true) {
    i = skip_spaces(line, i);
    if (i >= line.size()) return;
    size_t j = i;
    while (j < line.size() && !ascii_space(line[j])) ++j;
    tokens.push_back(line.substr(i, j - i));
    i = j;
  }
}

// The post's modal word lists, merged so that a token takes one lookup.
enum WordClass : uint8_t { kMotionWord = 1, kAbsoluteWord = 2, kIncrementalWord = 4 };
using WordClasses = std::unordered_map<std::string_view, uint8_t>;

WordClasses word_classes(const PostDefinition& post) {
  WordClasses classes;
  for (const std::string& w : post.motion_words) classes[w] |= kMotionWord;
  for (const std::string& w : post.abs_words) classes[w] |= kAbsoluteWord;
  for (const std::string& w : post.incr_words) classes[w] |= kIncrementalWord;
  return classes;
}

uint8_t class_of(const WordClasses& classes, std::string_view upper_word) {
  const auto it = classes.find(upper_word);
  return it == classes.end() ? 0 : it->second;
}

// What the filter remembers from line to line.
struct FilterMemory {
  std::string motion;  // last motion word in force, empty for none
  std::unordered_map<std::string, std::string> values;
  void clear() {
    motion.clear();
    values.clear();
  }
};

}  // namespace

std::optional<AddressValue> split_address(std::string_view token) {
  if (token.empty() || !ascii_letter(token[0])) return std::nullopt;
  size_t n = 0;
  while (n < token.size() && ascii_letter(token[n])) ++n;
  if (n == token.size()) {
    if (n < 2) return std::nullopt;
    --n;
  }
  return AddressValue{token.substr(0, n), token.substr(n)};
}

// A motion word is in force only once a line that carries it is written:
// when the line is dropped (nothing but motion words or placeholders kept),
// the word in force stays what it was. Otherwise a move such as "G1 X1"
// after "G0 X1" would leave G1 recorded while the program still runs G0,
// and the next "G1 X2" would lose its G1 and go out as a rapid.
//
// The kept lines are written over the ones already read, so the filter needs
// no second set of lines and a rewritten line reuses the room of an old one.
void filter_modal_words(const PostDefinition& post, std::vector<std::string>& lines,
                        const std::vector<size_t>& cycle_lines) {
  const WordClasses classes = word_classes(post);
  std::vector<char> is_cycle_line(lines.size(), 0);
  for (size_t index : cycle_lines)
    if (index < is_cycle_line.size()) is_cycle_line[index] = 1;

  size_t written = 0;  // lines[0, written) hold the output; never past i
  std::string joined;
  FilterMemory memory;
  std::vector<std::string_view> tokens;
  std::vector<std::string_view> kept;
  std::string upper_token;
  std::string address;
  std::string line_motion;

  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (is_cycle_line[i]) {
      if (skip_spaces(line, 0) < line.size()) {
        if (written != i) lines[written] = std::move(lines[i]);
        ++written;
      }
      memory.clear();
      continue;
    }
    split_tokens(line, tokens);
    kept.clear();
    line_motion = memory.motion;
    bool says_something = false;
    for (std::string_view token : tokens) {
      upper_token.assign(token);
      for (char& c : upper_token) c = ascii_upper(c);
      if ((class_of(classes, upper_token) & kMotionWord) != 0) {
        if (upper_token == line_motion) continue;
        line_motion = upper_token;
        kept.push_back(token);
        continue;
      }
      const auto word = split_address(token);
      if (word) {
        address.assign(word->address);
        for (char& c : address) c = ascii_upper(c);
        const uint8_t address_class = class_of(classes, address);
        if ((address_class & kAbsoluteWord) != 0) {
          auto it = memory.values.find(address);
          if (it != memory.values.end() && it->second == word->value) continue;
          if (it == memory.values.end())
            memory.values.emplace(address, std::string(word->value));
          else
            it->second.assign(word->value);
        } else if ((address_class & kIncrementalWord) != 0) {
          if (negligible_increment(word->value)) continue;
        }
      }
      kept.push_back(token);
      if (token.find(kLineNumberPlaceholder) == std::string_view::npos) says_something = true;
    }
    if (!says_something) continue;
    memory.motion = line_motion;
    joined.clear();
    for (size_t k = 0; k < kept.size(); ++k) {
      if (k > 0) joined += ' ';
      joined.append(kept[k]);
    }
    lines[written++].assign(joined);
  }
  lines.resize(written);
}

}  // namespace mt
