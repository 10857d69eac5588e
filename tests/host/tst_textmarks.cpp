/*
 * Drives real text editors on small files to check that marks tell the right line after edits,
 * undo, reload and close, that open documents are found by path, and that margin clicks ask for
 * marks. Each test opens an editor on a file in a fresh folder and reads the outcome back through
 * marks, cursors or signal spies. Marks and editors count lines from 1 while QTextDocument counts
 * blocks from 0, hence the plus and minus one throughout. Editors are closed after a test, before
 * its folder is replaced.
 */
#include "HostTestMain.h"

#include "coreplugin/DocumentModel.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "texteditor/TextDocument.h"
#include "texteditor/TextEditorWidget.h"
#include "texteditor/TextMark.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>
#include <vector>

using Core::EditorManager;
using TextEditor::BaseTextEditor;
using TextEditor::TextMark;

// Marks in the text editor's marker area, the editor's lines and the open documents by path.
class TestTextMarks : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init() before and cleanup() after each test function, and again for each data
    // row, so an edit or reload in one row does not reach the next.
    void init();
    void cleanup();
    void marksFollowTheText_data();
    void marksFollowTheText();
    void linesFollowEveryEdit_data();
    void linesFollowEveryEdit();
    void reloadKeepsTheLines_data();
    void reloadKeepsTheLines();
    void removedAndDeletedMarks();
    void openAtLineAndFindByPath();
    void marginClickRequestsMark();

private:
    BaseTextEditor* open(const QString& in_cName);

    TextEditor::PlainTextEditorFactory m_cFactory;
    std::unique_ptr<QTemporaryDir> m_pFolder;
};

void TestTextMarks::init()
{
    // Assigning the new folder deletes the one of the test before; cleanup() has closed the
    // editors on its files by then.
    m_pFolder = std::make_unique<QTemporaryDir>();
    for (const char* pName : {"a.c", "b.c"}) {
        QFile cFile(m_pFolder->filePath(QLatin1String(pName)));
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 40; ++i)
            cFile.write(QByteArray("line ") + QByteArray::number(i) + '\n');
    }
}

void TestTextMarks::cleanup()
{
    EditorManager::closeAllEditors(false);
}

BaseTextEditor* TestTextMarks::open(const QString& in_cName)
{
    // Null when no editor was opened or it is of another type, so callers check the result before
    // using it.
    return qobject_cast<BaseTextEditor*>(EditorManager::openEditor(m_pFolder->filePath(in_cName)));
}

void TestTextMarks::marksFollowTheText_data()
{
    QTest::addColumn<int>("editLine");
    QTest::addColumn<QString>("insert");
    QTest::addColumn<int>("expected");
    QTest::newRow("line inserted above") << 3 << "new\n" << 11;
    QTest::newRow("two lines inserted above") << 1 << "x\ny\n" << 12;
    // The text goes in right where the mark stands, but without a line break it must not move the
    // mark.
    QTest::newRow("typing within the line") << 10 << "abc" << 10;
    QTest::newRow("line inserted below") << 20 << "new\n" << 10;
}

void TestTextMarks::marksFollowTheText()
{
    QFETCH(int, editLine);
    QFETCH(QString, insert);
    QFETCH(int, expected);
    BaseTextEditor* pEditor = open(QStringLiteral("a.c"));
    QVERIFY(pEditor);
    // The mark lives on the stack and goes out of scope before cleanup() closes the editor, so it
    // is destroyed while still in the document.
    TextMark cMark(QString(), 10, Core::Id("Test.Mark"));
    QVERIFY(pEditor->textDocument()->addMark(&cMark));
    QCOMPARE(cMark.lineNumber(), 10);
    QTextCursor cCursor(pEditor->textDocument()->document()->findBlockByNumber(editLine - 1));
    cCursor.insertText(insert);
    QCOMPARE(cMark.lineNumber(), expected);
    cMark.move(30);
    QCOMPARE(cMark.lineNumber(), 30);
    // A line past the end is cut down to the last block: 400 becomes 42 after one inserted line
    // and 41 when only "abc" was typed.
    cMark.move(400);
    QCOMPARE(cMark.lineNumber(), pEditor->textDocument()->document()->blockCount());
}

void TestTextMarks::reloadKeepsTheLines_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QList<int>>("expected");
    QTest::newRow("line appended") << "append" << QList<int>{1, 10, 40};
    QTest::newRow("line inserted at the top") << "insert" << QList<int>{1, 10, 40};
    QTest::newRow("cut to 20 lines") << "cut" << QList<int>{1, 10, 21};
    QTest::newRow("unchanged") << "" << QList<int>{1, 10, 40};
}

// A document read again from its file keeps each mark on its line number, the last line where the file is
// shorter now; the cursor stays where the user left it.
void TestTextMarks::reloadKeepsTheLines()
{
    QFETCH(QString, change);
    QFETCH(QList<int>, expected);
    BaseTextEditor* pEditor = open(QStringLiteral("a.c"));
    QVERIFY(pEditor);
    TextEditor::TextDocument* pDocument = pEditor->textDocument();
    std::vector<std::unique_ptr<TextMark>> cMarks;
    for (int nLine : {1, 10, 40}) {
        cMarks.push_back(std::make_unique<TextMark>(QString(), nLine, Core::Id("Test.Mark")));
        QVERIFY(pDocument->addMark(cMarks.back().get()));
    }
    QFile cFile(m_pFolder->filePath(QStringLiteral("a.c")));
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    QByteArray cText = cFile.readAll();
    cFile.close();
    // The "unchanged" row matches no branch: the same bytes are written back and the reload still
    // has to run.
    if (change == "append")
        cText += "/* x */\n";
    else if (change == "insert")
        cText.prepend("/* x */\n");
    else if (change == "cut")
        cText = cText.split('\n').mid(0, 20).join('\n') + '\n';
    QVERIFY(cFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    cFile.write(cText);
    cFile.close();
    QTextCursor cPlace(pDocument->document()->findBlockByNumber(9));
    cPlace.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    pEditor->editorWidget()->setTextCursor(cPlace);
    // Created after the marks were added, so that signals from addMark() are not counted.
    QSignalSpy cMarksChanged(pDocument, &TextEditor::TextDocument::marksChanged);
    QString cError;
    QVERIFY(pDocument->reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents));
    QCOMPARE(pDocument->plainText().toUtf8(), cText);
    QList<int> cLines;
    for (const std::unique_ptr<TextMark>& pMark : cMarks)
        cLines << pMark->lineNumber();
    QCOMPARE(cLines, expected);
    // One signal for the whole reload, not one for each of the three marks.
    QCOMPARE(cMarksChanged.count(), 1);
    const QTextCursor cCursor = pEditor->editorWidget()->textCursor();
    QCOMPARE(cCursor.blockNumber() + 1, 10);
    QCOMPARE(cCursor.positionInBlock(), 3);
}

void TestTextMarks::linesFollowEveryEdit_data()
{
    // The edit starts at a line and column, removes characters and inserts a text; then it is undone.
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("line break typed") << 10 << 0 << 0 << "\n";
    QTest::newRow("line end before a mark removed") << 9 << 6 << 1 << "";
    QTest::newRow("lines around marks removed") << 4 << 2 << 70 << "";
    QTest::newRow("lines replaced by as many") << 8 << 0 << 14 << "a\nb\n";
    QTest::newRow("lines inserted at a mark") << 10 << 0 << 0 << "x\ny\nz";
    QTest::newRow("typing within a line") << 13 << 3 << 0 << "abc";
    QTest::newRow("everything replaced") << 1 << 0 << 1000000 << "one\ntwo\n";
}

// The line a mark tells after any edit and its undo is the line its place in the text is at.
void TestTextMarks::linesFollowEveryEdit()
{
    QFETCH(int, line);
    QFETCH(int, column);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    BaseTextEditor* pEditor = open(QStringLiteral("a.c"));
    QVERIFY(pEditor);
    QTextDocument* pText = pEditor->textDocument()->document();
    std::vector<std::unique_ptr<TextMark>> cMarks;
    // Qt moves these cursors with each edit, so they serve as the reference for the marks. No
    // fixed numbers are used, because a place whose text was removed need not come back to its
    // first line on undo.
    std::vector<QTextCursor> cPlaces;
    for (int nLine = 1; nLine <= 40; nLine += 3) {
        cMarks.push_back(std::make_unique<TextMark>(QString(), nLine, Core::Id("Test.Mark")));
        QVERIFY(pEditor->textDocument()->addMark(cMarks.back().get()));
        cPlaces.emplace_back(pText->findBlockByNumber(nLine - 1));
        QCOMPARE(cMarks.back()->lineNumber(), nLine);
    }
    // A failed QCOMPARE returns from this lambda only; the test is recorded as failed, yet the
    // steps after it still run.
    const auto check = [&] {
        for (size_t i = 0; i < cMarks.size(); ++i)
            QCOMPARE(cMarks[i]->lineNumber(), cPlaces[i].blockNumber() + 1);
    };
    QTextCursor cEdit(pText->findBlockByNumber(line - 1));
    cEdit.setPosition(cEdit.position() + column);
    // characterCount() includes the final block's separator, so the last valid position is one
    // less. Without the limit, setPosition() would reject the 1000000 of the last row and select
    // nothing.
    cEdit.setPosition(qMin(cEdit.position() + removed, pText->characterCount() - 1), QTextCursor::KeepAnchor);
    // Removing the selection and inserting the text form one undo step, so a single undo() takes
    // back both.
    cEdit.insertText(inserted);
    check();
    pText->undo();
    check();
    pText->redo();
    check();
}

void TestTextMarks::removedAndDeletedMarks()
{
    BaseTextEditor* pEditor = open(QStringLiteral("a.c"));
    QVERIFY(pEditor);
    TextEditor::TextDocument* pDocument = pEditor->textDocument();
    // On the heap, so that the test can delete it while the document still lists it.
    auto* pMark = new TextMark(QString(), 5, Core::Id("Test.Mark"));
    TextMark cOther(QString(), 6, Core::Id("Test.Mark"));
    QVERIFY(pDocument->addMark(pMark));
    QVERIFY(pDocument->addMark(&cOther));
    // Adding a mark twice is refused and leaves the list at two entries.
    QVERIFY(!pDocument->addMark(&cOther));
    QCOMPARE(pDocument->marks().size(), 2);
    delete pMark;
    QCOMPARE(pDocument->marks(), QList<TextMark*>{&cOther});
    pDocument->removeMark(&cOther);
    QVERIFY(pDocument->marks().isEmpty());
    QVERIFY(!cOther.document());
    // A mark still in a document when its editor closes only forgets the document.
    QVERIFY(pDocument->addMark(&cOther));
    EditorManager::closeAllEditors(false);
    QVERIFY(!cOther.document());
    // The mark keeps its last line number without a document.
    QCOMPARE(cOther.lineNumber(), 6);
}

void TestTextMarks::openAtLineAndFindByPath()
{
    const QString cPath = m_pFolder->filePath(QStringLiteral("b.c"));
    QSignalSpy cOpened(EditorManager::instance(), &EditorManager::editorOpened);
    // The line counts from 1 and the column from 0, as the two checks below show.
    Core::IEditor* pEditor = EditorManager::openEditorAt(cPath, 25, 2);
    QVERIFY(pEditor);
    QCOMPARE(pEditor->currentLine(), 25);
    auto* pWidget = qobject_cast<BaseTextEditor*>(pEditor)->editorWidget();
    QCOMPARE(pWidget->textCursor().positionInBlock(), 2);
    // A second call for an open file returns the same editor and moves its cursor; the spy
    // confirms that nothing was opened again.
    QCOMPARE(EditorManager::openEditorAt(cPath, 7), pEditor);
    QCOMPARE(pEditor->currentLine(), 7);
    QCOMPARE(cOpened.count(), 1);

    Core::IEditor* pFirst = open(QStringLiteral("a.c"));
    QCOMPARE(EditorManager::currentEditor(), pFirst);
    QCOMPARE(Core::DocumentModel::editorsForFilePath(cPath), QList<Core::IEditor*>{pEditor});
    // The same file spelled with "/./" has to be found too, so paths are not compared as plain
    // text.
    QCOMPARE(Core::DocumentModel::editorsForFilePath(m_pFolder->path() + QStringLiteral("/./b.c")),
             QList<Core::IEditor*>{pEditor});
    QVERIFY(Core::DocumentModel::editorsForFilePath(m_pFolder->filePath(QStringLiteral("c.c"))).isEmpty());
    QCOMPARE(Core::DocumentModel::openedDocuments().size(), 2);
    EditorManager::activateEditor(pEditor);
    QCOMPARE(EditorManager::currentEditor(), pEditor);
}

void TestTextMarks::marginClickRequestsMark()
{
    BaseTextEditor* pEditor = open(QStringLiteral("a.c"));
    QVERIFY(pEditor);
    TextEditor::TextEditorWidget* pWidget = pEditor->editorWidget();
    pWidget->resize(400, 300);
    pWidget->show();
    QVERIFY(QTest::qWaitForWindowExposed(pWidget));
    // The margin is found by its object name, so renaming that widget breaks this test.
    QWidget* pArea = pWidget->findChild<QWidget*>(QStringLiteral("MarkerArea"));
    QVERIFY(pArea);
    QSignalSpy cRequests(pWidget, &TextEditor::TextEditorWidget::markRequested);
    pWidget->gotoLine(1);
    const QRect cThird = pWidget->cursorRect(QTextCursor(pWidget->document()->findBlockByNumber(2)));
    const QPoint cPoint(2, cThird.center().y());
    QTest::mouseClick(pArea, Qt::LeftButton, {}, cPoint);
    // Until requests are enabled, a click in the margin stays without effect.
    QCOMPARE(cRequests.count(), 0);
    pWidget->setRequestMarkEnabled(true);
    QTest::mouseClick(pArea, Qt::LeftButton, {}, cPoint);
    QCOMPARE(cRequests.count(), 1);
    // The signal's second argument is the line, counted from 1.
    QCOMPARE(cRequests.at(0).at(1).toInt(), 3);
}

HOST_GUI_TEST_MAIN(TestTextMarks)

#include "tst_textmarks.moc"
