// Turning one candidate of the optimising search (an order of the pieces, a
// choice of alternative per piece and a placement rule) into a layout, with
// the last sheet cut short to a target length.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

#include "nest/geometry.h"
#include "nest/nest_context.h"
#include "nest/packing.h"

namespace mt {

// Per piece: any alternative (the decoder takes the best-scoring one).
inline constexpr int32_t kAnyAlternative = -1;

// Placement rules beyond the packer's no-fit modes, which compare the
// alternatives of a piece by where they end rather than where they start:
// the lowest top, then leftmost; the leftmost right end, then lowest.
inline constexpr int32_t kRuleLowestTop = 10;
inline constexpr int32_t kRuleLeftmostEnd = 11;

struct Candidate {
  std::vector<int32_t> order;    // piece indexes, each once
  std::vector<int32_t> choice;   // per piece: kAnyAlternative or an index into its alternatives
  int32_t rule = pack_leftmost;  // position score: a no-fit packing mode or a rule above
};

// Where the layout has to end: at most `sheets` sheets, the last of which
// may only be used up to x = last_length (the others up to the sheet width).
struct DecodeTarget {
  int32_t sheets = 0;
  int64_t last_length = 0;
};

struct Decoded {
  PackResult layout;
  // Area of the placeable pieces that found no room within the target; 0
  // when the layout meets it. A piece without any alternative that fits an
  // empty sheet is unplaced but counts for nothing.
  double overflow = 0.0;
  // Decoding stopped early: the overflow passed the limit, or the search
  // was asked to end; the layout is then incomplete.
  bool stopped = false;
};

// Asked once per piece while a layout is built; true ends the building
// (the search is over). Empty: never.
using StopCheck = std::function<bool()>;

// The free region of one part on one sheet being filled: its placement
// rectangle (ending at x = length - width) minus the NFPs of the first
// `applied` placements. Placements are only added, so the region only loses
// area and is brought up to date with the NFPs of the newer placements alone.
struct FreeRegion {
  Paths64 region;
  size_t applied = 0;
  int64_t dx = 0, dy = 0;
  bool open = true;  // false once the region is empty: the part never fits again
};

struct DecodeSheet {
  std::vector<Placement> placements;
  int64_t length = 0;  // the sheet is used up to here
  std::unordered_map<int32_t, FreeRegion> free;
};

// Best position of part p on the sheet by the rule's score, as try_place
// chooses it: the first vertex of its free region with the lowest score.
PlaceResult place_on(NestContext& context, DecodeSheet& sheet, int32_t p, int32_t rule);

// Area of each part's outline, as overflow counts it.
std::vector<double> part_areas(const NestContext& context);

// Counts a placeable piece that found no room: the smallest area among its
// alternatives joins out.overflow. Once the overflow passes limit, marks out
// as stopped and returns true: decoding ends there.
bool overflow_stops(Decoded& out, const std::vector<double>& areas,
                    std::span<const int32_t> alternatives, double limit);

// Places the pieces in the candidate's order, each on the first sheet that
// takes it and there at the vertex of the free region with the lowest score
// of the rule, as the packer does; the last sheet's placement rectangle ends
// at the target length. Each part's free region on a sheet is kept and cut
// by the NFPs of new placements only, so it is the packer's free region up
// to where the polygon library rounds crossing edges. Decoding stops once
// the overflow exceeds overflow_limit, or when `stop` says so.
Decoded decode_candidate(NestContext& context, const PieceList& pieces,
                         const std::vector<double>& areas, const Candidate& candidate,
                         const DecodeTarget& target, double overflow_limit,
                         const StopCheck& stop = {});

// Number of sheets a layout uses and the used length of its last sheet: the
// largest x + width of the pieces on it (0 without sheets).
struct LayoutSize {
  int32_t sheets = 0;
  int64_t last_length = 0;
  friend auto operator<=>(const LayoutSize&, const LayoutSize&) = default;
};

LayoutSize layout_size(const NestContext& context, const PackResult& layout);

}  // namespace mt
