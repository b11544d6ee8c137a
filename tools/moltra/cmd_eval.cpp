// moltra eval EXPR [NAME=VALUE...]
#include <cstdio>

#include "cli_error.h"
#include "expression_reach.h"
#include "commands.h"
#include "moltracore.h"
#include "numbers.h"

namespace moltra {

// Evaluates one expression with optional variables. The value alone goes to stdout and the
// warnings to stderr, so a script can capture the result; warnings leave the exit status at
// exit_ok.
int run_eval(const Words& words) {
  // Every word is an argument: an expression may well start with '-'.
  // A leading "--" is the usual end of options; what follows is the expression.
  Words own = !words.empty() && words[0] == "--" ? Words(words.begin() + 1, words.end()) : words;
  if (own.empty()) fail_usage("usage: moltra eval EXPR [NAME=VALUE...]");
  const std::string& expr = own[0];
  std::string names;
  std::vector<double> values;
  // Names and values grow in step: the n-th line of names belongs to values[n]. For "a=1 b=2" the
  // library gets "a\nb" and {1, 2}.
  for (size_t i = 1; i < own.size(); ++i) {
    const std::string& word = own[i];
    size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0)
      fail_usage("eval: variable '" + word + "' must be written NAME=VALUE");
    std::string name = word.substr(0, eq);
    // Line feeds separate the names in the joined string, so one inside a name would pair later
    // names with the wrong values.
    if (name.find('\n') != std::string::npos)
      fail_usage("eval: variable name '" + name + "' holds a line feed");
    auto value = read_double(word.substr(eq + 1));
    if (!value)
      fail_usage("eval: " + name + ": " + number_problem(word.substr(eq + 1)) + ": '" +
                 word.substr(eq + 1) + "'");
    if (!names.empty()) names += '\n';
    names += name;
    values.push_back(*value);
  }
  double result = 0;
  int32_t rc = mt_cam_eval(expr.c_str(), values.empty() ? nullptr : names.c_str(),
                           values.empty() ? nullptr : values.data(),
                           static_cast<int32_t>(values.size()), &result);
  if (rc < 0) fail_library("mt_cam_eval", rc);
  std::printf("%s\n", shortest_text(result).c_str());

  // The evaluator reads leniently; say what it left out.
  ExpressionReach reach = expression_reach(expr);
  // reach.read_end is a byte offset into expr; whatever follows it, apart from surrounding blanks,
  // is reported below as not read.
  std::string_view rest = trim_blanks(std::string_view(expr).substr(reach.read_end));
  if (!reach.skipped.empty()) {
    std::string bytes;
    // The skipped entries are offsets too, so the message shows the bytes themselves, gathered in
    // list order even when they were apart in the expression.
    for (size_t offset : reach.skipped) bytes += expr[offset];
    std::fprintf(stderr, "moltra: eval: warning: skipped, not part of the expression: '%s'\n",
                 one_line_text(bytes).c_str());
  }
  if (!rest.empty())
    std::fprintf(stderr, "moltra: eval: warning: not read: '%s' (the value is of '%s')\n",
                 one_line_text(std::string(rest)).c_str(),
                 one_line_text(std::string(trim_blanks(std::string_view(expr).substr(0, reach.read_end)))).c_str());
  return exit_ok;
}

}  // namespace moltra
