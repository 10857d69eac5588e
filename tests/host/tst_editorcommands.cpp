/*
 * Drives editor commands through a main window and the text editor plugin, and checks what a user
 * would notice: the current editor, the cursor, the focus, the clipboard and the text.
 * initTestCase() builds the window and the plugin once and the tests share them, while cleanup()
 * closes the editors after each test or data row. Most tests write a file into the temporary
 * folder with openText(), trigger an action or type into the locator, and read the result back
 * from the editor. Actions that ask for something get their answer from a DialogAnswerer prepared
 * beforehand.
 */
#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/ILocatorFilter.h"
#include "coreplugin/internal/MainWindow.h"
#include "extensionsystem/PluginManager.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorPlugin.h"
#include "texteditor/TextMark.h"
#include "texteditor/TextEditorWidget.h"

#include <QAction>
#include <QClipboard>
#include <QLineEdit>
#include <QToolButton>

#include <memory>

using namespace Core;

namespace {

const char s_cPlainId[] = "Core.PlainTextEditor";

// Gives nullptr for a null editor as well as for one of another type, so a failed openText() can
// be passed straight in and checked once.
TextEditor::BaseTextEditor* textEditor(IEditor* in_pEditor)
{
    return qobject_cast<TextEditor::BaseTextEditor*>(in_pEditor);
}

// An id without a registered command gives nullptr, so callers check the action before they
// trigger it.
QAction* commandAction(const char* in_pId)
{
    Command* pCommand = ActionManager::command(in_pId);
    return pCommand ? pCommand->action() : nullptr;
}

} // namespace

// The Edit menu's Copy, Go to Line and Select Encoding, the locator's line filter, editors for contents
// with a unique id, and the navigation history.
class TestEditorCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void contentsWithUniqueId_data();
    void contentsWithUniqueId();
    void activateEditorForDocument();
    void navigationHistoryCut();
    void lineFilter_data();
    void lineFilter();
    void gotoLineAsks();
    void copyTakesTheEditorsSelection();
    void selectEncodingRereadsTheFile();

private:
    IEditor* openText(const QString& in_cName, const QByteArray& in_cData);

    // Declared before the plugin, so that even without cleanupTestCase() the plugin is destroyed
    // first and the window after it.
    std::unique_ptr<Internal::MainWindow> m_pWindow;
    std::unique_ptr<TextEditor::TextEditorPlugin> m_pPlugin;
    QTemporaryDir m_cFolder;
};

void TestEditorCommands::initTestCase()
{
    m_pWindow = std::make_unique<Internal::MainWindow>();
    m_pPlugin = std::make_unique<TextEditor::TextEditorPlugin>();
    // A failed check here makes Qt Test skip the test functions, so they can rely on an
    // initialized plugin.
    QVERIFY(m_pPlugin->initialize({}, nullptr));
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    // QApplication::focusWidget() is null while no window of the program is active, and several
    // tests compare it.
    QApplication::setActiveWindow(m_pWindow.get());
}

void TestEditorCommands::cleanupTestCase()
{
    // The order matters: editors go first, then the plugin, then the window, the reverse of how
    // they came to be.
    EditorManager::closeAllEditors(false);
    m_pPlugin.reset();
    m_pWindow.reset();
}

void TestEditorCommands::cleanup()
{
    // Runs after each data row too, so a row starts without the editors of the one before and can
    // use the same file name again.
    EditorManager::closeAllEditors(false);
}

// Returns nullptr if the file can't be opened or takes fewer bytes than given. WriteOnly
// truncates, so a file left by an earlier test under the same name is replaced.
IEditor* TestEditorCommands::openText(const QString& in_cName, const QByteArray& in_cData)
{
    const QString cPath = m_cFolder.filePath(in_cName);
    QFile cFile(cPath);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(in_cData) != in_cData.size())
        return nullptr;
    // Closing flushes the buffered bytes; the editor would otherwise read a file that may still be
    // empty.
    cFile.close();
    return EditorManager::openEditor(cPath);
}

void TestEditorCommands::contentsWithUniqueId_data()
{
    QTest::addColumn<QString>("firstId");
    QTest::addColumn<QString>("secondId");
    QTest::addColumn<bool>("same");
    QTest::newRow("no id: always a new editor") << "" << "" << false;
    QTest::newRow("same id: the open editor") << "log" << "log" << true;
    QTest::newRow("other id") << "log" << "trace" << false;
}

void TestEditorCommands::contentsWithUniqueId()
{
    QFETCH(QString, firstId);
    QFETCH(QString, secondId);
    QFETCH(bool, same);
    IEditor* pFirst = EditorManager::openEditorWithContents(s_cPlainId, "first", "one\n", firstId);
    QVERIFY(pFirst);
    QCOMPARE(textEditor(pFirst)->textDocument()->plainText(), QStringLiteral("one\n"));
    // Another editor comes to the front in between, so the later check of the current editor also
    // shows that a reused editor is brought back.
    QVERIFY(openText(QStringLiteral("other.txt"), "other\n"));
    // With "log" twice the first editor comes back and the new contents are dropped: its text is
    // still "one\n" and not "two\n".
    IEditor* pSecond = EditorManager::openEditorWithContents(s_cPlainId, "second", "two\n", secondId);
    QCOMPARE(pSecond == pFirst, same);
    QCOMPARE(EditorManager::currentEditor(), pSecond);
    QCOMPARE(textEditor(pFirst)->textDocument()->plainText(), QStringLiteral("one\n"));
    // A closed editor's id is free again.
    EditorManager::closeEditor(pFirst, false);
    // pFirst dangles by now and a new editor could get the same address, so the text is compared
    // and not the pointer.
    IEditor* pThird = EditorManager::openEditorWithContents(s_cPlainId, "third", "three\n", firstId);
    QVERIFY(pThird);
    QCOMPARE(textEditor(pThird)->textDocument()->plainText(), QStringLiteral("three\n"));
}

void TestEditorCommands::activateEditorForDocument()
{
    IEditor* pFirst = openText(QStringLiteral("a.txt"), "a\n");
    IEditor* pSecond = openText(QStringLiteral("b.txt"), "b\n");
    QCOMPARE(EditorManager::currentEditor(), pSecond);
    QVERIFY(EditorManager::activateEditorForDocument(pFirst->document()));
    QCOMPARE(EditorManager::currentEditor(), pFirst);
    // This document has no editor, so the call has to report false and leave the current editor as
    // it is.
    TextEditor::TextDocument cLoose;
    QVERIFY(!EditorManager::activateEditorForDocument(&cLoose));
    QCOMPARE(EditorManager::currentEditor(), pFirst);
}

// Back and forward skip closed editors; a cut forgets what lies ahead.
void TestEditorCommands::navigationHistoryCut()
{
    // Opening the files makes the history a, b, c with c current. Two steps back lead to a; once b
    // is closed, one step forward lands on c.
    IEditor* pA = openText(QStringLiteral("a.txt"), "a\n");
    IEditor* pB = openText(QStringLiteral("b.txt"), "b\n");
    IEditor* pC = openText(QStringLiteral("c.txt"), "c\n");
    QVERIFY(EditorManager::goBackInNavigationHistory());
    QCOMPARE(EditorManager::currentEditor(), pB);
    QVERIFY(EditorManager::goBackInNavigationHistory());
    QCOMPARE(EditorManager::currentEditor(), pA);
    EditorManager::closeEditor(pB, false);
    QCOMPARE(EditorManager::currentEditor(), pA);
    QVERIFY(EditorManager::canGoForwardInNavigationHistory());
    QVERIFY(EditorManager::goForwardInNavigationHistory());
    QCOMPARE(EditorManager::currentEditor(), pC);
    QVERIFY(EditorManager::goBackInNavigationHistory());
    QCOMPARE(EditorManager::currentEditor(), pA);
    // The editor of c is still open here. What the cut takes away is the way forward to it, so the
    // step fails and a stays current.
    EditorManager::cutForwardNavigationHistory();
    QVERIFY(!EditorManager::canGoForwardInNavigationHistory());
    QVERIFY(!EditorManager::goForwardInNavigationHistory());
    QCOMPARE(EditorManager::currentEditor(), pA);
}

void TestEditorCommands::lineFilter_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::newRow("line") << "l 3" << true << 3 << 0;
    QTest::newRow("line and column") << "l 2:3" << true << 2 << 2;
    QTest::newRow("no number") << "l x" << true << 1 << 0;
    QTest::newRow("line 0") << "l 0" << true << 1 << 0;
    QTest::newRow("three parts") << "l 2:3:4" << true << 1 << 0;
    QTest::newRow("disabled") << "l 3" << false << 1 << 0;
}

// Typed into the locator's field of the main window, as the user does.
void TestEditorCommands::lineFilter()
{
    QFETCH(QString, entry);
    QFETCH(bool, enabled);
    QFETCH(int, line);
    QFETCH(int, column);
    auto* pEditor = textEditor(openText(QStringLiteral("lines.txt"), "one\ntwo\nthree\nfour\n"));
    QVERIFY(pEditor);
    pEditor->gotoLine(1);
    ILocatorFilter* pFilter = nullptr;
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        if (auto* pCandidate = qobject_cast<ILocatorFilter*>(pObject);
            pCandidate && pCandidate->id() == Id(Constants::LINE_FILTER))
            pFilter = pCandidate;
    QVERIFY(pFilter);
    // The filter outlives the row, so it is enabled again right after the key press. A failing
    // QCOMPARE returns from the function and would skip a later reset.
    pFilter->setEnabled(enabled);
    auto* pLocator = m_pWindow->findChild<QLineEdit*>(QStringLiteral("Locator"));
    QVERIFY(pLocator);
    pLocator->setText(entry);
    QTest::keyClick(pLocator, Qt::Key_Return);
    pFilter->setEnabled(true);
    QCOMPARE(pEditor->currentLine(), line);
    QCOMPARE(pEditor->editorWidget()->textCursor().positionInBlock(), column);
    // An accepted entry empties the field; a refused one leaves the text there.
    QCOMPARE(pLocator->text().isEmpty(), line != 1);
    // An accepted line gives the keys to the editor.
    if (line != 1)
        QTRY_COMPARE(QApplication::focusWidget(), pEditor->widget());
    // The clear button fades in and out through an animation that frees itself when it ends; it ends here,
    // not after the program.
    for (QToolButton* pButton : pLocator->findChildren<QToolButton*>())
        if (pButton->property("opacity").isValid())
            QTRY_COMPARE(pButton->property("opacity").toReal(), pLocator->text().isEmpty() ? 0.0 : 1.0);
}

void TestEditorCommands::gotoLineAsks()
{
    auto* pEditor = textEditor(openText(QStringLiteral("goto.txt"), "one\ntwo\nthree\n"));
    QVERIFY(pEditor);
    QAction* pGoto = commandAction(Constants::GOTO);
    QVERIFY(pGoto);
    // The keys were elsewhere (a tree after a double-click on a file): they go to the editor.
    auto* pLocator = m_pWindow->findChild<QLineEdit*>(QStringLiteral("Locator"));
    QVERIFY(pLocator);
    // Moves the focus away from the editor first, or the check at the end would pass without the
    // command doing anything.
    pLocator->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), pLocator);
    TestSupport::DialogAnswerer cDialogs;
    // The answer is set up before the trigger, because a dialog with its own event loop would hold
    // up the lines after trigger().
    cDialogs.number(3).withText(QStringLiteral("Line"));
    pGoto->trigger();
    QVERIFY(cDialogs.wait());
    QCOMPARE(pEditor->currentLine(), 3);
    // The window is active again once the dialog has gone, as a window manager makes it.
    QApplication::setActiveWindow(m_pWindow.get());
    QTRY_COMPARE(QApplication::focusWidget(), pEditor->widget());
}

// Without a focus widget that copies, the current editor's selection is copied.
void TestEditorCommands::copyTakesTheEditorsSelection()
{
    auto* pEditor = textEditor(openText(QStringLiteral("copy.txt"), "copied text\n"));
    QVERIFY(pEditor);
    if (QWidget* pFocus = QApplication::focusWidget())
        pFocus->clearFocus();
    // textCursor() returns a copy, so the selection takes effect once setTextCursor() hands it
    // back.
    QTextCursor cCursor = pEditor->editorWidget()->textCursor();
    cCursor.setPosition(0);
    // The anchor stays at 0 and the position goes to 6, which selects the six letters of "copied".
    cCursor.setPosition(6, QTextCursor::KeepAnchor);
    pEditor->editorWidget()->setTextCursor(cCursor);
    // Known other text, so that a copy which does nothing leaves "before" and fails the
    // comparison.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QAction* pCopy = commandAction(Constants::COPY);
    QVERIFY(pCopy);
    pCopy->trigger();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("copied"));
}

// An unmodified file is shown as read with the chosen encoding; its marks stay on their lines.
void TestEditorCommands::selectEncodingRereadsTheFile()
{
    // The byte E9 is "é" in ISO-8859-1, but in UTF-8 it opens a longer sequence that the line
    // break cuts short. The expected text is decoded from the same bytes with fromUtf8(), so it
    // holds the same replacement character.
    auto* pEditor = textEditor(openText(QStringLiteral("latin.txt"), "caf\xe9\n"));
    QVERIFY(pEditor);
    QCOMPARE(pEditor->textDocument()->plainText(), QString::fromUtf8("caf\xe9\n"));
    TextEditor::TextMark cMark(QString(), 1, Core::Id("Test.Mark"));
    QVERIFY(pEditor->textDocument()->addMark(&cMark));
    QAction* pSelect = commandAction(Constants::SELECT_ENCODING);
    QVERIFY(pSelect);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.text(QStringLiteral("ISO-8859-1"));
    pSelect->trigger();
    QVERIFY(cDialogs.wait());
    // C3 A9 is "é" in UTF-8: the same file bytes now decode to the intended letter.
    QCOMPARE(pEditor->textDocument()->plainText(), QString::fromUtf8("caf\xc3\xa9\n"));
    // Reading the file again replaces the text but must not count as an edit.
    QVERIFY(!pEditor->document()->isModified());
    QCOMPARE(cMark.lineNumber(), 1);
}

// Q_OBJECT is used inside a .cpp file, so the moc output is included below, after the class it
// refers to.
HOST_GUI_TEST_MAIN(TestEditorCommands)
#include "tst_editorcommands.moc"
