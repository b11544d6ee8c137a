// A picture of a nest: the sheets side by side with their pieces, each
// piece filled in its part's colour and named inside where the name fits;
// the pieces that found no place beside the sheets; a legend of the part
// colours below.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace moltra {

using Outline = std::vector<std::pair<double, double>>;  // job units, y up

struct SvgPiece {
  int part = 0;       // index into SvgNest::parts: the colour
  std::string label;  // drawn inside the piece: "side panel #2"
  std::string title;  // shown on hover: label, rotation, mirroring
  Outline outline;
};

struct SvgSheet {
  double width = 0, height = 0;  // job units
  std::string caption;           // "Sheet 1: 12 pieces, 51.7% used"
  std::vector<SvgPiece> pieces;
};

struct SvgPart {
  std::string name;
  int placed = 0, unplaced = 0;
};

struct SvgUnplaced {
  SvgPiece piece;  // outline from (0, 0)
  std::string reason;
};

struct SvgNest {
  std::string title;
  std::string units;  // shown with the sheet sizes; may be empty
  double sheet_width = 0, sheet_height = 0;  // named when no sheet is drawn
  std::vector<SvgSheet> sheets;
  std::vector<SvgPart> parts;
  std::vector<SvgUnplaced> unplaced;
};

std::string nest_svg(const SvgNest& nest);

// The fill colours of `count` parts ("#rrggbb"): neighbouring parts get
// far apart hues, and no two parts the same colour.
std::vector<std::string> part_colours(size_t count);

// Escapes &, <, >, " and ' for XML text and attributes.
std::string xml_escape(const std::string& text);

}  // namespace moltra
