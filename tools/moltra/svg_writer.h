// A picture of a nest: every sheet with its parts, one <g> group per sheet,
// the sheets stacked from top to bottom.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace moltra {

struct SvgPiece {
  int part = 0;  // colour key
  std::string label;
  std::vector<std::pair<double, double>> outline;  // job units, y up
};

struct SvgSheet {
  double width = 0, height = 0;  // job units
  std::string caption;
  std::vector<SvgPiece> pieces;
};

std::string nest_svg(const std::string& title, const std::vector<SvgSheet>& sheets);

// Escapes &, <, >, " and ' for XML text and attributes.
std::string xml_escape(const std::string& text);

}  // namespace moltra
