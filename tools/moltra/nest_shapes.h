// Turning job parts into engine parts. The engine only translates, so every
// allowed rotation and mirror image of a part becomes an engine part of its
// own: transformed, scaled to integers and moved so that its bounding box
// starts at (0, 0).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "nest_job.h"

namespace moltra {

struct Point64 {
  int64_t x = 0, y = 0;
  bool operator==(const Point64&) const = default;
};

struct PartVariant {
  int part = 0;           // index into NestJob::parts
  double rotation = 0;    // degrees, as given in the job
  bool mirrored = false;  // mirrored (x -> -x) before the rotation
  std::vector<Point64> outline;  // counter-clockwise, bounding box from (0, 0)
  int64_t width = 0, height = 0;
  double area = 0;  // in engine units squared
  // How a job outline point (x, y) becomes a point of `outline`, before the
  // rounding to integers: linear[0] * x + linear[1] * y, linear[2] * x +
  // linear[3] * y (mirror, then turn), times the scale, minus (shift_x, shift_y).
  double linear[4] = {1, 0, 0, 1};
  int64_t shift_x = 0, shift_y = 0;
};

// The distinct variants of one part (a square turned by 90 degrees is the
// same engine part and is kept once). A CliError when the scaled outline
// degenerates or leaves the range the tool accepts.
std::vector<PartVariant> make_variants(const NestJob& job, int part_index);

// The engine's range: its polygon operations work on coordinates within
// +-2^25 units. A nest whose sheet and parts, each grown by the spacing,
// are no larger never leaves it (the no-fit polygons of two parts reach from
// minus the one's size to the sheet's far edge).
inline constexpr double max_engine_coordinate = 33554432.0;

// A length for a message: whole numbers in full ("40000000", not "4e+07").
std::string length_text(double value);

// What the spacing (in engine units) adds to a sheet or part size in the
// engine: the outlines grow by half of it, rounded up, plus the rounding of
// their corners, on every side.
double spacing_allowance(double spacing);

// Fails (bad input) unless `engine_units`, the size in engine units of
// `what` (a text such as "sheet width 3000"), lies within the engine's
// range, saying by how much and which --scale would fit.
void check_engine_range(double engine_units, const std::string& what, const std::string& file,
                        double scale);

// Sheet size in engine units: rounded down, so that placed parts stay on
// the sheet the job names. With the spacing (in engine units) it must lie
// within the engine's range.
int64_t sheet_extent(double job_length, double scale, const std::string& what,
                     const std::string& file, double spacing = 0);

// The sizes (width, height) of the variants of a part and its copies.
struct PieceSizes {
  std::vector<std::pair<double, double>> variants;
  int64_t copies = 0;
};

// A length of a strip `height` high that holds every piece that fits its
// height: the pieces' boxes, each in its narrowest variant that fits,
// stacked in columns widest first, `gap` apart and `margin` from the
// edges. Any layout that keeps that gap between boxes fits in it; 0 when
// no piece fits.
double strip_length_bound(const std::vector<PieceSizes>& parts, double height, double gap,
                          double margin);

// Finest scale the tool chooses by itself.
inline constexpr double max_default_scale = 10000.0;

// The scale of a job that names none: the smallest power of ten from
// `least` up to max_default_scale at which every length of the job
// (outline points, sheet size, spacing, margin) is a whole number of engine
// units, to within a millionth of a unit, while the job stays within the
// engine's range. When no such power exists, the finest one within the
// range (at least `least`), and the lengths are rounded to it.
struct ChosenScale {
  double scale = 1;
  bool whole = true;  // every length is whole at this scale
};
ChosenScale default_scale(const NestJob& job, double least);

}  // namespace moltra
