/*
 * Drives the dialog through its widgets, found by object name, and compares what the fields show
 * with what the accessors return. The data-driven tests set a path or a core list on a dialog that
 * is not running and read the outcome at once. The browse tests need nested modal dialogs, so they
 * queue their answers in a DialogAnswerer before calling exec(), which blocks until the dialog is
 * closed. The last test shows the window, because label geometry only means something once a
 * layout has been applied. No state is shared: each test builds its own dialog.
 */
#include "debugger/dialogs/SymbolFileDialog.h"

#include "DialogAnswerer.h"
#include "TestSupport.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QtTest>

using Morvanth::Debugger::SymbolFileDialog;

class TestSymbolFileDialog : public QObject
{
    Q_OBJECT

private slots:
    // The file dialog's history goes to Qt's test locations, not into the user's configuration.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }
    void symbolFileRoundTrip_data();
    void symbolFileRoundTrip();
    void okRule_data();
    void okRule();
    void cores_data();
    void cores();
    void browseAndAccept();
    void cancelledBrowseChangesNothing();
    void reasonShownWhole_data();
    void reasonShownWhole();
};

void TestSymbolFileDialog::symbolFileRoundTrip_data()
{
    QTest::addColumn<QString>("path");

    QTest::newRow("absolute") << "/work/app.elf";
    QTest::newRow("empty") << "";
    QTest::newRow("non-ASCII") << "/work/\u00e4pp/fw.debug.elf";
}

void TestSymbolFileDialog::symbolFileRoundTrip()
{
    QFETCH(QString, path);
    SymbolFileDialog cDialog;
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Select Symbol File"));
    cDialog.setSymbolFile(path);
    auto pField = cDialog.findChild<QLineEdit*>("lineEditSymbolFile");
    QVERIFY(pField);
    // The field shows the path in the system's own separators, while symbolFile() gives back the
    // form that was set. The two differ only where the separator is not a slash.
    QCOMPARE(pField->text(), QDir::toNativeSeparators(path));
    QCOMPARE(cDialog.symbolFile(), path);
}

// OK is offered for a path with a suffix that names something existing; typed text is read in the user's
// form of paths, in which a backslash on this system is part of a name.
void TestSymbolFileDialog::okRule_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason"); // what the dialog says while OK is not offered

    QTest::newRow("existing file with suffix") << "app.elf" << true << "";
    QTest::newRow("existing file without suffix") << "firmware" << false << "The file name has no suffix";
    QTest::newRow("folder with suffix") << "build.out" << true << "";
    QTest::newRow("missing file") << "missing.elf" << false << "missing.elf\" does not exist.";
    // A file app.elf does exist in the folder sub, so this row would wrongly offer OK if the
    // backslash were turned into a separator. Read as typed, it is one file name, "sub\app.elf",
    // which is not there.
    QTest::newRow("typed with backslashes") << "sub\\app.elf" << false << "does not exist.";
    QTest::newRow("nothing typed") << "" << false << "Enter the path of a symbol file.";
}

void TestSymbolFileDialog::okRule()
{
    QFETCH(QString, typed);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QTemporaryDir cDir;
    // Every parent folder is made first, because opening a file for writing does not create
    // folders. The temporary QFile closes at the end of its statement and leaves an empty file,
    // which is enough for a rule about existence and suffix.
    for (const char* pFile : {"app.elf", "firmware", "sub/app.elf"}) {
        QVERIFY(QDir(cDir.path()).mkpath(QFileInfo(cDir.filePath(pFile)).path()));
        QVERIFY(QFile(cDir.filePath(pFile)).open(QIODevice::WriteOnly));
    }
    QVERIFY(QDir(cDir.path()).mkpath("build.out"));
    SymbolFileDialog cDialog;
    QPushButton* pOk = cDialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
    QVERIFY(!pOk->isEnabled());
    auto pField = cDialog.findChild<QLineEdit*>("lineEditSymbolFile");
    // Empty text stays empty. With the folder put in front, the row would test the temporary
    // folder's path instead of an empty field.
    pField->setText(typed.isEmpty() ? typed : QDir::toNativeSeparators(cDir.path()) + QDir::separator() + typed);
    QCOMPARE(pOk->isEnabled(), ok);
    auto* pReason = cDialog.findChild<QLabel*>("labelReason");
    QVERIFY(pReason);
    // The dialog is never shown here, so isVisible() would be false in every row. isVisibleTo()
    // tells whether the label would appear if the dialog did.
    QCOMPARE(pReason->isVisibleTo(&cDialog), !ok);
    QVERIFY2(ok ? pReason->text().isEmpty() : pReason->text().contains(reason), qPrintable(pReason->text()));
    // Set by the caller, the same rule.
    cDialog.setSymbolFile(typed.isEmpty() ? typed : cDir.path() + '/' + typed);
    QCOMPARE(pOk->isEnabled(), ok);
}

void TestSymbolFileDialog::cores_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("selected");

    QTest::newRow("current listed") << QStringList{"core0", "core1"} << "core1" << "core1";
    // A current core that is not in the list falls back to the first entry instead of being added,
    // so the box still holds two names.
    QTest::newRow("current not listed") << QStringList{"core0", "core1"} << "core2" << "core0";
    QTest::newRow("no current") << QStringList{"core0", "core1"} << "" << "core0";
    // "core1" does not match "Core1", so the selection falls back to "core0".
    QTest::newRow("case counts") << QStringList{"core0", "Core1"} << "core1" << "core0";
    QTest::newRow("no cores") << QStringList() << "core0" << "";
}

void TestSymbolFileDialog::cores()
{
    QFETCH(QStringList, names);
    QFETCH(QString, current);
    QFETCH(QString, selected);
    std::vector<std::string> cNames;
    for (const QString& cName : names)
        cNames.push_back(cName.toStdString());
    SymbolFileDialog cDialog;
    cDialog.setCores(cNames, current.toStdString());
    QCOMPARE(QString::fromStdString(cDialog.coreName()), selected);
    QCOMPARE(cDialog.findChild<QComboBox*>("comboBoxCoreName")->count(), names.size());
}

// Browsing inside the running dialog: the chooser opens in the browse folder, the chosen file fills the field
// and its folder is where the next browse starts once the field is cleared.
void TestSymbolFileDialog::browseAndAccept()
{
    QTemporaryDir cDir;
    QVERIFY(QDir(cDir.path()).mkpath("elf"));
    const QString cFile = cDir.filePath("elf/main.elf");
    QVERIFY(QFile(cFile).open(QIODevice::WriteOnly));

    SymbolFileDialog cDialog;
    cDialog.setDirectory(cDir.path());
    cDialog.setCores({"core0", "core1"}, "core1");
    QStringList cStarts;
    QString cChosen;
    TestSupport::DialogAnswerer cDialogs;
    // This answer runs inside exec() and is itself held up in each click() until the chooser
    // opened by it closes. The answers queued after it serve those choosers in turn: the first
    // picks the file, the second is cancelled.
    cDialogs.run([&cChosen](QWidget* in_pDialog) {
        auto pBrowse = in_pDialog->findChild<QPushButton*>("pushButtonSymbolFile");
        auto pField = in_pDialog->findChild<QLineEdit*>("lineEditSymbolFile");
        pBrowse->click();
        cChosen = pField->text();
        // With a path still in the field the second browse would not show which folder was
        // remembered, so the field is emptied first and filled again afterwards for accept().
        pField->clear();
        pBrowse->click();
        pField->setText(cChosen);
        static_cast<QDialog*>(in_pDialog)->accept();
    }).withText("Select Symbol File");
    cDialogs.run([&cStarts, cFile](QWidget* in_pChooser) {
        auto pChooser = static_cast<QFileDialog*>(in_pChooser);
        cStarts << pChooser->directory().absolutePath();
        pChooser->selectFile(cFile);
        // QFileDialog::accept() is protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(pChooser, "accept");
    });
    cDialogs.run([&cStarts](QWidget* in_pChooser) {
        cStarts << static_cast<QFileDialog*>(in_pChooser)->directory().absolutePath();
        static_cast<QDialog*>(in_pChooser)->reject();
    });
    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QVERIFY(cDialogs.wait());
    // The first browse starts in the folder given to setDirectory(), the second in its subfolder
    // "elf", where the chosen file lies.
    QCOMPARE(cStarts, (QStringList{QDir(cDir.path()).absolutePath(), QFileInfo(cFile).absolutePath()}));
    QCOMPARE(cChosen, QDir::toNativeSeparators(cFile));
    QCOMPARE(cDialog.symbolFile(), cFile);
    QCOMPARE(cDialog.coreName(), std::string("core1"));
}

void TestSymbolFileDialog::cancelledBrowseChangesNothing()
{
    SymbolFileDialog cDialog;
    cDialog.setSymbolFile("/work/app.elf");
    TestSupport::DialogAnswerer cDialogs;
    // Queued first, this answers the dialog itself. Its click waits for the cancelled chooser
    // before the dialog is rejected, so a change made by the browse would show in symbolFile()
    // afterwards.
    cDialogs.run([](QWidget* in_pDialog) {
        in_pDialog->findChild<QPushButton*>("pushButtonSymbolFile")->click();
        static_cast<QDialog*>(in_pDialog)->reject();
    });
    cDialogs.reject();
    QCOMPARE(cDialog.exec(), int(QDialog::Rejected));
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialog.symbolFile(), QStringLiteral("/work/app.elf"));
}


void TestSymbolFileDialog::reasonShownWhole_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("width"); // 0: as the dialog opens
    QTest::newRow("nothing typed") << "" << 0;
    QTest::newRow("no suffix") << "/work/programs/firmware" << 0;
    QTest::newRow("a long missing path") << "/home/user/projects/board-bring-up/build/release/cpu0/program-final.elf" << 0;
    QTest::newRow("a long missing path, widened") << "/home/user/projects/board-bring-up/build/release/cpu0/program.elf"
                                                  << 700;
}

// The line that says why OK is not offered is shown whole inside the dialog, whatever its length.
void TestSymbolFileDialog::reasonShownWhole()
{
    QFETCH(QString, typed);
    QFETCH(int, width);
    SymbolFileDialog cDialog;
    cDialog.show();
    // Before the window is exposed its layout may not have its final geometry, and isVisible() on
    // the label would fail.
    QVERIFY(QTest::qWaitForWindowExposed(&cDialog));
    cDialog.findChild<QLineEdit*>("lineEditSymbolFile")->setText(typed);
    if (width)
        cDialog.resize(width, cDialog.height());
    auto* pReason = cDialog.findChild<QLabel*>("labelReason");
    QVERIFY(pReason->isVisible());
    // Two conditions are needed. The label's rectangle, moved into dialog coordinates, must lie
    // inside the dialog, and the label must be at least as high as its wrapped text needs at the
    // present width. A label squeezed by the layout passes the first and fails the second.
    const auto whole = [&] {
        const QRect cShown = QRect(pReason->mapTo(&cDialog, QPoint()), pReason->size());
        return cDialog.rect().contains(cShown) && pReason->height() >= pReason->heightForWidth(pReason->width());
    };
    // The check is retried because a new text or width may reach the layout only when later events
    // are handled. On failure the message gives the sizes that were compared.
    QTRY_VERIFY2_WITH_TIMEOUT(whole(), qPrintable(QStringLiteral("%1x%2 label %3x%4 needs %5")
                                                      .arg(cDialog.width())
                                                      .arg(cDialog.height())
                                                      .arg(pReason->width())
                                                      .arg(pReason->height())
                                                      .arg(pReason->heightForWidth(pReason->width()))),
                              TestSupport::scaledTime(5000));
}

QTEST_MAIN(TestSymbolFileDialog)
#include "tst_symbolfiledialog.moc"
