// The variables and messages shared by every section run of one runner call
// or one G-code generation.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "post/expression.h"

namespace mt {

// Upper-cased variable name to text.
using StringTable = std::unordered_map<std::string, std::string>;

// A value assigned in one section is seen by every later section run in the
// same context.
struct RunContext {
  NumberTable numbers;                    // read by the expression evaluator
  StringTable strings;                    // text variables of bracket names
  std::vector<std::string> messages;      // in the order they were raised
  std::unordered_set<std::string> reported;  // upper-cased words already reported
};

// Raises "Post dung [<name>] chua ho tro." for `name` as written, once per
// context for each upper-cased name.
void report_unsupported(RunContext& ctx, std::string_view name);

}  // namespace mt
