// G-code generation with the sample router post over long toolpaths: a
// pocket pass of feed moves and arcs, a slot, and rows of drill holes,
// repeated with a tool change between blocks.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "moltracore.h"

namespace {

// The file is opened in binary mode so that its line ends reach the generator unchanged. If it
// cannot be opened, the result is an empty string.
std::string read_sample_post() {
  std::ifstream in(std::string(MT_SOURCE_DIR) + "/examples/gcode/router.post", std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Record i is types[i] together with data[12 * i] to data[12 * i + 11], so both vectors must grow
// together, which add takes care of.
struct Toolpath {
  std::vector<int32_t> types;
  std::vector<double> data;
  void add(int32_t type, std::initializer_list<double> values) {
    types.push_back(type);
    size_t n = 0;
    for (double v : values) data.push_back(v), ++n;
    // Pads the record with zeros to the fixed stride of 12. A list longer than 12 would shift
    // every later record.
    for (; n < 12; ++n) data.push_back(0.0);
  }
};

// count records; every value differs from the one before so the modal
// filter keeps most words.
Toolpath make_toolpath(int64_t count) {
  Toolpath p;
  p.types.reserve(static_cast<size_t>(count));
  p.data.reserve(static_cast<size_t>(count) * 12);
  int64_t i = 0;
  while (static_cast<int64_t>(p.types.size()) < count) {
    // Runs from 0 to 499.5 in steps of 0.5 and then starts again, which keeps coordinates bounded
    // on long paths: i = 1003 gives 1.5.
    const double base = static_cast<double>(i % 1000) * 0.5;
    switch (i % 20) {
      // The first value cycles through 1 to 4 from block to block: i = 40 gives 1 + 2 % 4 = 3.
      case 0: p.add(0, {static_cast<double>(1 + (i / 20) % 4), 18000, 1500}); break;
      case 1: p.add(1, {base, base}); break;
      case 2: p.add(3, {base, base, -3, 600}); break;
      case 3: p.add(3, {base + 100, base, -3, 1500}); break;
      case 4: p.add(4, {base + 120, base + 20, -3, 0, 20, 20, base + 100, base + 20, 0, 0, 1500, 0}); break;
      case 5: p.add(3, {base + 120, base + 80, -3, 1500}); break;
      case 6: p.add(4, {base + 100, base + 100, -3, -20, 0, 20, base + 100, base + 80, 0, 0, 1500, 1}); break;
      case 7: p.add(3, {base, base + 100, -3, 1500}); break;
      case 8: p.add(2, {base, base + 100, base, base, -6, 600}); break;
      case 9: p.add(5, {base, base}); break;
      case 10: p.add(2, {base + 200, base, base + 200, base + 50, -2, 800}); break;
      default: {
        // Cases 11 to 19 land here, nine records spaced 10.5 apart in x: i = 31 has base 15.5 and
        // x = 125.5.
        const double x = base + static_cast<double>(i % 20) * 10;
        p.add(6, {x, base + 160, 2, x, base + 160, -12, 300, (i % 20) >= 16 ? 1.0 : 0.0});
      }
    }
    ++i;
  }
  return p;
}

void BM_GcodeLegacy(benchmark::State& state) {
  const std::string post = read_sample_post();
  const Toolpath path = make_toolpath(state.range(0));
  const double settings[8] = {10, 2, -18, 3, 1, 18000, 1500, 300};
  const auto count = static_cast<int32_t>(path.types.size());
  int32_t len = 0, lines = 0, msg_len = 0;
  // Learn the sizes once, then time the call that copies out.
  mt_cam_gcode_legacy(post.c_str(), path.types.data(), path.data.data(), count, settings, 8,
                      nullptr, 0, &len, &lines, nullptr, 0, &msg_len);
  // One extra char in each buffer matches the capacities len + 1 and msg_len + 1 passed below. The
  // input is the same in each round, so the sizes learned above still fit.
  std::vector<char> buf(static_cast<size_t>(len) + 1), msg(static_cast<size_t>(msg_len) + 1);
  for (auto _ : state) {
    const int32_t r = mt_cam_gcode_legacy(post.c_str(), path.types.data(), path.data.data(),
                                          count, settings, 8, buf.data(), len + 1, &len, &lines,
                                          msg.data(), msg_len + 1, &msg_len);
    benchmark::DoNotOptimize(r);
    if (r < 0) state.SkipWithError("generation failed");
  }
  // make_toolpath adds one record per round and stops at the requested count, so range(0) equals
  // the number of records processed.
  state.SetItemsProcessed(state.iterations() * state.range(0));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(len));
  state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_GcodeLegacy)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
