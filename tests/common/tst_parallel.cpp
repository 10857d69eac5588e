/*
 * Checks that forEachIndex and ParallelBatch call their function once for each index, and that a
 * batch runs on helper threads while the thread that made it works on. The counting tests hand the
 * work a zeroed array of atomics and compare each element with 1 once the work has returned, been
 * waited for or been destroyed. The thread tests collect kernel thread ids instead and skip where
 * fewer than four cores are allowed. They look at the ids before wait(), since a waiting caller
 * may take indices itself.
 */
#include "common/Parallel.h"
#include "common/ParallelBatch.h"

#include <QtTest>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>

#include <sched.h>
#include <unistd.h>
#include <memory>
#include <thread>

using Morvanth::Common::forEachIndex;
using Morvanth::Common::ParallelBatch;

namespace {

// run() tells only Nested from the rest; TwoThreads is acted on by everyIndexOnce(), which starts
// the second thread itself and passes Alone to both runs.
enum class Caller { Alone, Nested, TwoThreads };

// Calls of each index; every call has returned when forEachIndex does.
class Counts
{
public:
    explicit Counts(std::size_t in_nCount) : m_nCount(in_nCount), m_pCalls(new std::atomic<int>[in_nCount]())
    {
    }

    void run(Caller in_eCaller)
    {
        forEachIndex(m_nCount, [&](std::size_t i) {
            // The inner run passes Alone, so nesting stops one level down: 50 outer indices make
            // 150 inner calls. The flag is atomic because several outer indices may set it at
            // once.
            if (in_eCaller == Caller::Nested) {
                Counts cInner(3);
                cInner.run(Caller::Alone);
                if (!cInner.eachOnce())
                    m_bInnerFailed = true;
            }
            m_pCalls[i].fetch_add(1);
        });
    }

    bool eachOnce() const
    {
        for (std::size_t i = 0; i < m_nCount; ++i)
            if (m_pCalls[i].load() != 1)
                return false;
        return !m_bInnerFailed;
    }

private:
    std::size_t m_nCount;
    std::unique_ptr<std::atomic<int>[]> m_pCalls;
    std::atomic<bool> m_bInnerFailed{false};
};

// The cores the test may run on, as the batches count them.
int allowedCores()
{
    // The fixed-size set holds 1024 cores; on a kernel with a larger mask the call fails and the
    // count comes from hardware_concurrency(), which may be 0.
    cpu_set_t cSet;
    return sched_getaffinity(0, sizeof(cSet), &cSet) == 0 ? CPU_COUNT(&cSet) : int(std::thread::hardware_concurrency());
}

} // namespace

class TestParallel : public QObject
{
    Q_OBJECT

private slots:
    void everyIndexOnce_data();
    void everyIndexOnce();
    void batchBesideCaller_data();
    void batchBesideCaller();
    void batchesShareKeptThreads();
    void oneCallRunsBesideCaller();
};

void TestParallel::everyIndexOnce_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("caller");
    QTest::newRow("none") << 0 << int(Caller::Alone);
    QTest::newRow("one") << 1 << int(Caller::Alone);
    QTest::newRow("two") << 2 << int(Caller::Alone);
    QTest::newRow("many") << 1000 << int(Caller::Alone);
    QTest::newRow("called within a call") << 50 << int(Caller::Nested);
    QTest::newRow("called from two threads at once") << 1000 << int(Caller::TwoThreads);
}

// Repeated, so that calls after the first find threads kept from earlier ones.
void TestParallel::everyIndexOnce()
{
    QFETCH(int, count);
    QFETCH(int, caller);
    for (int nRound = 0; nRound < 20; ++nRound) {
        // Braces, because with parentheses this would declare a function with a parameter named
        // count.
        Counts cFirst{std::size_t(count)};
        Counts cSecond{std::size_t(count)};
        if (Caller(caller) == Caller::TwoThreads) {
            std::thread cOther([&] { cSecond.run(Caller::Alone); });
            cFirst.run(Caller::Alone);
            // Joined before any QVERIFY: a failing one returns from the function, and destroying a
            // thread that is still joinable ends the program.
            cOther.join();
            QVERIFY(cSecond.eachOnce());
        } else {
            cFirst.run(Caller(caller));
        }
        QVERIFY(cFirst.eachOnce());
    }
}

void TestParallel::batchBesideCaller_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<bool>("callerRunsOwn");
    QTest::addColumn<bool>("destroyedUnwaited");
    QTest::newRow("waited") << 500 << false << false;
    QTest::newRow("destroyed without wait") << 500 << false << true;
    QTest::newRow("caller runs its own meanwhile") << 500 << true << false;
    QTest::newRow("one call") << 1 << true << true;
}

// Made, then the calling thread works on (maybe calling forEachIndex itself), then waits.
void TestParallel::batchBesideCaller()
{
    QFETCH(int, count);
    QFETCH(bool, callerRunsOwn);
    QFETCH(bool, destroyedUnwaited);
    for (int nRound = 0; nRound < 20; ++nRound) {
        // Declared outside the block so that the counters outlive the batch, whose calls write to
        // them until wait() or the destructor returns.
        std::unique_ptr<std::atomic<int>[]> pCalls(new std::atomic<int>[std::size_t(count)]());
        {
            ParallelBatch cBatch(std::size_t(count), [&pCalls](std::size_t i) { pCalls[i].fetch_add(1); });
            if (callerRunsOwn) {
                Counts cOwn{100};
                cOwn.run(Caller::Alone);
                QVERIFY(cOwn.eachOnce());
            }
            if (!destroyedUnwaited) {
                cBatch.wait();
                cBatch.wait();
            }
        }
        for (int i = 0; i < count; ++i)
            QCOMPARE(pCalls[std::size_t(i)].load(), 1);
    }
}

// A batch made while an earlier one is not waited for yet gets helper threads too, and no new ones once the
// kept threads are enough for both.
void TestParallel::batchesShareKeptThreads()
{
    if (allowedCores() < 4)
        QSKIP("no helper threads on this machine");
    struct Batch
    {
        std::atomic<int> calls{0};
        std::mutex mutex;
        std::set<pid_t> threads;
        // Declared last and so destroyed first: the batch's calls use the members above through
        // the captured this, also when a failed QVERIFY leaves the test early. For the same reason
        // a Batch must stay where it was started.
        std::unique_ptr<ParallelBatch> batch;

        void start(int in_nCount)
        {
            batch = std::make_unique<ParallelBatch>(std::size_t(in_nCount), [this](std::size_t) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                {
                    std::lock_guard<std::mutex> cLock(mutex);
                    threads.insert(gettid());
                }
                // Counted after the id is stored, so once calls reaches the count every id is in
                // the set and doneByHelpers() can read it without the mutex.
                calls.fetch_add(1);
            });
        }
        // Done by helpers alone: the calling thread takes no index before it waits.
        bool doneByHelpers(int in_nCount)
        {
            const auto cEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (calls.load() < in_nCount && std::chrono::steady_clock::now() < cEnd)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            return calls.load() == in_nCount && !threads.count(gettid());
        }
    };
    std::set<pid_t> cSeen;
    for (int nRound = 0; nRound < 2; ++nRound) {
        Batch cFirst;
        Batch cSecond;
        cFirst.start(100);
        QVERIFY(cFirst.doneByHelpers(100));
        cSecond.start(100);
        QVERIFY(cSecond.doneByHelpers(100));
        cSecond.batch->wait();
        cFirst.batch->wait();
        if (nRound == 1) {
            for (pid_t nThread : cSecond.threads)
                QVERIFY2(cSeen.count(nThread), "a new thread ran the second batch");
        }
        // Lists every thread of the process, idle helpers included, so that round 1 accepts a kept
        // thread which ran nothing in round 0.
        for (const QString& cTask : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            cSeen.insert(pid_t(cTask.toInt()));
    }
}

// A batch of one call is started on a helper while its caller works on.
void TestParallel::oneCallRunsBesideCaller()
{
    if (allowedCores() < 4)
        QSKIP("no helper threads on this machine");
    std::atomic<pid_t> nRunner{0};
    ParallelBatch cBatch(1, [&nRunner](std::size_t) { nRunner = gettid(); });
    // The limit turns a batch that no helper picks up into a failure instead of a hang; 0 marks
    // that no call has run, as thread ids are positive.
    const auto cEnd = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!nRunner.load() && std::chrono::steady_clock::now() < cEnd)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    QVERIFY(nRunner.load() != 0);
    QVERIFY(nRunner.load() != gettid());
    cBatch.wait();
}

QTEST_MAIN(TestParallel)
#include "tst_parallel.moc"
