/*
 * Turns the words after a subcommand into an Args: a map from option name to raw text, plus the
 * remaining words in order. Parsing is driven by the caller's rules and checks names and the
 * presence of values only; whether a value is a number is decided later, when a typed getter asks
 * for it. Absent options come back as nullopt, so callers supply their own defaults, while
 * malformed input leaves through fail_usage as an exception.
 */
#include "args.h"

#include "cli_error.h"
#include "numbers.h"

namespace moltra {

std::optional<std::string> Args::text(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::optional<double> Args::number(const std::string& name) const {
  auto value = text(name);
  if (!value) return std::nullopt;
  auto parsed = read_double(*value);
  if (!parsed) fail_usage(command + ": " + name + ": " + number_problem(*value) + ": '" + *value + "'");
  return parsed;
}

std::optional<int64_t> Args::integer(const std::string& name) const {
  auto value = text(name);
  if (!value) return std::nullopt;
  auto parsed = read_integer(*value);
  if (!parsed) fail_usage(command + ": " + name + ": not a whole number: '" + *value + "'");
  return parsed;
}

Args parse_args(const std::string& command, const std::vector<std::string>& words,
                const std::vector<OptionRule>& rules) {
  Args args;
  args.command = command;
  bool options_done = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // "-5" and "-.5" are values (a negative coordinate), not options.
    bool looks_like_option = word.size() > 1 && word[0] == '-' &&
                             !((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
    // A lone "-" is too short to count as an option, so it lands here as a positional word.
    if (options_done || !looks_like_option) {
      args.positional.push_back(word);
      continue;
    }
    if (word == "--") {
      options_done = true;
      continue;
    }
    std::string name = word;
    std::optional<std::string> inline_value;
    // Only double-dash names split at '='; "-o=x" is looked up whole and matches no rule named
    // "-o".
    if (auto eq = word.find('='); eq != std::string::npos && word.rfind("--", 0) == 0) {
      name = word.substr(0, eq);
      inline_value = word.substr(eq + 1);
    }
    const OptionRule* rule = nullptr;
    for (const OptionRule& s : rules)
      if (name == s.name) rule = &s;
    if (rule == nullptr) fail_usage(command + ": unknown option " + name);
    if (!rule->takes_value) {
      if (inline_value) fail_usage(command + ": option " + name + " takes no value");
      // The empty text makes has() true for a flag.
      args.values[name] = "";
      continue;
    }
    if (inline_value) {
      args.values[name] = *inline_value;
    } else {
      if (i + 1 >= words.size()) fail_usage(command + ": option " + name + " needs a value");
      // The next word is taken whatever it looks like, so "--out --mode" stores "--mode" as the
      // value. A repeated option overwrites the earlier one.
      args.values[name] = words[++i];
    }
  }
  return args;
}

void expect_positional(const Args& args, size_t min_count, size_t max_count, const char* usage) {
  if (args.positional.size() < min_count || args.positional.size() > max_count)
    fail_usage(std::string("usage: ") + usage);
}

}  // namespace moltra
