// Grows the outlines of a nest context by half the spacing and shrinks its
// sheet by the margin, so that packing keeps parts and sheet edges apart.
#include "nest/spacing.h"

#include <algorithm>
#include <stdexcept>

#include "nest/geometry.h"
#include "nest/polygon.h"

namespace mt {

namespace {

// Arcs of the grown outlines: fine enough that the spacing is kept to well
// under one percent, coarse enough to keep a corner to a few vertices.
double arc_tolerance(int64_t half) { return std::max(0.25, static_cast<double>(half) / 200.0); }

Path64 grown_outline(const Path64& outline, int64_t growth, double tolerance) {
  const Paths64 grown = offset_outline(outline, growth, tolerance);
  Paths64 outer;
  for (const Path64& path : grown)
    if (signed_area(path) > 0) outer.push_back(path);
  if (outer.empty()) return translate_paths({outline}, growth, growth)[0];
  if (outer.size() == 1) return translate_paths(outer, growth, growth)[0];
  // Pieces of an odd (self-crossing) outline: their common bounding box
  // keeps the spacing for all of them.
  int64_t min_x = outer[0][0].x, min_y = outer[0][0].y, max_x = min_x, max_y = min_y;
  for (const Path64& path : outer)
    for (const Point64& p : path) {
      min_x = std::min(min_x, p.x);
      min_y = std::min(min_y, p.y);
      max_x = std::max(max_x, p.x);
      max_y = std::max(max_y, p.y);
    }
  const Path64 box{{min_x, min_y}, {max_x, min_y}, {max_x, max_y}, {min_x, max_y}};
  return translate_paths({box}, growth, growth)[0];
}

}  // namespace

int64_t spacing_growth(int64_t spacing) {
  if (spacing <= 0) return 0;
  const int64_t half = spacing / 2 + spacing % 2;
  // The chords of a round corner run up to the arc tolerance inside the
  // true offset; growing by that much more keeps them outside it.
  const int64_t chord = std::max<int64_t>(1, half / 200 + (half % 200 != 0 ? 1 : 0));
  return checked_add(half, chord);
}

void apply_spacing(NestContext& context, int64_t spacing, int64_t margin) {
  const int64_t growth = spacing_growth(spacing);
  const int64_t twice = checked_add(growth, growth);
  const int64_t half = spacing / 2 + spacing % 2;
  if (growth > 0) {
    for (NestPart& part : context.parts) {
      part.width = checked_add(part.width, twice);
      part.height = checked_add(part.height, twice);
      if (!part.outline.empty())
        part.outline = grown_outline(part.outline, growth, arc_tolerance(half));
      part.extent = outline_extent(part.outline, part.width, part.height);
    }
  }
  const int64_t margins = checked_add(margin, margin);
  context.sheet_width = checked_add(checked_sub(context.sheet_width, margins), twice);
  context.sheet_height = checked_add(checked_sub(context.sheet_height, margins), twice);
  context.shift = margin;
  context.growth = growth;
}

}  // namespace mt
