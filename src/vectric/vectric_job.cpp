// Reading the job information a caller passes to the Vectric writer, and the
// extents of the toolpath that fill [XMIN], [XLENGTH] and the like.
#include "vectric/vectric_job.h"

#include <algorithm>
#include <cmath>

#include "frame/number_format.h"
#include "vectric/vectric_arc.h"
#include "vectric/vectric_moves.h"
#include "frame/text.h"
#include "vectric/vectric_integer.h"

namespace mt {

std::vector<VectricJobField> parse_job_fields(std::string_view text) {
  std::vector<VectricJobField> fields;
  for (const std::string_view line : split_lines(text)) {
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view name = trim(line.substr(0, eq));
    VectricJobField field;
    const size_t colon = name.find(':');
    if (colon != std::string_view::npos) {
      const std::string_view tool = trim(name.substr(colon + 1));
      size_t used = 0;
      field.tool = parse_double(tool.data(), tool.size(), &used);
      if (used == 0 || used != tool.size() || !std::isfinite(field.tool)) continue;
      field.for_tool = true;
      name = trim(name.substr(0, colon));
    }
    if (name.empty()) continue;
    field.name = upper_cased(name);
    field.value = std::string(trim(line.substr(eq + 1)));
    fields.push_back(std::move(field));
  }
  return fields;
}

VectricExtents toolpath_extents(const int32_t* kinds, const double* moves, int32_t count) {
  VectricExtents e;
  double x = 0.0, y = 0.0, z = 0.0;
  bool known = false;
  bool axis_found[3] = {false, false, false};
  auto take = [&](const double p[3], int axes) {
    for (int axis = 0; axis < axes; ++axis) {
      if (!std::isfinite(p[axis])) continue;
      if (!axis_found[axis]) {
        e.min[axis] = e.max[axis] = p[axis];
        axis_found[axis] = true;
      } else {
        e.min[axis] = std::min(e.min[axis], p[axis]);
        e.max[axis] = std::max(e.max[axis], p[axis]);
      }
    }
  };
  for (int32_t i = 0; i < count; ++i) {
    const double* r = moves + kVectricRecordDoubles * static_cast<size_t>(i);
    const auto kind = static_cast<VectricMoveKind>(kinds[i]);
    if (kind != VectricMoveKind::kRapid && kind != VectricMoveKind::kFeed &&
        kind != VectricMoveKind::kArc) {
      continue;
    }
    if (kind != VectricMoveKind::kRapid) {
      // A cut starts where the tool was; its Z there is often the height it
      // comes down from, above the work, so only the depths cuts reach
      // count for Z. A cut that follows another starts at that one's end.
      const double from[3] = {x, y, z};
      if (known) take(from, 2);
      take(r, 3);
      if (kind == VectricMoveKind::kArc && known && axis_found[0] && axis_found[1]) {
        const ArcGeometry arc{{x, y, z}, {r[0], r[1], r[2]}, x + r[3], y + r[4], r[6] != 0.0};
        arc_bounds(arc, e.min, e.max);
      }
    }
    x = r[0];
    y = r[1];
    z = r[2];
    known = true;
  }
  e.found = axis_found[0] && axis_found[1] && axis_found[2];
  return e;
}

std::vector<double> tools_that_cut(const int32_t* kinds, const double* moves, int32_t count,
                                   double first_tool) {
  std::vector<double> tools;
  double tool = first_tool;
  bool listed = false;  // the tool in use is in the list already
  for (int32_t i = 0; i < count; ++i) {
    const auto kind = static_cast<VectricMoveKind>(kinds[i]);
    if (kind == VectricMoveKind::kToolChange) {
      tool = moves[kVectricRecordDoubles * static_cast<size_t>(i) + 1];
      listed = std::find(tools.begin(), tools.end(), tool) != tools.end();
    } else if (!listed && (kind == VectricMoveKind::kFeed || kind == VectricMoveKind::kArc)) {
      tools.push_back(tool);
      listed = true;
    }
  }
  return tools;
}

}  // namespace mt
