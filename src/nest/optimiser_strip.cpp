// Overlap minimisation on a strip. The strip is cut below the best layout;
// pieces beyond the new end are pushed inside, overlapping what is there.
// Then, move after move, the piece with the largest penalised overlap goes
// to the position of least penalised overlap among samples of the positions
// open to it, positions touching its neighbours (vertices of their no-fit
// polygons, and where its row and column cross them) and where it is, the
// most promising refined by steps that halve; a piece that finds nothing
// better may trade places with a piece of another shape. A layout without
// overlap is checked exactly and becomes the best. When none comes for a
// while the strip grows half way back to the best length; once there, the
// search starts again from the best layout with a smaller cut. Once the
// smallest cut fails, many short tries follow, each from the best layout
// with a small random cut and two pieces trading places.
#include "nest/optimiser_strip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "nest/geometry.h"
#include "nest/nfp.h"
#include "nest/optimiser_overlap.h"
#include "nest/packing.h"
#include "nest/placement_check.h"
#include "nest/random.h"

namespace mt {
namespace {

// Coordinates up to this size keep every product of strip_depth within 64
// bits.
constexpr int64_t kSmall = int64_t{1} << 29;

// Random positions tried per alternative (anywhere, on each line through
// the piece, near it), vertices of neighbours' NFPs and crossings of the
// piece's row and column with them at most, and the best positions refined.
constexpr size_t kSamples = 4;
constexpr size_t kLineSamples = 8;
constexpr size_t kNearSamples = 8;
constexpr size_t kMostVertices = 48;
constexpr size_t kMostCrossings = 48;
constexpr size_t kRefined = 3;
// Pieces a stuck piece tries to trade places with.
constexpr int kSwapTries = 3;

struct Random {
  uint64_t& state;
  uint64_t next() { return splitmix64(state); }
  // Uniform in lo .. hi (lo <= hi).
  int64_t between(int64_t lo, int64_t hi) {
    const auto span = static_cast<uint64_t>(hi - lo) + 1;
    return span == 0 ? lo : lo + static_cast<int64_t>(next() % span);
  }
  size_t below(size_t n) { return static_cast<size_t>(next() % n); }
};

int64_t band_of(const StripNfp& e, int64_t y) {
  const int64_t span = e.hi_y - e.lo_y;
  if (span <= 0) return 0;
  return std::clamp<int64_t>((y - e.lo_y) * e.bands / span, 0, e.bands - 1);
}

// Sorts the edges into bands of about four edges' worth each.
void make_bands(StripNfp& e) {
  e.bands = std::clamp<int64_t>(static_cast<int64_t>(e.xs.size()) / 4, 1, 64);
  std::vector<std::vector<StripNfp::Edge>> bands(static_cast<size_t>(e.bands));
  size_t start = 0;
  for (const uint32_t end : e.ends) {
    for (size_t k = start; k < end; ++k) {
      const size_t m = k + 1 < end ? k + 1 : start;
      const StripNfp::Edge edge{e.xs[k], e.ys[k], e.xs[m], e.ys[m]};
      const int64_t from = band_of(e, std::min(edge.ay, edge.by));
      const int64_t to = band_of(e, std::max(edge.ay, edge.by));
      for (int64_t b = from; b <= to; ++b) bands[static_cast<size_t>(b)].push_back(edge);
    }
    start = end;
  }
  e.band_start.assign(1, 0);
  for (const auto& band : bands) {
    e.band_edges.insert(e.band_edges.end(), band.begin(), band.end());
    e.band_start.push_back(static_cast<uint32_t>(e.band_edges.size()));
  }
}

StripNfp& fill_nfp(StripState& s, StripNfp& e, int32_t fixed_slot, int32_t moving_slot);

inline const StripNfp& nfp_of(StripState& s, int32_t fixed_slot, int32_t moving_slot) {
  const size_t slots = s.slot_part.size();
  StripNfp& e = s.nfps[static_cast<size_t>(fixed_slot) * slots + static_cast<size_t>(moving_slot)];
  if (e.ready) return e;
  return fill_nfp(s, e, fixed_slot, moving_slot);
}

StripNfp& fill_nfp(StripState& s, StripNfp& e, int32_t fixed_slot, int32_t moving_slot) {
  const Paths64& paths = get_nfp(*s.context, s.slot_part[static_cast<size_t>(fixed_slot)],
                                 s.slot_part[static_cast<size_t>(moving_slot)]);
  e.source = &paths;
  e.lo_x = e.lo_y = std::numeric_limits<int64_t>::max();
  e.hi_x = e.hi_y = std::numeric_limits<int64_t>::min();
  for (const Path64& path : paths) {
    if (path.size() < 3) continue;
    for (const Point64& v : path) {
      e.xs.push_back(v.x);
      e.ys.push_back(v.y);
      e.lo_x = std::min(e.lo_x, v.x);
      e.lo_y = std::min(e.lo_y, v.y);
      e.hi_x = std::max(e.hi_x, v.x);
      e.hi_y = std::max(e.hi_y, v.y);
    }
    e.ends.push_back(static_cast<uint32_t>(e.xs.size()));
  }
  e.wide = !e.xs.empty() && (e.lo_x < -kSmall || e.lo_y < -kSmall || e.hi_x > kSmall ||
                             e.hi_y > kSmall);
  if (!e.wide && !e.xs.empty()) make_bands(e);
  e.ready = true;
  return e;
}

size_t cell(const StripState& s, size_t a, size_t b) { return a * s.n + b; }

int32_t slot_of(const StripState& s, int32_t part) { return s.slot[static_cast<size_t>(part)]; }

const NestPart& part_of(const StripState& s, int32_t part) {
  return s.context->parts[static_cast<size_t>(part)];
}

// Depth of a piece as part p at (x, y) in piece j where it is.
double overlap_depth(const StripState& s, const StripNfp& nfp, int64_t tx, int64_t ty) {
  // A translation inside across an edge parallel to an axis lies a whole
  // unit in, where the engine is exact: a depth of the tolerance counts.
  const double d = strip_depth(nfp, tx, ty);
  return d >= s.tolerance ? d : 0.0;
}

double pair_depth(StripState& s, int32_t p, int64_t x, int64_t y, size_t j) {
  return overlap_depth(s, nfp_of(s, slot_of(s, s.part[j]), slot_of(s, p)), x - s.x[j],
                       y - s.y[j]);
}

// Penalised overlap of piece i as part p at (x, y); stops adding once it
// reaches give_up.
double cost_at(StripState& s, size_t i, int32_t p, int64_t x, int64_t y, double give_up) {
  double sum = 0;
  const int32_t moving = slot_of(s, p);
  for (size_t j = 0; j < s.n; ++j) {
    if (j == i) continue;
    const StripNfp& e = nfp_of(s, slot_of(s, s.part[j]), moving);
    const int64_t tx = x - s.x[j], ty = y - s.y[j];
    // Most pieces are far: their NFP's box already tells.
    if (tx <= e.lo_x || tx >= e.hi_x || ty <= e.lo_y || ty >= e.hi_y) continue;
    const double d = overlap_depth(s, e, tx, ty);
    if (d <= 0) continue;
    sum += d * s.weight[cell(s, i, j)];
    if (sum >= give_up) break;
  }
  return sum;
}

void set_all_depths(StripState& s) {
  s.overlapping = 0;
  std::fill(s.cost.begin(), s.cost.end(), 0.0);
  for (size_t i = 0; i < s.n; ++i) {
    for (size_t j = i + 1; j < s.n; ++j) {
      const double d = pair_depth(s, s.part[i], s.x[i], s.y[i], j);
      s.depth[cell(s, i, j)] = d;
      s.depth[cell(s, j, i)] = d;
      if (d > 0) {
        ++s.overlapping;
        s.cost[i] += d * s.weight[cell(s, i, j)];
        s.cost[j] += d * s.weight[cell(s, j, i)];
      }
    }
  }
  std::fill(s.stuck.begin(), s.stuck.end(), 0);
}

// Moves piece i to part p at (x, y) and brings the depths up to date.
void move_piece(StripState& s, size_t i, int32_t p, int64_t x, int64_t y) {
  s.part[i] = p;
  s.x[i] = x;
  s.y[i] = y;
  s.cost[i] = 0;
  for (size_t j = 0; j < s.n; ++j) {
    if (j == i) continue;
    const double before = s.depth[cell(s, i, j)];
    const double after = pair_depth(s, p, x, y, j);
    s.depth[cell(s, i, j)] = after;
    s.depth[cell(s, j, i)] = after;
    const double w = s.weight[cell(s, i, j)];
    s.cost[j] += (after - before) * w;
    if (s.cost[j] < 1e-9) s.cost[j] = 0;
    s.cost[i] += after * w;
    s.overlapping += (after > 0) - (before > 0);
    if (before > 0 || after > 0) s.stuck[j] = 0;
  }
}

struct Spot {
  double cost = std::numeric_limits<double>::max();
  int32_t part = -1;
  int64_t x = 0, y = 0;
};

// Halving steps in eight directions from the spot while they lower the cost.
Spot refine(StripState& s, size_t i, Spot spot) {
  const NestPart& part = part_of(s, spot.part);
  const int64_t dx = s.length - part.width, dy = s.height - part.height;
  int64_t step = std::max<int64_t>(1, std::max(part.width, part.height) / 4);
  static constexpr int dirs[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1},
                                     {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
  for (int rounds = 0; rounds < 200 && step >= 1 && spot.cost > 0; ++rounds) {
    bool better = false;
    for (const auto& d : dirs) {
      const int64_t x = std::clamp<int64_t>(spot.x + d[0] * step, 0, dx);
      const int64_t y = std::clamp<int64_t>(spot.y + d[1] * step, 0, dy);
      if (x == spot.x && y == spot.y) continue;
      const double c = cost_at(s, i, spot.part, x, y, spot.cost);
      if (c < spot.cost) {
        spot = {c, spot.part, x, y};
        better = true;
        if (c <= 0) break;
      }
    }
    if (!better) step /= 2;
  }
  return spot;
}

// The least penalised position for piece i; its current one when nothing
// better turns up.
Spot best_spot(StripState& s, size_t i) {
  Random random{s.random};
  Spot here{cost_at(s, i, s.part[i], s.x[i], s.y[i], std::numeric_limits<double>::max()),
            s.part[i], s.x[i], s.y[i]};
  Spot top[kRefined];
  size_t kept = 0;
  auto consider = [&](int32_t p, int64_t x, int64_t y) -> bool {
    const double threshold = kept < kRefined ? here.cost : top[kRefined - 1].cost;
    const double c = cost_at(s, i, p, x, y, threshold);
    if (c >= threshold) return false;
    size_t at = std::min(kept, kRefined - 1);
    top[at] = {c, p, x, y};
    while (at > 0 && top[at].cost < top[at - 1].cost) {
      std::swap(top[at], top[at - 1]);
      --at;
    }
    kept = std::min(kept + 1, kRefined);
    return c <= 0;
  };
  std::vector<Point64> spots;
  bool done = false;
  for (const int32_t p : s.alternatives[i]) {
    if (done) break;
    const NestPart& part = part_of(s, p);
    const int64_t dx = s.length - part.width, dy = s.height - part.height;
    if (dx < 0 || dy < 0) continue;
    spots.clear();
    if (p != s.part[i]) spots.push_back({std::clamp<int64_t>(s.x[i], 0, dx), std::clamp<int64_t>(s.y[i], 0, dy)});
    // Anywhere in the strip, along the lines through the piece, and near it.
    for (size_t k = 0; k < kSamples; ++k)
      spots.push_back({random.between(0, dx), random.between(0, dy)});
    const int64_t cx = std::clamp<int64_t>(s.x[i], 0, dx), cy = std::clamp<int64_t>(s.y[i], 0, dy);
    for (size_t k = 0; k < kLineSamples; ++k) {
      spots.push_back({random.between(0, dx), cy});
      spots.push_back({cx, random.between(0, dy)});
    }
    const int64_t reach = std::max(part.width, part.height);
    for (size_t k = 0; k < kNearSamples; ++k)
      spots.push_back({std::clamp<int64_t>(cx + random.between(-reach, reach), 0, dx),
                       std::clamp<int64_t>(cy + random.between(-reach, reach), 0, dy)});
    const size_t sampled = spots.size();
    const int32_t moving = slot_of(s, p);
    const NestPart& here_part = part_of(s, s.part[i]);
    for (size_t j = 0; j < s.n; ++j) {
      if (j == i) continue;
      // Neighbours: pieces whose boxes come within the piece's size of it.
      const NestPart& other = part_of(s, s.part[j]);
      if (s.x[j] > s.x[i] + here_part.width + reach || s.x[j] + other.width + reach < s.x[i] ||
          s.y[j] > s.y[i] + here_part.height + reach || s.y[j] + other.height + reach < s.y[i])
        continue;
      const StripNfp& e = nfp_of(s, slot_of(s, s.part[j]), moving);
      for (size_t k = 0; k < e.xs.size(); ++k) {
        const int64_t x = e.xs[k] + s.x[j], y = e.ys[k] + s.y[j];
        if (x >= 0 && y >= 0 && x <= dx && y <= dy) spots.push_back({x, y});
      }
    }
    // At most kMostVertices of them, drawn at random.
    auto draw = [&](size_t from, size_t most) {
      const size_t pool = spots.size() - from;
      if (pool <= most) return;
      for (size_t k = 0; k < most; ++k) {
        const size_t at = from + k;
        std::swap(spots[at], spots[at + random.below(spots.size() - at)]);
      }
      spots.resize(from + most);
    };
    draw(sampled, kMostVertices);
    // Where the piece, moved along its row or its column, starts or stops
    // touching a neighbour: the crossings of those lines with the NFPs.
    const size_t lined = spots.size();
    for (size_t j = 0; j < s.n; ++j) {
      if (j == i) continue;
      const StripNfp& e = nfp_of(s, slot_of(s, s.part[j]), moving);
      if (e.xs.empty() || e.wide) continue;
      const int64_t ty = cy - s.y[j];
      if (ty > e.lo_y && ty < e.hi_y) {
        const auto band = static_cast<size_t>(band_of(e, ty));
        for (uint32_t k = e.band_start[band]; k < e.band_start[band + 1]; ++k) {
          const StripNfp::Edge& edge = e.band_edges[k];
          if ((edge.ay <= ty) == (edge.by <= ty)) continue;
          const double at = static_cast<double>(edge.ax) +
                            static_cast<double>(ty - edge.ay) *
                                static_cast<double>(edge.bx - edge.ax) /
                                static_cast<double>(edge.by - edge.ay);
          for (const double r : {std::floor(at), std::ceil(at)}) {
            const int64_t x = static_cast<int64_t>(r) + s.x[j];
            if (x >= 0 && x <= dx) spots.push_back({x, cy});
          }
        }
      }
      const int64_t tx = cx - s.x[j];
      if (tx > e.lo_x && tx < e.hi_x) {
        size_t start = 0;
        for (const uint32_t end : e.ends) {
          for (size_t k = start; k < end; ++k) {
            const size_t m = k + 1 < end ? k + 1 : start;
            if ((e.xs[k] <= tx) == (e.xs[m] <= tx)) continue;
            const double at = static_cast<double>(e.ys[k]) +
                              static_cast<double>(tx - e.xs[k]) *
                                  static_cast<double>(e.ys[m] - e.ys[k]) /
                                  static_cast<double>(e.xs[m] - e.xs[k]);
            for (const double r : {std::floor(at), std::ceil(at)}) {
              const int64_t y = static_cast<int64_t>(r) + s.y[j];
              if (y >= 0 && y <= dy) spots.push_back({cx, y});
            }
          }
          start = end;
        }
      }
    }
    draw(lined, kMostCrossings);
    for (size_t k = 0; k < spots.size() && !done; ++k) done = consider(p, spots[k].x, spots[k].y);
  }
  // The current position itself is refined too: small steps often clear
  // a shallow overlap.
  if (!done) {
    const Spot from_here = refine(s, i, here);
    if (from_here.cost < here.cost) consider(from_here.part, from_here.x, from_here.y);
  }
  Spot best = here;
  for (size_t k = 0; k < kept; ++k) {
    const Spot r = top[k].cost > 0 ? refine(s, i, top[k]) : top[k];
    if (r.cost < best.cost) best = r;
    if (best.cost <= 0) break;
  }
  return best;
}

double total_cost(const StripState& s) {
  double sum = 0;
  for (const double c : s.cost) sum += c;
  return sum;
}

// Piece i as the alternative with the least penalised overlap at (x, y),
// clamped into the strip for that alternative.
void place_best_alternative(StripState& s, size_t i, int64_t x, int64_t y) {
  Spot best;
  for (const int32_t p : s.alternatives[i]) {
    const NestPart& part = part_of(s, p);
    const int64_t dx = s.length - part.width, dy = s.height - part.height;
    if (dx < 0 || dy < 0) continue;
    const int64_t px = std::clamp<int64_t>(x, 0, dx), py = std::clamp<int64_t>(y, 0, dy);
    const double c = cost_at(s, i, p, px, py, best.cost);
    if (c < best.cost) best = {c, p, px, py};
  }
  if (best.part >= 0) move_piece(s, i, best.part, best.x, best.y);
}

// Piece i, which found no better position of its own, trades places with
// a few pieces of other shapes in turn; the first trade that lowers the
// total penalised overlap is kept.
bool try_swap(StripState& s, size_t i) {
  Random random{s.random};
  for (int attempt = 0; attempt < kSwapTries; ++attempt) {
    const size_t j = random.below(s.n);
    if (j == i || s.alternatives[j].data() == s.alternatives[i].data() ||
        s.alternatives[j][0] == s.alternatives[i][0])
      continue;
    const double before = total_cost(s);
    // A trade undone changes nothing: which pieces are stuck stays too.
    const std::vector<char> stuck = s.stuck;
    const Spot was_i{0, s.part[i], s.x[i], s.y[i]}, was_j{0, s.part[j], s.x[j], s.y[j]};
    place_best_alternative(s, j, was_i.x, was_i.y);
    place_best_alternative(s, i, was_j.x, was_j.y);
    if (total_cost(s) < before - 1e-9) return true;
    move_piece(s, i, was_i.part, was_i.x, was_i.y);
    move_piece(s, j, was_j.part, was_j.x, was_j.y);
    s.stuck = stuck;
  }
  return false;
}

PackResult current_layout(const StripState& s) {
  PackResult layout = unplaced_layout(static_cast<size_t>(s.layout_size));
  for (size_t k = 0; k < s.n; ++k)
    record_placement(layout, static_cast<size_t>(s.piece[k]), s.part[k], 0, s.x[k], s.y[k]);
  layout.sheets = s.n > 0 ? 1 : 0;
  return layout;
}

int64_t used_length(const StripState& s) {
  int64_t used = 0;
  for (size_t k = 0; k < s.n; ++k) used = std::max(used, s.x[k] + part_of(s, s.part[k]).width);
  return used;
}

// Back to the best layout, with the strip cut by `cut` of its length.
void cut_below_best(StripState& s) {
  s.part = s.best_part;
  s.x = s.best_x;
  s.y = s.best_y;
  const auto delta = std::max<int64_t>(
      1, static_cast<int64_t>(s.cut * static_cast<double>(s.best_length)));
  s.length = std::max(s.best_length - delta, s.least_length);
  if (s.length >= s.best_length) {
    s.usable = false;
    return;
  }
  for (size_t k = 0; k < s.n; ++k) {
    const NestPart* part = &part_of(s, s.part[k]);
    if (part->width > s.length) {
      // Turned another way the piece fits the shorter strip.
      for (const int32_t p : s.alternatives[k]) {
        const NestPart& other = part_of(s, p);
        if (other.width <= s.length && other.height <= s.height) {
          s.part[k] = p;
          part = &other;
          s.y[k] = std::min(s.y[k], s.height - other.height);
          break;
        }
      }
    }
    if (s.x[k] + part->width > s.length) s.x[k] = s.length - part->width;
  }
  std::fill(s.weight.begin(), s.weight.end(), 1.0);
  set_all_depths(s);
  s.moves_at_length = 0;
}

// Back to the best layout with a deep cut, so that the pieces find another
// arrangement on the way back.
void shake(StripState& s) {
  Random random{s.random};
  s.cut = s.schedule.shake_cut * (0.5 + static_cast<double>(random.next() >> 11) * 0x1.0p-53);
  cut_below_best(s);
}

// One short try from the best layout: a small random cut, and two pieces
// of different shapes trading places.
void compress_try(StripState& s) {
  Random random{s.random};
  const double least = s.schedule.least_cut;
  s.cut = least * (0.25 + 1.75 * static_cast<double>(random.next() >> 11) * 0x1.0p-53);
  cut_below_best(s);
  if (!s.usable) return;
  for (int attempt = 0; attempt < kSwapTries; ++attempt) {
    const size_t i = random.below(s.n), j = random.below(s.n);
    if (i == j || s.alternatives[j][0] == s.alternatives[i][0]) continue;
    const int64_t xi = s.x[i], yi = s.y[i];
    place_best_alternative(s, i, s.x[j], s.y[j]);
    place_best_alternative(s, j, xi, yi);
    break;
  }
  s.moves_at_length = 0;
}

void keep_as_best(StripState& s) {
  s.best_part = s.part;
  s.best_x = s.x;
  s.best_y = s.y;
  s.best_length = used_length(s);
}

// A local minimum: one more unit of penalty on every pair that still
// overlaps.
void raise_weights(StripState& s) {
  for (size_t k = 0; k < s.depth.size(); ++k)
    if (s.depth[k] > 0) s.weight[k] += 1.0;
  std::fill(s.cost.begin(), s.cost.end(), 0.0);
  for (size_t i = 0; i < s.n; ++i)
    for (size_t j = 0; j < s.n; ++j)
      if (i != j && s.depth[cell(s, i, j)] > 0)
        s.cost[i] += s.depth[cell(s, i, j)] * s.weight[cell(s, i, j)];
  std::fill(s.stuck.begin(), s.stuck.end(), 0);
}

}  // namespace

double strip_depth(const StripNfp& e, int64_t tx, int64_t ty) {
  if (tx <= e.lo_x || tx >= e.hi_x || ty <= e.lo_y || ty >= e.hi_y) return 0.0;
  if (e.wide) return penetration(*e.source, tx, ty);
  // Every edge that crosses or holds the point's row lies in its band.
  const auto band = static_cast<size_t>(band_of(e, ty));
  const StripNfp::Edge* first = e.band_edges.data() + e.band_start[band];
  const StripNfp::Edge* last = e.band_edges.data() + e.band_start[band + 1];
  int winding = 0;
  for (const StripNfp::Edge* edge = first; edge != last; ++edge) {
    const int64_t ax = edge->ax, ay = edge->ay, bx = edge->bx, by = edge->by;
    const int64_t cross = (bx - ax) * (ty - ay) - (by - ay) * (tx - ax);
    if (cross == 0 && tx >= std::min(ax, bx) && tx <= std::max(ax, bx) &&
        ty >= std::min(ay, by) && ty <= std::max(ay, by))
      return 0.0;  // on the boundary: touching
    if (ay <= ty) {
      if (by > ty && cross > 0) ++winding;
    } else if (by <= ty && cross < 0) {
      --winding;
    }
  }
  if (winding == 0) return 0.0;
  // Edges of the bands around the point's too: the nearest boundary is
  // often above or below it. An edge there either reaches into the point's
  // band too or lies wholly beyond it, so the bands on one side are read
  // only while that side of the point's band is nearer than the nearest
  // edge so far, and an edge is measured only while its box is.
  double nearest = std::numeric_limits<double>::max();
  const double px = static_cast<double>(tx), py = static_cast<double>(ty);
  auto measure = [&](size_t from, size_t to) {
    const StripNfp::Edge* edge = e.band_edges.data() + e.band_start[from];
    const StripNfp::Edge* end = e.band_edges.data() + e.band_start[to];
    for (; edge != end; ++edge) {
      const double ax = static_cast<double>(edge->ax), ay = static_cast<double>(edge->ay);
      const double bx = static_cast<double>(edge->bx), by = static_cast<double>(edge->by);
      const double out_x = std::max({std::min(ax, bx) - px, px - std::max(ax, bx), 0.0});
      const double out_y = std::max({std::min(ay, by) - py, py - std::max(ay, by), 0.0});
      if (out_x * out_x + out_y * out_y >= nearest) continue;
      const double ex = bx - ax, ey = by - ay;
      const double qx0 = px - ax, qy0 = py - ay;
      const double len = ex * ex + ey * ey;
      const double u = len > 0 ? std::clamp((qx0 * ex + qy0 * ey) / len, 0.0, 1.0) : 0.0;
      const double qx = qx0 - u * ex, qy = qy0 - u * ey;
      nearest = std::min(nearest, qx * qx + qy * qy);
    }
  };
  measure(band, band + 1);
  constexpr size_t reach = 2;
  const auto bands = static_cast<size_t>(e.bands);
  const double span = static_cast<double>(e.hi_y - e.lo_y);
  const double per_band = span / static_cast<double>(e.bands);
  const double bottom = static_cast<double>(e.lo_y) + static_cast<double>(band) * per_band;
  const double above = std::max(0.0, bottom + per_band - py - 1.0);
  const double below = std::max(0.0, py - bottom - 1.0);
  if (band + 1 < bands && above * above < nearest)
    measure(band + 1, std::min(band + reach + 1, bands));
  if (band > 0 && below * below < nearest) measure(band > reach ? band - reach : 0, band);
  return std::sqrt(nearest);
}

const StripNfp& strip_nfp(StripState& s, int32_t fixed, int32_t moving) {
  return nfp_of(s, slot_of(s, fixed), slot_of(s, moving));
}

StripState start_strip(NestContext& context, const PieceList& pieces, const PackResult& layout,
                       uint64_t seed, const StripSchedule& schedule) {
  StripState s;
  s.context = &context;
  s.height = context.sheet_height;
  s.layout_size = pieces.n;
  s.schedule = schedule;
  s.cut = schedule.first_cut;
  s.tolerance = std::min(kOverlapTolerance, 1e-4 * static_cast<double>(s.height));
  s.random = seed;
  if (layout.sheets != 1) return s;
  s.slot.assign(context.parts.size(), -1);
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0) continue;
    if (layout.sheet[i] != 0) return s;
    s.piece.push_back(static_cast<int32_t>(i));
    s.alternatives.push_back(piece_alternatives(pieces, static_cast<int32_t>(i)));
    s.part.push_back(layout.part[i]);
    s.x.push_back(layout.x[i]);
    s.y.push_back(layout.y[i]);
    int64_t narrowest = std::numeric_limits<int64_t>::max();
    for (const int32_t p : s.alternatives.back()) {
      if (s.slot[static_cast<size_t>(p)] < 0) {
        s.slot[static_cast<size_t>(p)] = static_cast<int32_t>(s.slot_part.size());
        s.slot_part.push_back(p);
      }
      const NestPart& part = context.parts[static_cast<size_t>(p)];
      if (part.height <= s.height) narrowest = std::min(narrowest, part.width);
    }
    s.least_length = std::max(s.least_length, narrowest);
  }
  s.n = s.piece.size();
  const size_t slots = s.slot_part.size();
  s.nfps.resize(slots * slots);
  s.depth.assign(s.n * s.n, 0.0);
  s.weight.assign(s.n * s.n, 1.0);
  s.cost.assign(s.n, 0.0);
  s.stuck.assign(s.n, 0);
  s.patience = schedule.patience > 0 ? schedule.patience
                                     : std::max<int64_t>(2000, 200 * static_cast<int64_t>(s.n));
  keep_as_best(s);
  if (s.n < 2 || s.best_length > kSmall || s.height > kSmall) return s;
  for (size_t k = 0; k < s.n; ++k)
    if (s.x[k] < 0 || s.y[k] < 0) return s;
  s.usable = true;
  cut_below_best(s);
  return s;
}

void adopt_strip_layout(StripState& s, const PackResult& layout) {
  if (!s.usable) return;
  for (size_t k = 0; k < s.n; ++k) {
    const auto i = static_cast<size_t>(s.piece[k]);
    if (i >= layout.part.size() || layout.part[i] < 0) return;
    s.best_part[k] = layout.part[i];
    s.best_x[k] = layout.x[i];
    s.best_y[k] = layout.y[i];
  }
  s.part = s.best_part;
  s.x = s.best_x;
  s.y = s.best_y;
  keep_as_best(s);
  cut_below_best(s);
}

bool strip_step(StripState& s, PackResult& layout) {
  if (!s.usable) return false;
  if (s.overlapping == 0) {
    layout = current_layout(s);
    if (strip_layout_valid(*s.context, layout, s.length, s.tolerance)) {
      keep_as_best(s);
      s.walls = 0;
      if (s.tries >= 0) {
        s.tries = s.schedule.compress_tries;
        compress_try(s);
      } else {
        cut_below_best(s);
      }
      return true;
    }
    // Not valid after all (a rounding the fast test missed): back to the
    // best, cutting less.
    s.cut = std::max(s.cut / 2, s.schedule.least_cut);
    cut_below_best(s);
    return false;
  }
  if (s.tries >= 0) {
    const int64_t moves = std::max<int64_t>(500, s.schedule.compress_moves * static_cast<int64_t>(s.n));
    if (++s.moves_at_length > moves) {
      if (--s.tries >= 0) {
        compress_try(s);
      } else {
        // None came: exploring again, from a deep cut.
        shake(s);
      }
      return false;
    }
  } else if (++s.moves_at_length > s.patience) {
    if (s.cut <= s.schedule.least_cut && s.schedule.compress_tries > 0) {
      // The smallest cut failed: many short tries from the best layout.
      s.tries = s.schedule.compress_tries;
      compress_try(s);
      return false;
    }
    s.cut = std::max(s.cut / 2, s.schedule.least_cut);
    const int64_t gap = s.best_length - s.length;
    if (gap >= 2) {
      // Half way back to the best length, from where the pieces are now.
      s.length += gap / 2;
      s.moves_at_length = 0;
    } else {
      // Back at the best again: after a few times, a deep cut makes the
      // pieces find another arrangement on the way back.
      if (++s.walls >= s.schedule.walls_before_shake) {
        s.walls = 0;
        shake(s);
      } else {
        cut_below_best(s);
      }
    }
    return false;
  }
  size_t chosen = s.n;
  for (size_t i = 0; i < s.n; ++i) {
    if (s.stuck[i] || s.cost[i] <= 0) continue;
    if (chosen == s.n || s.cost[i] > s.cost[chosen]) chosen = i;
  }
  if (chosen == s.n) {
    raise_weights(s);
    return false;
  }
  const Spot spot = best_spot(s, chosen);
  if (spot.part == s.part[chosen] && spot.x == s.x[chosen] && spot.y == s.y[chosen]) {
    if (!try_swap(s, chosen)) s.stuck[chosen] = 1;
    return false;
  }
  move_piece(s, chosen, spot.part, spot.x, spot.y);
  if (s.overlapping > 0) return false;
  return strip_step(s, layout);
}

bool strip_layout_valid(NestContext& context, const PackResult& layout, int64_t length,
                        double tolerance) {
  std::vector<size_t> placed;
  for (size_t i = 0; i < layout.part.size(); ++i) {
    if (layout.part[i] < 0) continue;
    if (layout.sheet[i] != 0) return false;
    const NestPart& part = context.parts[static_cast<size_t>(layout.part[i])];
    if (layout.x[i] < 0 || layout.y[i] < 0 || layout.x[i] + part.width > length ||
        layout.x[i] + part.width > context.sheet_width ||
        layout.y[i] + part.height > context.sheet_height)
      return false;
    placed.push_back(i);
  }
  for (size_t a = 0; a < placed.size(); ++a) {
    const size_t i = placed[a];
    const NestPart& pi = context.parts[static_cast<size_t>(layout.part[i])];
    for (size_t b = a + 1; b < placed.size(); ++b) {
      const size_t j = placed[b];
      const NestPart& pj = context.parts[static_cast<size_t>(layout.part[j])];
      if (layout.x[i] + pi.extent.left >= layout.x[j] + pj.extent.right ||
          layout.x[j] + pj.extent.left >= layout.x[i] + pi.extent.right ||
          layout.y[i] + pi.extent.bottom >= layout.y[j] + pj.extent.top ||
          layout.y[j] + pj.extent.bottom >= layout.y[i] + pi.extent.top)
        continue;
      // The search counts overlap below the tolerance as none; the layout
      // it hands out passes the packer's exact test of the outlines too.
      const Paths64& nfp = get_nfp(context, layout.part[i], layout.part[j]);
      const int64_t tx = layout.x[j] - layout.x[i], ty = layout.y[j] - layout.y[i];
      if (penetration(nfp, tx, ty) >= tolerance ||
          !placement_clear(context, {{layout.part[i], layout.x[i], layout.y[i]}}, layout.part[j],
                           layout.x[j], layout.y[j]))
        return false;
    }
  }
  return true;
}

}  // namespace mt
