// Taking pieces out of a layout and placing them again: the step of the
// optimising search that works on positions rather than on an order.
#include "nest/optimiser_repack.h"

#include <algorithm>
#include <limits>

namespace mt {

Decoded repack(NestContext& context, const PieceList& pieces, const std::vector<double>& areas,
               const PackResult& layout, const std::vector<int32_t>& order,
               const DecodeTarget& target, int32_t rule, double overflow_limit,
               const StopCheck& stop) {
  const size_t n = static_cast<size_t>(pieces.n);
  Decoded out;
  PackResult& result = out.layout;
  result = unplaced_layout(n);
  const auto sheet_count = static_cast<size_t>(std::max(target.sheets, 0));
  std::vector<DecodeSheet> sheets(sheet_count);
  for (size_t s = 0; s < sheet_count; ++s)
    sheets[s].length = s + 1 == sheet_count ? target.last_length : context.sheet_width;

  std::vector<char> moving(n, 0);
  for (const int32_t i : order) moving[static_cast<size_t>(i)] = 1;
  std::vector<int32_t> to_place = order;
  for (size_t i = 0; i < n; ++i) {
    if (moving[i] || layout.part[i] < 0) continue;
    const int32_t p = layout.part[i];
    const auto s = static_cast<size_t>(layout.sheet[i]);
    if (s >= sheet_count ||
        checked_add(layout.x[i], context.parts[static_cast<size_t>(p)].width) > sheets[s].length) {
      to_place.push_back(static_cast<int32_t>(i));
      continue;
    }
    sheets[s].placements.push_back({p, layout.x[i], layout.y[i]});
    record_placement(result, i, p, layout.sheet[i], layout.x[i], layout.y[i]);
  }

  for (const int32_t i : to_place) {
    if (stop && stop()) {
      out.stopped = true;
      break;
    }
    const std::span<const int32_t> alternatives = piece_alternatives(pieces, i);
    if (alternatives.empty()) continue;
    int32_t best_part = -1;
    size_t best_sheet = 0;
    PlaceResult best{false, 0, 0, std::numeric_limits<double>::max()};
    for (size_t s = 0; s < sheet_count && best_part < 0; ++s) {
      for (const int32_t p : alternatives) {
        const PlaceResult r = place_on(context, sheets[s], p, rule);
        if (r.found && r.score < best.score) {
          best = r;
          best_part = p;
          best_sheet = s;
        }
      }
    }
    if (best_part < 0) {
      bool fits = false;
      for (const int32_t p : alternatives) {
        const NestPart& part = context.parts[static_cast<size_t>(p)];
        fits = fits || (part.width <= context.sheet_width && part.height <= context.sheet_height);
      }
      if (!fits) continue;  // never placeable, costs nothing
      if (overflow_stops(out, areas, alternatives, overflow_limit)) break;
      continue;
    }
    sheets[best_sheet].placements.push_back({best_part, best.x, best.y});
    record_placement(result, static_cast<size_t>(i), best_part, static_cast<int32_t>(best_sheet),
                     best.x, best.y);
  }
  // Sheets left empty at the end are not counted.
  int32_t used = 0;
  for (size_t i = 0; i < n; ++i)
    if (result.part[i] >= 0) used = std::max(used, result.sheet[i] + 1);
  result.sheets = used;
  return out;
}

}  // namespace mt
