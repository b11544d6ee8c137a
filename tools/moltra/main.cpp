// moltra: try the library on your own posts, toolpaths and parts.
#include <cstdio>
#include <exception>
#include <new>
#include <string>

#include "cli_error.h"
#include "commands.h"
#include "files.h"
#include "help.h"

namespace {

// Help is settled first, then the version, then the commands. Each branch returns an exit status;
// usage errors leave through fail_usage, so nothing follows the last call.
int run_command(const std::string& command, const moltra::Words& words) {
  using namespace moltra;
  if (command == "help" || command == "--help" || command == "-h") {
    if (words.size() > 1) fail_usage("usage: moltra help [COMMAND]");
    if (words.empty()) {
      write_stdout(general_help_text());
      return exit_ok;
    }
    // words[0] exists here, because the empty case has returned above.
    const char* text = command_help_text(words[0]);
    if (text == nullptr) fail_usage("help: unknown command '" + words[0] + "' (try: moltra help)");
    write_stdout(text);
    return exit_ok;
  }
  // Comes before the dispatch so that "moltra nest --help" prints the text without running the
  // command. A word with no help text falls through and ends as an unknown command.
  if (const char* text = command_help_text(command); text != nullptr && asks_for_help(command, words)) {
    write_stdout(text);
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
  // For "moltra help nest" the command is "help" and the words are {"nest"}; with no further
  // arguments both ends are equal and the list is empty.
  Words words(argv + 2, argv + argc);
  try {
    // The status is returned only after the output is finished, and both steps stand inside the
    // try, so an exception from either becomes an error exit.
    int status = run_command(command, words);
    // Output that never reached its destination is a failure too.
    finish_stdout();
    return status;
  } catch (const CliError& e) {
    std::fprintf(stderr, "moltra: %s\n", one_line_text(e.what()).c_str());
    // The error carries its own exit status, unlike the two handlers below, which use a fixed one.
    return e.status;
  } catch (const std::bad_alloc&) {
    // This handler must precede the one for std::exception, its base class. It prints fixed text
    // and builds no new string while memory is short.
    std::fprintf(stderr, "moltra: %s: out of memory\n", command.c_str());
    return exit_bad_input;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "moltra: %s: %s\n", command.c_str(), one_line_text(e.what()).c_str());
    return exit_bad_input;
  }
}
