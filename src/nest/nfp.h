// No-fit polygons: where a moving part overlaps a stationary one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "nest/nest_context.h"
#include "nest/nfp_outline.h"
#include "nest/polygon.h"

namespace mt {

// NFP of moving outline b around stationary outline a: the solid region of
// translations of b that are blocked by a (boundary = touching). Holes of the
// Minkowski union are dropped, so every path has an area of zero or more.
// Most edge-vertex pairs one NFP may take (convolution segments, or quads of
// the boundary sweep): about n + m when one outline is convex, up to n x m
// for two that turn back and forth all round. Beyond it the work would
// exhaust memory, so nfp_of_prepared throws std::length_error instead.
inline constexpr size_t kNfpPairLimit = size_t{1} << 22;

// The NFP of outlines a and b with their prepared forms pa and pb (prepare,
// nfp_outline.h); none when either is empty. Throws std::range_error when a
// point of a or b, or a difference of two of their points, lies beyond
// kPolygonCoordinateLimit; std::length_error beyond kNfpPairLimit.
Paths64 nfp_of_prepared(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb);

// Pairs of outlines with at least this many edges together are summed by
// outer_face_nfp, as are pairs whose reduced convolution has more than four
// segments per edge; the others by convolution_nfp.
inline constexpr size_t kOuterFaceMinEdges = 512;

// The NFP of prepared outlines that each cover their region once, at least
// one of them not convex, from the cycles of their convolution.
Paths64 convolution_nfp(const Path64& a, const PreparedOutline& pa, const Path64& b,
                        const PreparedOutline& pb);

// The NFP of simple prepared outlines (PreparedOutline::simple), at least
// one of them not convex, from the outer face of their reduced convolution
// (nfp_outer_face.h); none when the walk round it does not close.
Paths64 outer_face_nfp(const PreparedOutline& pa, const PreparedOutline& pb);

// The same region from the polygon library's Minkowski difference: the
// boundaries swept along each other as n x m quads, united twice, holes
// dropped. Used for outlines the faster methods do not take.
Paths64 boundary_sweep_nfp(const Path64& a, const Path64& b);

// The paths with no point wound negatively: a path that meets itself is
// split into its loops, and when one of them runs clockwise (a fold where
// the polygon library rounded crossings to the grid, which in the non-zero
// union of a sheet's obstacles would cancel another NFP's cover and open a
// free spot inside it) all of them are kept as separate rings, turned
// counter-clockwise, so that every point the path covered stays covered.
// Paths whose loops all run counter-clockwise stay as they are. Every NFP
// goes through it.
Paths64 without_folds(Paths64 paths);

// The prepared outline of context part p, made on first use and kept in the
// NFP cache. Safe to call from several threads at once.
const PreparedOutline& part_outline(NestContext& context, int32_t p);

// NFP(a, b) of two context parts, computed on first use and cached. The
// reference stays valid for the life of the context. Safe to call from
// several threads at once; the computation runs outside the cache lock, and
// when two callers race for one pair the first stored result is kept.
const Paths64& get_nfp(NestContext& context, int32_t a, int32_t b);

}  // namespace mt
