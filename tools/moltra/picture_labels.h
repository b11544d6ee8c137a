// What the nest pictures (SVG and PDF) share: the part colours, the text
// colour that reads on each, the width of a text in the pictures' face
// (DejaVu Sans), and the placing of a piece's label inside its outline.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace moltra {

using Outline = std::vector<std::pair<double, double>>;  // job units, y up

// The fill colours of `count` parts ("#rrggbb"), no two the same. Their
// lightness runs through three levels, so that parts next to each other
// in the job differ by at least `palette_lightness_step` on the CIE L*
// scale (0 black, 100 white) and stay apart in greyscale; the hues turn by
// the golden angle from one part to the next.
std::vector<std::string> part_colours(size_t count);
inline constexpr double palette_lightness_step = 20;

// CIE L* of an "#rrggbb" colour.
double colour_lightness(const std::string& colour);

// The colour of text drawn on a fill: white on the dark level, near-black
// on the others.
std::string text_colour_on(const std::string& fill);

// Width of a one-line text in em in DejaVu Sans (advance widths of its
// ASCII glyphs; other characters count as an average glyph).
double text_width_em(const std::string& text);

// A label of one or more lines; the first line at the label's size, the
// others at `detail_size` of it, lines `line_height` apart (in em of their
// own size).
inline constexpr double label_detail_size = 0.8;
inline constexpr double label_line_height = 1.2;

// Where a label goes: its centre, its size (of the first line), whether it
// runs upwards (a quarter turn, for tall narrow pieces), and its lines.
struct LabelPlace {
  double x = 0, y = 0, size = 0;
  bool upright = false;
  std::vector<std::string> lines;
};

// Offsets of the lines' centres from the label's centre, downwards, in
// units of the label's size.
std::vector<double> label_line_offsets(size_t lines);

// Places the first of `choices` (most detail first) that fits inside the
// outline with every line at `smallest` or more, as large as fits up to
// `largest`; a choice with more detail is passed over for one that fits
// more than twice as large. Returns size 0 when none fits at `smallest`.
LabelPlace place_label(const std::vector<std::vector<std::string>>& choices, const Outline& poly,
                       double largest, double smallest);

// The label choices of a piece, most detail first: name and copy; the
// part's size and the rotation; its id.
struct PieceText {
  std::string name_copy;  // "side panel #0"
  std::string size;       // "800 x 400 mm"
  std::string turn;       // "turned 90, mirrored", or empty
  std::string id;         // "id D-12", or empty
};
std::vector<std::vector<std::string>> label_choices(const PieceText& text);

}  // namespace moltra
