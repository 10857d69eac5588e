/*
 * Checks how editors, documents and files on disk stay in step: opening, outside changes, saving,
 * closing and quitting. init() gives each test row a fresh notes.txt in a new temporary folder;
 * the test opens it through EditorManager, edits it through the text document and compares the
 * file with what it expects. Answers to questions are queued in a DialogAnswerer before the call
 * that asks, since that call blocks. Tests of menus, tabs or titles build their own main window
 * and close the editors while it still exists.
 */
#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QTabBar>
#include <QTabWidget>

#include <QThread>

using namespace Core;

namespace {

// Replaces the whole content. The file is closed when the function returns, so the data is written
// out by then. If opening fails, QVERIFY records the failure and leaves this helper, but the
// calling test goes on.
void writeFile(const QString& in_cPath, const QByteArray& in_cData)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(in_cData);
}

// A file that cannot be opened gives an empty array, the same as an empty file.
QByteArray readFile(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

// The cast is unchecked, so it is valid only for editors that derive from BaseTextEditor.
TextEditor::TextDocument* textOf(IEditor* in_pEditor)
{
    return static_cast<TextEditor::BaseTextEditor*>(in_pEditor)->textDocument();
}

// Triggers a File menu command of the main window as the user would.
bool trigger(const char* in_pId)
{
    Command* pCommand = ActionManager::command(in_pId);
    // False stands for an unknown command as well as a disabled one. The tests use it to show that
    // saving is unavailable when nothing is modified.
    if (!pCommand || !pCommand->action()->isEnabled())
        return false;
    pCommand->action()->trigger();
    return true;
}

} // namespace

// Documents and editors: opening files in the plain text editor, reloading after outside changes, and
// asking before modified documents are saved or dropped.
class TestDocuments : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void openFileInPlainTextEditor();
    void outsideChangeReloads_data();
    void outsideChangeReloads();
    void saveModifiedDocumentsAsks_data();
    void saveModifiedDocumentsAsks();
    void closeAllEditorsCanBeCancelled();
    void fileMenuSavesWithModifiedMark();
    void saveAsMovesTheEditor();
    void closingModifiedEditorAsks_data();
    void closingModifiedEditorAsks();
    // Last: a quit that goes through ends the application's event loops for good.
    void quittingAsksAboutModified_data();
    void quittingAsksAboutModified();

private:
    QString m_cFile;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    // Lives as long as the test object, so the plain text editor is on offer in all the tests.
    TextEditor::PlainTextEditorFactory m_cFactory;
};

void TestDocuments::init()
{
    // The assignment drops the folder of the previous test or row, and its files go with it.
    m_pFolder = std::make_unique<QTemporaryDir>();
    m_cFile = m_pFolder->filePath(QStringLiteral("notes.txt"));
    writeFile(m_cFile, "first\n");
}

void TestDocuments::cleanup()
{
    // The false suppresses the question about modified documents. A failed check leaves its test
    // early, so a modified editor may still be open here, and no script is left to answer for it.
    EditorManager::closeAllEditors(false);
}

void TestDocuments::openFileInPlainTextEditor()
{
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    QVERIFY(pEditor);
    QCOMPARE(textOf(pEditor)->plainText(), QStringLiteral("first\n"));
    QCOMPARE(pEditor->document()->filePath().toString(), m_cFile);
    // Opening an open file again returns the existing editor instead of making a second one.
    QCOMPARE(EditorManager::openEditor(m_cFile), pEditor);
    QCOMPARE(EditorManager::visibleEditors().size(), 1);
    QCOMPARE(EditorManager::currentEditor(), pEditor);

    TestSupport::DialogAnswerer cDialogs;
    // The failed opening is reported in a message box that names the file. The entry has to be
    // queued first, because openEditor() returns only once the box is closed.
    cDialogs.accept().withText(QStringLiteral("missing.txt"));
    QVERIFY(!EditorManager::openEditor(m_pFolder->filePath(QStringLiteral("missing.txt"))));
    QVERIFY(cDialogs.wait());
}

// Unmodified: reloaded without a question. Modified: the user is asked, told that Yes drops the unsaved changes;
// No keeps the own text.
void TestDocuments::outsideChangeReloads_data()
{
    QTest::addColumn<bool>("modified");
    // Zero means that no question is expected; other values are the button to click.
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("text");
    QTest::newRow("unmodified, silent") << false << 0 << "second\n";
    QTest::newRow("modified, reload") << true << int(QMessageBox::Yes) << "second\n";
    QTest::newRow("modified, keep") << true << int(QMessageBox::No) << "mine";
}

void TestDocuments::outsideChangeReloads()
{
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(QString, text);
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    TextEditor::TextDocument* pDocument = textOf(pEditor);
    if (modified)
        pDocument->setPlainText(QStringLiteral("mine"));
    // For the silent row nothing is queued, so a question that comes anyway would count as an
    // unexpected dialog and fail the test.
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer)).withText(QStringLiteral("changed on disk"));
    QSignalSpy cReloaded(pDocument, &IDocument::reloadFinished);
    // Puts some time between opening the file and the outside write, so that their modification
    // times can differ. No events are handled meanwhile.
    QThread::msleep(20);
    writeFile(m_cFile, "second\n");
    // When the user keeps the own text, it is "mine" from the start and this check passes at once.
    // In that row wait() below is what lets the change be noticed and the question come.
    QTRY_COMPARE_WITH_TIMEOUT(pDocument->plainText(), text, TestSupport::scaledTime(5000));
    QVERIFY(cDialogs.wait());
    if (answer) {
        QCOMPARE(cDialogs.seen().size(), 1);
        const QString cAsked = cDialogs.seen().first().text;
        QVERIFY2(cAsked.contains(m_cFile), qPrintable(cAsked));
        QVERIFY2(cAsked.contains(QStringLiteral("Yes discards your unsaved changes")), qPrintable(cAsked));
        QVERIFY2(cAsked.contains(QStringLiteral("No keeps your changes")), qPrintable(cAsked));
    }
    // The expected text also tells the rest: "mine" means still modified and no reload, "second"
    // means unmodified and exactly one reload.
    QCOMPARE(pDocument->isModified(), text == QLatin1String("mine"));
    QCOMPARE(cReloaded.size(), text == QLatin1String("mine") ? 0 : 1);
}

void TestDocuments::saveModifiedDocumentsAsks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("result");
    QTest::addColumn<bool>("canceled");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("save all") << "Save All" << true << false << QByteArray("changed");
    // Declining to save still counts as success, though the file keeps its old content. Only
    // Cancel gives false.
    QTest::newRow("do not save") << "Do Not Save" << true << false << QByteArray("first\n");
    QTest::newRow("cancel") << "Cancel" << false << true << QByteArray("first\n");
}

void TestDocuments::saveModifiedDocumentsAsks()
{
    QFETCH(QString, button);
    QFETCH(bool, result);
    QFETCH(bool, canceled);
    QFETCH(QByteArray, onDisk);
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    QCOMPARE(DocumentManager::modifiedDocuments(), QList<IDocument*>{pEditor->document()});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(button).withText(QStringLiteral("notes.txt"));
    // Starts as the opposite of the expected value, so the check below fails if the call leaves
    // the flag untouched.
    bool bCanceled = !canceled;
    QCOMPARE(DocumentManager::saveAllModifiedDocuments(QString(), &bCanceled), result);
    QVERIFY(cDialogs.wait());
    QCOMPARE(bCanceled, canceled);
    QCOMPARE(readFile(m_cFile), onDisk);
    // The IDE's own save is no outside change: nothing is reloaded or asked.
    QTest::qWait(200);
    QCOMPARE(textOf(pEditor)->plainText(), QStringLiteral("changed"));
}

void TestDocuments::closeAllEditorsCanBeCancelled()
{
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    QSignalSpy cClosed(EditorManager::instance(), &EditorManager::editorsClosed);
    TestSupport::DialogAnswerer cDialogs;
    // One entry for each of the two closing attempts below: the first is cancelled, the second
    // drops the changes.
    cDialogs.button(QStringLiteral("Cancel")).button(QStringLiteral("Do Not Save"));
    QVERIFY(!EditorManager::closeAllEditors());
    QCOMPARE(EditorManager::visibleEditors().size(), 1);
    QVERIFY(EditorManager::closeAllEditors());
    QVERIFY(cDialogs.wait());
    QVERIFY(EditorManager::visibleEditors().isEmpty());
    // The cancelled attempt must not announce anything, so one signal comes from two calls.
    QCOMPARE(cClosed.size(), 1);
    QVERIFY(DocumentManager::modifiedDocuments().isEmpty());
}

// The tab and the window title carry the modified mark; Save and Save All write and clear it.
void TestDocuments::fileMenuSavesWithModifiedMark()
{
    Internal::MainWindow cWindow;
    // The tab widget is found by its object name, so renaming it in the main window breaks these
    // tests.
    auto* pArea = cWindow.findChild<QTabWidget*>(QStringLiteral("EditorArea"));
    QVERIFY(pArea);
    const QString cOther = m_pFolder->filePath(QStringLiteral("other.txt"));
    writeFile(cOther, "other\n");
    IEditor* pOther = EditorManager::openEditor(cOther);
    // Opened last and therefore current, which makes it the document that Save and the window
    // title refer to.
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    QVERIFY(!trigger(Constants::SAVE));
    QVERIFY(!trigger(Constants::SAVEALL));
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    QCOMPARE(pArea->tabText(pArea->currentIndex()), QStringLiteral("notes.txt*"));
    // windowTitle() returns the raw text: "[*]" is Qt's placeholder, shown as an asterisk only
    // while the window counts as modified. Tabs have no such placeholder, so there the asterisk is
    // part of the text.
    QCOMPARE(cWindow.windowTitle(), QStringLiteral("notes.txt[*] - Zelk IDE"));
    QVERIFY(cWindow.isWindowModified());
    QVERIFY(trigger(Constants::SAVE));
    QCOMPARE(readFile(m_cFile), QByteArray("changed"));
    QCOMPARE(pArea->tabText(pArea->currentIndex()), QStringLiteral("notes.txt"));
    QVERIFY(!cWindow.isWindowModified());

    textOf(pEditor)->setPlainText(QStringLiteral("again"));
    textOf(pOther)->setPlainText(QStringLiteral("other changed"));
    // This document is not the current one, so its tab is looked up through the editor's widget.
    QCOMPARE(pArea->tabText(pArea->indexOf(pOther->widget())), QStringLiteral("other.txt*"));
    QVERIFY(trigger(Constants::SAVEALL));
    QCOMPARE(readFile(m_cFile), QByteArray("again"));
    QCOMPARE(readFile(cOther), QByteArray("other changed"));
    QVERIFY(DocumentManager::modifiedDocuments().isEmpty());
    // With both documents written, the command is disabled again.
    QVERIFY(!trigger(Constants::SAVEALL));
    // The IDE's own writes are no outside changes: nothing is reloaded or asked.
    QTest::qWait(200);
    QCOMPARE(textOf(pEditor)->plainText(), QStringLiteral("again"));
    EditorManager::closeAllEditors(false);
}

// Save As writes the new file, leaves the old one, and the editor follows the new name and its changes.
void TestDocuments::saveAsMovesTheEditor()
{
    Internal::MainWindow cWindow;
    auto* pArea = cWindow.findChild<QTabWidget*>(QStringLiteral("EditorArea"));
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("copy"));
    const QString cCopy = m_pFolder->filePath(QStringLiteral("copy.txt"));
    TestSupport::DialogAnswerer cDialogs;
    // copy.txt does not exist yet, so no overwrite question follows and one entry is enough.
    cDialogs.file(cCopy);
    QVERIFY(trigger(Constants::SAVEAS));
    QVERIFY(cDialogs.wait());
    QCOMPARE(readFile(cCopy), QByteArray("copy"));
    QCOMPARE(readFile(m_cFile), QByteArray("first\n"));
    QCOMPARE(pEditor->document()->filePath().toString(), cCopy);
    QCOMPARE(pArea->tabText(pArea->currentIndex()), QStringLiteral("copy.txt"));
    QCOMPARE(cWindow.windowTitle(), QStringLiteral("copy.txt[*] - Zelk IDE"));
    // The time gap serves the same purpose as in outsideChangeReloads(). The document is
    // unmodified after Save As, so the outside change to the copy must be loaded without a
    // question.
    QThread::msleep(20);
    writeFile(cCopy, "outside\n");
    QTRY_COMPARE_WITH_TIMEOUT(textOf(pEditor)->plainText(), QStringLiteral("outside\n"), TestSupport::scaledTime(5000));
    EditorManager::closeAllEditors(false);
}

// Closing a modified editor (its tab's close button, the Close command) asks first; Cancel keeps it open.
void TestDocuments::closingModifiedEditorAsks_data()
{
    // Selects the route: "tab" clicks the tab's close button, and other values run the Close
    // command.
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("onDisk");
    QTest::newRow("tab, save") << "tab" << "Save All" << true << QByteArray("changed");
    QTest::newRow("tab, do not save") << "tab" << "Do Not Save" << true << QByteArray("first\n");
    QTest::newRow("tab, cancel") << "tab" << "Cancel" << false << QByteArray("first\n");
    QTest::newRow("command, save") << "command" << "Save All" << true << QByteArray("changed");
    QTest::newRow("command, cancel") << "command" << "Cancel" << false << QByteArray("first\n");
}

void TestDocuments::closingModifiedEditorAsks()
{
    QFETCH(QString, how);
    QFETCH(QString, button);
    QFETCH(bool, closed);
    QFETCH(QByteArray, onDisk);
    Internal::MainWindow cWindow;
    cWindow.show();
    auto* pArea = cWindow.findChild<QTabWidget*>(QStringLiteral("EditorArea"));
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(button).withText(QStringLiteral("notes.txt"));
    if (how == QLatin1String("tab")) {
        // Index 0 is the tab of the one open file. The cast gives null if there is no button on
        // the right side of the tab, which the next line catches.
        QAbstractButton* pClose = qobject_cast<QAbstractButton*>(pArea->tabBar()->tabButton(0, QTabBar::RightSide));
        QVERIFY(pClose);
        pClose->click();
    } else {
        QVERIFY(trigger(Constants::CLOSE));
    }
    QVERIFY(cDialogs.wait());
    QCOMPARE(readFile(m_cFile), onDisk);
    QCOMPARE(EditorManager::visibleEditors().isEmpty(), closed);
    QCOMPARE(pArea->count(), closed ? 0 : 1);
    // The closed editor was the only one, so no current editor remains. After Cancel it is still
    // the same one.
    QCOMPARE(EditorManager::currentEditor(), closed ? nullptr : pEditor);
    EditorManager::closeAllEditors(false);
}

// Quitting (closing the main window) asks the same question; Cancel keeps the IDE running.
void TestDocuments::quittingAsksAboutModified_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("quits");
    QTest::addColumn<QByteArray>("onDisk");
    // Cancel has to run before the row that quits, since the dialogs of a later row could not run
    // their loops any more.
    QTest::newRow("cancel") << "Cancel" << false << QByteArray("first\n");
    QTest::newRow("save, last") << "Save All" << true << QByteArray("changed");
}

void TestDocuments::quittingAsksAboutModified()
{
    QFETCH(QString, button);
    QFETCH(bool, quits);
    QFETCH(QByteArray, onDisk);
    Internal::MainWindow cWindow;
    cWindow.show();
    IEditor* pEditor = EditorManager::openEditor(m_cFile);
    textOf(pEditor)->setPlainText(QStringLiteral("changed"));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button(button).withText(QStringLiteral("notes.txt"));
    // close() returns whether the window accepted the close event, and it returns only after the
    // question has been answered.
    QCOMPARE(cWindow.close(), quits);
    QVERIFY(cDialogs.wait());
    QCOMPARE(readFile(m_cFile), onDisk);
    QCOMPARE(cWindow.isVisible(), !quits);
    // Quitting closes the editors too, while Cancel leaves the modified one open with its changes.
    QCOMPARE(EditorManager::visibleEditors().isEmpty(), quits);
    // Needed for the cancelled row, where the editor would otherwise outlive the window on the
    // stack.
    EditorManager::closeAllEditors(false);
}

HOST_GUI_TEST_MAIN(TestDocuments)
#include "tst_documents.moc"
