// The nest picture: layout of sheets, unplaced pieces and legend, labels
// placed and sized inside their pieces, and the part colours.
#include "svg_writer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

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

struct Box {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

Box bounds(const Outline& pts) {
  Box b{std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
        std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest()};
  for (const auto& [x, y] : pts) {
    b.x0 = std::min(b.x0, x);
    b.y0 = std::min(b.y0, y);
    b.x1 = std::max(b.x1, x);
    b.y1 = std::max(b.y1, y);
  }
  if (pts.empty()) b = Box{};
  return b;
}

bool inside(double x, double y, const Outline& poly) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    auto [xi, yi] = poly[i];
    auto [xj, yj] = poly[j];
    if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) in = !in;
  }
  return in;
}

double edge_distance(double x, double y, const Outline& poly) {
  double best = std::numeric_limits<double>::max();
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    auto [x1, y1] = poly[j];
    auto [x2, y2] = poly[i];
    double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? std::clamp(((x - x1) * dx + (y - y1) * dy) / len2, 0.0, 1.0) : 0.0;
    best = std::min(best, std::hypot(x1 + t * dx - x, y1 + t * dy - y));
  }
  return best;
}

// Whether the segment a-b meets the open box (x0, y0)-(x1, y1).
bool segment_meets_box(std::pair<double, double> a, std::pair<double, double> b, const Box& box) {
  double t0 = 0, t1 = 1;
  double dx = b.first - a.first, dy = b.second - a.second;
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.first - box.x0, box.x1 - a.first, a.second - box.y0, box.y1 - a.second};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] <= 0) return false;
      continue;
    }
    double t = q[i] / p[i];
    if (p[i] < 0) t0 = std::max(t0, t);
    else t1 = std::min(t1, t);
    if (t0 >= t1) return false;
  }
  return true;
}

// Whether the box lies inside the outline: its centre is inside and no
// edge of the outline enters it.
bool box_inside(const Box& box, const Outline& poly) {
  if (!inside((box.x0 + box.x1) / 2, (box.y0 + box.y1) / 2, poly)) return false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++)
    if (segment_meets_box(poly[j], poly[i], box)) return false;
  return true;
}

// Rough width of a text in em for a sans-serif face.
double text_width_em(const std::string& text) { return 0.6 * static_cast<double>(text.size()); }

// Where a one-line label goes: its centre, its font size and whether it
// runs upwards (a quarter turn, for tall narrow pieces).
struct LabelPlace {
  double x = 0, y = 0, size = 0;
  bool upright = false;
};

// The largest label that fits inside the outline, tried across and
// upwards at the points of a grid that lie deepest inside it.
LabelPlace place_label(const std::string& label, const Outline& poly, double largest) {
  LabelPlace best;
  if (poly.size() < 3) return best;
  Box b = bounds(poly);
  struct Candidate {
    double x, y, room;
  };
  std::vector<Candidate> candidates;
  int steps = poly.size() > 200 ? 8 : 16;
  for (int i = 0; i <= steps; ++i) {
    for (int j = 0; j <= steps; ++j) {
      // The centre itself is one of the points (i = j = steps / 2).
      double x = b.x0 + (b.x1 - b.x0) * i / steps;
      double y = b.y0 + (b.y1 - b.y0) * j / steps;
      if (inside(x, y, poly)) candidates.push_back({x, y, edge_distance(x, y, poly)});
    }
  }
  // The deepest points first; on a tie the one nearest the middle.
  double cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
  std::sort(candidates.begin(), candidates.end(), [&](const Candidate& l, const Candidate& r) {
    if (l.room != r.room) return l.room > r.room;
    return std::hypot(l.x - cx, l.y - cy) < std::hypot(r.x - cx, r.y - cy);
  });
  if (candidates.size() > 8) candidates.resize(8);
  double w_em = text_width_em(label);
  for (const Candidate& c : candidates) {
    for (bool upright : {false, true}) {
      auto fits = [&](double size) {
        double half_w = (upright ? 1.0 : w_em) * size / 2 * 1.08;
        double half_h = (upright ? w_em : 1.0) * size / 2 * 1.08;
        return box_inside({c.x - half_w, c.y - half_h, c.x + half_w, c.y + half_h}, poly);
      };
      double lo = 0, hi = largest;
      if (fits(hi)) {
        lo = hi;
      } else {
        for (int k = 0; k < 14; ++k) {
          double mid = (lo + hi) / 2;
          (fits(mid) ? lo : hi) = mid;
        }
      }
      // Across is easier to read: upwards only when clearly larger.
      if (lo > best.size * (upright ? 1.25 : 1.0)) best = {c.x, c.y, lo, upright};
    }
  }
  return best;
}

std::string hex_colour(double h, double s, double l) {
  // HSL to RGB, h in degrees.
  double c = (1 - std::fabs(2 * l - 1)) * s;
  double hp = h / 60.0;
  double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
  double r = 0, g = 0, b = 0;
  if (hp < 1) { r = c; g = x; }
  else if (hp < 2) { r = x; g = c; }
  else if (hp < 3) { g = c; b = x; }
  else if (hp < 4) { g = x; b = c; }
  else if (hp < 5) { r = x; b = c; }
  else { r = c; b = x; }
  double m = l - c / 2;
  const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (double v : {r + m, g + m, b + m}) {
    int byte = std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255);
    out += digits[byte / 16];
    out += digits[byte % 16];
  }
  return out;
}

struct Canvas {
  std::string body;
  double font = 1;  // base text size
};

void text(Canvas& c, double x, double y, double size, const std::string& content,
          const char* anchor = "start", const char* extra = "") {
  c.body += "    <text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + num(size) +
            "\" text-anchor=\"" + anchor + "\"" + extra + ">" + xml_escape(content) + "</text>\n";
}

// Draws one piece whose outline is in job units (y up), with the sheet's
// lower-left corner at (left, bottom) on the canvas.
void piece(Canvas& c, const SvgPiece& p, const std::string& colour, double left, double bottom,
           double min_label, const std::string& stroke_extra) {
  std::string points;
  for (const auto& [x, y] : p.outline) {
    if (!points.empty()) points += ' ';
    points += num(left + x) + "," + num(bottom - y);
  }
  c.body += "    <polygon class=\"piece\" points=\"" + points + "\" fill=\"" + colour +
            "\" stroke=\"#222222\" stroke-width=\"" + num(c.font * 0.04) + "\"" + stroke_extra +
            "><title>" + xml_escape(p.title) + "</title></polygon>\n";
  LabelPlace place = place_label(p.label, p.outline, c.font * 1.2);
  if (place.size >= min_label) {
    double x = left + place.x, y = bottom - place.y;
    std::string turn = place.upright ? " transform=\"rotate(-90 " + num(x) + " " + num(y) + ")\"" : "";
    text(c, x, y, place.size, p.label, "middle",
         (" class=\"label\" dominant-baseline=\"central\" fill=\"#111111\"" + turn).c_str());
  }
}

}  // namespace

std::vector<std::string> part_colours(size_t count) {
  // Golden-angle steps keep neighbouring parts far apart in hue; three
  // lightness levels triple the colours that stay apart. Steps of 233 (a
  // Fibonacci number) come back to almost the same hue, so a colour taken
  // already is made a little darker until it is new.
  static const double lightness[3] = {0.62, 0.48, 0.74};
  std::vector<std::string> colours;
  std::set<std::string> taken;
  for (size_t i = 0; i < count; ++i) {
    double hue = std::fmod(static_cast<double>(i) * 137.50776405003785, 360.0);
    double l = lightness[(i / 3) % 3];
    std::string colour = hex_colour(hue, 0.62, l);
    for (int nudge = 1; taken.count(colour) != 0; ++nudge)
      colour = hex_colour(hue, 0.62, std::fmod(l - 0.004 * nudge + 1.0, 1.0));
    taken.insert(colour);
    colours.push_back(colour);
  }
  return colours;
}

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

std::string nest_svg(const SvgNest& nest) {
  // Every length scales with the largest thing drawn, so that a nest of
  // millimetres and one of inches look alike.
  double span = 0;
  for (const SvgSheet& s : nest.sheets) span = std::max({span, s.width, s.height});
  for (const SvgUnplaced& u : nest.unplaced) {
    Box b = bounds(u.piece.outline);
    span = std::max({span, b.x1 - b.x0, b.y1 - b.y0});
  }
  if (!(span > 0)) span = 100;
  Canvas c;
  c.font = span * 0.03;
  std::vector<std::string> colours = part_colours(nest.parts.size());
  double margin = c.font;
  double gap = c.font * 1.5;
  double min_label = c.font * 0.15;
  std::string unit = nest.units.empty() ? "" : " " + nest.units;

  // Sheets side by side, each with its caption and size above it.
  double x = margin, tallest = 0;
  double sheet_top = margin + c.font * 2.6;
  for (size_t i = 0; i < nest.sheets.size(); ++i) {
    const SvgSheet& sheet = nest.sheets[i];
    c.body += "  <g id=\"sheet-" + std::to_string(i) + "\" class=\"sheet\">\n";
    text(c, x, margin + c.font, c.font, sheet.caption);
    text(c, x, margin + c.font * 2.1, c.font * 0.8,
         shortest_text(sheet.width) + " x " + shortest_text(sheet.height) + unit, "start",
         " fill=\"#555555\"");
    c.body += "    <rect x=\"" + num(x) + "\" y=\"" + num(sheet_top) + "\" width=\"" +
              num(sheet.width) + "\" height=\"" + num(sheet.height) +
              "\" fill=\"#f4f1ea\" stroke=\"#333333\" stroke-width=\"" + num(c.font * 0.08) +
              "\"/>\n";
    for (const SvgPiece& p : sheet.pieces)
      piece(c, p, colours[static_cast<size_t>(p.part)], x, sheet_top + sheet.height, min_label, {});
    c.body += "  </g>\n";
    x += sheet.width + gap;
    tallest = std::max(tallest, sheet.height);
  }

  // The pieces without a place, in a column beside the sheets.
  double right = nest.sheets.empty() ? margin : x - gap;
  if (!nest.unplaced.empty()) {
    double column = nest.sheets.empty() ? margin : x;
    c.body += "  <g id=\"unplaced\" class=\"unplaced\">\n";
    text(c, column, margin + c.font, c.font,
         "Not placed: " + std::to_string(nest.unplaced.size()) +
             (nest.unplaced.size() == 1 ? " piece" : " pieces") +
             (nest.sheets.empty() ? " (sheet " + shortest_text(nest.sheet_width) + " x " +
                                        shortest_text(nest.sheet_height) + unit + ")"
                                  : std::string()),
         "start", " fill=\"#b00020\"");
    double y = sheet_top;
    for (const SvgUnplaced& u : nest.unplaced) {
      Box b = bounds(u.piece.outline);
      text(c, column, y + c.font * 0.8, c.font * 0.8, u.piece.label + ": " + u.reason, "start",
           " fill=\"#b00020\"");
      y += c.font * 1.2;
      SvgPiece shifted = u.piece;
      for (auto& [px, py] : shifted.outline) {
        px -= b.x0;
        py -= b.y0;
      }
      piece(c, shifted, colours[static_cast<size_t>(shifted.part)], column, y + (b.y1 - b.y0), min_label,
            " stroke-dasharray=\"" + num(c.font * 0.3) + "\"");
      right = std::max({right, column + (b.x1 - b.x0),
                        column + c.font * 0.8 * text_width_em(u.piece.label + ": " + u.reason)});
      y += (b.y1 - b.y0) + gap;
    }
    tallest = std::max(tallest, y - gap - sheet_top);
    c.body += "  </g>\n";
  }
  right = std::max(right, margin + c.font * 12);

  // The legend: a swatch and the name of every part type, in rows.
  double legend_top = sheet_top + tallest + gap;
  double lx = margin, ly = legend_top;
  double row = c.font * 1.4;
  c.body += "  <g id=\"legend\" class=\"legend\">\n";
  for (size_t i = 0; i < nest.parts.size(); ++i) {
    const SvgPart& part = nest.parts[i];
    std::string entry = part.name + " (" + std::to_string(part.placed) + " placed";
    if (part.unplaced > 0) entry += ", " + std::to_string(part.unplaced) + " not placed";
    entry += ")";
    double width = c.font * (1.4 + 0.8 * text_width_em(entry)) + c.font;
    if (lx > margin && lx + width > right) {
      lx = margin;
      ly += row;
    }
    c.body += "    <rect x=\"" + num(lx) + "\" y=\"" + num(ly) + "\" width=\"" + num(c.font) +
              "\" height=\"" + num(c.font) + "\" fill=\"" + colours[i] +
              "\" stroke=\"#222222\" stroke-width=\"" + num(c.font * 0.04) + "\"/>\n";
    text(c, lx + c.font * 1.4, ly + c.font * 0.85, c.font * 0.8, entry);
    lx += width;
  }
  c.body += "  </g>\n";
  double total_width = right + margin;
  double total_height = ly + (nest.parts.empty() ? 0 : row) + margin;

  // Shown 1600 pixels across (or down, for a tall nest) in a browser.
  double pixels = 1600 / std::max(total_width, total_height);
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
