#pragma once
// What the benchmarks share: the peak memory of the process, and an interaction for batch runs
// that keeps their status lines to itself.

#include "BatchInteraction.h"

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

// A batch run's interaction without its status lines, which would swamp what the benchmark
// prints; messages still go to stderr.
class TQuietInteraction : public TBatchInteraction
{
public:
    void setStatus(const QString &) override {}
};

} // namespace BenchSupport
