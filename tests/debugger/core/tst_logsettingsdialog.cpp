// The console's log settings dialog: what its fields show and give back, and the file chosen by Browse.

#include "DialogAnswerer.h"
#include "debugger/core/LogSettingsDialog.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Debugger::LogSettingsDialog;

// Each test builds a dialog without a parent and reaches its widgets by object name, so a widget
// renamed in the form has to be renamed here as well.
class TestLogSettingsDialog : public QObject
{
    Q_OBJECT

private slots:
    void sizeLimit_data();
    void sizeLimit();
    void modes_data();
    void modes();
    void fileName();
};

void TestLogSettingsDialog::sizeLimit_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("typed"); // null: the field is left alone
    QTest::addColumn<QString>("shown");
    QTest::addColumn<quint64>("result");

    // A megabyte is 1000000 bytes and the field shows whole ones, so 1500000 appears as 1. Reading
    // it back still gives 1500000, because the exact bytes are kept as long as the text is the
    // same.
    QTest::newRow("unchanged keeps the bytes") << quint64(1500000) << QString() << "1" << quint64(1500000);
    QTest::newRow("below a megabyte") << quint64(999999) << QString() << "0" << quint64(999999);
    QTest::newRow("unlimited") << quint64(0) << QString() << "0" << quint64(0);
    QTest::newRow("typed megabytes") << quint64(1500000) << "2" << "1" << quint64(2000000);
    // Typing 1 over the shown 1 keeps 1500000 instead of giving 1000000: the final text decides,
    // not whether keys were pressed.
    QTest::newRow("retyped the same") << quint64(1500000) << "1" << "1" << quint64(1500000);
    // Text that is no valid count reads as 0, the value that the unlimited row uses too.
    QTest::newRow("not a number") << quint64(5000000) << "five" << "5" << quint64(0);
    QTest::newRow("negative") << quint64(5000000) << "-1" << "5" << quint64(0);
}

void TestLogSettingsDialog::sizeLimit()
{
    QFETCH(quint64, bytes);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(quint64, result);

    LogSettingsDialog cDialog(nullptr);
    cDialog.setSizeLimit(bytes);
    auto pField = cDialog.findChild<QLineEdit*>("lineEdit_size");
    QCOMPARE(pField->text(), shown);
    if (!typed.isNull()) {
        // Without clearing, the typed 2 would be appended to the shown 1 and make 12.
        pField->clear();
        QTest::keyClicks(pField, typed);
    }
    QCOMPARE(cDialog.sizeLimit(), result);
}

void TestLogSettingsDialog::modes_data()
{
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("overflow");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<int>("sessionRead");
    QTest::addColumn<int>("overflowRead");

    QTest::newRow("new file, create") << 0 << 0 << "radioButton_limit_create radioButton_session_new" << 0 << 0;
    QTest::newRow("clear, discard") << 1 << 1 << "radioButton_limit_discard radioButton_session_clear" << 1 << 1;
    QTest::newRow("append") << 2 << 0 << "radioButton_limit_create radioButton_session_append" << 2 << 0;
    // Values past the last button check nothing, and with nothing checked the modes read as 3 and
    // 2, one past their last valid values.
    QTest::newRow("out of range") << 3 << 2 << "" << 3 << 2;
    // The -1 is not handed back: the results come from the buttons, so this row reads 3 and 2 like
    // the one above.
    QTest::newRow("negative") << -1 << -1 << "" << 3 << 2;
}

void TestLogSettingsDialog::modes()
{
    QFETCH(int, session);
    QFETCH(int, overflow);
    QFETCH(QString, checked);
    QFETCH(int, sessionRead);
    QFETCH(int, overflowRead);

    LogSettingsDialog cDialog(nullptr);
    // A value set before must not stay checked.
    cDialog.setSessionMode(1);
    cDialog.setOverflowMode(1);
    cDialog.setSessionMode(session);
    cDialog.setOverflowMode(overflow);
    QStringList cChecked;
    for (QRadioButton* pButton : cDialog.findChildren<QRadioButton*>())
        if (pButton->isChecked())
            cChecked << pButton->objectName();
    // Sorted by name, so the rows can list the overflow button before the session button whatever
    // the order in the form.
    cChecked.sort();
    QCOMPARE(cChecked.join(' '), checked);
    QCOMPARE(cDialog.sessionMode(), sessionRead);
    QCOMPARE(cDialog.overflowMode(), overflowRead);
}

void TestLogSettingsDialog::fileName()
{
    QTemporaryDir cDir;
    LogSettingsDialog cDialog(nullptr);
    cDialog.setFileName(cDir.filePath("logs/Commands.log"));
    auto pField = cDialog.findChild<QLineEdit*>("lineEdit");
    // The field shows backslashes while fileName() returns forward slashes, so the separators are
    // converted in both directions.
    QCOMPARE(pField->text(), QString(cDir.filePath("logs/Commands.log")).replace('/', '\\'));
    QCOMPARE(cDialog.fileName(), cDir.filePath("logs/Commands.log"));

    TestSupport::DialogAnswerer cDialogs;
    // Registered before the click, so that the answer is ready when the file dialog opens.
    cDialogs.file(cDir.filePath("chosen.log")).withText("Log Filename");
    cDialog.findChild<QPushButton*>("pushButton_browse")->click();
    QVERIFY(cDialogs.wait());
    // A chosen file goes through the same conversion as one set by setFileName().
    QCOMPARE(pField->text(), QString(cDir.filePath("chosen.log")).replace('/', '\\'));
    QCOMPARE(cDialog.fileName(), cDir.filePath("chosen.log"));
}

QTEST_MAIN(TestLogSettingsDialog)
#include "tst_logsettingsdialog.moc"
