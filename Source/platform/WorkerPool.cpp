#include "WorkerPool.h"

TWorkerPool::TWorkerPool(int threads)
{
    for (int part = 1; part < threads; ++part)
        FWorkers.emplace_back(&TWorkerPool::Work, this, part);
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

void TWorkerPool::Run(const std::function<void(int)> &job)
{
    {
        std::lock_guard<std::mutex> lock(FMutex);
        FJob = &job;
        FPending = int(FWorkers.size());
        FError = nullptr;
        ++FGeneration;
    }
    FStart.notify_all();
    std::exception_ptr own;
    try {
        job(0);
    } catch (...) {
        own = std::current_exception();
    }
    std::unique_lock<std::mutex> lock(FMutex);
    FDone.wait(lock, [this] { return FPending == 0; });
    FJob = nullptr;
    if (own)
        std::rethrow_exception(own);
    if (FError)
        std::rethrow_exception(FError);
}

void TWorkerPool::Work(int part)
{
    uint64_t seen = 0;
    for (;;) {
        const std::function<void(int)> *job = nullptr;
        {
            std::unique_lock<std::mutex> lock(FMutex);
            FStart.wait(lock, [&] { return FStop || FGeneration != seen; });
            if (FStop)
                return;
            seen = FGeneration;
            job = FJob;
        }
        std::exception_ptr error;
        try {
            (*job)(part);
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard<std::mutex> lock(FMutex);
            if (error && !FError)
                FError = error;
            if (--FPending == 0)
                FDone.notify_one();
        }
    }
}
