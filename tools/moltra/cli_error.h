// Errors of the command-line tool: every failure the tool reports becomes a
// CliError carrying the exit status, caught once in main.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace moltra {

// Exit statuses of the tool.
enum ExitStatus : int {
  exit_ok = 0,
  exit_bad_input = 1,  // a file is missing, unreadable, malformed or not writable
  exit_usage = 2,      // unknown subcommand or option, missing or bad argument
  exit_library = 3,    // the library reported a failure
  exit_unplaced = 4,   // nest: done and written, but some pieces found no place
};

struct CliError : std::runtime_error {
  int status;
  CliError(int exit_status, const std::string& message)
      : std::runtime_error(message), status(exit_status) {}
};

[[noreturn]] inline void fail_input(const std::string& message) {
  throw CliError(exit_bad_input, message);
}

[[noreturn]] inline void fail_usage(const std::string& message) {
  throw CliError(exit_usage, message);
}

// A message is shown on one line: control characters from the input (line
// ends, escapes) become '?'.
std::string one_line_text(const std::string& text);

// Describes a negative result code of the library in words.
std::string library_code_text(int32_t code);

// Reports that export `name` failed with `code`.
[[noreturn]] void fail_library(const char* name, int32_t code);

}  // namespace moltra
