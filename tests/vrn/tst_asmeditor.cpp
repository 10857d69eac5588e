/*
 * Opens small files through the host's editor manager and checks which editor each gets and how
 * the assembler editor answers help requests, toggles comments and splits. initTestCase adds the
 * MIME types, then makes the main window and the editor factories, which serve the whole run. Each
 * test writes a file into the temporary folder, opens it and looks at the editor, its widget and
 * its document; cleanup closes the editors in between.
 */
#include "HostTestMain.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/IEditorFactory.h"
#include "coreplugin/internal/MainWindow.h"
#include "texteditor/GenericHighlighter.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "utils/MimeDatabase.h"
#include "vrn/editors/AsmEditor.h"
#include "vrn/editors/AsmEditorFactory.h"
#include "vrn/editors/AsmEditorWidget.h"
#include "vrn/editors/HtfEditorFactory.h"

#include <QAction>
#include <QMenu>
#include <QFile>
#include <QSyntaxHighlighter>
#include <QTemporaryDir>
#include <QTextDocument>

#include <memory>

using Morvanth::Vrn::Editors::AsmEditor;
using Morvanth::Vrn::Editors::AsmEditorWidget;

namespace {

// Gives *.asm and *.htf types of their own. As they are subclasses of a generic assembler type and
// of plain text, an editor for the parent type can match them too; factoryChoice therefore checks
// that the special factory comes first.
const char g_cMimeXml[] = "<?xml version='1.0'?>\n"
                          "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
                          "  <mime-type type='text/x-zelk-asm'>\n"
                          "    <sub-class-of type='text/x-qtcreator-generic-asm'/>\n"
                          "    <glob pattern='*.asm'/>\n"
                          "  </mime-type>\n"
                          "  <mime-type type='text/x-zelk-htf'>\n"
                          "    <sub-class-of type='text/plain'/>\n"
                          "    <glob pattern='*.htf'/>\n"
                          "  </mime-type>\n"
                          "</mime-info>\n";

} // namespace

// The assembler and HTF editors through the host's editor manager, and the choice of editor by MIME type.
class TestAsmEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void commandHelp_data();
    void commandHelp();
    void factoryChoice_data();
    void factoryChoice();
    void hashComments_data();
    void hashComments();
    void contextMenusAndSplit();

private:
    // Writes a file into m_cFolder and gives back its full path.
    QString write(const QString& in_cName, const QByteArray& in_cText);

    // Made before the factories and released after them.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pPlain;
    std::unique_ptr<Morvanth::Vrn::Editors::AsmEditorFactory> m_pAsm;
    std::unique_ptr<Morvanth::Vrn::Editors::HtfEditorFactory> m_pHtf;
    QTemporaryDir m_cFolder;
};

void TestAsmEditor::initTestCase()
{
    // The types have to be known before a file is opened, since the editor is chosen by MIME type.
    QVERIFY(Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cMimeXml)));
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    m_pPlain = std::make_unique<TextEditor::PlainTextEditorFactory>();
    m_pAsm = std::make_unique<Morvanth::Vrn::Editors::AsmEditorFactory>();
    m_pHtf = std::make_unique<Morvanth::Vrn::Editors::HtfEditorFactory>(nullptr);
}

void TestAsmEditor::cleanupTestCase()
{
    // Reverse of the order in which initTestCase made them, so the factories are gone before the
    // host window.
    m_pHtf.reset();
    m_pAsm.reset();
    m_pPlain.reset();
    m_pHost.reset();
}

void TestAsmEditor::cleanup()
{
    // The data rows use "help.asm" and "c.asm" again and again with other contents; an editor left
    // open could show the text of the row before.
    Core::EditorManager::closeAllEditors(false);
}

QString TestAsmEditor::write(const QString& in_cName, const QByteArray& in_cText)
{
    const QString cPath = m_cFolder.filePath(in_cName);
    QFile cFile(cPath);
    // An existing file is truncated on opening. A short write counts as a failure and gives an
    // empty path. The file is closed when cFile goes out of scope, so the text is on disk before
    // the caller opens an editor on it.
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(in_cText) != in_cText.size())
        return QString();
    return cPath;
}

// '|' marks the cursor; it is not part of the text.
void TestAsmEditor::commandHelp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("helpId");
    // The id is "command/" and the word before the parenthesis in lower case. The cursor may stand
    // anywhere from the start of the line up to the parenthesis: in the blanks, in the word or
    // right behind it.
    QTest::newRow("line start") << "|  SetReg (1)" << "command/setreg";
    QTest::newRow("in the blanks") << " | SetReg (1)" << "command/setreg";
    QTest::newRow("in the word") << "  Set|Reg (1)" << "command/setreg";
    QTest::newRow("before the parenthesis") << "  SetReg |(1)" << "command/setreg";
    // One character further, behind the parenthesis, the cursor is in the arguments and there is
    // no help.
    QTest::newRow("after the parenthesis") << "  SetReg (|1)" << "";
    // A label in front gives no help, even with the cursor right at the word before the
    // parenthesis.
    QTest::newRow("colon first") << "label: |run (1)" << "";
    QTest::newRow("underscores") << "|set_core_reg(1)" << "command/set_core_reg";
    // Only the cursor's own line counts. Here "Go" is found in the second line; in the next row
    // the only parenthesis is in the line above, which gives nothing.
    QTest::newRow("later line") << "first (0)\n  |Go (x)\nlast" << "command/go";
    QTest::newRow("parenthesis on the line before") << "first (0)\n|Go x" << "";
    QTest::newRow("no parenthesis") << "|mov r1, r2" << "";
}

void TestAsmEditor::commandHelp()
{
    QFETCH(QString, text);
    QFETCH(QString, helpId);
    // The index of the marker is also the cursor position once the marker is removed: in "
    // Set|Reg (1)" it is 5, which is then the place between "t" and "R".
    const int nPosition = text.indexOf(QLatin1Char('|'));
    text.remove(nPosition, 1);
    QTextDocument cText(text);
    // First the bare search on a document without an editor, then the same position through an
    // open editor, so a failure shows which of the two is at fault.
    QCOMPARE(AsmEditor::commandHelpId(&cText, nPosition), helpId);

    const QString cPath = write(QStringLiteral("help.asm"), text.toUtf8());
    auto* pEditor = qobject_cast<AsmEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    QTextCursor cCursor = pEditor->editorWidget()->textCursor();
    cCursor.setPosition(nPosition);
    pEditor->editorWidget()->setTextCursor(cCursor);
    QStringList cAnswers;
    pEditor->contextHelp([&](const Core::HelpItem& in_cItem) { cAnswers << in_cItem.helpId(); });
    // Without a help id the callback must not be called at all, rather than be called with an
    // empty id; the help manager below still returns an item, whose id is empty.
    QCOMPARE(cAnswers, helpId.isEmpty() ? QStringList() : QStringList{helpId});
    // The host's help request for the focused text reaches the editor's answer.
    QCOMPARE(Core::HelpManager::contextHelpFor(pEditor->editorWidget()->viewport()).helpId(), helpId);
}

void TestAsmEditor::factoryChoice_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("editorId");
    QTest::addColumn<int>("language");
    QTest::addColumn<bool>("marks");
    QTest::newRow("C source") << "a.c" << "Core.PlainTextEditor" << int(TextEditor::GenericHighlighter::C) << true;
    QTest::newRow("C header") << "a.h" << "Core.PlainTextEditor" << int(TextEditor::GenericHighlighter::C) << true;
    QTest::newRow("assembler") << "a.asm" << "Zelk.AsmEditor.Id" << int(TextEditor::GenericHighlighter::Assembler)
                               << true;
    // -1 stands for a document without a GenericHighlighter, as opposed to Plain, which is the
    // language of a highlighter that exists.
    QTest::newRow("HTF") << "a.htf" << "Zelk.HtfEditor.Id" << -1 << false;
    QTest::newRow("unknown type") << "a.qqz" << "Core.PlainTextEditor" << int(TextEditor::GenericHighlighter::Plain)
                                  << true;
}

void TestAsmEditor::factoryChoice()
{
    QFETCH(QString, name);
    QFETCH(QString, editorId);
    QFETCH(int, language);
    QFETCH(bool, marks);
    const QString cPath = write(name, "x\n");
    const QList<Core::IEditorFactory*> cFactories = Core::IEditorFactory::preferredEditorFactories(cPath);
    // For the plain text editor the order of the factories is not checked, only the editor that
    // opens.
    if (editorId != QLatin1String("Core.PlainTextEditor")) {
        QVERIFY(!cFactories.isEmpty());
        QCOMPARE(cFactories.first()->id(), Core::Id(editorId.toUtf8()));
    }
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    // Checked both ways: the other files must not open in an assembler editor either.
    QCOMPARE(qobject_cast<AsmEditor*>(pEditor) != nullptr, editorId == QLatin1String("Zelk.AsmEditor.Id"));
    QCOMPARE(pEditor->editorWidget()->marksVisible(), marks);
    auto* pHighlighter = pEditor->textDocument()->document()->findChild<TextEditor::GenericHighlighter*>();
    // The highlighter is a child of the text document, which is why it is searched there and not
    // in the widget.
    QCOMPARE(pHighlighter ? int(pHighlighter->language()) : -1, language);
}

void TestAsmEditor::hashComments_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<QString>("commented");
    // Without a selection the line of the cursor is taken. Position 3 lies between the two blanks
    // of the second line, and "#" goes to the line start, before the indentation.
    QTest::newRow("cursor line") << "a\n  b\nc" << 3 << 3 << "a\n#  b\nc";
    QTest::newRow("selection") << "a\n  b\nc" << 0 << 3 << "#a\n#  b\nc";
    // Position 2 is the start of line "b". A selection that ends there holds none of its
    // characters, so "b" stays as it is.
    QTest::newRow("ends at a line start") << "a\nb\nc" << 0 << 2 << "#a\nb\nc";
    // One line has a "#" already and the other has none: both get one more. The second toggle then
    // takes one from each, and "##a" goes back to "#a"; skipping the first line would lose its own
    // "#".
    QTest::newRow("mixed lines all get one") << "#a\nb" << 0 << 4 << "##a\n#b";
}

// Toggling twice gives the text back.
void TestAsmEditor::hashComments()
{
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, commented);
    const QString cPath = write(QStringLiteral("c.asm"), text.toUtf8());
    auto* pEditor = qobject_cast<AsmEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    auto* pWidget = qobject_cast<AsmEditorWidget*>(pEditor->editorWidget());
    QVERIFY(pWidget);
    QTextCursor cCursor = pWidget->textCursor();
    cCursor.setPosition(from);
    // KeepAnchor selects from the first position to this one; with equal positions nothing is
    // selected.
    cCursor.setPosition(to, QTextCursor::KeepAnchor);
    pWidget->setTextCursor(cCursor);
    pWidget->unCommentSelection();
    QCOMPARE(pWidget->toPlainText(), commented);
    QTextCursor cAgain = pWidget->textCursor();
    cAgain.setPosition(from);
    // The end moves by the number of "#" added, so the same lines are selected again: in the
    // "selection" row the text grows by 2 and the end goes from 3 to 5, still inside the second
    // line.
    cAgain.setPosition(to + (commented.size() - text.size()), QTextCursor::KeepAnchor);
    pWidget->setTextCursor(cAgain);
    pWidget->unCommentSelection();
    QCOMPARE(pWidget->toPlainText(), text);
}

// Both context menus start with the editor commands the factory's action handler registered; a split is an
// assembler editor of its own on the same document, which keeps one highlighter.
void TestAsmEditor::contextMenusAndSplit()
{
    // The menus are looked up without opening an editor, so they must be there from the creation
    // of the factories on.
    for (const char* pMenu : {"Zelk.AsmEditor.Context.Menu", "Zelk.AsmEditor.Internal.Context.Menu"}) {
        Core::ActionContainer* pContainer = Core::ActionManager::actionContainer(pMenu);
        QVERIFY(pContainer);
        QStringList cEntries;
        for (const QAction* pAction : pContainer->menu()->actions())
            cEntries << (pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        // Only the first three entries are fixed; others may follow.
        QCOMPARE(cEntries.mid(0, 3), (QStringList{QStringLiteral("Jump To File Under Cursor"), QStringLiteral("-"),
                                                  QStringLiteral("Toggle Comment &Selection")}));
    }
    const QString cPath = write(QStringLiteral("split.asm"), "  Go (1)\n");
    auto* pEditor = qobject_cast<AsmEditor*>(Core::EditorManager::openEditor(cPath));
    QVERIFY(pEditor);
    auto* pSplit = qobject_cast<AsmEditor*>(Core::EditorManager::duplicateEditor(pEditor));
    QVERIFY(pSplit);
    // Same document object, not a second one on the same file; an edit in one view is thus seen in
    // the other.
    QCOMPARE(pSplit->document(), pEditor->document());
    QVERIFY(qobject_cast<AsmEditorWidget*>(pSplit->editorWidget()));
    QCOMPARE(pSplit->context().contains(Core::Id("Zelk.AsmEditor.Context")), true);
    // A split that added its own highlighter would leave two of them working on one document.
    QCOMPARE(pEditor->textDocument()->document()->findChildren<TextEditor::GenericHighlighter*>().size(), 1);
    QStringList cAnswers;
    pSplit->contextHelp([&](const Core::HelpItem& in_cItem) { cAnswers << in_cItem.helpId(); });
    // No cursor has been moved, so it stands at the start of "  Go (1)", where help for the line's
    // command is expected.
    QCOMPARE(cAnswers, QStringList{QStringLiteral("command/go")});
    // Goes through the registered command and not through the widget as hashComments does.
    // Whichever of the two editors takes it, the first one must show the change.
    Core::ActionManager::command("TextEditor.UnCommentSelection")->action()->trigger();
    QCOMPARE(pEditor->editorWidget()->toPlainText(), QStringLiteral("#  Go (1)\n"));
}

HOST_GUI_TEST_MAIN(TestAsmEditor)
#include "tst_asmeditor.moc"
