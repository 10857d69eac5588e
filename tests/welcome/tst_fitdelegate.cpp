/*
 * Checks that a tree fitted through the fit delegate gets the same column widths and row heights
 * as one using the default item delegate. Rows described as plain data are turned into items of
 * two trees set up alike, and the two lists of numbers are compared. The fit delegate needs
 * beginFit before and endFit after the resizeColumnToContents calls. What it shares between those
 * two calls must not reach the next fit, which the last test checks by enlarging a font between
 * two fits.
 */
#include "vrn/welcome/FitDelegate.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using Morvanth::Vrn::Welcome::FitDelegate;

namespace {

// One row: its four texts, bold or not, with an icon or a check box in column 0, and child rows of plain texts.
struct Row
{
    // Handed to the item whole, so entry 0 lands in column 0 and so on. A shorter list, as in the
    // "None found" row, leaves the later columns without a text.
    QStringList texts;
    bool bold = false;
    bool icon = false;
    bool check = false;
    // Each inner list holds the column texts of one child. Children get no font, icon or check
    // box, and they are measured only when the tree is expanded.
    QList<QStringList> children;
};
using Rows = QList<Row>;

Row row(const QStringList& in_cTexts, bool in_bBold = false, bool in_bIcon = false, bool in_bCheck = false)
{
    Row cRow;
    cRow.texts = in_cTexts;
    cRow.bold = in_bBold;
    cRow.icon = in_bIcon;
    cRow.check = in_bCheck;
    return cRow;
}

// The item returned has no parent yet: the caller must add it to a tree, which then owns it
// together with its children.
QTreeWidgetItem* makeItem(const Row& in_cRow)
{
    auto* pItem = new QTreeWidgetItem(in_cRow.texts);
    if (in_cRow.bold) {
        // Fonts are kept per column, so the bold one is set on all four; setting column 0 alone
        // would leave the other texts plain.
        QFont cBold = pItem->font(0);
        cBold.setBold(true);
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            pItem->setFont(nColumn, cBold);
    }
    if (in_cRow.icon)
        pItem->setIcon(0, QApplication::style()->standardIcon(QStyle::SP_DirIcon));
    // A cell shows a check box only once it has a check state, so setting one is what makes the
    // cell wider.
    if (in_cRow.check)
        pItem->setCheckState(0, Qt::Checked);
    for (const QStringList& cChild : in_cRow.children)
        pItem->addChild(new QTreeWidgetItem(cChild));
    return pItem;
}

// Makes bold kit rows with one plain child each. Many texts repeat on purpose for a delegate that
// shares hints: the template number is the kit number modulo 5, so kits 3 and 8 both have a child
// "Template 3", and 50 kits give five template names, ten times each. The locations all differ.
Rows kits(int in_nCount)
{
    Rows cRows;
    for (int nKit = 0; nKit < in_nCount; ++nKit) {
        Row cRow = row({QStringLiteral("Kit %1").arg(nKit), QStringLiteral("amd64"), QStringLiteral("OK"),
                        QStringLiteral("/opt/kits/kit%1/sdk.xml").arg(nKit)}, true);
        cRow.children = {{QStringLiteral("Template %1").arg(nKit % 5), QStringLiteral("template"), QStringLiteral("OK"),
                          QStringLiteral("/opt/kits/kit%1/templates/t").arg(nKit)}};
        cRows.append(cRow);
    }
    return cRows;
}

} // namespace

// With Row known to the meta-type system its QList is known too, which the "rows" column and
// QFETCH rely on. The macro has to stand outside the namespaces.
Q_DECLARE_METATYPE(Row)

class TestFitDelegate : public QObject
{
    Q_OBJECT

private slots:
    void widthsAsThePlainDelegate_data();
    void widthsAsThePlainDelegate();
    void onlyFitsShareHints();

private:
    static QList<int> fittedWidths(const Rows& in_cRows, Qt::SortOrder in_nOrder, bool in_bExpand, bool in_bWrap,
                                   bool in_bFit);
};

// The same tree filled the same way, its columns fitted by the plain delegate or by the fit delegate: the column
// widths, then the heights of the rows in view order.
QList<int> TestFitDelegate::fittedWidths(const Rows& in_cRows, Qt::SortOrder in_nOrder, bool in_bExpand, bool in_bWrap,
                                         bool in_bFit)
{
    // Window and tree are made anew for each call and are gone at its return, so no column width
    // or sort state passes from one run to the next.
    QWidget cWindow;
    cWindow.resize(700, 300);
    auto* pTree = new QTreeWidget(&cWindow);
    pTree->resize(700, 300);
    pTree->setColumnCount(4);
    pTree->setHeaderLabels({"SDK", "Platform", "Status", "Location"});
    // Sorting is on before any item is added, so the rows stand in the order given by in_nOrder,
    // whatever the order they are added in.
    pTree->setSortingEnabled(true);
    pTree->setWordWrap(in_bWrap);
    pTree->header()->setSortIndicator(0, in_nOrder);
    // Stays null in the plain run, where the tree keeps its default delegate and the fit calls
    // below are skipped.
    FitDelegate* pDelegate = nullptr;
    if (in_bFit) {
        pDelegate = new FitDelegate(pTree);
        pTree->setItemDelegate(pDelegate);
    }
    cWindow.show();
    for (const Row& cRow : in_cRows)
        pTree->addTopLevelItem(makeItem(cRow));
    // Expanding works on the items already there, so it comes after the filling. Children of
    // collapsed rows are not part of the view and would not be measured.
    if (in_bExpand)
        pTree->expandAll();
    // One fit spans all four columns, so anything shared within it has to hold across columns as
    // well as rows.
    if (pDelegate)
        pDelegate->beginFit();
    QList<int> cWidths;
    for (int nColumn = 0; nColumn < 4; ++nColumn) {
        pTree->resizeColumnToContents(nColumn);
        cWidths << pTree->columnWidth(nColumn);
    }
    if (pDelegate)
        pDelegate->endFit();
    // itemBelow steps to the next row shown, expanded children included, and gives null after the
    // last. An empty tree therefore yields just the four widths, 50 expanded kits yield 4 + 100
    // numbers.
    for (QTreeWidgetItem* pItem = pTree->topLevelItem(0); pItem; pItem = pTree->itemBelow(pItem))
        cWidths << pTree->visualItemRect(pItem).height();
    return cWidths;
}

void TestFitDelegate::widthsAsThePlainDelegate_data()
{
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("expand");
    QTest::addColumn<bool>("wrap");
    // 304 characters whose only space comes after the 300th, so wrapping cannot break the long
    // part at a word.
    const QString cLong = QString(300, QLatin1Char('W')) + QStringLiteral(" kit");
    // Scripts with glyphs of very different widths, a character taking two UTF-16 units,
    // right-to-left text and a combining accent: here the number of characters says little about
    // the width.
    const QString cWide = QStringLiteral("\u6f22\u5b57\u30c6\u30ad\u30b9\u30c8 \U0001F600 \u0627\u0644\u0639\u0631\u0628\u064a\u0629 e\u0301");
    // The first four rows have equal texts and differ in font, icon and check box, so a hint
    // looked up by text alone would be wrong for some of them. The other two add trailing spaces
    // and a line break.
    const Rows cMixed = {row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, true), row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, false),
                         row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, false, true), row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, false, false, true),
                         row({"Same text, wider than its header  ", "amd64 platform", "OK status text ", "/a/long/enough/path"}, true), row({"Two lines,\nthe first wider than the second", "amd64 platform", "", "/a/long/enough/path"}, true)};
    QTest::newRow("empty") << Rows() << false << false;
    QTest::newRow("one kit") << kits(1) << false << false;
    QTest::newRow("50 kits") << kits(50) << false << false;
    QTest::newRow("50 kits expanded") << kits(50) << true << false;
    QTest::newRow("long names") << Rows{row({cLong, "amd64", "OK", "/" + cLong}, true), row({"Short", "x", "OK", "/s"}, true)}
                                << false << false;
    QTest::newRow("wide glyphs") << Rows{row({cWide, cWide, "OK", cWide}, true), row({cWide, cWide, "OK", cWide}, false)}
                                 << false << false;
    QTest::newRow("same texts, other fonts, icons, check boxes") << cMixed << false << false;
    // Bold text is usually wider: if the hint of the plain row were reused for the bold one, the
    // column would come out too narrow. The next row has them the other way round.
    QTest::newRow("same text, plain before bold") << Rows{row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}), row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, true)}
                                                  << false << false;
    QTest::newRow("same text, bold before plain") << Rows{row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"}, true), row({"Same text, wider than its header", "amd64 platform", "OK status text", "/a/long/enough/path"})}
                                                  << false << false;
    // With wrapping, a size hint can depend on the width available and not just on text and font.
    QTest::newRow("50 kits, words wrapped") << kits(50) << true << true;
    QTest::newRow("long names, words wrapped") << Rows{row({cLong, "amd64", "OK", "/" + cLong}, true), row({"Short", "x", "OK", "/s"}, true)}
                                               << false << true;
    QTest::newRow("none found") << Rows{row({"None found"})} << false << false;
}

// Every column as wide and every row as high as the plain delegate makes them, the rows sorted either way.
void TestFitDelegate::widthsAsThePlainDelegate()
{
    QFETCH(Rows, rows);
    QFETCH(bool, expand);
    QFETCH(bool, wrap);
    // In a failure, indexes 0 to 3 are the columns and index 4 is the first row shown; index 6 is
    // thus the height of the third row.
    for (Qt::SortOrder nOrder : {Qt::AscendingOrder, Qt::DescendingOrder})
        QCOMPARE(fittedWidths(rows, nOrder, expand, wrap, true), fittedWidths(rows, nOrder, expand, wrap, false));
}

// Outside a fit each cell is measured afresh: a font changed between two fits is seen.
void TestFitDelegate::onlyFitsShareHints()
{
    QTreeWidget cTree;
    cTree.setColumnCount(1);
    auto* pDelegate = new FitDelegate(&cTree);
    cTree.setItemDelegate(pDelegate);
    auto* pItem = new QTreeWidgetItem(QStringList{"Some text"});
    cTree.addTopLevelItem(pItem);
    cTree.show();
    pDelegate->beginFit();
    cTree.resizeColumnToContents(0);
    pDelegate->endFit();
    const int nPlain = cTree.columnWidth(0);
    QFont cLarge = pItem->font(0);
    // From 9 points to 27, for example. A hint kept from the first fit would leave the column at
    // its old width.
    cLarge.setPointSize(cLarge.pointSize() * 3);
    pItem->setFont(0, cLarge);
    pDelegate->beginFit();
    cTree.resizeColumnToContents(0);
    pDelegate->endFit();
    QVERIFY(cTree.columnWidth(0) > nPlain);
    const QModelIndex cIndex = cTree.model()->index(0, 0);
    QStyleOptionViewItem cOption;
    // The fit has ended, so this hint is measured directly. Both delegates get the same option,
    // and each takes the item's enlarged font from the index.
    cOption.initFrom(cTree.viewport());
    cOption.widget = &cTree;
    QCOMPARE(pDelegate->sizeHint(cOption, cIndex), QStyledItemDelegate().sizeHint(cOption, cIndex));
}

QTEST_MAIN(TestFitDelegate)
#include "tst_fitdelegate.moc"
