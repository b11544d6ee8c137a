/*
 * Turns one part of a nest job into the integer outlines the engine works on, and a sheet length
 * into engine units. make_variants tries each listed rotation, plain and then mirrored if the part
 * allows it, and keeps the outlines that differ. make_variant does the work for one combination:
 * it transforms and scales in doubles, rounds, and moves the box to the origin. It also settles
 * the winding and the first vertex, which is what lets make_variants compare outlines point by
 * point.
 */
#include "nest_shapes.h"

#include <algorithm>
#include <cmath>

#include "cli_error.h"
#include "numbers.h"

namespace moltra {

namespace {

// Shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. The
// products are taken in double because coordinates up to 1e12 give products near 1e24, far past
// int64_t.
double twice_area(const std::vector<Point64>& pts) {
  double sum = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Point64& a = pts[i];
    const Point64& b = pts[(i + 1) % pts.size()];
    sum += static_cast<double>(a.x) * static_cast<double>(b.y) -
           static_cast<double>(b.x) * static_cast<double>(a.y);
  }
  return sum;
}

// Exact sine and cosine for multiples of 90 degrees, so that right-angle
// turns of integer outlines stay exact.
void rotation_terms(double degrees, double& c, double& s) {
  // fmod keeps the sign of its first argument, so -90 stays -90 here and becomes 270 on the next
  // line; 450 becomes 90.
  double turn = std::fmod(degrees, 360.0);
  if (turn < 0) turn += 360.0;
  if (turn == 0) { c = 1; s = 0; return; }
  if (turn == 90) { c = 0; s = 1; return; }
  if (turn == 180) { c = -1; s = 0; return; }
  if (turn == 270) { c = 0; s = -1; return; }
  double r = turn * 3.14159265358979323846 / 180.0;
  c = std::cos(r);
  s = std::sin(r);
}

PartVariant make_variant(const NestJob& job, int part_index, double rotation, bool mirrored) {
  const JobPart& part = job.parts[static_cast<size_t>(part_index)];
  PartVariant v;
  v.part = part_index;
  v.rotation = rotation;
  v.mirrored = mirrored;
  double c = 1, s = 0;
  rotation_terms(rotation, c, s);
  std::string where = job.file + ": part \"" + part.name + "\"";
  for (const auto& [px, py] : part.outline) {
    double x = (mirrored ? -px : px) * job.scale;
    double y = py * job.scale;
    double rx = x * c - y * s;
    double ry = x * s + y * c;
    // Written as a negated <= so that NaN is refused too, and done before llround, whose result is
    // unspecified for values it cannot represent.
    if (!(std::fabs(rx) <= max_engine_coordinate) || !(std::fabs(ry) <= max_engine_coordinate))
      fail_input(where + ": coordinates are too large at scale " + shortest_text(job.scale));
    Point64 p{std::llround(rx), std::llround(ry)};
    // At a small scale neighbouring points can round to the same integer point; repeats are
    // dropped here and, across the closing edge, in the loop below.
    if (v.outline.empty() || !(v.outline.back() == p)) v.outline.push_back(p);
  }
  while (v.outline.size() > 1 && v.outline.front() == v.outline.back()) v.outline.pop_back();
  double twice = v.outline.size() >= 3 ? twice_area(v.outline) : 0.0;
  if (twice == 0)
    fail_input(where + ": outline has no area at scale " + shortest_text(job.scale) +
               " (use a larger scale)");
  // The engine is given every outline counter-clockwise; mirroring turns it.
  if (twice < 0) std::reverse(v.outline.begin(), v.outline.end());
  v.area = std::fabs(twice) / 2;

  int64_t min_x = v.outline[0].x, min_y = v.outline[0].y;
  int64_t max_x = min_x, max_y = min_y;
  for (const Point64& p : v.outline) {
    min_x = std::min(min_x, p.x);
    min_y = std::min(min_y, p.y);
    max_x = std::max(max_x, p.x);
    max_y = std::max(max_y, p.y);
  }
  for (Point64& p : v.outline) {
    p.x -= min_x;
    p.y -= min_y;
  }
  v.width = max_x - min_x;
  v.height = max_y - min_y;
  double m = mirrored ? -1 : 1;
  // Mirroring negates x before the turn, so m reaches only the two terms that multiply x.
  v.linear[0] = c * m;
  v.linear[1] = -s;
  v.linear[2] = s * m;
  v.linear[3] = c;
  v.shift_x = min_x;
  v.shift_y = min_y;
  // Start at the lowest, then leftmost vertex so that equal shapes compare equal.
  auto first = std::min_element(v.outline.begin(), v.outline.end(),
                                [](const Point64& a, const Point64& b) {
                                  return a.y != b.y ? a.y < b.y : a.x < b.x;
                                });
  std::rotate(v.outline.begin(), first, v.outline.end());
  return v;
}

}  // namespace

std::vector<PartVariant> make_variants(const NestJob& job, int part_index) {
  const JobPart& part = job.parts[static_cast<size_t>(part_index)];
  std::vector<PartVariant> result;
  for (int m = 0; m < (part.mirror ? 2 : 1); ++m) {
    for (double rotation : part.rotations) {
      PartVariant v = make_variant(job, part_index, rotation, m == 1);
      bool seen = false;
      // Plain rotations come first, so of equal outlines the earliest stays, with its own rotation
      // and matrix.
      for (const PartVariant& other : result)
        if (other.outline == v.outline) seen = true;
      if (!seen) result.push_back(std::move(v));
    }
  }
  return result;
}

int64_t sheet_extent(double job_length, double scale, const std::string& what,
                     const std::string& file) {
  double scaled = job_length * scale;
  if (!(scaled <= max_engine_coordinate))
    fail_input(file + ": " + what + " is too large at scale " + shortest_text(scale));
  // A small allowance keeps 2440 * 10 from becoming 24399 through rounding.
  auto extent = static_cast<int64_t>(std::floor(scaled + 1e-9 * std::max(1.0, scaled)));
  // A length of 0.05 at scale 10 gives 0.5, which floors to 0 and is refused.
  if (extent < 1) fail_input(file + ": " + what + " is below one engine unit at scale " +
                             shortest_text(scale));
  return extent;
}

}  // namespace moltra
