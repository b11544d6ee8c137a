// Writing result documents: fields in the order they are added, numbers
// that are whole written without a fraction, and lists of records one
// record per line so that a person can read and diff them.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace moltra {

using OrderedJson = nlohmann::ordered_json;

// A job-unit number: whole values as integers (800, not 800.0).
OrderedJson json_number(double value);

// The document with two-space indentation; arrays of objects or of arrays
// get one element per line, each element on a single line.
std::string result_text(const OrderedJson& document);

}  // namespace moltra
