#include "program_words.h"

#include <array>
#include <string_view>

namespace moltra {

namespace {

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// A value starts with a number, a parameter (#1, #<name>) or an expression.
bool starts_value(char c) {
  return is_digit(c) || c == '+' || c == '-' || c == '.' || c == '#' || c == '[' || c == '<';
}

// Words of macro and subprogram lines that stand without a value.
constexpr std::array<std::string_view, 44> keywords = {
    "IF",    "THEN",   "ELSE",      "ELSEIF", "ENDIF",  "GOTO",   "WHILE",  "ENDWHILE", "DO",
    "END",   "SUB",    "ENDSUB",    "CALL",   "RETURN", "REPEAT", "ENDREPEAT", "BREAK", "CONTINUE",
    "EQ",    "NE",     "GT",        "GE",     "LT",     "LE",     "AND",    "OR",       "XOR",
    "MOD",   "SIN",    "COS",       "TAN",    "ASIN",   "ACOS",   "ATAN",   "SQRT",     "ABS",
    "ROUND", "FIX",    "FUP",       "LN",     "EXP",    "EXISTS", "POPEN",  "PCLOS"};

bool is_keyword(std::string_view run) {
  for (std::string_view k : keywords) {
    if (k.size() != run.size()) continue;
    bool same = true;
    for (size_t i = 0; i < k.size() && same; ++i) same = upper(run[i]) == k[i];
    if (same) return true;
  }
  return false;
}

// The first address letter of the line without a value, or 0.
char missing_value(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && is_blank(line[i])) ++i;
  if (i < line.size() && line[i] == '%') return 0;
  while (i < line.size()) {
    const char c = line[i];
    if (c == ';') return 0;
    if (c == '(' || c == '[' || c == '<') {
      const char close = c == '(' ? ')' : c == '[' ? ']' : '>';
      size_t end = line.find(close, i + 1);
      i = end == std::string_view::npos ? line.size() : end + 1;
      continue;
    }
    if (!is_letter(c)) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < line.size() && is_letter(line[end])) ++end;
    const std::string_view run = line.substr(i, end - i);
    if (run.size() > 1 && is_keyword(run)) {
      i = end;
      continue;
    }
    // Letters run together: each but the last has lost its value.
    if (run.size() > 1) return run.front();
    size_t next = end;
    while (next < line.size() && is_blank(line[next])) ++next;
    if (next >= line.size() || !starts_value(line[next])) return c;
    i = next;
    // Past the number itself; a parameter or an expression is skipped by the loop.
    if (line[i] != '#' && line[i] != '[' && line[i] != '<') {
      ++i;
      while (i < line.size() && (is_digit(line[i]) || line[i] == '.')) ++i;
    }
  }
  return 0;
}

}  // namespace

std::optional<WordWithoutValue> first_word_without_value(const std::string& program) {
  std::optional<WordWithoutValue> found;
  size_t start = 0, number = 0, count = 0;
  while (start < program.size()) {
    size_t nl = program.find('\n', start);
    std::string_view line =
        std::string_view(program).substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    ++number;
    if (char letter = missing_value(line)) {
      ++count;
      if (!found) found = WordWithoutValue{number, letter, std::string(line), 0};
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  if (found) found->lines = count;
  return found;
}

}  // namespace moltra
