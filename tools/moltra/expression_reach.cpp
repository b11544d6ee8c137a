// Tokenizer and grammar of the post language's expressions, reduced to
// finding where evaluation stops.
#include "expression_reach.h"

namespace moltra {

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

struct Token {
  std::string text;
  size_t start = 0, end = 0;
};

// Cuts the text into tokens with byte offsets, end being one past the last byte. Bytes that start
// no token go to skipped; white space is dropped without a record.
std::vector<Token> tokenize(const std::string& s, std::vector<size_t>& skipped) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    size_t start = i;
    if (is_space(c)) {
      ++i;
      continue;
    }
    if (c == '(' || c == ')' || c == '*' || c == '+' || c == '-' || c == '/' || c == '=') {
      ++i;
    } else if (c == '<') {
      // Two-character operators are tried first, so "<=" does not become "<" and "=".
      i += (i + 1 < s.size() && (s[i + 1] == '>' || s[i + 1] == '=')) ? 2 : 1;
    } else if (c == '>') {
      i += (i + 1 < s.size() && s[i + 1] == '=') ? 2 : 1;
    } else if (is_digit(c) || c == '.') {
      while (i < s.size() && (is_digit(s[i]) || s[i] == '.')) ++i;
    } else if (is_letter(c) || c == '_') {
      while (i < s.size() && (is_letter(s[i]) || is_digit(s[i]) || s[i] == '_')) ++i;
    } else {
      skipped.push_back(i++);
      continue;
    }
    tokens.push_back({s.substr(start, i - start), start, i});
  }
  return tokens;
}

// Walks the tokens by recursive descent without computing a value; only the final position counts.
struct Reader {
  const std::vector<Token>& tokens;
  size_t next = 0;

  bool at(const char* text) const { return next < tokens.size() && tokens[next].text == text; }
  bool at_comparison() const {
    return at("=") || at("<>") || at("<") || at(">") || at("<=") || at(">=");
  }
  void comparison() {
    additive();
    // One comparison per level: in "1<2<3" reading stops before the second "<".
    if (at_comparison()) {
      ++next;
      additive();
    }
  }
  void additive() {
    term();
    while (at("+") || at("-")) {
      ++next;
      term();
    }
  }
  void term() {
    unary();
    while (at("*") || at("/")) {
      ++next;
      unary();
    }
  }
  void unary() {
    while (at("+") || at("-")) ++next;
    primary();
  }
  void primary() {
    // Keeps next from passing the token count, which the lookup in expression_reach relies on.
    if (next >= tokens.size()) return;
    bool open = at("(");
    ++next;  // whatever the token is, the primary takes it
    if (open) {
      comparison();
      // A missing closing parenthesis is accepted.
      if (at(")")) ++next;
    }
  }
};

}  // namespace

ExpressionReach expression_reach(const std::string& text) {
  ExpressionReach reach;
  std::vector<size_t> skipped;
  std::vector<Token> tokens = tokenize(text, skipped);
  Reader reader{tokens};
  reader.comparison();
  // For "1+2 3" three tokens are read and read_end is 3. Next stays 0 only when there are no
  // tokens.
  reach.read_end = reader.next == 0 ? 0 : tokens[reader.next - 1].end;
  // In "1+#2" the '#' at offset 2 is reported; in "1 # 2" it lies beyond read_end 1 and is not.
  for (size_t offset : skipped)
    if (offset < reach.read_end) reach.skipped.push_back(offset);
  return reach;
}

}  // namespace moltra
