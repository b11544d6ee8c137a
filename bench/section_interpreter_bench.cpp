// Cost of running sections: endless loops that end at the step limit, long
// sections, many labels, deep nesting, and the short sections that G-code
// generation runs once per toolpath record.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "cam/run_context.h"
#include "cam/section_interpreter.h"
#include "post/post_definition.h"

namespace {

void run_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  mt::PostDefinition def;
  def.sections[1] = lines;
  size_t produced = 0;
  for (auto _ : state) {
    mt::RunContext ctx;
    ctx.numbers["AX"] = 1.5;
    ctx.numbers["AY"] = -2.25;
    std::vector<std::string> out;
    mt::run_section(def, 1, ctx, out);
    produced = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["lines"] = static_cast<double>(produced);
}

// 100000 steps of statements only.
void BM_EndlessLoopStatements(benchmark::State& state) {
  run_lines(state, {"$LL 1", "$LET A = A + 1", "$IF A < 0 GOTO 2", "$IF A > 0",
                    "$ELSE", "$ENDIF", "$GOTO 1"});
}
BENCHMARK(BM_EndlessLoopStatements)->Unit(benchmark::kMillisecond);

// 100000 steps, a third of them output lines with two coordinates.
void BM_EndlessLoopOutput(benchmark::State& state) {
  run_lines(state, {"$LL 1", "G1 X[AX] Y[AY]", "$GOTO 1"});
}
BENCHMARK(BM_EndlessLoopOutput)->Unit(benchmark::kMillisecond);

// About 1 MB of template lines run once.
void BM_LongSection(benchmark::State& state) {
  std::vector<std::string> lines;
  size_t bytes = 0;
  while (bytes < (1u << 20)) {
    lines.emplace_back("G1 X[AX] Y[AY] ' move");
    bytes += lines.back().size() + 1;
  }
  run_lines(state, lines);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(bytes));
}
BENCHMARK(BM_LongSection)->Unit(benchmark::kMillisecond);

// 100000 labels: the label table is built once per run.
void BM_ManyLabels(benchmark::State& state) {
  std::vector<std::string> lines = {"$GOTO 99999"};
  for (int i = 0; i < 100000; ++i) lines.push_back("$LL " + std::to_string(i));
  lines.push_back("end");
  run_lines(state, lines);
}
BENCHMARK(BM_ManyLabels)->Unit(benchmark::kMillisecond);

// 50000 nested block conditions, each matched once per run.
void BM_DeepNesting(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 50000; ++i) lines.emplace_back("$IF 1");
  lines.emplace_back("inner");
  for (int i = 0; i < 50000; ++i) lines.emplace_back("$ENDIF");
  run_lines(state, lines);
}
BENCHMARK(BM_DeepNesting)->Unit(benchmark::kMillisecond);

// Unclosed conditions with nothing after them that ends a frame.
void BM_UnclosedConditions(benchmark::State& state) {
  std::vector<std::string> lines;
  for (int i = 0; i < 50000; ++i) lines.emplace_back("$IF 1");
  lines.emplace_back("inner");
  run_lines(state, lines);
}
BENCHMARK(BM_UnclosedConditions)->Unit(benchmark::kMillisecond);

// A message block of many blank lines and one text line, raised on every
// round of an endless loop: each round costs the lines it collects, not the
// blank ones it passes.
void BM_MessageLoop(benchmark::State& state) {
  std::vector<std::string> lines = {"$LL 1", "$MSG"};
  for (int i = 0; i < 100000; ++i) lines.emplace_back("");
  lines.emplace_back("tool change needed");
  lines.emplace_back("$EXITNOW");
  lines.emplace_back("$GOTO 1");
  run_lines(state, lines);
}
BENCHMARK(BM_MessageLoop)->Unit(benchmark::kMillisecond);

// A typical motion section, as run for each toolpath record.
void BM_ShortSection(benchmark::State& state) {
  mt::PostDefinition def;
  def.sections[1] = {"$IF FLAG = 1", "G1 X[AX] Y[AY] F[F]", "$ELSE", "G0 X[AX] Y[AY]", "$ENDIF"};
  mt::RunContext ctx;
  ctx.numbers["AX"] = 1.5;
  ctx.numbers["AY"] = -2.25;
  ctx.numbers["F"] = 1200.0;
  ctx.numbers["FLAG"] = 1.0;
  std::vector<std::string> out;
  for (auto _ : state) {
    out.clear();
    mt::run_section(def, 1, ctx, out);
    benchmark::DoNotOptimize(out.data());
  }
}
BENCHMARK(BM_ShortSection);

}  // namespace
