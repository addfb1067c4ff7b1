#include "WorkerPool.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <sched.h>

namespace {

std::string ReadText(const std::string &path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return file ? text.str() : std::string();
}

// The group's own directory under a mount and those of its parents, innermost first; the mount
// itself last (inside a cgroup namespace the group is the mount's root).
std::vector<std::string> GroupDirectories(const std::string &mount, std::string group)
{
    std::vector<std::string> directories;
    while (!group.empty() && group != "/") {
        directories.push_back(mount + group);
        group.erase(group.find_last_of('/'));
    }
    directories.push_back(mount);
    return directories;
}

// Whole processors of a quota per period, rounded up; 0 for none.
int QuotaProcessors(double quota, double period)
{
    return quota > 0 && period > 0 ? int(std::ceil(quota / period)) : 0;
}

// The smaller of two limits where 0 means none.
int Tighter(int a, int b)
{
    return a == 0 ? b : b == 0 ? a : std::min(a, b);
}

std::atomic<int> &Budget()
{
    static std::atomic<int> budget{TWorkerPool::Processors() - 1};
    return budget;
}

} // namespace

TExtraThreads::TExtraThreads(int wanted)
{
    std::atomic<int> &budget = Budget();
    int left = budget.load();
    do {
        FCount = std::min(std::max(wanted, 0), left);
        if (FCount <= 0) {
            FCount = 0;
            return;
        }
    } while (!budget.compare_exchange_weak(left, left - FCount));
}

TExtraThreads::~TExtraThreads()
{
    if (FCount > 0)
        Budget() += FCount;
}

int TWorkerPool::CgroupQuota(const std::string &root, const std::string &selfCgroup)
{
    int limit = 0;
    std::istringstream lines(selfCgroup);
    std::string line;
    while (std::getline(lines, line)) {
        // hierarchy:controllers:path
        const size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos)
            continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        const std::string group = line.substr(second + 1);
        if (line.compare(0, first, "0") == 0 && controllers.empty()) {
            // cgroup v2: "cpu.max" holds "<quota> <period>" or "max <period>".
            for (const std::string &directory : GroupDirectories(root, group)) {
                std::istringstream max(ReadText(directory + "/cpu.max"));
                std::string quota;
                double period = 0;
                if (max >> quota >> period && quota != "max")
                    limit = Tighter(limit, QuotaProcessors(std::atof(quota.c_str()), period));
            }
            continue;
        }
        // cgroup v1: the cpu controller, mounted alone or with cpuacct.
        std::istringstream names(controllers);
        std::string name;
        bool cpu = false;
        while (std::getline(names, name, ','))
            cpu = cpu || name == "cpu";
        if (!cpu)
            continue;
        for (const char *mount : {"/cpu", "/cpu,cpuacct", "/cpuacct,cpu"})
            for (const std::string &directory : GroupDirectories(root + mount, group)) {
                const std::string quota = ReadText(directory + "/cpu.cfs_quota_us");
                const std::string period = ReadText(directory + "/cpu.cfs_period_us");
                if (!quota.empty() && !period.empty())
                    limit = Tighter(limit, QuotaProcessors(std::atof(quota.c_str()), std::atof(period.c_str())));
            }
    }
    return limit;
}

int TWorkerPool::Processors()
{
    static const int processors = [] {
        int count = 0;
        // The affinity mask, for machines of up to 4096 processors.
        const size_t size = CPU_ALLOC_SIZE(4096);
        if (cpu_set_t *set = CPU_ALLOC(4096)) {
            CPU_ZERO_S(size, set);
            if (sched_getaffinity(0, size, set) == 0)
                count = CPU_COUNT_S(size, set);
            CPU_FREE(set);
        }
        if (count <= 0)
            count = int(std::thread::hardware_concurrency());
        const int quota = CgroupQuota("/sys/fs/cgroup", ReadText("/proc/self/cgroup"));
        return std::max(1, Tighter(count, quota));
    }();
    return processors;
}

TWorkerPool::TWorkerPool(int threads)
{
    for (int part = 1; part < threads; ++part)
        FWorkers.emplace_back(&TWorkerPool::Work, this);
}

TWorkerPool::~TWorkerPool()
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FStop = true;
    }
    FStart.notify_all();
    for (std::thread &t : FWorkers)
        t.join();
}

int TWorkerPool::ThreadsFor(int choice, int most)
{
    const int threads = choice > 0 ? choice : Processors();
    return std::max(1, std::min(threads, most));
}

void TWorkerPool::TakeChunks()
{
    for (;;) {
        const uint64_t begin = FNext.fetch_add(FChunk);
        if (begin >= FCount)
            return;
        try {
            (*FJob)(uint32_t(begin), uint32_t(std::min<uint64_t>(FCount, begin + FChunk)));
        } catch (...) {
            // The chunks left are taken but not run: the run fails anyway. Chunks below this one
            // were handed out before it and may still fail; the lowest failure is kept.
            FNext.store(FCount);
            std::lock_guard<std::mutex> lock(FMutex);
            if (!FError || begin < FErrorBegin) {
                FError = std::current_exception();
                FErrorBegin = begin;
            }
            return;
        }
    }
}

void TWorkerPool::Run(uint32_t count, uint32_t chunk, const TJob &job)
{
    if (count == 0)
        return;
    const uint32_t chunkSize = std::max<uint32_t>(1, chunk);
    const uint32_t chunks = (count - 1) / chunkSize + 1;
    // Only as many workers as there are chunks besides the caller's, and as the budget gives.
    const TExtraThreads extra(int(std::min<uint64_t>(FWorkers.size(), chunks - 1)));
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJob = &job;
        FCount = count;
        FChunk = chunkSize;
        FNext.store(0);
        FError = nullptr;
        FSeats = extra.Count();
        ++FGeneration;
    }
    if (extra.Count() > 0)
        FStart.notify_all();
    TakeChunks();
    std::exception_ptr error;
    {
        // Every chunk is handed out; wait for those still running. A worker that has not yet
        // joined will find no job.
        std::unique_lock<std::mutex> lock(FMutex);
        FDone.wait(lock, [this] { return FActive == 0; });
        FJob = nullptr;
        FSeats = 0;
        error = FError;
        FError = nullptr;
    }
    if (error)
        std::rethrow_exception(error);
}

void TWorkerPool::Work()
{
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FStart.wait(lock, [&] { return FStop || (FJob && FGeneration != seen); });
            if (FStop)
                return;
            seen = FGeneration;
            // Every seat of this run is taken: the worker waits for the next.
            if (FSeats == 0)
                continue;
            --FSeats;
            ++FActive;
        }
        TakeChunks();
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (--FActive == 0)
                FDone.notify_all();
        }
    }
}
