// Decoding one line: the hand-written decoder against the span-parse floor of the same line.
#include <benchmark/benchmark.h>

#include "bench/benchmarks.h"
#include "bench/floors.h"
#include "tasks/line_format.h"

namespace tvk::bench {
namespace {

// The decoded task is also destroyed within each round, so the figure includes freeing it, as the
// floor's does.
void DecodeLine(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    auto task = tasks::DecodeTaskLine(line);
    benchmark::DoNotOptimize(task);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * line.size()));
}

void SpanParseLine(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    // A new task each round, because ParseSpans would otherwise keep appending to the previous
    // round's lists.
    SpanTask task;
    benchmark::DoNotOptimize(ParseSpans(line, task));
    benchmark::DoNotOptimize(task);
  }
  state.SetBytesProcessed(int64_t(state.iterations() * line.size()));
}

}  // namespace

// Touches nearly every field but the priority: done mark, both dates, contexts, a project, a tag
// and a due date, plus a multi-byte letter.
std::string TypicalLine() {
  return "x 2024-03-01 2024-02-20 call Bob about the café invoice for March @phone @work "
         "+Taxes ref:TKT-4711 due:2024-03-05";
}

std::string LongLine() {
  // A pasted note: a long description with markers all through it, about 4 KB.
  std::string line = "(B) 2024-02-20";
  // The steps give 15 contexts from seven names, 10 projects from five names and 7 tags with
  // distinct keys, all of them falling together at i = 0.
  for (int i = 0; i < 60; ++i) {
    line += " review chapter " + std::to_string(i) + " of the Größe 会议 notes";
    if (i % 4 == 0) line += " @ctx" + std::to_string(i % 7);
    if (i % 6 == 0) line += " +Proj" + std::to_string(i % 5);
    if (i % 9 == 0) line += " key" + std::to_string(i) + ":value" + std::to_string(i);
  }
  return line + " due:2024-03-05";
}

void RegisterLineBenchmarks() {
  const std::string typical = TypicalLine();
  const std::string longLine = LongLine();
  // Registration stores its own copy of the line, so these locals may go before the benchmarks
  // run.
  benchmark::RegisterBenchmark("decode/typical", DecodeLine, typical);
  benchmark::RegisterBenchmark("decode/long", DecodeLine, longLine);
  benchmark::RegisterBenchmark("floor_span_line/typical", SpanParseLine, typical);
  benchmark::RegisterBenchmark("floor_span_line/long", SpanParseLine, longLine);
}

}  // namespace tvk::bench
