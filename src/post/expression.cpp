// The expression evaluator: tokens and a forgiving recursive descent that
// turns any text into a double.
#include "post/expression.h"

#include <cmath>

#include "frame/number_format.h"
#include "post/post_text.h"

namespace mt {
namespace {

constexpr double kEqualTolerance = 1e-9;
constexpr double kDivisorFloor = 1e-12;

enum class Compare { kNone, kEqual, kNotEqual, kLess, kGreater, kLessEqual, kGreaterEqual };

Compare compare_operator(const std::string& token) {
  if (token == "=") return Compare::kEqual;
  if (token == "<>") return Compare::kNotEqual;
  if (token == "<") return Compare::kLess;
  if (token == ">") return Compare::kGreater;
  if (token == "<=") return Compare::kLessEqual;
  if (token == ">=") return Compare::kGreaterEqual;
  return Compare::kNone;
}

// Every comparison with a NaN operand is false; the plain operators give
// that by themselves, and so does the tolerance test of "<>" written as >=.
// Equal infinities differ by NaN, so "=" also takes exact equality: an
// infinity equals itself, and "<>" (NaN >= tolerance is false) agrees.
double compare(double left, Compare op, double right) {
  bool result = false;
  switch (op) {
    case Compare::kEqual:
      result = left == right || std::fabs(left - right) < kEqualTolerance;
      break;
    case Compare::kNotEqual: result = std::fabs(left - right) >= kEqualTolerance; break;
    case Compare::kLess: result = left < right; break;
    case Compare::kGreater: result = left > right; break;
    case Compare::kLessEqual: result = left <= right; break;
    case Compare::kGreaterEqual: result = left >= right; break;
    case Compare::kNone: break;
  }
  return result ? 1.0 : 0.0;
}

// A token is a number when the decimal conversion consumes all of it; this
// also makes INF, INFINITY and NAN (any case) numbers.
double primary_value(const std::string& token, const NumberTable& table) {
  size_t consumed = 0;
  const double value = parse_double(token.data(), token.size(), &consumed);
  if (consumed == token.size()) return value;
  const auto it = table.find(upper_cased(token));
  return it == table.end() ? 0.0 : it->second;
}

// One comparison-level expression in progress: the grammar
//   comparison := additive [cmp additive]
//   additive   := term (("+" | "-") term)*
//   term       := unary (("*" | "/") unary)*
//   unary      := ("+" | "-")* primary
//   primary    := "(" comparison [")"] | number | name | nothing
// is run with an explicit stack of these, one per open parenthesis, so that
// deeply nested input cannot exhaust the call stack.
struct Level {
  double compare_left = 0.0;
  Compare compare_op = Compare::kNone;
  double sum = 0.0;
  char add_op = 0;  // pending '+' or '-' before the current term, or 0
  double product = 0.0;
  char mul_op = 0;  // pending '*' or '/' before the current unary, or 0
  bool negate = false;  // sign of the unary whose parenthesis is open
};

}  // namespace

std::vector<std::string> tokenize_expression(std::string_view text) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '=') {
      tokens.emplace_back(1, c);
      ++i;
    } else if (c == '<' || c == '>') {
      const char next = i + 1 < text.size() ? text[i + 1] : '\0';
      if (next == '=' || (c == '<' && next == '>')) {
        tokens.emplace_back(text.substr(i, 2));
        i += 2;
      } else {
        tokens.emplace_back(1, c);
        ++i;
      }
    } else if (ascii_digit(c) || c == '.') {
      const size_t begin = i;
      while (i < text.size() && (ascii_digit(text[i]) || text[i] == '.')) ++i;
      tokens.emplace_back(text.substr(begin, i - begin));
    } else if (name_start(c)) {
      const size_t begin = i;
      while (i < text.size() && name_char(text[i])) ++i;
      tokens.emplace_back(text.substr(begin, i - begin));
    } else {
      ++i;  // white space and bytes that form no token
    }
  }
  return tokens;
}

double evaluate_expression(const std::vector<std::string>& tokens, const NumberTable& table) {
  size_t pos = 0;
  const auto next_is = [&](const char* op) { return pos < tokens.size() && tokens[pos] == op; };

  std::vector<Level> levels(1);
  for (;;) {
    // unary: a run of signs, then a primary.
    bool negate = false;
    while (next_is("+") || next_is("-")) {
      if (tokens[pos] == "-") negate = !negate;
      ++pos;
    }
    double value = 0.0;
    if (pos < tokens.size()) {
      const std::string& token = tokens[pos++];
      if (token == "(") {
        Level inner;
        inner.negate = negate;
        levels.push_back(inner);
        continue;
      }
      value = primary_value(token, table);
    }
    if (negate) value = -value;

    // Fold the operand into the levels, closing every level it completes.
    for (;;) {
      Level& level = levels.back();
      if (level.mul_op == '*') {
        value = level.product * value;
      } else if (level.mul_op == '/') {
        value = std::fabs(value) < kDivisorFloor ? 0.0 : level.product / value;
      }
      if (next_is("*") || next_is("/")) {
        level.product = value;
        level.mul_op = tokens[pos++][0];
        break;
      }
      level.mul_op = 0;
      if (level.add_op == '+') {
        value = level.sum + value;
      } else if (level.add_op == '-') {
        value = level.sum - value;
      }
      if (next_is("+") || next_is("-")) {
        level.sum = value;
        level.add_op = tokens[pos++][0];
        break;
      }
      level.add_op = 0;
      if (level.compare_op == Compare::kNone && pos < tokens.size()) {
        const Compare op = compare_operator(tokens[pos]);
        if (op != Compare::kNone) {
          ++pos;
          level.compare_left = value;
          level.compare_op = op;
          break;
        }
      }
      if (level.compare_op != Compare::kNone) value = compare(level.compare_left, level.compare_op, value);

      if (levels.size() == 1) return value;
      if (next_is(")")) ++pos;
      if (level.negate) value = -value;
      levels.pop_back();
    }
  }
}

}  // namespace mt
