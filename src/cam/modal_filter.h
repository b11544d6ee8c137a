// Dropping modal words that repeat the value in force.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cam/gcode_job.h"

namespace mt {

struct AddressValue {
  std::string_view address;
  std::string_view value;
};

// Splits a word into its leading letters and the rest; a word of letters
// only gives all but its last letter as address. No answer for a token of
// one letter or one that does not start with a letter.
std::optional<AddressValue> split_address(std::string_view token);

// The job's lines with repeated modal words and empty lines removed.
std::vector<std::string> modal_filter(const GcodeJob& job);

}  // namespace mt
