#include "post/expression.h"

namespace mt {

std::vector<std::string> tokenize_expression(std::string_view) { return {}; }

double evaluate_expression(const std::vector<std::string>&, const NumberTable&) { return 0.0; }

}  // namespace mt
