// The optimising nest: a search over piece order, alternatives and placement
// rule that shortens the used length of the last sheet, and with it the
// number of sheets, for as long as the caller allows.
#pragma once

#include <cstdint>
#include <functional>

#include "nest/nest_context.h"
#include "nest/optimiser_decoder.h"
#include "nest/packing.h"

namespace mt {

// What the caller's progress function sees; `best` is valid during the call.
struct OptimiseProgress {
  int64_t evaluations = 0;
  double seconds = 0.0;
  LayoutSize size;
  const PackResult* best = nullptr;
};

struct OptimiseOptions {
  double seconds = 0.0;         // time budget; 0 or less: none
  int64_t max_evaluations = 0;  // layouts decoded; 0 or less: no limit
  uint64_t seed = 0;
  int32_t threads = 1;          // 1: the caller's thread only; 0: search_threads(0)
  // Called on the caller's thread after each improvement and now and then
  // in between; returning true stops the search.
  std::function<bool(const OptimiseProgress&)> progress;
  // Seconds since the search began, for the budget and the progress calls;
  // empty: the steady clock. Called from every search thread.
  std::function<double()> clock;
};

// Most search threads (MT_NEST_MAX_THREADS).
inline constexpr int32_t kMaxSearchThreads = 256;

// CPUs this process may run on: its CPU affinity where the system keeps
// one, else the hardware threads; at least 1.
int32_t usable_cpus();

// Threads a search asked for `requested` threads runs on: that many, or for
// 0 one per usable CPU (at most kMaxSearchThreads).
int32_t search_threads(int32_t requested);

// The best layout found: never larger (by sheet count, then used length of
// the last sheet) than nfp_pack in the given order with any of its modes
// (pack_lowest to pack_leftmost), which are always evaluated first. With one
// thread the result depends only on the input, the seed and max_evaluations,
// as long as neither the time budget nor the progress function ends the
// search first.
PackResult optimise_layout(NestContext& context, const PieceList& pieces,
                           const OptimiseOptions& options);

}  // namespace mt
