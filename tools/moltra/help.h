// Help texts of the tool: the general one and one per command.
#pragma once

#include <string>
#include <vector>

namespace moltra {

// The general help, which names the installed documents (docs_folder).
std::string general_help_text();

// The folder of the installed documents (cli.md and the others): the one
// beside the running tool when it is there, else the one this build
// installs to.
std::string docs_folder();

// The help of one command with all its options; nullptr for no such command.
const char* command_help_text(const std::string& command);

// True when the words after a command ask for its help (--help or -h
// before any "--").
bool asks_for_help(const std::string& command, const std::vector<std::string>& words);

}  // namespace moltra
