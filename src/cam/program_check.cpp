// The check for words without a value in a finished program.
#include "cam/program_check.h"

#include "frame/text.h"

namespace mt {
namespace {

bool starts_value(char c) {
  return ascii_digit(c) || c == '+' || c == '-' || c == '.' || c == '#' || c == '[' || c == '<';
}

// Position after the part that opens at i with `open` and closes with
// `close`; i itself when it never closes.
size_t after_closed(std::string_view line, size_t i, char close) {
  const size_t end = line.find(close, i + 1);
  return end == std::string_view::npos ? i : end + 1;
}

bool lacks_value(std::string_view line) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ';') return false;
    if (c == '(' || c == '"') {
      const size_t end = line.find(c == '(' ? ')' : '"', i + 1);
      if (end == std::string_view::npos) return false;
      i = end + 1;
      continue;
    }
    if (c == '[' || c == '<') {
      const size_t next = after_closed(line, i, c == '[' ? ']' : '>');
      i = next == i ? i + 1 : next;
      continue;
    }
    if (!ascii_letter(c)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && ascii_letter(line[end])) ++end;
    // Controllers read blanks inside a word as nothing: "Z 4.5" is Z4.5.
    size_t next = end;
    while (next < line.size() && (line[next] == ' ' || line[next] == '\t')) ++next;
    if (end - i == 1 && (next == line.size() || !starts_value(line[next]))) return true;
    i = end;
  }
  return false;
}

}  // namespace

std::string valueless_word_message(std::string_view program) {
  size_t number = 1;
  size_t start = 0;
  while (start < program.size()) {
    size_t end = program.find('\n', start);
    if (end == std::string_view::npos) end = program.size();
    const std::string_view line = program.substr(start, end - start);
    if (lacks_value(line))
      return "Chuong trinh co dia chi khong co gia tri o dong " + std::to_string(number) +
             ": " + std::string(line) + " - may se bao loi, kiem tra post.";
    ++number;
    start = end + 1;
  }
  return {};
}

}  // namespace mt
