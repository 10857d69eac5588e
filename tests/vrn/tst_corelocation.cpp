/*
 * Checks CoreLocation as a plain value: what the constructor sets and leaves at the defaults, that
 * reset restores those defaults, and that a copy keeps its values when the original is reset.
 */
#include "vrn/debugger/CoreLocation.h"

#include <QtTest>

using Morvanth::Vrn::Debugger::CoreLocation;

namespace {

// True if the record is as a default-made one: numbers that may be unset are -1, and callSite is
// true, not false. A field added to CoreLocation has to be added here too, or reset goes unchecked
// for it.
bool isEmpty(const CoreLocation& in_cLocation)
{
    return in_cLocation.core.empty() && in_cLocation.address == 0 && in_cLocation.file.isEmpty()
           && in_cLocation.detail.isEmpty() && in_cLocation.label.isEmpty() && in_cLocation.line == -1
           && in_cLocation.frame == -1 && in_cLocation.callSite;
}

} // namespace

// The location record: made from a core and an address (the caller's name is left as it was), copied, reset.
class TestCoreLocation : public QObject
{
    Q_OBJECT

private slots:
    void record_data();
    void record();
};

void TestCoreLocation::record_data()
{
    QTest::addColumn<QString>("core");
    QTest::addColumn<quint64>("address");
    QTest::newRow("core and address") << "cpu0" << quint64(0x1234);
    // The top bit is set, so cutting the address to 32 bits would show.
    QTest::newRow("64-bit address") << "cpu1" << quint64(0xfedcba9876543210ull);
    QTest::newRow("empty") << "" << quint64(0);
}

void TestCoreLocation::record()
{
    QFETCH(QString, core);
    QFETCH(quint64, address);
    const std::string cName = core.toStdString();
    CoreLocation cLocation(cName, address);
    QCOMPARE(QString::fromStdString(cName), core);
    QCOMPARE(QString::fromStdString(cLocation.core), core);
    // The same from a temporary string, which takes part as an rvalue.
    QCOMPARE(CoreLocation(core.toStdString(), address).core, cName);
    QCOMPARE(cLocation.address, address);
    QCOMPARE(cLocation.line, -1);
    QCOMPARE(cLocation.frame, -1);
    QVERIFY(cLocation.callSite);
    QVERIFY(cLocation.file.isEmpty() && cLocation.detail.isEmpty() && cLocation.label.isEmpty());

    // These six fields get values other than their defaults; otherwise the check after reset would
    // pass even if reset skipped one.
    cLocation.file = QStringLiteral("/src/a.c");
    cLocation.detail = QStringLiteral("detail");
    cLocation.label = QStringLiteral("label");
    cLocation.line = 7;
    cLocation.frame = 2;
    cLocation.callSite = false;
    // Taken before the reset, to show that the two records share nothing.
    CoreLocation cCopy = cLocation;
    cLocation.reset();
    QVERIFY(isEmpty(cLocation));
    QVERIFY(isEmpty(CoreLocation()));
    QCOMPARE(QString::fromStdString(cCopy.core), core);
    QCOMPARE(cCopy.address, address);
    QCOMPARE(cCopy.file, QStringLiteral("/src/a.c"));
    QCOMPARE(cCopy.detail, QStringLiteral("detail"));
    QCOMPARE(cCopy.label, QStringLiteral("label"));
    QCOMPARE(cCopy.line, 7);
    QCOMPARE(cCopy.frame, 2);
    QVERIFY(!cCopy.callSite);
}

QTEST_APPLESS_MAIN(TestCoreLocation)

#include "tst_corelocation.moc"
