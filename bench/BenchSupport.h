#pragma once
// What the benchmarks share: the peak memory of the process and the header of a generated batch
// table.

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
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

// The two header lines of a generated batch table: plot numbers, then the marker line with 40
// local types.
inline std::string BatchTableHeader(uint32_t plots)
{
    std::string line = "Opnamenummer\t";
    for (uint32_t p = 1; p <= plots; ++p)
        line += "\t" + std::to_string(p);
    line += "\r\n_KORVALEN2_\t";
    for (uint32_t p = 1; p <= plots; ++p)
        line += "\tT" + std::to_string(p % 40);
    line += "\r\n";
    return line;
}

} // namespace BenchSupport
