/*
 * Checks in one shared main window how modes are listed, switched and removed, and how the action
 * buttons, editor area, output panes and navigation side bar follow. Modes and navigation
 * factories take effect by existing and drop out when destroyed, so a slot tidies up by letting
 * them go, which leaves the Edit mode current. The actions are different: they stay until the
 * window goes, so the three action tests build on each other's buttons and depend on their
 * declared order.
 */
#include "HostTestMain.h"

#include "coreplugin/CoreConstants.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/EditorManagerPlaceHolder.h"
#include "coreplugin/INavigationWidgetFactory.h"
#include "coreplugin/NavigationWidget.h"
#include "coreplugin/NavigationWidgetPlaceHolder.h"
#include "coreplugin/OutputPanePlaceHolder.h"
#include "coreplugin/internal/OutputPaneArea.h"
#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>
#include <QLayout>
#include <QToolButton>

#include <algorithm>
#include <memory>

using namespace Core;

namespace {

// A mode with a label as its widget, as a plug-in makes one.
std::unique_ptr<IMode> makeMode(const char* in_pId, int in_nPriority, QWidget** in_pWidget = nullptr)
{
    // No call registers the mode: from its construction on it can appear in the mode bar, and the
    // setters below have to take effect on a mode already known.
    auto pMode = std::make_unique<IMode>();
    pMode->setId(in_pId);
    pMode->setDisplayName(QLatin1String(in_pId));
    pMode->setPriority(in_nPriority);
    auto* pWidget = new QLabel(QLatin1String(in_pId));
    pMode->setWidget(pWidget);
    // Callers that check visibility or delete the widget ask for it here, since it outlives the
    // mode.
    if (in_pWidget)
        *in_pWidget = pWidget;
    return pMode;
}

// A navigation factory that counts the views it made.
class CountingFactory : public INavigationWidgetFactory
{
public:
    CountingFactory(const char* in_pId, int in_nPriority)
    {
        setId(in_pId);
        setDisplayName(QLatin1String(in_pId));
        setPriority(in_nPriority);
    }

    QWidget* createWidget() override
    {
        // The count tells a view made late, or made twice, from one made once at the right time.
        ++m_nMade;
        auto* pView = new QLabel(id().toString());
        // The object name lets a test find the view inside the side bar with findChild().
        pView->setObjectName(id().toString());
        return pView;
    }

    int m_nMade = 0;
};

} // namespace

class TestModeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editModeIsCurrentAtStart();
    void barOrderedByPriority();
    void activateSwitchesWidgetAndSignals();
    void buttonActivatesMode();
    void removingCurrentModeFallsBack();
    void actionButtonsByPriority();
    void swapActionInPlace_data();
    void swapActionInPlace();
    void actionListAddedAtOnce();
    void sharedWidgetsFollowMode();
    void sideBarOnlyInModesThatAskForIt_data();
    void sideBarOnlyInModesThatAskForIt();
    void sideBarMakesViewOnceShown_data();
    void sideBarMakesViewOnceShown();
    void sideBarViewsInPriorityOrder();

private:
    QStringList barTexts() const;
    QToolButton* barButton(const QString& in_cText) const;
    QStringList actionButtonTexts() const;

    std::unique_ptr<Internal::MainWindow> m_pWindow;
};

void TestModeManager::initTestCase()
{
    m_pWindow = std::make_unique<Internal::MainWindow>();
    // isVisible() is true only when all ancestors are shown too, so the visibility checks in the
    // slots need the window on screen first.
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestModeManager::cleanupTestCase()
{
    // The actions given the window as parent are deleted along with it.
    m_pWindow.reset();
}

QStringList TestModeManager::barTexts() const
{
    QStringList cTexts;
    // Walks the layout instead of the child list, because the layout's order is the order on
    // screen.
    const QLayout* pLayout = m_pWindow->findChild<QWidget*>(QStringLiteral("ModeBar"))->layout();
    for (int i = 0; i < pLayout->count(); ++i) {
        // A layout item without a widget, such as a spacer, yields null here and is passed over.
        if (auto* pButton = qobject_cast<QToolButton*>(pLayout->itemAt(i)->widget()))
            cTexts.append(pButton->text());
    }
    return cTexts;
}

QToolButton* TestModeManager::barButton(const QString& in_cText) const
{
    // Matches by shown text, so a renamed mode is found under its new name. The result is null
    // when no button matches; the tests use it directly and therefore ask only for modes that are
    // in the bar.
    for (QToolButton* pButton : m_pWindow->findChild<QWidget*>(QStringLiteral("ModeBar"))->findChildren<QToolButton*>()) {
        if (pButton->text() == in_cText)
            return pButton;
    }
    return nullptr;
}

void TestModeManager::editModeIsCurrentAtStart()
{
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QVERIFY(ModeManager::currentMode()->widget()->isVisible());
    QCOMPARE(barTexts(), QStringList({"Edit"}));
    QVERIFY(barButton(QStringLiteral("Edit"))->isChecked());
}

void TestModeManager::barOrderedByPriority()
{
    auto pLow = makeMode("Low", 10);
    auto pHigh = makeMode("Welcome", 101);
    // Low was made first but comes last: the order follows the values 101 and 10, with the Edit
    // mode's own priority in between.
    QCOMPARE(barTexts(), QStringList({"Welcome", "Edit", "Low"}));
    // A priority changed on a mode already in the bar has to move its button, here from last to
    // first.
    pLow->setPriority(200);
    QCOMPARE(barTexts(), QStringList({"Low", "Welcome", "Edit"}));
    // A new name changes the text in place and leaves the order alone.
    pLow->setDisplayName(QStringLiteral("Renamed"));
    QCOMPARE(barTexts(), QStringList({"Renamed", "Welcome", "Edit"}));
    pLow.reset();
    QCOMPARE(barTexts(), QStringList({"Welcome", "Edit"}));
}

void TestModeManager::activateSwitchesWidgetAndSignals()
{
    QWidget* pWidget = nullptr;
    auto pWelcome = makeMode("Welcome", 101, &pWidget);
    QSignalSpy cChanged(ModeManager::instance(), &ModeManager::currentModeChanged);
    ModeManager::activateMode("Welcome");
    QCOMPARE(ModeManager::currentMode(), pWelcome.get());
    QVERIFY(pWidget->isVisible());
    // The mode's widget belongs in the window, so none may hang under the manager object.
    QVERIFY(!ModeManager::instance()->findChild<QWidget*>());
    QCOMPARE(cChanged.size(), 1);
    // The signal carries the new mode's id first and the previous one second.
    QCOMPARE(cChanged[0][0].value<Id>(), Id("Welcome"));
    QCOMPARE(cChanged[0][1].value<Id>(), Id(Constants::MODE_EDIT));
    QVERIFY(barButton(QStringLiteral("Welcome"))->isChecked());
    QVERIFY(!barButton(QStringLiteral("Edit"))->isChecked());

    // Neither the mode that is already current nor an unknown id may change anything, so the
    // signal count stays at 1.
    ModeManager::activateMode("Welcome");
    ModeManager::activateMode("NoSuchMode");
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(ModeManager::currentModeId(), Id("Welcome"));

    ModeManager::activateMode(Constants::MODE_EDIT);
    QVERIFY(!pWidget->isVisible());
    QCOMPARE(cChanged.size(), 2);
}

void TestModeManager::buttonActivatesMode()
{
    auto pOther = makeMode("Other", 50);
    QTest::mouseClick(barButton(QStringLiteral("Other")), Qt::LeftButton);
    QCOMPARE(ModeManager::currentModeId(), Id("Other"));
    // A checkable button would uncheck itself on a second click; the current mode's button has to
    // stay checked.
    QTest::mouseClick(barButton(QStringLiteral("Other")), Qt::LeftButton);
    QVERIFY(barButton(QStringLiteral("Other"))->isChecked());
    QTest::mouseClick(barButton(QStringLiteral("Edit")), Qt::LeftButton);
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
}

// The widget of a mode that goes is hidden but stays alive: it is its creator's to delete.
void TestModeManager::removingCurrentModeFallsBack()
{
    QWidget* pWidget = nullptr;
    auto pDebug = makeMode("Debug", 85, &pWidget);
    // QPointer turns null when its object is deleted, so the check below proves that the widget
    // survived its mode.
    QPointer<QWidget> pGuard(pWidget);
    ModeManager::activateMode("Debug");
    // Set up after the activation, so that only the fall back to the Edit mode is counted.
    QSignalSpy cChanged(ModeManager::instance(), &ModeManager::currentModeChanged);
    pDebug.reset();
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QCOMPARE(cChanged.size(), 1);
    // The previous id is still reported although its mode is being destroyed.
    QCOMPARE(cChanged[0][1].value<Id>(), Id("Debug"));
    QVERIFY(pGuard);
    QVERIFY(!pGuard->isVisible());
    QCOMPARE(barTexts(), QStringList({"Edit"}));
    delete pGuard;
}

// The texts of the action buttons under the modes, from the top.
QStringList TestModeManager::actionButtonTexts() const
{
    // Brings pending layout changes into effect, so that the y positions used for sorting are
    // current. The order of findChildren() says nothing about where a button sits.
    m_pWindow->findChild<QWidget*>(QStringLiteral("ModeBar"))->layout()->activate();
    QList<QToolButton*> cButtons = m_pWindow->findChildren<QToolButton*>(QStringLiteral("ModeBarAction"));
    std::sort(cButtons.begin(), cButtons.end(),
              [](const QToolButton* in_pA, const QToolButton* in_pB) { return in_pA->y() < in_pB->y(); });
    QStringList cTexts;
    for (const QToolButton* pButton : cButtons)
        cTexts.append(pButton->defaultAction()->text());
    return cTexts;
}

// Higher priority first; of equal priority the later one first. Run before the swap test adds its own.
void TestModeManager::actionButtonsByPriority()
{
    // Three rows share 90. Clean, Deploy and Build arrive in that order and end up as Build,
    // Deploy, Clean, between Start at 100 and Late at 10.
    const struct
    {
        const char* text;
        int priority;
    } cRows[] = {{"Clean", 90}, {"Deploy", 90}, {"Start", 100}, {"Late", 10}, {"Build", 90}};
    for (const auto& cRow : cRows)
        ModeManager::addAction(new QAction(QLatin1String(cRow.text), m_pWindow.get()), cRow.priority);
    // A null action has to be ignored: it adds neither a button nor an entry to actions().
    ModeManager::addAction(nullptr, 50);
    const QStringList cExpected({"Start", "Build", "Deploy", "Clean", "Late"});
    // Retried, because the buttons may get their final places only once the event loop has run.
    QTRY_COMPARE(actionButtonTexts(), cExpected);
    QStringList cTexts;
    for (const QAction* pAction : ModeManager::actions())
        cTexts.append(pAction->text());
    QCOMPARE(cTexts, cExpected);
}

void TestModeManager::swapActionInPlace_data()
{
    QTest::addColumn<QString>("old");
    QTest::addColumn<bool>("replacement");
    QTest::addColumn<QStringList>("expected");
    // Stop takes over the exact place of Deploy, between two buttons of the same priority.
    QTest::newRow("swapped") << "Deploy" << true << QStringList({"Start", "Build", "Stop", "Clean", "Late"});
    QTest::newRow("null replacement") << "Deploy" << false << QStringList({"Start", "Build", "Deploy", "Clean", "Late"});
    QTest::newRow("no old action") << QString() << true << QStringList({"Start", "Build", "Deploy", "Clean", "Late"});
    QTest::newRow("old without button") << "Other" << true << QStringList({"Start", "Build", "Deploy", "Clean", "Late"});
}

void TestModeManager::swapActionInPlace()
{
    QFETCH(QString, old);
    QFETCH(bool, replacement);
    QFETCH(QStringList, expected);
    // Stays null in the row with the empty name, as no added action has an empty text.
    QAction* pOld = nullptr;
    for (QAction* pAction : ModeManager::actions()) {
        if (pAction->text() == old)
            pOld = pAction;
    }
    // An action that exists but was never added, for the row where the old action has no button.
    QAction cOther(QStringLiteral("Other"));
    if (old == QLatin1String("Other"))
        pOld = &cOther;
    QAction cStop(QStringLiteral("Stop"));
    ModeManager::swapAction(pOld, replacement ? &cStop : nullptr);
    QTRY_COMPARE(actionButtonTexts(), expected);
    // Only the first row really swapped something. Swapping back restores the buttons for the next
    // row and takes cStop out of use before it goes out of scope.
    if (replacement && pOld && pOld != &cOther)
        ModeManager::swapAction(&cStop, pOld);
    QTRY_COMPARE(actionButtonTexts(), QStringList({"Start", "Build", "Deploy", "Clean", "Late"}));
}

// A list adds as one addAction per action in turn would, and the buttons under the modes are made once.
void TestModeManager::actionListAddedAtOnce()
{
    // Counts buttons as they get their parent, since that is when ChildAdded is sent. A button
    // counts only if it has its object name by then.
    struct ButtonCount : QObject
    {
        int made = 0;
        bool eventFilter(QObject*, QEvent* in_pEvent) override
        {
            if (in_pEvent->type() == QEvent::ChildAdded
                && static_cast<QChildEvent*>(in_pEvent)->child()->objectName() == QLatin1String("ModeBarAction"))
                ++made;
            // False lets the event go on to its receiver.
            return false;
        }
    } cCount;
    QList<QAction*> cActions;
    // The empty text stands for a null entry in the middle of the list, which has to be skipped
    // without ending the run.
    for (const char* pText : {"Pause", "Restart", "", "Attach"})
        cActions.append(*pText ? new QAction(QLatin1String(pText), m_pWindow.get()) : nullptr);
    // A filter on the application sees the events of all objects in its thread, so it needs no
    // knowledge of which widget holds the buttons.
    qApp->installEventFilter(&cCount);
    ModeManager::addActions(cActions, 90);
    // A list with nothing usable in it must not cause the buttons to be made again.
    ModeManager::addActions({nullptr}, 90);
    qApp->removeEventFilter(&cCount);
    // Each new action goes in front of those already at 90, so Pause, Restart, Attach read in
    // reverse, ahead of Build.
    const QStringList cExpected({"Start", "Attach", "Restart", "Pause", "Build", "Deploy", "Clean", "Late"});
    QTRY_COMPARE(actionButtonTexts(), cExpected);
    // Five old and three new buttons, each made once, give 8. Making them anew after each single
    // action would give 6 + 7 + 8 = 21. The filter is already off here, so buttons made later than
    // the calls would be missed.
    QCOMPARE(cCount.made, cExpected.size());
}

// The editor area with its tabs, the output panes and the navigation side bar show in the places of the
// current mode, and go back where they were when a mode without such places is shown or the mode goes.
void TestModeManager::sharedWidgetsFollowMode()
{
    QWidget* pEditorArea = EditorManager::editorArea();
    auto* pPanes = m_pWindow->findChild<Internal::OutputPaneArea*>();
    QWidget* pNavigation = NavigationWidget::instance();
    QVERIFY(pEditorArea && pPanes);
    // The parents in the Edit mode, kept to check that each widget returns to exactly where it
    // was.
    QWidget* pEditHome = pEditorArea->parentWidget();
    QWidget* pPanesHome = pPanes->parentWidget();
    QWidget* pNavigationHome = pNavigation->parentWidget();

    auto pDebug = std::make_unique<IMode>();
    pDebug->setId("Debug");
    pDebug->setDisplayName(QStringLiteral("Debug"));
    pDebug->setPriority(85);
    auto* pWidget = new QWidget;
    auto* pLayout = new QVBoxLayout(pWidget);
    auto* pEditors = new EditorManagerPlaceHolder("Debug");
    auto* pOutput = new OutputPanePlaceHolder("Debug");
    auto* pSide = new NavigationWidgetPlaceHolder("Debug");
    for (QWidget* pPlace : {static_cast<QWidget*>(pEditors), static_cast<QWidget*>(pOutput), static_cast<QWidget*>(pSide)})
        pLayout->addWidget(pPlace);
    pDebug->setWidget(pWidget);
    // Places made for a mode that is not current must not pull the shared widgets over yet.
    QCOMPARE(pEditorArea->parentWidget(), pEditHome);

    ModeManager::activateMode("Debug");
    QCOMPARE(pEditorArea->parentWidget(), pEditors);
    QCOMPARE(pPanes->parentWidget(), pOutput);
    QCOMPARE(pNavigation->parentWidget(), pSide);
    QVERIFY(pEditorArea->isVisible());
    QVERIFY(pPanes->isVisible());

    ModeManager::activateMode(Constants::MODE_EDIT);
    QCOMPARE(pEditorArea->parentWidget(), pEditHome);
    QCOMPARE(pPanes->parentWidget(), pPanesHome);
    QCOMPARE(pNavigation->parentWidget(), pNavigationHome);
    // The same parent is not enough: the side bar has to be back as the first part of the
    // splitter, not appended at its end.
    QCOMPARE(qobject_cast<QSplitter*>(pNavigationHome)->indexOf(pNavigation), 0);
    QVERIFY(pEditorArea->isVisible());
    QVERIFY(pPanes->isVisible());

    // This time the mode goes while its places hold the shared widgets. They have to be moved home
    // when the mode is destroyed, because deleting pWidget next deletes everything still under it.
    ModeManager::activateMode("Debug");
    pDebug.reset();
    delete pWidget;
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QCOMPARE(pEditorArea->parentWidget(), pEditHome);
    QCOMPARE(pPanes->parentWidget(), pPanesHome);
    QCOMPARE(pNavigation->parentWidget(), pNavigationHome);
}

void TestModeManager::sideBarOnlyInModesThatAskForIt_data()
{
    QTest::addColumn<bool>("asks");
    QTest::addColumn<bool>("ownPlace");
    QTest::newRow("home page: whole width") << false << false;
    QTest::newRow("asks for the side bar") << true << false;
    QTest::newRow("own place for it") << false << true;
}

// A mode shows the navigation side bar only if it asks for it or has its own place for it; otherwise its
// widget takes the whole width. Back in the Edit mode the side bar is there again.
void TestModeManager::sideBarOnlyInModesThatAskForIt()
{
    QFETCH(bool, asks);
    QFETCH(bool, ownPlace);
    QWidget* pNavigation = NavigationWidget::instance();
    // Holds at the start of each row only because the row before ended in the Edit mode.
    QVERIFY(pNavigation->isVisible());
    QWidget* pHome = pNavigation->parentWidget();
    QWidget* pWidget = nullptr;
    auto pMode = makeMode("Other", 100, &pWidget);
    pMode->setNavigationSideBar(asks);
    auto* pLayout = new QVBoxLayout(pWidget);
    auto* pSide = ownPlace ? new NavigationWidgetPlaceHolder("Other") : nullptr;
    if (pSide)
        pLayout->addWidget(pSide);

    ModeManager::activateMode("Other");
    QVERIFY(pWidget->isVisible());
    QCOMPARE(pNavigation->isVisible(), asks || ownPlace);
    // A mode that asks for the side bar gets it where it always sits; a place of its own moves it
    // there. When neither applies, the bar is hidden but keeps its parent.
    QCOMPARE(pNavigation->parentWidget(), ownPlace ? static_cast<QWidget*>(pSide) : pHome);
    // The hidden side bar may leave no gap. The splitter may settle its sizes later, hence the
    // retry.
    if (!asks && !ownPlace)
        QTRY_COMPARE(pWidget->width(), qobject_cast<QSplitter*>(pHome)->contentsRect().width());

    ModeManager::activateMode(Constants::MODE_EDIT);
    QCOMPARE(pNavigation->parentWidget(), pHome);
    QVERIFY(pNavigation->isVisible());
    // Repeats the switch so that the mode goes while current. The mode is released before its
    // widget is deleted, so that a side bar in the widget's own place can move home first.
    ModeManager::activateMode("Other");
    pMode.reset();
    delete pWidget;
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QVERIFY(pNavigation->isVisible());
}

void TestModeManager::sideBarMakesViewOnceShown_data()
{
    QTest::addColumn<bool>("hidden");
    QTest::newRow("shown: view at once") << false;
    QTest::newRow("hidden by the home page: view when shown again") << true;
}

// When the current view's factory goes, the side bar shows the next factory's view: made at once when the
// side bar is shown, else when it is shown again, with the same result.
void TestModeManager::sideBarMakesViewOnceShown()
{
    QFETCH(bool, hidden);
    QWidget* pNavigation = NavigationWidget::instance();
    // First has the higher value and so ranks behind Next; it becomes the current view by being
    // activated.
    auto pFirst = std::make_unique<CountingFactory>("First", 2001);
    auto pNext = std::make_unique<CountingFactory>("Next", 2000);
    QVERIFY(NavigationWidget::activateSubWidget("First", Side::Left));
    QCOMPARE(pFirst->m_nMade, 1);
    auto pHome = makeMode("Home", 100);
    if (hidden) {
        // This mode neither asks for the side bar nor has a place for it, which is what hides the
        // bar.
        ModeManager::activateMode("Home");
        QVERIFY(!pNavigation->isVisible());
    }
    pFirst.reset();
    // The count runs from construction, so it also shows that Next's view was not made while First
    // was still there.
    QCOMPARE(pNext->m_nMade, hidden ? 0 : 1);
    ModeManager::activateMode(Constants::MODE_EDIT);
    QVERIFY(pNavigation->isVisible());
    // Both rows meet here: the hidden one makes the view on this switch, and the shown one, which
    // has it already, must not make a second.
    QCOMPARE(pNext->m_nMade, 1);
    QCOMPARE(NavigationWidget::instance()->currentFactoryId(), Id("Next"));
    auto* pView = pNavigation->findChild<QLabel*>(QStringLiteral("Next"));
    QVERIFY(pView && pView->isVisible());
    pHome.reset();
    pNext.reset();
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
}

// The side bar lists its views with the lowest priority value first (the Projects view's 100 before a search
// view's 900); the first is shown until the user picks another.
void TestModeManager::sideBarViewsInPriorityOrder()
{
    // Made in the opposite order to the expected one, so that the order cannot come from creation
    // alone.
    auto pSearch = std::make_unique<CountingFactory>("Search", 900);
    auto pProjects = std::make_unique<CountingFactory>("Projects", 100);
    auto* pChooser = NavigationWidget::instance()->findChild<QComboBox*>();
    QVERIFY(pChooser);
    // Shows the side bar anew, as a mode switch does, before the order and the current view are
    // checked.
    NavigationWidget::instance()->hide();
    NavigationWidget::instance()->show();
    QCOMPARE(pChooser->itemText(0), QStringLiteral("Projects"));
    // Looks at the last entry by count, so the check holds even with further views listed in
    // between.
    QCOMPARE(pChooser->itemText(pChooser->count() - 1), QStringLiteral("Search"));
    QCOMPARE(NavigationWidget::instance()->currentFactoryId(), Id("Projects"));
}

HOST_GUI_TEST_MAIN(TestModeManager)
#include "tst_modemanager.moc"
