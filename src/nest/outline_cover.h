// Covering outlines: what a nest context nests in place of an outline that
// crosses itself or has very many vertices. A covering outline is a simple
// counter-clockwise ring that contains the outline's region, so a layout
// that keeps the covering outlines apart keeps the outlines apart; the
// caller's outlines themselves are never changed, only the context's copy.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nest/nest_context.h"
#include "nest/polygon.h"

namespace mt {

// Outlines whose prepared ring (prepare_outline) has at least this many
// vertices are simplified; smaller ones are nested exactly as given.
inline constexpr size_t kCoverMinVertices = 256;

// How far the covering outline of a simplified ring may lie outside it: 2
// units, or a ten-thousandth of the larger side of the ring's extent when
// that is more (rounded up).
int64_t cover_tolerance(const Path64& ring);

// The prepared, simple ring with runs of vertices replaced by chords that
// pass outside them: each chord has every vertex it replaces on its inner
// side, within `tolerance` of it and between its ends. The result keeps a
// subset of the ring's vertices in their order; when it is simple it
// contains the ring's region, every point of it lies within `tolerance` of
// that region, and the area it adds is at most `tolerance` times the
// ring's perimeter. Whether it is simple must be checked (is_simple): a
// chord can cut across a gap of the ring narrower than the tolerance.
Path64 simplify_outward(const Path64& ring, int64_t tolerance);

// The region of an outline that crosses or touches itself, as one
// counter-clockwise ring: the outer boundary of its non-zero union, its
// holes dropped. Pieces that touch at a common vertex are joined there into
// one ring that passes that vertex twice; where the chord between the
// neighbours of one pass runs outside it, the pass is cut off by it (the
// triangle fills the gap where the pieces meet) when that leaves a simple
// ring, and otherwise the ring through the vertex twice is kept (it covers
// its region once and crosses nowhere, which the no-fit polygon methods
// take). When pieces remain apart, their convex hull. Crossings are vertices of the union,
// rounded to the grid as the polygon library rounds them. No point when
// the outline encloses no area.
Path64 covered_region(const Path64& outline);

// Number of segments of the reduced convolution of prepared rings a and c
// (reduced_convolution, nfp_outer_face.h), counted from the edges'
// directions in n log n.
size_t reduced_convolution_size(const Path64& a, const Path64& c);

// Replaces each part's outline in the context by its covering outline, once,
// when the context is made:
// - an outline whose prepared ring crosses or touches itself (or turns back
//   on itself in a spike) by covered_region;
// - a simple one with at least kCoverMinVertices vertices by
//   simplify_outward at cover_tolerance, when that gives a simple ring
//   with fewer vertices;
// - then, while the reduced convolution of a pair of parts would have more
//   than kNfpPairLimit segments, the one with more vertices by a coarser
//   covering: the tolerance four times larger each step, up to its convex
//   hull (at once for a ring through a vertex twice), and two hulls always
//   fit.
// An outline without area of at least kCoverMinVertices points (swept along
// its boundary otherwise) becomes its convex hull, or the segment it lies
// on. Shorter outlines without area, and the simple ones below
// kCoverMinVertices, stay as they are. Updates each changed part's extent.
void cover_outlines(NestContext& context);

}  // namespace mt
