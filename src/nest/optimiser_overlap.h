// Squeezing a strip layout into a shorter length: the pieces may overlap
// for a while and are moved, one at a time, to where they overlap least,
// with penalties that grow on pairs that keep overlapping, until no two
// overlap any more. Overlap is measured with the cached no-fit polygons.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/nest_context.h"
#include "nest/packing.h"

namespace mt {

// How far a translation t lies inside a no-fit polygon: the distance from t
// to its boundary when t is strictly inside, else 0.
double penetration(const Paths64& nfp, int64_t tx, int64_t ty);

// Overlap below this many units counts as none: the polygon library rounds
// crossing edges to whole units, so touching pieces may overlap that much.
inline constexpr double kOverlapTolerance = 1.0;

struct SqueezeState {
  int64_t length = 0;  // pieces keep their boxes within x <= length
  std::vector<int32_t> pieces;  // the placed pieces, indexes into the layout
  std::vector<int32_t> part;    // per entry of pieces: its part and position
  std::vector<int64_t> x, y;
  std::vector<double> depth;   // pieces.size() squared: overlap depth of each pair
  std::vector<double> weight;  // pieces.size() squared: penalty of each pair
  uint64_t random = 0;
  int64_t moves = 0;
  double least = 0;       // least weighted overlap in the current round of moves
  int64_t round_end = 0;  // move count at which the round ends
};

// Starts from a layout of one sheet: pieces that reach past `length` are
// pushed back inside it, overlapping what is there.
SqueezeState start_squeeze(NestContext& context, const PackResult& layout, int64_t length,
                           uint64_t seed);

// One move of one overlapping piece; true when no two pieces overlap any
// more, and then `layout` receives the squeezed layout.
bool squeeze_step(NestContext& context, const PieceList& pieces, SqueezeState& state,
                  PackResult& layout);

// Total depth of overlap, unweighted.
double total_overlap(const SqueezeState& state);

}  // namespace mt
