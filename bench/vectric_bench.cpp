// G-code writing speed with a Vectric-format post: moves per second for a
// toolpath of a million moves (rapids, feeds with changing and steady F,
// arcs of both directions, a tool change every 10 000 moves).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "moltracore.h"
#include "support/example_vectric_post.h"

namespace {

const char* const kPost = kExampleVectricPost;

struct Job {
  std::vector<int32_t> kinds;
  std::vector<double> moves;
};

Job make_job(int32_t count) {
  Job job;
  job.kinds.reserve(static_cast<size_t>(count));
  job.moves.reserve(8 * static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const double x = 0.001 * i;
    const double y = 0.37 * (i % 1000);
    int32_t kind;
    double r[8] = {};
    if (i % 10000 == 9999) {
      kind = 0;
      r[0] = 12000 + (i / 10000) % 2 * 6000;
      r[1] = 1 + (i / 10000) % 3;
    } else if (i % 50 == 0) {
      kind = 1;
      r[0] = x, r[1] = y, r[2] = 5;
    } else if (i % 5 == 3) {
      kind = 3;
      r[0] = x, r[1] = y, r[2] = -1, r[3] = 2.5, r[4] = -0.5, r[5] = 1200;
      r[6] = (i % 10 == 3) ? 1.0 : 0.0;
    } else {
      kind = 2;
      r[0] = x, r[1] = y, r[2] = -1, r[3] = (i % 7 == 0) ? 800 : 1200;
    }
    job.kinds.push_back(kind);
    job.moves.insert(job.moves.end(), r, r + 8);
  }
  return job;
}

void BM_VectricMillionMoves(benchmark::State& state) {
  const auto count = static_cast<int32_t>(state.range(0));
  const Job job = make_job(count);
  int32_t len = 0;
  int32_t lines = 0;
  mt_gcode_vectric(kPost, job.kinds.data(), job.moves.data(), count, 18000, 1, 5, nullptr, 0,
                   &len, &lines);
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  for (auto _ : state) {
    const int32_t result = mt_gcode_vectric(kPost, job.kinds.data(), job.moves.data(), count,
                                            18000, 1, 5, buf.data(), len + 1, &len, &lines);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(len));
  state.counters["moves_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VectricMillionMoves)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
