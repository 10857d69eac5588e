/*
 * Checks switches that are read from environment variables, and the link between one of them, the
 * log switch, and the global debugLogEnabled flag. A switch has to be registered by name before it
 * can be set or found on. Asking for the log switch or setting it also updates the flag, while
 * work on other switches and a plain refresh leave it alone. Flag and environment belong to the
 * whole process, so cleanup() resets both after each test.
 */
#include "platform/MachineId.h"
#include "vrn/plugin/DebugLog.h"
#include "vrn/plugin/IdCheck.h"

#include <QHostInfo>
#include <QtTest>

using Morvanth::Helper::IdCheck;
using Morvanth::Helper::debugLogEnabled;

class IdCheckTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void switchValues_data();
    void switchValues();
    void logSwitchDrivesFlag();
    void otherSwitchLeavesFlag();
    void setSwitch();
    void refreshLeavesFlag();
    void singleton();
    void identityText();
};

void IdCheckTest::cleanup()
{
    delete IdCheck::instance();
    debugLogEnabled = false;
    qunsetenv("ZELK_TEST_LOG");
    qunsetenv("ZELK_TEST_OTHER");
}

void IdCheckTest::switchValues_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("on");
    QTest::newRow("1") << QByteArray("1") << true;
    QTest::newRow("1 and a blank") << QByteArray("1 ") << false;
    QTest::newRow("true") << QByteArray("true") << false;
    QTest::newRow("0") << QByteArray("0") << false;
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("unset") << QByteArray() << false;
    // Just the exact text "1" turns a switch on, so 300 of them do not, nor does "1" with a blank
    // behind it.
    QTest::newRow("long") << QByteArray(300, '1') << false;
}

void IdCheckTest::switchValues()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, on);
    // A null array leaves the variable unset, while the empty but non-null one of the row "empty"
    // sets it to nothing.
    if (!value.isNull())
        qputenv("ZELK_TEST_LOG", value);
    IdCheck check;
    check.registerSwitch("ZELK_TEST_LOG");
    QVERIFY(check.setLogSwitch("ZELK_TEST_LOG"));
    // Checked before the two queries below, because isLogSwitchOn() sets the flag itself and would
    // hide a setLogSwitch() that did not.
    QCOMPARE(bool(debugLogEnabled), on);
    QCOMPARE(check.isSwitchOn("ZELK_TEST_LOG"), on);
    QCOMPARE(check.isLogSwitchOn(), on);
}

void IdCheckTest::logSwitchDrivesFlag()
{
    IdCheck check;
    QVERIFY(!check.isLogSwitchOn());
    debugLogEnabled = true;
    // An unregistered name is accepted as log switch but counts as off, so the flag is cleared.
    QVERIFY(check.setLogSwitch("NOT_REGISTERED"));
    QVERIFY(!debugLogEnabled);
    qputenv("ZELK_TEST_LOG", "1");
    check.registerSwitch("ZELK_TEST_LOG");
    QVERIFY(check.setLogSwitch("ZELK_TEST_LOG"));
    QVERIFY(debugLogEnabled);
    // Puts the flag out of step by hand; the next query brings it back in line with the switch.
    debugLogEnabled = false;
    QVERIFY(check.isLogSwitchOn());
    QVERIFY(debugLogEnabled);
}

void IdCheckTest::otherSwitchLeavesFlag()
{
    qputenv("ZELK_TEST_OTHER", "1");
    IdCheck check;
    check.registerSwitch("ZELK_TEST_LOG");
    check.registerSwitch("ZELK_TEST_OTHER");
    check.setLogSwitch("ZELK_TEST_LOG");
    QVERIFY(check.isSwitchOn("ZELK_TEST_OTHER"));
    QVERIFY(!debugLogEnabled);
    // Now the flag is on while the log switch is off: a query for an unknown name must not correct
    // it either.
    debugLogEnabled = true;
    QVERIFY(!check.isSwitchOn("NOT_REGISTERED"));
    QVERIFY(debugLogEnabled);
}

void IdCheckTest::setSwitch()
{
    IdCheck check;
    QVERIFY(!check.setSwitch("ZELK_TEST_OTHER", true));
    QVERIFY(qgetenv("ZELK_TEST_OTHER").isNull());

    check.registerSwitch("ZELK_TEST_LOG");
    check.registerSwitch("ZELK_TEST_OTHER");
    check.setLogSwitch("ZELK_TEST_LOG");
    QVERIFY(check.setSwitch("ZELK_TEST_OTHER", true));
    QCOMPARE(qgetenv("ZELK_TEST_OTHER"), QByteArray("1"));
    QVERIFY(check.isSwitchOn("ZELK_TEST_OTHER"));
    QVERIFY(!debugLogEnabled);
    QVERIFY(check.setSwitch("ZELK_TEST_LOG", true));
    QVERIFY(debugLogEnabled);
    QVERIFY(check.setSwitch("ZELK_TEST_LOG", false));
    // Switching off writes "0" and does not remove the variable.
    QCOMPARE(qgetenv("ZELK_TEST_LOG"), QByteArray("0"));
    QVERIFY(!debugLogEnabled);
}

void IdCheckTest::refreshLeavesFlag()
{
    IdCheck check;
    check.registerSwitch("ZELK_TEST_LOG");
    check.setLogSwitch("ZELK_TEST_LOG");
    qputenv("ZELK_TEST_LOG", "1");
    // The refresh takes in the new value but leaves the flag off; it follows when the log switch
    // is next asked for.
    check.refreshSwitches();
    QVERIFY(!debugLogEnabled);
    QVERIFY(check.isLogSwitchOn());
    QVERIFY(debugLogEnabled);
}

void IdCheckTest::singleton()
{
    // Holds because cleanup() deleted what earlier tests left.
    QVERIFY(!IdCheck::instance());
    auto* first = new IdCheck;
    QCOMPARE(IdCheck::instance(), first);
    QPointer<IdCheck> watch(first);
    auto* second = new IdCheck;
    QVERIFY(watch.isNull());
    QCOMPARE(IdCheck::instance(), second);
    delete second;
    QVERIFY(!IdCheck::instance());
}

void IdCheckTest::identityText()
{
    IdCheck check;
    // Domain, colon and the machine number in lower-case hexadecimal: 6699 would end the text with
    // ":1a2b". The domain may be empty, which the pattern below allows.
    const QString expected = QHostInfo::localDomainName() + ':' + QString::number(Platform::MachineId::value(), 16);
    QCOMPARE(check.identityText(), expected);
    QVERIFY(QRegularExpression("^[^:]*:[0-9a-f]+$").match(expected).hasMatch());
}

QTEST_GUILESS_MAIN(IdCheckTest)
#include "tst_idcheck.moc"
