// Overlap minimisation on a strip: the strip is cut to a length L shorter
// than the best layout, the pieces may overlap, and one piece after another
// moves to where its penalised overlap is least, until no two overlap; the
// layout is then the new best and L is cut again. Pairs that keep
// overlapping at a local minimum get heavier penalties (guided local search).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "nest/nest_context.h"
#include "nest/packing.h"

namespace mt {

// The no-fit polygon of one pair of parts as the strip search reads it:
// its vertices one after another, each path ending at ends[k], and its box.
struct StripNfp {
  bool ready = false;
  bool wide = false;  // coordinates beyond +-2^29: measured on source instead
  const Paths64* source = nullptr;
  int64_t lo_x = 0, lo_y = 0, hi_x = 0, hi_y = 0;
  std::vector<int64_t> xs, ys;
  std::vector<uint32_t> ends;
  // The box cut into horizontal bands; each band lists the edges that
  // reach into it, so that a point is tested against few edges.
  struct Edge {
    int64_t ax, ay, bx, by;
  };
  int64_t bands = 0;
  std::vector<uint32_t> band_start;  // bands + 1 entries into band_edges
  std::vector<Edge> band_edges;
};

// How deep a translation (tx, ty) lies inside the no-fit polygon when
// strictly inside it, else 0: the distance to the nearest of the edges that
// reach into its band, which is never less than the distance to the
// boundary. Exact about inside and outside while every coordinate stays
// within +-2^29.
double strip_depth(const StripNfp& nfp, int64_t tx, int64_t ty);

// Settings of the length control, in parts of the best length.
struct StripSchedule {
  double first_cut = 0.01;    // the first cut below the best layout
  double least_cut = 0.001;   // the smallest cut, after failures
  int64_t patience = 0;       // moves without a feasible layout before going back; 0: by size
  double shake_cut = 0.03;    // about the deep cut after going back to the best a few times
  int32_t walls_before_shake = 4;
  // Short tries from the best layout once the smallest cut has failed:
  // how many, and the moves each gets, in moves per piece (at least 500).
  // Their cuts are random, from a quarter of the smallest cut to twice it.
  int32_t compress_tries = 40;
  int64_t compress_moves = 5;
};

struct StripState {
  NestContext* context = nullptr;
  int64_t height = 0;
  int64_t length = 0;          // current L: every box ends at x <= length
  int64_t best_length = 0;     // used length of the best layout
  int64_t least_length = 0;    // no layout can be shorter: the widest piece
  size_t n = 0;                // pieces in the search
  int32_t layout_size = 0;     // pieces of the whole job
  std::vector<int32_t> piece;  // per search piece: its index in the job
  std::vector<std::span<const int32_t>> alternatives;
  std::vector<int32_t> part;
  std::vector<int64_t> x, y;
  std::vector<int32_t> best_part;
  std::vector<int64_t> best_x, best_y;
  std::vector<double> depth;   // n x n
  std::vector<double> weight;  // n x n
  std::vector<double> cost;    // per piece: weighted overlap
  std::vector<char> stuck;     // per piece: found no better position since the last change
  int64_t overlapping = 0;     // pairs that overlap
  // Depth of overlap below which it counts as none: the polygon library's
  // rounding (kOverlapTolerance, one unit), as in the packer's layouts, but
  // never more than a ten-thousandth of the strip height, so that it stays
  // negligible where parts are only a few units large. A whole unit counts,
  // so no overlap across an edge parallel to an axis passes.
  double tolerance = 0.0;
  // Dense indexes of the parts the pieces may use, and their pairs' NFPs.
  std::vector<int32_t> slot;   // per context part: index, or -1
  std::vector<int32_t> slot_part;
  std::vector<StripNfp> nfps;  // slots x slots, [fixed * slots + moving]
  StripSchedule schedule;
  double cut = 0.0;
  int32_t walls = 0;  // times back at the best since it last improved
  int32_t tries = -1;  // short tries left from the best; -1: exploring
  int64_t moves_at_length = 0;
  int64_t patience = 0;
  uint64_t random = 0;
  bool usable = false;  // false: coordinates too large, or nothing to shorten
};

// The strip search's form of NFP(fixed, moving) for two parts its pieces
// may use.
const StripNfp& strip_nfp(StripState& state, int32_t fixed, int32_t moving);

// Starts from a valid one-sheet layout of the job (every placed piece on
// sheet 0) and cuts the strip below it.
StripState start_strip(NestContext& context, const PieceList& pieces, const PackResult& layout,
                       uint64_t seed, const StripSchedule& schedule = {});

// Takes over a better layout found elsewhere and cuts below it.
void adopt_strip_layout(StripState& state, const PackResult& layout);

// One move. True when the pieces no longer overlap: `layout` then holds the
// layout (checked exactly against the cached NFPs and the strip), and the
// strip has been cut again below it.
bool strip_step(StripState& state, PackResult& layout);

// True when the placed pieces of a one-sheet layout lie within the sheet
// and length, and no two overlap by more than the rounding: no translation
// between two pieces lies `tolerance` or deeper inside their NFP, and
// every pair passes the exact test of their outlines (placement_clear).
bool strip_layout_valid(NestContext& context, const PackResult& layout, int64_t length,
                        double tolerance);

}  // namespace mt
