// Help texts of the tool: the general one and one per command.
#pragma once

#include <string>
#include <vector>

namespace moltra {

const char* general_help_text();

// The help of one command with all its options; nullptr for no such command.
const char* command_help_text(const std::string& command);

// True when the words after a command ask for its help (--help or -h
// before any "--").
bool asks_for_help(const std::string& command, const std::vector<std::string>& words);

}  // namespace moltra
