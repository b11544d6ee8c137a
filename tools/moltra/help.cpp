// The help texts: the general one and one per command with its options.
#include "help.h"

#include <cstring>
#include <filesystem>
#include <system_error>

namespace moltra {

namespace {

// Ties a command word to its full help text. Both pointers refer to string literals, which live as
// long as the program, so entries own nothing and can be handed out without a copy.
struct CommandHelp {
  const char* command;
  const char* text;
};

const char* const general_help =
    "usage: moltra COMMAND [ARGUMENTS]\n"
    "       moltra COMMAND --help    the options of one command\n"
    "\n"
    "commands:\n"
    "  nest JOB.json [--mode N] [--compact PASSES] [--svg OUT.svg] [--out OUT.json]\n"
    "               [--sheet-width W] [--sheet-height H] [--scale S] [--order area|input]\n"
    "               [--time SECONDS [--seed N] [--threads T]]\n"
    "               [--svg-per-sheet] [--pdf OUT.pdf [--date YYYY-MM-DD]]\n"
    "               [--toolpath OUT.csv --tool-diameter D --depth D --safe-z Z --feed F\n"
    "                --spindle S [--passes N] [--plunge-feed F] [--tool T]\n"
    "                [--tabs N --tab-width W --tab-height H] [--toolpath-for gcode|vectric]]\n"
    "      nest the parts of a job (or a nesting-benchmark instance) on sheets\n"
    "  gcode --post FILE --toolpath FILE.csv [--safe-z Z] [--zm Z] [--zb Z] [--zp Z]\n"
    "        [--tool T] [--spindle S] [--feed F] [--g83-feed F] [-o OUT.nc]\n"
    "      write an NC program with a post of the library's own language\n"
    "  vectric --post FILE.pp --toolpath FILE.csv [--spindle S] [--tool T] [--safe-z Z]\n"
    "          [--job NAME=VALUE]... [-o OUT]\n"
    "      write G-code with a Vectric-format post\n"
    "  post-info FILE\n"
    "      show the settings and the summary of a post of the library's own language\n"
    "  findspot JOB.json [--mode N] [--only-item I] [--out OUT.json]\n"
    "      find where one more item rests among boxes in a container\n"
    "  eval EXPR [NAME=VALUE...]\n"
    "      evaluate an expression of the post language\n"
    "  help [COMMAND]\n"
    "      this text, or the options of one command\n"
    "  --version\n"
    "      the version of the tool\n"
    "\n"
    "Options may be written --name value or --name=value, -o VALUE or -oVALUE; a\n"
    "long name may be shortened while no other option starts the same way\n"
    "(--sheet-w for --sheet-width). '--' ends the options.\n"
    "An input file named '-' is read from standard input, an output named '-'\n"
    "goes to standard output.\n"
    "\n"
    "Exit status: 0 done, 1 bad input or unwritable output, 2 bad command line,\n"
    "3 the library reported a failure, 4 (nest) some pieces were not placed.\n";

const CommandHelp command_helps[] = {
    {"nest",
     "usage: moltra nest JOB.json [OPTIONS]\n"
     "\n"
     "Nests the parts of a job (the tool's own format or a nesting-benchmark\n"
     "instance) on sheets, prints a summary and writes the placements.\n"
     "\n"
     "options:\n"
     "  --mode N            packing mode 0 to 5 (default: the job's, else 1; 3 for a strip)\n"
     "  --compact PASSES    compaction passes after packing, 0 to 1000 (default: the job's, else 0)\n"
     "  --out OUT.json      write the placements as JSON\n"
     "  --svg OUT.svg       write a picture of the sheets and of the pieces not placed\n"
     "  --svg-per-sheet     with --svg: a picture per sheet, OUT-sheet1.svg, ..., and\n"
     "                      OUT-unplaced.svg for the pieces not placed\n"
     "  --pdf OUT.pdf       write a PDF, a page per sheet with a title block\n"
     "  --date YYYY-MM-DD   the date of the PDF's title blocks (default: the day it is written)\n"
     "  --sheet-width W     sheet width in job units, over the job's\n"
     "  --sheet-height H    sheet height in job units, over the job's\n"
     "  --scale S           engine units per job unit, over the job's (default: the\n"
     "                      smallest power of ten that keeps the job's lengths whole)\n"
     "  --order area|input  largest part first (default) or the order of the job\n"
     "  --time SECONDS      search for a smaller layout for up to SECONDS instead of\n"
     "                      packing once; Ctrl-C ends it and keeps the best layout\n"
     "  --seed N            seed of the search (default 0)\n"
     "  --threads T         threads of the search (default 1; 0: one per usable CPU)\n"
     "  -h, --help          this help\n"
     "\n"
     "toolpath of the nest (a profile around every placed outline, for moltra gcode\n"
     "or moltra vectric; one file per sheet, OUT-sheetN.csv, when there are several):\n"
     "  --toolpath OUT.csv            write it\n"
     "  --toolpath-for gcode|vectric  the toolpath format (default: vectric)\n"
     "  --tool-diameter D             the outline is offset outwards by D / 2\n"
     "  --depth D                     cut from Z 0 down to -D\n"
     "  --passes N                    in N equal steps (default 1)\n"
     "  --safe-z Z                    safe height above the sheet\n"
     "  --feed F                      cutting feed\n"
     "  --plunge-feed F               feed straight down (default: --feed)\n"
     "  --spindle S                   spindle speed\n"
     "  --tool T                      tool number (default 1)\n"
     "  --tabs N                      N tabs per outline (default 0), each\n"
     "  --tab-width W                 leaving a bridge W wide and\n"
     "  --tab-height H                H high above the depth\n"
     "\n"
     "JOB.json '-' reads standard input; OUT '-' writes standard output (the summary\n"
     "then goes to standard error). Exit status 4: done, but some pieces were not placed.\n"},
    {"gcode",
     "usage: moltra gcode --post FILE --toolpath FILE.csv [OPTIONS]\n"
     "\n"
     "Writes an NC program with a post of the library's own numbered-section\n"
     "language. The options override the #settings line of the toolpath.\n"
     "\n"
     "options:\n"
     "  --post FILE          the post definition\n"
     "  --toolpath FILE.csv  the toolpath records\n"
     "  --safe-z Z           safe height (required here or in #settings)\n"
     "  --zm Z               setting zm\n"
     "  --zb Z               setting zb\n"
     "  --zp Z               setting zp\n"
     "  --tool T             tool number (a whole number, 0 or more)\n"
     "  --spindle S          spindle speed\n"
     "  --feed F             feed rate\n"
     "  --g83-feed F         feed of peck drilling cycles\n"
     "  -o, --out OUT.nc     the program (default: standard output)\n"
     "  -h, --help           this help\n"
     "\n"
     "FILE '-' reads standard input (for one of the two files).\n"},
    {"vectric",
     "usage: moltra vectric --post FILE.pp --toolpath FILE.csv [OPTIONS]\n"
     "\n"
     "Writes G-code with a post definition in Vectric's .pp format. The options\n"
     "override the #settings line of the toolpath.\n"
     "\n"
     "options:\n"
     "  --post FILE.pp       the post definition\n"
     "  --toolpath FILE.csv  the moves\n"
     "  --spindle S          spindle speed\n"
     "  --tool T             tool number (a whole number, 0 or more)\n"
     "  --safe-z Z           safe height (required here or in #settings)\n"
     "  --job NAME=VALUE     fills the post's field [NAME] (any number of times;\n"
     "                       NAME:T=VALUE for tool T)\n"
     "  -o, --out OUT        the program (default: standard output)\n"
     "  -h, --help           this help\n"
     "\n"
     "FILE '-' reads standard input (for one of the two files). A base post that\n"
     "the post names (POST_BASE) is read from the post's folder.\n"},
    {"post-info",
     "usage: moltra post-info FILE\n"
     "\n"
     "Shows the 25 probe values of a post of the library's own language, each\n"
     "with its name and meaning, and the summary text. FILE '-' reads standard input.\n"
     "\n"
     "options:\n"
     "  -h, --help  this help\n"},
    {"findspot",
     "usage: moltra findspot JOB.json [OPTIONS]\n"
     "\n"
     "Finds where one more item rests among the boxes already in a container and\n"
     "prints the spot as JSON.\n"
     "\n"
     "options:\n"
     "  --mode N        0: smallest x, then lowest, then smallest y; 1: centred across y;\n"
     "                  2: weighted score (default: the job's mode, else 0)\n"
     "  --only-item I   try only item size I, from 0 (default: the job's, else all)\n"
     "  --out OUT.json  also write the result to a file\n"
     "  -h, --help      this help\n"
     "\n"
     "JOB.json '-' reads standard input.\n"},
    {"eval",
     "usage: moltra eval EXPR [NAME=VALUE...]\n"
     "\n"
     "Evaluates an expression of the post language and prints the value. Every\n"
     "word after the expression is a NAME=VALUE pair; names ignore case. The\n"
     "expression may start with '-'; only a lone --help asks for this text.\n"
     "\n"
     "options:\n"
     "  --help  this help\n"},
};

}  // namespace

std::string docs_folder() {
  namespace fs = std::filesystem;
#if defined(__linux__)
  // An installed tool finds the documents installed with it, wherever its
  // prefix was put.
  std::error_code ec;
  fs::path tool = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    fs::path beside = (tool.parent_path() / MOLTRA_DOCS_FROM_BIN).lexically_normal();
    if (fs::is_regular_file(beside / "cli.md", ec)) return beside.string();
  }
#endif
  return MOLTRA_DOC_DIR;
}

std::string general_help_text() {
  return std::string(general_help) + "\n" + "Formats of jobs, toolpaths and results: " +
         docs_folder() + "/cli.md\n" +
         "Manual pages: moltra(1), and moltra-nest(1) and so on for each command.\n";
}

// Finds the text by comparing the command with each entry in turn. The match is exact and minds
// case, so "nest" is found while "Nest" and the empty string are not. The result is either static
// text, which the caller must not free, or null, which the caller has to test for before printing.
const char* command_help_text(const std::string& command) {
  // With a std::string on the left, == compares the characters and not the pointers.
  for (const CommandHelp& h : command_helps)
    if (command == h.command) return h.text;
  // Reached for a name without an entry, which includes "help" itself; null lets the caller tell
  // this apart from a text.
  return nullptr;
}

// Looks only at the raw words after the command and does not check that the command exists, so it
// can be asked before any parsing. For nest, the words "job.json -h" give true and no words at all
// give false. For eval, "--help" alone gives true, but "-h" gives false and so does "--help x=1",
// where a second word follows.
bool asks_for_help(const std::string& command, const std::vector<std::string>& words) {
  // An expression may be "-h" (minus h): eval takes only a lone --help.
  if (command == "eval") return words.size() == 1 && words[0] == "--help";
  // The scan knows no option rules, so a command line that would fail to parse can still ask for
  // help: "--bogus -h" gives true.
  for (const std::string& word : words) {
    // This test has to stand in the loop, ahead of the help words: "-- -h" gives false because -h
    // is then a plain argument, such as a file name, while "-h --" has already returned true.
    if (word == "--") return false;
    // Whole words are compared, so "--helpful" or "-hx" does not count as asking for help.
    if (word == "--help" || word == "-h") return true;
  }
  // Also the result for an empty list of words; a command given without arguments is not taken as
  // a request for help here.
  return false;
}

}  // namespace moltra
