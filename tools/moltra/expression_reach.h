// How far the post language's evaluator reads an expression. It never
// fails: bytes that form no token are skipped and whatever follows a
// complete expression is ignored. This follows the same grammar to tell
// the user what was left out.
#pragma once

#include <string>
#include <vector>

namespace moltra {

struct ExpressionReach {
  size_t read_end = 0;               // bytes [0, read_end) hold what was evaluated
  std::vector<size_t> skipped;       // offsets of skipped bytes before read_end
};

ExpressionReach expression_reach(const std::string& text);

}  // namespace moltra
