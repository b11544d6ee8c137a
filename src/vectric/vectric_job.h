// Job information for the Vectric writer: the NAME=VALUE text a caller
// passes (dates, names, material size) and the extents of the toolpath.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mt {

// One NAME=VALUE line. A name written NAME:T holds the value for tool T: it
// replaces the plain value while tool T is in use.
struct VectricJobField {
  std::string name;  // upper-cased
  std::string value;
  bool for_tool = false;
  double tool = 0.0;
};

// Lines end at a line feed; a line is its name (trimmed) up to the first '=',
// then its value (trimmed). Lines without '=' or without a name are skipped.
std::vector<VectricJobField> parse_job_fields(std::string_view text);

// Extents of the cutting moves (feeds and arcs, arcs by the box they cover):
// in X and Y from start to end, in Z only the end points (the depths the
// cuts reach, not the heights a plunge comes down from).
struct VectricExtents {
  bool found = false;
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
};

VectricExtents toolpath_extents(const int32_t* kinds, const double* moves, int32_t count);

// The tools that make a feed or arc move, each once, in the order they first
// cut: first_tool until the first tool change record, then each record's.
std::vector<double> tools_that_cut(const int32_t* kinds, const double* moves, int32_t count,
                                   double first_tool);

}  // namespace mt
