// Command-line arguments of one subcommand: positional words and options.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moltra {

struct OptionRule {
  const char* name;   // long name with its dashes: "--mode"; or a short one: "-o"
  bool takes_value;
};

struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // option name -> value ("" for flags)

  bool has(const std::string& name) const { return values.count(name) != 0; }
  std::optional<std::string> text(const std::string& name) const;
  // A numeric option; a usage error naming the option when it is no number.
  std::optional<double> number(const std::string& name) const;
  std::optional<int64_t> integer(const std::string& name) const;
};

// Splits argv (after the subcommand) by the options the subcommand knows.
// "--name=value" and "--name value" are both accepted; "--" ends the
// options. A usage error for an unknown option or a missing value.
Args parse_args(const std::string& command, const std::vector<std::string>& words,
                const std::vector<OptionRule>& rules);

// Checks the number of positional words.
void expect_positional(const Args& args, size_t min_count, size_t max_count, const char* usage);

}  // namespace moltra
