// Included by peer_compare.cpp after the peer's headers.
#pragma once

#include <cmath>
#include <cstdlib>

// The peer's no-fit polygons as exact Minkowski sums of the polygon library
// (its clipper backend ships only convex ones), for every kind of outline.
namespace libnest2d {
namespace nfp {

template <>
struct MaxNfpLevel<PolygonImpl> {
  static const BP2D_CONSTEXPR NfpLevel value = NfpLevel::BOTH_CONCAVE;
};

template <NfpLevel level>
struct NfpImpl<PolygonImpl, level> {
  NfpResult<PolygonImpl> operator()(const PolygonImpl& stationary, const PolygonImpl& orbiter) {
    ClipperLib::Paths sum;
    ClipperLib::MinkowskiDiff(orbiter.Contour, stationary.Contour, sum);
    // The outer boundary: the path of largest area, clockwise as the peer
    // wants its contours, placed so that it holds the orbiter's reference
    // vertex (its rightmost top one) at each touching position.
    size_t outer = 0;
    for (size_t k = 1; k < sum.size(); ++k)
      if (std::abs(ClipperLib::Area(sum[k])) > std::abs(ClipperLib::Area(sum[outer]))) outer = k;
    PolygonImpl nfp;
    if (!sum.empty()) nfp.Contour = sum[outer];
    if (ClipperLib::Orientation(nfp.Contour)) ClipperLib::ReversePath(nfp.Contour);
    const auto ref = rightmostUpVertex(orbiter);
    for (auto& p : nfp.Contour) p = {p.X + ref.X, p.Y + ref.Y};
    if (!nfp.Contour.empty()) nfp.Contour.push_back(nfp.Contour.front());
    const auto touch = rightmostUpVertex(stationary) - leftmostDownVertex(orbiter) + ref;
    return {nfp, touch};
  }
};

}  // namespace nfp
}  // namespace libnest2d
