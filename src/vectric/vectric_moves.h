// The toolpath records the Vectric writer reads: eight doubles per move, and
// what its kind number means.
#pragma once

#include <cstddef>
#include <cstdint>

namespace mt {

// Doubles per move record.
constexpr size_t kVectricRecordDoubles = 8;

// The kinds of move record, by the numbers callers pass.
enum class VectricMoveKind : int32_t {
  kToolChange = 0,  // spindle speed, tool number, laser power (extended calls)
  kRapid = 1,       // X, Y, Z
  kFeed = 2,        // X, Y, Z, feed
  kArc = 3,         // X, Y, Z, I, J, feed, direction (0.0 counter-clockwise)
  kDwell = 4,       // seconds (extended calls only)
};

// The highest kind a call accepts: plain calls know tool changes, rapids,
// feeds and arcs; extended calls also dwells.
constexpr int32_t kLastPlainKind = static_cast<int32_t>(VectricMoveKind::kArc);
constexpr int32_t kLastExtendedKind = static_cast<int32_t>(VectricMoveKind::kDwell);

}  // namespace mt
