// Part colours chosen in CIE L*a*b* (lightness first, then hue), text
// widths from DejaVu Sans's advance widths, and labels fitted inside
// piece outlines.
#include "picture_labels.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <set>

namespace moltra {

namespace {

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

// sRGB channel (0..1) from linear light and back.
double gamma_encode(double v) {
  return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}
double gamma_decode(double v) {
  return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

// CIE L*a*b* (D65) to linear sRGB.
std::array<double, 3> lab_to_linear(double l, double a, double b) {
  auto f_inv = [](double t) { return t > 6.0 / 29 ? t * t * t : 3 * (6.0 / 29) * (6.0 / 29) * (t - 4.0 / 29); };
  double fy = (l + 16) / 116, fx = fy + a / 500, fz = fy - b / 200;
  double x = 0.95047 * f_inv(fx), y = f_inv(fy), z = 1.08883 * f_inv(fz);
  return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
          -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
          0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

// The colour of lightness l and hue h (degrees) with as much chroma as
// sRGB holds, up to `chroma`.
std::string lch_colour(double l, double chroma, double h) {
  double rad = h * 3.14159265358979323846 / 180;
  auto in_gamut = [&](double c) {
    auto rgb = lab_to_linear(l, c * std::cos(rad), c * std::sin(rad));
    return std::all_of(rgb.begin(), rgb.end(), [](double v) { return v >= 0 && v <= 1; });
  };
  double lo = 0, hi = chroma;
  if (!in_gamut(hi)) {
    for (int k = 0; k < 30; ++k) {
      double mid = (lo + hi) / 2;
      (in_gamut(mid) ? lo : hi) = mid;
    }
    hi = lo;
  }
  auto rgb = lab_to_linear(l, hi * std::cos(rad), hi * std::sin(rad));
  const char* digits = "0123456789abcdef";
  std::string out = "#";
  for (double v : rgb) {
    int byte = std::clamp(static_cast<int>(std::lround(gamma_encode(std::clamp(v, 0.0, 1.0)) * 255)), 0, 255);
    out += digits[byte / 16];
    out += digits[byte % 16];
  }
  return out;
}

// Advance widths of DejaVu Sans, in thousandths of an em, for ' ' to '~'.
constexpr std::array<short, 95> advance = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337, 636, 636, 636,
    636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531, 1000, 684, 686, 698, 770, 632,
    575, 775, 752, 295, 295, 656, 557, 863, 748, 787, 603, 787, 695, 635, 611, 732, 684, 989, 685,
    611, 685, 390, 337, 390, 838, 500, 500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579,
    278, 974, 634, 612, 635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838};

}  // namespace

std::vector<std::string> part_colours(size_t count) {
  // Three lightness levels, each 20 or more from the other two, so that
  // neighbours always differ by a level; the darkest carries white text.
  static const double lightness[3] = {46, 88, 67};
  std::vector<std::string> colours;
  std::set<std::string> taken;
  for (size_t i = 0; i < count; ++i) {
    double hue = std::fmod(30.0 + static_cast<double>(i) * 137.50776405003785, 360.0);
    double l = lightness[i % 3];
    std::string colour = lch_colour(l, 55, hue);
    // Steps of the golden angle come back near a hue already taken (after
    // 233 steps); a colour taken already turns on by a degree until new.
    for (int nudge = 1; taken.count(colour) != 0; ++nudge) colour = lch_colour(l, 55, hue + nudge);
    taken.insert(colour);
    colours.push_back(colour);
  }
  return colours;
}

double colour_lightness(const std::string& colour) {
  if (colour.size() != 7 || colour[0] != '#') return 0;
  double channel[3];
  for (int k = 0; k < 3; ++k)
    channel[k] = gamma_decode((hex_digit(colour[1 + 2 * k]) * 16 + hex_digit(colour[2 + 2 * k])) / 255.0);
  double y = 0.2126729 * channel[0] + 0.7151522 * channel[1] + 0.0721750 * channel[2];
  return y > 216.0 / 24389 ? 116 * std::cbrt(y) - 16 : y * 24389.0 / 27;
}

std::string text_colour_on(const std::string& fill) {
  return colour_lightness(fill) < 56 ? "#ffffff" : "#111111";
}

double text_width_em(const std::string& text) {
  double width = 0;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127) width += advance[byte - 32] / 1000.0;
    else if ((byte & 0xc0) != 0x80) width += 0.6;  // the first byte of a UTF-8 character
  }
  return width;
}

std::vector<double> label_line_offsets(size_t lines) {
  std::vector<double> offsets;
  double height = 0;
  for (size_t i = 0; i < lines; ++i) height += (i == 0 ? 1.0 : label_detail_size) * label_line_height;
  double top = -height / 2;
  for (size_t i = 0; i < lines; ++i) {
    double line = (i == 0 ? 1.0 : label_detail_size) * label_line_height;
    offsets.push_back(top + line / 2);
    top += line;
  }
  return offsets;
}

LabelPlace place_label(const std::vector<std::vector<std::string>>& choices, const Outline& poly,
                       double largest, double smallest) {
  LabelPlace none;
  if (poly.size() < 3 || choices.empty()) return none;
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

  std::vector<LabelPlace> fitted;
  for (const std::vector<std::string>& lines : choices) {
    // The block's width and height in em of the first line.
    double w_em = 0, h_em = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
      double rel = i == 0 ? 1.0 : label_detail_size;
      w_em = std::max(w_em, rel * text_width_em(lines[i]));
      h_em += rel * label_line_height;
    }
    LabelPlace best;
    best.lines = lines;
    const double needed = smallest / (lines.size() > 1 ? label_detail_size : 1.0);
    for (size_t k = 0; k < candidates.size(); ++k) {
      const Candidate& c = candidates[k];
      for (bool upright : {false, true}) {
        auto fits = [&](double size) {
          double half_w = (upright ? h_em : w_em) * size / 2 * 1.06;
          double half_h = (upright ? w_em : h_em) * size / 2 * 1.06;
          return box_inside({c.x - half_w, c.y - half_h, c.x + half_w, c.y + half_h}, poly);
        };
        // The deepest points are tried in full; the others (where a wide
        // label may fit in a corner that the deepest point leaves no room
        // for) only when nothing fits yet at the smallest size.
        if (k >= 8 && (best.size >= needed || !fits(needed))) continue;
        double lo = 0, hi = largest;
        if (fits(hi)) {
          lo = hi;
        } else {
          for (int step = 0; step < 14; ++step) {
            double mid = (lo + hi) / 2;
            (fits(mid) ? lo : hi) = mid;
          }
        }
        // Across is easier to read: upwards only when clearly larger.
        if (lo > best.size * (upright ? 1.25 : 1.0)) {
          best.x = c.x;
          best.y = c.y;
          best.size = lo;
          best.upright = upright;
        }
      }
    }
    fitted.push_back(std::move(best));
  }
  double largest_fit = 0;
  for (const LabelPlace& p : fitted) largest_fit = std::max(largest_fit, p.size);
  for (const LabelPlace& p : fitted)
    if (p.size * (p.lines.size() > 1 ? label_detail_size : 1.0) >= smallest && p.size * 2 >= largest_fit)
      return p;
  return none;
}

std::vector<std::vector<std::string>> label_choices(const PieceText& text) {
  std::vector<std::vector<std::string>> choices;
  auto with = [](std::vector<std::string> lines, const std::string& line) {
    if (!line.empty()) lines.push_back(line);
    return lines;
  };
  const std::string& nc = text.name_copy;
  const bool turned = !text.turn.empty();
  std::string size_turn = turned ? text.size + ", " + text.turn : text.size;
  if (!text.id.empty()) {
    choices.push_back(with(with({nc, text.size}, text.turn), text.id));
    if (turned) choices.push_back({nc, size_turn, text.id});
  }
  choices.push_back(with({nc, text.size}, text.turn));
  if (turned) {
    choices.push_back({nc, size_turn});
    choices.push_back({nc, text.turn});
    choices.push_back({nc + ", " + text.turn});
  } else {
    choices.push_back({nc});
  }
  return choices;
}

}  // namespace moltra
