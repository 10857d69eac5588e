/*
 * Drives the address and the data breakpoint dialog through their child widgets and checks three
 * things: the addresses the getters return, whether OK is enabled, and the exact words of the
 * reason label. The table-driven tests put text straight into the fields and read the getters
 * without running a dialog loop, while the last test runs exec() with its answers queued
 * beforehand. Widgets are found by object name, so those names and the message texts are part of
 * what is checked. Each table row builds new dialogs, so nothing carries over from one row to the
 * next.
 */
#include "debugger/dialogs/AddressBreakpointDialog.h"
#include "debugger/dialogs/DataBreakpointDialog.h"

#include "DialogAnswerer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace Morvanth::Debugger;

namespace {

// A missing field ends the whole program through qFatal, so callers can use the returned pointer
// without a check.
QLineEdit* field(QDialog& in_cDialog, const char* in_pName)
{
    auto pField = in_cDialog.findChild<QLineEdit*>(in_pName);
    if (!pField)
        qFatal("no field %s", in_pName);
    return pField;
}

// Expects a button box named buttonBox that has an OK button.
QPushButton* okButton(QDialog& in_cDialog)
{
    return in_cDialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

// An empty result means the dialog has no objection; the tests compare it together with the OK
// state, so neither can change without the other.
QString reason(QDialog& in_cDialog)
{
    auto pLabel = in_cDialog.findChild<QLabel*>("label_reason");
    if (!pLabel)
        qFatal("no reason label");
    return pLabel->text();
}

} // namespace

// Qt Test runs the private slots in order and takes the rows for name() from name_data(), so a new
// test must be declared here and keep that naming.
class TestBreakpointDialogs : public QObject
{
    Q_OBJECT

private slots:
    void addressTexts_data();
    void addressTexts();
    void rangeRefused_data();
    void rangeRefused();
    void rangeClamping_data();
    void rangeClamping();
    void presets();
    void cores_data();
    void cores();
    void enteredByTheUser();
};

// The value column holds what the getter returns even when the text is refused, which is 0 in the
// refused rows. The problem column leaves out the field's name, because the test puts "Address",
// "Start" or "Last" before it.
void TestBreakpointDialogs::addressTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("value");
    QTest::addColumn<QString>("problem"); // "" when the text is an address

    // The message quotes the text as it was entered, so each refused row fills in its own.
    const QString cNoAddress = QStringLiteral("\"%1\" is no address: write 0x and hexadecimal digits, or decimal digits.");
    QTest::newRow("upper-case X") << "0X1F" << quint64(31) << "";
    QTest::newRow("no x: decimal") << "1000" << quint64(1000) << "";
    // A bare x is enough to make the digits hexadecimal: "x1000" reads as 4096, while "1000" in
    // the row above stays one thousand.
    QTest::newRow("x alone as prefix") << "x1000" << quint64(0x1000) << "";
    QTest::newRow("blanks around") << " 0x20 " << quint64(0x20) << "";
    // Sixteen F digits are 2^64 - 1, the same number as 18446744073709551615 in the next row. One
    // more, in either notation, is 2^64 and must be refused as too large instead of wrapping to 0.
    QTest::newRow("largest, hexadecimal") << "0xFFFFFFFFFFFFFFFF" << ~quint64(0) << "";
    QTest::newRow("largest, decimal") << "18446744073709551615" << ~quint64(0) << "";
    // The prefix counts only at the start. Reading just the part after the x would give 0x1000 for
    // a text that is no address.
    QTest::newRow("text before the x") << "12x1000" << quint64(0) << cNoAddress.arg("12x1000");
    QTest::newRow("empty") << "" << quint64(0) << "is empty: enter an address.";
    QTest::newRow("0x alone") << "0x" << quint64(0) << cNoAddress.arg("0x");
    QTest::newRow("past 64 bits, hexadecimal") << "0x10000000000000000" << quint64(0)
                                               << "\"0x10000000000000000\" does not fit in 64 bits.";
    QTest::newRow("past 64 bits, decimal") << "18446744073709551616" << quint64(0)
                                           << "\"18446744073709551616\" does not fit in 64 bits.";
    QTest::newRow("no hexadecimal digits") << "0xzz" << quint64(0) << cNoAddress.arg("0xzz");
    // Without a prefix the text is decimal, so the f makes it invalid; the dialog does not guess
    // that hexadecimal was meant.
    QTest::newRow("hexadecimal digits without x") << "1f" << quint64(0) << cNoAddress.arg("1f");
    QTest::newRow("negative") << "-5" << quint64(0) << cNoAddress.arg("-5");
    QTest::newRow("a name") << "main" << quint64(0) << cNoAddress.arg("main");
}

// Every address field reads the same way; a text that is no address keeps OK off and says why.
void TestBreakpointDialogs::addressTexts()
{
    QFETCH(QString, text);
    QFETCH(quint64, value);
    QFETCH(QString, problem);

    AddressBreakpointDialog cAddress(nullptr);
    field(cAddress, "lineEdit_address")->setText(text);
    QCOMPARE(cAddress.address(), value);
    QCOMPARE(okButton(cAddress)->isEnabled(), problem.isEmpty());
    QCOMPARE(reason(cAddress), problem.isEmpty() ? QString() : QStringLiteral("Address ") + problem);

    DataBreakpointDialog cData(nullptr);
    // With the same text in both fields a valid entry is a range of one address, which is allowed.
    // With an invalid text both fields are wrong, and Start is the one reported first.
    field(cData, "lineEdit_start")->setText(text);
    field(cData, "lineEdit_end")->setText(text);
    QCOMPARE(cData.startAddress(), value);
    QCOMPARE(cData.lastAddress(), value);
    QCOMPARE(okButton(cData)->isEnabled(), problem.isEmpty());
    QCOMPARE(reason(cData), problem.isEmpty() ? QString() : QStringLiteral("Start ") + problem);
    // A valid start lets the fault of the last address come through. For the valid rows 0 is never
    // above the last address, so the order check stays quiet as well.
    field(cData, "lineEdit_start")->setText("0");
    QCOMPARE(reason(cData), problem.isEmpty() ? QString() : QStringLiteral("Last ") + problem);
}

// Here the problem column holds the whole label text. In rows with 0 for both min and max no
// bounds apply, so 0x20000000 is accepted although it lies far above the max.
void TestBreakpointDialogs::rangeRefused_data()
{
    QTest::addColumn<quint64>("min");
    QTest::addColumn<quint64>("max");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("problem");

    QTest::newRow("the walk's 0xzz") << quint64(0) << quint64(0) << "0xzz" << "0x20000000"
                                     << "Start \"0xzz\" is no address: write 0x and hexadecimal digits, or decimal digits.";
    QTest::newRow("start after last") << quint64(0) << quint64(0) << "0x20000010" << "0x20000000"
                                      << "Start 0x20000010 lies after Last 0x20000000.";
    // 536870912 is 0x20000000 in decimal, so start equals last. The order check must therefore
    // refuse only a start that is greater.
    QTest::newRow("one address") << quint64(0) << quint64(0) << "0x20000000" << "536870912" << "";
    QTest::newRow("in order") << quint64(0) << quint64(0) << "0x20000000" << "0x20000013" << "";
    // 0x80 to 0x400 overlaps 0x100 to 0x1ff, so the ends can be moved to the bounds and the entry
    // is accepted. The next two rows have no address in common with the bounds and are refused.
    QTest::newRow("range: clamped into order") << quint64(0x100) << quint64(0x1ff) << "0x80" << "0x400" << "";
    QTest::newRow("range: below it") << quint64(0x100) << quint64(0x1ff) << "0x80" << "0x90"
                                     << "The range lies outside 0x100 to 0x1ff.";
    QTest::newRow("range: above it") << quint64(0x100) << quint64(0x1ff) << "0x300" << "0x400"
                                     << "The range lies outside 0x100 to 0x1ff.";
    // Both addresses lie inside the bounds, so the order is what is wrong and the message must
    // name that, not the bounds.
    QTest::newRow("range: start after last") << quint64(0x100) << quint64(0x1ff) << "0x180" << "0x120"
                                             << "Start 0x180 lies after Last 0x120.";
}

// A data range is refused with its reason while it is no range the breakpoint could cover.
void TestBreakpointDialogs::rangeRefused()
{
    QFETCH(quint64, min);
    QFETCH(quint64, max);
    QFETCH(QString, start);
    QFETCH(QString, last);
    QFETCH(QString, problem);

    DataBreakpointDialog cDialog(nullptr);
    // The bounds are set before the texts, so each text is judged against them as it arrives.
    cDialog.setRange(min, max, 8);
    field(cDialog, "lineEdit_start")->setText(start);
    field(cDialog, "lineEdit_end")->setText(last);
    QCOMPARE(okButton(cDialog)->isEnabled(), problem.isEmpty());
    QCOMPARE(reason(cDialog), problem);
}

// These are the values the getters return whether or not OK would accept the entry. Start is only
// ever raised to min and last only ever lowered to max; neither moves the other way.
void TestBreakpointDialogs::rangeClamping_data()
{
    QTest::addColumn<quint64>("min");
    QTest::addColumn<quint64>("max");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("last");
    QTest::addColumn<quint64>("startValue");
    QTest::addColumn<quint64>("lastValue");

    QTest::newRow("both outside: raised and lowered")
        << quint64(0x100) << quint64(0x1ff) << "0x80" << "0x400" << quint64(0x100) << quint64(0x1ff);
    QTest::newRow("inside: unchanged")
        << quint64(0x100) << quint64(0x1ff) << "0x120" << "0x1f0" << quint64(0x120) << quint64(0x1f0);
    QTest::newRow("on the bounds") << quint64(0x100) << quint64(0x1ff) << "256" << "0x1ff" << quint64(0x100)
                                   << quint64(0x1ff);
    // 0x300 is not below min and 0x80 is not above max, so neither moves. Clamping each end to
    // both bounds would give 0x1ff and 0x100 instead.
    QTest::newRow("start above the range, last below it: unchanged")
        << quint64(0x100) << quint64(0x1ff) << "0x300" << "0x80" << quint64(0x300) << quint64(0x80);
    QTest::newRow("inverted pair: unchanged")
        << quint64(0x100) << quint64(0x1ff) << "0x180" << "0x120" << quint64(0x180) << quint64(0x120);
    // Both texts read as 0. Start is then raised from 0 to 0x100, while last stays 0 because it is
    // already below max.
    QTest::newRow("unreadable text: raised to the minimum")
        << quint64(0x100) << quint64(0x1ff) << "start" << "0x" << quint64(0x100) << quint64(0);
    // Bounds count only when min is less than max. Equal bounds, like the inverted ones in the
    // next row, switch the clamping off.
    QTest::newRow("one-address range: nothing clamped")
        << quint64(0x100) << quint64(0x100) << "0x80" << "0x400" << quint64(0x80) << quint64(0x400);
    QTest::newRow("inverted range: nothing clamped")
        << quint64(0x1ff) << quint64(0x100) << "0x80" << "0x400" << quint64(0x80) << quint64(0x400);
    // The widest bounds must leave both extreme addresses as they are, without overflow in the
    // comparison.
    QTest::newRow("whole 64-bit range") << quint64(0) << ~quint64(0) << "0x0" << "0xffffffffffffffff" << quint64(0)
                                        << ~quint64(0);
}

void TestBreakpointDialogs::rangeClamping()
{
    QFETCH(quint64, min);
    QFETCH(quint64, max);
    QFETCH(QString, start);
    QFETCH(QString, last);
    QFETCH(quint64, startValue);
    QFETCH(quint64, lastValue);

    DataBreakpointDialog cDialog(nullptr);
    cDialog.setRange(min, max, 8);
    field(cDialog, "lineEdit_start")->setText(start);
    field(cDialog, "lineEdit_end")->setText(last);
    QCOMPARE(cDialog.startAddress(), startValue);
    QCOMPARE(cDialog.lastAddress(), lastValue);
}

void TestBreakpointDialogs::presets()
{
    AddressBreakpointDialog cAddress(nullptr);
    QCOMPARE(cAddress.windowTitle(), QStringLiteral("Address Breakpoint"));
    QCOMPARE(cAddress.objectName(), QStringLiteral("Morvanth__Debugger__AddressBreakpointDialog"));
    QLineEdit* pAddress = field(cAddress, "lineEdit_address");
    QCOMPARE(pAddress->placeholderText(), QStringLiteral("eg. 0x00000000"));
    // The second argument is the least number of hexadecimal digits: 0x1234 is padded to eight.
    // The placeholder is rewritten in the same form.
    cAddress.setAddress(0x1234, 8);
    QCOMPARE(pAddress->text(), QStringLiteral("0x00001234"));
    QCOMPARE(pAddress->placeholderText(), QStringLiteral("e.g. 0x00001234"));
    QCOMPARE(cAddress.address(), quint64(0x1234));
    // Twelve digits with a width of 4 show that the width pads but never cuts, and that the digits
    // are written in lower case.
    cAddress.setAddress(0xABCDEF012345ull, 4);
    QCOMPARE(pAddress->text(), QStringLiteral("0xabcdef012345"));

    DataBreakpointDialog cData(nullptr);
    QCOMPARE(cData.windowTitle(), QStringLiteral("Data Breakpoint"));
    QCOMPARE(cData.objectName(), QStringLiteral("Morvanth__Debugger__DataBreakpointDialog"));
    QLineEdit* pStart = field(cData, "lineEdit_start");
    QLineEdit* pLast = field(cData, "lineEdit_end");
    QCOMPARE(pStart->placeholderText(), QStringLiteral("0x00000000"));
    // Unlike setAddress(), these two setters write the address without leading zeros.
    cData.setStartAddress(0x1234);
    cData.setLastAddress(0xFFFFFFFFFFull);
    QCOMPARE(pStart->text(), QStringLiteral("0x1234"));
    QCOMPARE(pLast->text(), QStringLiteral("0xffffffffff"));
    // Setting the bounds rewrites the placeholders but leaves the entered texts alone. The
    // clamping shows only in the getter: the field still holds 0xffffffffff while lastAddress()
    // gives 0x1ff.
    cData.setRange(0x100, 0x1ff, 8);
    QCOMPARE(pStart->placeholderText(), QStringLiteral("e.g. 0x00000100"));
    QCOMPARE(pLast->placeholderText(), QStringLiteral("e.g. 0x000001ff"));
    QCOMPARE(pStart->text(), QStringLiteral("0x1234"));
    QCOMPARE(cData.lastAddress(), quint64(0x1ff));
    // Neither trigger is on until setTrigger() is called, and each call sets both, so the second
    // one also switches read off again.
    QVERIFY(!cData.isRead() && !cData.isWrite());
    cData.setTrigger(true, false);
    QVERIFY(cData.isRead() && !cData.isWrite());
    cData.setTrigger(false, true);
    QVERIFY(!cData.isRead() && cData.isWrite());
}

// The listed column holds the combo box items joined by blanks, so core names in these rows must
// not contain a blank themselves.
void TestBreakpointDialogs::cores_data()
{
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second"); // a second call; empty: none
    QTest::addColumn<QString>("current");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("listed");
    QTest::addColumn<QString>("coreName");

    // With no cores the core name is empty although a current core was passed in.
    QTest::newRow("no cores: row hidden") << QStringList() << QStringList() << "cpu0" << false << "" << "";
    QTest::newRow("current selected") << QStringList{"cpu0", "cpu1"} << QStringList() << "cpu1" << true
                                      << "cpu0 cpu1" << "cpu1";
    QTest::newRow("current not listed: the first") << QStringList{"cpu0", "cpu1"} << QStringList() << "cpu9"
                                                   << true << "cpu0 cpu1" << "cpu0";
    QTest::newRow("names compare exactly") << QStringList{"cpu0", "CPU1"} << QStringList() << "cpu1" << true
                                           << "cpu0 CPU1" << "cpu0";
    // A second call adds to the list instead of replacing it, and the current core is still the
    // one returned.
    QTest::newRow("called twice: listed twice") << QStringList{"cpu0", "cpu1"} << QStringList{"cpu0", "cpu1"}
                                                << "cpu1" << true << "cpu0 cpu1 cpu0 cpu1" << "cpu1";
    // The name travels as UTF-8 in a std::string and back, so a conversion through another
    // encoding would change the accented letter.
    QTest::newRow("UTF-8 name") << QStringList{"kern\u00e9l"} << QStringList() << "kern\u00e9l" << true
                                << "kern\u00e9l" << "kern\u00e9l";
}

void TestBreakpointDialogs::cores()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, current);
    QFETCH(bool, shown);
    QFETCH(QString, listed);
    QFETCH(QString, coreName);

    auto names = [](const QStringList& in_cNames) {
        std::vector<std::string> cNames;
        for (const QString& cName : in_cNames)
            cNames.push_back(cName.toStdString());
        return cNames;
    };
    // One check serves both dialogs: how to set the cores and how to read the name are passed in
    // as callables.
    auto check = [&](QDialog& in_cDialog, auto in_fSet, auto in_fCoreName) {
        // isVisible() is true only when the parent window is visible too, so without show() the
        // rows that expect a visible list would fail.
        in_cDialog.show();
        in_fSet(names(first));
        if (!second.isEmpty())
            in_fSet(names(second));
        auto pList = in_cDialog.findChild<QComboBox*>("comboBox_coreList");
        auto pLabel = in_cDialog.findChild<QLabel*>("label_coreName");
        // A failed QVERIFY or QCOMPARE returns from this lambda only; the failure is recorded, but
        // the caller goes on to the next dialog.
        QVERIFY(pList && pLabel);
        QStringList cItems;
        for (int i = 0; i < pList->count(); ++i)
            cItems << pList->itemText(i);
        QCOMPARE(cItems.join(' '), listed);
        QCOMPARE(pList->isVisible(), shown);
        QCOMPARE(pLabel->isVisible(), shown);
        QCOMPARE(QString::fromStdString(in_fCoreName()), coreName);
    };
    const std::string cCurrent = current.toStdString();
    AddressBreakpointDialog cAddress(nullptr);
    check(
        cAddress, [&](const std::vector<std::string>& in_cNames) { cAddress.setCores(in_cNames, cCurrent); },
        [&] { return cAddress.coreName(); });
    DataBreakpointDialog cData(nullptr);
    check(
        cData, [&](const std::vector<std::string>& in_cNames) { cData.setCores(in_cNames, cCurrent); },
        [&] { return cData.coreName(); });
}

// What the user types and picks inside the dialog's loop is what the caller reads after OK; OK is
// enabled only while the fields hold an entry that can be taken.
void TestBreakpointDialogs::enteredByTheUser()
{
    DataBreakpointDialog cDialog(nullptr);
    cDialog.setTrigger(true, true);
    cDialog.setCores({"cpu0", "cpu1"}, "cpu0");
    cDialog.setRange(0x20000000, 0x2000ffff, 8);
    // The answers are queued before the first exec(), because exec() does not return until its
    // dialog is closed. Their order follows the three exec() calls below: data dialog, address
    // dialog, address dialog again.
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([](QWidget* in_pDialog) {
        QPushButton* pOk = in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        auto pStart = in_pDialog->findChild<QLineEdit*>("lineEdit_start");
        // Both fields are still empty, and an empty address is refused.
        QVERIFY(!pOk->isEnabled());
        QTest::keyClicks(pStart, "0xzz");
        QTest::keyClicks(in_pDialog->findChild<QLineEdit*>("lineEdit_end"), "0x20000013");
        QVERIFY(!pOk->isEnabled());
        // Return must not close the dialog while OK is disabled, or an unreadable address would be
        // accepted.
        QTest::keyClick(pStart, Qt::Key_Return);
        QVERIFY(in_pDialog->isVisible());
        pStart->clear();
        // This start lies below the minimum 0x20000000, but the range up to 0x20000013 reaches
        // into the bounds. OK comes on, and the start is later read back as 0x20000000.
        QTest::keyClicks(pStart, "0x1fff0000");
        QVERIFY(pOk->isEnabled());
        // Both triggers were set beforehand, so this click switches read off and leaves write on.
        in_pDialog->findChild<QCheckBox*>("checkBox_read")->click();
        in_pDialog->findChild<QComboBox*>("comboBox_coreList")->setCurrentIndex(1);
        pOk->click();
    }).withText("Data Breakpoint");
    cDialogs.run([](QWidget* in_pDialog) {
        auto pAddress = in_pDialog->findChild<QLineEdit*>("lineEdit_address");
        QPushButton* pOk = in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
        // This dialog opens with the preset 0x400, so it can be accepted before anything is typed.
        QVERIFY(pOk->isEnabled());
        pAddress->clear();
        QTest::keyClicks(pAddress, "not a number");
        QVERIFY(!pOk->isEnabled());
        QCOMPARE(in_pDialog->findChild<QLabel*>("label_reason")->text(),
                 QStringLiteral("Address \"not a number\" is no address: write 0x and hexadecimal digits, or "
                                "decimal digits."));
        QTest::keyClick(pAddress, Qt::Key_Return);
        QVERIFY(in_pDialog->isVisible());
        pAddress->clear();
        // Return closes the dialog this time, since the text reads as 0x1f0.
        QTest::keyClicks(pAddress, "x1F0");
        QTest::keyClick(pAddress, Qt::Key_Return);
    }).withText("Address Breakpoint");
    cDialogs.run([](QWidget* in_pDialog) {
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel)->click();
    });

    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QCOMPARE(cDialog.startAddress(), quint64(0x20000000));
    QCOMPARE(cDialog.lastAddress(), quint64(0x20000013));
    QVERIFY(!cDialog.isRead() && cDialog.isWrite());
    QCOMPARE(cDialog.coreName(), std::string("cpu1"));

    AddressBreakpointDialog cAddress(nullptr);
    cAddress.setAddress(0x400, 8);
    QCOMPARE(cAddress.exec(), int(QDialog::Accepted));
    QCOMPARE(cAddress.address(), quint64(0x1f0));
    // setCores() was never called on this dialog, so there is no core to name.
    QCOMPARE(cAddress.coreName(), std::string());
    QCOMPARE(cAddress.exec(), int(QDialog::Rejected));
    QVERIFY(cDialogs.wait());
}

// QTEST_MAIN supplies the application object that widgets need. The moc output is included below
// because the test class is declared in a source file.
QTEST_MAIN(TestBreakpointDialogs)
#include "tst_breakpointdialogs.moc"
