#pragma once
// What the benchmarks share: the peak memory of the process.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <sys/resource.h>

namespace BenchSupport {

// High-water mark of the whole process in MB (ru_maxrss).
inline double PeakMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

inline void PeakMemory(benchmark::State &state)
{
    state.counters["peak_MB"] = PeakMB();
}

} // namespace BenchSupport
