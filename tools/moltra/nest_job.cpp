#include "nest_job.h"

#include <cmath>

#include "cli_error.h"
#include "esicup_reader.h"

namespace moltra {

namespace {

// Shoelace formula; the modulo joins the last point to the first. The sign gives the direction:
// the corners (0,0), (4,0), (4,3), (0,3) sum to 24 and give 12, the reverse order gives -12.
double outline_area(const std::vector<std::pair<double, double>>& pts) {
  double twice = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const auto& a = pts[i];
    const auto& b = pts[(i + 1) % pts.size()];
    twice += a.first * b.second - b.first * a.second;
  }
  return twice / 2;
}

JobPart read_part(const Json& entry, size_t index, const JsonReader& reader) {
  // Places in messages count from 0, while the default names below count from 1: parts[0] without
  // a name becomes "part1".
  std::string where = "parts[" + std::to_string(index) + "]";
  JobPart part;
  if (const Json* name = reader.optional_member(entry, "name", where))
    part.name = reader.text(*name, where + ".name");
  else
    part.name = "part" + std::to_string(index + 1);
  if (const Json* id = reader.optional_member(entry, "id", where)) part.id = reader.id(*id, where + ".id");

  // All three are looked up before any choice is made, so each counts as a known key and a
  // conflicting mix can be noticed.
  const Json* outline = reader.optional_member(entry, "outline", where);
  const Json* width = reader.optional_member(entry, "width", where);
  const Json* height = reader.optional_member(entry, "height", where);
  if (outline != nullptr) {
    if (width != nullptr || height != nullptr)
      reader.fail(where, "give either \"outline\" or \"width\" and \"height\", not both");
    part.outline = clean_outline(reader.points(*outline, where + ".outline"), reader,
                                 where + ".outline");
  } else if (width != nullptr && height != nullptr) {
    double w = reader.positive_number(*width, where + ".width");
    double h = reader.positive_number(*height, where + ".height");
    // Counter-clockwise from the origin with y pointing up; both sides are already known to be
    // above 0, so no outline check is needed.
    part.outline = {{0, 0}, {w, 0}, {w, h}, {0, h}};
  } else {
    reader.fail(where, "needs an \"outline\" (or \"width\" and \"height\" for a rectangle)");
  }

  // Without the key the quantity stays 1. Zero is accepted, as is 1000000 itself.
  if (const Json* q = reader.optional_member(entry, "quantity", where)) {
    part.quantity = reader.integer(*q, where + ".quantity");
    if (part.quantity < 0) reader.fail(where + ".quantity", "must not be negative");
    if (part.quantity > 1000000) reader.fail(where + ".quantity", "is too large (at most 1000000)");
  }
  if (const Json* r = reader.optional_member(entry, "rotations", where)) {
    const Json& list = reader.array(*r, where + ".rotations");
    if (list.empty()) reader.fail(where + ".rotations", "must list at least one angle");
    // A given list replaces the default angle 0 instead of adding to it: [90] allows 90 degrees
    // only.
    part.rotations.clear();
    for (size_t i = 0; i < list.size(); ++i)
      part.rotations.push_back(
          reader.number(list[i], where + ".rotations[" + std::to_string(i) + "]"));
  }
  if (const Json* m = reader.optional_member(entry, "mirror", where))
    part.mirror = reader.boolean(*m, where + ".mirror");
  return part;
}

}  // namespace

std::vector<std::pair<double, double>> clean_outline(std::vector<std::pair<double, double>> points,
                                                     const JsonReader& reader,
                                                     const std::string& where) {
  // Runs before the count, so a triangle may be given with 3 points or with 4 where the last
  // repeats the first, while a, b, a drops to 2 points and fails. The comparison is exact.
  if (points.size() > 1 && points.front() == points.back()) points.pop_back();
  if (points.size() < 3) reader.fail(where, "needs at least 3 points");
  // The absolute value accepts both directions; points on one line sum to 0 and are refused.
  if (std::fabs(outline_area(points)) <= 0) reader.fail(where, "encloses no area");
  return points;
}

NestJob read_own_nest_job(const Json& root, const JsonReader& reader) {
  NestJob job;
  job.file = reader.file;
  if (const Json* u = reader.optional_member(root, "units", "")) job.units = reader.text(*u, "units");
  if (const Json* s = reader.optional_member(root, "scale", "")) {
    job.scale = reader.positive_number(*s, "scale");
    job.scale_given = true;
  }
  if (const Json* sheet = reader.optional_member(root, "sheet", "")) {
    job.sheet_width = reader.positive_number(reader.member(*sheet, "width", "sheet"), "sheet.width");
    job.sheet_height =
        reader.positive_number(reader.member(*sheet, "height", "sheet"), "sheet.height");
  }
  if (const Json* m = reader.optional_member(root, "mode", "")) {
    job.mode = reader.integer(*m, "mode");
    if (*job.mode < 0 || *job.mode > 5) reader.fail("mode", "must be 0 to 5, not " + m->dump());
  }
  if (const Json* c = reader.optional_member(root, "compact", "")) {
    job.compact_passes = reader.integer(*c, "compact");
    if (*job.compact_passes < 0 || *job.compact_passes > 1000)
      reader.fail("compact", "must be 0 to 1000 passes, not " + c->dump());
  }
  for (const auto& [key, value] : {std::pair{"spacing", &job.spacing}, std::pair{"margin", &job.margin}})
    if (const Json* v = reader.optional_member(root, key, "")) {
      *value = reader.number(*v, key);
      if (*value < 0) reader.fail(key, "must not be negative, not " + v->dump());
    }
  const Json& parts = reader.array(reader.member(root, "parts", ""), "parts");
  if (parts.empty()) reader.fail("parts", "lists no part");
  for (size_t i = 0; i < parts.size(); ++i) job.parts.push_back(read_part(parts[i], i, reader));
  return job;
}

NestJob read_nest_job(const std::string& path, const NestOverrides& overrides) {
  Json root = load_json_file(path);
  JsonReader reader{path};
  if (!root.is_object()) reader.fail("top level", "must be an object");
  NestJob job = is_benchmark_instance(root) ? read_benchmark_instance(root, reader)
                                            : read_own_nest_job(root, reader);
  reader.reject_unknown_keys();
  if (overrides.scale) {
    job.scale = *overrides.scale;
    job.scale_given = true;
  }
  if (overrides.sheet_width) job.sheet_width = overrides.sheet_width;
  if (overrides.sheet_height) job.sheet_height = overrides.sheet_height;
  if (!job.sheet_height)
    fail_input(path + ": no sheet size: give \"sheet\" in the job or --sheet-width and --sheet-height");
  if (!job.sheet_width) {
    if (!job.strip)
      fail_input(path + ": no sheet width: give \"sheet\" in the job or --sheet-width");
  }
  return job;
}

}  // namespace moltra
