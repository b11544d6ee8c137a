// Overlap minimisation for strips. A piece that overlaps others moves to the
// free vertex its free region offers, when there is one; otherwise to the
// position, among the vertices of the no-fit polygons around it, with the
// least penalised overlap. Pairs that stay in overlap through a round of
// moves get heavier penalties, which pushes the search elsewhere.
#include "nest/optimiser_overlap.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "frame/checked_int.h"
#include "nest/geometry.h"
#include "nest/nfp.h"
#include "nest/optimiser_decoder.h"
#include "nest/random.h"

namespace mt {

namespace {

struct Random {
  uint64_t& state;
  uint64_t next() {
    return splitmix64(state);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

double segment_distance(const Point64& a, const Point64& b, int64_t tx, int64_t ty) {
  const double ax = static_cast<double>(a.x), ay = static_cast<double>(a.y);
  const double dx = static_cast<double>(b.x) - ax, dy = static_cast<double>(b.y) - ay;
  const double px = static_cast<double>(tx) - ax, py = static_cast<double>(ty) - ay;
  const double len = dx * dx + dy * dy;
  double u = len > 0 ? (px * dx + py * dy) / len : 0.0;
  u = std::clamp(u, 0.0, 1.0);
  const double ex = px - u * dx, ey = py - u * dy;
  return std::sqrt(ex * ex + ey * ey);
}

size_t cell(const SqueezeState& s, size_t a, size_t b) { return a * s.pieces.size() + b; }

// Depth of piece b (part pb at bx, by) in piece a of the state.
double pair_depth(NestContext& context, const SqueezeState& s, size_t a, int32_t pb, int64_t bx,
                  int64_t by) {
  const NestPart& first = context.parts[static_cast<size_t>(s.part[a])];
  const NestPart& second = context.parts[static_cast<size_t>(pb)];
  // Boxes apart or touching: no overlap.
  if (bx >= s.x[a] + first.width || s.x[a] >= bx + second.width || by >= s.y[a] + first.height ||
      s.y[a] >= by + second.height)
    return 0.0;
  return penetration(get_nfp(context, s.part[a], pb), bx - s.x[a], by - s.y[a]);
}

void set_depths(NestContext& context, SqueezeState& s, size_t i) {
  for (size_t j = 0; j < s.pieces.size(); ++j) {
    if (j == i) continue;
    const double d = pair_depth(context, s, j, s.part[i], s.x[i], s.y[i]);
    s.depth[cell(s, i, j)] = d;
    s.depth[cell(s, j, i)] = d;
  }
}

double weighted_overlap(const SqueezeState& s) {
  double sum = 0;
  for (size_t k = 0; k < s.depth.size(); ++k)
    if (s.depth[k] > kOverlapTolerance) sum += s.depth[k] * s.weight[k];
  return sum;
}

bool overlaps(const SqueezeState& s, size_t i) {
  for (size_t j = 0; j < s.pieces.size(); ++j)
    if (s.depth[cell(s, i, j)] > kOverlapTolerance) return true;
  return false;
}

// Penalised overlap of piece i as part p at (x, y) with all others.
double cost_at(NestContext& context, const SqueezeState& s, size_t i, int32_t p, int64_t x,
               int64_t y, double give_up) {
  double sum = 0;
  for (size_t j = 0; j < s.pieces.size() && sum < give_up; ++j) {
    if (j == i) continue;
    const double d = pair_depth(context, s, j, p, x, y);
    if (d > kOverlapTolerance) sum += d * s.weight[cell(s, i, j)];
  }
  return sum;
}

}  // namespace

double penetration(const Paths64& nfp, int64_t tx, int64_t ty) {
  int winding = 0;
  double nearest = std::numeric_limits<double>::max();
  for (const Path64& path : nfp) {
    const size_t n = path.size();
    for (size_t k = 0; k < n; ++k) {
      const Point64& a = path[k];
      const Point64& b = path[(k + 1) % n];
      const int cross = sign_of(wide_mul(b.x - a.x, ty - a.y) - wide_mul(b.y - a.y, tx - a.x));
      if (cross == 0 && tx >= std::min(a.x, b.x) && tx <= std::max(a.x, b.x) &&
          ty >= std::min(a.y, b.y) && ty <= std::max(a.y, b.y))
        return 0.0;  // on the boundary: touching
      if (a.y <= ty) {
        if (b.y > ty && cross > 0) ++winding;
      } else if (b.y <= ty && cross < 0) {
        --winding;
      }
      nearest = std::min(nearest, segment_distance(a, b, tx, ty));
    }
  }
  return winding != 0 ? nearest : 0.0;
}

SqueezeState start_squeeze(NestContext& context, const PackResult& layout, int64_t length,
                           uint64_t seed) {
  SqueezeState s;
  s.length = length;
  s.random = seed;
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0) continue;
    const NestPart& part = context.parts[static_cast<size_t>(layout.part[i])];
    s.pieces.push_back(static_cast<int32_t>(i));
    s.part.push_back(layout.part[i]);
    s.x.push_back(std::max<int64_t>(0, std::min(layout.x[i], length - part.width)));
    s.y.push_back(layout.y[i]);
  }
  const size_t n = s.pieces.size();
  s.depth.assign(n * n, 0.0);
  s.weight.assign(n * n, 1.0);
  for (size_t i = 0; i < n; ++i) set_depths(context, s, i);
  s.least = weighted_overlap(s);
  s.round_end = static_cast<int64_t>(n);
  return s;
}

double total_overlap(const SqueezeState& s) {
  double sum = 0;
  for (size_t k = 0; k < s.depth.size(); ++k)
    if (s.depth[k] > kOverlapTolerance) sum += s.depth[k];
  return sum / 2;
}

bool squeeze_step(NestContext& context, const PieceList& pieces, SqueezeState& s,
                  PackResult& layout) {
  const size_t n = s.pieces.size();
  std::vector<size_t> overlapping;
  for (size_t i = 0; i < n; ++i)
    if (overlaps(s, i)) overlapping.push_back(i);
  if (overlapping.empty()) {
    const auto total = static_cast<size_t>(pieces.n);
    layout = unplaced_layout(total);
    for (size_t k = 0; k < n; ++k)
      record_placement(layout, static_cast<size_t>(s.pieces[k]), s.part[k], 0, s.x[k], s.y[k]);
    layout.sheets = n > 0 ? 1 : 0;
    return true;
  }
  Random random{s.random};
  const size_t i = overlapping[random.below(overlapping.size())];
  ++s.moves;

  // A free vertex for any alternative ends this piece's overlap at once.
  DecodeSheet others;
  others.length = s.length;
  for (size_t j = 0; j < n; ++j)
    if (j != i) others.placements.push_back({s.part[j], s.x[j], s.y[j]});
  const std::span<const int32_t> alternatives = piece_alternatives(pieces, s.pieces[i]);
  PlaceResult free_spot;
  int32_t free_part = -1;
  for (const int32_t p : alternatives) {
    const PlaceResult r = place_on(context, others, p, kRuleLeftmostEnd);
    if (r.found && (!free_spot.found || r.score < free_spot.score)) {
      free_spot = r;
      free_part = p;
    }
  }
  if (free_spot.found) {
    s.part[i] = free_part;
    s.x[i] = free_spot.x;
    s.y[i] = free_spot.y;
  } else {
    // Least penalised overlap among the vertices of the no-fit polygons
    // around the piece (sampled when there are many) and where it is now.
    double best = cost_at(context, s, i, s.part[i], s.x[i], s.y[i],
                          std::numeric_limits<double>::max());
    int32_t best_part = s.part[i];
    int64_t best_x = s.x[i], best_y = s.y[i];
    for (const int32_t p : alternatives) {
      const NestPart& part = context.parts[static_cast<size_t>(p)];
      const int64_t dx = std::min(s.length, context.sheet_width) - part.width;
      const int64_t dy = context.sheet_height - part.height;
      if (dx < 0 || dy < 0) continue;
      std::vector<Point64> spots{{0, 0}, {dx, 0}, {0, dy}, {dx, dy}};
      for (size_t j = 0; j < n; ++j) {
        if (j == i) continue;
        for (const Path64& path : get_nfp(context, s.part[j], p))
          for (const Point64& v : path) {
            const int64_t x = v.x + s.x[j], y = v.y + s.y[j];
            if (x >= 0 && y >= 0 && x <= dx && y <= dy) spots.push_back({x, y});
          }
      }
      constexpr size_t kMostSpots = 400;
      for (size_t k = 0; k < std::min(kMostSpots, spots.size()); ++k) {
        if (spots.size() > kMostSpots)
          std::swap(spots[k], spots[k + random.below(spots.size() - k)]);
        const Point64 v = spots[k];
        const double c = cost_at(context, s, i, p, v.x, v.y, best);
        if (c < best) {
          best = c;
          best_part = p;
          best_x = v.x;
          best_y = v.y;
        }
      }
    }
    s.part[i] = best_part;
    s.x[i] = best_x;
    s.y[i] = best_y;
  }
  set_depths(context, s, i);

  const double now = weighted_overlap(s);
  if (now < s.least) {
    s.least = now;
    s.round_end = s.moves + static_cast<int64_t>(n);
  } else if (s.moves >= s.round_end) {
    // A round without progress: heavier penalties on the pairs that
    // overlap, most on the deepest.
    double deepest = 0;
    for (const double d : s.depth) deepest = std::max(deepest, d);
    for (size_t k = 0; k < s.depth.size(); ++k)
      if (s.depth[k] > kOverlapTolerance) s.weight[k] += s.depth[k] / deepest;
    s.least = weighted_overlap(s);
    s.round_end = s.moves + static_cast<int64_t>(n);
  }
  return false;
}

}  // namespace mt
