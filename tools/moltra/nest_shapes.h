// Turning job parts into engine parts. The engine only translates, so every
// allowed rotation and mirror image of a part becomes an engine part of its
// own: transformed, scaled to integers and moved so that its bounding box
// starts at (0, 0).
#pragma once

#include <cstdint>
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

// Largest coordinate magnitude the tool passes to the engine.
inline constexpr double max_engine_coordinate = 1e12;

// Sheet size in engine units: rounded down, so that placed parts stay on
// the sheet the job names.
int64_t sheet_extent(double job_length, double scale, const std::string& what,
                     const std::string& file);

}  // namespace moltra
