#pragma once

#include <string>

#include "bench/bench_data.h"
#include "bench/figures.h"

namespace tvk::bench {

// The results as a Markdown table: each figure beside its floor, the ratio to the floor, and
// the target where there is one, with whether this run met it. Figures that were not
// measured (a filter left them out, or they failed) show as "-".
std::string ResultsTable(const Figures& figures, const BenchData& data);

}  // namespace tvk::bench
