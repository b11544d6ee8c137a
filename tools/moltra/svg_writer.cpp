#include "svg_writer.h"

#include <algorithm>

#include "numbers.h"

namespace moltra {

namespace {

const char* const palette[] = {"#4e79a7", "#f28e2b", "#59a14f", "#e15759", "#76b7b2", "#edc948",
                               "#b07aa1", "#ff9da7", "#9c755f", "#bab0ac", "#86bcb6", "#d37295"};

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

std::string nest_svg(const std::string& title, const std::vector<SvgSheet>& sheets) {
  double width = 0, span = 0;
  for (const SvgSheet& s : sheets) {
    width = std::max(width, s.width);
    span = std::max(span, std::max(s.width, s.height));
  }
  if (span <= 0) span = 100;
  double margin = span * 0.03;
  double font = span * 0.025;
  double gap = margin + font * 1.6;

  std::string body;
  double top = margin;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const SvgSheet& sheet = sheets[i];
    double caption_y = top + font;
    double sheet_top = top + font * 1.6;
    auto px = [&](double x) { return num(margin + x); };
    auto py = [&](double y) { return num(sheet_top + sheet.height - y); };  // y up on the sheet
    body += "  <g id=\"sheet-" + std::to_string(i) + "\" class=\"sheet\">\n";
    body += "    <text x=\"" + num(margin) + "\" y=\"" + num(caption_y) + "\" font-size=\"" +
            num(font) + "\" font-family=\"sans-serif\">" + xml_escape(sheet.caption) + "</text>\n";
    body += "    <rect x=\"" + num(margin) + "\" y=\"" + num(sheet_top) + "\" width=\"" +
            num(sheet.width) + "\" height=\"" + num(sheet.height) +
            "\" fill=\"#f4f1ea\" stroke=\"#333333\" stroke-width=\"" + num(span * 0.002) + "\"/>\n";
    for (const SvgPiece& piece : sheet.pieces) {
      std::string points;
      for (const auto& [x, y] : piece.outline) {
        if (!points.empty()) points += ' ';
        points += px(x) + "," + py(y);
      }
      const char* colour = palette[static_cast<size_t>(piece.part) % std::size(palette)];
      body += "    <polygon points=\"" + points + "\" fill=\"" + colour +
              "\" fill-opacity=\"0.8\" stroke=\"#222222\" stroke-width=\"" + num(span * 0.001) +
              "\"><title>" + xml_escape(piece.label) + "</title></polygon>\n";
    }
    body += "  </g>\n";
    top = sheet_top + sheet.height + gap;
  }
  double total_width = width + 2 * margin;
  double total_height = top - gap + margin;
  if (sheets.empty()) total_height = 2 * margin;
  std::string svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  svg += "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"" +
         num(total_width) + "\" height=\"" + num(total_height) + "\" viewBox=\"0 0 " +
         num(total_width) + " " + num(total_height) + "\">\n";
  svg += "  <title>" + xml_escape(title) + "</title>\n";
  svg += body;
  svg += "</svg>\n";
  return svg;
}

}  // namespace moltra
