#include "nest_shapes.h"

#include <algorithm>
#include <cmath>

#include "cli_error.h"
#include "numbers.h"

namespace moltra {

std::string length_text(double value) {
  if (std::fabs(value) < 1e15 && value == std::floor(value)) return fixed_text(value, 0);
  return shortest_text(value);
}

namespace {

constexpr double coordinate_guard = 1e15;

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
    // Far beyond the range checked below, but where rounding to 64-bit
    // integers and the area sum still work.
    if (!(std::fabs(rx) <= coordinate_guard) || !(std::fabs(ry) <= coordinate_guard))
      fail_input(where + ": coordinates are too large at scale " + shortest_text(job.scale));
    Point64 p{std::llround(rx), std::llround(ry)};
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
  std::string turned = rotation != 0 || mirrored
                           ? std::string(" (") + (mirrored ? "mirrored" : "") +
                                 (rotation != 0 && mirrored ? ", " : "") +
                                 (rotation != 0 ? "turned " + shortest_text(rotation) : "") + ")"
                           : std::string();
  const double allowance = spacing_allowance(std::ceil(job.spacing * job.scale - 1e-9));
  check_engine_range(static_cast<double>(std::max(v.width, v.height)) + allowance,
                     "part \"" + part.name + "\"" + turned + " is " +
                         length_text(static_cast<double>(std::max(v.width, v.height)) / job.scale) +
                         (v.width >= v.height ? " wide" : " high") +
                         (allowance > 0 ? " with the spacing" : ""),
                     job.file, job.scale);
  double m = mirrored ? -1 : 1;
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

// Largest nice number (1, 2, ..., 9 times a power of ten) not above v.
double nice_floor(double v) {
  if (!(v > 0)) return 0;
  double power = std::pow(10.0, std::floor(std::log10(v)));
  double digit = std::floor(v / power + 1e-9);
  if (digit < 1) {
    power /= 10;
    digit = std::floor(v / power + 1e-9);
  }
  return std::min(digit * power, v);
}

// Width and height of every variant of a job part, in job units.
std::vector<std::pair<double, double>> job_unit_extents(const JobPart& part) {
  std::vector<std::pair<double, double>> extents;
  for (int m = 0; m < (part.mirror ? 2 : 1); ++m) {
    for (double rotation : part.rotations) {
      double c = 1, s = 0;
      rotation_terms(rotation, c, s);
      double min_x = 0, min_y = 0, max_x = 0, max_y = 0;
      bool first = true;
      for (const auto& [px, py] : part.outline) {
        double x = m == 1 ? -px : px;
        double rx = x * c - py * s;
        double ry = x * s + py * c;
        if (first) {
          min_x = max_x = rx;
          min_y = max_y = ry;
          first = false;
        }
        min_x = std::min(min_x, rx);
        max_x = std::max(max_x, rx);
        min_y = std::min(min_y, ry);
        max_y = std::max(max_y, ry);
      }
      extents.emplace_back(max_x - min_x, max_y - min_y);
    }
  }
  return extents;
}

bool whole_at(double value, double scale) {
  double scaled = value * scale;
  return std::fabs(scaled - std::round(scaled)) <= 1e-6;
}

}  // namespace

double spacing_allowance(double spacing) {
  // Half the spacing rounded up on each side, and a corner rounding of at
  // most one unit in 200 of it plus one.
  return spacing > 0 ? spacing + std::ceil(spacing / 128) + 4 : 0;
}

void check_engine_range(double engine_units, const std::string& what, const std::string& file,
                        double scale) {
  if (engine_units <= max_engine_coordinate) return;
  std::string fix = "a smaller --scale";
  double fit = nice_floor(scale * (max_engine_coordinate - 8) / engine_units);
  if (fit > 0) fix = "--scale " + length_text(fit) + " or less";
  fail_input(file + ": " + what + ": " + length_text(std::ceil(engine_units)) +
             " engine units at scale " + length_text(scale) +
             ", beyond the engine's range of 33554432 (2^25) units: give " + fix);
}

double strip_length_bound(const std::vector<PieceSizes>& parts, double height, double gap,
                          double margin) {
  struct Box {
    double width, height;
    int64_t copies;
  };
  std::vector<Box> boxes;
  double room = height - 2 * margin;
  for (const PieceSizes& p : parts) {
    if (p.copies <= 0) continue;
    const std::pair<double, double>* best = nullptr;
    for (const auto& v : p.variants)
      if (v.second <= room &&
          (best == nullptr || v.first < best->first ||
           (v.first == best->first && v.second < best->second)))
        best = &v;
    if (best != nullptr) boxes.push_back({best->first, best->second, p.copies});
  }
  std::stable_sort(boxes.begin(), boxes.end(),
                   [](const Box& a, const Box& b) { return a.width > b.width; });
  // Columns filled bottom up, widest boxes first: each column is as wide
  // as its first box.
  double length = 0, used = 0;
  bool open = false;
  for (const Box& b : boxes) {
    for (int64_t k = 0; k < b.copies; ++k) {
      if (open && used + gap + b.height <= room) {
        used += gap + b.height;
        continue;
      }
      length += (open ? gap : 0) + b.width;
      used = b.height;
      open = true;
    }
  }
  return open ? length + 2 * margin : 0;
}

ChosenScale default_scale(const NestJob& job, double least) {
  std::vector<double> lengths{job.spacing, job.margin};
  double reach = 0;
  for (const std::optional<double>& side : {job.sheet_width, job.sheet_height})
    if (side) {
      lengths.push_back(*side);
      reach = std::max(reach, *side);
    }
  std::vector<PieceSizes> sizes;
  for (const JobPart& part : job.parts) {
    for (const auto& [x, y] : part.outline) {
      lengths.push_back(x);
      lengths.push_back(y);
    }
    sizes.push_back({job_unit_extents(part), part.quantity});
    for (const auto& [w, h] : sizes.back().variants) reach = std::max({reach, w, h});
  }
  auto in_range = [&](double scale) {
    double spacing = std::ceil(job.spacing * scale - 1e-9);
    double allowance = spacing_allowance(spacing);
    double extent = reach;
    if (job.strip && !job.sheet_width && job.sheet_height)
      extent = std::max(extent, strip_length_bound(sizes, *job.sheet_height, allowance / scale,
                                                   job.margin));
    // One unit more for the rounding of the outline points.
    return extent * scale + allowance + 1 <= max_engine_coordinate;
  };
  ChosenScale chosen{least, false};
  bool any = false;
  for (double scale = least; scale <= max_default_scale * (1 + 1e-9); scale *= 10) {
    if (!in_range(scale)) break;
    chosen.scale = scale;
    any = true;
    if (std::all_of(lengths.begin(), lengths.end(),
                    [&](double v) { return whole_at(v, scale); })) {
      chosen.whole = true;
      return chosen;
    }
  }
  if (!any)
    chosen.whole = std::all_of(lengths.begin(), lengths.end(),
                               [&](double v) { return whole_at(v, least); });
  return chosen;
}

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
                     const std::string& file, double spacing) {
  double scaled = job_length * scale;
  check_engine_range(scaled + spacing_allowance(spacing),
                     what + " " + length_text(job_length) + (spacing > 0 ? " with the spacing" : ""),
                     file, scale);
  // A small allowance keeps 2440 * 10 from becoming 24399 through rounding.
  auto extent = static_cast<int64_t>(std::floor(scaled + 1e-9 * std::max(1.0, scaled)));
  if (extent < 1) fail_input(file + ": " + what + " is below one engine unit at scale " +
                             shortest_text(scale));
  return extent;
}

}  // namespace moltra
