// How many threads the process's computations run on: the processors of its affinity mask and
// cgroup quota, shared by every pool, nested ones included.

#include "WorkerPool.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace {

void WriteFile(const QString &path, const char *text)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(WorkerThreads, CgroupQuotaLimitsTheProcessors)
{
    struct TCase
    {
        const char *Name;
        std::vector<std::pair<const char *, const char *>> Files; // path under the root, text
        const char *SelfCgroup;
        int Processors;
    };
    const std::vector<TCase> cases = {
        {"v2 without a quota", {{"user.slice/cpu.max", "max 100000\n"}}, "0::/user.slice\n", 0},
        {"v2, one and a half processors", {{"job/cpu.max", "150000 100000\n"}}, "0::/job\n", 2},
        {"v2, a parent's quota is tighter",
         {{"batch/cpu.max", "100000 100000\n"}, {"batch/job/cpu.max", "400000 100000\n"}},
         "0::/batch/job\n",
         1},
        {"v2 inside a namespace: the group is the mount's root", {{"cpu.max", "300000 100000\n"}}, "0::/\n", 3},
        {"v1, cpu mounted with cpuacct",
         {{"cpu,cpuacct/docker/abc/cpu.cfs_quota_us", "200000\n"}, {"cpu,cpuacct/docker/abc/cpu.cfs_period_us", "100000\n"}},
         "12:memory:/docker/abc\n4:cpu,cpuacct:/docker/abc\n",
         2},
        {"v1 without a quota (-1)",
         {{"cpu/cpu.cfs_quota_us", "-1\n"}, {"cpu/cpu.cfs_period_us", "100000\n"}},
         "3:cpu:/\n",
         0},
        {"no cgroup file", {}, "", 0},
    };
    for (const TCase &c : cases) {
        QTemporaryDir root;
        for (const auto &[path, text] : c.Files)
            WriteFile(root.filePath(QString::fromLatin1(path)), text);
        EXPECT_EQ(TWorkerPool::CgroupQuota(root.path().toStdString(), c.SelfCgroup), c.Processors) << c.Name;
    }
}

TEST(WorkerThreads, ProcessorsFollowTheAffinityMask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
    // Run under "taskset -c 0" this is 1 on any machine.
    EXPECT_LE(TWorkerPool::Processors(), CPU_COUNT(&set));
    EXPECT_GE(TWorkerPool::Processors(), 1);
    EXPECT_EQ(TWorkerPool::ThreadsFor(0), TWorkerPool::Processors());
}

// The budget of extra threads is shared: what one holds, a nested one does not get.
TEST(WorkerThreads, NestedWorkSharesOneBudget)
{
    const int extra = TWorkerPool::Processors() - 1;
    {
        TExtraThreads outer(1000);
        EXPECT_EQ(outer.Count(), extra);
        TExtraThreads inner(1000);
        EXPECT_EQ(inner.Count(), 0);
    }
    EXPECT_EQ(TExtraThreads(1000).Count(), extra) << "given back";

    // While the budget is held, a pool's run stays on the thread that calls it.
    {
        TExtraThreads all(1000);
        TWorkerPool pool(8);
        std::mutex mutex;
        std::set<std::thread::id> threads;
        pool.Run(64, 1, [&](uint32_t, uint32_t) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
            std::lock_guard<std::mutex> lock(mutex);
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
    }

    // Pools inside the chunks of a pool: never more threads at work than processors.
    TWorkerPool outer(8);
    std::atomic<int> running{0}, most{0};
    outer.Run(16, 1, [&](uint32_t, uint32_t) {
        TWorkerPool inner(8);
        inner.Run(8, 1, [&](uint32_t, uint32_t) {
            const int now = ++running;
            int seen = most.load();
            while (now > seen && !most.compare_exchange_weak(seen, now)) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --running;
        });
    });
    EXPECT_LE(most.load(), TWorkerPool::Processors());
    EXPECT_GE(most.load(), 1);
}
