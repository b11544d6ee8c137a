#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "moltracore.h"

namespace {

// A container as found in use: 200 stacks of 10 boxes each on a 20 by 10
// grid, with stack heights that differ from cell to cell, 500 candidate
// points (cell corners and cell middles) and 3 size alternatives.
struct LoadedContainer {
  std::vector<double> boxes;
  std::vector<double> candidates;
  std::vector<double> items{100, 100, 100, 150, 100, 80, 100, 200, 60};
  double size_x = 2000, size_y = 1000, size_z = 1500;

  LoadedContainer() {
    for (int i = 0; i < 20; ++i) {
      for (int j = 0; j < 10; ++j) {
        const double layer = 60.0 + static_cast<double>((i * 7 + j * 3) % 9) * 10.0;
        for (int k = 0; k < 10; ++k)
          boxes.insert(boxes.end(), {i * 100.0, j * 100.0, k * layer, 100.0, 100.0, layer,
                                     500.0, static_cast<double>(k % 4) * 50.0});
      }
    }
    for (int i = 0; i < 20; ++i)
      for (int j = 0; j < 10; ++j) candidates.insert(candidates.end(), {i * 100.0, j * 100.0});
    for (int n = 0; n < 300; ++n)
      candidates.insert(candidates.end(),
                        {static_cast<double>(n % 20) * 100.0 + 50.0,
                         static_cast<double>((n / 20) % 10) * 100.0 + 50.0});
  }
};

void BM_FindSpot(benchmark::State& state) {
  const LoadedContainer c;
  const auto mode = static_cast<int32_t>(state.range(0));
  const auto box_count = static_cast<int32_t>(c.boxes.size() / 8);
  const auto candidate_count = static_cast<int32_t>(c.candidates.size() / 2);
  double out[4];
  for (auto _ : state) {
    const int32_t r = mt_findspot(c.boxes.data(), box_count, c.candidates.data(),
                                  candidate_count, c.items.data(), 3, -1, 20.0, c.size_x,
                                  c.size_y, c.size_z, 0.75, mode, out);
    benchmark::DoNotOptimize(r);
    benchmark::DoNotOptimize(out);
  }
  // One item is one alternative tried at one candidate point.
  state.SetItemsProcessed(state.iterations() * candidate_count * 3);
  state.counters["boxes"] = box_count;
}
BENCHMARK(BM_FindSpot)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
