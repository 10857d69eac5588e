// The symbol files view on the debug engine of a copy of the demo kit: the demo's symbol file and a
// generated one whose compile folders and sources are present or missing in a temporary folder.

// The assembler first: Qt's emit macro would hide its member of that name.
#include "ShippedKit.h"
#include "Assembler.h"

#include "DialogAnswerer.h"
#include "ViewFixture.h"

#include "debugger/core/CoreSymbolFiles.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::ViewFixture;

namespace {

// Column positions in the symbol files tree, used as indexes into the text, data, font and colour
// of a row. The order must match the view's columns. The tree has five columns, as rowsAndStatuses
// checks, and the tests address the first four by these names.
enum Column { NameColumn, PathColumn, StatusColumn, CoreColumn };

// Label of the first compile folder row under a symbol file. The two spaces before the number are
// part of the text, and child() compares exactly, so a different padding would find no row.
const char* const s_pFolder = "COMPDIR.  1";

// Finds a direct child by its exact name and gives the first match. Lookups can be nested, as in
// child(child(pFile, s_pFolder), "FILE.  1"), because a missing parent gives nullptr here instead
// of a crash. The innermost result still has to exist before a caller reads a cell from it.
QTreeWidgetItem* child(QTreeWidgetItem* in_pItem, const QString& in_cName)
{
    // The null test stands before childCount() in the condition, so a null parent ends the loop
    // before it starts.
    for (int i = 0; in_pItem && i < in_pItem->childCount(); ++i)
        if (in_pItem->child(i)->text(NameColumn) == in_cName)
            return in_pItem->child(i);
    return nullptr;
}

// Names of the direct children in row order, so a comparison checks order and completeness at
// once. Unlike child(), it needs an existing item.
QStringList childNames(const QTreeWidgetItem* in_pItem)
{
    QStringList cNames;
    for (int i = 0; i < in_pItem->childCount(); ++i)
        cNames << in_pItem->child(i)->text(NameColumn);
    return cNames;
}

// Every row in tree order: its depth, expansion, and per column its text, tip, alignment, colour, font,
// data and icon.
QStringList dumpRows(QTreeWidgetItem* in_pItem, int in_nDepth = 0)
{
    QStringList cRows;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        QStringList cCells{QString::number(in_nDepth) + (pChild->isExpanded() ? "+" : "-")};
        // Covers five columns, one more than the Column enum names, so a difference in the last
        // column shows as well.
        for (int nColumn = 0; nColumn < 5; ++nColumn) {
            QStringList cCell;
            // A role without data gets a "?" after its empty text. Without it, a cell holding an
            // empty string and a cell holding nothing would dump alike.
            for (int nRole : {Qt::DisplayRole, Qt::ToolTipRole, Qt::TextAlignmentRole, Qt::UserRole, Qt::StatusTipRole})
                cCell << pChild->data(nColumn, nRole).toString() + (pChild->data(nColumn, nRole).isValid() ? "" : "?");
            // Icons are compared by cache key, which copies of one icon share. Two icons painted
            // alike but made separately therefore count as different.
            cCell << pChild->foreground(nColumn).color().name() << pChild->font(nColumn).toString()
                  << QString::number(pChild->icon(nColumn).cacheKey());
            cCells << cCell.join('|');
        }
        // The parent's line comes before those of its children, with the depth in front, so a row
        // that moved to another level changes the dump even when its cells are the same.
        cRows << cCells.join(" # ") << dumpRows(pChild, in_nDepth + 1);
    }
    return cRows;
}

} // namespace

// Qt Test calls init() and cleanup() around each test and each data row. A case may therefore
// change files on disk, hide folders or remove symbol files without touching the next one. The
// slots ending in _data fill the table from which the test of the same name fetches its values.
class TestCoreSymbolFiles : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void rowsAndStatuses();
    void filesChangedBetweenRebuilds_data();
    void filesChangedBetweenRebuilds();
    void workspaceIcon_data();
    void workspaceIcon();
    void functionsReadOnceOnExpansion();
    void includedFilesOnExpansion();
    void hideAndShowUnmapped();
    void showUnmappedKeepsAFileThatNoLongerReads();
    void removeSeveralNotifiesEachCoreOnce();
    void remap_data();
    void remap();
    void changeLocationToAListedFileKeepsTheOld();
    void changeLocationMovesTheFile();
    void hintRowAddsThroughTheEngineDialog();
    void showSource();
    void rebuildAsTheSearchingAdd();

private:
    // Writes the sources and the symbol file and returns the path of the latter, or an empty
    // string when a step fails, which init() turns into a failure.
    QString writeFixture();
    QTreeWidgetItem* fileRow(const QString& in_cName, const QString& in_cCore) const;
    // The manager belongs to the engine inside the fixture, so the pointer is good until cleanup()
    // resets the fixture.
    SymbolManager* symbols() const { return m_pFixture->engine->symbolManager(); }
    TreeWidget* tree() const { return m_pView->tree(); }
    void select(const QList<QTreeWidgetItem*>& in_cItems);
    QStringList menu() const;

    // Owns the engine and the kit folder data the tests work with. It has to be set before
    // symbols() is called, and m_pView is borrowed from it.
    std::unique_ptr<ViewFixture> m_pFixture;
    CoreSymbolFiles* m_pView = nullptr;
    // Work folder inside the copied kit, set by writeFixture(). The expected paths in the tests
    // are built from it, since its location differs from run to run.
    QString m_cWork;
    QString m_cFixture;
};

// Sources: src/a.c present (functions b, a and a), src/gone.c missing, the folder away/ missing, and a
// compile folder with a drive letter.
QString TestCoreSymbolFiles::writeFixture()
{
    // Lies below the kit copy, so setUpViews() must have run before this method: it gives
    // kitFolder its value.
    m_cWork = m_pFixture->kitFolder + QStringLiteral("/work");
    // Makes the work folder and src in one go. The folder away is not made, which is why its row
    // starts as "N/A".
    if (!QDir().mkpath(m_cWork + QStringLiteral("/src")))
        return QString();
    TestSupport::writeBytes(m_cWork + QStringLiteral("/src/a.c"), "int a;\n");
    const std::string cWork = m_cWork.toStdString();
    std::string cText = ".compdir \"" + cWork + "/src\"\n.unit \"" + cWork + "/src/a.c\"\n.text\n"
                        "b: .func b, 3\n.line 3\nret\n.endfunc\n"
                        "a1: .func a, 5\n.line 5\nret\n.endfunc\n"
                        "a2: .func a, 9\n.line 9\nret\n.endfunc\n"
                        ".unit \"" + cWork + "/src/gone.c\"\ng: .func g, 1\n.line 1\nret\n.endfunc\n"
                        ".compdir \"" + cWork + "/away\"\n.unit \"" + cWork + "/away/x.c\"\n"
                        "x: .func x, 1\n.line 1\nret\n.endfunc\n"
                        ".compdir \"C:/build\"\n.unit \"C:/build/w.c\"\nw: .func w, 1\n.line 1\nret\n.endfunc\n";
    Sim::Assembler cAssembler;
    cAssembler.addSource("fixture.s", cText);
    Sim::SymbolFile cFile;
    if (!cAssembler.assemble(cFile))
        return QString();
    const QString cElf = m_cWork + QStringLiteral("/fixture.elf");
    return cFile.save(cElf.toStdString()) ? cElf : QString();
}

// Brings up the views, writes the generated symbol file, connects a device with two cores and
// loads the symbols of both. The steps build on each other: the file needs the kit folder, and the
// connection needs the file's path. A failing QVERIFY leaves the method at once, so later steps
// never run on a half-made fixture.
void TestCoreSymbolFiles::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pView = m_pFixture->view<CoreSymbolFiles>(QStringLiteral("Docks.SymbolFiles"));
    QVERIFY(m_pView);
    m_cFixture = writeFixture();
    QVERIFY(!m_cFixture.isEmpty());
    const QString cDemo = m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf");
    // The demo is listed first and the generated file second, so the tests reach the generated
    // file's record as symbolFile(1). Swapping the two entries would break those lookups.
    QVERIFY(m_pFixture->connectViews("device://sim/dual",
                                     {ELF{"cpu0", cDemo.toStdString()}, ELF{"cpu1", m_cFixture.toStdString()}},
                                     QStringLiteral("cpu0")));
    QVERIFY(m_pFixture->engine->loadSymbols("cpu0"));
    QVERIFY(m_pFixture->engine->loadSymbols("cpu1"));
    // Both cores have their symbols loaded before this single notification names them.
    symbols()->notifySymbolsChanged(QStringList{QStringLiteral("cpu0"), QStringLiteral("cpu1")}, false);
}

// The borrowed view pointer is dropped before the fixture goes, so no member is left pointing into
// a destroyed fixture.
void TestCoreSymbolFiles::cleanup()
{
    m_pView = nullptr;
    m_pFixture.reset();
}

// Finds a top level row by name and core together, because one symbol file can be listed for both
// cores, as demo is in changeLocationToAListedFileKeepsTheOld. The name is the file name without
// its ending, "fixture" for fixture.elf. Tests call it again after a rebuild or a reload, when an
// earlier pointer may no longer be valid.
QTreeWidgetItem* TestCoreSymbolFiles::fileRow(const QString& in_cName, const QString& in_cCore) const
{
    for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = tree()->topLevelItem(i);
        if (pItem->text(NameColumn) == in_cName && pItem->text(CoreColumn) == in_cCore)
            return pItem;
    }
    return nullptr;
}

// Makes the given rows the selection, the first one current, as the view's actions expect to find
// them. The list must not be empty and must hold no null item.
void TestCoreSymbolFiles::select(const QList<QTreeWidgetItem*>& in_cItems)
{
    tree()->clearSelection();
    // Making an item current can itself change the selection, so it comes before the loop. Done
    // afterwards, it could drop the other rows of a multiple selection.
    tree()->setCurrentItem(in_cItems.first());
    for (QTreeWidgetItem* pItem : in_cItems)
        pItem->setSelected(true);
}

// The tree's actions in order, with " (off)" after a disabled one, so one list comparison checks
// which entries there are, their order and their state. The result depends on the selection, so
// tests call select() first.
QStringList TestCoreSymbolFiles::menu() const
{
    QStringList cEntries;
    for (const QAction* pAction : tree()->actions())
        cEntries << pAction->text() + (pAction->isEnabled() ? QString() : QStringLiteral(" (off)"));
    return cEntries;
}

void TestCoreSymbolFiles::rowsAndStatuses()
{
    QCOMPARE(tree()->columnCount(), 5);
    // The hint row, the demo on cpu0 and the generated file on cpu1.
    QCOMPARE(tree()->topLevelItemCount(), 3);
    QTreeWidgetItem* pHint = tree()->topLevelItem(0);
    QCOMPARE(pHint->text(NameColumn), QString());
    QCOMPARE(pHint->text(PathColumn), QStringLiteral("double-click to add or change files"));
    QVERIFY(pHint->font(PathColumn).italic() && pHint->font(PathColumn).bold());
    QTreeWidgetItem* pDemo = fileRow(QStringLiteral("demo"), QStringLiteral("cpu0"));
    QTreeWidgetItem* pFile = fileRow(QStringLiteral("fixture"), QStringLiteral("cpu1"));
    QVERIFY(pDemo && pFile);
    // Expected status, colour and handle are read from the manager's record instead of being
    // spelled out, so the row is checked against the model it shows.
    const SymbolFile* pRecord = symbols()->symbolFile(1);
    QCOMPARE(pFile->text(PathColumn), QDir::toNativeSeparators(m_cFixture));
    QCOMPARE(pFile->text(StatusColumn), QString::fromStdString(pRecord->status));
    QCOMPARE(pFile->foreground(StatusColumn).color(), QColor(pRecord->statusOk ? Qt::darkGreen : Qt::darkRed));
    // The status cell carries the symbol handle in its user data. The folder rows carry the handle
    // of their file in the same place, as the check on pAway shows.
    QCOMPARE(pFile->data(StatusColumn, Qt::UserRole).toULongLong(), qulonglong(pRecord->symbolHandle));
    QVERIFY(pFile->isExpanded());
    QCOMPARE(childNames(pFile), QStringList({"COMPDIR.  1", "COMPDIR.  2", "COMPDIR.  3"}));

    QTreeWidgetItem* pSrc = child(pFile, s_pFolder);
    QCOMPARE(pSrc->text(PathColumn), m_cWork + QStringLiteral("/src"));
    QCOMPARE(pSrc->text(StatusColumn), QStringLiteral("OK"));
    QCOMPARE(pSrc->foreground(StatusColumn).color(), QColor(Qt::darkGreen));
    QTreeWidgetItem* pFound = child(pSrc, QStringLiteral("FILE.  1"));
    QCOMPARE(pFound->text(StatusColumn), QStringLiteral("Found"));
    QCOMPARE(pFound->data(PathColumn, Qt::UserRole).toString(), m_cWork + QStringLiteral("/src/a.c"));
    // The shown text goes on after the path with a bracket, while the user data above holds the
    // bare path. Code that needs the file has to take the latter.
    QVERIFY(pFound->text(PathColumn).startsWith(m_cWork + QStringLiteral("/src/a.c (")));
    // A file row starts with a "..." row that stands in for content not read yet, which keeps the
    // row expandable.
    QCOMPARE(childNames(pFound).first(), QStringLiteral("..."));
    QVERIFY(!pFound->isExpanded());
    QTreeWidgetItem* pGone = child(pSrc, QStringLiteral("FILE.  2"));
    QCOMPARE(pGone->text(StatusColumn), QStringLiteral("Missing"));
    // A missing source has no located path, so the cell holds no data at all instead of an empty
    // string.
    QVERIFY(!pGone->data(PathColumn, Qt::UserRole).isValid());

    QTreeWidgetItem* pAway = child(pFile, QStringLiteral("COMPDIR.  2"));
    QCOMPARE(pAway->text(PathColumn), m_cWork + QStringLiteral("/away"));
    QCOMPARE(pAway->text(StatusColumn), QStringLiteral("N/A"));
    QCOMPARE(pAway->foreground(StatusColumn).color(), QColor(Qt::gray));
    QCOMPARE(pAway->data(StatusColumn, Qt::UserRole).toULongLong(), qulonglong(pRecord->symbolHandle));
    // A path with a drive letter is shown with backslashes.
    QTreeWidgetItem* pDrive = child(pFile, QStringLiteral("COMPDIR.  3"));
    QCOMPARE(pDrive->text(PathColumn), QStringLiteral("C:\\build"));
    // The first 12 characters are exactly C:\build\w.c, and whatever follows the path in the cell
    // is left out of the comparison.
    QCOMPARE(child(pDrive, QStringLiteral("FILE.  1"))->text(PathColumn).left(12), QStringLiteral("C:\\build\\w.c"));

    QCOMPARE(pDemo->text(CoreColumn), QStringLiteral("cpu0"));
    QCOMPARE(child(child(pDemo, s_pFolder), QStringLiteral("FILE.  1"))->text(StatusColumn), QStringLiteral("Found"));
}

void TestCoreSymbolFiles::filesChangedBetweenRebuilds_data()
{
    // The first character of a change says what is done to the path after it: "+" makes it, "-"
    // removes it, "~" puts a dangling link in its place and ">" a link to the renamed original. A
    // slash at the end marks a folder, and an empty change does nothing.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("statuses");
    // Statuses of src, src/a.c, src/gone.c and away after the change and a rebuild.
    QTest::newRow("nothing") << "" << QStringList{"OK", "Found", "Missing", "N/A"};
    QTest::newRow("a present source removed") << "-src/a.c" << QStringList{"OK", "Missing", "Missing", "N/A"};
    // A unit with a located file marks its folder OK, whether the file is still there or not.
    QTest::newRow("a present folder removed") << "-src/" << QStringList{"OK", "Missing", "Missing", "N/A"};
    // The folder is made empty and x.c stays absent, yet the folder row turns to "OK": here the
    // existence of the folder is enough.
    QTest::newRow("a missing folder made") << "+away/" << QStringList{"OK", "Found", "Missing", "OK"};
    QTest::newRow("a source replaced by a dangling link")
        << "~src/a.c" << QStringList{"OK", "Missing", "Missing", "N/A"};
    QTest::newRow("a source replaced by a link to another file")
        << ">src/a.c" << QStringList{"OK", "Found", "Missing", "N/A"};
}

// Each rebuild sees the files as they are on disk then, whatever an earlier rebuild found.
void TestCoreSymbolFiles::filesChangedBetweenRebuilds()
{
    QFETCH(QString, change);
    // Reads the four statuses from the rows present at the time of the call. The rows are looked
    // up each time, so the same lambda works before and after the rebuild.
    const auto shown = [this] {
        QTreeWidgetItem* pFile = fileRow(QStringLiteral("fixture"), QStringLiteral("cpu1"));
        QTreeWidgetItem* pSrc = child(pFile, s_pFolder);
        return QStringList{pSrc->text(StatusColumn), child(pSrc, "FILE.  1")->text(StatusColumn),
                           child(pSrc, "FILE.  2")->text(StatusColumn),
                           child(pFile, "COMPDIR.  2")->text(StatusColumn)};
    };
    // Checks the starting state first, so a status expected after the change can't be there merely
    // because it was wrong from the start.
    QCOMPARE(shown(), QStringList({"OK", "Found", "Missing", "N/A"}));
    // Drops the leading sign: "-src/a.c" becomes src/a.c below the work folder. For the empty
    // change the path goes unused, as no branch below matches.
    const QString cPath = m_cWork + QLatin1Char('/') + change.mid(1);
    // The folder forms are tested before the plain "-", since "-src/" also starts with that sign
    // and QFile::remove() does not remove folders. The dangling link points to src/nowhere.c,
    // which does not exist, and the good link points to the original under a new name.
    if (change.startsWith('+') && change.endsWith('/'))
        QVERIFY(QDir().mkpath(cPath));
    else if (change.startsWith('-') && change.endsWith('/'))
        QVERIFY(QDir(cPath).removeRecursively());
    else if (change.startsWith('-'))
        QVERIFY(QFile::remove(cPath));
    else if (change.startsWith('~'))
        QVERIFY(QFile::remove(cPath) && QFile::link(m_cWork + "/src/nowhere.c", cPath));
    else if (change.startsWith('>'))
        QVERIFY(QFile::rename(cPath, cPath + ".old") && QFile::link(cPath + ".old", cPath));
    m_pView->rebuild();
    QFETCH(QStringList, statuses);
    QCOMPARE(shown(), statuses);
}

void TestCoreSymbolFiles::workspaceIcon_data()
{
    // The root goes to the device property "wsroot", and the second column says whether the
    // generated file then counts as inside the workspace. It lies in <kit folder>/work, so "/work"
    // matches in the middle of its path, while "/WORK" shows that letter case counts.
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("inside");
    QTest::newRow("no root") << QString() << true;
    QTest::newRow("root in the middle of the path") << QStringLiteral("/work") << true;
    QTest::newRow("other letter case") << QStringLiteral("/WORK") << false;
}

void TestCoreSymbolFiles::workspaceIcon()
{
    QFETCH(QString, root);
    QFETCH(bool, inside);
    // The property must be set before the rebuild, since the icon and tip checked below are those
    // the rebuild gives the row.
    m_pFixture->engine->setDeviceProperty("wsroot", root.toStdString(), true);
    m_pView->rebuild();
    QTreeWidgetItem* pFile = fileRow(QStringLiteral("fixture"), QStringLiteral("cpu1"));
    QCOMPARE(pFile->icon(NameColumn).cacheKey(), m_pFixture->iconKey(inside ? 60 : 61));
    QCOMPARE(pFile->toolTip(NameColumn), inside ? QStringLiteral("<b>OK:</b> No errors.")
                                                : QStringLiteral("<b>Warning:</b> Symbol file is not within project "
                                                                 "workspace."));
}

// Functions of a source are read from the library when its row is first expanded, and kept after
// that. The test counts library calls instead of looking at rows alone, since a second read would
// leave the same rows.
void TestCoreSymbolFiles::functionsReadOnceOnExpansion()
{
    QTreeWidgetItem* pFound = child(child(fileRow("fixture", "cpu1"), s_pFolder), QStringLiteral("FILE.  1"));
    const auto pCalls = m_pFixture->cd<long (*)(const char*)>("sim_call_count");
    // The count is taken as a starting value, because calls made during init() are included in it.
    const long nBefore = pCalls("cd_get_functions");
    pFound->setExpanded(true);
    QCOMPARE(pCalls("cd_get_functions"), nBefore + 1);
    QCOMPARE(childNames(pFound), QStringList({"INCLUDE", "FUNCTION.  1", "FUNCTION.  2", "FUNCTION.  3"}));
    // b, a, a: the distinct texts in order, the later a's line.
    QCOMPARE(pFound->child(1)->text(PathColumn), QStringLiteral("a() @line 9"));
    QCOMPARE(pFound->child(1)->data(PathColumn, Qt::UserRole).toInt(), 9);
    QCOMPARE(pFound->child(2)->text(PathColumn), QStringLiteral("b() @line 3"));
    // Three functions give three rows but only two distinct texts, so the last row stays without
    // text.
    QCOMPARE(pFound->child(3)->text(PathColumn), QString());
    pFound->setExpanded(false);
    pFound->setExpanded(true);
    // Collapsing and expanding again makes no further call, and the child count below shows that
    // the "..." row has not come back.
    QCOMPARE(pCalls("cd_get_functions"), nBefore + 1);
    QCOMPARE(pFound->childCount(), 4);
}

// The INCLUDE row of a source has its own "..." row and is filled when it is expanded itself,
// without its parent having been expanded before.
void TestCoreSymbolFiles::includedFilesOnExpansion()
{
    QTreeWidgetItem* pDemoC = child(child(fileRow("demo", "cpu0"), s_pFolder), QStringLiteral("FILE.  1"));
    QTreeWidgetItem* pInclude = child(pDemoC, QStringLiteral("INCLUDE"));
    QVERIFY(pInclude);
    QCOMPARE(childNames(pInclude), QStringList{QStringLiteral("...")});
    pInclude->setExpanded(true);
    QCOMPARE(childNames(pInclude), QStringList{QStringLiteral("FILE.  1")});
    QVERIFY(pInclude->child(0)->text(PathColumn).startsWith(QStringLiteral("/src/demo/demo.h (")));
    QCOMPARE(pInclude->child(0)->text(StatusColumn), QStringLiteral("Found"));
}

void TestCoreSymbolFiles::hideAndShowUnmapped()
{
    QTreeWidgetItem* pFile = fileRow("fixture", "cpu1");
    select({pFile});
    // Nothing is hidden yet and some folders are not OK, so "Hide Unmapped" is on and "Show
    // Unmapped" off.
    QCOMPARE(menu(), QStringList({"Add Symbols...", "Change Location...", "Show Unmapped (off)", "Hide Unmapped",
                                  "Remove"}));
    // "Hide" on the missing folder takes its row out at once.
    QTreeWidgetItem* pAway = child(pFile, QStringLiteral("COMPDIR.  2"));
    select({pAway});
    QCOMPARE(menu(), QStringList({"Add Symbols...", "Remap Files...", "Hide"}));
    // The same slot serves both menu entries: with a folder row selected it hides that folder,
    // with a file row selected the folders below it that are not OK.
    m_pView->onHideUnmappedAction();
    QCOMPARE(childNames(pFile), QStringList({"COMPDIR.  1", "COMPDIR.  3"}));
    const SymbolFile* pRecord = symbols()->symbolFile(1);
    // The hidden folder is remembered in the record by its path, so the record and not the tree
    // says what is hidden.
    QCOMPARE(pRecord->hiddenPaths, std::vector<std::string>{(m_cWork + QStringLiteral("/away")).toStdString()});
    // "Hide Unmapped" on the file row takes the rest that is not OK.
    select({pFile});
    // Only COMPDIR.  3 is left to hide here, which brings the hidden paths to two: away and the
    // folder with the drive letter.
    m_pView->onHideUnmappedAction();
    QCOMPARE(childNames(pFile), QStringList{QStringLiteral("COMPDIR.  1")});
    QCOMPARE(symbols()->symbolFile(1)->hiddenPaths.size(), size_t(2));
    QCOMPARE(menu(), QStringList({"Add Symbols...", "Change Location...", "Show Unmapped", "Hide Unmapped (off)",
                                  "Remove"}));
    // "Show Unmapped" reads the file again with every folder.
    QSignalSpy cChanged(symbols(), &SymbolManager::symbolsChanged);
    m_pView->onShowUnmappedAction();
    QCOMPARE(cChanged.count(), 1);
    QCOMPARE(cChanged[0][0].toString(), QStringLiteral("cpu1"));
    // Reading the file again replaces its row, so the row is looked up anew instead of using the
    // earlier pointer.
    pFile = fileRow("fixture", "cpu1");
    QCOMPARE(childNames(pFile), QStringList({"COMPDIR.  1", "COMPDIR.  2", "COMPDIR.  3"}));
    QVERIFY(symbols()->symbolFile(1)->hiddenPaths.empty());
}

// The file changed on disk into something the library refuses: the loaded file stays, row and symbols, and the
// user is told.
void TestCoreSymbolFiles::showUnmappedKeepsAFileThatNoLongerReads()
{
    QTreeWidgetItem* pFile = fileRow("fixture", "cpu1");
    select({pFile});
    // Hides folders first, so that "Show Unmapped" has something to bring back and really reads
    // the file again.
    m_pView->onHideUnmappedAction();
    QCOMPARE(childNames(pFile), QStringList{QStringLiteral("COMPDIR.  1")});
    const size_t nCount = symbols()->symbolFileCount();
    const uint64_t nHandle = symbols()->symbolFile(1)->symbolHandle;
    QVERIFY(nHandle != 0);
    // Overwrites the file the loaded symbols came from, so the next read has to fail while the
    // earlier load is still in memory.
    TestSupport::writeBytes(m_cFixture, "not a symbol file");
    QStringList cMessages;
    connect(m_pFixture->engine.get(), &DebugEngine::systemInfo, this,
            [&cMessages](const QString& in_cText) { cMessages << in_cText; });
    QSignalSpy cChanged(symbols(), &SymbolManager::symbolsChanged);
    select({fileRow("fixture", "cpu1")});
    m_pView->onShowUnmappedAction();
    QCOMPARE(cChanged.count(), 0);
    QCOMPARE(symbols()->symbolFileCount(), nCount);
    // Looked up by the handle noted before the failed read: the same load is still there, not a
    // new one under the same path.
    const SymbolFile* pRecord = symbols()->symbolFileByHandle(nHandle);
    QVERIFY(pRecord);
    QCOMPARE(QString::fromStdString(pRecord->elfPath), m_cFixture);
    QVERIFY(pRecord->loaded);
    QVERIFY(fileRow("fixture", "cpu1"));
    QVERIFY2(cMessages.join('\n').contains("Could not read the symbol file '" + QDir::toNativeSeparators(m_cFixture)
                                           + "' of core cpu1 again"),
             qPrintable(cMessages.join('\n')));
}

// Two files of cpu1 and one of cpu0 go in one key press. Three files but two cores tell a signal
// for each core apart from a signal for each file.
void TestCoreSymbolFiles::removeSeveralNotifiesEachCoreOnce()
{
    const QString cSecond = m_cWork + QStringLiteral("/second.elf");
    // A copy under another path counts as a file of its own, so the manager lists it beside the
    // original for the same core.
    QVERIFY(QFile::copy(m_cFixture, cSecond));
    QVERIFY(symbols()->addSymbolFile("cpu1", cSecond.toStdString()));
    m_pView->rebuild();
    // The hint row and three file rows.
    QCOMPARE(tree()->topLevelItemCount(), 4);
    QSignalSpy cChanged(symbols(), &SymbolManager::symbolsChanged);
    select({fileRow("fixture", "cpu1"), fileRow("second", "cpu1"), fileRow("demo", "cpu0")});
    QKeyEvent cDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    m_pView->onKeyPressed(&cDelete);
    QCOMPARE(symbols()->symbolFileCount(), size_t(0));
    QStringList cCores;
    for (const QList<QVariant>& cSignal : qAsConst(cChanged))
        cCores << cSignal[0].toString();
    // The order in which the cores are told is not part of the check, so the names are sorted
    // first.
    cCores.sort();
    QCOMPARE(cCores, QStringList({"cpu0", "cpu1"}));
    QCOMPARE(tree()->topLevelItemCount(), 1);
}

void TestCoreSymbolFiles::remap_data()
{
    QTest::addColumn<bool>("folder");
    // The file case remaps gone.c below src through the "Show Source" slot, and the folder case
    // remaps away through "Remap Files". Each has its own dialog title.
    QTest::newRow("file") << false;
    QTest::newRow("folder") << true;
}

// The missing source and the missing folder are mapped onto a local place; the tree is updated in place.
void TestCoreSymbolFiles::remap()
{
    QFETCH(bool, folder);
    QVERIFY(QDir().mkpath(m_cWork + QStringLiteral("/moved")));
    TestSupport::writeBytes(m_cWork + QStringLiteral("/moved/gone.c"), "int g;\n");
    TestSupport::writeBytes(m_cWork + QStringLiteral("/moved/x.c"), "int x;\n");
    QTreeWidgetItem* pFile = fileRow("fixture", "cpu1");
    QTreeWidgetItem* pRow = folder ? child(pFile, QStringLiteral("COMPDIR.  2"))
                                   : child(child(pFile, s_pFolder), QStringLiteral("FILE.  2"));
    select({pRow});
    QCOMPARE(menu().last(), folder ? QStringLiteral("Hide") : QStringLiteral("Show Source (off)"));
    // The answer is queued before the slot is called, as the slot opens the dialog, and wait()
    // afterwards confirms that the answer was used.
    TestSupport::DialogAnswerer cDialogs;
    if (folder) {
        cDialogs.file(m_cWork + QStringLiteral("/moved")).withText(QStringLiteral("Remap Files"));
        m_pView->onRemapFilesAction();
    } else {
        cDialogs.file(m_cWork + QStringLiteral("/moved/gone.c")).withText(QStringLiteral("Remap File"));
        m_pView->onShowSourceAction();
    }
    QVERIFY(cDialogs.wait());
    // The pointer taken before the remap must still be the file's row. This is what shows that no
    // rebuild took place.
    QCOMPARE(fileRow("fixture", "cpu1"), pFile);
    // In the folder case the row to check is x.c, which moved along with its folder. In the file
    // case it is the remapped row itself.
    QTreeWidgetItem* pSource = folder ? child(pRow, QStringLiteral("FILE.  1")) : pRow;
    QCOMPARE(pSource->text(StatusColumn), QStringLiteral("Found"));
    QVERIFY(pSource->text(PathColumn).contains(m_cWork + QStringLiteral("/moved/")));
    if (folder)
        QCOMPARE(pRow->text(StatusColumn), QStringLiteral("OK"));
}

// The new file is listed for that core already: the add fails and the old file stays, row and all.
void TestCoreSymbolFiles::changeLocationToAListedFileKeepsTheOld()
{
    QTreeWidgetItem* pFile = fileRow("fixture", "cpu1");
    select({pFile});
    const QString cDemo = m_pFixture->kitFolder + QStringLiteral("/demo/demo.elf");
    // Lists the demo for cpu1 as well, so changing the generated file's location to the demo's
    // path meets an entry that exists already.
    QVERIFY(symbols()->addSymbolFile("cpu1", cDemo.toStdString()));
    const size_t nCount = symbols()->symbolFileCount();
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        QCOMPARE(in_pDialog->windowTitle(), QStringLiteral("Change Symbol File"));
        auto* pPath = in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEditSymbolFile"));
        // The dialog opens with the file's present path and core filled in, and the answer changes
        // the path alone.
        QCOMPARE(pPath->text(), QDir::toNativeSeparators(m_cFixture));
        QCOMPARE(in_pDialog->findChild<QComboBox*>(QStringLiteral("comboBoxCoreName"))->currentText(),
                 QStringLiteral("cpu1"));
        pPath->setText(QDir::toNativeSeparators(cDemo));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    // Created after the add above, so it counts the signals of the edit only.
    QSignalSpy cChanged(symbols(), &SymbolManager::symbolsChanged);
    m_pView->onEditAction();
    QVERIFY(cDialogs.wait());
    QCOMPARE(symbols()->symbolFileCount(), nCount);
    // Looks through the whole list, since the old file's position after the failed change is not
    // fixed by this test.
    bool bOld = false;
    for (size_t i = 0; i < symbols()->symbolFileCount(); ++i)
        bOld = bOld || symbols()->symbolFile(i)->elfPath == m_cFixture.toStdString();
    QVERIFY(bOld);
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(fileRow("fixture", "cpu1"));
    QVERIFY(fileRow("demo", "cpu1"));
}

void TestCoreSymbolFiles::changeLocationMovesTheFile()
{
    const QString cMoved = m_cWork + QStringLiteral("/moved.elf");
    QVERIFY(QFile::copy(m_cFixture, cMoved));
    select({fileRow("fixture", "cpu1")});
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEditSymbolFile"))->setText(QDir::toNativeSeparators(cMoved));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    // A double click on a file row opens the same change dialog that the edit action opens.
    m_pView->onDoubleClicked(fileRow("fixture", "cpu1"), PathColumn);
    QVERIFY(cDialogs.wait());
    QVERIFY(!fileRow("fixture", "cpu1"));
    QVERIFY(fileRow("moved", "cpu1"));
    // Still two files: the new location replaced the old entry instead of being added beside it.
    QCOMPARE(symbols()->symbolFileCount(), size_t(2));
}

void TestCoreSymbolFiles::hintRowAddsThroughTheEngineDialog()
{
    const QString cSecond = m_cWork + QStringLiteral("/second.elf");
    QVERIFY(QFile::copy(m_cFixture, cSecond));
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([&](QWidget* in_pDialog) {
        QCOMPARE(in_pDialog->windowTitle(), QStringLiteral("Add Symbol File"));
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEditSymbolFile"))->setText(QDir::toNativeSeparators(cSecond));
        static_cast<QDialog*>(in_pDialog)->accept();
    });
    // Row 0 is the hint row. The answer sets a path and no core, and the new file then appears
    // under cpu0.
    m_pView->onDoubleClicked(tree()->topLevelItem(0), PathColumn);
    QVERIFY(cDialogs.wait());
    QVERIFY(fileRow("second", "cpu0"));
    // Without a connected device double clicks do nothing.
    m_pFixture->engine->disconnectDevice(nullptr);
    m_pView->onDoubleClicked(tree()->topLevelItem(0), PathColumn);
}

void TestCoreSymbolFiles::showSource()
{
    QTreeWidgetItem* pFound = child(child(fileRow("fixture", "cpu1"), s_pFolder), QStringLiteral("FILE.  1"));
    const QString cSource = m_cWork + QStringLiteral("/src/a.c");
    // Clears what the set-up logged, so the comparison at the end sees the two calls made here
    // alone.
    m_pFixture->log.clear();
    tree()->setCurrentItem(pFound);
    m_pView->onDoubleClicked(pFound, PathColumn);
    pFound->setExpanded(true);
    tree()->setCurrentItem(pFound->child(2));
    m_pView->onShowSourceAction();
    QCOMPARE(m_pFixture->logOf({QStringLiteral("showSourceFile")}),
             QStringList({QStringLiteral("showSourceFile(cpu1,%1,-1)").arg(cSource),
                          QStringLiteral("showSourceFile(cpu1,%1,3)").arg(cSource)}));
}

// A rebuild makes its rows directly; rows added under file rows already in the tree go through the tree's
// searching add: both give the same rows.
void TestCoreSymbolFiles::rebuildAsTheSearchingAdd()
{
    m_pView->rebuild();
    const QStringList cDirect = dumpRows(tree()->invisibleRootItem());
    // Makes sure there is something to compare: two empty dumps would be equal as well.
    QVERIFY(cDirect.size() > 12);
    // Empties the file rows but keeps them, so populate() finds them in the tree and adds below
    // them. takeChildren() hands the rows to the caller, which has to delete them.
    for (int i = 0; i < tree()->topLevelItemCount(); ++i)
        qDeleteAll(tree()->topLevelItem(i)->takeChildren());
    m_pView->populate();
    const QStringList cSearched = dumpRows(tree()->invisibleRootItem());
    // Equal sizes are checked first, so the loop can index both lists, and a difference is then
    // reported for the row it is in.
    QCOMPARE(cDirect.size(), cSearched.size());
    for (int i = 0; i < cDirect.size(); ++i)
        QCOMPARE(cDirect.at(i), cSearched.at(i));
}

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestCoreSymbolFiles)
#include "tst_coresymbolfiles.moc"
