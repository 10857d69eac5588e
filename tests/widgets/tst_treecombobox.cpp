/*
 * Checks a combo box whose items form a tree, built from separated paths or taken from a model of
 * the caller. The helpers turn the model and the current item into short strings, so a data row
 * can state a whole expected result as one literal. The tests fill a box, act on it and compare
 * those strings; the last one also shows the box and presses the mouse in its popup. Positions
 * count the tree in pre-order, a group before its leaves, and a group is never current itself:
 * choosing it leads to its first leaf.
 */
#include "widgets/TreeComboBox.h"

#include <QAbstractItemView>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

using Morvanth::Widgets::TreeComboBox;

namespace {

using Paths = QList<QPair<QString, QVariant>>;

// The memory view's use: regions r1 and r2 of the address space A, r3 of B; the data stand for the
// region records.
Paths example()
{
    // Five items come of these three paths: A is position 0, r1 is 1, r2 is 2, B is 3 and r3 is 4.
    // Several rows below depend on these numbers.
    return {{"A@r1", 10}, {"A@r2", 20}, {"B@r3", 30}};
}

// The model as "text(data)[children]", items separated by spaces.
QString tree(const QAbstractItemModel* in_pModel, const QModelIndex& in_cParent = QModelIndex())
{
    // Rows are taken in model order, so the string fixes the order of the items as well as their
    // nesting. An empty model gives an empty string.
    QStringList cItems;
    for (int nRow = 0; nRow < in_pModel->rowCount(in_cParent); ++nRow) {
        const QModelIndex cIndex = in_pModel->index(nRow, 0, in_cParent);
        QString cItem = cIndex.data().toString() + '(' + cIndex.data(Qt::UserRole).toString() + ')';
        // A leaf gets no brackets, which keeps it apart from a group in the expected text.
        if (in_pModel->rowCount(cIndex) > 0)
            cItem += '[' + tree(in_pModel, cIndex) + ']';
        cItems << cItem;
    }
    return cItems.join(' ');
}

// The current item as "root/text", the root empty at the top level.
QString current(const TreeComboBox& in_cBox)
{
    // The root index is the branch whose rows the box currently offers, so its text names the
    // group. An invalid root has no text: a top-level item reads "/plain" and an empty box reads
    // "/".
    return in_cBox.rootModelIndex().data().toString() + '/' + in_cBox.currentText();
}

// Searches depth first and compares an item before its children, so the first match in pre-order
// wins. The comparison is exact, and no match gives an invalid index.
QModelIndex find(const QAbstractItemModel* in_pModel, const QString& in_cText, const QModelIndex& in_cParent = {})
{
    for (int nRow = 0; nRow < in_pModel->rowCount(in_cParent); ++nRow) {
        const QModelIndex cIndex = in_pModel->index(nRow, 0, in_cParent);
        if (cIndex.data().toString() == in_cText)
            return cIndex;
        const QModelIndex cFound = find(in_pModel, in_cText, cIndex);
        if (cFound.isValid())
            return cFound;
    }
    return {};
}

} // namespace

class TestTreeComboBox : public QObject
{
    Q_OBJECT

private slots:
    void building_data();
    void building();
    void positions_data();
    void positions();
    void selecting_data();
    void selecting();
    void modelOfTheCaller_data();
    void modelOfTheCaller();
    void clearing();
    void pressInThePopup_data();
    void pressInThePopup();
};

void TestTreeComboBox::building_data()
{
    QTest::addColumn<Paths>("paths");
    QTest::addColumn<QString>("tree");
    QTest::addColumn<QString>("current");

    QTest::newRow("two groups") << example() << "A(10)[r1(10) r2(20)] B(30)[r3(30)]" << "A/r1";
    // A group carries the data of its first leaf: A shows the 10 of r1, B the 30 of r3.
    QTest::newRow("a longer name is another group")
        << Paths{{"A@y", 1}, {"AB@x", 2}} << "A(1)[y(1)] AB(2)[x(2)]" << "A/y";
    // Only neighbouring paths share a group. The second A follows B and therefore opens a new
    // group with its own data, 3.
    QTest::newRow("a group that comes back is listed twice")
        << Paths{{"A@r1", 1}, {"B@r2", 2}, {"A@r3", 3}} << "A(1)[r1(1)] B(2)[r2(2)] A(3)[r3(3)]" << "A/r1";
    QTest::newRow("leaves in entry order, unsorted")
        << Paths{{"S@z", 1}, {"S@a", 2}} << "S(1)[z(1) a(2)]" << "S/z";
    QTest::newRow("names compare exactly") << Paths{{"a@1", 1}, {"A@2", 2}} << "a(1)[1(1)] A(2)[2(2)]" << "a/1";
    // The path is split at its first separator, so "A@r@1" becomes group A with the leaf "r@1".
    QTest::newRow("further separators stay in the leaf") << Paths{{"A@r@1", 1}} << "A(1)[r@1(1)]" << "A/r@1";
    QTest::newRow("empty region name") << Paths{{"A@", 1}} << "A(1)[(1)]" << "A/";
    QTest::newRow("no paths") << Paths() << "" << "/";
}

void TestTreeComboBox::building()
{
    QFETCH(Paths, paths);
    QFETCH(QString, tree);
    QFETCH(QString, current);

    TreeComboBox cBox;
    // The box is filled once beforehand, so each row, "no paths" included, also shows that
    // setItems replaces the old items instead of adding to them.
    cBox.setItems({{"old@item", 0}}, '@');
    cBox.setItems(paths, '@');
    // The fetched variables hide the helper functions of the same names, hence the leading "::".
    QCOMPARE(::tree(cBox.model()), tree);
    QCOMPARE(::current(cBox), current);
    // An index below zero goes with an empty box only; as soon as there is a path, a leaf is
    // current.
    QCOMPARE(cBox.currentIndex() < 0, paths.isEmpty());
}

void TestTreeComboBox::positions_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("data");

    QTest::newRow("0: group A") << 0 << "A" << QVariant(10);
    QTest::newRow("1: r1") << 1 << "r1" << QVariant(10);
    QTest::newRow("2: r2") << 2 << "r2" << QVariant(20);
    QTest::newRow("3: group B, r3's data") << 3 << "B" << QVariant(30);
    QTest::newRow("4: r3") << 4 << "r3" << QVariant(30);
    // A position outside 0 to 4 is answered by the last group, not by the last leaf: 5 and -1 both
    // give B, although r3 stands at position 4.
    QTest::newRow("past the end: the last group") << 5 << "B" << QVariant(30);
    QTest::newRow("negative: the last group") << -1 << "B" << QVariant(30);
}

void TestTreeComboBox::positions()
{
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(QVariant, data);

    TreeComboBox cBox;
    cBox.setItems(example(), '@');
    QCOMPARE(cBox.count(), 5);
    QCOMPARE(cBox.itemData(position, Qt::DisplayRole).toString(), text);
    // Without a role itemData returns the user data, here the value given with the path or, for a
    // group, that of its first leaf.
    QCOMPARE(cBox.itemData(position), data);
}

void TestTreeComboBox::selecting_data()
{
    QTest::addColumn<QString>("operation"); // index, text or data
    QTest::addColumn<QVariant>("argument");
    QTest::addColumn<bool>("answer");       // of selectData
    QTest::addColumn<QString>("current");

    QTest::newRow("index 0: the group's first leaf") << "index" << QVariant(0) << false << "A/r1";
    QTest::newRow("index 2: r2") << "index" << QVariant(2) << false << "A/r2";
    QTest::newRow("index 3: r3 below B") << "index" << QVariant(3) << false << "B/r3";
    // 17 resolves to the last group, B, as in itemData, and from there to its first leaf r3.
    QTest::newRow("index past the end: below the last group") << "index" << QVariant(17) << false << "B/r3";
    QTest::newRow("text of a leaf") << "text" << QVariant("r3") << false << "B/r3";
    QTest::newRow("text of a group: its first leaf") << "text" << QVariant("B") << false << "B/r3";
    QTest::newRow("text in another case: unchanged") << "text" << QVariant("R2") << false << "A/r1";
    QTest::newRow("unknown text: unchanged") << "text" << QVariant("r9") << false << "A/r1";
    QTest::newRow("data of r2") << "data" << QVariant(20) << true << "A/r2";
    // 30 is found at B and at r3. The leaf has to win, since a group cannot be current.
    QTest::newRow("data shared by B and r3: the leaf") << "data" << QVariant(30) << true << "B/r3";
    QTest::newRow("data of no item: unchanged") << "data" << QVariant(99) << false << "A/r1";
    QTest::newRow("data of another type: unchanged") << "data" << QVariant("x") << false << "A/r1";
}

void TestTreeComboBox::selecting()
{
    QFETCH(QString, operation);
    QFETCH(QVariant, argument);
    QFETCH(bool, answer);
    QFETCH(QString, current);

    TreeComboBox cBox;
    cBox.setItems(example(), '@');
    // The answer column counts for the "data" rows only; for the other two operations its false is
    // a filler.
    if (operation == "index")
        cBox.setCurrentIndex(argument.toInt());
    else if (operation == "text")
        cBox.setCurrentText(argument.toString());
    else
        QCOMPARE(cBox.selectData(argument), answer);
    QCOMPARE(::current(cBox), current);
    // The texts in example() are unique, so looking up the current text finds exactly the current
    // item, whose data currentData must return.
    QCOMPARE(cBox.currentData(), find(cBox.model(), cBox.currentText()).data(Qt::UserRole));
}

void TestTreeComboBox::modelOfTheCaller_data()
{
    QTest::addColumn<QString>("operation"); // none, text
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("current");

    QTest::newRow("first leaf of the first group selected") << "none" << "" << "X/x1";
    // The look-up by text covers two levels. "deep" lies on the third, so the choice stays at x1.
    QTest::newRow("third level: no deeper look-up") << "text" << "deep" << "X/x1";
    // x2 is on the second level and is found, but it has children, so its first leaf becomes
    // current and x2 becomes the root.
    QTest::newRow("third level's branch: its leaf") << "text" << "x2" << "x2/deep";
    QTest::newRow("plain item at the top level") << "text" << "plain" << "/plain";
}

// A model set by the caller: any depth; a first item without children keeps the combo box's own choice.
void TestTreeComboBox::modelOfTheCaller()
{
    QFETCH(QString, operation);
    QFETCH(QString, argument);
    QFETCH(QString, current);

    // This model has no parent and stays the test's own: setModel does not delete it when pFlat
    // takes its place, so the test does at the end. The items belong to the model once appended.
    auto pModel = new QStandardItemModel;
    auto pX = new QStandardItem("X");
    pX->appendRow(new QStandardItem("x1"));
    auto pX2 = new QStandardItem("x2");
    pX2->appendRow(new QStandardItem("deep"));
    pX->appendRow(pX2);
    pModel->appendRow(pX);
    pModel->appendRow(new QStandardItem("plain"));
    TreeComboBox cBox;
    cBox.setModel(pModel);
    if (operation == "text")
        cBox.setCurrentText(argument);
    QCOMPARE(::current(cBox), current);
    // All levels count: X, x1, x2, deep and plain.
    QCOMPARE(cBox.count(), 5);

    // As a child of the box this model is deleted together with it.
    auto pFlat = new QStandardItemModel(&cBox);
    pFlat->appendRow(new QStandardItem("one"));
    pFlat->appendRow(new QStandardItem("two"));
    cBox.setModel(pFlat);
    QCOMPARE(::current(cBox), QStringLiteral("/one"));
    delete pModel;
}

// clear and setItems delete the model they replace, a caller's too.
void TestTreeComboBox::clearing()
{
    TreeComboBox cBox;
    // QPointer turns null when its object is deleted, which makes the deletion visible to the
    // test.
    QPointer<QStandardItemModel> pCaller = new QStandardItemModel;
    pCaller->appendRow(new QStandardItem("c"));
    cBox.setModel(pCaller);
    cBox.setItems(example(), '@');
    QVERIFY(!pCaller);
    QPointer<QAbstractItemModel> pItems = cBox.model();
    cBox.clear();
    QVERIFY(!pItems);
    QCOMPARE(cBox.count(), 0);
    QCOMPARE(cBox.currentIndex(), -1);
    QVERIFY(cBox.currentText().isEmpty());
    QVERIFY(!cBox.itemData(0).isValid());
    // An index that would be clamped in a filled box has nothing to resolve to here, so the
    // current index remains -1.
    cBox.setCurrentIndex(0);
    QCOMPARE(cBox.currentIndex(), -1);
    QVERIFY(!cBox.selectData(10));
}

void TestTreeComboBox::pressInThePopup_data()
{
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<QString>("current");

    QTest::newRow("another branch: its first leaf") << "B" << "B/r3";
    QTest::newRow("the current leaf's branch: its first leaf") << "A" << "A/r1";
    QTest::newRow("leaf in another group") << "r3" << "B/r3";
    QTest::newRow("leaf in the same group") << "r1" << "A/r1";
}

void TestTreeComboBox::pressInThePopup()
{
    QFETCH(QString, pressed);
    QFETCH(QString, current);

    TreeComboBox cBox;
    cBox.setItems(example(), '@');
    // Starting at r2 makes each row change the current item. Pressing A in particular must move to
    // r1 and not stay at r2, though r2 is already below A.
    cBox.setCurrentIndex(2);
    cBox.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cBox));
    cBox.showPopup();
    QAbstractItemView* pView = cBox.view();
    QTRY_VERIFY(pView->isVisible());
    // The popup shows the whole tree, expanded.
    for (const char* pText : {"A", "r1", "r2", "B", "r3"})
        QVERIFY2(pView->visualRect(find(cBox.model(), pText)).isValid(), pText);
    // The rectangle is in viewport coordinates, which is why the press goes to the viewport and
    // not to the view.
    const QPoint cAt = pView->visualRect(find(cBox.model(), pressed)).center();
    // No release follows: the press alone has to choose the item and close the popup.
    QTest::mousePress(pView->viewport(), Qt::LeftButton, {}, cAt);
    QTRY_VERIFY(!pView->isVisible());
    QCOMPARE(::current(cBox), current);
}

QTEST_MAIN(TestTreeComboBox)
#include "tst_treecombobox.moc"
