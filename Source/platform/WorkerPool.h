#pragma once
// A fixed set of worker threads for splitting one computation into parts. Run() hands part k to
// thread k (part 0 runs on the calling thread) and returns when every part is done, so which
// thread computes which part never varies.

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class TWorkerPool
{
public:
    explicit TWorkerPool(int threads);
    ~TWorkerPool();
    TWorkerPool(const TWorkerPool &) = delete;
    TWorkerPool &operator=(const TWorkerPool &) = delete;

    int Threads() const { return int(FWorkers.size()) + 1; }
    // Runs job(part) for part = 0 .. Threads() - 1; rethrows the first failure of a part.
    void Run(const std::function<void(int part)> &job);

private:
    void Work(int part);

    std::vector<std::thread> FWorkers;
    std::mutex FMutex;
    std::condition_variable FStart, FDone;
    const std::function<void(int)> *FJob = nullptr;
    uint64_t FGeneration = 0;
    int FPending = 0;
    bool FStop = false;
    std::exception_ptr FError;
};
