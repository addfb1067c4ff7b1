#pragma once
// A fixed set of worker threads for splitting one computation into chunks. Run() hands the
// chunks of [0, count) to whichever thread asks first, the calling thread included, and returns
// when every chunk is done. Which thread computes a chunk varies; callers whose results must not
// depend on it give each chunk work that no other chunk touches.
//
// A worker that the machine schedules late finds the work gone and is not waited for: on a busy
// machine a round of work costs the time of its chunks, not that of waking every thread.
//
// The processors a process may use are those of its affinity mask, fewer where its cgroup's CPU
// quota allows fewer (a container, a batch queue). All the pools of the process, and every other
// piece of work that starts threads of its own, share that many: a computation takes the extra
// threads it may run on from one budget of Processors() - 1 for the time it runs, and what it
// starts from within (an export inside a chunk of another pool) finds the budget spent and runs
// on its own calling thread. So nesting never runs more threads than there are processors.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Extra threads taken from the process's budget (see above) for as long as the object lives.
class TExtraThreads
{
public:
    // Takes up to `wanted` threads, fewer (or none) as far as others hold them.
    explicit TExtraThreads(int wanted);
    ~TExtraThreads();
    TExtraThreads(const TExtraThreads &) = delete;
    TExtraThreads &operator=(const TExtraThreads &) = delete;
    int Count() const { return FCount; }

private:
    int FCount = 0;
};

class TWorkerPool
{
public:
    using TJob = std::function<void(uint32_t begin, uint32_t end)>;

    explicit TWorkerPool(int threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    // The threads a computation is given: `choice` when above 0, else Processors(); within
    // 1 .. most.
    static int ThreadsFor(int choice, int most = 64);
    // The processors the process may run on: its affinity mask, within its cgroup's CPU quota;
    // at least 1.
    static int Processors();
    // The whole processors a CPU quota allows (rounded up), 0 for none: read from the cgroup
    // files under `root` (cgroup v2 "cpu.max", v1 "cpu.cfs_quota_us" and "cpu.cfs_period_us")
    // of the groups that `selfCgroup` (the text of /proc/self/cgroup) names, and of their
    // parents; the smallest counts.
    static int CgroupQuota(const std::string &root, const std::string &selfCgroup);

    int Threads() const { return int(FWorkers.size()) + 1; }
    // Runs job(begin, end) over [0, count) in chunks of `chunk` (the last may be shorter), on the
    // calling thread and as many workers as the process's budget gives it now. Once a
    // chunk fails no further chunks are handed out, and when those under way are done the
    // failure of the lowest failing chunk is rethrown. Chunks are handed out in rising order, so
    // every chunk below it has run to its end: the failure is the one a single pass over
    // [0, count) in order would meet first, whichever thread met it and when.
    void Run(uint32_t count, uint32_t chunk, const TJob &job);

private:
    void Work();
    // Takes chunks until none is left; records a failure unless a lower chunk's is recorded.
    void TakeChunks();

    std::vector<std::thread> FWorkers;
    std::mutex FMutex;
    std::condition_variable FStart, FDone;
    const TJob *FJob = nullptr; // set while a Run is under way
    uint32_t FCount = 0;
    uint32_t FChunk = 1;
    std::atomic<uint64_t> FNext{0};
    uint64_t FGeneration = 0;
    int FActive = 0; // workers inside TakeChunks
    int FSeats = 0;  // workers that may still join the run under way
    bool FStop = false;
    std::exception_ptr FError;
    uint64_t FErrorBegin = 0; // the first index of the chunk that failed with FError
};
