/*
 * Checks the helper that answers modal dialogs for other tests. A test queues entries first and
 * then opens dialogs whose exec() blocks; the entries are used in turn from inside the running
 * dialog loops, which lets the blocking calls return. Afterwards wait() tells whether the script
 * was worked through, and seen() holds the kind and text of the dialogs that came. Scripts that
 * are meant to fail would fail this program too, so it starts itself again with --failing and
 * examines the child's exit code and output.
 */
#include "DialogAnswerer.h"
#include "TestSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVBoxLayout>

using TestSupport::DialogAnswerer;

namespace {

// Qt's own file dialog is made of widgets in this process, which a script can find and operate. A
// native dialog is not.
const QFileDialog::Options s_nQtDialog = QFileDialog::DontUseNativeDialog;

// A dialog of the tests' own with a line edit and OK/Cancel.
class NameDialog : public QDialog
{
public:
    NameDialog()
    {
        setWindowTitle(QStringLiteral("Name"));
        auto pLayout = new QVBoxLayout(this);
        m_pEdit = new QLineEdit(this);
        auto pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        pLayout->addWidget(m_pEdit);
        pLayout->addWidget(pButtons);
        connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }
    // A child of the dialog, so it stays readable after exec() has returned, as long as the dialog
    // object lives.
    QLineEdit* m_pEdit;
};

// Blocks until the box is answered, then returns the standard button that was clicked as an int.
int askReload()
{
    QMessageBox cBox(QMessageBox::Question, QStringLiteral("File Changed"), QStringLiteral("Reload a.x2w?"),
                     QMessageBox::Yes | QMessageBox::No);
    cBox.setInformativeText(QStringLiteral("It was changed outside."));
    return cBox.exec();
}

} // namespace

// Each kind of dialog answered by the script, in its own nested loop.
class TestDialogAnswerer : public QObject
{
    Q_OBJECT

private slots:
    void messageBox_data();
    void messageBox();
    void messageBoxCustomButton();
    void inputDialog();
    void fileDialog();
    void plainDialog();
    void nestedAndLater();
    void failsInsteadOfHanging_data();
    void failsInsteadOfHanging();
};

void TestDialogAnswerer::messageBox_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("result");
    QTest::newRow("yes") << 0 << int(QMessageBox::Yes);
    QTest::newRow("no") << 1 << int(QMessageBox::No);
    // The box has neither OK nor Cancel, so the general answers have to find their counterparts:
    // accept() clicks Yes and reject() clicks No.
    QTest::newRow("accept clicks yes") << 2 << int(QMessageBox::Yes);
    QTest::newRow("reject clicks no") << 3 << int(QMessageBox::No);
}

void TestDialogAnswerer::messageBox()
{
    QFETCH(int, step);
    QFETCH(int, result);
    DialogAnswerer cDialogs;
    switch (step) {
    // The two texts come from different places: "changed outside" is in the informative text and
    // "File Changed" is the window title. withText() has to look in both.
    case 0: cDialogs.button(QMessageBox::Yes).withText(QStringLiteral("changed outside")); break;
    case 1: cDialogs.button(QMessageBox::No).withText(QStringLiteral("File Changed")); break;
    case 2: cDialogs.accept(); break;
    default: cDialogs.reject(); break;
    }
    QCOMPARE(askReload(), result);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 1);
    QCOMPARE(cDialogs.seen().first().kind, QStringLiteral("QMessageBox"));
    // The recorded text joins the main and the informative text with a line break.
    QCOMPARE(cDialogs.seen().first().text, QStringLiteral("Reload a.x2w?\nIt was changed outside."));
}

void TestDialogAnswerer::messageBoxCustomButton()
{
    DialogAnswerer cDialogs;
    // Written without the "&" that marks the shortcut in the button's label, so matching has to
    // ignore that mark.
    cDialogs.button(QStringLiteral("Keep Mine"));
    QMessageBox cBox(QMessageBox::Warning, QStringLiteral("Conflict"), QStringLiteral("Which one?"));
    cBox.addButton(QStringLiteral("&Reload"), QMessageBox::AcceptRole);
    QPushButton* pKeep = cBox.addButton(QStringLiteral("&Keep Mine"), QMessageBox::RejectRole);
    cBox.exec();
    // For custom buttons exec() returns no standard button value, so the clicked button itself is
    // compared.
    QCOMPARE(cBox.clickedButton(), pKeep);
}

void TestDialogAnswerer::inputDialog()
{
    DialogAnswerer cDialogs;
    // The four entries answer the four calls below in this order. withText() matches the label
    // here, as the title is just "New".
    cDialogs.text(QStringLiteral("release")).withText(QStringLiteral("Configuration"));
    cDialogs.text(QStringLiteral("amd64"));
    cDialogs.number(42);
    cDialogs.reject();
    bool bOk = false;
    QCOMPARE(QInputDialog::getText(nullptr, QStringLiteral("New"), QStringLiteral("Configuration name:"),
                                   QLineEdit::Normal, QString(), &bOk),
             QStringLiteral("release"));
    QVERIFY(bOk);
    const QStringList cItems{QStringLiteral("x86"), QStringLiteral("amd64")};
    QCOMPARE(QInputDialog::getItem(nullptr, QStringLiteral("Kit"), QStringLiteral("Target:"), cItems, 0, false, &bOk),
             QStringLiteral("amd64"));
    QCOMPARE(QInputDialog::getInt(nullptr, QStringLiteral("Count"), QStringLiteral("Count:"), 1, 0, 100, 1, &bOk), 42);
    // bOk is still true from the call before, so finding it false afterwards shows that the
    // rejection was reported.
    QInputDialog::getText(nullptr, QStringLiteral("New"), QStringLiteral("Name:"), QLineEdit::Normal, QString(), &bOk);
    QVERIFY(!bOk);
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 4);
    QCOMPARE(cDialogs.seen().at(0).text, QStringLiteral("Configuration name:"));
}

void TestDialogAnswerer::fileDialog()
{
    QTemporaryDir cDir;
    const QString cA = cDir.filePath(QStringLiteral("a.x2w"));
    // The space in the name matters when two files are chosen at once: the names must not be split
    // at it.
    const QString cB = cDir.filePath(QStringLiteral("b c.x2w"));
    TestSupport::writeBytes(cA, "a");
    TestSupport::writeBytes(cB, "b");
    QVERIFY(QDir(cDir.path()).mkdir(QStringLiteral("sub")));

    DialogAnswerer cDialogs;
    // Six entries for five calls: the fourth call, which saves over an existing file, uses up both
    // file(cA) and the Yes after it.
    cDialogs.file(cA);
    cDialogs.files({cA, cB});
    cDialogs.file(cDir.filePath(QStringLiteral("sub")));
    cDialogs.file(cA);
    cDialogs.button(QMessageBox::Yes);
    cDialogs.reject();
    const QString cTitle = QStringLiteral("Open");
    QCOMPARE(QFileDialog::getOpenFileName(nullptr, cTitle, QString(), QString(), nullptr, s_nQtDialog), cA);
    QCOMPARE(QFileDialog::getOpenFileNames(nullptr, cTitle, QString(), QString(), nullptr, s_nQtDialog),
             QStringList({cA, cB}));
    QCOMPARE(QFileDialog::getExistingDirectory(nullptr, cTitle, QString(), s_nQtDialog | QFileDialog::ShowDirsOnly),
             cDir.filePath(QStringLiteral("sub")));
    // Saving over an existing file asks first: the question is the next entry, inside the file dialog.
    QCOMPARE(QFileDialog::getSaveFileName(nullptr, cTitle, QString(), QString(), nullptr, s_nQtDialog), cA);
    QVERIFY(QFileDialog::getOpenFileName(nullptr, cTitle, QString(), QString(), nullptr, s_nQtDialog).isEmpty());
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialogs.seen().size(), 6);
    // Index 4 is the overwrite question, after two open dialogs, the folder dialog and the save
    // dialog.
    QCOMPARE(cDialogs.seen().at(4).kind, QStringLiteral("QMessageBox"));
}

void TestDialogAnswerer::plainDialog()
{
    DialogAnswerer cDialogs;
    // The callback gets the dialog as a plain QWidget. The cast holds because the first dialog to
    // come is the NameDialog below. The callback has to close the dialog itself, here by clicking
    // OK.
    cDialogs.run([](QWidget* in_pDialog) {
        auto pDialog = static_cast<NameDialog*>(in_pDialog);
        pDialog->m_pEdit->setText(QStringLiteral("main"));
        pDialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    cDialogs.accept().withText(QStringLiteral("Name"));
    cDialogs.reject();
    NameDialog cDialog;
    // The same dialog object is run three times, and each run uses up one entry: the callback,
    // accept and reject.
    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QCOMPARE(cDialog.m_pEdit->text(), QStringLiteral("main"));
    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QCOMPARE(cDialog.exec(), int(QDialog::Rejected));
    QVERIFY(cDialogs.wait());
}

// A callback runs inside the dialog's loop and may provoke a nested dialog; a dialog that comes later,
// from a timer, is waited for.
void TestDialogAnswerer::nestedAndLater()
{
    DialogAnswerer cDialogs;
    int nInner = 0;
    // askReload() starts a second loop while this callback is still running, so the next entry
    // must be available before the current one has finished. The outer dialog is accepted only
    // after the inner box has returned.
    cDialogs.run([&nInner](QWidget* in_pDialog) {
        nInner = askReload();
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    cDialogs.button(QMessageBox::No);
    NameDialog cDialog;
    QCOMPARE(cDialog.exec(), int(QDialog::Accepted));
    QCOMPARE(nInner, int(QMessageBox::No));

    int nLater = 0;
    cDialogs.button(QMessageBox::Yes);
    // No dialog is open when wait() is called, so wait() has to keep the event loop running for
    // the timer to fire and the box to be answered.
    QTimer::singleShot(100, [&nLater] { nLater = askReload(); });
    QVERIFY(cDialogs.wait());
    QCOMPARE(nLater, int(QMessageBox::Yes));
    QVERIFY(cDialogs.failures().isEmpty());
}

void TestDialogAnswerer::failsInsteadOfHanging_data()
{
    // The name is used twice: as the slot the child is told to run and in the FAIL! line expected
    // from it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("unexpected") << "unexpected" << "unexpected QMessageBox \"File Changed\": Reload a.x2w?";
    QTest::newRow("none came") << "noneCame" << "no dialog came within 300 ms for: text x";
    QTest::newRow("other kind") << "otherKind" << "QMessageBox \"File Changed\" came for the entry \"text x\"";
    QTest::newRow("other text") << "otherText" << "does not mention \"Delete\"";
    QTest::newRow("no such button") << "noButton" << "QMessageBox \"File Changed\" has no such button";
    // The file dialog answers a missing file with a message box of its own, for which the script
    // has no entry.
    QTest::newRow("missing file") << "missingFile" << "unexpected QMessageBox";
    QTest::newRow("left open") << "leftOpen" << "the answer \"callback\" left QDialog \"Name\"";
}

// Each failing script runs in a child process of this program: it must fail there, name the cause and end.
void TestDialogAnswerer::failsInsteadOfHanging()
{
    QFETCH(QString, name);
    QFETCH(QString, message);
    QString cOut;
    QElapsedTimer cTime;
    cTime.start();
    const int nExit =
        TestSupport::runTool(QCoreApplication::applicationFilePath(), {QStringLiteral("--failing"), name}, &cOut);
    // qExec() returns the number of failed tests, so a positive exit code means the script failed
    // as wanted.
    QVERIFY2(nExit > 0, qPrintable(cOut));
    QVERIFY2(cOut.contains(QStringLiteral("dialog answerer: ") + message) ||
                 cOut.contains(message),
             qPrintable(cOut));
    // The failure must be recorded against the slot itself, not just printed somewhere in the
    // output.
    QVERIFY2(cOut.contains(QStringLiteral("FAIL!  : FailingScripts::") + name), qPrintable(cOut));
    // The limit covers the start of the child as well as the script; a dialog nobody closes would
    // exceed it.
    QVERIFY(cTime.elapsed() < TestSupport::scaledTime(15000));
}

// Scripts that must fail the test they run in, without hanging.
class FailingScripts : public QObject
{
    Q_OBJECT

private slots:
    void unexpected()
    {
        DialogAnswerer cDialogs;
        askReload();
    }
    // No dialog is opened and wait() is not called, so the unused entry has to be reported when
    // cDialogs is destroyed. The 300 is the waiting time in milliseconds that the expected message
    // repeats.
    void noneCame()
    {
        DialogAnswerer cDialogs(300);
        cDialogs.text(QStringLiteral("x"));
    }
    // A text entry belongs to an input dialog, but a message box comes.
    void otherKind()
    {
        DialogAnswerer cDialogs;
        cDialogs.text(QStringLiteral("x"));
        askReload();
    }
    void otherText()
    {
        DialogAnswerer cDialogs;
        cDialogs.accept().withText(QStringLiteral("Delete"));
        askReload();
    }
    void noButton()
    {
        DialogAnswerer cDialogs;
        // The box offers Yes and No, so there is no Discard button to click.
        cDialogs.button(QMessageBox::Discard);
        askReload();
    }
    void missingFile()
    {
        QTemporaryDir cDir;
        DialogAnswerer cDialogs;
        cDialogs.file(cDir.filePath(QStringLiteral("gone.x2w")));
        QFileDialog::getOpenFileName(nullptr, QString(), QString(), QString(), nullptr, s_nQtDialog);
    }
    void leftOpen()
    {
        DialogAnswerer cDialogs;
        // Does nothing, so the dialog is still open when the callback returns. It must then be
        // closed for exec() to come back.
        cDialogs.run([](QWidget*) {});
        NameDialog().exec();
    }
};

int main(int argc, char** argv)
{
    // Must be set before the application object is made, because the platform plugin is loaded
    // there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication cApplication(argc, argv);
    QStringList cArguments = cApplication.arguments();
    // value(1) yields an empty string when there is no argument, so a plain start goes on to the
    // normal tests.
    if (cArguments.value(1) == QLatin1String("--failing")) {
        // Qt Test must not see the flag: "program --failing noButton" becomes "program noButton",
        // which runs that single slot.
        cArguments.removeAt(1);
        FailingScripts cScripts;
        return QTest::qExec(&cScripts, cArguments);
    }
    TestDialogAnswerer cTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_dialoganswerer.moc"
