// Dropping modal words that repeat the value in force.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "post/post_definition.h"

namespace mt {

struct AddressValue {
  std::string_view address;
  std::string_view value;
};

// Splits a word into its leading letters and the rest; a word of letters
// only gives all but its last letter as address. No answer for a token of
// one letter or one that does not start with a letter.
std::optional<AddressValue> split_address(std::string_view token);

// Removes repeated modal words and lines left empty, in place: lines
// become the filtered lines; cycle_lines are the indices of the cycle lines
// among them, which pass unchanged and clear the filter's memory.
void filter_modal_words(const PostDefinition& post, std::vector<std::string>& lines,
                        const std::vector<size_t>& cycle_lines);

}  // namespace mt
