// Checks an NC program as text for what no controller runs: an address
// letter with no value after it (`F` at the end of a feed line), as a post
// writes it when a bracket of its template writes nothing.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace moltra {

struct WordWithoutValue {
  size_t line = 0;     // from 1
  char letter = 0;     // as written
  std::string text;    // the whole line
  size_t lines = 0;    // how many lines of the program hold one
};

// The first line holding an address letter without a value, or nullopt.
// Comments in parentheses or after ';', the names and expressions in <...>
// and [...], lines starting with '%' and the words of the controllers'
// macro languages (IF, GOTO, WHILE, SUB, ...) are not address words.
std::optional<WordWithoutValue> first_word_without_value(const std::string& program);

}  // namespace moltra
