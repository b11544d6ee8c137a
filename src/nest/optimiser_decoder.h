// Turning one candidate of the optimising search (an order of the pieces, a
// choice of alternative per piece and a placement rule) into a layout, with
// the last sheet cut short to a target length.
#pragma once

#include <cstdint>
#include <vector>

#include "nest/nest_context.h"
#include "nest/packing.h"

namespace mt {

// Per piece: any alternative (the decoder takes the best-scoring one).
inline constexpr int32_t any_alternative = -1;

struct Candidate {
  std::vector<int32_t> order;   // piece indexes, each once
  std::vector<int32_t> choice;  // per piece: any_alternative or an index into its alternatives
  int32_t rule = 3;             // position score, a packing mode 0 to 3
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
  bool stopped = false;  // overflow passed the limit and decoding stopped early
};

// Area of each part's outline, as overflow counts it.
std::vector<double> part_areas(const NestContext& context);

// Places the pieces in the candidate's order, each on the first sheet that
// takes it and there at the vertex of the free region with the lowest score
// of the rule, as the packer does; the last sheet's placement rectangle ends
// at the target length. With the target of every piece on its own sheet and
// the sheet's full length, the layout is exactly nfp_pack's for that order
// and mode. Decoding stops once the overflow exceeds overflow_limit.
Decoded decode_candidate(NestContext& context, const PieceList& pieces,
                         const std::vector<double>& areas, const Candidate& candidate,
                         const DecodeTarget& target, double overflow_limit);

// Number of sheets a layout uses and the used length of its last sheet: the
// largest x + width of the pieces on it (0 without sheets).
struct LayoutSize {
  int32_t sheets = 0;
  int64_t last_length = 0;
  friend auto operator<=>(const LayoutSize&, const LayoutSize&) = default;
};

LayoutSize layout_size(const NestContext& context, const PackResult& layout);

}  // namespace mt
