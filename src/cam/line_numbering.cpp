// Line numbering: numbers for the [N] placeholder, or its removal.
#include "cam/line_numbering.h"

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <string_view>

#include "cam/gcode_text.h"
#include "frame/number_format.h"

namespace mt {
namespace {

using namespace gcode_text;

bool has_placeholder(std::string_view line) {
  return line.find(kLineNumberPlaceholder) != std::string_view::npos;
}

// Removes every occurrence of pattern; returns whether one was found.
bool remove_all(std::string& s, std::string_view pattern) {
  size_t at = s.find(pattern);
  if (at == std::string::npos) return false;
  std::string out;
  out.reserve(s.size());
  size_t from = 0;
  while (at != std::string::npos) {
    out.append(s, from, at - from);
    from = at + pattern.size();
    at = s.find(pattern, from);
  }
  out.append(s, from, std::string::npos);
  s = std::move(out);
  return true;
}

// Blank lines and lines that open with a program mark or a comment take no
// number.
bool takes_no_number(std::string_view line) {
  const size_t i = skip_spaces(line, 0);
  if (i == line.size()) return true;
  const char c = line[i];
  return c == '%' || c == '\'' || c == '(' || c == ';';
}

// The counter in decimal with its digits padded to `digits`; a minus sign
// stays in front of the padding.
std::string number_text(int64_t counter, int32_t digits) {
  return format_fixed(static_cast<double>(counter), digits, 0);
}

}  // namespace

std::string remove_line_placeholders(std::string_view line) {
  std::string out(line);
  bool removed = remove_all(out, "N~LN~");
  removed = remove_all(out, kLineNumberPlaceholder) || removed;
  if (removed) out.erase(0, skip_spaces(out, 0));
  return out;
}

LineNumbering start_line_numbering(const PostDefinition& post,
                                   const std::vector<std::string>& lines) {
  LineNumbering state;
  state.placeholders = std::any_of(lines.begin(), lines.end(),
                                   [](const std::string& l) { return has_placeholder(l); });
  state.numbering = post.line_numbering != 0;
  // The formatter bounds huge digit counts, so no post can ask for lines of
  // gigabytes.
  state.digits = std::max(post.line_number_digits, 0);
  state.step = post.line_number_step == 0 ? 1 : post.line_number_step;
  state.counter = post.line_number_start;
  return state;
}

void append_numbered_line(LineNumbering& state, std::string_view line, std::string& out) {
  if (!state.placeholders) {
    out.append(line);
    return;
  }
  if (!state.numbering || takes_no_number(line)) {
    if (has_placeholder(line))
      out += remove_line_placeholders(line);
    else
      out.append(line);
    return;
  }
  const std::string number = number_text(state.counter, state.digits);
  size_t at = line.find(kLineNumberPlaceholder);
  if (at == std::string_view::npos) {
    out += 'N';
    out += number;
    out += ' ';
    out.append(line);
  } else {
    size_t from = 0;
    while (at != std::string_view::npos) {
      out.append(line.substr(from, at - from));
      out += number;
      from = at + kLineNumberPlaceholder.size();
      at = line.find(kLineNumberPlaceholder, from);
    }
    out.append(line.substr(from));
  }
  state.counter += state.step;
}

std::string numbered_program(const PostDefinition& post, const std::vector<std::string>& lines) {
  LineNumbering state = start_line_numbering(post, lines);
  size_t size = 0;
  for (const std::string& l : lines) size += l.size() + 1;
  if (state.placeholders && state.numbering) {
    // Room for a number in front of every line, as wide as the widest.
    const int64_t last = state.counter + state.step * static_cast<int64_t>(lines.size());
    const std::string widest = number_text(std::max(std::abs(state.counter), std::abs(last)),
                                           state.digits);
    size += lines.size() * (widest.size() + 3);
  }
  std::string text;
  text.reserve(size);
  for (const std::string& line : lines) {
    append_numbered_line(state, line, text);
    text += '\n';
  }
  return text;
}

}  // namespace mt
