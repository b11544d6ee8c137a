/*
 * Turns a result document into indented text. result_text starts write_value at depth 0, which
 * recurses through objects and leaves everything else to the library's compact dump, except lists
 * of records, which it splits into lines. json_number prepares single values before they are put
 * in a document.
 */
#include "json_output.h"

#include <cmath>

namespace moltra {

namespace {

bool is_record_list(const OrderedJson& value) {
  // An empty array is no record list and so prints as [] on one line.
  if (!value.is_array() || value.empty()) return false;
  // One plain value is enough to keep the whole array on a single line: [[1,2],[3,4]] is split,
  // [1,2] is not.
  for (const OrderedJson& e : value)
    if (!e.is_object() && !e.is_array()) return false;
  return true;
}

void write_value(const OrderedJson& value, int depth, std::string& out) {
  std::string pad(static_cast<size_t>(depth) * 2, ' ');
  std::string inner(static_cast<size_t>(depth + 1) * 2, ' ');
  if (value.is_object() && !value.empty()) {
    // No padding before the brace, since it follows its key on the same line.
    out += "{\n";
    size_t i = 0;
    for (auto it = value.begin(); it != value.end(); ++it, ++i) {
      // Dumping the key as a JSON string adds the quotes and escapes.
      out += inner + OrderedJson(it.key()).dump() + ": ";
      write_value(it.value(), depth + 1, out);
      out += (i + 1 < value.size()) ? ",\n" : "\n";
    }
    out += pad + "}";
  } else if (is_record_list(value)) {
    out += "[\n";
    for (size_t i = 0; i < value.size(); ++i) {
      out += inner + value[i].dump();
      out += (i + 1 < value.size()) ? ",\n" : "\n";
    }
    out += pad + "]";
  } else {
    out += value.dump();
  }
}

}  // namespace

OrderedJson json_number(double value) {
  // The bound is 2^53, so the cast cannot overflow. 800.0 becomes 800 and 2.5 stays a double.
  if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 9007199254740992.0)
    return static_cast<int64_t>(value);
  return value;
}

std::string result_text(const OrderedJson& document) {
  std::string out;
  write_value(document, 0, out);
  out += "\n";
  return out;
}

}  // namespace moltra
