/*
 * Exercises the dialog that asks for an address, in both directions: a number written as padded
 * hexadecimal text, and typed text read as a number. Each test builds its own dialog and looks at
 * the line edit and the OK button, which has to be enabled just while the text is an address.
 * Changing the width rewrites the text from the number that was read, so unreadable text turns
 * into a valid zero. The last test runs the dialog modally with a prepared answer.
 */
#include "vrn/debugger/AddressDialog.h"

#include "DialogAnswerer.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using Morvanth::Vrn::Debugger::AddressDialog;

class TestAddressDialog : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void padding_data();
    void padding();
    void parsing_data();
    void parsing();
    void answers_data();
    void answers();

private:
    static QLineEdit* edit(const AddressDialog& in_cDialog);
    static QPushButton* ok(const AddressDialog& in_cDialog);
};

QLineEdit* TestAddressDialog::edit(const AddressDialog& in_cDialog)
{
    return in_cDialog.findChild<QLineEdit*>(QStringLiteral("lineEdit"));
}

// Looked up by its standard role, so the button's label does not matter.
QPushButton* TestAddressDialog::ok(const AddressDialog& in_cDialog)
{
    return in_cDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Ok);
}

void TestAddressDialog::form()
{
    AddressDialog cDialog;
    QCOMPARE(cDialog.objectName(), QStringLiteral("Morvanth__Vrn__Debugger__AddressDialog"));
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Go to Address"));
    QCOMPARE(cDialog.findChild<QLabel*>(QStringLiteral("label"))->text(), QStringLiteral("Address:"));
    QVERIFY(edit(cDialog));
    QVERIFY(cDialog.findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))->button(QDialogButtonBox::Cancel));
    QCOMPARE(edit(cDialog)->text(), QString());
    // An empty field is no address, so OK starts disabled.
    QVERIFY(!ok(cDialog)->isEnabled());
}

void TestAddressDialog::padding_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<QString>("shown");
    // The width counts the digits after 0x: 1234 is filled up with four zeros to make eight.
    QTest::newRow("width 8") << 8 << quint64(0x1234) << "0x00001234";
    // The width is a minimum: six digits stay six at width 4.
    QTest::newRow("wider than the width") << 4 << quint64(0x123456) << "0x123456";
    QTest::newRow("no width") << 0 << quint64(0xab) << "0xab";
    // The top bit is set, so a signed conversion on the way would show.
    QTest::newRow("64 bits") << 16 << quint64(0xfedcba9876543210ULL) << "0xfedcba9876543210";
    QTest::newRow("zero") << 8 << quint64(0) << "0x00000000";
}

void TestAddressDialog::padding()
{
    QFETCH(int, width);
    QFETCH(quint64, address);
    QFETCH(QString, shown);
    AddressDialog cDialog;
    cDialog.setAddressWidth(width);
    cDialog.setAddress(address);
    QCOMPARE(edit(cDialog)->text(), shown);
    QCOMPARE(cDialog.address(), address);
    // Holds for the zero row as well: 0 is a valid address, not a sign of an empty field.
    QVERIFY(ok(cDialog)->isEnabled());
}

void TestAddressDialog::parsing_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("address");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QString>("repadded");
    // Digits without a prefix are decimal, and 1234 is 0x4d2.
    QTest::newRow("decimal") << "1234" << quint64(1234) << true << "0x000004d2";
    QTest::newRow("hexadecimal") << "0x1234" << quint64(0x1234) << true << "0x00001234";
    QTest::newRow("upper-case prefix") << "0X1234" << quint64(0) << false << "0x00000000";
    QTest::newRow("typo") << "0x12g4" << quint64(0) << false << "0x00000000";
    // Without the prefix these are not decimal digits, so the text is refused and not taken as
    // hexadecimal.
    QTest::newRow("hex digits without prefix") << "ff" << quint64(0) << false << "0x00000000";
    QTest::newRow("prefix alone") << "0x" << quint64(0) << false << "0x00000000";
    QTest::newRow("empty") << "" << quint64(0) << false << "0x00000000";
}

// Text that is no address reads as 0 and offers no OK; a new width writes the text back padded.
void TestAddressDialog::parsing()
{
    QFETCH(QString, text);
    QFETCH(quint64, address);
    QFETCH(bool, accepted);
    QFETCH(QString, repadded);
    AddressDialog cDialog;
    // Starts from a valid address and then deletes it by key, so that even the empty row goes
    // through a change from enabled to disabled.
    edit(cDialog)->setText(QStringLiteral("0x1"));
    QTest::keyClick(edit(cDialog), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit(cDialog), Qt::Key_Delete);
    QTest::keyClicks(edit(cDialog), text);
    QCOMPARE(cDialog.address(), address);
    QCOMPARE(ok(cDialog)->isEnabled(), accepted);
    // Refused text was read as 0, so it is replaced by 0x00000000, which is an address, and OK
    // becomes available.
    cDialog.setAddressWidth(8);
    QCOMPARE(edit(cDialog)->text(), repadded);
    QVERIFY(ok(cDialog)->isEnabled());
}

void TestAddressDialog::answers_data()
{
    QTest::addColumn<bool>("accept");
    QTest::newRow("OK") << true;
    QTest::newRow("Cancel") << false;
}

void TestAddressDialog::answers()
{
    QFETCH(bool, accept);
    AddressDialog cDialog;
    cDialog.setAddressWidth(8);
    cDialog.setAddress(0x40);
    TestSupport::DialogAnswerer cAnswers;
    // The answer has to be prepared here because exec() does not return until the dialog is
    // closed.
    if (accept)
        cAnswers.accept();
    else
        cAnswers.reject();
    QCOMPARE(cDialog.exec(), accept ? int(QDialog::Accepted) : int(QDialog::Rejected));
    QVERIFY(cAnswers.wait());
    // Cancel does not reset the address; the return value of exec() is what tells the two answers
    // apart.
    QCOMPARE(cDialog.address(), quint64(0x40));
}

QTEST_MAIN(TestAddressDialog)
#include "tst_addressdialog.moc"
