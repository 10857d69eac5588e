/*
 * Tests the tree and table views by comparing them with plain references. Many tests build two
 * trees, drive one through the bulk or shortcut path and the other through a simple step by step
 * path, and then compare text dumps of their rows, cells and model signals. The helpers in the
 * unnamed namespace make the items and dumps, and also hold the reference fills that set cells one
 * at a time. The views share one service object per test; they must be deleted before it, which
 * cleanup() does. A change to what a view stores in a cell usually has to be followed in the
 * matching reference fill.
 */
#include "TestCoreServices.h"
#include "debugger/core/CoreTable.h"
#include "debugger/core/CoreTree.h"
#include "debugger/core/CoreVariables.h"
#include "debugger/core/TableWidget.h"
#include "debugger/core/TextSizeDelegate.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/core/VariableItem.h"
#include "debugger/engine/VariableManager.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QScrollBar>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace Morvanth::Debugger;

namespace {

// Number of CountingTree::Item objects alive. Other tests change it too, so a test compares it
// with a value noted at its own start and not with zero.
int g_nLiveItems = 0;

// Counts its items while they live.
class CountingTree : public CoreTree
{
public:
    using CoreTree::CoreTree;

    // The destructor is virtual in the base class, so an item deleted through a QTreeWidgetItem
    // pointer, by the tree or by a parent, is counted down as well.
    class Item : public QTreeWidgetItem
    {
    public:
        explicit Item(QTreeWidgetItem* in_pParent) : QTreeWidgetItem(in_pParent) { ++g_nLiveItems; }
        ~Item() override { --g_nLiveItems; }
    };

    // A non-null parent takes ownership of the new item, while with null it stays with the caller.
    // The item gets its name and no stored path, which addStored() or the view's own add puts in.
    QTreeWidgetItem* createItem(QTreeWidgetItem* in_pParent, const QString& in_cText) override
    {
        auto* pItem = new Item(in_pParent);
        pItem->setText(0, in_cText);
        return pItem;
    }
};

// Description of a register view, shared by the trees and the table in these tests.
CoreViewDescriptor treeRow()
{
    return {ViewRegisters, QStringLiteral("Registers"), QStringLiteral("Docks.Register.0"), Qt::RightDockWidgetArea, 1,
            QKeySequence()};
}

// An item with the stored path and name, under the parent (top level for null).
QTreeWidgetItem* addStored(CoreTree& io_cTree, QTreeWidgetItem* in_pParent, const QString& in_cPath)
{
    // The name is the part after the last slash, "b" for "/a/b". The parent is not checked against
    // the path, which lets findItemRules place "/ab" below "/a".
    QTreeWidgetItem* pItem =
        io_cTree.createItem(in_pParent ? in_pParent : io_cTree.tree()->invisibleRootItem(),
                            in_cPath.section(QLatin1Char('/'), -1));
    // The full path sits in the user data of column 0, where CoreTree::storedPath() and the view's
    // searches read it.
    pItem->setData(0, Qt::UserRole, in_cPath);
    return pItem;
}

// "name=stored path" of every item, indented by depth, in tree order.
QStringList dump(QTreeWidgetItem* in_pItem, int in_nDepth = 0)
{
    QStringList cLines;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // For "/global/a/b" made level by level the lines are "global=/global", " a=/global/a" and
        // "  b=/global/a/b". Name and stored path are both written, as one can be right while the
        // other is not.
        cLines << QString(in_nDepth, QLatin1Char(' ')) + pChild->text(0) + "=" + CoreTree::storedPath(pChild);
        cLines << dump(pChild, in_nDepth + 1);
    }
    return cLines;
}

// Every cell of every item in tree order: column, role, type and value of each role that holds data.
QStringList cells(QTreeWidgetItem* in_pItem, int in_nColumns)
{
    QStringList cLines;
    for (int i = 0; i < in_pItem->childCount(); ++i) {
        QTreeWidgetItem* pChild = in_pItem->child(i);
        // The roles run from 0 to 15, then jump to Qt::UserRole and the one after it, where the
        // loop ends. The range between is skipped.
        for (int nColumn = 0; nColumn < in_nColumns; ++nColumn)
            for (int nRole = 0; nRole <= Qt::UserRole + 1; nRole = nRole == 15 ? int(Qt::UserRole) : nRole + 1) {
                const QVariant cValue = pChild->data(nColumn, nRole);
                // Roles without data give no line, so a cell that was never set and a cell set to
                // an empty string produce different lists.
                if (cValue.isValid())
                    cLines << QStringLiteral("%1:%2:%3=%4").arg(nColumn).arg(nRole).arg(cValue.typeName(),
                                                                                       cValue.toString());
            }
        // The item's type and child count go in as well. cellsOf() drops this line again, because
        // it compares items of different classes.
        cLines << QStringLiteral("type %1, %2 children").arg(pChild->type()).arg(pChild->childCount());
        cLines << cells(pChild, in_nColumns);
    }
    return cLines;
}

// Gives the shared blank row to tests.
struct BlankRow : CoreTree
{
    using CoreTree::blankItem;
};

// A value update that sets every cell, Qt leaving a cell that holds the value already alone: what
// CoreTree::updateValues does, without its item widget.
bool setEveryValueCell(const QTreeWidget* in_pTree, QTreeWidgetItem* in_pItem, const ValueUpdate& in_cUpdate, int in_nFlags)
{
    // Picks the colour in steps that may override each other: grey or the palette's text colour,
    // then the cell's present colour when no reset is asked for, and last the mark of a change.
    QColor cColor = in_cUpdate.dimmed ? QColor(Qt::gray) : in_pTree->palette().color(QPalette::WindowText);
    if (!(in_nFlags & CoreTree::ResetColors))
        cColor = in_pItem->foreground(1).color();
    const QString cOld = in_pItem->text(1);
    bool bChanged = false;
    // White space at the ends does not count: " 0x1 " over "0x1" is no change, and then neither
    // the text nor the user data is written.
    if (in_cUpdate.text.trimmed() != cOld.trimmed()) {
        in_pItem->setText(1, in_cUpdate.text);
        in_pItem->setData(1, Qt::UserRole, in_cUpdate.data);
        // A cell that was empty gets its first value without a mark. Otherwise the mark wins over
        // a reset: red, or orange for a dimmed value.
        if ((in_nFlags & CoreTree::MarkChanges) && !cOld.isEmpty())
            cColor = in_cUpdate.dimmed ? QColor(255, 106, 0) : QColor(Qt::red);
        bChanged = true;
    }
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter);
    const QBrush cBrush(cColor, Qt::SolidPattern);
    // Font and brush are compared before they are set below. After the two setters the comparison
    // would find no difference, and the return value would miss a change of style alone.
    bChanged = bChanged || in_pItem->font(1) != cFont || in_pItem->foreground(1) != cBrush;
    in_pItem->setFont(1, cFont);
    in_pItem->setForeground(1, cBrush);
    return bChanged;
}

// The type and size columns filled as CoreVariableTree::setTypeColumns does, every cell set.
void setEveryTypeCell(QTreeWidgetItem* in_pItem, quint64 in_nType, const QString& in_cTags, int in_nSize, bool in_bBits)
{
    // An already empty type text is left alone and only a text put there by hand is cleared, so an
    // untouched cell doesn't gain an empty string.
    if (!in_pItem->text(2).isEmpty())
        in_pItem->setText(2, QString());
    // The type column shows no text here: the tags go under the status tip role and the type
    // number under the user role of column 2.
    in_pItem->setData(2, Qt::StatusTipRole, in_cTags);
    in_pItem->setData(2, Qt::UserRole, in_nType);
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    in_pItem->setFont(3, cFont);
    in_pItem->setText(3, CoreVariableTree::sizeText(in_nSize, in_bBits));
}

// Every cell of the item alone, without its class.
QStringList cellsOf(QTreeWidgetItem* in_pItem, int in_nColumns)
{
    QTreeWidgetItem cParent;
    // Assigning a QTreeWidgetItem copies its cells and flags but not its type or children. The
    // copy is a plain item whatever the source was, which makes rows of different classes
    // comparable.
    QTreeWidgetItem* pCopy = new QTreeWidgetItem;
    *pCopy = *in_pItem;
    for (int nColumn = 0; nColumn < in_nColumns; ++nColumn)
        for (int nRole : {int(Qt::ToolTipRole)})
            pCopy->setData(nColumn, nRole, in_pItem->data(nColumn, nRole));
    // The local parent owns the copy from here and deletes it on return.
    cParent.addChild(pCopy);
    QStringList cLines = cells(&cParent, in_nColumns);
    // The copy has no children, so the last line is its type and child count, the part that is not
    // about cells.
    cLines.removeLast();
    return cLines;
}

// Steps in a tree: "path" is an item of that stored path made under the previous item of the path's
// parent ("/a/b" under "/a"), or at the top level.
void build(CoreTree& io_cTree, const QStringList& in_cItems)
{
    // Remembers the latest item made for a path. With the same path twice, as in {"/s", "/s"},
    // both become rows, and a later child would go under the second.
    QHash<QString, QTreeWidgetItem*> cMade;
    for (const QString& cPath : in_cItems) {
        // "/a/b" looks for "/a", while "/a" looks for an empty path, which is never a key, and so
        // goes to the top level. A parent must stand before its children in the list, or they land
        // at the top level too.
        const QString cParent = cPath.left(cPath.lastIndexOf(QLatin1Char('/')));
        cMade.insert(cPath, addStored(io_cTree, cMade.value(cParent), cPath));
    }
}

} // namespace

// Each test gets its own services from init() and makes its views through newTree() or
// newVariableTree(), which hand them to cleanup(). Tests should not delete a view themselves. The
// slots ending in _data fill the table for the test of the same name.
class tst_CoreTree : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void findOrCreateLevels_data();
    void findOrCreateLevels();
    void findItemRules();
    void addItemsAsThePlainWalk_data();
    void addItemsAsThePlainWalk();
    void madeRowsAsFilledRows_data();
    void madeRowsAsFilledRows();
    void addAgainAsAFreshAdd_data();
    void addAgainAsAFreshAdd();
    void variableRowAsMadeInSteps();
    void typeColumnsAsAFullFill();
    void keptTextSizesAsQtMeasures();
    void pathOfItems();
    void removeChildrenDeletes();
    void valueColours_data();
    void valueColours();
    void valueUpdateAsEveryCellSet();
    void valueBrushesOfManyColours();
    void storedPathAsTheCell();
    void quietUpdateStylesBoxesAsPlainOne();
    void changedCellsTold_data();
    void changedCellsTold();
    void copySelection_data();
    void copySelection();
    void duplicateShowsSource();
    void columnWidths_data();
    void columnWidths();
    void tableRows();

private:
    // Makes a register view that counts its items. The flag says whether an empty core list clears
    // the tree, and a source view makes the new one a duplicate of it.
    CoreTree* newTree(bool in_bClearOnEmpty = true, CoreWidget* in_pSource = nullptr);
    CoreTree* newVariableTree();

    // Handed to the views and to the variable manager at construction, so it has to outlive both.
    TestSupport::TestCoreServices* m_pServices = nullptr;
    std::unique_ptr<VariableManager> m_pVariables; // for variable views
    // The views made by the test, owned here and deleted by cleanup().
    QList<QWidget*> m_cViews;
};

void tst_CoreTree::init()
{
    m_pServices = new TestSupport::TestCoreServices;
}

void tst_CoreTree::cleanup()
{
    // The order matters: the views go first, then the variable manager, then the services. The
    // manager and the views were built with the services pointer, and the services were given the
    // manager's.
    qDeleteAll(m_cViews);
    m_cViews.clear();
    m_pVariables.reset();
    delete m_pServices;
}

CoreTree* tst_CoreTree::newTree(bool in_bClearOnEmpty, CoreWidget* in_pSource)
{
    auto* pTree = new CountingTree(m_pServices, in_bClearOnEmpty);
    pTree->createLayout(treeRow(), in_pSource);
    m_cViews.append(pTree);
    return pTree;
}

CoreTree* tst_CoreTree::newVariableTree()
{
    // The manager is made with the first variable view of a test and shared by later ones, so two
    // trees being compared work with the same manager. It is registered with the services before
    // the view is built.
    if (!m_pVariables) {
        m_pVariables = std::make_unique<VariableManager>(m_pServices);
        m_pServices->setVariableManager(m_pVariables.get());
    }
    auto* pTree = new CoreVariables(m_pServices);
    pTree->createLayout({ViewVariables, QStringLiteral("Variables"), QStringLiteral("Docks.Variables.0"),
                         Qt::RightDockWidgetArea, 1, QKeySequence()},
                        nullptr);
    m_cViews.append(pTree);
    return pTree;
}

void tst_CoreTree::findOrCreateLevels_data()
{
    // The existing rows are made first by build(), then the path is asked for after the prefix,
    // and the last column is the expected dump.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("tree");
    QTest::newRow("three levels") << QStringList() << "/global/a/b" << ""
                                  << QStringList({"global=/global", " a=/global/a", "  b=/global/a/b"});
    QTest::newRow("existing first level")
        << QStringList({"/global"}) << "/global/a" << "" << QStringList({"global=/global", " a=/global/a"});
    // The prefix makes no rows of its own: for "/frame/local/x/y" after "/frame/local" the top
    // level row is x. Its stored path is still the full one.
    QTest::newRow("after a prefix") << QStringList() << "/frame/local/x/y" << "/frame/local"
                                    << QStringList({"x=/frame/local/x", " y=/frame/local/x/y"});
    QTest::newRow("array element") << QStringList() << "/global/arr/[3]" << "/global"
                                   << QStringList({"arr=/global/arr", " [3]=/global/arr/[3]"});
}

void tst_CoreTree::findOrCreateLevels()
{
    QFETCH(QString, path);
    QFETCH(QString, prefix);
    CoreTree* pTree = newTree();
    QFETCH(QStringList, existing);
    build(*pTree, existing);
    // Missing levels are made on the way and the item of the last level is returned. The check
    // below compares its stored path with the whole path asked for, prefix included.
    QTreeWidgetItem* pItem = pTree->findOrCreateItem(path, prefix, nullptr, nullptr);
    QFETCH(QStringList, tree);
    QCOMPARE(dump(pTree->tree()->invisibleRootItem()), tree);
    QCOMPARE(CoreTree::storedPath(pItem), path);
    // Once made, the same item again and nothing new.
    QCOMPARE(pTree->findOrCreateItem(path, prefix, nullptr, nullptr), pItem);
    QCOMPARE(dump(pTree->tree()->invisibleRootItem()), tree);
}

void tst_CoreTree::findItemRules()
{
    // Four rows cover the cases: "/ab" inside "/a" although no slash separates the two paths, and
    // two top level rows with the same path.
    CoreTree* pTree = newTree();
    QTreeWidgetItem* pA = addStored(*pTree, nullptr, "/a");
    QTreeWidgetItem* pInner = addStored(*pTree, pA, "/ab");
    QTreeWidgetItem* pFirst = addStored(*pTree, nullptr, "/lib.elf");
    QTreeWidgetItem* pSecond = addStored(*pTree, nullptr, "/lib.elf");
    // A path is looked for inside any item whose path begins it.
    QCOMPARE(pTree->findItem("/ab", nullptr, false), pInner);
    QCOMPARE(pTree->findItem("/ab", pA, false), pInner);
    // With the last flag set, collapsed items are not entered. The same call succeeds once the
    // parent is expanded.
    QCOMPARE(pTree->findItem("/ab", pA, true), nullptr);
    pA->setExpanded(true);
    QCOMPARE(pTree->findItem("/ab", pA, true), pInner);
    // Stepping through items of the same path.
    QCOMPARE(pTree->findItem("/lib.elf", nullptr, false), pFirst);
    // The fourth argument is the item to go on from: the search gives the next match after it, and
    // null when there is none left.
    QCOMPARE(pTree->findItem("/lib.elf", nullptr, false, pFirst), pSecond);
    QCOMPARE(pTree->findItem("/lib.elf", nullptr, false, pSecond), nullptr);
    QCOMPARE(pTree->findItem("/missing", nullptr, false), nullptr);
    // The search looks below the given parent and does not return the parent itself, even though
    // its path matches.
    QCOMPARE(pTree->findItem("/ab", pInner, false), nullptr);
}

void tst_CoreTree::addItemsAsThePlainWalk_data()
{
    // The paths are added below the parent, or from the root when it is empty, with the prefix cut
    // off. The same table serves madeRowsAsFilledRows, so a row added here runs through both
    // tests.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("paths");
    // "/p1" comes after its children, whose adding has already made it, and "/p1/c1" comes twice.
    // Both must be found and not made again.
    QTest::newRow("fresh two levels") << QStringList() << "" << ""
                                      << QStringList({"/p1/c1", "/p1/c2", "/p2/c1", "/p1/c1", "/p1"});
    QTest::newRow("into existing items")
        << QStringList({"/g", "/g/a", "/g/b"}) << "" << "" << QStringList({"/g/b", "/g/c", "/g/a/x"});
    QTest::newRow("same path twice in the tree")
        << QStringList({"/s", "/s"}) << "" << "" << QStringList({"/s", "/s/t", "/s"});
    // Here one path begins another without being its parent, as "/a" does for "/ab" and "/abc",
    // which a lookup by leading text has to get right.
    QTest::newRow("paths beginning others")
        << QStringList({"/a", "/a/ab", "/ab"}) << "" << "" << QStringList({"/ab", "/a/ab", "/abc", "/a/abc"});
    // "/other" does not start with the prefix, and "/global/y" is asked for after its child has
    // already made it.
    QTest::newRow("under a parent with a prefix")
        << QStringList({"/global", "/global/x"}) << "/global" << "/global"
        << QStringList({"/global/x", "/global/y/z", "/global/y", "/other"});
    // The new rows alternate between parents, so an add that collects rows for one parent at a
    // time must still put them in the order the plain walk gives.
    QTest::newRow("new rows under several parents, interleaved")
        << QStringList({"/g", "/h", "/g/z"}) << "" << ""
        << QStringList({"/g/a", "/h/a", "/g/b", "/g/a/x", "/h/a", "/g/z/y", "/i/j", "/g/a"});
    QTest::newRow("new rows under one of two parents of a path")
        << QStringList({"/s", "/s"}) << "" << "" << QStringList({"/s/t", "/s/t/u", "/s/t", "/s"});
    // Without a slash, "nothing" is not a path the levels can reproduce, so the stored path must
    // be the text that was asked for.
    QTest::newRow("leaf path differs from the made path")
        << QStringList() << "" << "/frame" << QStringList({"/frame/a", "nothing"});
}

// The indexed bulk add gives the tree and the items a walk from the root gives for each path.
void tst_CoreTree::addItemsAsThePlainWalk()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, parent);
    QFETCH(QString, prefix);
    QFETCH(QStringList, paths);
    // Items of a plain tree and rows of a variable view alike.
    for (bool bVariables : {false, true}) {
        CoreTree* pBulk = bVariables ? newVariableTree() : newTree();
        CoreTree* pPlain = bVariables ? newVariableTree() : newTree();
        build(*pBulk, existing);
        build(*pPlain, existing);
        // The parent is looked up in each tree separately, as an item belongs to one tree only.
        QTreeWidgetItem* pBulkParent = parent.isEmpty() ? nullptr : pBulk->findItem(parent, nullptr, false);
        QTreeWidgetItem* pPlainParent = parent.isEmpty() ? nullptr : pPlain->findItem(parent, nullptr, false);
        QList<QTreeWidgetItem*> cBulk;
        pBulk->addItems(pBulkParent, prefix, paths, &cBulk);
        QList<QTreeWidgetItem*> cPlain;
        // The reference: search for the path, make the missing levels when it isn't found, then
        // store the path on the item. The list gets one entry per path, repeated paths included,
        // as the bulk add has to return it.
        for (const QString& cPath : paths) {
            QTreeWidgetItem* pItem = pPlain->findItem(cPath, pPlainParent, false);
            if (!pItem) {
                pItem = pPlain->findOrCreateItem(cPath, prefix, pPlainParent, nullptr);
                // Stores the path as given, since the path composed while making levels can differ
                // from it.
                pItem->setData(0, Qt::UserRole, cPath);
            }
            cPlain.append(pItem);
        }
        QCOMPARE(dump(pBulk->tree()->invisibleRootItem()), dump(pPlain->tree()->invisibleRootItem()));
        QCOMPARE(cells(pBulk->tree()->invisibleRootItem(), 4), cells(pPlain->tree()->invisibleRootItem(), 4));
        QCOMPARE(cBulk.size(), cPlain.size());
        // The two trees hold different objects, so the items are compared by their place in the
        // tree and their stored path instead of by pointer.
        for (int i = 0; i < cBulk.size(); ++i)
            QCOMPARE(CoreTree::itemPath(cBulk[i]) + "@" + CoreTree::storedPath(cBulk[i]),
                     CoreTree::itemPath(cPlain[i]) + "@" + CoreTree::storedPath(cPlain[i]));
        // Both trees again: the second add finds what the first made.
        QList<QTreeWidgetItem*> cAgain;
        // Equal pointers in equal order show that the second add made no rows and returned the
        // existing ones.
        pBulk->addItems(pBulkParent, prefix, paths, &cAgain);
        QCOMPARE(cAgain, cBulk);
    }
}

void tst_CoreTree::madeRowsAsFilledRows_data()
{
    addItemsAsThePlainWalk_data();
}

// Rows made ready by the make function leave the tree, the items and the rows and changes the tree tells as
// rows made blank and filled afterwards: new rows, rows found, rows beside existing ones.
void tst_CoreTree::madeRowsAsFilledRows()
{
    QFETCH(QStringList, existing);
    QFETCH(QString, parent);
    QFETCH(QString, prefix);
    QFETCH(QStringList, paths);
    // In these arrays index 0 is the run with rows made blank and filled, and index 1 the run with
    // rows made ready.
    QStringList cTold[2];
    QStringList cDumps[2];
    QStringList cCells[2];
    QStringList cItems[2];
    for (int nMade : {0, 1}) {
        // newVariableTree() returns the base type. The cast holds because the object it makes is a
        // CoreVariables, which offers setTypeColumns().
        auto* pView = static_cast<CoreVariableTree*>(newVariableTree());
        build(*pView, existing);
        // Derives the cells from the path, so a row filled for the wrong path shows up. For "/g/a"
        // the type is 4, the tags are "/a", the size is 4 % 3 = 1 and the bits flag is off.
        const auto fillTypes = [&](QTreeWidgetItem* in_pItem, const QString& in_cPath) {
            pView->setTypeColumns(in_pItem, quint64(in_cPath.size()), in_cPath.right(2), in_cPath.size() % 3, in_cPath.size() % 2);
        };
        // Gives back an item without a parent that already has its name and type cells. Putting it
        // into the tree and storing its path is left to addItems().
        const CoreTree::MakeRow make = [&](const QString& in_cPath, const QString& in_cText) {
            QTreeWidgetItem* pItem = pView->createItem(nullptr, in_cText);
            fillTypes(pItem, in_cPath);
            return pItem;
        };
        // Signals are written down as text with the parent's name and the row range, so the two
        // runs can be compared although their indexes belong to different models.
        QAbstractItemModel* pModel = pView->tree()->model();
        connect(pModel, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex& in_cParent, int in_nFirst, int in_nLast) {
            cTold[nMade] << QStringLiteral("inserted %1 %2-%3").arg(in_cParent.data().toString()).arg(in_nFirst).arg(in_nLast);
        });
        connect(pModel, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& in_cFirst, const QModelIndex& in_cLast) {
            cTold[nMade] << QStringLiteral("changed %1 %2-%3").arg(in_cFirst.data().toString()).arg(in_cFirst.row()).arg(in_cLast.row());
        });
        QTreeWidgetItem* pParent = parent.isEmpty() ? nullptr : pView->findItem(parent, nullptr, false);
        QList<QTreeWidgetItem*> cAdded;
        // The fill function is passed in both runs, and an empty MakeRow stands for the blank rows
        // of the first.
        pView->addItems(pParent, prefix, paths, &cAdded, fillTypes, nMade ? make : CoreTree::MakeRow());
        cDumps[nMade] = dump(pView->tree()->invisibleRootItem());
        cCells[nMade] = cells(pView->tree()->invisibleRootItem(), 4);
        for (QTreeWidgetItem* pItem : qAsConst(cAdded))
            cItems[nMade] << CoreTree::itemPath(pItem) + "@" + CoreTree::storedPath(pItem);
        // The view lives on until cleanup(), while the handlers write into local lists, so they
        // are disconnected before the loop body ends.
        disconnect(pModel, nullptr, this, nullptr);
    }
    QCOMPARE(cDumps[1], cDumps[0]);
    QCOMPARE(cCells[1], cCells[0]);
    QCOMPARE(cItems[1], cItems[0]);
    // Both runs telling nothing would also compare equal, so at least one signal is required.
    QVERIFY(!cTold[0].isEmpty());
    QCOMPARE(cTold[1], cTold[0]);
}

void tst_CoreTree::addAgainAsAFreshAdd_data()
{
    // The change is a verb and, after a space, the path of the row it is applied to. It happens
    // after the first adds and before the compared one. An empty change tests the paths alone.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("paths");
    // The same paths as cFirst in the test. The two lists must stay equal, or "same paths" would
    // no longer be a repeat.
    const QStringList cPaths{"/g/a", "/g/b", "/g/b/x", "/h/c", "/h"};
    QTest::newRow("same paths") << "" << cPaths;
    QTest::newRow("other types") << "types" << cPaths;
    QTest::newRow("a path added") << "" << (QStringList(cPaths) << "/g/n");
    QTest::newRow("a path left out") << "" << QStringList({"/g/a", "/g/b/x", "/h/c", "/h"});
    QTest::newRow("a path renamed") << "" << QStringList({"/g/a", "/g/q", "/g/b/x", "/h/c", "/h"});
    QTest::newRow("paths reordered") << "" << QStringList({"/h", "/h/c", "/g/b/x", "/g/b", "/g/a"});
    QTest::newRow("a row deleted") << "delete /g/b" << cPaths;
    QTest::newRow("a row's path changed") << "store /g/a" << cPaths;
    QTest::newRow("a row moved out of its parent") << "move /g/b" << cPaths;
    // Puts a second row with the same path at the top of the tree, where a search meets it before
    // the row the earlier add made.
    QTest::newRow("a row of the same path before") << "duplicate /h/c" << cPaths;
    QTest::newRow("a row of a path added first") << "first /g/b/x" << cPaths;
}

// The same paths added again over the rows an add left, or after a change, leave the tree, the items, the
// cells and the changes told as an add whose last paths were others.
void tst_CoreTree::addAgainAsAFreshAdd()
{
    QFETCH(QString, change);
    QFETCH(QStringList, paths);
    QStringList cTold[2];
    QStringList cDumps[2];
    QStringList cCells[2];
    QStringList cItems[2];
    // Run 0 adds straight after the same paths, where an add could reuse what it remembers. Run 1
    // has an add of other paths in between and serves as the reference.
    for (int nFresh : {0, 1}) {
        auto* pView = static_cast<CoreVariableTree*>(newVariableTree());
        // Captured by reference in fill, so setting it to 1 later changes the type, tags, size and
        // bits that the next add writes.
        int nTypes = 0;
        const auto fill = [&](QTreeWidgetItem* in_pItem, const QString& in_cPath) {
            pView->setTypeColumns(in_pItem, quint64(in_cPath.size() + nTypes), in_cPath.right(2) + QString::number(nTypes),
                                  in_cPath.size() % 3 + nTypes, nTypes % 2);
        };
        const QStringList cFirst{"/g/a", "/g/b", "/g/b/x", "/h/c", "/h"};
        // Added twice, so that the rows have been through both a first add and a repeated one
        // before anything is changed.
        pView->addItems(nullptr, "", cFirst, nullptr, fill);
        pView->addItems(nullptr, "", cFirst, nullptr, fill);
        // One other add makes the last added paths differ. It names an existing path and passes no
        // fill, so it makes no row and writes no type cells.
        if (nFresh)
            pView->addItems(nullptr, "", {cFirst.constFirst()});
        // The part after the first space: "delete /g/b" gives "/g/b", while "types" gives an empty
        // text and no target row.
        const QString cTarget = change.section(' ', 1);
        QTreeWidgetItem* pTarget = cTarget.isEmpty() ? nullptr : pView->findItem(cTarget, nullptr, false);
        QVERIFY(cTarget.isEmpty() || pTarget);
        // Deleting the "/g/b" row takes its child "/g/b/x" along. Moving it puts both under "/h"
        // with their old stored paths, and changing the stored path leaves the "/g/a" row in place
        // under another path. An add that trusts remembered items has to notice each of these.
        if (change == "types")
            nTypes = 1;
        else if (change.startsWith("delete"))
            delete pTarget;
        else if (change.startsWith("store"))
            pTarget->setData(0, Qt::UserRole, "/g/a2");
        else if (change.startsWith("move"))
            pView->findItem("/h", nullptr, false)->addChild(pTarget->parent()->takeChild(pTarget->parent()->indexOfChild(pTarget)));
        else if (change.startsWith("duplicate") || change.startsWith("first")) {
            // A row of the path ahead of the one found, where a search from the top meets it first.
            QTreeWidgetItem* pAhead = pView->createItem(nullptr, cTarget.section('/', -1));
            // The row starts loose and needs the stored path before it goes in. The tree or the
            // parent row takes ownership on insertion.
            pAhead->setData(0, Qt::UserRole, cTarget);
            if (change.startsWith("first"))
                pView->findItem("/g", nullptr, false)->insertChild(0, pAhead);
            else
                pView->tree()->insertTopLevelItem(0, pAhead);
        }
        // Connected after the changes above, so the lists hold only what the compared add tells.
        QAbstractItemModel* pModel = pView->tree()->model();
        const auto tell = [&](const QString& in_cWhat, const QModelIndex& in_cParent, int in_nFirst, int in_nLast) {
            cTold[nFresh] << QStringLiteral("%1 %2 %3-%4").arg(in_cWhat, in_cParent.data().toString()).arg(in_nFirst).arg(in_nLast);
        };
        connect(pModel, &QAbstractItemModel::rowsInserted, this, [&](const QModelIndex& in_cParent, int in_nFirst, int in_nLast) {
            tell("inserted", in_cParent, in_nFirst, in_nLast);
        });
        connect(pModel, &QAbstractItemModel::rowsRemoved, this, [&](const QModelIndex& in_cParent, int in_nFirst, int in_nLast) {
            tell("removed", in_cParent, in_nFirst, in_nLast);
        });
        // The column is part of the text, so changes told for another cell of the same row do not
        // pass as equal.
        connect(pModel, &QAbstractItemModel::dataChanged, this, [&](const QModelIndex& in_cFirst, const QModelIndex& in_cLast) {
            tell("changed " + QString::number(in_cFirst.column()), in_cFirst.parent(), in_cFirst.row(), in_cLast.row());
        });
        // A change of layout carries no rows or cells, so its mere occurrence is noted.
        connect(pModel, &QAbstractItemModel::layoutChanged, this, [&] { cTold[nFresh] << "layout"; });
        QList<QTreeWidgetItem*> cAdded;
        pView->addItems(nullptr, "", paths, &cAdded, fill);
        disconnect(pModel, nullptr, this, nullptr);
        cDumps[nFresh] = dump(pView->tree()->invisibleRootItem());
        cCells[nFresh] = cells(pView->tree()->invisibleRootItem(), 4);
        for (QTreeWidgetItem* pItem : qAsConst(cAdded))
            cItems[nFresh] << CoreTree::itemPath(pItem) + "@" + CoreTree::storedPath(pItem);
    }
    // Rows, cells, returned items and signals must agree between the repeated and the fresh add.
    // The signals come last, since a difference in the rows explains one there.
    QCOMPARE(cDumps[0], cDumps[1]);
    QCOMPARE(cCells[0], cCells[1]);
    QCOMPARE(cItems[0], cItems[1]);
    QCOMPARE(cTold[0], cTold[1]);
}

// A variable view's new row holds the cells of the blank row, its name, and the size column aligned left.
void tst_CoreTree::variableRowAsMadeInSteps()
{
    CoreTree* pView = newVariableTree();
    // A plain parent on the stack holds the row, so cells() can list it without a tree, and
    // deletes it at the end.
    QTreeWidgetItem cMade;
    cMade.addChild(pView->createItem(nullptr, QStringLiteral("counter")));
    // The reference is built in separate steps from the shared blank item: a copy, then the name,
    // then the alignment of the size column.
    auto* pStep = new VariableItem(BlankRow::blankItem());
    pStep->setText(0, QStringLiteral("counter"));
    pStep->setTextAlignment(3, Qt::AlignLeft | Qt::AlignVCenter);
    QTreeWidgetItem cSteps;
    cSteps.addChild(pStep);
    QCOMPARE(cells(&cMade, 5), cells(&cSteps, 5));
    // Under a parent as well, and the shared cells stay the row's own.
    QTreeWidgetItem* pChild = pView->createItem(cMade.child(0), QStringLiteral("[0]"));
    // Changes a cell that the rows may share. The loose row made afterwards must still be aligned
    // left, or the change would have reached the shared copy.
    pChild->setTextAlignment(3, Qt::AlignRight);
    QCOMPARE(cMade.child(0)->child(0), pChild);
    // Without a parent nobody else owns the row, so the test keeps it in a smart pointer.
    const std::unique_ptr<QTreeWidgetItem> pLoose(pView->createItem(nullptr, QString()));
    QCOMPARE(pLoose->textAlignment(3), int(Qt::AlignLeft | Qt::AlignVCenter));
}

// The fill of the type and size columns leaves a row as a fill setting every cell does, and tells the tree
// of the same changes: again with the same values, after a cell of those columns was set by hand, with
// other values, and in a copy of the row.
void tst_CoreTree::typeColumnsAsAFullFill()
{
    auto* pView = static_cast<CoreVariableTree*>(newVariableTree());
    CoreTree* pPlainView = newTree();
    // Row under test, made by the variable view. The plain item below takes over its cells and is
    // filled by the reference function.
    QTreeWidgetItem* pRow = pView->createItem(pView->tree()->invisibleRootItem(), QStringLiteral("counter"));
    // The same cells in a plain item.
    auto* pPlain = new QTreeWidgetItem;
    *pPlain = *pRow;
    // The plain view has three columns, and the type and size cells need a fourth.
    pPlainView->tree()->setColumnCount(4);
    pPlainView->tree()->addTopLevelItem(pPlain);
    // Makes sure the two items really are of different classes. If both were plain, the comparison
    // would not reach what is special about a variable row.
    QVERIFY(pRow->type() == VariableItem::Type && pPlain->type() != VariableItem::Type);
    QSignalSpy cRowChanges(pView->tree()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy cPlainChanges(pPlainView->tree()->model(), &QAbstractItemModel::dataChanged);
    // A step touches both rows in the same way and then fills both with the given values. The name
    // is shown when the step fails.
    struct Step
    {
        const char* name;
        std::function<void(QTreeWidgetItem*)> touch;
        quint64 type;
        QString tags;
        int size;
        bool bits;
    };
    const auto none = [](QTreeWidgetItem*) {};
    // The steps run in order on the same two rows, so each starts from what the one before left. A
    // cell set by hand has to be restored even though the fill's values have not changed, while
    // the tip and the alignment are not part of the fill and have to stay.
    const Step aSteps[] = {
        {"first fill", none, 7, "s32", 4, false},
        {"the same again", none, 7, "s32", 4, false},
        {"size text set by hand", [](QTreeWidgetItem* p) { p->setText(3, "x"); }, 7, "s32", 4, false},
        {"tags set by hand", [](QTreeWidgetItem* p) { p->setData(2, Qt::StatusTipRole, "y"); }, 7, "s32", 4, false},
        {"type set by hand", [](QTreeWidgetItem* p) { p->setData(2, Qt::UserRole, 0); }, 7, "s32", 4, false},
        {"type text set by hand", [](QTreeWidgetItem* p) { p->setText(2, "t"); }, 7, "s32", 4, false},
        {"size font set by hand", [](QTreeWidgetItem* p) { p->setFont(3, QFont("Serif")); }, 7, "s32", 4, false},
        {"tip of the size column", [](QTreeWidgetItem* p) { p->setToolTip(3, "tip"); }, 7, "s32", 4, false},
        {"alignment of the size column", [](QTreeWidgetItem* p) { p->setTextAlignment(3, Qt::AlignRight); }, 7, "s32", 4, false},
        {"another type", none, 8, "s32", 4, false},
        {"other tags", none, 8, "+32", 4, false},
        {"another size", none, 8, "+32", 12, false},
        {"bits", none, 8, "+32", 12, true},
        {"back to the first", none, 7, "s32", 4, false},
    };
    for (const Step& cStep : aSteps) {
        cStep.touch(pRow);
        cStep.touch(pPlain);
        // Cleared after the touch, so the counts cover the fill alone. An extra signal means
        // needless work for the tree, and a missing one means a stale cell on screen.
        cRowChanges.clear();
        cPlainChanges.clear();
        pView->setTypeColumns(pRow, cStep.type, cStep.tags, cStep.size, cStep.bits);
        setEveryTypeCell(pPlain, cStep.type, cStep.tags, cStep.size, cStep.bits);
        QVERIFY2(cellsOf(pRow, 4) == cellsOf(pPlain, 4), cStep.name);
        QVERIFY2(cRowChanges.size() == cPlainChanges.size(), cStep.name);
    }
    // A copy holds the same cells and is filled as the row is.
    std::unique_ptr<QTreeWidgetItem> pCopy(pRow->clone());
    const std::unique_ptr<QTreeWidgetItem> pPlainCopy(pPlain->clone());
    // The same fill again, the size text set by hand and the step with other tags. The numbers are
    // positions in aSteps and have to be adjusted when a step is inserted before them.
    for (const Step& cStep : {aSteps[1], aSteps[2], aSteps[10]}) {
        cStep.touch(pCopy.get());
        cStep.touch(pPlainCopy.get());
        pView->setTypeColumns(pCopy.get(), cStep.type, cStep.tags, cStep.size, cStep.bits);
        setEveryTypeCell(pPlainCopy.get(), cStep.type, cStep.tags, cStep.size, cStep.bits);
        QVERIFY2(cellsOf(pCopy.get(), 4) == cellsOf(pPlainCopy.get(), 4), cStep.name);
    }
}

// What the tree measures with the sizes of equal text cells kept during a pass is what Qt measures without:
// column widths, row heights and places, on rows of mixed heights (fonts, two lines, icons, check boxes,
// numbers, size hints, enumerator boxes) wherever the view is scrolled. A cell changed during the pass is
// measured again; nothing is kept once the pass is over.
void tst_CoreTree::keptTextSizesAsQtMeasures()
{
    CoreTree* pView = newVariableTree();
    TreeWidget* pTree = pView->tree();
    auto* pKept = qobject_cast<TextSizeDelegate*>(pTree->itemDelegate());
    // Stops here if the view uses another delegate, as the checks below would then say nothing
    // about kept sizes.
    QVERIFY(pKept);
    // The view is given a fixed size and shown, because widths and row places depend on the laid
    // out viewport.
    pView->resize(420, 300);
    pView->show();
    QFont cBig(pTree->font());
    cBig.setPointSize(cBig.pointSize() * 2);
    QFont cBold(pTree->font());
    cBold.setBold(true);
    QPixmap cIcon(24, 24);
    cIcon.fill(Qt::red);
    auto* pParent = new QTreeWidgetItem(pTree, {QStringLiteral("parent")});
    QList<QTreeWidgetItem*> cItems{pParent};
    // Odd numbers go under the parent row and even ones to the top level, so rows at two
    // indentations are measured. Many names and values repeat, which is what gives the kept sizes
    // something to reuse.
    for (int i = 0; i < 150; ++i) {
        auto* pItem = new QTreeWidgetItem(i % 2 ? pParent : pTree->invisibleRootItem());
        cItems << pItem;
        pItem->setText(0, i % 7 == 0 ? QStringLiteral("a_rather_long_name_%1").arg(i) : QStringLiteral("n%1").arg(i % 4));
        pItem->setText(1, i % 3 ? QStringLiteral("0x00000000") : QStringLiteral("12"));
        pItem->setText(3, QStringLiteral("     4"));
        // Each branch changes one thing that can affect a cell's size, after the plain texts are
        // set. Equal texts with different fonts, icons or hints must not share a kept size.
        switch (i % 10) {
        case 0: pItem->setFont(0, cBig); break;
        case 1: pItem->setFont(1, cBold); break;
        case 2: pItem->setText(1, QStringLiteral("two\nlines")); break;
        case 3: pItem->setText(0, QString()); break;
        case 4: pItem->setIcon(0, QIcon(cIcon)); break;
        case 5: pItem->setCheckState(1, Qt::Checked); break;
        // Stores a number instead of a string under the display role, so the delegate has to
        // format it.
        case 6: pItem->setData(1, Qt::DisplayRole, 1234567890); break;
        case 7: pItem->setSizeHint(0, QSize(30, 41)); break;
        case 8: {
            // A box taller than a text row, whose longest entry is wider than the cell's text. The
            // tree takes ownership through setItemWidget().
            auto* pBox = new QComboBox;
            pBox->setFont(cBig);
            pBox->addItems({QStringLiteral("RED"), QStringLiteral("A_MUCH_LONGER_ENUMERATOR")});
            pTree->setItemWidget(pItem, 1, pBox);
            break;
        }
        default: pItem->setData(1, Qt::FontRole, QFont(QStringLiteral("Monospace"), 13)); break;
        }
    }
    pParent->setExpanded(true);
    // Reference delegate without kept sizes. The tree is its parent and deletes it, since
    // setItemDelegate() does not take ownership.
    auto* pPlain = new TextColorDelegate(pTree);
    // Public in the base class.
    const QAbstractItemView* pItemView = pTree;
    const auto widths = [&] { return QList<int>{pItemView->sizeHintForColumn(0), pItemView->sizeHintForColumn(1)}; };
    // Widths of the text columns, then every row's place and height.
    const auto measure = [&](QAbstractItemDelegate* in_pDelegate) {
        // The delegate is switched and the rows are laid out again before anything is measured.
        // Otherwise heights worked out with the other delegate could remain.
        pTree->setItemDelegate(in_pDelegate);
        pTree->doItemsLayout();
        const TextSizeDelegate::Pass cPass(qobject_cast<TextSizeDelegate*>(in_pDelegate));
        QList<int> cSizes = widths();
        // An item's rectangle depends on the rows above it, so one wrong height shows in the
        // places of the rows after it.
        for (QTreeWidgetItem* pItem : qAsConst(cItems))
            cSizes << pTree->visualItemRect(pItem).top() << pTree->visualItemRect(pItem).height();
        return cSizes;
    };
    QScrollBar* pBar = pTree->verticalScrollBar();
    for (const int nStep : {0, 1, 2, 3, 4}) {
        // Five positions from the top to the end of the scroll range, since column hints can
        // depend on which rows are in view.
        pBar->setValue(pBar->maximum() * nStep / 4);
        const QList<int> cQt = measure(pPlain);
        QCOMPARE(measure(pKept), cQt);
    }
    // Cells changed during a pass.
    pBar->setValue(0);
    pTree->setItemDelegate(pKept);
    {
        // The pass lasts as long as this object, so the block around it sets the point at which
        // the kept sizes are dropped.
        const TextSizeDelegate::Pass cPass(pKept);
        // Called for its effect: it fills the kept sizes, so the changes below meet cells that
        // have been measured already.
        widths();
        QVERIFY(pKept->keptSizes() > 0);
        cItems[2]->setText(0, QStringLiteral("now_the_longest_name_of_them_all"));
        cItems[4]->setFont(0, cBig);
        cItems[6]->setFont(1, cBig);
        // Still inside the pass. A kept size used for a changed cell would give the old width
        // here, and the plain delegate then supplies the right one.
        const QList<int> cKept = widths();
        pTree->setItemDelegate(pPlain);
        QCOMPARE(cKept, widths());
    }
    QCOMPARE(pKept->keptSizes(), 0);
}

void tst_CoreTree::pathOfItems()
{
    CoreTree* pTree = newTree();
    QTreeWidgetItem* pLeaf = pTree->findOrCreateItem("/global/a/b", "", nullptr, nullptr);
    // The item path is composed of the names from the top level down and has no leading slash,
    // unlike the stored path "/global/a/b".
    QCOMPARE(CoreTree::itemPath(pLeaf), QStringLiteral("global/a/b"));
    // A null item gives an empty path, so callers need no check of their own.
    QCOMPARE(CoreTree::itemPath(nullptr), QString());
    QVERIFY(!pTree->isTopLevelItem(pLeaf));
    QVERIFY(pTree->isTopLevelItem(pTree->tree()->topLevelItem(0)));
}

void tst_CoreTree::removeChildrenDeletes()
{
    CoreTree* pTree = newTree();
    // The base value, as items of other views may be alive at this point.
    const int nBefore = g_nLiveItems;
    pTree->addItems(nullptr, "", {"/r/a", "/r/b", "/r/b/c"});
    // Three paths make four items: r is made on the way to "/r/a".
    QCOMPARE(g_nLiveItems, nBefore + 4);
    QTreeWidgetItem* pRoot = pTree->tree()->topLevelItem(0);
    pTree->removeChildren(pRoot);
    QCOMPARE(pRoot->childCount(), 0);
    // The row itself stays, and its three descendants are really deleted rather than just taken
    // out of the tree.
    QCOMPARE(g_nLiveItems, nBefore + 1);
    // A session's end clears the tree when asked to.
    pTree->coreListUpdated({});
    QCOMPARE(pTree->tree()->topLevelItemCount(), 0);
    // A tree made without clearing on an empty core list keeps its row when the same call arrives.
    CoreTree* pWatch = newTree(false);
    pWatch->addItems(nullptr, "", {"/w"});
    pWatch->coreListUpdated({});
    QCOMPARE(pWatch->tree()->topLevelItemCount(), 1);
}

void tst_CoreTree::valueColours_data()
{
    // Flag 1 marks changes and flag 2 resets colours, so 3 does both and 0 neither. Text and
    // colour of the cell before the update are followed by the update itself and by what the cell
    // should show.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QColor>("colourBefore");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("dimmed");
    QTest::addColumn<int>("flags");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QColor>("colour");
    // Read from the application's palette, since the plain text colour depends on the style the
    // test runs under.
    const QColor cPlain = QApplication::palette().color(QPalette::WindowText);
    const QColor cRed(Qt::red);
    const QColor cOrange(255, 106, 0);
    const QColor cBlue(Qt::blue);
    // Mark and reset are both on, but the cell was empty, so the first value gets the plain colour
    // and no red.
    QTest::newRow("first value unmarked") << "" << cBlue << "0x1" << false << 3 << "0x1" << cPlain;
    QTest::newRow("change marked red") << "0x1" << cBlue << "0x2" << false << 3 << "0x2" << cRed;
    QTest::newRow("dimmed change orange") << "0x1" << cBlue << "0x2" << true << 1 << "0x2" << cOrange;
    // The new text is shown, yet with neither flag the cell keeps the blue it had.
    QTest::newRow("change unmarked without flag") << "0x1" << cBlue << "0x2" << false << 0 << "0x2" << cBlue;
    // The texts are equal once trimmed, so the cell keeps "0x1" without the spaces and also its
    // colour.
    QTest::newRow("white space is no change") << "0x1" << cBlue << " 0x1 " << false << 1 << "0x1" << cBlue;
    QTest::newRow("red stays") << "0x1" << cRed << "0x1" << false << 1 << "0x1" << cRed;
    QTest::newRow("reset to plain") << "0x1" << cRed << "0x1" << false << 2 << "0x1" << cPlain;
    QTest::newRow("reset dimmed to grey") << "0x1" << cRed << "0x1" << true << 2 << "0x1" << QColor(Qt::gray);
}

void tst_CoreTree::valueColours()
{
    QFETCH(QString, before);
    QFETCH(QColor, colour);
    CoreTree* pTree = newTree();
    QTreeWidgetItem* pItem = pTree->findOrCreateItem("/r0", "", nullptr, nullptr);
    pItem->setText(1, before);
    QFETCH(QColor, colourBefore);
    pItem->setForeground(1, colourBefore);
    // Stands in the value cell as an enumerator box does. The update has to give it the cell's
    // colour through a style sheet, because the item's own colour does not reach a widget.
    auto* pCombo = new QComboBox;
    pTree->tree()->setItemWidget(pItem, 1, pCombo);
    QFETCH(QString, text);
    QFETCH(bool, dimmed);
    // The first entry has no item and must be skipped without ending the pass. The second is the
    // one checked.
    ValueUpdate cUpdates[] = {{nullptr, "skipped", QVariant(), false},
                              {pItem, text, QVariant(42), dimmed}};
    QFETCH(int, flags);
    pTree->updateValues(cUpdates, 2, flags);
    QFETCH(QString, shown);
    QCOMPARE(pItem->text(1), shown);
    QCOMPARE(pItem->foreground(1).color(), colour);
    QCOMPARE(pItem->font(1).family(), QStringLiteral("Monospace"));
    QCOMPARE(pCombo->styleSheet(),
             QStringLiteral("color: rgb(%1,%2,%3);").arg(colour.red()).arg(colour.green()).arg(colour.blue()));
    // The user data is written together with a new text, so it is checked only where the shown
    // text changed.
    if (pItem->text(1) != before)
        QCOMPARE(pItem->data(1, Qt::UserRole).toInt(), 42);
}

// A value update leaves the row as setting every cell does, says the same of whether it changed and tells the
// tree of the same changes, over texts, colours, fonts and flags.
void tst_CoreTree::valueUpdateAsEveryCellSet()
{
    CoreTree* pTree = newTree();
    CoreTree* pPlainTree = newTree();
    // Two rows in two trees, one updated by the view and the other by setEveryValueCell(), are
    // compared after each combination.
    QTreeWidgetItem* pItem = pTree->findOrCreateItem("/r0", "", nullptr, nullptr);
    QTreeWidgetItem* pPlain = pPlainTree->findOrCreateItem("/r0", "", nullptr, nullptr);
    QSignalSpy cChanges(pTree->tree()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy cPlainChanges(pPlainTree->tree()->model(), &QAbstractItemModel::dataChanged);
    const QColor cPlainColour = QApplication::palette().color(QPalette::WindowText);
    QFont cMonospace(QStringLiteral("Monospace"));
    cMonospace.setStyleHint(QFont::TypeWriter);
    // Colours are stored as solid brushes; brushes as they are, such as ones only a full comparison tells apart.
    QBrush cTurned(cPlainColour, Qt::SolidPattern);
    // A turned brush has the same colour and pattern as the plain one and differs in its transform
    // alone, so a comparison of colour and style would take it for unchanged.
    cTurned.setTransform(QTransform().rotate(90));
    const QList<QVariant> cColours{QVariant(),   QColor(Qt::blue), QColor(Qt::red), cPlainColour, QColor(Qt::gray),
                                   QBrush(cPlainColour, Qt::Dense4Pattern), cTurned};
    // Turns a colour into the brush that a cell stores and passes brushes on as they are. An
    // invalid value stays invalid and leaves the cell without a colour.
    const auto stored = [](const QVariant& in_cColour) {
        if (!in_cColour.isValid() || in_cColour.userType() == QMetaType::QBrush)
            return in_cColour;
        return QVariant(QBrush(in_cColour.value<QColor>()));
    };
    const QList<QVariant> cFonts{QVariant(), cMonospace, QFont(QStringLiteral("Serif"))};
    int nCases = 0;
    // Goes through the combinations of old text, stored colour, stored font, new text, dimming and
    // flags, and sets up both rows afresh for each.
    for (const QString& cBefore : {QString(), QStringLiteral("0x1")})
        for (const QVariant& cColour : cColours)
            for (const QVariant& cFont : cFonts)
                for (const QString& cText : {QStringLiteral("0x1"), QStringLiteral(" 0x1 "), QStringLiteral("0x2")})
                    for (bool bDimmed : {false, true})
                        for (int nFlags = 0; nFlags < 4; ++nFlags) {
                            for (QTreeWidgetItem* p : {pItem, pPlain}) {
                                p->setText(1, cBefore);
                                // Cleared for each case, or the 42 written by an earlier one would
                                // hide a missing write.
                                p->setData(1, Qt::UserRole, QVariant());
                                p->setData(1, Qt::ForegroundRole, stored(cColour));
                                p->setData(1, Qt::FontRole, cFont);
                            }
                            const QString cCase = QStringLiteral("%1 %2 %3 '%4' %5 %6")
                                                      .arg(cBefore, cColour.toString(), cFont.toString(), cText)
                                                      .arg(bDimmed)
                                                      .arg(nFlags);
                            // The preparation above also sends signals, so the spies are emptied
                            // before the two updates.
                            cChanges.clear();
                            cPlainChanges.clear();
                            const ValueUpdate cUpdate{pItem, cText, QVariant(42), bDimmed};
                            pTree->updateValues(&cUpdate, 1, nFlags);
                            setEveryValueCell(pPlainTree->tree(), pPlain,
                                              {pPlain, cText, QVariant(42), bDimmed}, nFlags);
                            QVERIFY2(cellsOf(pItem, 3) == cellsOf(pPlain, 3), qPrintable(cCase));
                            // The number of signals must match too: an update that skips equal
                            // cells still has to tell the tree about each cell it did change.
                            QVERIFY2(cChanges.size() == cPlainChanges.size(), qPrintable(cCase));
                            // Said changed quietly as the plain sets say it.
                            for (QTreeWidgetItem* p : {pItem, pPlain}) {
                                p->setText(1, cBefore);
                                p->setData(1, Qt::ForegroundRole, stored(cColour));
                                p->setData(1, Qt::FontRole, cFont);
                            }
                            // Filled by the quiet update with one entry per update. value(0) reads
                            // as false when the entry is missing, so an empty list can't cause a
                            // read past the end.
                            QVector<bool> cChanged;
                            pTree->updateValuesQuietly(&cUpdate, 1, nFlags, cChanged);
                            QVERIFY2(cChanged.value(0) == setEveryValueCell(pPlainTree->tree(), pPlain,
                                                                            {pPlain, cText, QVariant(42), bDimmed}, nFlags),
                                     qPrintable(cCase));
                            ++nCases;
                        }
    // 2 old texts, 7 colours, 3 fonts, 3 new texts, 2 dimming states and 4 flag values make 1008
    // cases. The count fails when a list is changed without it, so no part drops out unnoticed.
    QCOMPARE(nCases, 2 * 7 * 3 * 3 * 2 * 4);
}

// Rows given brushes of many colours, more than are kept, back and forth, each hold a solid brush of their own
// colour as setting every cell leaves them, with the same changes told; a brush changed on one row leaves the others.
void tst_CoreTree::valueBrushesOfManyColours()
{
    CoreTree* pTree = newTree();
    CoreTree* pPlainTree = newTree();
    QSignalSpy cChanges(pTree->tree()->model(), &QAbstractItemModel::dataChanged);
    QSignalSpy cPlainChanges(pPlainTree->tree()->model(), &QAbstractItemModel::dataChanged);
    QList<QColor> cColours;
    // 40 different colours, from hue 0 to 351 and with rising brightness.
    for (int i = 0; i < 40; ++i)
        cColours << QColor::fromHsv(i * 9, 200, 50 + i * 5);
    // The first 20 colours come again after the others, so colours that may have been dropped from
    // the kept brushes are asked for once more. With red and grey that makes 62 rows.
    cColours << cColours.mid(0, 20) << QColor(Qt::red) << QColor(Qt::gray);
    QList<QTreeWidgetItem*> cRows;
    for (int i = 0; i < cColours.size(); ++i) {
        const QString cPath = QStringLiteral("/r%1").arg(i);
        QTreeWidgetItem* pItem = pTree->findOrCreateItem(cPath, "", nullptr, nullptr);
        QTreeWidgetItem* pPlain = pPlainTree->findOrCreateItem(cPath, "", nullptr, nullptr);
        // A patterned brush of the colour: the update makes it solid.
        for (QTreeWidgetItem* p : {pItem, pPlain})
            p->setForeground(1, QBrush(cColours[i], Qt::Dense4Pattern));
        cChanges.clear();
        cPlainChanges.clear();
        const ValueUpdate cUpdate{pItem, QStringLiteral("0x%1").arg(i), QVariant(i), false};
        // With flags 0 the cell keeps its own colour, and the update just turns the pattern into a
        // solid one.
        pTree->updateValues(&cUpdate, 1, 0);
        setEveryValueCell(pPlainTree->tree(), pPlain, {pPlain, cUpdate.text, QVariant(i), false}, 0);
        QVERIFY2(cellsOf(pItem, 3) == cellsOf(pPlain, 3), qPrintable(cPath));
        QCOMPARE(cChanges.size(), cPlainChanges.size());
        QCOMPARE(pItem->foreground(1), QBrush(cColours[i], Qt::SolidPattern));
        cRows << pItem;
    }
    // Brushes share their data until one is changed. Recolouring the copy must give row 0 its own
    // brush and leave the rest as they were.
    QBrush cChanged = cRows[0]->foreground(1);
    cChanged.setColor(Qt::blue);
    cRows[0]->setForeground(1, cChanged);
    // Starts at 1, as row 0 was recoloured. Rows with the same colour as row 0 are included, and
    // these are the ones most likely to share its brush.
    for (int i = 1; i < cRows.size(); ++i)
        QCOMPARE(cRows[i]->foreground(1), QBrush(cColours[i], Qt::SolidPattern));
}

// A variable row's stored path, kept beside the cell, reads as the cell: however the cell was set, and in copies.
void tst_CoreTree::storedPathAsTheCell()
{
    CoreTree* pView = newVariableTree();
    QTreeWidget cTree;
    QTreeWidgetItem* pRow = pView->createItem(nullptr, QStringLiteral("x"));
    QCOMPARE(pRow->type(), int(VariableItem::Type));
    // The tree takes the row over and gives it a model, which the index below needs.
    cTree.addTopLevelItem(pRow);
    // The cell's own text is the reference: whatever was put there, storedPath() must read the
    // same.
    const auto same = [](const QTreeWidgetItem* in_pItem) {
        return CoreTree::storedPath(in_pItem) == in_pItem->data(0, Qt::UserRole).toString();
    };
    QVERIFY(same(pRow));
    const QModelIndex cIndex = cTree.model()->index(0, 0);
    // The same path twice, a number, an empty value and a new path. A number reads as its text,
    // "42", and an empty value as an empty path, so a path remembered from before must not survive
    // either.
    for (const QVariant& cValue : {QVariant(QStringLiteral("/global/x")), QVariant(QStringLiteral("/global/x")),
                                   QVariant(42), QVariant(), QVariant(QStringLiteral("/frame/local/y"))}) {
        pRow->setData(0, Qt::UserRole, cValue);
        QVERIFY2(same(pRow), qPrintable(cValue.toString()));
        // User data in another column must not be taken for the path.
        pRow->setData(1, Qt::UserRole, QStringLiteral("/other"));
        QVERIFY(same(pRow));
    }
    // Set through the model instead of the item, the other way a cell can change.
    QVERIFY(cTree.model()->setData(cIndex, QStringLiteral("/global/z"), Qt::UserRole));
    QCOMPARE(CoreTree::storedPath(pRow), QStringLiteral("/global/z"));
    pRow->addChild(pView->createItem(nullptr, QStringLiteral("m")));
    pRow->child(0)->setData(0, Qt::UserRole, QStringLiteral("/global/z/m"));
    // clone() copies the children as well, and both levels must bring their paths along.
    std::unique_ptr<QTreeWidgetItem> pCopy(pRow->clone());
    QCOMPARE(CoreTree::storedPath(pCopy.get()), QStringLiteral("/global/z"));
    QCOMPARE(CoreTree::storedPath(pCopy->child(0)), QStringLiteral("/global/z/m"));
    QTreeWidgetItem cPlain;
    cPlain.setData(0, Qt::UserRole, QStringLiteral("/global/w"));
    // Built from a plain item, which keeps nothing beside its cells, so the path has to come from
    // the cells.
    const VariableItem cFromCells(cPlain);
    QCOMPARE(CoreTree::storedPath(&cFromCells), QStringLiteral("/global/w"));
}

// A quiet value update restyles a row's combo box as a plain one does, and leaves rows without one alone.
void tst_CoreTree::quietUpdateStylesBoxesAsPlainOne()
{
    QStringList cStyles;
    // The same two rows and updates run through the plain and the quiet call, and the box's style
    // sheet is noted each time.
    for (bool bQuiet : {false, true}) {
        CoreTree* pTree = newTree();
        QTreeWidgetItem* pPlainRow = pTree->findOrCreateItem("/r0", "", nullptr, nullptr);
        QTreeWidgetItem* pBoxRow = pTree->findOrCreateItem("/r1", "", nullptr, nullptr);
        auto* pBox = new QComboBox;
        pTree->tree()->setItemWidget(pBoxRow, 1, pBox);
        // The row with the box gets a dimmed value, so its colour is the grey of rgb(160,160,164)
        // rather than one that depends on the palette.
        const ValueUpdate cUpdates[] = {{pPlainRow, "1", QVariant(), false}, {pBoxRow, "2", QVariant(), true}};
        QVector<bool> cChanged;
        if (bQuiet)
            pTree->updateValuesQuietly(cUpdates, 2, CoreTree::ResetColors, cChanged);
        else
            pTree->updateValues(cUpdates, 2, CoreTree::ResetColors);
        // The update must keep the box it found and must not make one for the other row.
        QCOMPARE(pTree->tree()->itemWidget(pBoxRow, 1), pBox);
        QVERIFY(!pTree->tree()->itemWidget(pPlainRow, 1));
        cStyles << pBox->styleSheet();
    }
    QCOMPARE(cStyles.first(), QStringLiteral("color: rgb(160,160,164);"));
    QCOMPARE(cStyles.last(), cStyles.first());
}

void tst_CoreTree::changedCellsTold_data()
{
    // The columns are a bit mask, bit 0 for the first column, so 0x2 is the value cell. The first
    // row is an index into the 201 items the test makes, and the last column says whether cells
    // are told singly.
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("rows");
    QTest::addColumn<uint>("columns");
    QTest::addColumn<bool>("oneByOne");
    QTest::newRow("a value cell") << 0 << 1 << 0x2u << true;
    // The tree has three columns, so of the eight bits in 0xff only the lowest three name a cell.
    QTest::newRow("columns past the last left out") << 2 << 3 << 0xffu << true;
    // 21 rows by 3 columns give 63 cells, still told one by one, while the 66 cells of the next
    // row are told as spans. The limit lies between the two, so both sides of it are covered.
    QTest::newRow("63 cells") << 0 << 21 << 0x7u << true;
    QTest::newRow("66 cells") << 0 << 22 << 0x7u << false;
    QTest::newRow("a row out of sight") << 150 << 1 << 0x2u << false;
    QTest::newRow("rows in and out of sight") << 5 << 2 << 0x2u << false;
    // Item 200 is the child of the last top level row, which stays collapsed.
    QTest::newRow("a row below a collapsed one") << 200 << 1 << 0x2u << false;
    // Bit 3 names a column the tree does not have, so nothing may be told. Two empty sets compare
    // equal.
    QTest::newRow("no cell") << 0 << 4 << 0x8u << true;
}

// Changed cells of rows on screen are told one by one while few; otherwise as spans of rows per parent. Either
// way every changed cell is told.
void tst_CoreTree::changedCellsTold()
{
    QFETCH(int, first);
    QFETCH(int, rows);
    QFETCH(uint, columns);
    QFETCH(bool, oneByOne);
    CoreTree* pView = newTree();
    TreeWidget* pTree = pView->tree();
    pView->resize(400, 800);
    pView->show();
    // Which rows are on screen is known only once the window is shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(pView));
    QStringList cPaths;
    // The numbers are padded to three digits, so the order by name is the same as the order by
    // index.
    for (int i = 0; i < 200; ++i)
        cPaths << QStringLiteral("/t%1").arg(i, 3, 10, QLatin1Char('0'));
    cPaths << QStringLiteral("/t199/m");
    QList<QTreeWidgetItem*> cItems;
    pView->addItems(nullptr, "", cPaths, &cItems);
    // Checks what the data rows take for granted: rows up to 24 are on screen, and those from 149
    // on are not. With another font or style the test stops here instead of failing further down.
    QVERIFY(pTree->visualItemRect(cItems[24]).bottom() < pTree->viewport()->height());
    QVERIFY(pTree->visualItemRect(cItems[149]).top() > pTree->viewport()->height());
    QVector<TreeWidget::ChangedRow> cRows;
    QSet<QPair<QTreeWidgetItem*, int>> cCells;
    for (int i = 0; i < rows; ++i) {
        // The case that starts at 5 takes row 150 as its second row, so one changed row is in
        // sight and the other is not.
        QTreeWidgetItem* pItem = cItems[i == 1 && first == 5 ? 150 : first + i];
        cRows.append({pItem, columns});
        // Expects a cell only for columns that exist, as bits past the last column must be
        // ignored.
        for (int nColumn = 0; nColumn < pTree->columnCount(); ++nColumn)
            if (columns & (1u << nColumn))
                cCells.insert({pItem, nColumn});
    }
    // The third argument of dataChanged is a list of roles. The spy needs the type registered to
    // record it.
    qRegisterMetaType<QVector<int>>();
    QSignalSpy cChanged(pTree->model(), &QAbstractItemModel::dataChanged);
    pTree->notifyCellsChanged(cRows);
    // Spans are spread out into single cells, so both ways of telling can be checked against the
    // same expected set.
    QSet<QPair<QTreeWidgetItem*, int>> cTold;
    for (const QList<QVariant>& cSignal : qAsConst(cChanged)) {
        const auto cFirst = cSignal.at(0).value<QModelIndex>();
        const auto cLast = cSignal.at(1).value<QModelIndex>();
        QCOMPARE(cFirst.parent(), cLast.parent());
        // Told singly, the first and last index of a signal are the same cell. In the other cases
        // a signal must cover more than one.
        QCOMPARE(cFirst == cLast, oneByOne);
        // The tree's model keeps each cell's item in its index.
        for (int nRow = cFirst.row(); nRow <= cLast.row(); ++nRow)
            for (int nColumn = cFirst.column(); nColumn <= cLast.column(); ++nColumn)
                cTold.insert({static_cast<QTreeWidgetItem*>(cFirst.sibling(nRow, nColumn).internalPointer()), nColumn});
    }
    // Spans may cover cells between the changed ones, so for them it is enough that no changed
    // cell is missing.
    if (oneByOne)
        QCOMPARE(cTold, cCells);
    else
        QVERIFY(cTold.contains(cCells));
}

void tst_CoreTree::copySelection_data()
{
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("copied");
    // One line per selected row in tree order, made of its item path and value. Row b is not
    // selected and doesn't appear.
    QTest::newRow("Ctrl+C") << int(Qt::ControlModifier) << "a = 1\na/x = 2\na/x/y = 3\n";
    // With Shift held as well, the key is not a copy, and the clipboard keeps its earlier text.
    QTest::newRow("Ctrl+Shift+C") << int(Qt::ControlModifier | Qt::ShiftModifier) << "before";
}

void tst_CoreTree::copySelection()
{
    CoreTree* pTree = newTree();
    QList<QTreeWidgetItem*> cItems;
    // The deepest path comes first and makes its parents, so cItems follows the order of the paths
    // and not that of the tree: item 0 is y, 1 is x and 2 is a.
    pTree->addItems(nullptr, "", {"/a/x/y", "/a/x", "/a", "/b"}, &cItems);
    cItems[0]->setText(1, "3");
    cItems[1]->setText(1, "2");
    cItems[2]->setText(1, "1");
    // Selected in another order than the tree's.
    for (int i : {0, 2, 1})
        cItems[i]->setSelected(true);
    // A known text, so that a key press which copies nothing can be told from one that copies an
    // empty text.
    QApplication::clipboard()->setText("before");
    QFETCH(int, modifiers);
    QTest::keyClick(pTree->tree(), Qt::Key_C, Qt::KeyboardModifiers(modifiers));
    QFETCH(QString, copied);
    QCOMPARE(QApplication::clipboard()->text(), copied);
}

void tst_CoreTree::duplicateShowsSource()
{
    CoreTree* pSource = newTree();
    pSource->addItems(nullptr, "", {"/r0/f", "/r1/g", "/r2"});
    // Expands the middle one of three rows, so copying the state of a wrong row would show.
    pSource->tree()->topLevelItem(1)->setExpanded(true);
    pSource->tree()->setColumnWidth(0, 200);
    // The source is handed over while the copy's layout is made, so its rows, expansion and widths
    // must be complete before this call.
    CoreTree* pCopy = newTree(true, pSource);
    QCOMPARE(dump(pCopy->tree()->invisibleRootItem()), dump(pSource->tree()->invisibleRootItem()));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(pCopy->tree()->topLevelItem(i)->isExpanded(), i == 1);
    QCOMPARE(pCopy->tree()->columnWidth(0), 200);
    QCOMPARE(pCopy->tree()->headerItem()->text(1), QStringLiteral("Value"));
    // The copy's items are its own.
    pSource->clear();
    QCOMPARE(pCopy->tree()->topLevelItemCount(), 3);
}

void tst_CoreTree::columnWidths_data()
{
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("saved") << true << QList<int>({200, 80});
    // Without saved values the columns have the view's own starting widths, which this row fixes
    // at 140 and 95.
    QTest::newRow("nothing saved") << false << QList<int>({140, 95});
}

void tst_CoreTree::columnWidths()
{
    // Both settings files lie in a folder that is removed when the test ends, so no real settings
    // are read or changed.
    QTemporaryDir cDir;
    QSettings cDock(cDir.filePath("dock.ini"), QSettings::IniFormat);
    QSettings cType(cDir.filePath("type.ini"), QSettings::IniFormat);
    QFETCH(bool, saved);
    if (saved) {
        // The widths are saved by one view and restored by another, so they can only come through
        // the settings.
        CoreTree* pSaved = newTree();
        pSaved->tree()->setColumnWidth(0, 200);
        pSaved->tree()->setColumnWidth(1, 80);
        pSaved->saveState(cDock, cType);
        // The widths are written as a settings array with one entry per column, three for this
        // view.
        QCOMPARE(cDock.value("columns/items").toInt(), 3);
    }
    CoreTree* pTree = newTree();
    pTree->restoreState(cDock, cType);
    QList<int> cWidths;
    // The last column stretches.
    for (int i = 0; i < 2; ++i)
        cWidths << pTree->tree()->columnWidth(i);
    QFETCH(QList<int>, widths);
    QCOMPARE(cWidths, widths);
    // The second settings object is passed to both calls and must stay empty, as the widths belong
    // in the first.
    QVERIFY(cType.allKeys().isEmpty());
}

void tst_CoreTree::tableRows()
{
    auto* pTable = new CoreTable(m_pServices);
    m_cViews.append(pTable);
    pTable->createLayout(treeRow(), nullptr);
    // Without a row number the new row goes to the end. The next call puts its row at 0, which
    // moves this one to row 1, and the returned item must still be the one found there.
    QTableWidgetItem* pItem = pTable->addRow("main");
    pTable->addRow("start", 0);
    QCOMPARE(pTable->table()->rowCount(), 2);
    QCOMPARE(pTable->table()->item(1, 0), pItem);
    QCOMPARE(pTable->table()->item(0, 0)->text(), QStringLiteral("start"));
    QCOMPARE(pTable->table()->rowHeight(1), 20);
    QCOMPARE(pItem->font().styleHint(), QFont::TypeWriter);
    QCOMPARE(pTable->table()->editTriggers(), QAbstractItemView::NoEditTriggers);
    // A list with a core in it leaves the rows alone, and the empty list after it clears them.
    pTable->coreListUpdated({"core0"});
    QCOMPARE(pTable->table()->rowCount(), 2);
    pTable->coreListUpdated({});
    QCOMPARE(pTable->table()->rowCount(), 0);
}

// Widgets need an application object, which this macro creates before it runs the tests. The moc
// output is included after it because the test class is declared in this source.
QTEST_MAIN(tst_CoreTree)
#include "tst_coretree.moc"
