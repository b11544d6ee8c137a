// moltra: try the library on your own posts, toolpaths and parts.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli_error.h"
#include "commands.h"
#include "files.h"

namespace {

const char* const usage_text =
    "usage: moltra COMMAND [ARGUMENTS]\n"
    "\n"
    "commands:\n"
    "  nest JOB.json [--mode N] [--compact PASSES] [--svg OUT.svg] [--out OUT.json]\n"
    "               [--sheet-width W] [--sheet-height H] [--scale S] [--order area|input]\n"
    "      nest the parts of a job (or a nesting-benchmark instance) on sheets\n"
    "  gcode --post FILE --toolpath FILE.csv [--safe-z Z] [--zm Z] [--zb Z] [--zp Z]\n"
    "        [--tool T] [--spindle S] [--feed F] [--g83-feed F] [-o OUT.nc]\n"
    "      write an NC program with a post of the library's own language\n"
    "  vectric --post FILE.pp --toolpath FILE.csv [--spindle S] [--tool T] [--safe-z Z] [-o OUT]\n"
    "      write G-code with a Vectric-format post\n"
    "  post-info FILE\n"
    "      show the settings and the summary of a post of the library's own language\n"
    "  findspot JOB.json [--out OUT.json]\n"
    "      find where one more item rests among boxes in a container\n"
    "  eval EXPR [NAME=VALUE...]\n"
    "      evaluate an expression of the post language\n"
    "\n"
    "Formats: docs/cli.md. Exit status: 0 done, 1 bad input or unwritable output,\n"
    "2 bad command line, 3 the library reported a failure.\n";

// An error is reported on one line: control characters from the input
// (line ends, escapes) are shown as '?'.
std::string one_line(const char* text) {
  std::string line(text);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return line;
}

int run_command(const std::string& command, const moltra::Words& words) {
  using namespace moltra;
  if (command == "help" || command == "--help" || command == "-h") {
    std::fputs(usage_text, stdout);
    return exit_ok;
  }
  if (command == "--version") {
    std::printf("moltra %s\n", MOLTRA_VERSION);
    return exit_ok;
  }
  if (command == "nest") return run_nest(words);
  if (command == "gcode") return run_gcode(words);
  if (command == "vectric") return run_vectric(words);
  if (command == "post-info") return run_post_info(words);
  if (command == "findspot") return run_findspot(words);
  if (command == "eval") return run_eval(words);
  fail_usage("unknown command '" + command + "' (try: moltra help)");
}

}  // namespace

int main(int argc, char** argv) {
  using namespace moltra;
  if (argc < 2) {
    std::fputs("moltra: no command given (try: moltra help)\n", stderr);
    return exit_usage;
  }
  std::string command = argv[1];
  Words words(argv + 2, argv + argc);
  try {
    int status = run_command(command, words);
    // Output that never reached its destination is a failure too.
    finish_stdout();
    return status;
  } catch (const CliError& e) {
    std::fprintf(stderr, "moltra: %s\n", one_line(e.what()).c_str());
    return e.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "moltra: %s: out of memory\n", command.c_str());
    return exit_bad_input;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "moltra: %s: %s\n", command.c_str(), one_line(e.what()).c_str());
    return exit_bad_input;
  }
}
