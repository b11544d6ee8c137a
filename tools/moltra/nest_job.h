// The nesting job the tool runs, read either from the tool's own job format
// or from the nesting-benchmark instance format (see esicup_reader.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json_input.h"

namespace moltra {

struct JobPart {
  std::string name;
  std::string id;  // the job's own id of the part as JSON text ("17", "\"A-3\""); empty: none
  std::vector<std::pair<double, double>> outline;  // job units, closing point removed
  int64_t quantity = 1;
  std::vector<double> rotations{0.0};  // degrees, counter-clockwise
  bool mirror = false;                 // also try every rotation mirrored
};

struct NestJob {
  std::string file;
  double scale = 1;  // engine units per job unit
  // Whether the job or the command line gives the scale; if not, the tool
  // chooses one (see default_scale), at least `least_scale`.
  bool scale_given = false;
  double least_scale = 1;
  std::string units;  // as the job names its length unit; empty when it does not
  std::optional<double> sheet_width, sheet_height;
  bool strip = false;  // a strip of fixed height whose used length is measured
  std::optional<int64_t> mode, compact_passes;
  double spacing = 0;  // job units between placed outlines
  double margin = 0;   // job units between placed parts and the sheet edges
  std::vector<JobPart> parts;
};

// Settings given on the command line, which take precedence over the file.
struct NestOverrides {
  std::optional<double> sheet_width, sheet_height, scale;
};

// Reads a job file of either format; a CliError names the file and field.
NestJob read_nest_job(const std::string& path, const NestOverrides& overrides);

// The tool's own format (documented in docs/cli.md).
NestJob read_own_nest_job(const Json& root, const JsonReader& reader);

// Removes a closing point that repeats the first and checks the outline
// still has an area; `where` names it in messages.
std::vector<std::pair<double, double>> clean_outline(std::vector<std::pair<double, double>> points,
                                                     const JsonReader& reader,
                                                     const std::string& where);

}  // namespace moltra
