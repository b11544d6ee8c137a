// The nest picture: sheets in rows, unplaced pieces and legend, labels
// fitted inside their pieces at a size that stays readable.
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "numbers.h"

namespace moltra {

namespace {

// SVG coordinates get at most 4 decimals; the picture needs no more.
std::string num(double v) {
  std::string text = fixed_text(v, 4);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.size() == 2 && text[0] == '-' && text[1] == '0') return std::string(1, '0');
  return text;
}

struct Extent {
  double width = 0, height = 0;
};

Extent extent(const Outline& pts) {
  if (pts.empty()) return {};
  double x0 = std::numeric_limits<double>::max(), y0 = x0;
  double x1 = std::numeric_limits<double>::lowest(), y1 = x1;
  for (const auto& [x, y] : pts) {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  return {x1 - x0, y1 - y0};
}

struct Canvas {
  std::string body;
  double font = 1;          // base text size
  double min_label = 0;     // smallest label, in picture units
  std::vector<std::string> colours;
};

void text(Canvas& c, double x, double y, double size, const std::string& content,
          const char* anchor = "start", const std::string& extra = {}) {
  c.body += "    <text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) +
            "\" text-anchor=\"" + anchor + "\"" + extra + ">" + xml_escape(content) + "</text>\n";
}

// Draws one piece whose outline is in job units (y up), with the sheet's
// lower-left corner at (left, bottom) on the canvas.
void piece(Canvas& c, const SvgPiece& p, double left, double bottom, const std::string& stroke_extra) {
  const std::string& colour = c.colours[static_cast<size_t>(p.part)];
  std::string points;
  for (const auto& [x, y] : p.outline) {
    if (!points.empty()) points += ' ';
    points += num(left + x) + "," + num(bottom - y);
  }
  c.body += "    <polygon class=\"piece\" points=\"" + points + "\" fill=\"" + colour +
            "\" stroke=\"#222222\" stroke-width=\"" + num(c.font * 0.04) + "\"" + stroke_extra +
            "><title>" + xml_escape(p.title) + "</title></polygon>\n";
  LabelPlace place = place_label(label_choices(p.text), p.outline, c.font * 1.2, c.min_label);
  if (place.size <= 0) return;
  double x = left + place.x, y = bottom - place.y;
  std::string turn = place.upright ? " transform=\"rotate(-90 " + num(x) + " " + num(y) + ")\"" : "";
  // The text's x, y is the label's centre; each line is a tspan of its own.
  c.body += "    <text class=\"label\" x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" +
            num(place.size) + "\" text-anchor=\"middle\" dominant-baseline=\"central\" fill=\"" +
            text_colour_on(colour) + "\"" + turn + ">";
  std::vector<double> offsets = label_line_offsets(place.lines.size());
  for (size_t i = 0; i < place.lines.size(); ++i) {
    c.body += "<tspan x=\"" + num(x) + "\" y=\"" + num(y + offsets[i] * place.size) + "\"";
    if (i > 0) c.body += " font-size=\"" + num(place.size * label_detail_size) + "\"";
    c.body += ">" + xml_escape(place.lines[i]) + "</tspan>";
  }
  c.body += "</text>\n";
}

// The number of sheet columns that gives the picture the aspect nearest a
// landscape screen's (3 : 2).
size_t sheet_columns(size_t count, double cell_w, double cell_h, double gap) {
  size_t best = 1;
  double best_score = std::numeric_limits<double>::max();
  for (size_t cols = 1; cols <= count; ++cols) {
    size_t rows = (count + cols - 1) / cols;
    double w = static_cast<double>(cols) * (cell_w + gap) - gap;
    double h = static_cast<double>(rows) * (cell_h + gap) - gap;
    double score = std::fabs(std::log(w / h / 1.5));
    if (score < best_score - 1e-9) {
      best = cols;
      best_score = score;
    }
  }
  return best;
}

}  // namespace

std::string xml_escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default:
        // Control characters other than tab and line feed are not allowed in XML 1.0.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') out += '?';
        else out += c;
    }
  }
  return out;
}

std::string size_text(double width, double height, const std::string& units) {
  return shortest_text(width) + " x " + shortest_text(height) + (units.empty() ? "" : " " + units);
}

SvgNest sheet_picture(const SvgNest& nest, size_t sheet) {
  SvgNest one = nest;
  one.sheets.clear();
  one.unplaced.clear();
  one.legend_all = false;
  for (SvgPart& part : one.parts) part.placed = part.unplaced = 0;
  if (sheet < nest.sheets.size()) {
    one.sheets.push_back(nest.sheets[sheet]);
    for (const SvgPiece& p : nest.sheets[sheet].pieces) one.parts[static_cast<size_t>(p.part)].placed += 1;
  } else {
    one.unplaced = nest.unplaced;
    for (const SvgUnplaced& u : nest.unplaced) one.parts[static_cast<size_t>(u.piece.part)].unplaced += 1;
  }
  return one;
}

std::string nest_svg(const SvgNest& nest) {
  // Every length scales with the largest thing drawn, so that a nest of
  // millimetres and one of inches look alike.
  double span = 0, cell_w = 0, cell_h = 0;
  for (const SvgSheet& s : nest.sheets) {
    cell_w = std::max(cell_w, s.width);
    cell_h = std::max(cell_h, s.height);
  }
  span = std::max(cell_w, cell_h);
  for (const SvgUnplaced& u : nest.unplaced) {
    Extent e = extent(u.piece.outline);
    span = std::max({span, e.width, e.height});
  }
  if (!(span > 0)) span = 100;
  Canvas c;
  c.font = span * 0.03;
  c.colours = part_colours(nest.parts.size());
  double margin = c.font;
  double gap = c.font * 1.5;
  double caption = c.font * 2.6;  // the caption and size above each sheet

  // Sheets in rows, as many to a row as keep the picture's aspect near a
  // screen's.
  size_t cols = nest.sheets.empty() ? 1 : sheet_columns(nest.sheets.size(), cell_w, cell_h + caption, gap);
  size_t rows = (nest.sheets.size() + cols - 1) / cols;
  double grid_right = nest.sheets.empty() ? margin : margin + static_cast<double>(cols) * (cell_w + gap) - gap;
  double grid_bottom = nest.sheets.empty() ? margin
                                           : margin + static_cast<double>(rows) * (caption + cell_h + gap) - gap;

  // The pieces without a place, in a column beside the sheets.
  double column = nest.sheets.empty() ? margin : grid_right + gap;
  double right = grid_right, bottom = grid_bottom;
  std::vector<double> unplaced_top;
  double y = margin + caption;
  for (const SvgUnplaced& u : nest.unplaced) {
    Extent e = extent(u.piece.outline);
    y += c.font * 1.2;
    unplaced_top.push_back(y);
    right = std::max({right, column + e.width,
                      column + c.font * 0.8 * text_width_em(u.piece.text.name_copy + ": " + u.reason)});
    y += e.height + gap;
    bottom = std::max(bottom, y - gap);
  }
  right = std::max(right, margin + c.font * 12);

  // Shown 1600 pixels across (or down) in a browser, and larger when that
  // would draw a sheet less than 800 pixels across, so that the labels of
  // many sheets stay readable.
  double pixels = std::max(800 / span, 1600 / std::max(right + margin, bottom + margin));
  c.min_label = svg_smallest_label_px / pixels;

  std::string unit = nest.units.empty() ? "" : " " + nest.units;
  for (size_t i = 0; i < nest.sheets.size(); ++i) {
    const SvgSheet& sheet = nest.sheets[i];
    double x = margin + static_cast<double>(i % cols) * (cell_w + gap);
    double top = margin + static_cast<double>(i / cols) * (caption + cell_h + gap);
    c.body += "  <g id=\"sheet-" + std::to_string(i) + "\" class=\"sheet\">\n";
    text(c, x, top + c.font, c.font, sheet.caption);
    text(c, x, top + c.font * 2.1, c.font * 0.8, size_text(sheet.width, sheet.height, nest.units),
         "start", " fill=\"#555555\"");
    c.body += "    <rect x=\"" + num(x) + "\" y=\"" + num(top + caption) + "\" width=\"" +
              num(sheet.width) + "\" height=\"" + num(sheet.height) +
              "\" fill=\"#f4f1ea\" stroke=\"#333333\" stroke-width=\"" + num(c.font * 0.08) +
              "\"/>\n";
    for (const SvgPiece& p : sheet.pieces) piece(c, p, x, top + caption + sheet.height, {});
    c.body += "  </g>\n";
  }
  if (!nest.unplaced.empty()) {
    c.body += "  <g id=\"unplaced\" class=\"unplaced\">\n";
    text(c, column, margin + c.font, c.font,
         "Not placed: " + std::to_string(nest.unplaced.size()) +
             (nest.unplaced.size() == 1 ? " piece" : " pieces") +
             (nest.sheets.empty() ? " (sheet " + size_text(nest.sheet_width, nest.sheet_height, nest.units) + ")"
                                  : std::string()),
         "start", " fill=\"#b00020\"");
    for (size_t k = 0; k < nest.unplaced.size(); ++k) {
      const SvgUnplaced& u = nest.unplaced[k];
      Extent e = extent(u.piece.outline);
      text(c, column, unplaced_top[k] - c.font * 0.4, c.font * 0.8, u.piece.text.name_copy + ": " + u.reason,
           "start", " fill=\"#b00020\"");
      piece(c, u.piece, column, unplaced_top[k] + e.height, " stroke-dasharray=\"" + num(c.font * 0.3) + "\"");
    }
    c.body += "  </g>\n";
  }

  // The legend: a swatch and the name of every part type, in columns of
  // one width, as many as the picture holds.
  std::vector<size_t> shown;
  std::vector<std::string> entries;
  double entry_width = 0;
  for (size_t i = 0; i < nest.parts.size(); ++i) {
    const SvgPart& part = nest.parts[i];
    if (!nest.legend_all && part.placed == 0 && part.unplaced == 0) continue;
    std::string entry = part.name + " (" + std::to_string(part.placed) + " placed";
    if (part.unplaced > 0) entry += ", " + std::to_string(part.unplaced) + " not placed";
    entry += ")";
    shown.push_back(i);
    entries.push_back(entry);
    entry_width = std::max(entry_width, c.font * (1.4 + 0.8 * text_width_em(entry)) + c.font);
  }
  double legend_top = bottom + gap;
  double row = c.font * 1.4;
  auto legend_cols = static_cast<size_t>(std::max(1.0, std::floor((right - margin + c.font) / entry_width)));
  // A long legend widens the picture rather than make it a tall column.
  auto legend_width = [&](size_t n) {
    return std::max(right, margin + static_cast<double>(std::min(n, shown.size())) * entry_width - c.font) + margin;
  };
  auto legend_height = [&](size_t n) {
    return legend_top + static_cast<double>((shown.size() + n - 1) / n) * row + margin;
  };
  while (legend_cols < shown.size() && legend_width(legend_cols) < 0.75 * legend_height(legend_cols))
    ++legend_cols;
  c.body += "  <g id=\"legend\" class=\"legend\">\n";
  for (size_t k = 0; k < shown.size(); ++k) {
    double lx = margin + static_cast<double>(k % legend_cols) * entry_width;
    double ly = legend_top + static_cast<double>(k / legend_cols) * row;
    c.body += "    <rect x=\"" + num(lx) + "\" y=\"" + num(ly) + "\" width=\"" + num(c.font) +
              "\" height=\"" + num(c.font) + "\" fill=\"" + c.colours[shown[k]] +
              "\" stroke=\"#222222\" stroke-width=\"" + num(c.font * 0.04) + "\"/>\n";
    text(c, lx + c.font * 1.4, ly + c.font * 0.85, c.font * 0.8, entries[k]);
  }
  c.body += "  </g>\n";
  double total_width = legend_width(legend_cols), total_height = legend_height(legend_cols);

  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         num(std::round(total_width * pixels)) + "\" height=\"" +
         num(std::round(total_height * pixels)) + "\" viewBox=\"0 0 " + num(total_width) + " " +
         num(total_height) + "\" font-family=\"DejaVu Sans, sans-serif\">\n";
  svg += "  <title>" + xml_escape(nest.title) + "</title>\n";
  svg += "  <rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  svg += c.body;
  svg += "</svg>\n";
  return svg;
}

}  // namespace moltra
