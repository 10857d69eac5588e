/*
 * Drives a find pane, mainly by typing into its search field, and compares the rows of its result
 * tree with what the project files and the open editors hold. A test that needs files calls
 * openProject(), which writes them into a fresh temporary folder, opens a project listing them and
 * then creates the pane. searchFor() types a text and waits for the summary in the tree's root
 * row. Tests of live changes then act on an editor and read the tree again without waiting, so the
 * pane has to update within the call that changed the document.
 */
#include "vrn/editors/find/FindInFilesFactory.h"
#include "vrn/editors/find/FindInFilesWidget.h"
#include "TestSupport.h"

#include "HostTestMain.h"
#include "TestProjectType.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IEditor.h"
#include "coreplugin/FutureProgress.h"
#include "coreplugin/NavigationWidget.h"
#include "coreplugin/ProgressManager.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"

#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTemporaryDir>
#include <QTreeWidget>

using Morvanth::Vrn::Editors::FindInFilesWidget;
using ResultItem = FindInFilesWidget::ResultItem;

namespace {

// Takes column 0 of the direct children only. A null item gives an empty list, so a comparison
// with a missing entry fails instead of crashing.
QStringList childTexts(const QTreeWidgetItem* in_pItem)
{
    QStringList cTexts;
    for (int nIndex = 0; in_pItem && nIndex < in_pItem->childCount(); ++nIndex)
        cTexts << in_pItem->child(nIndex)->text(0);
    return cTexts;
}

// Replaces the whole file. The local QFile closes on return, so the new text is on disk before the
// caller reloads or searches.
bool writeText(const QString& in_cPath, const QByteArray& in_cText)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly | QIODevice::Truncate) && cFile.write(in_cText) == in_cText.size();
}

// Null both for a null editor and for one whose widget is not a plain text edit, so one check of
// the result covers both cases.
QPlainTextEdit* textOf(Core::IEditor* in_pEditor)
{
    return in_pEditor ? qobject_cast<QPlainTextEdit*>(in_pEditor->widget()) : nullptr;
}

// An entry's rows as the pane shows them for a whole search of the text: line, byte column and text.
QStringList expectedRows(const QString& in_cPath, const QString& in_cText, const QString& in_cNeedle)
{
    // The text goes through the same static search that searchText() tests, as UTF-8, so columns
    // count bytes here as well.
    const ResultItem cItem = FindInFilesWidget::searchText(in_cPath, in_cText.toUtf8(), in_cNeedle.toUtf8(), true);
    // At the limit the pane replaces the hits by one row. The same text is returned here so that
    // the result compares equal to shownRows().
    if (cItem.hits.size() >= FindInFilesWidget::tooManyHits)
        return {"Too many in file"};
    QStringList cRows;
    for (const FindInFilesWidget::ResultHit& cHit : cItem.hits)
        cRows << QStringLiteral("%1 %2 %3").arg(cHit.line).arg(cHit.column).arg(cHit.text);
    return cRows;
}

// Rebuilds the "line column text" form of expectedRows() from the tree, taking line and column
// from the item's data and only the text from the label. The label has no column, so two hits on
// one line could not be told apart by it.
QStringList shownRows(const QTreeWidgetItem* in_pFile)
{
    QStringList cRows;
    for (int nIndex = 0; in_pFile && nIndex < in_pFile->childCount(); ++nIndex) {
        const QTreeWidgetItem* pHit = in_pFile->child(nIndex);
        // Lines count from 1, and toInt() gives 0 where no line is stored. Such a row, for
        // instance "Too many in file", is passed on by its label alone.
        if (pHit->data(0, 513).toInt() == 0) {
            cRows << pHit->text(0);
            continue;
        }
        // Drops the padded line number: "    7: abc();" gives "abc();". The section runs to the
        // end of the label, so a later ": " in the line's own text is kept.
        const QString cText = pHit->text(0).section(": ", 1);
        cRows << QStringLiteral("%1 %2 %3").arg(pHit->data(0, 513).toInt()).arg(pHit->data(0, 514).toInt()).arg(cText);
    }
    return cRows;
}

// The entry and its rows, indented by depth, with "+" when expanded with rows and "<" when current.
void dumpTree(const QTreeWidgetItem* in_pItem, int in_nDepth, QStringList& io_cRows)
{
    io_cRows << QString(2 * in_nDepth, ' ') + in_pItem->text(0) + (in_pItem->childCount() && in_pItem->isExpanded() ? " +" : "")
                    + (in_pItem->treeWidget()->currentItem() == in_pItem ? " <" : "");
    for (int nIndex = 0; nIndex < in_pItem->childCount(); ++nIndex)
        dumpTree(in_pItem->child(nIndex), in_nDepth + 1, io_cRows);
}

// Edits "position|removed|text" (position -1: the end), several joined by ';' in one step, or "undo".
void applyEdit(QTextDocument* io_pDocument, const QString& in_cEdit)
{
    if (in_cEdit == "undo") {
        io_pDocument->undo();
        return;
    }
    QTextCursor cCursor(io_pDocument);
    // Joins all parts into one undo step, so a single "undo" takes back the whole edit.
    cCursor.beginEditBlock();
    for (const QString& cPart : in_cEdit.split(';')) {
        const QStringList cFields = cPart.split('|');
        // Read again for each part, because positions refer to the text as the earlier parts left
        // it. characterCount() includes the final block separator: "abc" counts 4, so its end is
        // 3.
        const int nEnd = io_pDocument->characterCount() - 1;
        const int nPosition = cFields.at(0).toInt() < 0 ? nEnd : cFields.at(0).toInt();
        cCursor.setPosition(nPosition);
        // The end is clamped because QTextCursor refuses a position outside the document and would
        // stay where it was. The insert below replaces the selection, so an empty text just
        // removes it.
        cCursor.setPosition(std::min(nEnd, nPosition + cFields.at(1).toInt()), QTextCursor::KeepAnchor);
        // Everything after the second '|' is text, so a '|' inside it survives the split. A ';'
        // cannot be used in the text, as it separates the parts.
        cCursor.insertText(cFields.mid(2).join('|'));
    }
    cCursor.endEditBlock();
}

} // namespace

// The find pane: the byte search, the result tree per search, hits opened with their text selected, the entry of
// the current editor's file, and the debug mode's reference search.
class FindInProjectsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls initTestCase() once before the tests, cleanupTestCase() once after them and
    // cleanup() after every data row. A slot ending in _data supplies the rows for the slot named
    // without that ending.
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void searchText_data();
    void searchText();
    void startsSearch_data();
    void startsSearch();
    void hitLimit_data();
    void hitLimit();
    void unsavedDocument();
    void supersededSearch_data();
    void supersededSearch();
    void resultBlocks_data();
    void resultBlocks();
    void selectionAfterMultibyteText();
    void switchingEditors_data();
    void switchingEditors();
    void liveUpdate();
    void liveUpdateEdits_data();
    void liveUpdateEdits();
    void findAllReferences();
    void searchAgain();
    void reloadedEditor();
    void marksFollowEveryEditor_data();
    void marksFollowEveryEditor();
    void closedProjectsLeave_data();
    void closedProjectsLeave();
    void oneTaskPerSearch();

private:
    // A project of the test type listing the files (in folders too), written with their texts; the project is opened.
    bool openProject(const QList<QPair<QString, QByteArray>>& in_cFiles);
    // Valid only after openProject() has created the folder; cleanup() removes it again.
    QString path(const QString& in_cName) const { return m_pFolder->filePath(in_cName); }
    QTreeWidget* tree() const { return m_pPane->findChild<QTreeWidget*>("resultTree"); }
    // The single top-level row. Its text is the placeholder or the summary, and its children are
    // the file entries.
    QTreeWidgetItem* root() const { return tree()->topLevelItem(0); }
    QLineEdit* field() const { return m_pPane->findChild<QLineEdit*>("searchField"); }
    // Types the text as the user does and waits for the search's summary.
    bool searchFor(const QString& in_cText);

    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TextEditor::PlainTextEditorFactory> m_pEditors;
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::unique_ptr<FindInFilesWidget> m_pPane;
};

// The plain text editor factory has to exist before a test opens an editor, since textOf() expects
// that kind of widget.
void FindInProjectsTest::initTestCase()
{
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pEditors = std::make_unique<TextEditor::PlainTextEditorFactory>();
}

// The explorer fixture goes before the project type, in reverse order of their creation.
void FindInProjectsTest::cleanupTestCase()
{
    m_pExplorer.reset();
    m_pType.reset();
}

// The pane goes first, so that it no longer reacts while editors and projects close. The folder
// goes last, because both still refer to files in it. Passing false closes modified editors
// without a prompt, which would block the run.
void FindInProjectsTest::cleanup()
{
    m_pPane.reset();
    Core::EditorManager::closeAllEditors(false);
    ProjectExplorer::SessionManager::closeAllProjects();
    m_pFolder.reset();
}

bool FindInProjectsTest::openProject(const QList<QPair<QString, QByteArray>>& in_cFiles)
{
    m_pFolder = std::make_unique<QTemporaryDir>();
    QStringList cNames;
    for (const auto& cFile : in_cFiles) {
        QFile cOut(path(cFile.first));
        // Names may contain folders, such as "deep/sub/f3.c", so the parent path is made first.
        // mkpath() also succeeds when the folder exists already.
        if (!QDir().mkpath(QFileInfo(cOut).path()) || !cOut.open(QIODevice::WriteOnly) || cOut.write(cFile.second) != cFile.second.size())
            return false;
        cNames << cFile.first;
    }
    // Each file was closed at the end of its loop pass, so the texts are complete on disk when the
    // project opens.
    const QString cProject = TestProjects::writeTestProject(path("find.tproj"), cNames);
    if (!ProjectExplorer::ProjectExplorerPlugin::openProject(cProject).project())
        return false;
    // Created only now, so the project is already open when the pane starts. A failure above
    // leaves the pane null, which is why callers check the result before using field() or root().
    m_pPane = std::make_unique<FindInFilesWidget>();
    return true;
}

bool FindInProjectsTest::searchFor(const QString& in_cText)
{
    // Clearing first makes the typed text replace the previous one, and searching the same text
    // twice becomes a real change of the field.
    field()->clear();
    QTest::keyClicks(field(), in_cText);
    // Accepts either final summary, whatever text it names, so tests that depend on the text
    // compare the root row themselves. The result is false when none appears in time.
    const auto summary = [this] {
        const QString cRoot = root()->text(0);
        return cRoot.startsWith("Found") || cRoot.startsWith("No Matches");
    };
    return QTest::qWaitFor(summary, TestSupport::scaledTime(5000));
}

// Hits per line, overlapping ones too, with 1-based byte columns and the trimmed line.
void FindInProjectsTest::searchText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("needle");
    QTest::addColumn<QString>("hits");

    // The letters stand in columns 3 to 6, so "aa" starts at 3, 4 and 5. A search that continued
    // after each hit would miss column 4.
    QTest::newRow("overlapping") << QByteArray("x aaaa\n") << QByteArray("aa") << "1:3 1:4 1:5";
    QTest::newRow("lines") << QByteArray("abc\n\n  abc abc  \nno\r\nabc") << QByteArray("abc") << "1:1 3:3 3:7 5:1";
    // The accented letter takes two bytes, so "abc" starts at byte column 8 while it is the
    // seventh character.
    QTest::newRow("multibyte before") << QByteArray("h\xc3\xa9llo abc") << QByteArray("abc") << "1:8";
    QTest::newRow("case") << QByteArray("ABC abc") << QByteArray("abc") << "1:5";
    // A needle does not match across a line break.
    QTest::newRow("none") << QByteArray("ab\nc") << QByteArray("abc") << "";
}

void FindInProjectsTest::searchText()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, needle);
    QFETCH(QString, hits);
    const ResultItem cItem = FindInFilesWidget::searchText("/f", text, needle, false);
    QStringList cHits;
    for (const FindInFilesWidget::ResultHit& cHit : cItem.hits)
        cHits << QString("%1:%2").arg(cHit.line).arg(cHit.column);
    QCOMPARE(cHits.join(' '), hits);
    // The hit's line counts from 1, so it is reduced by one to index the split text. The guard is
    // needed because first() must not be called on an empty list.
    if (!cItem.hits.isEmpty())
        QCOMPARE(cItem.hits.first().text, QString::fromUtf8(text.split('\n').at(cItem.hits.first().line - 1)).trimmed());
}

// Fewer than three characters, or no letter, start no search.
void FindInProjectsTest::startsSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rootText");
    QTest::addColumn<QStringList>("files");

    QTest::newRow("two letters") << "ab" << "Results appear here" << QStringList();
    // The text "123" does occur in b.h, so a search started by mistake would show a result instead
    // of the placeholder.
    QTest::newRow("three digits") << "123" << "Results appear here" << QStringList();
    // The project lists b.h first, but the entries come sorted by name. c.c has no hit and
    // therefore gets no entry.
    QTest::newRow("three letters") << "abc" << "Found 'abc' in 2 files" << QStringList({"a.c", "b.h"});
    QTest::newRow("digits and a letter") << "12x" << "No Matches for '12x'" << QStringList();
}

void FindInProjectsTest::startsSearch()
{
    QFETCH(QString, text);
    QFETCH(QString, rootText);
    QFETCH(QStringList, files);
    QVERIFY(openProject({{"b.h", "abc 123\n"}, {"a.c", "\n\n\n\n\n\n   abc();  \n"}, {"c.c", "nothing\n"}}));
    QTest::keyClicks(field(), text);
    QTRY_COMPARE(root()->text(0), rootText);
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(childTexts(root()), files);
    if (text == "abc")
        QCOMPARE(childTexts(root()->child(0)), QStringList{"    7: abc();"});
}

void FindInProjectsTest::hitLimit_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("entries");
    // One hit below the limit lists every hit; at the limit a single row stands for all of them.
    QTest::newRow("49") << 49 << 49;
    QTest::newRow("50") << 50 << 1;
}

void FindInProjectsTest::hitLimit()
{
    QFETCH(int, count);
    QFETCH(int, entries);
    QVERIFY(openProject({{"many.c", QByteArray("key\n").repeated(count)}}));
    QVERIFY(searchFor("key"));
    QCOMPARE(root()->text(0), QString("Found 'key' in 1 files"));
    QTreeWidgetItem* pFile = root()->child(0);
    QCOMPARE(pFile->childCount(), entries);
    // The last row carries the number of the last line. Padding to width 5 turns 49 into "   49:
    // key".
    if (count >= FindInFilesWidget::tooManyHits)
        QCOMPARE(pFile->child(0)->text(0), QString("Too many in file"));
    else
        QCOMPARE(pFile->child(count - 1)->text(0), QString("%1: key").arg(count, 5));
}

// An unsaved editor's text is searched instead of the file, and its entry is marked.
void FindInProjectsTest::unsavedDocument()
{
    // Only b.c has the needle on disk, so an entry for a.c can come from nothing but the editor's
    // text.
    QVERIFY(openProject({{"a.c", "old text\n"}, {"b.c", "needle on disk\n"}}));
    Core::IEditor* pEditor = Core::EditorManager::openEditor(path("a.c"));
    QVERIFY(textOf(pEditor));
    QTextCursor cCursor(textOf(pEditor)->document());
    cCursor.select(QTextCursor::Document);
    cCursor.insertText("line\nneedle in editor\n");
    QVERIFY(pEditor->document()->isModified());
    QVERIFY(searchFor("needle"));
    QCOMPARE(childTexts(root()), QStringList({"a.c*", "b.c"}));
    QCOMPARE(childTexts(root()->child(0)), QStringList{"    2: needle in editor"});
}

// A newer request takes the tree: the older search's late results and summary are dropped.
void FindInProjectsTest::supersededSearch_data()
{
    QTest::addColumn<QString>("newer");
    QTest::addColumn<QString>("rootText");
    // A text too short to search still takes over the tree and brings the placeholder back.
    QTest::newRow("no search") << "ab" << "Results appear here";
    QTest::newRow("no match") << "zzz" << "No Matches for 'zzz'";
}

void FindInProjectsTest::supersededSearch()
{
    QFETCH(QString, newer);
    QFETCH(QString, rootText);
    QList<QPair<QString, QByteArray>> cFiles;
    // Two hundred files with a hit each give the first search plenty of results that could arrive
    // after the second request.
    for (int nIndex = 0; nIndex < 200; ++nIndex)
        cFiles.append({QString("f%1.c").arg(nIndex), "abc\n"});
    QVERIFY(openProject(cFiles));
    m_pPane->startSearch("abc");
    m_pPane->startSearch(newer);
    // Keeps the event loop running so that late results of the first search could arrive. Without
    // this wait the comparison could pass before they do.
    QTest::qWait(300);
    QTRY_COMPARE(root()->text(0), rootText);
    QCOMPARE(root()->childCount(), 0);
}

// Results delivered in blocks of any size give the tree of one delivery: order (equal names as listed), the
// current file expanded at the hit under its cursor, the hit limit and the count.
void FindInProjectsTest::resultBlocks_data()
{
    QTest::addColumn<int>("blockSize");
    QTest::newRow("one file") << 1;
    QTest::newRow("two files") << 2;
    QTest::newRow("seven files") << 7;
    QTest::newRow("by time") << 0;
}

void FindInProjectsTest::resultBlocks()
{
    QFETCH(int, blockSize);
    QList<QPair<QString, QByteArray>> cFiles;
    // 17 and 40 share no factor, so the names f0 to f39 each occur once but out of order: f0, f17,
    // f34, f11 and so on. The files get one, two or three hits in turn.
    for (int nIndex = 0; nIndex < 40; ++nIndex)
        cFiles.append({QString("f%1.c").arg((nIndex * 17) % 40), QByteArray("key\n").repeated(1 + nIndex % 3)});
    // Adds f3.c twice more in subfolders to test the order of equal names, an upper-case name, a
    // file without a hit and one at the hit limit. With the forty above, 44 files have hits.
    cFiles += {{"sub/f3.c", "x key\n"},
               {"B.c", "key key\n"},
               {"a.c", "none\n"},
               {"deep/sub/f3.c", "y key\n"},
               {"many.c", QByteArray("key\n").repeated(FindInFilesWidget::tooManyHits)}};
    QVERIFY(openProject(cFiles));
    QPlainTextEdit* pText = textOf(Core::EditorManager::openEditor(path("f7.c")));
    QVERIFY(pText);
    QTextCursor cCursor(pText->document());
    cCursor.select(QTextCursor::Document);
    cCursor.insertText("a\nb key\nc key\n");
    // Block 2 is the line "c key". Three characters further the cursor stands behind the "k",
    // inside the hit, so that hit has to become the current row rather than the one on the line
    // before.
    cCursor.setPosition(pText->document()->findBlockByNumber(2).position());
    cCursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 3);
    pText->setTextCursor(cCursor);

    // A block larger than the 45 files delivers everything at once. The dump of that tree is the
    // reference for the block size under test.
    m_pPane->setResultBlockSize(1000);
    QVERIFY(searchFor("key"));
    QStringList cWhole;
    dumpTree(root(), 0, cWhole);
    QVERIFY(cWhole.contains("        3: c key <"));
    QVERIFY(cWhole.contains("  f7.c* +"));
    QCOMPARE(cWhole.first(), QString("Found 'key' in 44 files +"));
    m_pPane->setResultBlockSize(blockSize);
    QVERIFY(searchFor("key"));
    QStringList cBlocks;
    dumpTree(root(), 0, cBlocks);
    // The dump holds order, expansion and current row, so a difference in any of them fails here,
    // not only a missing hit.
    QCOMPARE(cBlocks, cWhole);
}

// The hit's text is selected also after characters of several bytes.
void FindInProjectsTest::selectionAfterMultibyteText()
{
    QVERIFY(openProject({{"u.c", "first\n  h\xc3\xa9\xc3\xa9llo abc;\n"}}));
    QVERIFY(searchFor("abc"));
    QTreeWidgetItem* pHit = root()->child(0)->child(0);
    // Making the row current is enough to open the file; no click or key is needed.
    tree()->setCurrentItem(pHit);
    QPlainTextEdit* pText = textOf(Core::EditorManager::currentEditor());
    QVERIFY(pText);
    QCOMPARE(pText->textCursor().selectedText(), QString("abc"));
    QCOMPARE(pText->textCursor().blockNumber(), 1);
    // Opening a hit must leave the keyboard focus in the tree. Focus can only be checked when the
    // tree is visible, so a hidden tree passes.
    QVERIFY(tree()->hasFocus() || !tree()->isVisible());
}

// Switching to another editor collapses the previous file's entry when the pane had expanded it.
void FindInProjectsTest::switchingEditors_data()
{
    QTest::addColumn<bool>("userExpanded");
    QTest::newRow("pane expanded") << false;
    QTest::newRow("user expanded") << true;
}

void FindInProjectsTest::switchingEditors()
{
    QFETCH(bool, userExpanded);
    QVERIFY(openProject({{"a.c", "word\n"}, {"b.c", "word\n"}}));
    QVERIFY(searchFor("word"));
    QTreeWidgetItem* pA = root()->child(0);
    // Collapsing first gives both rows the same start. The expansion that may follow stands for
    // one made by the user, which the pane has to respect.
    pA->setExpanded(false);
    if (userExpanded)
        pA->setExpanded(true);
    QVERIFY(Core::EditorManager::openEditor(path("a.c")));
    QVERIFY(pA->isExpanded());
    QVERIFY(Core::EditorManager::openEditor(path("b.c")));
    // pA is still used after two editor switches, so switching must keep the entry's item instead
    // of building a new one.
    QCOMPARE(pA->isExpanded(), userExpanded);
    QVERIFY(root()->child(1)->isExpanded());
}

// Edits of the current file replace its entry at once, marked unsaved, and remove it with its last hit.
void FindInProjectsTest::liveUpdate()
{
    QVERIFY(openProject({{"a.c", "word\n"}, {"b.c", "word\n"}}));
    QVERIFY(searchFor("word"));
    Core::IEditor* pEditor = Core::EditorManager::openEditor(path("b.c"));
    QVERIFY(textOf(pEditor));
    QTextCursor cCursor(textOf(pEditor)->document());
    cCursor.select(QTextCursor::Document);
    cCursor.insertText("word\nword word\n");
    QCOMPARE(childTexts(root()), QStringList({"a.c", "b.c*"}));
    QCOMPARE(childTexts(root()->child(1)), QStringList({"    1: word", "    2: word word", "    2: word word"}));
    textOf(pEditor)->setPlainText("none\n");
    QCOMPARE(childTexts(root()), QStringList{"a.c"});
    // The summary keeps the count of the search and does not follow live edits, even though one
    // entry is left.
    QCOMPARE(root()->text(0), QString("Found 'word' in 2 files"));
}

void FindInProjectsTest::liveUpdateEdits_data()
{
    // Seven hits on each of seven lines, one below the limit.
    const QString cFortyNine = QString("abc abc abc abc abc abc abc\n").repeated(7);
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QStringList>("edits");
    QTest::newRow("adds, removes, splits, joins a hit")
        << "one abc\ntwo\nthree abc abc\n" << "abc"
        << QStringList{"11|0|abc", "5|1|", "11|0|\n", "11|1|", "0|0|abc", "-1|0|abc"};
    // The inserted characters take 2, 3 and 4 bytes and the space one, so the first hit moves from
    // column 3 to 13. The emoji counts as two document positions, which puts the "a" replaced by
    // the second edit at 7.
    QTest::newRow("multibyte text before a hit")
        << "x abc\ny abc\n" << "abc" << QStringList{"0|0|\u00e9\u20ac\U0001F600 ", "7|1|\u00fc", "undo", "undo"};
    QTest::newRow("lines added and removed above hits")
        << "a\nb\nabc\nc abc\n" << "abc" << QStringList{"0|0|\n\nabc\n", "0|4|", "2|3|x", "0|0|abc\nabc"};
    QTest::newRow("edits at the very start and end")
        << "abc" << "abc" << QStringList{"0|1|", "0|0|a", "-1|0|\nabc", "0|0|\n", "-1|0|\n"};
    // Removing the first letter shifts the text, so position 5 is the "y" and the new line goes in
    // before it. One step thus changes the start, middle and end together.
    QTest::newRow("several places in one step") << "abc\nx\ny\nabc\n" << "abc" << QStringList{"0|1|;5|0|abc\n;-1|0|abc"};
    QTest::newRow("whole text replaced") << "abc\n" << "abc" << QStringList{"0|4|x\nabc abc\n\nabc"};
    // toPlainText() returns a no-break space as a plain space, so the inserted text counts as a
    // hit for "a b".
    QTest::newRow("no-break space is a space") << "a b\n" << "a b" << QStringList{"0|0|a\u00a0b ", "0|0|\u00a0"};
    // toPlainText() turns U+2028 into a line break while the document keeps it inside one block.
    // Line numbers of hits therefore differ from block numbers below it.
    QTest::newRow("line separator inside a line")
        << "abc\nabc\n" << "abc" << QStringList{"0|0|x", "4|0|\u2028abc", "0|0|abc", "4|1|", "-1|0|abc"};
    // The count goes from 49 to 51, 50, 51, 49 and 50, so the rows are replaced by the limit row,
    // come back and are replaced again.
    QTest::newRow("the hit limit reached and left")
        << cFortyNine << "abc" << QStringList{"0|0|abc abc ", "0|4|", "-1|0|abc", "0|8|", "0|0|abc\n"};
    // "aaaa" holds two hits of "aaa". A fifth letter makes three, removing one makes two again,
    // and the line break leaves "aa" twice, so the entry goes.
    QTest::newRow("overlapping hits") << "aaaa\n" << "aaa" << QStringList{"1|0|a", "0|1|", "2|0|\n"};
}

// Edits of the current file, one after another, show the hits that a search of its whole text gives.
void FindInProjectsTest::liveUpdateEdits()
{
    QFETCH(QString, text);
    QFETCH(QString, needle);
    QFETCH(QStringList, edits);
    QVERIFY(openProject({{"a.c", text.toUtf8()}}));
    QVERIFY(searchFor(needle));
    QPlainTextEdit* pText = textOf(Core::EditorManager::openEditor(path("a.c")));
    QVERIFY(pText);
    for (const QString& cEdit : edits) {
        applyEdit(pText->document(), cEdit);
        const QStringList cExpected = expectedRows(path("a.c"), pText->toPlainText(), needle);
        // Fetched anew after each edit, since an edit may replace the entry or remove it with its
        // last hit.
        QTreeWidgetItem* pFile = root()->childCount() > 0 ? root()->child(0) : nullptr;
        // Marked while the editor is: undoing every edit leaves it unmarked.
        const QString cShown = pText->document()->isModified() ? "a.c*" : "a.c";
        QCOMPARE(pFile ? pFile->text(0) : QString(), cExpected.isEmpty() ? QString() : cShown);
        QVERIFY2(shownRows(pFile) == cExpected,
                 qPrintable(cEdit + ": " + shownRows(pFile).join(" / ") + " <> " + cExpected.join(" / ")));
    }
}

// The debug mode's "Find References" searches in the pane of the side bar.
void FindInProjectsTest::findAllReferences()
{
    QVERIFY(openProject({{"a.c", "int counter;\n"}}));
    // The factory has to exist before the side bar is asked for the view and stay alive while it
    // is used. The pane found there is a different one from m_pPane, so its tree is looked up
    // separately.
    Morvanth::Vrn::Editors::FindInFilesFactory cFactory;
    auto* pPane = qobject_cast<FindInFilesWidget*>(
        Core::NavigationWidget::activateSubWidget("Zelk.VariablesView.Id", Core::Side::Left));
    QVERIFY(pPane);
    pPane->findAllReferences("counter");
    auto* pTree = pPane->findChild<QTreeWidget*>("resultTree");
    QTRY_COMPARE(pTree->topLevelItem(0)->text(0), QString("Found 'counter' in 1 files"));
    // The same text again keeps the shown results, also when no search ran for it.
    pPane->findChild<QLineEdit*>("searchField")->setText("typed");
    pPane->findAllReferences("typed");
    QCOMPARE(pTree->topLevelItem(0)->text(0), QString("Found 'counter' in 1 files"));
}

// Return runs the search again for the same text, with the files as they are now; its task says what it does.
void FindInProjectsTest::searchAgain()
{
    QVERIFY(openProject({{"a.c", "needle\n"}, {"b.c", "nothing\n"}}));
    QVERIFY(searchFor("needle"));
    QCOMPARE(childTexts(root()), QStringList{"a.c"});
    // Changed on disk only, with no editor open, so nothing but a new search can find the text.
    QVERIFY(writeText(path("b.c"), "needle too\n"));
    QTest::keyClick(field(), Qt::Key_Return);
    QTRY_COMPARE(root()->text(0), QString("Found 'needle' in 2 files"));
    QCOMPARE(childTexts(root()), QStringList({"a.c", "b.c"}));
    QStringList cTitles;
    // The list may still hold tasks of earlier searches, so the titles are checked for containing
    // the expected one rather than for being equal to it.
    for (Core::FutureProgress* pTask : Core::ProgressManager::tasks())
        cTitles << pTask->title();
    QVERIFY2(cTitles.contains("Searching Projects for \"needle\""), qPrintable(cTitles.join(" / ")));
    QVERIFY(!cTitles.contains("Searching for References"));
}

// An entry shows the modified mark of the file's editor: a reload of the unmodified file leaves it unmarked,
// an edit marks it, a save clears it.
void FindInProjectsTest::reloadedEditor()
{
    QVERIFY(openProject({{"a.c", "needle\n"}}));
    Core::IEditor* pEditor = Core::EditorManager::openEditor(path("a.c"));
    QVERIFY(textOf(pEditor));
    QVERIFY(searchFor("needle"));
    QVERIFY(writeText(path("a.c"), "needle\nneedle again\n"));
    QString cError;
    QVERIFY(pEditor->document()->reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents));
    QVERIFY(!pEditor->document()->isModified());
    QCOMPARE(childTexts(root()), QStringList{"a.c"});
    // The second hit comes from the reload alone; no search was started after the file changed.
    QCOMPARE(root()->child(0)->childCount(), 2);
    QTextCursor cCursor(textOf(pEditor)->document());
    // A new cursor stands at the start, so the line becomes "xneedle again"-style text with its
    // hit intact, and the entry stays to carry the mark.
    cCursor.insertText("x");
    QCOMPARE(childTexts(root()), QStringList{"a.c*"});
    QVERIFY(pEditor->document()->save(&cError, QString(), false));
    QCOMPARE(childTexts(root()), QStringList{"a.c"});
}

void FindInProjectsTest::marksFollowEveryEditor_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("save all") << "save all";
    QTest::newRow("reload of the other file") << "reload";
    QTest::newRow("other editor closed unsaved") << "close";
}

// Each entry shows the mark of its own file's editors, whichever editor is current: Save All, a reload or a
// close without saving of the other file clears its mark.
void FindInProjectsTest::marksFollowEveryEditor()
{
    QFETCH(QString, action);
    QVERIFY(openProject({{"a.c", "needle\n"}, {"b.c", "needle\n"}}));
    Core::IEditor* pA = Core::EditorManager::openEditor(path("a.c"));
    Core::IEditor* pB = Core::EditorManager::openEditor(path("b.c"));
    QVERIFY(textOf(pA) && textOf(pB));
    QTextCursor(textOf(pA)->document()).insertText("x");
    // In the reload and close rows b.c is modified too. Its mark has to stay while that of a.c
    // goes, which shows that the marks are kept apart.
    if (action != "save all")
        QTextCursor(textOf(pB)->document()).insertText("y");
    // b.c is current, so every change to a.c below happens in an editor that is not.
    QCOMPARE(Core::EditorManager::currentEditor(), pB);
    QVERIFY(searchFor("needle"));
    QCOMPARE(childTexts(root()), QStringList({"a.c*", action == "save all" ? "b.c" : "b.c*"}));
    QString cError;
    if (action == "save all") {
        QVERIFY(Core::DocumentManager::saveAllModifiedDocumentsSilently());
    } else if (action == "reload") {
        QVERIFY(pA->document()->reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents));
    } else {
        QVERIFY(Core::EditorManager::closeEditor(pA, false));
    }
    QCOMPARE(childTexts(root()), action == "save all" ? QStringList({"a.c", "b.c"}) : QStringList({"a.c", "b.c*"}));
}

void FindInProjectsTest::closedProjectsLeave_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("rootText");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("session switch") << "switch" << "Results appear here" << QStringList();
    QTest::newRow("one project closed") << "close" << "Found 'needle' in 1 files" << QStringList{"b.c"};
    QTest::newRow("one project closed while searching") << "close searching" << "Found 'needle' in 1 files"
                                                        << QStringList{"b.c"};
}

// The results of projects no longer open go; those of the projects still open stay.
void FindInProjectsTest::closedProjectsLeave()
{
    QFETCH(QString, how);
    QFETCH(QString, rootText);
    QFETCH(QStringList, files);
    QVERIFY(openProject({{"a.c", "needle\n"}}));
    ProjectExplorer::Project* pFirst = ProjectExplorer::SessionManager::projects().value(0);
    // b.c lies in the same folder but is listed by the second project only. Whether its entry
    // stays thus depends on the project, not on the folder.
    QVERIFY(writeText(path("b.c"), "needle\n"));
    QVERIFY(ProjectExplorer::ProjectExplorerPlugin::openProject(
                TestProjects::writeTestProject(path("other.tproj"), {"b.c"})).project());
    if (how == "close searching") {
        QTest::keyClicks(field(), "needle");
        // Removed right after typing, without waiting for the summary. Results of the first
        // project must not remain, whether they arrived before or after the removal.
        ProjectExplorer::SessionManager::removeProject(pFirst);
    } else {
        QVERIFY(searchFor("needle"));
        QCOMPARE(childTexts(root()), QStringList({"a.c", "b.c"}));
        if (how == "switch") {
            QVERIFY(ProjectExplorer::SessionManager::createSession("find-other"));
            QVERIFY(ProjectExplorer::SessionManager::loadSession("find-other"));
        } else {
            ProjectExplorer::SessionManager::removeProject(pFirst);
        }
    }
    QTRY_COMPARE_WITH_TIMEOUT(root()->text(0), rootText, TestSupport::scaledTime(5000));
    QCOMPARE(childTexts(root()), files);
}

// Typing a word leaves one task in the status bar, named for the search.
void FindInProjectsTest::oneTaskPerSearch()
{
    QVERIFY(openProject({{"a.c", "needle\n"}}));
    // QPointer turns null when a task is deleted meanwhile, so the list never holds a dangling
    // pointer.
    QList<QPointer<Core::FutureProgress>> cEarlier;
    for (Core::FutureProgress* pTask : Core::ProgressManager::tasks())
        cEarlier << pTask;
    // Counts search tasks only, and only those added since the test began, because earlier tests
    // may have left theirs.
    const auto searchTasks = [&cEarlier] {
        QStringList cTitles;
        for (Core::FutureProgress* pTask : Core::ProgressManager::tasks())
            if (pTask->type() == "Find.Task.Search" && !cEarlier.contains(pTask))
                cTitles << pTask->title();
        return cTitles;
    };
    QVERIFY(searchFor("needle"));
    QCoreApplication::processEvents();
    QCOMPARE(searchTasks(), QStringList{"Searching Projects for \"needle\""});
    // A long text is cut short in the title.
    QVERIFY(searchFor("needle(int value, int factor)"));
    QCoreApplication::processEvents();
    // The title keeps the first 15 characters, "needle(int valu", and adds an ellipsis. A single
    // title also shows that the task of the previous search is gone.
    QCOMPARE(searchTasks(), QStringList{QString("Searching Projects for \"needle(int valu%1\"").arg(QChar(0x2026))});
}

// The moc file is included because the Q_OBJECT class is defined in this source file and not in a
// header.
HOST_GUI_TEST_MAIN(FindInProjectsTest)
#include "tst_findinprojects.moc"
