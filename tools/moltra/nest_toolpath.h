// The toolpath of a nest: a profile around every placed outline, offset
// outwards by the tool radius, cut at a depth in passes with optional
// tabs, written as a toolpath file for `moltra gcode` or `moltra vectric`.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "args.h"

namespace moltra {

using ToolPath2 = std::vector<std::pair<double, double>>;  // a closed path, job units

struct ProfileSettings {
  bool legacy = false;        // for `moltra gcode` (true) or `moltra vectric`
  double tool_diameter = 0;   // the outline is offset outwards by half of it
  double depth = 0;           // the profile cuts from Z 0 down to -depth
  int64_t passes = 1;         // equal steps down to the depth
  double safe_z = 0;
  double feed = 0, plunge_feed = 0, spindle = 0;
  int64_t tool = 1;
  int64_t tabs = 0;           // tabs per outline, evenly spread
  double tab_width = 0;       // the bridge a tab leaves, where it is narrowest
  double tab_height = 0;      // how much material a tab leaves above -depth
  std::string units;          // the job's unit ("mm", "inch"), empty when not known
};

// The options of `moltra nest` that ask for a toolpath.
std::vector<OptionRule> toolpath_option_rules();

// True when --toolpath was given; then the settings are read from the
// options and checked (a usage error names the option).
bool read_profile_settings(const Args& args, ProfileSettings& settings);

// The outward offset of one placed outline (engine units, counter-clockwise)
// by `delta` engine units through the library, in job units.
std::vector<ToolPath2> offset_outline(const std::vector<std::pair<int64_t, int64_t>>& outline,
                                      int64_t delta, double arc_tolerance, double scale);

// The toolpath file: a comment, the #settings line (the programs' headers
// load the tool from it), and a profile per path. A usage error names the
// tab options when the tabs do not fit on a path.
std::string profile_toolpath(const std::vector<ToolPath2>& paths, const ProfileSettings& settings,
                             const std::string& comment);

// How many pairs of the outlines (placed on one sheet, job units) come
// closer than `clearance` to each other: their profiles would cut into
// each other's part.
size_t close_pairs(const std::vector<ToolPath2>& outlines, double clearance);

// File name of the toolpath of sheet `sheet` (from 0) when a nest uses
// `sheets` sheets: the name itself for one sheet, else "-sheetN" before
// the extension (out.csv -> out-sheet2.csv).
std::string sheet_toolpath_name(const std::string& path, size_t sheet, size_t sheets);

}  // namespace moltra
