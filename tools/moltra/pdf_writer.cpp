// The PDF of a nest, drawn with cairo's PDF surface into memory; without
// cairo the tool still builds and says that it cannot write PDF.
#include "pdf_writer.h"

#include <algorithm>
#include <cmath>

#include "cli_error.h"
#include "numbers.h"

#if MOLTRA_HAVE_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#endif

namespace moltra {

#if MOLTRA_HAVE_CAIRO

namespace {

// A4 landscape, in points.
constexpr double page_w = 842, page_h = 595, edge = 28;
constexpr double block_h = 46;      // the title block
constexpr double legend_row = 13;   // a row of the legend
constexpr double smallest_label_pt = 4.5;

void set_colour(cairo_t* cr, const std::string& hex) {
  auto byte = [&](size_t at) { return std::stoi(hex.substr(at, 2), nullptr, 16) / 255.0; };
  if (hex.size() == 7) cairo_set_source_rgb(cr, byte(1), byte(3), byte(5));
}

// Text with its left end (or its centre) at x and its em box centred on y.
void show(cairo_t* cr, double x, double y, double size, const std::string& text, bool centred = false) {
  cairo_set_font_size(cr, size);
  double w = text_width_em(text) * size;
  cairo_move_to(cr, centred ? x - w / 2 : x, y + size * (0.929 - 0.236) / 2);
  cairo_show_text(cr, text.c_str());
}

// The largest size up to `size` at which the text is at most `width` wide.
double fitting(const std::string& text, double size, double width) {
  double em = text_width_em(text);
  return em > 0 ? std::min(size, width / em) : size;
}

void draw_piece(cairo_t* cr, const SvgPiece& p, const std::string& colour, double k, double left,
                double bottom) {
  if (p.outline.empty()) return;
  cairo_new_path(cr);
  for (const auto& [x, y] : p.outline) cairo_line_to(cr, left + x * k, bottom - y * k);
  cairo_close_path(cr);
  set_colour(cr, colour);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.13, 0.13, 0.13);
  cairo_set_line_width(cr, 0.4);
  cairo_stroke(cr);
  LabelPlace place = place_label(label_choices(p.text), p.outline, 18 / k, smallest_label_pt / k);
  if (place.size <= 0) return;
  cairo_save(cr);
  cairo_translate(cr, left + place.x * k, bottom - place.y * k);
  if (place.upright) cairo_rotate(cr, -M_PI / 2);
  set_colour(cr, text_colour_on(colour));
  std::vector<double> offsets = label_line_offsets(place.lines.size());
  double size = place.size * k;
  for (size_t i = 0; i < place.lines.size(); ++i)
    show(cr, 0, offsets[i] * size, i == 0 ? size : size * label_detail_size, place.lines[i], true);
  cairo_restore(cr);
}

// One cell of the title block: its name small above its value.
void cell(cairo_t* cr, double x, double y, double w, const std::string& name, const std::string& value) {
  cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
  cairo_set_line_width(cr, 0.6);
  cairo_rectangle(cr, x, y, w, block_h);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.4, 0.4, 0.4);
  show(cr, x + 4, y + 9, 6.5, name);
  cairo_set_source_rgb(cr, 0, 0, 0);
  show(cr, x + 4, y + 28, fitting(value, 11, w - 8), value);
}

cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool pdf_available() { return true; }

std::string nest_pdf(const SvgNest& nest, const std::string& date) {
  std::string out;
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &out, page_w, page_h);
#if CAIRO_VERSION >= CAIRO_VERSION_ENCODE(1, 16, 0)
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, nest.title.c_str());
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "moltra");
  cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATE_DATE, (date + "T00:00:00").c_str());
#endif
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  std::vector<std::string> colours = part_colours(nest.parts.size());
  const size_t pages = std::max<size_t>(nest.sheets.size(), 1);
  const std::string kind = nest.strip ? "strip (length used)" : "sheet";
  for (size_t s = 0; s < pages; ++s) {
    const SvgSheet* sheet = s < nest.sheets.size() ? &nest.sheets[s] : nullptr;
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);

    // The title block along the foot of the page.
    const double block_y = page_h - edge - block_h, block_w = page_w - 2 * edge;
    const double widths[7] = {0.30, 0.10, 0.11, 0.17, 0.08, 0.11, 0.13};
    const std::string names[7] = {"Job", "Sheet", "Kind", "Size", "Pieces", "Utilisation", "Date"};
    const std::string values[7] = {
        nest.job,
        sheet ? std::to_string(s + 1) + " of " + std::to_string(nest.sheets.size()) : "none",
        kind,
        sheet ? size_text(sheet->width, sheet->height, nest.units)
              : size_text(nest.sheet_width, nest.sheet_height, nest.units),
        sheet ? std::to_string(sheet->piece_count) : "0",
        sheet ? fixed_text(sheet->utilisation * 100, 1) + "%" : "-",
        date};
    double x = edge;
    for (int k = 0; k < 7; ++k) {
      cell(cr, x, block_y, widths[k] * block_w, names[k], values[k]);
      x += widths[k] * block_w;
    }

    // The legend of the parts on this sheet, in columns, above the block.
    std::vector<int> counts(nest.parts.size(), 0);
    if (sheet)
      for (const SvgPiece& p : sheet->pieces) counts[static_cast<size_t>(p.part)] += 1;
    std::vector<std::string> lines;
    std::vector<size_t> line_part;
    for (size_t i = 0; i < nest.parts.size(); ++i) {
      if (counts[i] == 0) continue;
      lines.push_back(nest.parts[i].name + " (" + std::to_string(counts[i]) + ")");
      line_part.push_back(i);
    }
    const double col_w = 132, gap = 8;
    const auto cols = static_cast<size_t>(block_w / col_w);
    size_t rows = std::min<size_t>((lines.size() + cols - 1) / cols, 3);
    size_t room = rows * cols;
    double legend_y = block_y - gap - static_cast<double>(rows) * legend_row;
    for (size_t k = 0; k < lines.size() && k < room; ++k) {
      double lx = edge + static_cast<double>(k % cols) * col_w;
      double ly = legend_y + static_cast<double>(k / cols) * legend_row;
      std::string text = lines[k];
      if (k + 1 == room && lines.size() > room)
        text = "and " + std::to_string(lines.size() - room + 1) + " more part types";
      else {
        set_colour(cr, colours[line_part[k]]);
        cairo_rectangle(cr, lx, ly + 2, 9, 9);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.13, 0.13, 0.13);
        cairo_set_line_width(cr, 0.4);
        cairo_stroke(cr);
      }
      cairo_set_source_rgb(cr, 0, 0, 0);
      show(cr, lx + 13, ly + 6.5, fitting(text, 8, col_w - 17), text);
    }

    // The sheet to scale in the rest of the page.
    const double area_top = edge, area_h = legend_y - gap - edge;
    if (sheet && sheet->width > 0 && sheet->height > 0) {
      double k = std::min(block_w / sheet->width, area_h / sheet->height);
      double left = edge + (block_w - sheet->width * k) / 2;
      double top = area_top + (area_h - sheet->height * k) / 2;
      cairo_rectangle(cr, left, top, sheet->width * k, sheet->height * k);
      cairo_set_source_rgb(cr, 0xf4 / 255.0, 0xf1 / 255.0, 0xea / 255.0);
      cairo_fill_preserve(cr);
      cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
      cairo_set_line_width(cr, 0.8);
      cairo_stroke(cr);
      for (const SvgPiece& p : sheet->pieces)
        draw_piece(cr, p, colours[static_cast<size_t>(p.part)], k, left, top + sheet->height * k);
    } else {
      cairo_set_source_rgb(cr, 0.69, 0, 0.125);
      show(cr, edge, area_top + 10, 12, "No sheet used: " + std::to_string(nest.unplaced.size()) +
                                            (nest.unplaced.size() == 1 ? " piece" : " pieces") +
                                            " found no place");
      double ly = area_top + 30;
      for (const SvgUnplaced& u : nest.unplaced) {
        if (ly > area_top + area_h) break;
        show(cr, edge, ly, 9, u.piece.text.name_copy + ": " + u.reason);
        ly += 12;
      }
    }
    if (sheet && !nest.unplaced.empty()) {
      cairo_set_source_rgb(cr, 0.69, 0, 0.125);
      show(cr, edge, edge - 12, 8, "Not placed in this nest: " + std::to_string(nest.unplaced.size()) +
                                       (nest.unplaced.size() == 1 ? " piece" : " pieces"));
    }
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_status_t status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  // The font caches that cairo and fontconfig keep for the process: the
  // document is done, so they go too (the tool draws one PDF a run).
  cairo_debug_reset_static_data();
  FcFini();
  if (status != CAIRO_STATUS_SUCCESS)
    throw CliError(exit_bad_input, std::string("cannot draw the PDF: ") + cairo_status_to_string(status));
  return out;
}

#else

bool pdf_available() { return false; }

std::string nest_pdf(const SvgNest&, const std::string&) {
  throw CliError(exit_usage, "nest: --pdf is not available: this moltra was built without cairo");
}

#endif

}  // namespace moltra
