// The Watch view as the view manager makes it, on the debug engine of a copy of the demo kit: the demo
// program stopped in inner on the dual board; rows added through the name editor and the manager.

#include "ShippedKit.h"
#include "ViewFixture.h"

#include "debugger/core/CoreVariables.h"
#include "debugger/core/CoreWatch.h"
#include "debugger/core/LineEdit.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/VariableManager.h"

#include <QAction>
#include <QtTest>

using namespace Morvanth::Debugger;
using TestSupport::ViewFixture;

class TestCoreWatch : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void addRowStaysLast();
    void completion_data();
    void completion();
    void upAndDownStep();
    void elementBeyondTheShownOnes();
    void expressionsAsCWritesThem_data();
    void expressionsAsCWritesThem();
    void elementByAnIndexAtEachStop();
    void editedExpressionLeavesTheList();
    void editedRows_data();
    void editedRows();
    void deleteTopLevelRowsOnly();
    void deleteRowsWithTheirMembers_data();
    void deleteRowsWithTheirMembers();
    void removedWatchLeavesMemberRows();
    void showInVariablesOnlyForAVariable_data();
    void showInVariablesOnlyForAVariable();
    void rowsFollowTheFrame();
    void changedTypeRebuilt();

private:
    void stopAt(int in_nLine);
    void refresh()
    {
        m_pView->updateData(nullptr, true, true);
        m_pView->updateData(nullptr, false, true);
    }
    // Compares the text of column 0 exactly and looks at top-level rows alone, so a member row of
    // the same name is not found. Returns null when there is no such row; if two rows had the same
    // text, the upper one would win.
    QTreeWidgetItem* row(const QString& in_cName) const
    {
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            if (tree()->topLevelItem(i)->text(0) == in_cName)
                return tree()->topLevelItem(i);
        return nullptr;
    }
    // The row for adding has an empty text in column 0, which is why the expected lists end in "".
    QStringList rowNames() const
    {
        QStringList cNames;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i)
            cNames << tree()->topLevelItem(i)->text(0);
        return cNames;
    }
    // Opens the name editor on a new row (or the row of the name) and types the keys.
    LineEdit* openEditor(const QString& in_cName = QString());
    // Return; the delegate commits and closes the editor from the event loop.
    void commit(LineEdit* in_pEditor)
    {
        // The editor is destroyed while events are processed, so a plain pointer would dangle.
        // QPointer turns null at that moment and gives the wait below something valid to test.
        const QPointer<LineEdit> pEditor(in_pEditor);
        QTest::keyClick(in_pEditor, Qt::Key_Return);
        // Has to be the retrying macro: it runs the event loop between its tests, and without that
        // the editor would not be closed or its text committed when the caller goes on to check.
        QTRY_VERIFY(!pEditor);
    }
    TreeWidget* tree() const { return m_pView->tree(); }
    VariableManager* manager() const { return m_pFixture->engine->variableManager(); }

    // Owns the set-up of one test case. The view and the manager are both reached through it, so
    // neither may be used after it is reset.
    std::unique_ptr<ViewFixture> m_pFixture;
    // Borrowed from the fixture and not deleted here; valid between init() and cleanup().
    CoreWatch* m_pView = nullptr;
};

void TestCoreWatch::init()
{
    m_pFixture = std::make_unique<ViewFixture>();
    QVERIFY(m_pFixture->setUpViews(QString(TestSupport::shippedKit(DEMO_KIT)), QStringLiteral(SIMDEPLOY_PROGRAM)));
    m_pView = m_pFixture->view<CoreWatch>(QStringLiteral("Docks.Watch"));
    QVERIFY(m_pView);
    QVERIFY(m_pFixture->connectDemo());
    stopAt(11);
}

void TestCoreWatch::cleanup()
{
    // Cleared before the fixture goes, so that it does not outlast the view it points to.
    m_pView = nullptr;
    m_pFixture.reset();
}

// Runs to the line of demo.c (inner at 11 and 12, outer at 22 and 23) and lists the frame's variables.
void TestCoreWatch::stopAt(int in_nLine)
{
    QVERIFY(m_pFixture->runToLine(in_nLine));
    // Comes after the run and before the refresh: the lists have to describe the frame just
    // reached when the rows are updated from them.
    QVERIFY(manager()->rebuildLists("cpu0", true));
    refresh();
}

// Emits the tree's double-click signal directly, so no mouse position or visible row is needed.
// Returns null if the named row does not exist or if no editor was opened. The search takes a
// LineEdit found below the tree, so a test should commit one editor before it opens the next.
LineEdit* TestCoreWatch::openEditor(const QString& in_cName)
{
    QTreeWidgetItem* pRow = in_cName.isEmpty() ? tree()->topLevelItem(tree()->topLevelItemCount() - 1) : row(in_cName);
    if (!pRow)
        return nullptr;
    // The add row is opened in column 1, where its hint stands, and an existing watch in column 0,
    // where its expression stands.
    emit tree()->itemDoubleClicked(pRow, in_cName.isEmpty() ? 1 : 0);
    return tree()->findChild<LineEdit*>();
}

void TestCoreWatch::addRowStaysLast()
{
    QCOMPARE(rowNames(), QStringList{""});
    QTreeWidgetItem* pAdd = tree()->topLevelItem(0);
    QVERIFY(CoreWatch::isAddRow(pAdd));
    QCOMPARE(pAdd->text(1), QStringLiteral("double-click to add or change variables"));
    for (const QString& cName : {QStringLiteral("counter"), QStringLiteral("shape")}) {
        LineEdit* pEditor = openEditor();
        QVERIFY(pEditor);
        QCOMPARE(tree()->topLevelItemCount(), rowNames().size());
        // Tested while the editor is still open: opening it must not leave the tree without an add
        // row at the end.
        QVERIFY(CoreWatch::isAddRow(tree()->topLevelItem(tree()->topLevelItemCount() - 1)));
        pEditor->setText(cName);
        commit(pEditor);
    }
    QCOMPARE(rowNames(), QStringList({"counter", "shape", ""}));
    // The manager's list holds the two watches but no entry for the add row, unlike the row names
    // above.
    QCOMPARE(manager()->watches(), QStringList({"counter", "shape"}));
    QCOMPARE(CoreTree::storedPath(row("counter")), QStringLiteral("/global/counter"));
    QCOMPARE(row("counter")->text(1).trimmed(), QStringLiteral("7"));
    QCOMPARE(row("counter")->text(3), QStringLiteral("     4"));
    QVERIFY(row("shape")->childCount() > 0);
    // A watch from elsewhere goes above the add row too.
    manager()->addWatch("ticks", true);
    QCOMPARE(rowNames(), QStringList({"counter", "shape", "ticks", ""}));
    // Passing true to addWatch makes the new row the current one; the other tests pass false.
    QCOMPARE(tree()->currentItem(), row("ticks"));
}

// Keys: text is typed, "<" is Backspace, "#" Delete.
void TestCoreWatch::completion_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("selected");
    // The added part stays selected: after "coun" the text is "counter" with "ter" selected, so
    // the next letter typed replaces the completion.
    QTest::newRow("typing completes") << "coun" << "counter" << "ter";
    // One Backspace removes the selected "ter" and the typed "n" as well, leaving "cou". Delete in
    // the next case removes the selection alone and leaves "coun".
    QTest::newRow("backspace takes the completion and a letter") << "coun<" << "cou" << "";
    QTest::newRow("delete takes the completion only") << "coun#" << "coun" << "";
    // Backspace leaves "cou"; the "n" then makes "coun", which has to complete again even though
    // the last key was a deletion.
    QTest::newRow("typing on after a deletion completes again") << "coun<n" << "counter" << "ter";
    QTest::newRow("a dot completes a member") << "origin." << "origin.x" << "x";
    QTest::newRow("nothing to complete") << "zz" << "zz" << "";
}

void TestCoreWatch::completion()
{
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    LineEdit* pEditor = openEditor();
    QVERIFY(pEditor);
    // Sent one key at a time, since completion depends on the text and selection that the previous
    // key left behind.
    for (const QChar c : keys) {
        if (c == '<')
            QTest::keyClick(pEditor, Qt::Key_Backspace);
        else if (c == '#')
            QTest::keyClick(pEditor, Qt::Key_Delete);
        else
            QTest::keyClicks(pEditor, QString(c));
    }
    QCOMPARE(pEditor->text(), text);
    QCOMPARE(pEditor->selectedText(), selected);
}

void TestCoreWatch::upAndDownStep()
{
    LineEdit* pEditor = openEditor();
    QTest::keyClicks(pEditor, "s");
    const QString cFirst = pEditor->text();
    QVERIFY(cFirst.startsWith('s') && cFirst.size() > 1);
    QSet<QString> cSeen{cFirst};
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(pEditor, Qt::Key_Down);
        QVERIFY2(pEditor->text().startsWith('s'), qPrintable(pEditor->text()));
        QVERIFY(!pEditor->text().contains('.'));
        // The selection starts after the typed "s", so stepping changes the completed part and
        // keeps what was typed.
        QCOMPARE(pEditor->selectionStart(), 1);
        cSeen.insert(pEditor->text());
    }
    // Four texts were put in the set, the first completion and three steps. Asking for three
    // different ones allows a single repeat, such as from a short list that wraps round.
    QVERIFY(cSeen.size() >= 3);
    const QString cLast = pEditor->text();
    // One step up and one down must cancel out and return to the same name.
    QTest::keyClick(pEditor, Qt::Key_Up);
    QTest::keyClick(pEditor, Qt::Key_Down);
    QCOMPARE(pEditor->text(), cLast);
}

void TestCoreWatch::elementBeyondTheShownOnes()
{
    const QString cName = QStringLiteral("journal.entries[100].x");
    // Makes sure of the starting point: the manager has no record for element 100 yet, so the
    // watch cannot pass by finding one that was already listed.
    QVERIFY(!manager()->findRecord(VariableId("cpu0", "/global/journal/entries/[100]/x")));
    manager()->addWatch(cName, false);
    QTreeWidgetItem* pRow = row(cName);
    QVERIFY(pRow);
    QCOMPARE(CoreTree::storedPath(pRow), QStringLiteral("/global/journal/entries/[100]/x"));
    QCOMPARE(pRow->text(1).trimmed(), QStringLiteral("0"));
    refresh();
    // The row is looked up again by name, and its value must still be there after an update of the
    // whole view.
    QCOMPARE(row(cName)->text(1).trimmed(), QStringLiteral("0"));
}

// A watch written as C names a row of the Variables view resolves to that row, typed or read back from the
// stored list; a text that names nothing says so in its row.
void TestCoreWatch::expressionsAsCWritesThem_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("path"); // empty: unresolved
    // For a resolved path, an empty value means the content is not compared, but the row must
    // still show something other than "...". For an unresolved one it is the exact text of the
    // value column.
    QTest::addColumn<QString>("value");
    QTest::newRow("pointer's target") << "*cursor" << "/global/cursor/*" << "";
    QTest::newRow("member through a pointer") << "head.next->value" << "/global/head/next/*/value" << "1";
    QTest::newRow("two pointers deep") << "head.next->next->value" << "/global/head/next/*/next/*/value" << "1";
    QTest::newRow("target of a member") << "*head.next" << "/global/head/next/*" << "";
    QTest::newRow("target in brackets, then a member") << "(*head.next).value" << "/global/head/next/*/value"
                                                        << "1";
    QTest::newRow("target of a member through a pointer") << "*head.next->next"
                                                           << "/global/head/next/*/next/*" << "";
    QTest::newRow("element of a member's array") << "journal.entries[1].y" << "/global/journal/entries/[1]/y"
                                                 << "4";
    QTest::newRow("element in hexadecimal, blanks") << "samples[ 0x3 ]" << "/global/samples/[3]" << "0";
    // The path form with "*" as a name of its own has to resolve to the same row as
    // head.next->value.
    QTest::newRow("stored name of a target's member") << "head.next.*.value" << "/global/head/next/*/value" << "1";
    // m is 1 at the first stop, so the path holds element [1] while the watch keeps the text
    // label[m].
    QTest::newRow("element by a parameter's value") << "label[m]" << "/global/label/[1]" << "";
    QTest::newRow("member of an element by a value") << "journal.entries[m].y" << "/global/journal/entries/[1]/y"
                                                     << "4";
    // The array has 8 elements, 0 to 7, so 8 is the first index to be refused.
    QTest::newRow("element just past the array") << "label[8]" << "" << "<index outside the array>";
    QTest::newRow("element by an index naming nothing") << "label[nosuch]" << "" << "<not in scope>";
    QTest::newRow("names nothing in scope") << "nosuch->next" << "" << "<not in scope>";
    // counter does exist, but it is no pointer; the row reports this in the same way as an unknown
    // name.
    QTest::newRow("target of no pointer") << "*counter" << "" << "<not in scope>";
    QTest::newRow("not an expression a watch reads") << "counter + 1" << "" << "<not understood>";
    QTest::newRow("bracket left open") << "(*cursor" << "" << "<not understood>";
}

void TestCoreWatch::expressionsAsCWritesThem()
{
    QFETCH(QString, text);
    QFETCH(QString, path);
    QFETCH(QString, value);
    LineEdit* pEditor = openEditor();
    QVERIFY(pEditor);
    pEditor->setText(text);
    commit(pEditor);
    // The list keeps the expression as it was typed, not the path it resolved to; the reload
    // further down depends on that text.
    QCOMPARE(manager()->watches(), QStringList{text});
    // Run twice, before and after the reload. It finds the row by its text each time instead of
    // keeping a pointer, as a reload may replace the items.
    const auto check = [&] {
        QTreeWidgetItem* pRow = row(text);
        QVERIFY(pRow);
        if (path.isEmpty()) {
            QCOMPARE(pRow->text(1), value);
            // Picks the words the tooltip must contain for the text shown. "is in scope" belongs
            // to "<not in scope>", because that tooltip reads "No variable ... is in scope".
            const char* pReason = value == "<not understood>"             ? "is not understood"
                                  : value == "<index outside the array>" ? "is outside the array"
                                                                         : "is in scope";
            QVERIFY2(pRow->toolTip(1).contains(pReason), qPrintable(pRow->toolTip(1)));
            return;
        }
        QCOMPARE(CoreTree::storedPath(pRow), path);
        QVERIFY(!pRow->text(3).trimmed().isEmpty());
        QVERIFY(pRow->text(1) != "..." && !pRow->text(1).isEmpty());
        if (!value.isEmpty())
            QCOMPARE(pRow->text(1).trimmed(), value);
    };
    check();
    // As the stored list brings it back.
    m_pView->reloadItems(false);
    refresh();
    check();
}

// A watch whose index is a variable takes that variable's value at each stop; past the array's end it says so.
void TestCoreWatch::elementByAnIndexAtEachStop()
{
    // The row pointer taken here is used again after two more stops, so the test also requires
    // that the same item is kept and pointed at another element.
    manager()->addWatch("label[m]", false);
    QTreeWidgetItem* pRow = row("label[m]");
    QVERIFY(pRow);
    QCOMPARE(CoreTree::storedPath(pRow), QStringLiteral("/global/label/[1]"));
    QCOMPARE(pRow->text(1).trimmed(), QStringLiteral("98")); // 'b'
    stopAt(12);
    stopAt(11);
    QCOMPARE(CoreTree::storedPath(pRow), QStringLiteral("/global/label/[2]"));
    QCOMPARE(pRow->text(1).trimmed(), QStringLiteral("62")); // '>'
    // An index may be a number or a variable, but a sum is not read. With m at 2 this would come
    // to 8, yet the row says "<not understood>" and not that the index is outside.
    manager()->addWatch("label[m + 6]", false);
    QCOMPARE(row("label[m + 6]")->text(1), QStringLiteral("<not understood>"));
    manager()->addWatch("label[8]", false);
    QCOMPARE(row("label[8]")->text(1), QStringLiteral("<index outside the array>"));
    QCOMPARE(row("label[8]")->toolTip(1),
             QStringLiteral("<p>Index 8 is outside the array 'label' on core cpu0: its 8 elements are 0 to 7.</p>"));
}

// Editing a watch written as C to another text takes the written text out of the list.
void TestCoreWatch::editedExpressionLeavesTheList()
{
    manager()->addWatch("head.next->value", false);
    LineEdit* pEditor = openEditor("head.next->value");
    QVERIFY(pEditor);
    pEditor->setText("counter");
    commit(pEditor);
    QCOMPARE(manager()->watches(), QStringList{"counter"});
}

void TestCoreWatch::editedRows_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("watches");
    QTest::addColumn<QStringList>("rows");
    // Committing an unchanged text must neither drop the watch nor list it twice.
    QTest::newRow("same expression") << "counter" << QStringList{"counter"} << QStringList{"counter", ""};
    QTest::newRow("new expression") << "ticks" << QStringList{"ticks"} << QStringList{"ticks", ""};
    QTest::newRow("unknown expression") << "nosuch" << QStringList{"nosuch"} << QStringList{"nosuch", ""};
    // Committing an empty text removes the watch and its row; the add row is all that remains.
    QTest::newRow("emptied") << "" << QStringList() << QStringList{""};
}

void TestCoreWatch::editedRows()
{
    QFETCH(QString, text);
    QFETCH(QStringList, watches);
    QFETCH(QStringList, rows);
    manager()->addWatch("counter", false);
    LineEdit* pEditor = openEditor("counter");
    QVERIFY(pEditor);
    pEditor->setText(text);
    commit(pEditor);
    QCOMPARE(manager()->watches(), watches);
    QCOMPARE(rowNames(), rows);
    if (text == "nosuch") {
        QCOMPARE(row(text)->text(1), QStringLiteral("<not in scope>"));
        // The row says why it shows no value.
        QVERIFY2(row(text)->toolTip(1).contains("No variable 'nosuch' is in scope on core cpu0"),
                 qPrintable(row(text)->toolTip(1)));
    }
    else if (!text.isEmpty())
        QCOMPARE(CoreTree::storedPath(row(text)), "/global/" + text);
}

void TestCoreWatch::deleteTopLevelRowsOnly()
{
    manager()->addWatch("origin", false);
    manager()->addWatch("counter", false);
    QTreeWidgetItem* pOrigin = row("origin");
    pOrigin->setExpanded(true);
    QTreeWidgetItem* pMember = pOrigin->child(0);
    QVERIFY(pMember);
    // Delete on a member row must do nothing: neither the member nor the watch above it may go.
    tree()->setCurrentItem(pMember);
    QTest::keyClick(tree(), Qt::Key_Delete);
    QCOMPARE(rowNames(), QStringList({"origin", "counter", ""}));
    QVERIFY(row("origin")->childCount() > 0);
    // Index 2 is the add row, after origin at 0 and counter at 1. It must survive the Delete key
    // as well.
    tree()->setCurrentItem(tree()->topLevelItem(2));
    QTest::keyClick(tree(), Qt::Key_Delete);
    QCOMPARE(rowNames(), QStringList({"origin", "counter", ""}));
    tree()->setCurrentItem(row("origin"));
    QTest::keyClick(tree(), Qt::Key_Delete);
    QCOMPARE(rowNames(), QStringList({"counter", ""}));
    QCOMPARE(manager()->watches(), QStringList{"counter"});
}

void TestCoreWatch::deleteRowsWithTheirMembers_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("Delete key, a member row current") << true;
    QTest::newRow("menu entry, a watch row current") << false;
}

// A watch row selected, then one of its member rows and another watch row: each watch goes once, and nothing
// freed with its row is read.
void TestCoreWatch::deleteRowsWithTheirMembers()
{
    QFETCH(bool, byKey);
    for (const char* pName : {"origin", "counter", "shape"})
        manager()->addWatch(pName, false);
    QTreeWidgetItem* pOrigin = row("origin");
    pOrigin->setExpanded(true);
    QTreeWidgetItem* pMember = pOrigin->child(0);
    QVERIFY(pMember);
    // Making origin current selects it alone; the member and counter are then added to that
    // selection. This puts the watch row ahead of its own member, so the member's item is already
    // gone by the time a loop over the selection would reach it.
    tree()->setCurrentItem(pOrigin);
    pMember->setSelected(true);
    row("counter")->setSelected(true);
    QCOMPARE(tree()->selectedItems().size(), 3);
    QCOMPARE(tree()->selectedItems().first(), pOrigin);
    if (byKey) {
        // NoUpdate moves the current row to the member without touching the three selected rows; a
        // plain setCurrentItem would reduce the selection to that one row.
        tree()->setCurrentItem(pMember, 0, QItemSelectionModel::NoUpdate);
        QTest::keyClick(tree(), Qt::Key_Delete);
    } else {
        // The menu is prepared but never shown. Its entries are then found among the tree's
        // actions by their text, in which the & marks the shortcut letter.
        m_pView->prepareContextMenu(pOrigin, nullptr);
        QAction* pDelete = nullptr;
        for (QAction* pAction : tree()->actions())
            if (pAction->text() == "&Delete")
                pDelete = pAction;
        QVERIFY(pDelete && pDelete->isEnabled());
        pDelete->trigger();
    }
    // pOrigin and pMember must not be used from here on, since their rows are deleted.
    QCOMPARE(rowNames(), QStringList({"shape", ""}));
    QCOMPARE(manager()->watches(), QStringList{"shape"});
}

void TestCoreWatch::removedWatchLeavesMemberRows()
{
    manager()->addWatch("shape", false);
    manager()->addWatch("origin", false);
    // shape has a member that is also called origin, so the tree holds two rows of that name until
    // the watch is removed.
    QVERIFY(row("shape")->childCount() > 0);
    manager()->removeWatch("origin");
    QCOMPARE(rowNames(), QStringList({"shape", ""}));
    QList<QTreeWidgetItem*> cMembers;
    CoreTreeValues::findItemsByName(tree(), "origin", true, cMembers);
    QCOMPARE(cMembers.size(), 1);
    // The one row left must be the member below shape: removing a watch by name may not reach into
    // the members of another.
    QCOMPARE(cMembers.first()->parent(), row("shape"));
}

void TestCoreWatch::showInVariablesOnlyForAVariable_data()
{
    QTest::addColumn<QString>("row"); // empty: the add row
    QTest::addColumn<bool>("enabled");
    QTest::newRow("a watch of a variable") << "counter" << true;
    QTest::newRow("a watch that names no variable") << "nosuch" << false;
    QTest::newRow("the add row") << "" << false;
}

void TestCoreWatch::showInVariablesOnlyForAVariable()
{
    QFETCH(QString, row);
    QFETCH(bool, enabled);
    manager()->addWatch("counter", false);
    manager()->addWatch("nosuch", false);
    // The fetched variable row hides the method of the same name, hence the this-> in the call.
    QTreeWidgetItem* pRow = row.isEmpty() ? tree()->topLevelItem(tree()->topLevelItemCount() - 1) : this->row(row);
    QVERIFY(pRow);
    tree()->setCurrentItem(pRow);
    m_pView->prepareContextMenu(pRow, nullptr);
    QAction* pShow = nullptr;
    for (QAction* pAction : tree()->actions())
        if (pAction->text() == "&Show in Variables")
            pShow = pAction;
    QVERIFY(pShow);
    QCOMPARE(pShow->isEnabled(), enabled);
}

void TestCoreWatch::rowsFollowTheFrame()
{
    manager()->addWatch("m", false);
    manager()->addWatch("n", false);
    manager()->addWatch("twice", false);
    refresh();
    QVERIFY(row("m")->text(1) != QStringLiteral("<not in scope>"));
    QCOMPARE(row("n")->text(1), QStringLiteral("<not in scope>"));
    QVERIFY(!row("m")->text(3).isEmpty());
    QVERIFY(row("n")->toolTip(0).contains("No variable 'n' is in scope"));
    stopAt(22);
    // A watch that leaves scope keeps its row but must lose what belonged to the old frame: its
    // value, its size in column 3 and its type tag in column 2.
    QCOMPARE(row("m")->text(1), QStringLiteral("<not in scope>"));
    QVERIFY(row("m")->toolTip(0).contains("No variable 'm' is in scope"));
    QVERIFY(!row("n")->toolTip(0).contains("is in scope"));
    QVERIFY(row("m")->text(3).isEmpty());
    QVERIFY(row("m")->data(2, Qt::StatusTipRole).toString().isEmpty());
    QVERIFY(row("n")->text(1) != QStringLiteral("<not in scope>"));
    QVERIFY(CoreTree::storedPath(row("n")).endsWith("/n"));
    // Rows keep their order and number whether or not they are in scope.
    QCOMPARE(rowNames(), QStringList({"m", "n", "twice", ""}));
}

// The same name in the frame stepped into, of another type: the row is rebuilt for it (type tags and size),
// and again for the first type back in the first frame.
void TestCoreWatch::changedTypeRebuilt()
{
    // twice lives at line 12 in inner (an int) and at line 23 in outer (a long long).
    stopAt(12);
    manager()->addWatch("twice", false);
    refresh();
    // The type tags: a sign and the width in bits.
    const auto check = [this](const char* in_pBits, const char* in_pSize) {
        QTreeWidgetItem* pRow = row("twice");
        QVERIFY(pRow);
        QCOMPARE(CoreTree::storedPath(pRow), QStringLiteral("/frame/local/twice"));
        QCOMPARE(pRow->data(2, Qt::StatusTipRole).toString().trimmed(), QChar(0x00B1) + QString(in_pBits));
        QCOMPARE(pRow->text(3).trimmed(), QString(in_pSize));
    };
    check("32", "4");
    // The number stored with the type column is kept for comparison: it must differ for the long
    // long in outer and be the same again once the int is back.
    const quint64 nIntType = row("twice")->data(2, Qt::UserRole).toULongLong();
    stopAt(23);
    check("64", "8");
    QVERIFY(row("twice")->data(2, Qt::UserRole).toULongLong() != nIntType);
    stopAt(12);
    check("32", "4");
    QCOMPARE(row("twice")->data(2, Qt::UserRole).toULongLong(), nIntType);
    QCOMPARE(rowNames(), QStringList({"twice", ""}));
}

// Supplies main() with the application object that widgets need. The moc file has to be included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestCoreWatch)
#include "tst_corewatch.moc"
