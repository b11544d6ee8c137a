// Reading input files and writing output files so that a failed run leaves
// no half-written output behind.
#pragma once

#include <string>
#include <vector>

namespace moltra {

// Whole file as bytes; a CliError naming the file when it cannot be read.
std::string read_text_file(const std::string& path);

struct OutputFile {
  std::string path;  // "-" writes to standard output
  std::string text;
};

// Writes every file under a temporary name beside its target and renames
// them into place only after all were written; on any failure the
// temporary files are removed, no target is touched, and a CliError names
// the file that could not be written.
void write_outputs(const std::vector<OutputFile>& files);

}  // namespace moltra
