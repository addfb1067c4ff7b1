#include "WorkerPool.h"

#include <algorithm>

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
    const int threads = choice > 0 ? choice : int(std::max(1u, std::thread::hardware_concurrency()));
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
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJob = &job;
        FCount = count;
        FChunk = std::max<uint32_t>(1, chunk);
        FNext.store(0);
        FError = nullptr;
        ++FGeneration;
    }
    if (count > FChunk)
        FStart.notify_all();
    TakeChunks();
    std::exception_ptr error;
    {
        // Every chunk is handed out; wait for those still running. A worker that has not yet
        // joined will find no job.
        std::unique_lock<std::mutex> lock(FMutex);
        FDone.wait(lock, [this] { return FActive == 0; });
        FJob = nullptr;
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
