#include "common/Parallel.h"

#include <QtTest>

#include <mutex>
#include <set>

#include <sched.h>
#include <unistd.h>

using Morvanth::Common::forEachIndex;

// A process allowed on fewer cores than the machine has (an affinity mask, a CPU set) gets helper threads for
// the cores it may use: on one core none, so that a background batch leaves that core to the GUI thread.
class TestParallelCores : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void oneAllowedCoreRunsOnCaller();
};

// Before the first batch: the allowed cores are counted once.
void TestParallelCores::initTestCase()
{
    cpu_set_t cSet;
    QCOMPARE(sched_getaffinity(0, sizeof(cSet), &cSet), 0);
    int nFirst = 0;
    while (!CPU_ISSET(nFirst, &cSet))
        ++nFirst;
    CPU_ZERO(&cSet);
    CPU_SET(nFirst, &cSet);
    QCOMPARE(sched_setaffinity(0, sizeof(cSet), &cSet), 0);
}

void TestParallelCores::oneAllowedCoreRunsOnCaller()
{
    std::mutex cMutex;
    std::set<pid_t> cThreads;
    int nCalls = 0;
    forEachIndex(200, [&](std::size_t) {
        const std::lock_guard<std::mutex> cLock(cMutex);
        cThreads.insert(gettid());
        ++nCalls;
    });
    QCOMPARE(nCalls, 200);
    QCOMPARE(cThreads, std::set<pid_t>{gettid()});
}

QTEST_MAIN(TestParallelCores)
#include "tst_parallelcores.moc"
