/*
 * Opens editors through EditorManager on files in a temporary folder and checks the text, marks,
 * current editor, command state and help that follow. The two factories held by the test class
 * supply the editor kinds: one that can be split, and a plain one that stands for another kind.
 * EditorManager, ActionManager and ICore are reached through static calls, so editors left open by
 * one test would still be there in the next; cleanup() closes them. After that, init() gives the
 * next data row fresh files.
 */
#include "HostTestMain.h"

#include "DialogAnswerer.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorActionHandler.h"
#include "texteditor/TextEditorFactory.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"

#include <QAction>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>

#include <memory>

using Core::EditorManager;
using TextEditor::BaseTextEditor;
using TextEditor::TextMark;

namespace {

const char g_cEditorId[] = "Test.SplitEditor";

// Editors of this kind split, hash comments, and take the optional actions the host's widgets can do.
class SplitEditorFactory : public TextEditor::TextEditorFactory
{
public:
    SplitEditorFactory()
    {
        setId(g_cEditorId);
        addMimeType(QStringLiteral("text/x-test-split"));
        setMarksVisible(true);
        setCommentDefinition(Utils::CommentDefinition::HashStyle);
        setEditorCreator([] {
            auto* pEditor = new BaseTextEditor;
            pEditor->setContext(Core::Context(Core::Id(g_cEditorId)));
            // duplicateEditor() depends on the editor's kind: the splitting tests need an editor
            // back for this one, while focusMakesCurrentAndSignals() expects null for a plain
            // editor.
            pEditor->setDuplicateSupported(true);
            return pEditor;
        });
        setEditorActionHandlers(UnCommentSelection | JumpToFileUnderCursor);
    }
};

// A file that cannot be opened gives a null string, so a startsWith() check on saved text fails
// instead of crashing. The file is read without the Text flag, so line ends are compared as they
// are on disk.
QString fileText(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(cFile.readAll()) : QString();
}

} // namespace

// Several editors on one document, the editor that has the focus, the edit commands of a kind of editor and
// the context help the host asks for.
class TestEditorSplits : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void splitSharesTheDocument_data();
    void splitSharesTheDocument();
    void focusMakesCurrentAndSignals();
    void commandsFollowTheCurrentEditor_data();
    void commandsFollowTheCurrentEditor();
    void contextHelpOfTheFocusedContext();

private:
    BaseTextEditor* open(const QString& in_cName, Core::Id in_cEditorId = g_cEditorId);

    // The factories are members so that both editor kinds exist before the first init() and for
    // the whole run.
    TextEditor::PlainTextEditorFactory m_cPlain;
    SplitEditorFactory m_cSplit;
    // Replaced by init() for each data row, which deletes the former folder with its files. By
    // then cleanup() has closed the editors that used them.
    std::unique_ptr<QTemporaryDir> m_pFolder;
};

void TestEditorSplits::init()
{
    m_pFolder = std::make_unique<QTemporaryDir>();
    for (const char* pName : {"a.s", "b.s"}) {
        // The QFile is local to the loop body, so it is flushed and closed before a test opens the
        // path.
        QFile cFile(m_pFolder->filePath(QLatin1String(pName)));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 20; ++i)
            cFile.write(QByteArray("line ") + QByteArray::number(i) + '\n');
    }
}

void TestEditorSplits::cleanup()
{
    // QtTest calls this after each data row, also after a failed one, so a test that returned
    // early leaves no editor behind.
    EditorManager::closeAllEditors(false);
}

BaseTextEditor* TestEditorSplits::open(const QString& in_cName, Core::Id in_cEditorId)
{
    // The cast turns both a failed open and an editor of another class into null, so callers check
    // the result before they use it.
    return qobject_cast<BaseTextEditor*>(EditorManager::openEditor(m_pFolder->filePath(in_cName), in_cEditorId));
}

void TestEditorSplits::splitSharesTheDocument_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::newRow("the first editor closes") << true;
    QTest::newRow("the split closes") << false;
}

// Edits, marks and saves of either editor show in both; closing one keeps the document, its marks and its
// unsaved text without asking; the last one takes the document with it.
void TestEditorSplits::splitSharesTheDocument()
{
    QFETCH(bool, closeFirst);
    BaseTextEditor* pFirst = open(QStringLiteral("a.s"));
    QVERIFY(pFirst);
    // Attached after the first open, so the count of 1 below stands for the split alone.
    QSignalSpy cOpened(EditorManager::instance(), &EditorManager::editorOpened);
    auto* pSplit = qobject_cast<BaseTextEditor*>(EditorManager::duplicateEditor(pFirst));
    QVERIFY(pSplit);
    QCOMPARE(cOpened.count(), 1);
    QCOMPARE(EditorManager::currentEditor(), pSplit);
    QCOMPARE(pSplit->document(), pFirst->document());
    QVERIFY(pSplit->editorWidget() != pFirst->editorWidget());
    QCOMPARE(pSplit->editorWidget()->commentDefinition().singleLine, QStringLiteral("#"));
    QVERIFY(pSplit->editorWidget()->marksVisible());
    QCOMPARE(Core::DocumentModel::editorsForDocument(pFirst->document()),
             (QList<Core::IEditor*>{pFirst, pSplit}));
    QCOMPARE(Core::DocumentModel::openedDocuments().size(), 1);

    TextMark cMark(QString(), 10, Core::Id("Test.Mark"));
    QVERIFY(pFirst->textDocument()->addMark(&cMark));
    pSplit->editorWidget()->gotoLine(2);
    pSplit->editorWidget()->textCursor().insertText(QStringLiteral("inserted\n"));
    QCOMPARE(cMark.lineNumber(), 11);
    // Block numbers start at 0, so block 1 is the second line, the one gotoLine(2) went to.
    QCOMPARE(pFirst->editorWidget()->document()->findBlockByNumber(1).text(), QStringLiteral("inserted"));
    QVERIFY(pFirst->document()->isModified());
    // Saving through the first editor has to clear the modified state seen through the split as
    // well.
    QVERIFY(EditorManager::saveDocument(pFirst));
    QVERIFY(fileText(m_pFolder->filePath(QStringLiteral("a.s"))).startsWith(QStringLiteral("line 1\ninserted\nline 2\n")));
    QVERIFY(!pSplit->document()->isModified());
    QCOMPARE(EditorManager::tabText(pSplit), QStringLiteral("a.s"));

    pSplit->editorWidget()->textCursor().insertText(QStringLiteral("unsaved "));
    QSignalSpy cAboutToClose(EditorManager::instance(), &EditorManager::editorAboutToClose);
    QList<int> cEditorsAtClose;
    // Context object of the connection below. The lambda holds references to locals, and cleanup()
    // may close editors after an early return, so the connection has to end with this function.
    QObject cReceiver;
    connect(EditorManager::instance(), &EditorManager::editorAboutToClose, &cReceiver, [&](Core::IEditor* in_pEditor) {
        cEditorsAtClose << Core::DocumentModel::editorsForDocument(in_pEditor->document()).size();
    });
    BaseTextEditor* pStays = closeFirst ? pSplit : pFirst;
    // Becomes null when the document is deleted, which tells a document that outlived the first
    // close from one that went with its last editor.
    const QPointer<Core::IDocument> pDocument(pFirst->document());
    {
        TestSupport::DialogAnswerer cNoQuestion;
        QVERIFY(EditorManager::closeEditor(closeFirst ? pFirst : pSplit));
    }
    QVERIFY(pDocument);
    // The signal comes while the closing editor is still listed: both editors are counted, not
    // just the one that stays.
    QCOMPARE(cEditorsAtClose, QList<int>{2});
    QCOMPARE(EditorManager::currentEditor(), pStays);
    QCOMPARE(pStays->textDocument()->marks(), QList<TextMark*>{&cMark});
    QVERIFY(pStays->document()->isModified());
    QVERIFY(pStays->textDocument()->plainText().contains(QStringLiteral("unsaved ")));
    pStays->editorWidget()->gotoLine(1);
    // The surviving editor still moves the mark, from 11 to 12, so closing the other one cut no
    // link between document and mark.
    pStays->editorWidget()->textCursor().insertText(QStringLiteral("top\n"));
    QCOMPARE(cMark.lineNumber(), 12);
    QVERIFY(EditorManager::saveAllDocuments());
    QVERIFY(fileText(m_pFolder->filePath(QStringLiteral("a.s"))).startsWith(QStringLiteral("top\nline 1\n")));

    QVERIFY(EditorManager::closeEditor(pStays, false));
    QVERIFY(!pDocument);
    // The document lets go of the mark when it goes away, so the mark on the stack keeps no
    // dangling pointer.
    QVERIFY(!cMark.document());
    QCOMPARE(cAboutToClose.count(), 2);
}

// The editor that takes the keyboard focus becomes the current one, without another tab or mode.
void TestEditorSplits::focusMakesCurrentAndSignals()
{
    BaseTextEditor* pFirst = open(QStringLiteral("a.s"));
    QVERIFY(pFirst);
    auto* pSplit = qobject_cast<BaseTextEditor*>(EditorManager::duplicateEditor(pFirst));
    QVERIFY(pSplit);
    QVERIFY(!EditorManager::duplicateEditor(open(QStringLiteral("b.s"), "Core.PlainTextEditor")));
    QWidget cWindow;
    auto* pLayout = new QHBoxLayout(&cWindow);
    pLayout->addWidget(pFirst->widget());
    pLayout->addWidget(pSplit->widget());
    cWindow.show();
    // setFocus() gives the keyboard focus only in an active window, so the focus checks have to
    // wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&cWindow));
    pFirst->widget()->setFocus();
    QTRY_COMPARE(EditorManager::currentEditor(), pFirst);
    // Both spies start once the first editor is current. Focus then goes to the split and back,
    // which makes two changes of the current editor but only one focusIn of the split.
    QSignalSpy cFocus(pSplit->editorWidget(), &TextEditor::TextEditorWidget::focusIn);
    QSignalSpy cCurrent(EditorManager::instance(), &EditorManager::currentEditorChanged);
    pSplit->widget()->setFocus();
    QTRY_COMPARE(EditorManager::currentEditor(), pSplit);
    QCOMPARE(cFocus.count(), 1);
    pFirst->widget()->setFocus();
    QTRY_COMPARE(EditorManager::currentEditor(), pFirst);
    QCOMPARE(cCurrent.count(), 2);
    QCOMPARE(cFocus.count(), 1);
    // The layout made both widgets children of the local window. They are taken out before it is
    // destroyed, or it would delete them while their editors still wait for cleanup().
    pLayout->removeWidget(pFirst->widget());
    pLayout->removeWidget(pSplit->widget());
    pFirst->widget()->setParent(nullptr);
    pSplit->widget()->setParent(nullptr);
}

// The command column holds ids separated by commas, triggered in order. The cursor is a character
// position in the text before, and openedFile names the file of the editor that is current at the
// end.
void TestEditorSplits::commandsFollowTheCurrentEditor_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("before");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("openedFile");
    QTest::newRow("comment") << "TextEditor.UnCommentSelection" << "x = 1\n" << 0 << "#x = 1\n" << "a.s";
    QTest::newRow("uncomment") << "TextEditor.UnCommentSelection" << "#x = 1\n" << 2 << "x = 1\n" << "a.s";
    // Position 11 lies inside the quoted name: the quote is at 9, "b" at 10 and the dot at 11.
    QTest::newRow("file in the same folder") << "TextEditor.JumpToFileUnderCursor" << ".include \"b.s\"\n" << 11
                                             << ".include \"b.s\"\n" << "b.s";
    // init() writes no c.s, so the jump finds nothing and a.s stays current.
    QTest::newRow("no such file") << "TextEditor.JumpToFileUnderCursor" << ".include \"c.s\"\n" << 11
                                  << ".include \"c.s\"\n" << "a.s";
    QTest::newRow("select all, cut") << "QtCreator.SelectAll,QtCreator.Cut" << "x\n" << 0 << "" << "a.s";
}

// A command of the editor kind acts on the current editor of that kind and is disabled while an editor of
// another kind is current.
void TestEditorSplits::commandsFollowTheCurrentEditor()
{
    QFETCH(QString, command);
    QFETCH(QString, before);
    QFETCH(int, cursor);
    QFETCH(QString, after);
    QFETCH(QString, openedFile);
    const QStringList cIds = command.split(QLatin1Char(','));
    BaseTextEditor* pPlain = open(QStringLiteral("b.s"), "Core.PlainTextEditor");
    QVERIFY(pPlain);
    for (const QString& cId : cIds) {
        QVERIFY(Core::ActionManager::command(Core::Id::fromString(cId)));
        QVERIFY(!Core::ActionManager::command(Core::Id::fromString(cId))->action()->isEnabled());
    }
    // With this editor gone, b.s can only become current again if the jump command opens it.
    EditorManager::closeEditor(pPlain, false);
    BaseTextEditor* pEditor = open(QStringLiteral("a.s"));
    QVERIFY(pEditor);
    QTextCursor cText(pEditor->textDocument()->document());
    // Selects the twenty lines from init(), so the insert replaces them. The later setPosition()
    // moves the anchor too, and the command starts without a selection.
    cText.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cText.insertText(before);
    cText.setPosition(cursor);
    pEditor->editorWidget()->setTextCursor(cText);
    for (const QString& cId : cIds) {
        QAction* pAction = Core::ActionManager::command(Core::Id::fromString(cId))->action();
        // Checked right before each trigger, so Cut is judged with the selection that SelectAll
        // has just made.
        QVERIFY2(pAction->isEnabled(), qPrintable(cId));
        pAction->trigger();
    }
    QVERIFY(pEditor->textDocument()->plainText().startsWith(after));
    QCOMPARE(QFileInfo(EditorManager::currentEditor()->document()->filePath().toString()).fileName(), openedFile);
}

// The host asks the context that holds the focus widget, else the current editor; a context answers the
// help it was given, a "qthelp://" link stands as it is.
void TestEditorSplits::contextHelpOfTheFocusedContext()
{
    BaseTextEditor* pEditor = open(QStringLiteral("a.s"));
    QVERIFY(pEditor);
    QVERIFY(Core::HelpManager::contextHelpFor(nullptr).isEmpty());
    pEditor->setContextHelp(Core::HelpItem(QStringLiteral("qthelp://test.ns/doc/editor.html")));
    QCOMPARE(Core::HelpManager::contextHelpFor(nullptr).helpId(), QStringLiteral("qthelp://test.ns/doc/editor.html"));
    // The viewport is a child of the editor widget, so help has to be found for widgets inside a
    // context's widget too.
    QCOMPARE(Core::HelpManager::urlForItem(Core::HelpManager::contextHelpFor(pEditor->editorWidget()->viewport())),
             QUrl(QStringLiteral("qthelp://test.ns/doc/editor.html")));

    QWidget cView;
    auto* pChild = new QWidget(&cView);
    Core::IContext cContext;
    cContext.setWidget(&cView);
    cContext.setContextHelp(Core::HelpItem(QStringLiteral("SomeView")));
    Core::ICore::addContextObject(&cContext);
    QCOMPARE(Core::HelpManager::contextHelpFor(pChild).helpId(), QStringLiteral("SomeView"));
    QVERIFY(Core::HelpManager::urlForItem(Core::HelpManager::contextHelpFor(pChild)).isEmpty());
    // Without the registration the same child belongs to no known context, and the answer falls
    // back to the current editor's help.
    Core::ICore::removeContextObject(&cContext);
    QCOMPARE(Core::HelpManager::contextHelpFor(pChild).helpId(), QStringLiteral("qthelp://test.ns/doc/editor.html"));
}

HOST_GUI_TEST_MAIN(TestEditorSplits)

#include "tst_editorsplits.moc"
