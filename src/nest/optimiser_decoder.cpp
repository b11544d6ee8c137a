// The decoder of the optimising search: packs pieces in a given order with a
// given choice of alternatives, like the packer, into a target number of
// sheets whose last one is cut short.
#include "nest/optimiser_decoder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "nest/geometry.h"
#include "nest/nfp.h"
#include "nest/optimiser_overlap.h"
#include "nest/placement_check.h"

namespace mt {

namespace {

FreeRegion start_region(const NestContext& context, int32_t p, int64_t length) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  FreeRegion f;
  f.dx = checked_sub(std::min(length, context.sheet_width), part.width);
  f.dy = checked_sub(context.sheet_height, part.height);
  if (f.dx < 0 || f.dy < 0) {
    f.open = false;
    return f;
  }
  // One unit of margin all round keeps the region from losing what lies on
  // the rectangle's border: a gap exactly as wide as the part would
  // otherwise come out of the difference without area, and vanish.
  // At the top of the coordinate range the margin is left out on that side.
  const int64_t right = f.dx < std::numeric_limits<int64_t>::max() ? f.dx + 1 : f.dx;
  const int64_t top = f.dy < std::numeric_limits<int64_t>::max() ? f.dy + 1 : f.dy;
  f.region = {{{-1, -1}, {right, -1}, {right, top}, {-1, top}}};
  return f;
}

// True when p's extent at (x, y) and q's at (qx, qy) meet at most on their
// borders. Exact in 128 bits, so huge coordinates cannot wrap around.
bool apart(const PartExtent& p, int64_t x, int64_t y, const PartExtent& q, int64_t qx,
           int64_t qy) {
  const auto at = [](int64_t a, int64_t b) { return Int128(a) + Int128(b); };
  return at(x, p.left) >= at(qx, q.right) || at(qx, q.left) >= at(x, p.right) ||
         at(y, p.bottom) >= at(qy, q.top) || at(qy, q.bottom) >= at(y, p.top);
}

// True when part p at (x, y) overlaps none of the placements: no NFP has
// the position strictly inside it.
bool free_at(NestContext& context, const std::vector<Placement>& placements, int32_t p, int64_t x,
             int64_t y) {
  const PartExtent& mine = context.parts[static_cast<size_t>(p)].extent;
  for (const Placement& q : placements) {
    if (apart(mine, x, y, context.parts[static_cast<size_t>(q.part)].extent, q.x, q.y)) continue;
    if (penetration(get_nfp(context, q.part, p), x - q.x, y - q.y) > 0) return false;
  }
  return true;
}

double rule_score(const NestContext& context, const LayoutBounds& bounds, int32_t p, int64_t x,
                  int64_t y, int32_t rule) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  switch (rule) {
    case kRuleLowestTop:
      return static_cast<double>(y + part.height) * 1e7 + static_cast<double>(x);
    case kRuleLeftmostEnd:
      return static_cast<double>(x + part.width) * 1e7 + static_cast<double>(y);
    default:
      return placement_score(context, bounds, p, x, y, rule);
  }
}

}  // namespace

PlaceResult place_on(NestContext& context, DecodeSheet& sheet, int32_t p, int32_t rule) {
  auto it = sheet.free.find(p);
  if (it == sheet.free.end()) it = sheet.free.emplace(p, start_region(context, p, sheet.length)).first;
  FreeRegion& f = it->second;
  if (!f.open) return {};
  if (!sheet.placements.empty() && f.applied < sheet.placements.size()) {
    Paths64 obstacles;
    for (size_t k = f.applied; k < sheet.placements.size(); ++k) {
      const Placement& q = sheet.placements[k];
      append_translated(obstacles, get_nfp(context, q.part, p), q.x, q.y);
    }
    f.region = Difference(f.region, obstacles);
    f.applied = sheet.placements.size();
    if (f.region.empty()) {
      f.open = false;
      return {};
    }
  }
  const LayoutBounds bounds = layout_bounds(context, sheet.placements);
  // Positions that failed the exact test of the outlines; almost always none.
  std::vector<Point64> excluded;
  for (;;) {
    PlaceResult best;
    auto consider = [&](int64_t x, int64_t y, bool checked) {
      if (x < 0 || y < 0 || x > f.dx || y > f.dy) return;
      const double score = rule_score(context, bounds, p, x, y, rule);
      if (best.found && score >= best.score) return;
      if (!excluded.empty() &&
          std::find(excluded.begin(), excluded.end(), Point64{x, y}) != excluded.end())
        return;
      if (!checked && !free_at(context, sheet.placements, p, x, y)) return;
      best = {true, x, y, score};
    };
    if (sheet.placements.empty()) {
      for (const auto& [x, y] : {std::pair{int64_t{0}, int64_t{0}}, {f.dx, int64_t{0}},
                                 {f.dx, f.dy}, {int64_t{0}, f.dy}})
        consider(x, y, true);
      return best;
    }
    // Vertices of the region inside the rectangle are free positions, as in
    // the packer; where the region crosses the rectangle's border, and at
    // its corners, positions are checked against every placement first.
    auto crossings = [&](const Point64& a, const Point64& b) {
      for (const int64_t line : {int64_t{0}, f.dx}) {
        if ((a.x < line) == (b.x < line) || a.x == b.x) continue;
        const double y = static_cast<double>(a.y) + static_cast<double>(line - a.x) *
                                                        static_cast<double>(b.y - a.y) /
                                                        static_cast<double>(b.x - a.x);
        consider(line, static_cast<int64_t>(std::floor(y)), false);
        consider(line, static_cast<int64_t>(std::ceil(y)), false);
      }
      for (const int64_t line : {int64_t{0}, f.dy}) {
        if ((a.y < line) == (b.y < line) || a.y == b.y) continue;
        const double x = static_cast<double>(a.x) + static_cast<double>(line - a.y) *
                                                        static_cast<double>(b.x - a.x) /
                                                        static_cast<double>(b.y - a.y);
        consider(static_cast<int64_t>(std::floor(x)), line, false);
        consider(static_cast<int64_t>(std::ceil(x)), line, false);
      }
    };
    for (const Path64& path : f.region) {
      const size_t n = path.size();
      for (size_t k = 0; k < n; ++k) {
        consider(path[k].x, path[k].y, true);
        crossings(path[k], path[(k + 1) % n]);
      }
    }
    for (const auto& [x, y] : {std::pair{int64_t{0}, int64_t{0}}, {f.dx, int64_t{0}},
                               {f.dx, f.dy}, {int64_t{0}, f.dy}})
      consider(x, y, false);
    // The chosen position is tested against the placed outlines themselves;
    // where the region's rounding or a fault of an NFP let it through, the
    // next best one is chosen.
    if (!best.found || placement_clear(context, sheet.placements, p, best.x, best.y)) return best;
    excluded.push_back({best.x, best.y});
  }
}

namespace {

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

bool overflow_stops(Decoded& out, const std::vector<double>& areas,
                    std::span<const int32_t> alternatives, double limit) {
  double area = std::numeric_limits<double>::max();
  for (const int32_t p : alternatives) area = std::min(area, areas[static_cast<size_t>(p)]);
  // A piece left out always costs something, even one whose outline
  // encloses no area: else a layout without it would count as complete.
  out.overflow += std::max(area, 1.0);
  if (out.overflow <= limit) return false;
  out.stopped = true;
  return true;
}

Decoded decode_candidate(NestContext& context, const PieceList& pieces,
                         const std::vector<double>& areas, const Candidate& candidate,
                         const DecodeTarget& target, double overflow_limit,
                         const StopCheck& stop) {
  const size_t n = static_cast<size_t>(pieces.n);
  Decoded out;
  PackResult& result = out.layout;
  result = unplaced_layout(n);
  std::vector<DecodeSheet> sheets;

  for (const int32_t i : candidate.order) {
    if (stop && stop()) {
      out.stopped = true;
      break;
    }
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
        const PlaceResult r = place_on(context, sheet, p, candidate.rule);
        if (r.found && r.score < best.score) {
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
        best = place_on(context, sheet, p, candidate.rule);
        best_part = p;
        best_sheet = sheets.size() - 1;
      }
    }

    if (best_part < 0 || !best.found) {
      if (overflow_stops(out, areas, all, overflow_limit)) break;
      continue;
    }
    sheets[best_sheet].placements.push_back({best_part, best.x, best.y});
    record_placement(result, static_cast<size_t>(i), best_part, static_cast<int32_t>(best_sheet),
                     best.x, best.y);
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
