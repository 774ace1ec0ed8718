// The bytes a writing benchmark writes, counted per pass, so that a writer and its floor compare
// per byte and one that writes (almost) nothing fails instead of passing for a fast one.
#pragma once

#include <cstdint>

#include <benchmark/benchmark.h>

namespace nuvlo::bench {

// `writeOnce` returns what one pass wrote; each pass must write at least `leastPerPass` bytes
// on average.
template <typename Write>
void countWrittenBytes(benchmark::State& state, const Write& writeOnce, std::int64_t leastPerPass = 1)
{
    std::int64_t bytes = 0;
    for (auto _ : state)
        bytes += std::int64_t(writeOnce().size());
    if (bytes < state.iterations() * leastPerPass)
        state.SkipWithError("a pass wrote less than it must");
    state.SetBytesProcessed(bytes);
}

} // namespace nuvlo::bench
