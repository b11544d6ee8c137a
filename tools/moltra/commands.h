// The subcommands of the tool. Each takes the words after its name and
// returns the exit status; failures are thrown as CliError.
#pragma once

#include <string>
#include <vector>

namespace moltra {

using Words = std::vector<std::string>;

int run_nest(const Words& words);
int run_gcode(const Words& words);
int run_vectric(const Words& words);
int run_post_info(const Words& words);
int run_findspot(const Words& words);
int run_eval(const Words& words);

}  // namespace moltra
