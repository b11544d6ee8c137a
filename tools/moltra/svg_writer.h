// A picture of a nest: the sheets in rows with their pieces, each piece
// filled in its part's colour and labelled inside where the label fits;
// the pieces that found no place beside the sheets; a legend of the part
// colours below. The same records describe the PDF (pdf_writer.h).
#pragma once

#include <string>
#include <vector>

#include "picture_labels.h"

namespace moltra {

struct SvgPiece {
  int part = 0;    // index into SvgNest::parts: the colour
  PieceText text;  // the label's lines
  std::string title;  // shown on hover: the label's lines in one
  Outline outline;
};

struct SvgSheet {
  double width = 0, height = 0;  // job units
  std::string caption;           // "Sheet 1 of 3: 12 pieces, 51.7% used"
  int piece_count = 0;
  double utilisation = 0;  // 0 to 1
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
  std::string job;    // the job file as named on the command line
  std::string units;  // shown with the sheet sizes; may be empty
  bool strip = false;  // a strip of the benchmark format, whose sheets are its used length
  double sheet_width = 0, sheet_height = 0;  // named when no sheet is drawn
  std::vector<SvgSheet> sheets;
  std::vector<SvgPart> parts;  // every part of the job: the colours
  bool legend_all = true;      // else the legend shows only the parts with pieces here
  std::vector<SvgUnplaced> unplaced;
};

// The smallest label drawn, in pixels at the picture's own size.
inline constexpr double svg_smallest_label_px = 9;

std::string nest_svg(const SvgNest& nest);

// The picture of one sheet (from 0) of the nest, or of its unplaced
// pieces (sheet = sheets.size()), with the legend of the parts shown.
SvgNest sheet_picture(const SvgNest& nest, size_t sheet);

// "2440 x 1220 mm"
std::string size_text(double width, double height, const std::string& units);

// Escapes &, <, >, " and ' for XML text and attributes.
std::string xml_escape(const std::string& text);

}  // namespace moltra
