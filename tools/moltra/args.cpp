// The words of a subcommand are parsed by CLI11. Before that, long option
// names are resolved here, so that a shortened name becomes the option's
// full name, and a misspelt one is refused in the tool's own words, with
// the option it most likely means.
#include "args.h"

#include <algorithm>

#include <CLI/CLI.hpp>

#include "cli_error.h"
#include "near_names.h"
#include "numbers.h"

namespace moltra {

std::optional<std::string> Args::text(const std::string& name) const {
  auto it = values.find(name);
  if (it == values.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> Args::all(const std::string& name) const {
  auto it = lists.find(name);
  return it == lists.end() ? std::vector<std::string>{} : it->second;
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

namespace {

bool is_long(const std::string& word) { return word.size() > 2 && word.rfind("--", 0) == 0; }

// "-5" and "-.5" are values (a negative coordinate), not options.
bool is_short(const std::string& word) {
  return word.size() > 1 && word[0] == '-' && word[1] != '-' &&
         !((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
}

// The options of one command by their names.
struct RuleTable {
  const std::vector<OptionRule>& rules;

  const OptionRule* exact(const std::string& name) const {
    for (const OptionRule& rule : rules)
      if (name == rule.name) return &rule;
    return nullptr;
  }
  std::vector<std::string> long_names() const {
    std::vector<std::string> names;
    for (const OptionRule& rule : rules)
      if (is_long(rule.name)) names.emplace_back(rule.name);
    return names;
  }
};

std::string unknown_option(const std::string& command, const std::string& name,
                           const RuleTable& table) {
  // A near miss of a long name, or a long name written with one dash.
  std::string spelt = name.rfind("--", 0) == 0 ? name : "-" + name;
  std::vector<std::string> known = table.long_names();
  known.emplace_back("--help");
  // Two edits (a swapped pair of letters) are a near miss of a name of three
  // letters or more.
  std::string near = nearest_name(spelt, known, spelt.size() > 4 ? 3 : 2);
  return command + ": unknown option " + name + (near.empty() ? "" : " (did you mean " + near + "?)");
}

// The full name of the long option `name` stands for: itself, or the one
// option it is a prefix of.
const OptionRule& resolve_long(const std::string& command, const std::string& name,
                               const RuleTable& table) {
  if (const OptionRule* rule = table.exact(name)) return *rule;
  std::vector<const OptionRule*> matches;
  for (const OptionRule& rule : table.rules)
    if (is_long(rule.name) && std::string(rule.name).rfind(name, 0) == 0) matches.push_back(&rule);
  if (matches.size() == 1) return *matches[0];
  if (matches.empty()) fail_usage(unknown_option(command, name, table));
  std::string names;
  for (const OptionRule* rule : matches) names += std::string(names.empty() ? "" : ", ") + rule->name;
  fail_usage(command + ": option " + name + " is ambiguous: " + names);
}

// The words with every long option under its full name and every value a
// word of its own or attached as CLI11 reads it, then "--" and the
// positional words in their order (so that CLI11 takes none of them, "-.5"
// say, for an option); the checks that CLI11 would word differently are
// made here.
std::vector<std::string> resolve_names(const std::string& command,
                                       const std::vector<std::string>& words,
                                       const RuleTable& table) {
  std::vector<std::string> out, positional;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (word == "--") {
      positional.insert(positional.end(), words.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        words.end());
      break;
    }
    if (is_long(word)) {
      size_t eq = word.find('=');
      std::string name = word.substr(0, eq);
      const OptionRule& rule = resolve_long(command, name, table);
      if (!rule.takes_value) {
        if (eq != std::string::npos) fail_usage(command + ": option " + rule.name + " takes no value");
        out.emplace_back(rule.name);
        continue;
      }
      out.emplace_back(rule.name);
      if (eq != std::string::npos) {
        out.push_back(word.substr(eq + 1));  // its own word, so that an empty value stays one
      } else {
        if (i + 1 >= words.size()) fail_usage(command + ": option " + rule.name + " needs a value");
        out.push_back(words[++i]);
      }
      continue;
    }
    if (is_short(word)) {
      const OptionRule* rule = table.exact(word.substr(0, 2));
      if (rule == nullptr) fail_usage(unknown_option(command, word, table));
      out.push_back(word);
      if (rule->takes_value && word.size() == 2) {
        if (i + 1 >= words.size()) fail_usage(command + ": option " + rule->name + " needs a value");
        out.push_back(words[++i]);
      } else if (!rule->takes_value && word.size() > 2) {
        fail_usage(command + ": option " + rule->name + " takes no value");
      }
      continue;
    }
    positional.push_back(word);
  }
  out.emplace_back("--");
  out.insert(out.end(), positional.begin(), positional.end());
  return out;
}

}  // namespace

Args parse_args(const std::string& command, const std::vector<std::string>& words,
                const std::vector<OptionRule>& rules) {
  RuleTable table{rules};
  std::vector<std::string> resolved = resolve_names(command, words, table);

  CLI::App app("", "moltra " + command);
  app.set_help_flag();  // the tool answers --help before any parsing
  std::vector<std::pair<const OptionRule*, CLI::Option*>> options;
  for (const OptionRule& rule : rules) {
    CLI::Option* option = rule.takes_value ? app.add_option(rule.name)->expected(1)
                                           : app.add_flag(rule.name);
    // Every value is kept; which one counts is decided below.
    option->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    options.emplace_back(&rule, option);
  }
  Args args;
  args.command = command;
  app.add_option("words", args.positional);

  // CLI11 takes the words last first.
  std::reverse(resolved.begin(), resolved.end());
  try {
    app.parse(resolved);
  } catch (const CLI::ParseError& e) {
    // The checks above leave CLI11 nothing to refuse; should it still,
    // its reason is passed on.
    fail_usage(command + ": " + e.what());
  }
  for (const auto& [rule, option] : options) {
    if (option->count() == 0) continue;
    const std::vector<std::string>& given = option->results();
    // A later value of an option overrides an earlier one.
    args.values[rule->name] = rule->takes_value && !given.empty() ? given.back() : "";
    if (rule->repeated) args.lists[rule->name] = given;
  }
  return args;
}

void expect_positional(const Args& args, size_t min_count, size_t max_count, const char* usage) {
  if (args.positional.size() < min_count || args.positional.size() > max_count)
    fail_usage(std::string("usage: ") + usage);
}

}  // namespace moltra
