/*
 * Checks the process list, process groups and environment helpers on Linux. The parser is fed
 * fixed texts in the form of /proc/<pid>/stat, while the snapshot tests look up processes whose
 * ids, parents and groups are known from system calls or from a shell started here. That shell and
 * its background child are then ended through their group. The environment tests change one
 * variable of this process and remove it again before comparing.
 */
#include "ProcessProbe.h"
#include "platform/GroupProcess.h"
#include "platform/ProcessEnvironment.h"
#include "platform/ProcessTree.h"
#include "platform/linux/ProcStat.h"
#include "TestSupport.h"

#include <QtTest>

#include <unistd.h>

using Platform::ProcessTree;

class tst_ProcessTree : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void procStat_data();
    void procStat();
    void snapshotListsThisProcess();
    void groupProcessLeadsItsGroup();
    void terminateRefusesReservedIds();
    void systemEnvironment();
    void searchPath_data();
    void searchPath();

private:
    static const ProcessTree::Entry* find(const std::vector<ProcessTree::Entry>& in_cEntries, qint64 in_nId);
};

// Returns a pointer into the given vector, or null when the id is absent. The vector must outlive
// the pointer, so callers keep the snapshot in a variable.
const ProcessTree::Entry* tst_ProcessTree::find(const std::vector<ProcessTree::Entry>& in_cEntries, qint64 in_nId)
{
    for (const auto& entry : in_cEntries) {
        if (entry.id == in_nId)
            return &entry;
    }
    return nullptr;
}

void tst_ProcessTree::initTestCase()
{
    // When this fails, QtTest runs none of the test functions.
    QVERIFY(ProcessProbe::adoptOrphans());
}

void tst_ProcessTree::procStat_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<qint64>("parent");
    QTest::addColumn<qint64>("group");
    QTest::addColumn<quint64>("startTime");

    // Continues a stat line from field 9 on. Counting from there, 373102 is field 22, the start
    // time that the rows expect.
    const QByteArray tail(" 4194304 100 0 0 0 0 0 0 0 20 0 1 0 373102 3129344 382 18446744073709551615 0\n");
    QTest::newRow("plain") << "123 (sleep) S 45 67 67 0 -1" + tail << true << 123LL << 45LL << 67LL << 373102ULL;
    // The name is "a) b (c)" and ends at the last closing parenthesis. Stopping at the first one
    // would take b for the state and shift the fields after it.
    QTest::newRow("name with blanks and parentheses")
        << "124 (a) b (c)) R 1 124 124 0 -1" + tail << true << 124LL << 1LL << 124LL << 373102ULL;
    QTest::newRow("empty name") << "9 () S 2 9 9 0 -1" + tail << true << 9LL << 2LL << 9LL << 373102ULL;
    // The line ends at field 9, before the start time, and a partly filled entry does not count as
    // success.
    QTest::newRow("fields missing") << QByteArray("5 (x) S 1 2 2 0 -1 4194304\n") << false << 0LL << 0LL << 0LL
                                    << 0ULL;
    QTest::newRow("no name") << "5 S 1 2 2 0 -1" + tail << false << 0LL << 0LL << 0LL << 0ULL;
    QTest::newRow("id not a number") << "x5 (x) S 1 2 2 0 -1" + tail << false << 0LL << 0LL << 0LL << 0ULL;
    QTest::newRow("parent not a number") << "5 (x) S p 2 2 0 -1" + tail << false << 0LL << 0LL << 0LL << 0ULL;
    QTest::newRow("empty") << QByteArray() << false << 0LL << 0LL << 0LL << 0ULL;
}

void tst_ProcessTree::procStat()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, ok);
    ProcessTree::Entry entry;
    QCOMPARE(Platform::ProcStat::parse(text, entry), ok);
    // The zeros in the failing rows are fillers and are not compared.
    if (!ok)
        return;
    QTEST(entry.id, "id");
    QTEST(entry.parent, "parent");
    QTEST(entry.group, "group");
    QTEST(entry.startTime, "startTime");
}

void tst_ProcessTree::snapshotListsThisProcess()
{
    const auto entries = ProcessTree::snapshot();
    const ProcessTree::Entry* self = find(entries, ::getpid());
    QVERIFY(self);
    QCOMPARE(self->parent, qint64(::getppid()));
    QCOMPARE(self->group, qint64(::getpgrp()));
    // A process that was its own parent would make a walk up the parents endless.
    for (const auto& entry : entries)
        QVERIFY(entry.parent != entry.id);
}

void tst_ProcessTree::groupProcessLeadsItsGroup()
{
    Platform::GroupProcess process;
    // The shell starts sleep in the background, prints its id and waits, so both processes are
    // still alive when the snapshot is taken.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 30 & echo $!; wait")});
    QVERIFY(process.waitForStarted(TestSupport::scaledTime(5000)));
    QVERIFY(process.waitForReadyRead(TestSupport::scaledTime(5000)));
    const qint64 program = process.processId();
    const qint64 grandchild = process.readLine().trimmed().toLongLong();
    // Text that is not a number converts to 0, which this also catches.
    QVERIFY(grandchild > 1);

    const auto entries = ProcessTree::snapshot();
    const ProcessTree::Entry* leader = find(entries, program);
    const ProcessTree::Entry* sleeper = find(entries, grandchild);
    QVERIFY(leader && sleeper);
    QCOMPARE(leader->group, program);
    // If the shell shared the group of this test, terminateGroup below would end the test as well.
    QVERIFY(leader->group != qint64(::getpgrp()));
    QCOMPARE(sleeper->parent, program);
    QCOMPARE(sleeper->group, program);
    // Start times are counted in clock ticks, so two processes started in quick succession can
    // have equal ones.
    QVERIFY(sleeper->startTime >= leader->startTime);

    QVERIFY(ProcessTree::terminateGroup(program));
    QVERIFY(process.waitForFinished(TestSupport::scaledTime(5000)));
    // Qt reports a program ended by a signal as CrashExit.
    QCOMPARE(process.exitStatus(), QProcess::CrashExit);
    QVERIFY(ProcessProbe::waitEnded(grandchild));
    // Both members have to be gone first, hence the two waits above: a group without members
    // cannot be signalled.
    QVERIFY(!ProcessTree::terminateGroup(program));
}

void tst_ProcessTree::terminateRefusesReservedIds()
{
    // For kill(), 0 means the caller's own group and -1 every process it may signal, which is what
    // negating a group id of 1 would give.
    for (qint64 id : {-5LL, 0LL, 1LL}) {
        QVERIFY(!ProcessTree::terminate(id));
        QVERIFY(!ProcessTree::terminateGroup(id));
    }
}

void tst_ProcessTree::systemEnvironment()
{
    // The value has an equals sign and a letter outside ASCII: the text must keep both.
    const QString text = QString::fromUtf8("ZELK_PT_VALUE=a=b \xc3\xa9");
    qputenv("ZELK_PT_VALUE", QByteArray("a=b \xc3\xa9"));
    const QStringList texts = Platform::ProcessEnvironment::system();
    // Counted while the variable is still set, so that both lists include it. It is unset before
    // the comparisons, because a failing one leaves the function at once.
    const int count = QProcessEnvironment::systemEnvironment().keys().size();
    qunsetenv("ZELK_PT_VALUE");
    QCOMPARE(texts.count(text), 1);
    QCOMPARE(texts.size(), count);
}

void tst_ProcessTree::searchPath_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isPath");
    QTest::newRow("PATH") << "PATH=/usr/bin" << true;
    QTest::newRow("empty value") << "PATH=" << true;
    QTest::newRow("without '='") << "PATH" << true;
    QTest::newRow("longer name") << "PATHEXT=.x" << false;
    QTest::newRow("other case") << "Path=/usr/bin" << false;
    QTest::newRow("name ends in PATH") << "LD_LIBRARY_PATH=/lib" << false;
}

void tst_ProcessTree::searchPath()
{
    QFETCH(QString, text);
    QTEST(Platform::ProcessEnvironment::isSearchPathText(text), "isPath");
    // The result is the same for each row: it does not depend on the text under test.
    QCOMPARE(Platform::ProcessEnvironment::commandSearchPath(), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
}

QTEST_GUILESS_MAIN(tst_ProcessTree)
#include "tst_processtree.moc"
