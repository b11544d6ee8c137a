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

// The example post with the tool change block of its documentation and
// counter-clockwise arc blocks, so that every move of the job is written as
// one block (a post without arc blocks gets its arcs as chords).
const std::string kPost = std::string(kExampleVectricPost) +
                          "begin TOOLCHANGE\n\"[N] M5\"\n\"[N] T[T] M6\"\n\"[N] [S] M3\"\n"
                          "begin FIRST_CCW_ARC_MOVE\n\"[N] G3 [X] [Y] [I] [J] [F]\"\n"
                          "begin CCW_ARC_MOVE\n\"[N] G3 [X] [Y] [I] [J]\"\n";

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
  if (mt_gcode_vectric(kPost.c_str(), job.kinds.data(), job.moves.data(), count, 18000, 1, 5,
                       nullptr, 0, &len, &lines) != MT_EBUFS) {
    state.SkipWithError("the job does not give a program");
    return;
  }
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  for (auto _ : state) {
    const int32_t result = mt_gcode_vectric(kPost.c_str(), job.kinds.data(), job.moves.data(),
                                            count, 18000, 1, 5, buf.data(), len + 1, &len, &lines);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(len));
  state.counters["moves_per_second"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_VectricMillionMoves)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// Arcs as chords: full circles of radius 5 on a post without arc blocks,
// each written as the feed moves that keep within the chord tolerance.
void BM_VectricArcsAsChords(benchmark::State& state) {
  const auto circles = static_cast<int32_t>(state.range(0));
  const std::string post =
      "VAR X = [X|C|X|1.3]\nVAR Y = [Y|C|Y|1.3]\nVAR Z = [Z|C|Z|1.3]\nVAR F = [F|C|F|1.0]\n"
      "begin RAPID_MOVE\n\"G0[X][Y][Z]\"\nbegin FEED_MOVE\n\"G1[X][Y][Z][F]\"\n";
  std::vector<int32_t> kinds;
  std::vector<double> moves;
  for (int32_t i = 0; i < circles; ++i) {
    const double x = 20.0 * (i % 100), y = 20.0 * (i / 100);
    const double rapid[8] = {x + 5, y, 1, 0, 0, 0, 0, 0};
    const double circle[8] = {x + 5, y, -1, -5, 0, 900, 1, 0};
    kinds.push_back(1);
    moves.insert(moves.end(), rapid, rapid + 8);
    kinds.push_back(3);
    moves.insert(moves.end(), circle, circle + 8);
  }
  const auto count = static_cast<int32_t>(kinds.size());
  int32_t len = 0;
  int32_t lines = 0;
  if (mt_gcode_vectric(post.c_str(), kinds.data(), moves.data(), count, 18000, 1, 5, nullptr, 0,
                       &len, &lines) != MT_EBUFS) {
    state.SkipWithError("the job does not give a program");
    return;
  }
  std::vector<char> buf(static_cast<size_t>(len) + 1);
  for (auto _ : state) {
    const int32_t result = mt_gcode_vectric(post.c_str(), kinds.data(), moves.data(), count,
                                            18000, 1, 5, buf.data(), len + 1, &len, &lines);
    benchmark::DoNotOptimize(result);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines));
  state.counters["lines"] = lines;
}
BENCHMARK(BM_VectricArcsAsChords)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
