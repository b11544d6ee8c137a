#include "cam/line_numbering.h"

#include <algorithm>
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

void replace_all(std::string& s, std::string_view pattern, std::string_view with) {
  size_t at = s.find(pattern);
  if (at == std::string::npos) return;
  std::string out;
  size_t from = 0;
  while (at != std::string::npos) {
    out.append(s, from, at - from);
    out.append(with);
    from = at + pattern.size();
    at = s.find(pattern, from);
  }
  out.append(s, from, std::string::npos);
  s = std::move(out);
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

std::vector<std::string> number_lines(const PostDefinition& post, std::vector<std::string> lines) {
  if (std::none_of(lines.begin(), lines.end(),
                   [](const std::string& l) { return has_placeholder(l); }))
    return lines;
  if (post.line_numbering == 0) {
    for (std::string& line : lines)
      if (has_placeholder(line)) line = remove_line_placeholders(line);
    return lines;
  }
  // The formatter bounds huge digit counts, so no post can ask for lines of
  // gigabytes.
  const int32_t digits = std::max(post.line_number_digits, 0);
  const int64_t step = post.line_number_step == 0 ? 1 : post.line_number_step;
  int64_t counter = post.line_number_start;
  for (std::string& line : lines) {
    if (takes_no_number(line)) {
      if (has_placeholder(line)) line = remove_line_placeholders(line);
      continue;
    }
    const std::string number = number_text(counter, digits);
    if (has_placeholder(line))
      replace_all(line, kLineNumberPlaceholder, number);
    else
      line = "N" + number + " " + line;
    counter += step;
  }
  return lines;
}

}  // namespace mt
