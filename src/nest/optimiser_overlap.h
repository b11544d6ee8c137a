// How far one part overlaps another, from their cached no-fit polygon: the
// measure of overlap of the optimising nest and its exact validity test.
#pragma once

#include <cstdint>

#include "nest/polygon.h"

namespace mt {

// How far a translation t lies inside a no-fit polygon: the distance from t
// to its boundary when t is strictly inside, else 0.
double penetration(const Paths64& nfp, int64_t tx, int64_t ty);

// Overlap below this many units counts as none: the polygon library rounds
// crossing edges to whole units, so touching pieces may overlap that much.
inline constexpr double kOverlapTolerance = 1.0;

}  // namespace mt
