/*
 * Runs ProjectsPane against small kits written into a temporary sandbox and checks its SDK tree,
 * notices, stored profile, news page and health dialogs. The kits are written once; before each
 * test two of them are registered, and afterwards those still registered are removed. A test
 * changes the set with install and uninstall, then needs reloadKits and the pane's updateSdks, in
 * that order, before the tree can be expected to follow. makePane does both steps for a new pane.
 * The window, the plug-in object and the list of registered kits are shared through members and
 * start afresh for each test.
 */
#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "TestProjectType.h"
#include "WelcomeKits.h"

#include "config/Configurations.h"
#include "coreplugin/ICore.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/welcome/ProjectsPane.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Welcome::ProjectsPane;

namespace {

const char g_cCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
const QString g_cAlpha = QStringLiteral("{00000000-0000-4000-8000-0000000000A1}");
const QString g_cBeta = QStringLiteral("{00000000-0000-4000-8000-0000000000B2}");
const QString g_cAlien = QStringLiteral("{00000000-0000-4000-8000-0000000000C3}");

// Column 0 of the items in the order given, so that comparing the list checks the order of the
// rows as well.
QStringList texts(const QList<QTreeWidgetItem*>& in_cItems)
{
    QStringList cTexts;
    for (const QTreeWidgetItem* pItem : in_cItems)
        cTexts.append(pItem->text(0));
    return cTexts;
}

// Direct children only; deeper levels are not visited.
QList<QTreeWidgetItem*> childItems(const QTreeWidgetItem* in_pItem)
{
    QList<QTreeWidgetItem*> cItems;
    for (int i = 0; i < in_pItem->childCount(); ++i)
        cItems.append(in_pItem->child(i));
    return cItems;
}

// Compares with QString's own operator, which is case-sensitive: "Zeta" comes before "alpha".
// Equal neighbours and an empty list count as sorted.
bool isSorted(const QStringList& in_cTexts)
{
    return std::is_sorted(in_cTexts.begin(), in_cTexts.end());
}

} // namespace

class TestProjectsPane : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void sdkRowsSortedWithTemplates();
    void sdkColumnsFitTheirRows_data();
    void sdkColumnsFitTheirRows();
    void sdkTableWholeAtTheDefaultWindowSize_data();
    void sdkTableWholeAtTheDefaultWindowSize();
    void noKit();
    void unusableKitsOnly();
    void profileFollowsTheUsableKits();
    void whatsNew_data();
    void whatsNew();
    void healthMenu_data();
    void healthMenu();
    void sdkHealthReport();
    void cancelledFolderChoiceShowsNothing();

private:
    void install(const QString& in_cFolder);
    void uninstall(const QString& in_cFolder);
    void reloadKits();
    void makePane();
    QTreeWidget* tree() const { return m_pPane->findChild<QTreeWidget*>(QStringLiteral("treeWidget_devKits")); }
    // Finds a widget of the pane by type and object name; the result is null when there is none.
    template <class T>
    T* child(const char* in_pName) const { return m_pPane->findChild<T*>(QLatin1String(in_pName)); }

    QTemporaryDir m_cSandbox;
    // Folders registered at the moment, relative to the sandbox. cleanup unregisters exactly
    // these.
    QStringList m_cInstalled;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    // Null until the first reloadKits of a test, which is how that method tells a first load from
    // a refresh.
    std::unique_ptr<Morvanth::Vrn::Plugin::Plugin> m_pPlugin;
    std::unique_ptr<QWidget> m_pWindow;
    // Child of m_pWindow and deleted with it, so it is valid only until cleanup. Each test makes
    // its own before it uses tree() or child().
    ProjectsPane* m_pPane = nullptr;
};

void TestProjectsPane::initTestCase()
{
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
    // The templates are given out of order on purpose, so that the check for sorted rows can fail.
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("alpha"), g_cAlpha, "Alpha SDK", {"Zeta App", "Alpha App", "Mid App"}));
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("beta"), g_cBeta, "Beta SDK", {}));
    // Alien differs from the other two in the final false; unusableKitsOnly relies on it being
    // listed but not usable.
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("alien"), g_cAlien, "Alien SDK", {"Alien App"}, false));
    // whatsNew puts its new.html into this same folder for the pane to find.
    ProjectsPane::setApplicationFolder(m_cSandbox.path());
}

// Alpha and Beta installed; no setting of the pane left from an earlier test.
void TestProjectsPane::init()
{
    Core::ICore::settings()->remove(QStringLiteral("SDKprofile"));
    Core::ICore::settings()->remove(QStringLiteral("SDKshowAll"));
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    install("alpha");
    install("beta");
}

void TestProjectsPane::cleanup()
{
    // The window goes first and takes the pane with it, while the plug-in object with the kit
    // model still exists. The explorer fixture, made before both, goes last.
    m_pWindow.reset();
    m_pPlugin.reset();
    for (const QString& cKit : qAsConst(m_cInstalled))
        SandboxKits::kitreg(QStringLiteral("remove"), m_cSandbox.filePath(cKit));
    m_cInstalled.clear();
    m_pExplorer.reset();
    // healthMenu installs a source of pretended keys; dropping it keeps them out of the next test.
    ProjectsPane::setKeyboardModifiersSource(nullptr);
}

// A failed QVERIFY returns before the folder is recorded, so m_cInstalled holds only kits that
// were really added. It leaves just this method, not the calling test.
void TestProjectsPane::install(const QString& in_cFolder)
{
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), m_cSandbox.filePath(in_cFolder)));
    m_cInstalled.append(in_cFolder);
}

void TestProjectsPane::uninstall(const QString& in_cFolder)
{
    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), m_cSandbox.filePath(in_cFolder)));
    // Forgets the kit, so that cleanup does not try to remove it a second time.
    m_cInstalled.removeAll(in_cFolder);
}

// The plug-in object keeps the kit model and the project wizards of the kits' templates.
void TestProjectsPane::reloadKits()
{
    // cleanup drops the plug-in object, so the first call in each test configures and later calls
    // only refresh.
    if (!m_pPlugin) {
        m_pPlugin = std::make_unique<Morvanth::Vrn::Plugin::Plugin>();
        Configurations::instance()->configure(m_cSandbox.filePath("db.xml").toStdString(), g_cCompatibility, false);
    } else {
        Configurations::instance()->refresh();
    }
    // Comes last, when the configurations already reflect the registered kits.
    m_pPlugin->updateProjectWizards();
}

// The window is left unshown. Tests that need real geometry show it themselves; the others ask
// isHidden(), which, unlike !isVisible(), can be false for a child of a window that is not shown.
void TestProjectsPane::makePane()
{
    reloadKits();
    m_pWindow = std::make_unique<QWidget>();
    m_pPane = new ProjectsPane(m_pWindow.get());
    m_pPane->updateSdks();
}

void TestProjectsPane::sdkRowsSortedWithTemplates()
{
    makePane();
    QTreeWidget* pTree = tree();
    QList<QTreeWidgetItem*> cTop;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        cTop.append(pTree->topLevelItem(i));
    QCOMPARE(texts(cTop), QStringList({"Alpha SDK", "Beta SDK"}));
    // Both sides are raised to upper case, so the letter case of the identity does not matter.
    QCOMPARE(cTop.at(0)->data(0, Qt::UserRole).toString().toUpper(), ("kitres://" + g_cAlpha).toUpper());
    QVERIFY(cTop.at(0)->font(3).bold());
    const QStringList cAlpha = texts(childItems(cTop.at(0)));
    QVERIFY2(isSorted(cAlpha), qPrintable(cAlpha.join(',')));
    QVERIFY(cAlpha.contains("Alpha App") && cAlpha.contains("Mid App") && cAlpha.contains("Zeta App"));
    for (QTreeWidgetItem* pChild : childItems(cTop.at(0))) {
        // A kit can have other child rows; only the template rows are held to the status and path
        // below. The row "Mid App" must name alpha/templates/Mid App in the sandbox, with native
        // separators.
        if (pChild->text(1) != QLatin1String("template"))
            continue;
        QCOMPARE(pChild->text(2), QStringLiteral("OK"));
        QCOMPARE(pChild->foreground(2).color(), QColor(Qt::darkGreen));
        QCOMPARE(pChild->text(3), QDir::toNativeSeparators(m_cSandbox.filePath("alpha/templates/" + pChild->text(0))));
    }
    // Templates of one kit must not turn up under another.
    QVERIFY(!texts(childItems(cTop.at(1))).contains("Alpha App"));
    QVERIFY(child<QPushButton>("pushButton_new_project")->isEnabled());
    QVERIFY(child<QLabel>("label_issues")->isHidden());
}

void TestProjectsPane::sdkColumnsFitTheirRows_data()
{
    QTest::addColumn<bool>("shownFirst");
    QTest::addColumn<Qt::SortOrder>("order");
    QTest::newRow("filled while shown") << true << Qt::AscendingOrder;
    QTest::newRow("filled while hidden, then shown") << false << Qt::AscendingOrder;
    QTest::newRow("filled while shown, sorted down") << true << Qt::DescendingOrder;
}

// The SDK tree's columns fit the rows it shows, also when they were filled while the page was hidden, as
// wide as the plain delegate makes them.
void TestProjectsPane::sdkColumnsFitTheirRows()
{
    QFETCH(bool, shownFirst);
    QFETCH(Qt::SortOrder, order);
    // Repeats the steps of makePane except updateSdks, so that the widths can be read before the
    // tree is filled.
    reloadKits();
    m_pWindow = std::make_unique<QWidget>();
    m_pPane = new ProjectsPane(m_pWindow.get());
    tree()->header()->setSortIndicator(0, order);
    m_pWindow->resize(900, 700);
    if (shownFirst)
        m_pWindow->show();
    const auto widths = [this] {
        QList<int> cWidths;
        for (int nColumn = 0; nColumn < 4; ++nColumn)
            cWidths << tree()->columnWidth(nColumn);
        return cWidths;
    };
    const QList<int> cUnfitted = widths();
    m_pPane->updateSdks();
    // In the hidden case this is the first show, after the filling; in the other cases the window
    // is already visible and nothing changes.
    m_pWindow->show();
    const QList<int> cFitted = widths();
    // Guards the comparisons below, which would also hold if the columns had never been fitted at
    // all.
    QVERIFY(cFitted != cUnfitted);
    // Filling again with the same kits must neither widen nor narrow the first three columns.
    m_pPane->updateSdks();
    QCOMPARE(widths().mid(0, 3), cFitted.mid(0, 3));
    // Location takes what the others leave (sdkTableWholeAtTheDefaultWindowSize).
    tree()->setItemDelegate(new QStyledItemDelegate(tree()));
    // Qt measures the columns afresh with the plain delegate; the widths must equal those the pane
    // had set.
    for (int nColumn = 0; nColumn < 3; ++nColumn)
        tree()->resizeColumnToContents(nColumn);
    QCOMPARE(widths().mid(0, 3), cFitted.mid(0, 3));
}

void TestProjectsPane::sdkTableWholeAtTheDefaultWindowSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("default window") << QSize(1180, 560);
    QTest::newRow("wider window") << QSize(1500, 760);
}

// At the default window (1280 x 800, the mode bar beside the home page) the SDK, Platform and Status columns
// and the Close button are whole; Location ends in the view with each file name in sight (a path too long for
// it elided), its full path in the tool tip.
void TestProjectsPane::sdkTableWholeAtTheDefaultWindowSize()
{
    QFETCH(QSize, size);
    makePane();
    // makePane gives the window no layout; without one the pane would not follow the window's
    // size.
    auto* pLayout = new QVBoxLayout(m_pWindow.get());
    pLayout->addWidget(m_pPane);
    m_pWindow->resize(size);
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    QTreeWidget* pTree = tree();
    const QWidget* pView = pTree->viewport();
    // Polls, because the columns may settle only after further events have been handled.
    QTRY_VERIFY(pTree->columnViewportPosition(2) + pTree->columnWidth(2) <= pView->width());
    const auto* pArea = child<QScrollArea>("scrollArea_devKits");
    const auto* pClose = child<QPushButton>("pushButton_devKits");
    // The button's rectangle in the coordinates of the scroll area's viewport, so that a button
    // scrolled partly out of sight fails the check.
    const QRect cClose(pClose->mapTo(pArea->viewport(), QPoint(0, 0)), pClose->size());
    QVERIFY2(pArea->viewport()->rect().contains(cClose), qPrintable(QStringLiteral("%1 in %2").arg(cClose.right()).arg(pArea->viewport()->width())));
    QVERIFY(pTree->columnWidth(2) >= pTree->fontMetrics().horizontalAdvance(pTree->topLevelItem(0)->text(2)));
    QTRY_VERIFY2(pTree->columnViewportPosition(3) + pTree->columnWidth(3) <= pView->width(),
                 qPrintable(QStringLiteral("%1 + %2 in %3").arg(pTree->columnViewportPosition(3))
                                .arg(pTree->columnWidth(3)).arg(pView->width())));
    // Item views keep a margin of the style's focus frame plus one pixel on either side of a text.
    // With a column of 300 and a frame margin of 2, 300 - 2 * (2 + 1) = 294 pixels remain.
    const int nTextWidth = pTree->columnWidth(3) - 2 * (pTree->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
    QTreeWidgetItem* pKit = pTree->topLevelItem(0);
    for (const QTreeWidgetItem* pItem : QList<QTreeWidgetItem*>{pKit} + childItems(pKit)) {
        const QString cPath = pItem->text(3);
        // Shortens the path with the item's own font, as the kit row is bold and needs more room
        // than its children. The file name must survive at the end of the result.
        const QString cShown = QFontMetrics(pItem->font(3)).elidedText(cPath, pTree->textElideMode(), nTextWidth);
        QVERIFY2(cShown.endsWith(QFileInfo(cPath).fileName()), qPrintable(cShown + QStringLiteral(" of ") + cPath));
        QCOMPARE(pItem->toolTip(3), cPath);
    }
    // Widening the first column by 20 pixels must come out of Location at once, without pushing it
    // beyond the view; hence no polling here.
    pTree->header()->resizeSection(0, pTree->columnWidth(0) + 20);
    QVERIFY(pTree->columnViewportPosition(3) + pTree->columnWidth(3) <= pView->width());
}

// With no kit registered the tree is not empty: one placeholder row without children stands in for
// the kits.
void TestProjectsPane::noKit()
{
    uninstall("alpha");
    uninstall("beta");
    makePane();
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QCOMPARE(tree()->topLevelItem(0)->text(0), QStringLiteral("None found"));
    QCOMPARE(tree()->topLevelItem(0)->childCount(), 0);
}

// A kit for another IDE is listed without components and templates; with no usable kit, no project can be
// created and the notice says why.
void TestProjectsPane::unusableKitsOnly()
{
    // Removes the two kits registered by init, which would otherwise make project creation
    // available.
    uninstall("alpha");
    uninstall("beta");
    install("alien");
    makePane();
    QCOMPARE(tree()->topLevelItemCount(), 1);
    QTreeWidgetItem* pAlien = tree()->topLevelItem(0);
    QCOMPARE(pAlien->text(0), QStringLiteral("Alien SDK"));
    QCOMPARE(pAlien->childCount(), 0);
    QLabel* pIssues = child<QLabel>("label_issues");
    QVERIFY(!pIssues->isHidden());
    QCOMPARE(pIssues->text(), QStringLiteral("<b>Project creation not available.  No suitable SDKs installed.</b>"));
    QVERIFY(!child<QPushButton>("pushButton_new_project")->isEnabled());
    // A missing setting also reads as a null QUuid, so this holds whether the pane stored a null
    // profile or none.
    QCOMPARE(Core::ICore::settings()->value("SDKprofile").toUuid(), QUuid());
}

// Closing the SDK area with its box ticked lasts until the usable kits change; the profile does not depend on
// the order of the kits.
void TestProjectsPane::profileFollowsTheUsableKits()
{
    makePane();
    // The profile while both Alpha and Beta are usable; the later steps are compared with it.
    const QUuid cBoth = Core::ICore::settings()->value("SDKprofile").toUuid();
    QVERIFY(!cBoth.isNull());
    QVERIFY(!child<QScrollArea>("scrollArea_devKits")->isHidden());
    child<QCheckBox>("checkBox_devKits")->setChecked(true);
    child<QPushButton>("pushButton_devKits")->click();
    QVERIFY(child<QScrollArea>("scrollArea_devKits")->isHidden());
    // Updating with unchanged kits must not bring the closed area back.
    m_pPane->updateSdks();
    QVERIFY(child<QScrollArea>("scrollArea_devKits")->isHidden());

    uninstall("alpha");
    reloadKits();
    m_pPane->updateSdks();
    // One kit fewer gives another profile. With it the remembered closing is dropped: the setting
    // is gone, the box is clear and the area shows again.
    QVERIFY(Core::ICore::settings()->value("SDKprofile").toUuid() != cBoth);
    QVERIFY(!Core::ICore::settings()->contains("SDKshowAll"));
    QVERIFY(!child<QCheckBox>("checkBox_devKits")->isChecked());
    QVERIFY(!child<QScrollArea>("scrollArea_devKits")->isHidden());

    // Alpha is now registered after Beta, the reverse of init, and the profile must still equal
    // the first one.
    install("alpha");
    reloadKits();
    m_pPane->updateSdks();
    QCOMPARE(Core::ICore::settings()->value("SDKprofile").toUuid(), cBoth);
}

void TestProjectsPane::whatsNew_data()
{
    // The columns say whether a page is present, whether the box is ticked before closing, and
    // whether closing must rename the page.
    QTest::addColumn<bool>("file");
    QTest::addColumn<bool>("tick");
    QTest::addColumn<bool>("renamed");
    QTest::newRow("no page") << false << false << false;
    QTest::newRow("closed for now") << true << false << false;
    QTest::newRow("closed until the next version") << true << true << true;
}

void TestProjectsPane::whatsNew()
{
    QFETCH(bool, file);
    QFETCH(bool, tick);
    QFETCH(bool, renamed);
    const QString cPage = m_cSandbox.filePath("new.html");
    // The sandbox outlives the rows, and an earlier one may have left the page under either name.
    QFile::remove(cPage);
    QFile::remove(cPage + ".off");
    // The page is written before the pane is made, since its visibility is checked right
    // afterwards. The two escaped bytes are one accented letter in UTF-8, which shows that the
    // text is decoded as such.
    if (file)
        QVERIFY(WelcomeKits::writeFile(cPage, "<h1>News \xc3\xa9</h1>"));
    makePane();
    auto* pArea = child<QScrollArea>("scrollArea_whatsNew");
    QCOMPARE(!pArea->isHidden(), file);
    if (!file)
        return;
    QCOMPARE(child<QLabel>("label_whatsNew")->text(), QString::fromUtf8("<h1>News \xc3\xa9</h1>"));
    child<QCheckBox>("checkBox_whatsNew")->setChecked(tick);
    child<QPushButton>("pushButton_whatsNew")->click();
    QVERIFY(pArea->isHidden());
    // Exactly one of the two names exists after closing: new.html.off with the box ticked,
    // new.html without.
    QCOMPARE(QFile::exists(cPage + ".off"), renamed);
    QCOMPARE(QFile::exists(cPage), !renamed);
}

// Right-click on a row: the menu comes only on a kit row and only with Ctrl and Shift held.
void TestProjectsPane::healthMenu_data()
{
    QTest::addColumn<QString>("row");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("actions");
    // Held as int to match the column's type; healthMenu turns it back into keyboard modifiers.
    const int nBoth = int(Qt::ControlModifier | Qt::ShiftModifier);
    const QStringList cActions{"&Check SDK Health", "&Check Folder Health..."};
    QTest::newRow("kit row, Ctrl+Shift") << "Beta SDK" << nBoth << cActions;
    QTest::newRow("kit row, Ctrl only") << "Beta SDK" << int(Qt::ControlModifier) << QStringList();
    QTest::newRow("kit row, no keys") << "Beta SDK" << 0 << QStringList();
    QTest::newRow("template row, Ctrl+Shift") << "Mid App" << nBoth << QStringList();
    // An empty row name stands for a click below the rows, and an empty list of actions means that
    // no menu may appear.
    QTest::newRow("empty space, Ctrl+Shift") << "" << nBoth << QStringList();
}

void TestProjectsPane::healthMenu()
{
    QFETCH(QString, row);
    QFETCH(int, modifiers);
    QFETCH(QStringList, actions);
    makePane();
    m_pWindow->resize(1400, 800);
    m_pWindow->show();
    QTreeWidget* pTree = tree();
    // A row under a collapsed parent has no visible rectangle to click, so the template rows must
    // be opened first.
    pTree->expandAll();
    // Two pixels above the lower edge, below the few rows in a window this tall; used when the
    // data name no row.
    QPoint cPos(5, pTree->viewport()->height() - 2);
    if (!row.isEmpty()) {
        // The recursive flag is needed to reach template rows, which lie below their kit. Exactly
        // one match keeps the position unambiguous.
        const QList<QTreeWidgetItem*> cItems = pTree->findItems(row, Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(cItems.size(), 1);
        cPos = pTree->visualItemRect(cItems.first()).center();
    }
    ProjectsPane::setKeyboardModifiersSource([modifiers] { return Qt::KeyboardModifiers(modifiers); });
    QStringList cSeen;
    // Queued before the request, because a menu that runs its own event loop would keep the emit
    // from returning. The timer then fires inside that loop, notes the actions and closes the
    // menu.
    QTimer::singleShot(0, [&cSeen] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* pAction : pMenu->actions())
                cSeen.append(pAction->text());
            pMenu->close();
        }
    });
    emit pTree->customContextMenuRequested(cPos);
    // Lets the timer run if no menu did so, while cSeen is still in scope; the list then stays
    // empty.
    QCoreApplication::processEvents();
    QCOMPARE(cSeen, actions);
}

// The report of the chosen kit; a row without identity reports that instead of checking.
void TestProjectsPane::sdkHealthReport()
{
    makePane();
    QString cShown;
    // Joins the dialog's title and its visible texts with bars, as in "title|text", and accepts
    // the dialog so that the waiting call can return.
    const auto read = [&cShown](QWidget* in_pDialog) {
        cShown = in_pDialog->windowTitle();
        for (QTextEdit* pText : in_pDialog->findChildren<QTextEdit*>()) {
            if (!pText->isHidden())
                cShown += QLatin1Char('|') + pText->toPlainText().trimmed();
        }
        static_cast<QDialog*>(in_pDialog)->accept();
    };
    QTreeWidgetItem* pBeta = tree()->findItems("Beta SDK", Qt::MatchExactly).value(0);
    QVERIFY(pBeta);
    tree()->setCurrentItem(pBeta);
    TestSupport::DialogAnswerer cDialogs;
    // The answer is set up before the check is started, and wait() afterwards confirms that it was
    // used.
    cDialogs.run(read);
    m_pPane->onCheckDevkitHealth();
    QVERIFY(cDialogs.wait());
    QVERIFY2(cShown.startsWith(QStringLiteral("SDK Health Report|")), qPrintable(cShown));
    QVERIFY2(!cShown.contains(QStringLiteral("Unable to open")), qPrintable(cShown));

    // Clearing the user data takes the row's identity away while the row stays the current one.
    pBeta->setData(0, Qt::UserRole, QString());
    cDialogs.run(read);
    m_pPane->onCheckDevkitHealth();
    QVERIFY(cDialogs.wait());
    QCOMPARE(cShown, QStringLiteral("SDK Health Report|Unable to find associated SDK"));
}

void TestProjectsPane::cancelledFolderChoiceShowsNothing()
{
    makePane();
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject();
    m_pPane->onCheckFolderHealth();
    QVERIFY(cDialogs.wait());
    // Only the folder dialog may have appeared; a report after the refusal would make it two.
    QCOMPARE(cDialogs.seen().size(), 1);
}

HOST_GUI_TEST_MAIN(TestProjectsPane)
#include "tst_projectspane.moc"
