// Speed and memory of workbook encryption, at the size of the package of a 20,000-plot x
// 2,000-species project workbook (about 100 MB; a zipped package is close to random bytes).
//
//   build/bench/bench_officecrypto                                   all cases
//   build/bench/bench_officecrypto --benchmark_filter=Decrypt        one case
//
// peak_MB is the process's peak resident size (getrusage), so it is only that case's own
// figure when the case runs alone; extra_MB is that peak less what was resident before the
// case made its payload, in MB, and copies that figure in package sizes.

#include "BenchSupport.h"
#include "OfficeCrypto.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

constexpr int kPackageBytes = 100 * 1000 * 1000;
const QString kPassword = QStringLiteral("418362");

using BenchSupport::PeakMB;

double CurrentMB()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return double(resident) * 4096.0 / (1024.0 * 1024.0);
}

QByteArray RandomPackage(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    uint64_t x = 0x9e3779b97f4a7c15ULL;
    char *p = b.data();
    for (int i = 0; i + 8 <= size; i += 8) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        std::memcpy(p + i, &x, 8);
    }
    std::memset(p + (size / 8) * 8, 0x5a, size_t(size % 8));
    return b;
}

void Report(benchmark::State &state, double before, int64_t bytesPerIteration)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * bytesPerIteration);
    const double peak = PeakMB();
    state.counters["peak_MB"] = peak;
    state.counters["extra_MB"] = peak - before;
    state.counters["copies"] = (peak - before) / (double(kPackageBytes) / (1024.0 * 1024.0));
}

void Encrypt(benchmark::State &state)
{
    const double before = CurrentMB();
    const QByteArray package = RandomPackage(kPackageBytes);
    for (auto _ : state) {
        QByteArray file = EncryptPackage(package, kPassword);
        benchmark::DoNotOptimize(file.data());
    }
    Report(state, before, kPackageBytes);
}

void Decrypt(benchmark::State &state)
{
    const double before = CurrentMB();
    QByteArray file = EncryptPackage(RandomPackage(kPackageBytes), kPassword);
    for (auto _ : state) {
        QByteArray package = DecryptPackage(file, kPassword);
        if (package.size() != kPackageBytes)
            throw std::runtime_error("wrong size");
        benchmark::DoNotOptimize(package.data());
    }
    Report(state, before, kPackageBytes);
}

// Save and reopen, as a project does: the bytes processed count the package once per way.
void RoundTrip(benchmark::State &state)
{
    const double before = CurrentMB();
    const QByteArray package = RandomPackage(kPackageBytes);
    for (auto _ : state) {
        const QByteArray back = DecryptPackage(EncryptPackage(package, kPassword), kPassword);
        if (back != package)
            throw std::runtime_error("round trip changed the package");
    }
    Report(state, before, 2 * int64_t(kPackageBytes));
}

BENCHMARK(Encrypt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Decrypt)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RoundTrip)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
