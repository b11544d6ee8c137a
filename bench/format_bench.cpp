/*
 * Times mt::format_fixed on a value that grows by 0.1234567 per iteration, so inputs keep
 * changing.
 */
#include <benchmark/benchmark.h>

#include "frame/number_format.h"

static void BM_FormatFixed(benchmark::State& state) {
  double v = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(mt::format_fixed(v, 1, 3));
    v += 0.1234567;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FormatFixed);
