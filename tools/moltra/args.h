// Command-line arguments of one subcommand: positional words and options.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace moltra {

struct OptionRule {
  const char* name;   // long name with its dashes: "--mode"; or a short one: "-o"
  bool takes_value;
  bool repeated = false;  // may be given any number of times; every value is kept
};

struct Args {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string> values;  // option name -> value ("" for flags); the last one given
  std::map<std::string, std::vector<std::string>> lists;  // repeated options: every value in order

  bool has(const std::string& name) const { return values.count(name) != 0; }
  std::optional<std::string> text(const std::string& name) const;
  // Every value of a repeated option, in the order given.
  std::vector<std::string> all(const std::string& name) const;
  // A numeric option; a usage error naming the option when it is no number.
  std::optional<double> number(const std::string& name) const;
  std::optional<int64_t> integer(const std::string& name) const;
};

// Splits argv (after the subcommand) by the options the subcommand knows.
// "--name=value", "--name value", "-oVALUE" and "-o VALUE" are accepted; a
// long name may be shortened to any prefix that only one option has;
// "--" ends the options. A usage error for an unknown option (naming the
// option it most likely means), an ambiguous prefix, a missing value or a
// value given to a flag.
Args parse_args(const std::string& command, const std::vector<std::string>& words,
                const std::vector<OptionRule>& rules);

// Checks the number of positional words.
void expect_positional(const Args& args, size_t min_count, size_t max_count, const char* usage);

}  // namespace moltra
