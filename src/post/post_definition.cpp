// The post parser: lines, sections, numbered settings and word sets of a
// post text, and the section readers built on them.
#include "post/post_definition.h"

#include <utility>

#include "post/drill_cycles.h"
#include "post/post_text.h"
#include "post/post_variables.h"

namespace mt {
namespace {

// Calls emit(line) for each line of text: LF, CR and CR LF end a line; a
// last line without a line end counts when it is not empty.
template <typename Emit>
void for_each_line(std::string_view text, Emit&& emit) {
  size_t begin = 0;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\n' || c == '\r') {
      emit(text.substr(begin, i - begin));
      ++i;
      // CR LF must count as one line end; otherwise each such line would be followed by an empty
      // one.
      if (c == '\r' && i < text.size() && text[i] == '\n') ++i;
      begin = i;
    } else {
      ++i;
    }
  }
  if (begin < text.size()) emit(text.substr(begin));
}

enum class LineKind { kHeader, kSectionEnd, kOther };

// Classifies a line; for a header, *number receives its section number.
LineKind classify_line(std::string_view line, int32_t* number) {
  size_t p = skip_spaces(line, 0);
  if (p >= line.size() || line[p] != '$') return LineKind::kOther;
  ++p;
  // "$-" and "$=" close a section whatever follows on the line.
  if (p < line.size() && (line[p] == '-' || line[p] == '=')) return LineKind::kSectionEnd;
  const size_t digits = p;
  while (p < line.size() && ascii_digit(line[p])) ++p;
  if (p == digits) return LineKind::kOther;
  // A name character directly after the digits makes the line ordinary text, not a header.
  if (p < line.size() && name_char(line[p])) return LineKind::kOther;
  *number = *first_integer(line.substr(digits, p - digits));
  return LineKind::kHeader;
}

const std::vector<std::string>* section_lines(const PostDefinition& def, int32_t n) {
  const auto it = def.sections.find(n);
  return it == def.sections.end() ? nullptr : &it->second;
}

// The comment goes first, so that the blanks before it are trimmed as well.
std::string_view content_view(std::string_view line) { return trim(strip_comment(line)); }

int32_t read_integer(const PostDefinition& def, int32_t n, int32_t fallback) {
  // A missing section yields an empty value line, so the fallback covers both that case and a line
  // without an integer.
  return first_integer(section_value_line(def, n)).value_or(fallback);
}

bool read_flag(const PostDefinition& def, int32_t n) {
  // An empty optional compares unequal to 1, so a flag without an integer reads as false.
  return first_integer(section_value_line(def, n)) == 1;
}

double read_real(const PostDefinition& def, int32_t n) {
  return first_number(section_value_line(def, n));
}

void read_words(const PostDefinition& def, int32_t n, std::set<std::string>& words) {
  for (const std::string& word : split_words(section_value_line(def, n))) {
    words.insert(upper_cased(word));
  }
}

void read_settings(PostDefinition& def) {
  def.coord_decimals = read_integer(def, 722, 3);
  def.int_721 = read_integer(def, 721, 0);
  def.feed_decimals = read_integer(def, 752, 0);
  def.spindle_decimals = read_integer(def, 742, 0);
  // Without an integer in section 515 the separator is a dot; any integer other than 1 gives a
  // comma.
  def.decimal_separator = read_integer(def, 515, 1) == 1 ? '.' : ',';
  def.plus_sign = read_flag(def, 510);
  def.feed_max = read_real(def, 753);
  def.spindle_max = read_real(def, 743);
  def.feed_step = read_real(def, 755);
  def.spindle_step = read_real(def, 745);
  def.line_numbering = read_integer(def, 710, -1);
  def.line_number_digits = read_integer(def, 711, 0);
  def.line_number_start = read_integer(def, 715, 1);
  def.line_number_step = read_integer(def, 716, 1);
  def.flag_530 = read_flag(def, 530);
  def.real_532 = read_real(def, 532);
  def.flag_525 = read_flag(def, 525);
  def.has_50_and_60 = section_has_value(def, 50) && section_has_value(def, 60);
}

}  // namespace

bool is_content_line(std::string_view line) {
  const std::string_view view = content_view(line);
  // Lines starting with '$' that are neither headers nor section ends are stored with their
  // section, but this test keeps them out of its values and text.
  return !view.empty() && view.front() != '$';
}

std::string section_value_line(const PostDefinition& def, int32_t n) {
  if (const auto* lines = section_lines(def, n)) {
    for (const std::string& line : *lines) {
      // Only the first content line counts as the value; later ones matter to section_text alone.
      if (is_content_line(line)) return std::string(content_view(line));
    }
  }
  return std::string();
}

bool section_has_value(const PostDefinition& def, int32_t n) {
  if (const auto* lines = section_lines(def, n)) {
    for (const std::string& line : *lines) {
      if (is_content_line(line)) return true;
    }
  }
  return false;
}

std::string section_text(const PostDefinition& def, int32_t n) {
  std::string text;
  if (const auto* lines = section_lines(def, n)) {
    bool first = true;
    for (const std::string& line : *lines) {
      if (!is_content_line(line)) continue;
      // The separator goes between lines, never at the end. It is neither a letter nor a digit, so
      // a word at the start of any line is at a free position for the drill cycle searches.
      if (!first) text.push_back('\n');
      text += content_view(line);
      first = false;
    }
  }
  return text;
}

PostDefinition parse_post_definition(std::string_view text) {
  PostDefinition def;
  std::vector<std::string>* current = nullptr;
  // Editors on Windows may save the text with a UTF-8 byte order mark; it
  // would otherwise hide a header on the first line.
  for_each_line(without_byte_order_mark(text), [&](std::string_view line) {
    int32_t number = 0;
    switch (classify_line(line, &number)) {
      case LineKind::kHeader:
        // A number that appears again continues the same list, so its lines are appended. A header
        // with no lines below it still creates an entry.
        current = &def.sections[number];
        break;
      case LineKind::kSectionEnd:
        current = nullptr;
        break;
      case LineKind::kOther:
        // Lines before the first header or after a section end belong to no section and are
        // dropped. The view is copied into a string here, so the definition doesn't depend on the
        // caller's text.
        if (current != nullptr) current->emplace_back(line);
        break;
    }
  });

  // The readers from here on look sections up by number, so they must wait until the whole text is
  // split. A setting may then stand anywhere in it.
  read_settings(def);
  read_words(def, 500, def.motion_words);
  read_words(def, 502, def.abs_words);
  read_words(def, 504, def.incr_words);

  read_post_variables(def);
  find_drill_cycles(def);
  def.tool_length_in_20_21 = has_tool_length_word(section_text(def, 20)) ||
                             has_tool_length_word(section_text(def, 21));
  return def;
}

}  // namespace mt
