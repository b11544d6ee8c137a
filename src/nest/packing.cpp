// Packing pieces onto sheets at the best-scoring vertex of the free region
// (or of its zero-width parts, where a part fits exactly).
#include "nest/packing.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "nest/exact_fit.h"
#include "nest/full_sheet.h"
#include "nest/nfp.h"
#include "nest/nfp_cache.h"
#include "nest/placement_check.h"
#include "nest/shelf_packing.h"

namespace mt {

double placement_score(const NestContext& context, const LayoutBounds& bounds, int32_t p, int64_t x,
                       int64_t y, int32_t mode) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const double dx = static_cast<double>(x);
  const double dy = static_cast<double>(y);
  switch (mode) {
    case pack_lowest:
      return dy * 1e7 + dx;
    case pack_lowest_top: {
      // An empty sheet has max_y = INT64_MIN, so the top is the part's own.
      const double top = static_cast<double>(std::max(bounds.max_y, checked_add(y, part.height)));
      return dy * 1e7 + top * 1e14 + dx;
    }
    case pack_leftmost:
      return dx * 1e7 + dy;
    default: {
      const double span_x =
          static_cast<double>(std::max(bounds.max_x, checked_add(x, part.width))) -
          static_cast<double>(std::min(bounds.min_x, x));
      const double span_y =
          static_cast<double>(std::max(bounds.max_y, checked_add(y, part.height))) -
          static_cast<double>(std::min(bounds.min_y, y));
      return span_x * span_y * 1000 + dy * 0.001 + dx * 1e-6;
    }
  }
}

namespace {

// corner_turns of part p's outline, computed once per context.
const std::vector<int>& part_turns(NestContext& context, int32_t p) {
  CornerFitCache& cache = context.corner_fits;
  {
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto it = cache.turns.find(p);
    if (it != cache.turns.end()) return it->second;
  }
  std::vector<int> turns = corner_turns(context.parts[static_cast<size_t>(p)].outline);
  const std::lock_guard<std::mutex> lock(cache.mutex);
  // Entries of an unordered_map keep their address while others are added.
  return cache.turns.emplace(p, std::move(turns)).first->second;
}

// The translations of part b relative to part a at which a convex corner of
// one sits snugly in a reflex corner of the other (cached per pair).
const std::vector<Point64>& corner_fit_offsets(NestContext& context, int32_t a, int32_t b) {
  CornerFitCache& cache = context.corner_fits;
  const uint64_t key = nfp_key(a, b);  // one key per ordered pair, as for NFPs
  {
    const std::lock_guard<std::mutex> lock(cache.mutex);
    const auto it = cache.offsets.find(key);
    if (it != cache.offsets.end()) return it->second;
  }
  const Path64& fixed = context.parts[static_cast<size_t>(a)].outline;
  const Path64& moving = context.parts[static_cast<size_t>(b)].outline;
  const std::vector<int>& fixed_turns = part_turns(context, a);
  const std::vector<int>& moving_turns = part_turns(context, b);
  std::vector<Point64> offsets;
  // Without a reflex corner on either side no corner sits in another.
  const auto reflex = [](const std::vector<int>& turns) {
    return std::find(turns.begin(), turns.end(), -1) != turns.end();
  };
  if (reflex(fixed_turns) || reflex(moving_turns))
    for (size_t i = 0; i < fixed.size(); ++i)
      for (size_t j = 0; j < moving.size(); ++j)
        if (fixed_turns[i] * moving_turns[j] == -1 && corners_fit(fixed, i, moving, j))
          offsets.push_back(
              {checked_sub(fixed[i].x, moving[j].x), checked_sub(fixed[i].y, moving[j].y)});
  const std::lock_guard<std::mutex> lock(cache.mutex);
  // Entries of an unordered_map keep their address while others are added.
  return cache.offsets.emplace(key, std::move(offsets)).first->second;
}

}  // namespace

namespace {

// Positions that failed the exact test of the outlines, which the search
// then passes over. Kept sorted; almost always empty.
struct Excluded {
  std::vector<Point64> points;
  static bool before(const Point64& a, const Point64& b) { return a.x != b.x ? a.x < b.x : a.y < b.y; }
  bool holds(const Point64& v) const {
    return !points.empty() && std::binary_search(points.begin(), points.end(), v, before);
  }
  void add(const Point64& v) { points.insert(std::upper_bound(points.begin(), points.end(), v, before), v); }
};

// What try_place works on for one part on one sheet: the obstacles (the
// placements' translated NFPs), the free region and their point indexes.
struct PlaceSetting {
  Paths64 rect;
  Paths64 obstacles;
  std::vector<size_t> first_path;  // of each placement's NFP in obstacles, and the end
  Paths64 free;
  IndexedPaths blocked, region;
  int64_t tallest = 0;  // of the boxes a search is kept within
};

void prepare_setting(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                     PlaceSetting& s) {
  s.rect = placement_rect(context, p);
  if (s.rect.empty()) return;
  if (placements.empty()) {
    s.free = s.rect;
    s.region = index_paths(s.free);
    return;
  }
  for (const Placement& q : placements) {
    s.first_path.push_back(s.obstacles.size());
    append_translated(s.obstacles, get_nfp(context, q.part, p), q.x, q.y);
  }
  s.first_path.push_back(s.obstacles.size());
  // The difference keeps the free region's area; where it has none (a
  // zero-width rectangle, a slot exactly the part's size) it drops it.
  s.free = Difference(s.rect, s.obstacles);
  s.blocked = index_paths(s.obstacles);
  s.region = index_paths(s.free);
}

// The best position among the given placements, before the exact test of
// the outlines, passing over the excluded ones; with `within` (closed
// boxes sorted by their lower edge), only translations in them are
// considered (vertices of the free region, points of its zero-width parts
// and of snug corners alike). The
// scores count the layout of all placements of the sheet.
PlaceResult best_position(NestContext& context, const std::vector<Placement>& placements,
                          const std::vector<Placement>& all, int32_t p, int32_t mode,
                          const std::vector<Box>* within, const PlaceSetting& s, const Excluded& excluded,
                          bool& tied) {
  tied = false;
  const Paths64& rect = s.rect;
  const Paths64& obstacles = s.obstacles;
  const std::vector<size_t>& first_path = s.first_path;
  const Paths64& free = s.free;
  const IndexedPaths& blocked = s.blocked;
  const IndexedPaths& region = s.region;
  const Point64 corner = rect[0][2];  // (sheet width - w, sheet height - h)
  const LayoutBounds bounds = layout_bounds(context, all);
  PlaceResult best;
  const auto consider = [&](const Point64& v) {
    const double score = placement_score(context, bounds, p, v.x, v.y, mode);
    if (excluded.holds(v)) return;
    if (!best.found || score < best.score) {
      best = {true, v.x, v.y, score};
      tied = false;
    } else if (score == best.score && (v.x != best.x || v.y != best.y)) {
      tied = true;
    }
  };
  if (all.empty()) {
    for (const Point64& v : rect[0]) consider(v);
    return best;
  }
  const auto outside = [&](const Point64& v) {
    if (within == nullptr) return false;
    // The boxes are sorted by their lower edge: only those starting at most
    // the tallest one's height below v can hold it.
    auto it = std::lower_bound(within->begin(), within->end(), v.y - s.tallest,
                               [](const Box& box, int64_t y) { return box.y0 < y; });
    for (; it != within->end() && it->y0 <= v.y; ++it)
      if (it->x0 <= v.x && v.x <= it->x1 && v.y <= it->y1) return false;
    return true;
  };
  for (const Path64& path : free) {
    for (const Point64& v : path) {
      // The polygon library rounds intersection points to the grid; where
      // obstacle edges cross near the rectangle's border, a vertex of the
      // difference can come out one unit beyond it. Such a position puts
      // the part's box over the sheet's edge and is never taken.
      if (v.x < 0 || v.y < 0 || v.x > corner.x || v.y > corner.y || outside(v)) continue;
      consider(v);
    }
  }

  // Then the vertices of the free set's zero-width parts, after all those
  // of the region, so that they win only by a strictly lower score. A
  // point counts when no obstacle has it strictly inside and it is not in
  // the region (whose own vertices were scored above).
  // In modes 0 and 2 a higher point, in mode 3 one further right, never
  // scores lower while the rectangle stays below 1e7 across.
  int64_t max_x = corner.x;
  int64_t max_y = corner.y;
  constexpr int64_t plain_reading = 10'000'000;
  if (best.found && (mode == pack_lowest || mode == pack_lowest_top) && corner.x < plain_reading)
    max_y = best.y;
  if (best.found && mode == pack_leftmost && corner.y < plain_reading) max_x = best.x;
  // In the area modes a part whose box stays within the layout's bounds
  // adds no area, the least any position can; when the best one does so,
  // only positions doing the same can beat it.
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const bool area_mode = mode != pack_lowest && mode != pack_lowest_top && mode != pack_leftmost;
  if (best.found && area_mode && best.x >= bounds.min_x && best.y >= bounds.min_y &&
      checked_add(best.x, part.width) <= bounds.max_x &&
      checked_add(best.y, part.height) <= bounds.max_y) {
    max_x = std::min(max_x, checked_sub(bounds.max_x, part.width));
    max_y = std::min(max_y, checked_sub(bounds.max_y, part.height));
  }
  // Scored first and tried from the lowest score up (ties in the order
  // found), so the first that passes the point tests is the best of them.
  struct Scored {
    double score;
    size_t order;
    Point64 v;
  };
  std::vector<Scored> scored;
  // Whether another position of the list scores the same as its k-th.
  const auto ties_after = [](const std::vector<Scored>& list, size_t k) {
    for (size_t j = k + 1; j < list.size() && list[j].score == list[k].score; ++j)
      if (list[j].v != list[k].v) return true;
    return false;
  };
  for (const Point64& v : exact_fit_candidates(corner.x, corner.y, max_x, max_y, obstacles)) {
    const double score = placement_score(context, bounds, p, v.x, v.y, mode);
    if (best.found && score >= best.score) continue;
    scored.push_back({score, scored.size(), v});
  }
  std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    return a.score != b.score ? a.score < b.score : a.order < b.order;
  });
  size_t hint = 0;
  for (size_t k = 0; k < scored.size(); ++k) {
    const Point64& v = scored[k].v;
    if (k > 0 && scored[k - 1].v == v) continue;  // tried just before
    if (excluded.holds(v) || strictly_inside_a_path(blocked, v, hint) ||
        in_closed_region(region, v) || outside(v))
      continue;
    best = {true, v.x, v.y, scored[k].score};
    tied = ties_after(scored, k);
    break;
  }

  // A slot or notch of exactly the part's size inside a placed part: the
  // no-fit polygon closes over it, so it is found where a convex corner of
  // one outline sits snugly in a reflex corner of the other, and taken when
  // the part there shares no area with any placed part whose NFP covers it.
  scored.clear();
  for (const Placement& q : placements) {
    for (const Point64& offset : corner_fit_offsets(context, q.part, p)) {
      const Point64 v{checked_add(q.x, offset.x), checked_add(q.y, offset.y)};
      if (v.x < 0 || v.y < 0 || v.x > max_x || v.y > max_y || outside(v)) continue;
      const double score = placement_score(context, bounds, p, v.x, v.y, mode);
      if (best.found && score >= best.score) continue;
      scored.push_back({score, scored.size(), v});
    }
  }
  std::sort(scored.begin(), scored.end(), [](const Scored& a, const Scored& b) {
    return a.score != b.score ? a.score < b.score : a.order < b.order;
  });
  for (size_t k = 0; k < scored.size(); ++k) {
    const Point64& v = scored[k].v;
    if ((k > 0 && scored[k - 1].v == v) || excluded.holds(v)) continue;
    bool covered = false;
    bool clash = false;
    for (size_t r = 0; r < placements.size() && !clash; ++r) {
      bool inside = false;
      for (size_t path = first_path[r]; path < first_path[r + 1] && !inside; ++path)
        inside = strictly_inside_path(blocked, path, v);
      if (!inside) continue;
      covered = true;
      const Placement& other = placements[r];
      clash = !parts_apart(context, p, v, other.part, {other.x, other.y});
    }
    if (covered && !clash) {
      best = {true, v.x, v.y, scored[k].score};
      tied = ties_after(scored, k);
      break;
    }
  }
  return best;
}

// try_place among the given placements, within a region when given (and
// whether the position taken scores the same as another one): where
// `all` holds the sheet's placements and none of the others' no-fit
// polygons reaches the region, the answer is that of try_place on the
// sheet, as long as every position free of the placed parts lies in the
// region. The chosen position is tested against all placed outlines.
PlaceResult try_place_among(NestContext& context, const std::vector<Placement>& placements,
                            const std::vector<Placement>& all, int32_t p, int32_t mode,
                            const std::vector<Box>* within, bool* tied = nullptr) {
  PlaceSetting setting;
  prepare_setting(context, placements, p, setting);
  if (within != nullptr)
    for (const Box& b : *within) setting.tallest = std::max(setting.tallest, b.y1 - b.y0);
  if (setting.rect.empty()) return {};
  Excluded excluded;
  for (;;) {
    bool ties = false;
    const PlaceResult best =
        best_position(context, placements, all, p, mode, within, setting, excluded, ties);
    if (tied != nullptr) *tied = ties;
    // The chosen position is tested against the placed outlines
    // themselves; where a fault of the NFPs or of their rounding lets it
    // through, the next best one is chosen instead.
    if (!best.found || placement_clear(context, all, p, best.x, best.y)) return best;
    excluded.add({best.x, best.y});
  }
}

}  // namespace

PlaceResult try_place(NestContext& context, const std::vector<Placement>& placements, int32_t p,
                      int32_t mode) {
  return try_place_among(context, placements, placements, p, mode, nullptr);
}

namespace {

// Sizes of rectangles that fit nowhere on a sheet, kept as the smallest
// ones: a rectangle at least as wide and as high as one of them fits nowhere
// either, and since a sheet only fills up, an entry stays true.
struct UnfitSizes {
  struct Size {
    int64_t w, h;
  };
  std::vector<Size> sizes;

  bool holds(int64_t w, int64_t h) const {
    return std::any_of(sizes.begin(), sizes.end(),
                       [&](const Size& s) { return s.w <= w && s.h <= h; });
  }
  void add(int64_t w, int64_t h) {
    std::erase_if(sizes, [&](const Size& s) { return s.w >= w && s.h >= h; });
    sizes.push_back({w, h});
  }
};

// A working sheet, with the outcome of try_place for each part tried on it.
// try_place depends only on the placements, so an outcome stays valid until
// the next placement is added; pieces made of the same parts reuse it
// instead of repeating the difference on sheets that are full for them.
struct WorkSheet {
  std::vector<Placement> placements;
  struct Tried {
    size_t placement_count;
    PlaceResult result;
  };
  std::unordered_map<int32_t, Tried> tried;
  // Rectangles that overlap a placed part wherever they lie on the sheet:
  // counting an overlap only where no-fit polygons come out exact (both
  // outlines parallel to the axes), and counting it only deeper than the
  // rounding margin everywhere.
  UnfitSizes unfit_exact;
  UnfitSizes unfit_rounded;
  // Translations at which some part's boxes lay free in a recent proof that
  // failed: where a later proof will fail, it usually fails there too.
  std::vector<Point64> witnesses;
  // Every placement and its part's width and height lie within the polygon
  // operations' range, so that the proof's sums cannot overflow.
  bool in_range = true;
  // The clearances left for disks, once the sheet has settled.
  ClearanceGrid clearances;
  bool has_clearances = false;
};

bool within_range(int64_t v) { return v >= -kPolygonCoordinateLimit && v <= kPolygonCoordinateLimit; }

// How many rectangles inside each part the proof of a full sheet uses, and
// how deep in a box of overlapping translations a position must lie where a
// no-fit polygon is rounded (the placement may take positions up to about
// two units inside the exact overlap there).
constexpr size_t kProofBoxes = 8;
constexpr size_t kMovingBoxes = 5;
constexpr int64_t kRoundedMargin = 4;
// A proof saves a whole try_place when it succeeds and costs a small part
// of one when it fails: for parts not parallel to the axes it is given up
// after kTriesBeforeGivingUp tries when fewer than one in
// kLeastSuccessShare succeeded.
constexpr int32_t kTriesBeforeGivingUp = 32;
constexpr int32_t kLeastSuccessShare = 8;
// How many of the last placements on a sheet give points to try before the
// sweep of a proof.
constexpr size_t kProbedPlacements = 6;
// How many points where a proof failed a sheet keeps to try first.
constexpr size_t kWitnesses = 8;

// The inner boxes of the parts, computed on first use in one packing call,
// and the boxes of blocked translations of the last proof.
struct FullSheetProof {
  std::vector<InnerBoxes> parts;
  std::vector<bool> known;
  std::vector<Box> blocked;
  std::vector<Point64> probes;
  std::vector<Box> moving;
  CoverScratch scratch;
  // The disks of the parts, on first use.
  std::vector<std::vector<InnerDisk>> disks;
  std::vector<bool> disks_known;
  // Proofs tried and found for parts not parallel to the axes, whose boxes
  // cover their outlines less well: where they seldom succeed, they stop.
  int32_t rounded_tries = 0;
  int32_t rounded_found = 0;
  bool usable = false;  // the sheet is small enough for plain 64-bit sums
  // The spacing of the sheets' clearance grids, and the largest radius of
  // the disks found so far: a grid works out clearances that far.
  int64_t grid_step = 1;
  int64_t largest_disk = 0;
};

const InnerBoxes& boxes_of(const NestContext& context, FullSheetProof& proof, int32_t p) {
  const auto i = static_cast<size_t>(p);
  if (!proof.known[i]) {
    proof.parts[i] = inner_boxes(context.parts[i].outline, kProofBoxes);
    proof.known[i] = true;
  }
  return proof.parts[i];
}

// True when every position of the moving boxes, with the moving part's box
// anywhere in the rectangle (0, 0)-(dx, dy), overlaps a box of a placed
// part. `exact` counts overlaps with parts parallel to the axes from their
// boundary on, and all others only beyond the rounding margin.
bool boxes_blocked(const NestContext& context, FullSheetProof& proof, WorkSheet& sheet,
                   const std::vector<Box>& moving, bool exact, int64_t dx, int64_t dy) {
  const std::vector<Placement>& placements = sheet.placements;
  proof.blocked.clear();
  for (const Placement& q : placements) {
    const InnerBoxes& fixed = boxes_of(context, proof, q.part);
    const int64_t margin = exact && fixed.rectilinear ? 0 : kRoundedMargin;
    append_overlap_boxes(proof.blocked, fixed.boxes, q.x, q.y, moving, margin);
  }
  // Where the proof fails, a free place is usually found beside or above
  // one of the last parts placed: their corners are tried first.
  proof.probes.clear();
  for (size_t k = placements.size() > kProbedPlacements ? placements.size() - kProbedPlacements : 0;
       k < placements.size(); ++k) {
    const Placement& q = placements[k];
    const NestPart& part = context.parts[static_cast<size_t>(q.part)];
    proof.probes.push_back({q.x + part.width, q.y});
    proof.probes.push_back({q.x, q.y + part.height});
  }
  proof.probes.insert(proof.probes.end(), sheet.witnesses.begin(), sheet.witnesses.end());
  if (uncovered_point(proof.blocked, proof.probes, dx, dy)) return false;
  Point64 witness{-1, -1};
  if (boxes_cover(proof.blocked, dx, dy, proof.scratch, &witness)) return true;
  if (sheet.witnesses.size() == kWitnesses) sheet.witnesses.erase(sheet.witnesses.begin());
  sheet.witnesses.push_back(witness);
  return false;
}

// True when part p surely overlaps a placed part wherever its box lies on
// the sheet: then try_place finds nothing there either. First by its
// largest inner box alone, which fits nowhere on the sheet when a smaller
// rectangle already fits nowhere, then by all its boxes.
bool full_by_boxes(const NestContext& context, FullSheetProof& proof, WorkSheet& sheet, int32_t p,
                   const InnerBoxes& moving) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  // Wherever the part lies on the sheet, each of its boxes lies there too,
  // as long as the box is within the part's own width and height: where one
  // of them fits nowhere, the part fits nowhere.
  const auto within = [&](const Box& b) {
    return b.x0 >= 0 && b.y0 >= 0 && b.x1 <= part.width && b.y1 <= part.height;
  };
  const auto unfit = [&](int64_t w, int64_t h) {
    return sheet.unfit_rounded.holds(w, h) || (moving.rectilinear && sheet.unfit_exact.holds(w, h));
  };
  for (const Box& b : moving.boxes)
    if (within(b) && unfit(b.x1 - b.x0, b.y1 - b.y0)) return true;
  const Box& largest = moving.boxes[0];
  if (within(largest)) {
    const int64_t w = largest.x1 - largest.x0;
    const int64_t h = largest.y1 - largest.y0;
    const bool exact = moving.rectilinear;
    if (boxes_blocked(context, proof, sheet, {{0, 0, w, h}}, exact,
                      context.sheet_width - w, context.sheet_height - h)) {
      (exact ? sheet.unfit_exact : sheet.unfit_rounded).add(w, h);
      return true;
    }
    if (moving.boxes.size() == 1) return false;  // the same test again
  }
  // The largest boxes only: the sweep grows with their number faster than
  // the proof gains from the smaller ones.
  proof.moving.assign(moving.boxes.begin(),
                      moving.boxes.begin() + static_cast<std::ptrdiff_t>(
                                                 std::min(kMovingBoxes, moving.boxes.size())));
  return boxes_blocked(context, proof, sheet, proof.moving, moving.rectilinear,
                       context.sheet_width - part.width, context.sheet_height - part.height);
}

bool surely_full(const NestContext& context, FullSheetProof& proof, WorkSheet& sheet, int32_t p) {
  if (!proof.usable || !sheet.in_range || sheet.placements.empty()) return false;
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  if (part.width < 0 || part.height < 0 || !within_range(part.width) || !within_range(part.height))
    return false;
  const InnerBoxes& moving = boxes_of(context, proof, p);
  if (moving.boxes.empty()) return false;
  if (moving.rectilinear) return full_by_boxes(context, proof, sheet, p, moving);
  if (proof.rounded_tries >= kTriesBeforeGivingUp &&
      proof.rounded_found * kLeastSuccessShare < proof.rounded_tries)
    return false;
  ++proof.rounded_tries;
  const bool full = full_by_boxes(context, proof, sheet, p, moving);
  if (full) ++proof.rounded_found;
  return full;
}

// How many disks of a part confine its translations, and how many
// placements a sheet holds before they pay for its clearance grid.
constexpr size_t kProofDisks = 8;
constexpr size_t kLeastSettledPlacements = 24;
// The clearance grid's step as a fraction of the smaller parts' shorter
// sides.
constexpr int64_t kGridStepsPerSide = 10;

const std::vector<InnerDisk>& disks_of(const NestContext& context, FullSheetProof& proof, int32_t p) {
  const auto i = static_cast<size_t>(p);
  if (!proof.disks_known[i]) {
    proof.disks[i] = inner_disks(context.parts[i].outline, kProofDisks);
    proof.disks_known[i] = true;
    for (const InnerDisk& d : proof.disks[i]) proof.largest_disk = std::max(proof.largest_disk, d.radius);
  }
  return proof.disks[i];
}

const ClearanceGrid& clearances_on(const NestContext& context, const FullSheetProof& proof,
                                   WorkSheet& sheet) {
  if (!sheet.has_clearances) {
    sheet.clearances = clearance_grid(context.sheet_width, context.sheet_height, proof.grid_step,
                                      proof.largest_disk);
    sheet.has_clearances = true;
  }
  // Placements are only added: the clearances lose what the new ones take.
  ClearanceGrid& grid = sheet.clearances;
  for (; grid.placed < sheet.placements.size(); ++grid.placed) {
    const Placement& q = sheet.placements[grid.placed];
    add_outline(grid, translate_paths({context.parts[static_cast<size_t>(q.part)].outline}, q.x, q.y)[0]);
  }
  return grid;
}

// The lowest score a position in one of the boxes of translations can get
// (the scores grow with each coordinate, and the area of the layout's
// bounds is least where the part's box reaches least beyond them).
double least_score(const NestContext& context, const LayoutBounds& bounds, int32_t p,
                   const std::vector<Box>& boxes, int32_t mode) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  double least = std::numeric_limits<double>::max();
  for (const Box& b : boxes) {
    const double x0 = static_cast<double>(b.x0), y0 = static_cast<double>(b.y0);
    double score = 0;
    switch (mode) {
      case pack_lowest:
        score = y0 * 1e7 + x0;
        break;
      case pack_lowest_top:
        score = y0 * 1e7 + static_cast<double>(std::max(bounds.max_y, b.y0 + part.height)) * 1e14 + x0;
        break;
      case pack_leftmost:
        score = x0 * 1e7 + y0;
        break;
      default: {
        const int64_t x = std::clamp(bounds.min_x, b.x0, b.x1);
        const int64_t y = std::clamp(bounds.min_y, b.y0, b.y1);
        const double span_x = static_cast<double>(std::max(bounds.max_x, x + part.width)) -
                              static_cast<double>(std::min(bounds.min_x, x));
        const double span_y = static_cast<double>(std::max(bounds.max_y, y + part.height)) -
                              static_cast<double>(std::min(bounds.min_y, y));
        score = span_x * span_y * 1000 + y0 * 0.001 + x0 * 1e-6;
      }
    }
    least = std::min(least, score);
  }
  return least;
}

// How many boxes of translations left by the disks are searched first.
constexpr size_t kFirstSpots = 16;

// try_place on a sheet of many placements, by way of the disks: where no
// disk finds room there is no place at all, where the positions left cannot
// score below `to_beat` the part is passed over (`beaten`, and the result
// says nothing of the sheet), and where only a few spots are left, the
// placements near them decide where the part goes, without the no-fit
// polygons of all the others. Every position free of the placed parts lies
// in the spots, and the others' no-fit polygons miss them: the free region
// there, and so the answer, is that of try_place.
PlaceResult try_place_settled(NestContext& context, FullSheetProof& proof, WorkSheet& sheet,
                              int32_t p, int32_t mode, double to_beat, bool& beaten) {
  const std::vector<Placement>& placements = sheet.placements;
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  const int64_t dx = context.sheet_width - part.width;
  const int64_t dy = context.sheet_height - part.height;
  if (!proof.usable || !sheet.in_range || placements.size() < kLeastSettledPlacements || dx <= 0 ||
      dy <= 0)
    return try_place(context, placements, p, mode);
  // Where every no-fit polygon is known already, try_place costs one
  // difference, about what the disks would cost to save part of it.
  if (std::all_of(placements.begin(), placements.end(), [&](const Placement& q) {
        return find_nfp(context.nfp_cache, nfp_key(q.part, p)) != nullptr;
      }))
    return try_place(context, placements, p, mode);
  const std::vector<InnerDisk>& disks = disks_of(context, proof, p);
  if (disks.empty()) return try_place(context, placements, p, mode);
  const std::vector<Box> spots = translations_with_clearance(clearances_on(context, proof, sheet), disks, dx, dy);
  if (spots.empty()) return {};
  // The spots that can hold a position scoring below to_beat, the most
  // promising first.
  const LayoutBounds bounds = layout_bounds(context, placements);
  struct Spot {
    double least;
    Box box;
  };
  std::vector<Spot> open;
  for (const Box& b : spots) {
    const double least = least_score(context, bounds, p, {b}, mode);
    if (least < to_beat) open.push_back({least, b});
  }
  if (open.empty()) {
    beaten = true;
    return {};
  }
  std::stable_sort(open.begin(), open.end(), [](const Spot& u, const Spot& v) { return u.least < v.least; });
  // The first few spots are searched among the placements near them; a
  // position found there that scores below every spot left out is the
  // answer. Otherwise more spots are taken.
  std::vector<Box> chosen;
  std::vector<Placement> near;
  for (size_t k = std::min(open.size(), kFirstSpots);; k = std::min(open.size(), k * 4)) {
    const double rest = k < open.size() ? open[k].least : to_beat;
    chosen.clear();
    for (size_t j = 0; j < k; ++j) chosen.push_back(open[j].box);
    std::sort(chosen.begin(), chosen.end(), [](const Box& u, const Box& v) { return u.y0 < v.y0; });
    // The placements whose no-fit polygons can reach the chosen spots:
    // each lies within the box of the two parts' extents.
    near.clear();
    for (const Placement& q : placements) {
      const PartExtent& e = context.parts[static_cast<size_t>(q.part)].extent;
      const Box reach{q.x + e.left - part.extent.right, q.y + e.bottom - part.extent.top,
                      q.x + e.right - part.extent.left, q.y + e.top - part.extent.bottom};
      if (std::any_of(chosen.begin(), chosen.end(), [&](const Box& b) {
            return b.x0 <= reach.x1 && reach.x0 <= b.x1 && b.y0 <= reach.y1 && reach.y0 <= b.y1;
          }))
        near.push_back(q);
    }
    PlaceResult result;
    if (near.size() == placements.size() && k == open.size() && open.size() == spots.size()) {
      result = try_place(context, placements, p, mode);
    } else {
      bool tied = false;
      result = try_place_among(context, near, placements, p, mode, &chosen, &tied);
      // Of positions scoring the same, try_place takes the first in the
      // order of the whole sheet's free region, which only it knows.
      if (result.found && tied) return try_place(context, placements, p, mode);
    }
    if (result.found && result.score < rest) return result;
    if (k == open.size()) {
      // Every spot that could beat to_beat was searched.
      if (!result.found && open.size() == spots.size() && to_beat == std::numeric_limits<double>::max())
        return {};
      beaten = true;
      return {};
    }
  }
}

// try_place on a working sheet, or nothing when the part surely cannot
// score below `to_beat` there.
PlaceResult try_place_on(NestContext& context, FullSheetProof& proof, WorkSheet& sheet, int32_t p,
                         int32_t mode, double to_beat) {
  const auto it = sheet.tried.find(p);
  // A part that found no place on the sheet finds none later either:
  // placements only add obstacles, and the free set only shrinks.
  if (it != sheet.tried.end() &&
      (it->second.placement_count == sheet.placements.size() || !it->second.result.found))
    return it->second.result;
  PlaceResult result;
  bool beaten = false;
  if (!surely_full(context, proof, sheet, p))
    result = try_place_settled(context, proof, sheet, p, mode, to_beat, beaten);
  if (beaten) return {};
  const WorkSheet::Tried now{sheet.placements.size(), result};
  const auto [entry, added] = sheet.tried.emplace(p, now);
  if (!added) entry->second = now;
  return result;
}

bool fits_sheet(const NestContext& context, int32_t p) {
  const NestPart& part = context.parts[static_cast<size_t>(p)];
  return part.width <= context.sheet_width && part.height <= context.sheet_height;
}

}  // namespace

namespace {

// The clearance grids' spacing: a fraction of the smaller parts' sides
// (a disk's proof loses about two steps of its radius), but no finer than a
// grid of about a million nodes over the sheet.
void grid_spacing(const NestContext& context, FullSheetProof& proof) {
  std::vector<int64_t> sides;
  for (const NestPart& part : context.parts)
    if (part.width > 0 && part.height > 0) sides.push_back(std::min(part.width, part.height));
  if (sides.empty()) return;
  std::sort(sides.begin(), sides.end());
  const int64_t small = sides[sides.size() / 10];
  const double sheet = static_cast<double>(context.sheet_width) * static_cast<double>(context.sheet_height);
  const auto coarsest = static_cast<int64_t>(std::ceil(std::sqrt(std::max(0.0, sheet) / 1e6)));
  proof.grid_step = std::max<int64_t>({1, small / kGridStepsPerSide, coarsest});
}

}  // namespace

PackResult nfp_pack(NestContext& context, const PieceList& pieces, int32_t mode,
                    const std::function<bool()>& stop) {
  const size_t n = static_cast<size_t>(pieces.n);
  PackResult result = unplaced_layout(n);
  std::vector<WorkSheet> sheets;
  FullSheetProof proof;
  proof.parts.resize(context.parts.size());
  proof.known.assign(context.parts.size(), false);
  proof.disks.resize(context.parts.size());
  proof.disks_known.assign(context.parts.size(), false);
  // Positions stay within the sheet, so the boxes' sums stay far from
  // overflow while the sheet is within the polygon operations' range.
  proof.usable = context.sheet_width <= kPolygonCoordinateLimit &&
                 context.sheet_height <= kPolygonCoordinateLimit;
  grid_spacing(context, proof);

  for (int32_t i = 0; i < pieces.n; ++i) {
    if (stop && stop()) break;
    const std::span<const int32_t> alternatives = piece_alternatives(pieces, i);
    if (alternatives.empty()) continue;

    bool found = false;
    int32_t best_part = -1;
    size_t best_sheet = 0;
    PlaceResult best{false, 0, 0, std::numeric_limits<double>::max()};
    for (size_t s = 0; s < sheets.size() && !found; ++s) {
      for (const int32_t p : alternatives) {
        if (!fits_sheet(context, p)) continue;
        const PlaceResult r = try_place_on(context, proof, sheets[s], p, mode, best.score);
        if (r.found && r.score < best.score) {
          best = r;
          best_part = p;
          best_sheet = s;
          found = true;
        }
      }
    }

    if (!found) {
      double smallest = 0.0;
      for (const int32_t p : alternatives) {
        if (!fits_sheet(context, p)) continue;
        const NestPart& part = context.parts[static_cast<size_t>(p)];
        const double area = static_cast<double>(part.width) * static_cast<double>(part.height);
        if (best_part < 0 || area < smallest) {
          best_part = p;
          smallest = area;
        }
      }
      if (best_part < 0) continue;
      sheets.emplace_back();
      best_sheet = sheets.size() - 1;
      best = try_place_on(context, proof, sheets.back(), best_part, mode,
                          std::numeric_limits<double>::max());
      if (!best.found) continue;  // cannot happen: the part fits the empty sheet
    }

    WorkSheet& chosen = sheets[best_sheet];
    chosen.placements.push_back({best_part, best.x, best.y});
    const NestPart& placed = context.parts[static_cast<size_t>(best_part)];
    chosen.in_range = chosen.in_range && within_range(best.x) && within_range(best.y) &&
                      within_range(placed.width) && within_range(placed.height);
    record_placement(result, static_cast<size_t>(i), best_part, static_cast<int32_t>(best_sheet),
                     best.x, best.y);
  }
  result.sheets = static_cast<int32_t>(sheets.size());
  return result;
}

PackResult pack_pieces(NestContext& context, const PieceList& pieces, int32_t mode) {
  if (mode == pack_shelves) return shelf_pack(context, pieces, ShelfRule::height_per_piece);
  if (mode == pack_shelves_by_height) return shelf_pack(context, pieces, ShelfRule::lowest);
  return nfp_pack(context, pieces, mode);
}

}  // namespace mt
