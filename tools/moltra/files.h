// Reading input files and writing output files so that a failed run leaves
// no half-written output behind.
#pragma once

#include <string>
#include <vector>

namespace moltra {

// Whole file as bytes; a CliError naming the file when it cannot be read.
// "-" reads standard input (once per run: a second "-" is an error).
std::string read_text_file(const std::string& path);

struct OutputFile {
  std::string path;  // "-" writes to standard output
  std::string text;
};

// Writes every output only after all of them could be prepared:
// - a regular file (or a name that does not exist yet) is written under a
//   temporary name in its folder and renamed over it, keeping its
//   permissions;
// - a symbolic link is followed, and the file it finally names is written
//   as above, so the link stays a link;
// - anything else that exists (a FIFO, a device) is opened and written
//   directly; it is never replaced.
// An output that is one of the inputs read (see refuse_output_onto_input)
// fails the whole write before anything is written.
// On any failure before the renames the temporary files are removed, no
// regular file is touched, and a CliError names the output. An interrupt
// (SIGINT, SIGTERM, SIGHUP) while outputs are written removes the
// temporary files before the tool ends.
void write_outputs(const std::vector<OutputFile>& files);

// A usage error when `path` (followed through links, or another name of
// the same file) is a regular file this run has read as an input;
// write_outputs checks every output so, and a command may check early,
// before long work.
void refuse_output_onto_input(const std::string& path);

// Writes to standard output; a CliError when the write fails.
void write_stdout(const std::string& text);

// Flushes and closes standard output at the end of a run; a CliError when
// anything written to it was lost.
void finish_stdout();

}  // namespace moltra
