// With NUVLO_BENCH_ITERATIONS=N in the environment a benchmark runs exactly N iterations in one
// pass, not as many as the library's timed estimate picks: `scripts/bench-instructions` counts a
// path's and its floor's instructions under callgrind, and a count is only comparable between
// runs that did the same work.
#pragma once

#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

namespace nuvlo::bench {

// Given to a registration's Apply, last, so that it overrides the registration's own count.
inline void iterationsFromEnvironment(benchmark::internal::Benchmark* benchmark)
{
    if (const char* count = std::getenv("NUVLO_BENCH_ITERATIONS"))
        benchmark->Iterations(std::stoll(count));
}

} // namespace nuvlo::bench
