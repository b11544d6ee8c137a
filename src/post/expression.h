// The arithmetic expressions of the post language: tokens and a forgiving
// recursive-descent evaluator that turns any text into a double.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mt {

// Variable name to value; keys are stored upper-cased (ascii_upper) and
// looked up by the upper-cased name.
using NumberTable = std::unordered_map<std::string, double>;

// The tokens of an expression text in text order.
std::vector<std::string> tokenize_expression(std::string_view text);

// Evaluates tokens at the comparison level; tokens left after one complete
// expression are ignored. Missing operands and unknown names give 0.0.
double evaluate_expression(const std::vector<std::string>& tokens, const NumberTable& table);

}  // namespace mt
