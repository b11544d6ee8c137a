// The decoder of the optimising search: packs pieces in a given order with a
// given choice of alternatives, like the packer, into a target number of
// sheets whose last one is cut short.
#include "nest/optimiser_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nest/geometry.h"
#include "nest/nfp.h"

namespace mt {

namespace {

// try_place on a sheet whose placement rectangle ends at x = length - width.
// With length >= the sheet width this is try_place itself.
PlaceResult place_within(NestContext& context, const std::vector<Placement>& placements,
                         int32_t p, int64_t length, int32_t rule) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const int64_t dx = checked_sub(std::min(length, context.sheet_width), part.width);
  const int64_t dy = checked_sub(context.sheet_height, part.height);
  if (dx < 0 || dy < 0) return {};
  Paths64 free{{{0, 0}, {dx, 0}, {dx, dy}, {0, dy}}};
  if (!placements.empty()) {
    // Without area the rectangle leaves no free region next to anything.
    if (dx == 0 || dy == 0) return {};
    Paths64 obstacles;
    for (const Placement& q : placements)
      append_translated(obstacles, get_nfp(context, q.part, p), q.x, q.y);
    free = Difference(free, obstacles);
    if (free.empty()) return {};
  }
  const LayoutBounds bounds = layout_bounds(context, placements);
  PlaceResult best;
  for (const Path64& path : free) {
    for (const Point64& v : path) {
      // Rounding of crossing edges can put a vertex one unit outside the
      // rectangle; the part's box would then leave the sheet or the target.
      if (v.x < 0 || v.y < 0 || v.x > dx || v.y > dy) continue;
      const double score = placement_score(context, bounds, p, v.x, v.y, rule);
      if (!best.found || score < best.score) best = {true, v.x, v.y, score};
    }
  }
  return best;
}

struct DecodeSheet {
  std::vector<Placement> placements;
  int64_t length = 0;
  // Parts found not to fit: placements are only added, so they never will.
  std::vector<char> full_for;
};

bool fits_empty_sheet(const NestContext& context, int32_t p, int64_t length) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  return part.width <= std::min(length, context.sheet_width) &&
         part.height <= context.sheet_height;
}

// The alternative a new sheet of the given length starts with: the smallest
// by width times height, the earlier on a tie, or -1.
int32_t opening_part(const NestContext& context, std::span<const int32_t> alternatives,
                     int64_t length) {
  int32_t chosen = -1;
  double smallest = 0.0;
  for (const int32_t p : alternatives) {
    if (!fits_empty_sheet(context, p, length)) continue;
    const NestPart& part = context.parts[static_cast<size_t>(p)];
    const double area = static_cast<double>(part.width) * static_cast<double>(part.height);
    if (chosen < 0 || area < smallest) {
      chosen = p;
      smallest = area;
    }
  }
  return chosen;
}

}  // namespace

std::vector<double> part_areas(const NestContext& context) {
  std::vector<double> areas;
  areas.reserve(context.parts.size());
  for (const NestPart& part : context.parts) areas.push_back(std::fabs(signed_area(part.outline)));
  return areas;
}

Decoded decode_candidate(NestContext& context, const PieceList& pieces,
                         const std::vector<double>& areas, const Candidate& candidate,
                         const DecodeTarget& target, double overflow_limit) {
  const size_t n = static_cast<size_t>(pieces.n);
  Decoded out;
  PackResult& result = out.layout;
  result.part.assign(n, -1);
  result.sheet.assign(n, 0);
  result.x.assign(n, 0);
  result.y.assign(n, 0);
  std::vector<DecodeSheet> sheets;

  for (const int32_t i : candidate.order) {
    const std::span<const int32_t> all = piece_alternatives(pieces, i);
    if (all.empty()) continue;
    std::span<const int32_t> alternatives = all;
    const int32_t choice = candidate.choice[static_cast<size_t>(i)];
    if (choice >= 0 && static_cast<size_t>(choice) < all.size())
      alternatives = all.subspan(static_cast<size_t>(choice), 1);
    // A piece none of whose alternatives fits an empty sheet stays unplaced,
    // as in the packer, and costs nothing.
    if (opening_part(context, all, context.sheet_width) < 0) continue;

    int32_t best_part = -1;
    size_t best_sheet = 0;
    PlaceResult best{false, 0, 0, std::numeric_limits<double>::max()};
    for (size_t s = 0; s < sheets.size() && best_part < 0; ++s) {
      DecodeSheet& sheet = sheets[s];
      for (const int32_t p : alternatives) {
        char& full = sheet.full_for[static_cast<size_t>(p)];
        if (full) continue;
        const PlaceResult r = place_within(context, sheet.placements, p, sheet.length, candidate.rule);
        if (!r.found) {
          full = 1;
          continue;
        }
        if (r.score < best.score) {
          best = r;
          best_part = p;
          best_sheet = s;
        }
      }
    }

    if (best_part < 0 && static_cast<int64_t>(sheets.size()) < target.sheets) {
      const bool last = static_cast<int64_t>(sheets.size()) + 1 == target.sheets;
      const int64_t length = last ? target.last_length : context.sheet_width;
      int32_t p = opening_part(context, alternatives, length);
      if (p < 0) p = opening_part(context, all, length);
      if (p >= 0) {
        DecodeSheet& sheet = sheets.emplace_back();
        sheet.length = length;
        sheet.full_for.assign(context.parts.size(), 0);
        best = place_within(context, sheet.placements, p, length, candidate.rule);
        best_part = p;
        best_sheet = sheets.size() - 1;
      }
    }

    if (best_part < 0 || !best.found) {
      double area = std::numeric_limits<double>::max();
      for (const int32_t p : all) area = std::min(area, areas[static_cast<size_t>(p)]);
      out.overflow += area;
      if (out.overflow > overflow_limit) {
        out.stopped = true;
        break;
      }
      continue;
    }
    sheets[best_sheet].placements.push_back({best_part, best.x, best.y});
    const auto at = static_cast<size_t>(i);
    result.part[at] = best_part;
    result.sheet[at] = static_cast<int32_t>(best_sheet);
    result.x[at] = best.x;
    result.y[at] = best.y;
    ++result.placed;
  }
  result.sheets = static_cast<int32_t>(sheets.size());
  return out;
}

LayoutSize layout_size(const NestContext& context, const PackResult& layout) {
  LayoutSize size{layout.sheets, 0};
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0 || layout.sheet[i] != layout.sheets - 1) continue;
    const NestPart& part = context.parts[static_cast<size_t>(layout.part[i])];
    size.last_length = std::max(size.last_length, checked_add(layout.x[i], part.width));
  }
  return size;
}

}  // namespace mt
