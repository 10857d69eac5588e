/*
 * Keeps the list of debugger views and stands between the engine, the main window and the views.
 * createViews stores the table that duplication later looks kinds up in, and connects the engine's
 * signals, whose handlers go through the list. New views come from createView, which names, lays
 * out, lists and docks them in that order. Saving, closing and restoring tell a view's kind from
 * its object name without the number at the end. Restoring first reduces the views to one per
 * kind, then hands out the saved groups, duplicating a view where there are too few.
 */
#include "debugger/core/CoreManager.h"

#include "debugger/core/CoreBreakpoints.h"
#include "debugger/core/CoreCallstack.h"
#include "debugger/core/CoreCommands.h"
#include "debugger/core/CoreStatus.h"
#include "debugger/core/CoreSymbolFiles.h"
#include "debugger/core/CoreMemory.h"
#include "debugger/core/CoreRegisters.h"
#include "debugger/core/CoreVariables.h"
#include "debugger/core/CoreWatch.h"
#include "debugger/engine/VariableManager.h"
#include "debugger/core/CoreTable.h"
#include "debugger/core/CoreTree.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/core/ui/MainWindow.h"
#include "debugger/engine/DebugEngine.h"
#include "utils/QtcAssert.h"

#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSet>
#include <QSettings>

namespace Morvanth::Debugger {

namespace {

// Numbers every view of the process; numbers are never reused.
quint64 g_nViewCounter = 0;

// Keys of the saved layout. In the dock settings, Core holds one group per view, named after the
// view's object name, with Type, LastCore and the subgroup Layout. In the type settings, Core
// holds one group per kind. A changed key makes layouts saved earlier unreadable.
const char g_cCore[] = "Core";
const char g_cType[] = "Type";
const char g_cLastCore[] = "LastCore";
const char g_cLayout[] = "Layout";
// Appended to a dock's object name while restoreViews runs; it marks a view that has not yet been
// given a saved group.
const char g_cUnclaimed[] = ".XXX";

// Null when the view has no parent or its parent is not a dock widget, so callers check before
// they use it.
QDockWidget* dockOf(const CoreWidget* in_pView)
{
    return qobject_cast<QDockWidget*>(in_pView->parentWidget());
}

} // namespace

CoreManager::CoreManager(DebugEngine* in_pEngine, UI::MainWindow* in_pMainWindow)
    : m_pMainWindow(in_pMainWindow), m_pEngine(in_pEngine)
{
}

void CoreManager::createViews(const CoreViewDescriptor* in_pTable, int in_nCount)
{
    // Only the pointer is kept, so the table has to outlive the manager's use of it:
    // createDefaultViews and duplicateView read it again later.
    m_pTable = in_pTable;
    m_nTableSize = in_nCount;
    // UniqueConnection keeps a second call from connecting the same slots again, which would pass
    // each notification on twice. The views themselves are made anew on every call.
    connect(m_pEngine, &DebugEngine::coreListUpdated, this, &CoreManager::onCoreListUpdated, Qt::UniqueConnection);
    connect(m_pEngine, QOverload<QString, int>::of(&DebugEngine::coreState), this, &CoreManager::onCoreState, Qt::UniqueConnection);
    connect(m_pEngine, &DebugEngine::snapshotAllData, this, &CoreManager::onSnapshotAllData, Qt::UniqueConnection);
    connect(m_pEngine, &DebugEngine::selectByName, this, &CoreManager::onSelectByName, Qt::UniqueConnection);
    connect(m_pEngine, &DebugEngine::updateAllData, this, &CoreManager::onUpdateAllData, Qt::UniqueConnection);
    createDefaultViews();
}

CoreWidget* CoreManager::addView(const CoreViewDescriptor& in_cRow)
{
    return createView(in_cRow, nullptr);
}

void CoreManager::removeView(CoreWidget* in_pView)
{
    m_cViews.removeAll(in_pView);
    // The view is a child of its dock and is deleted with it. deleteLater puts that off until
    // control is back in the event loop, so a caller still inside one of the view's methods can
    // finish. A view without a parent only leaves the list.
    if (QWidget* pDock = in_pView->parentWidget()) {
        m_pMainWindow->unregisterAction(pDock->objectName());
        pDock->deleteLater();
    }
}

void CoreManager::createDefaultViews()
{
    for (int i = 0; i < m_nTableSize; ++i)
        createView(m_pTable[i], nullptr);
}

QList<CoreWidget*> CoreManager::findViews(const QString& in_cPrefix) const
{
    QList<CoreWidget*> cFound;
    for (CoreWidget* pView : m_cViews) {
        if (pView->objectName().startsWith(in_cPrefix))
            cFound.append(pView);
    }
    return cFound;
}

void CoreManager::setConnected(bool in_bConnected)
{
    // The loop walks a copy of the list, here and in the other notifications, because a view's
    // reaction may add or remove views and that would invalidate iterators into m_cViews.
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->setConnected(in_bConnected);
}

void CoreManager::kitChanged(const std::string& in_cKit)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->kitChanged(in_cKit);
}

void CoreManager::setCurrentCore(const QString& in_cCore)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->setCurrentCore(in_cCore);
}

// Each kind of view is made as its own class; an unknown kind makes none.
CoreWidget* CoreManager::constructView(int in_nType) const
{
    CoreServices* pServices = m_pEngine;
    switch (in_nType) {
    case ViewRegisters:
        return new CoreRegisters(pServices);
    case ViewGlobals:
    case ViewVariables:
        return constructVariables(in_nType);
    case ViewWatch:
        return new CoreWatch(pServices);
    case ViewCallstack:
        return new CoreCallstack(pServices);
    case ViewCores:
        return new CoreStatus(pServices);
    case ViewSymbolFiles:
        return new CoreSymbolFiles(pServices);
    case ViewCommands:
        return new CoreCommands(pServices);
    case ViewMemory:
        return new CoreMemory(pServices);
    case ViewBreakpoints:
        return new CoreBreakpoints(pServices);
    default:
        return nullptr;
    }
}

// Globals shows the global root, Variables every frame root.
CoreWidget* CoreManager::constructVariables(int in_nType) const
{
    auto* pView = new CoreVariables(m_pEngine);
    const QStringList& cRoots = VariableManager::variableRoots();
    if (in_nType == ViewGlobals) {
        // The global root is picked by position, so variableRoots has to return at least seven
        // entries and keep this one at index 6.
        pView->addRoot(cRoots.at(6));
        return pView;
    }
    for (const QString& cRoot : cRoots)
        if (cRoot.startsWith(QLatin1String("/frame/")))
            pView->addRoot(cRoot);
    return pView;
}

CoreWidget* CoreManager::createView(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    CoreWidget* pView = constructView(in_cRow.type);
    QTC_ASSERT(pView, return nullptr);
    CoreViewDescriptor cRow(in_cRow);
    // The title is chosen before the view joins m_cViews; otherwise the new view could be counted
    // among those that use up a number.
    cRow.title = uniqueTitle(in_cRow.title);
    // The counter runs across all kinds and managers of the process, so two views made here never
    // get the same number. Unlike a title's number, it is not filled up again after a view is
    // closed.
    cRow.id = in_cRow.id + m_pEngine->memberSeparator() + QString::number(g_nViewCounter++);
    connect(pView, &CoreWidget::addDuplicateCoreWidget, this, &CoreManager::onAddDuplicateCoreWidget,
            Qt::UniqueConnection);
    // The layout is built from the adjusted copy of the row, with the unique id and title, before
    // the main window docks the view; dockAttached comes last, once addDock has run.
    pView->createLayout(cRow, in_pDuplicateOf);
    m_cViews.append(pView);
    m_pMainWindow->addDock(pView, in_pDuplicateOf, Qt::DockWidgetArea(in_cRow.dockArea), in_cRow.shortcut);
    pView->dockAttached();
    return pView;
}

QString CoreManager::uniqueTitle(const QString& in_cTitle) const
{
    const QChar cMember = m_pEngine->memberSeparator();
    QSet<int> cUsed;
    for (const CoreWidget* pView : m_cViews) {
        const QString cTitle = pView->windowTitle();
        if (!cTitle.startsWith(in_cTitle))
            continue;
        const QString cRest = cTitle.mid(in_cTitle.size());
        // The bare title counts as 0, and so does a rest that is not a number. Text from the scope
        // separator on is ignored. With "Registers" and "Registers.2" open, the used numbers are 0
        // and 2, so the new title gets 1.
        cUsed.insert(cRest.startsWith(cMember) ? cRest.mid(1).section(m_pEngine->scopeSeparator(), 0, 0).toInt() : 0);
    }
    int n = 0;
    while (cUsed.contains(n))
        ++n;
    return n == 0 ? in_cTitle : in_cTitle + cMember + QString::number(n);
}

CoreWidget* CoreManager::duplicateView(CoreWidget* in_pView)
{
    // The source has to be docked, since the duplicate is docked and placed relative to the
    // source's dock.
    if (!in_pView->parentWidget())
        return nullptr;
    for (int i = 0; i < m_nTableSize; ++i) {
        // The first row whose id starts the object name wins, so a row whose id begins another
        // row's id has to come after that one. A view whose id is in no row cannot be duplicated.
        if (!in_pView->objectName().startsWith(m_pTable[i].id))
            continue;
        CoreWidget* pView = createView(m_pTable[i], in_pView);
        if (pView)
            placeDuplicate(pView, in_pView);
        return pView;
    }
    return nullptr;
}

// A floating duplicate sits 20 pixels right of and below its source, or on the source's other side where
// that would leave the desktop.
void CoreManager::placeDuplicate(CoreWidget* in_pView, CoreWidget* in_pSource) const
{
    QWidget* pDock = in_pView->parentWidget();
    QWidget* pSource = in_pSource->parentWidget();
    // A duplicate that is docked inside the main window is placed by the window's own layout and
    // is left alone.
    if (!pDock || !pDock->isWindow())
        return;
    pDock->setFixedSize(pSource->size());
    const QRect cSource = pSource->geometry();
    QRect cPlace = cSource.translated(20, 20);
    const QScreen* pScreen = QGuiApplication::primaryScreen();
    const QRect cDesktop = pScreen ? pScreen->virtualGeometry() : QRect();
    // For a source at left 1500 with width 410 on a desktop whose right edge is 1919, the shifted
    // place would end at 1929, so it moves to left 1090, right beside the source. Height is
    // handled the same way, independently of width.
    if (cPlace.right() > cDesktop.right())
        cPlace.moveLeft(cSource.left() - cSource.width());
    if (cPlace.bottom() > cDesktop.bottom())
        cPlace.moveTop(cSource.top() - cSource.height());
    pDock->setGeometry(cPlace);
}

void CoreManager::onAddDuplicateCoreWidget(CoreWidget* in_pWidget)
{
    CoreWidget* pView = duplicateView(in_pWidget);
    if (!pView)
        return;
    if (QWidget* pDock = pView->parentWidget()) {
        pDock->show();
        pDock->raise();
    }
    // The engine's update signal is not awaited: the new view is refreshed directly, first with
    // high priority and then without.
    pView->updateData(this, true, true);
    pView->updateData(this, false, true);
    m_pMainWindow->updateViewsMenu();
}

void CoreManager::onCoreListUpdated(QStringList in_cCoreList)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->coreListUpdated(in_cCoreList);
}

void CoreManager::onCoreState(QString in_cCoreName, int in_nState)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->coreStateChanged(in_cCoreName, in_nState);
}

void CoreManager::onSelectByName(QString in_cCoreName, QString in_cName)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->selectByName(in_cCoreName, in_cName);
}

void CoreManager::onSnapshotAllData(QString in_cCoreName)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->snapshotData(in_cCoreName);
}

void CoreManager::onUpdateAllData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh)
{
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews))
        pView->updateData(in_pSender, in_bHighPriority, in_bRefresh);
}

QString CoreManager::kindOf(const QString& in_cObjectName) const
{
    // Only the last separator is cut off with what follows it, so an id that itself contains the
    // separator stays whole. A name without one is its own kind.
    const int nLast = in_cObjectName.lastIndexOf(m_pEngine->memberSeparator());
    return nLast < 0 ? in_cObjectName : in_cObjectName.left(nLast);
}

void CoreManager::saveLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    // Removes the old groups first; otherwise views closed since the last save would come back at
    // the next restore. The type settings are not cleared, so kinds without an open view keep
    // their values.
    io_cDockSettings.remove(QLatin1String(g_cCore));
    io_cDockSettings.beginGroup(QLatin1String(g_cCore));
    io_cTypeSettings.beginGroup(QLatin1String(g_cCore));
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        const QString cType = kindOf(pView->objectName());
        io_cDockSettings.beginGroup(pView->objectName());
        io_cDockSettings.setValue(QLatin1String(g_cType), cType);
        // Views of one kind share this group, so a value that several of them write under the same
        // key ends up as the last view in the list left it.
        io_cTypeSettings.beginGroup(cType);
        bool bFollows = false;
        const QString cCore = pView->coreName(bFollows);
        // A view that follows the current core is saved with an empty name, so that it is not
        // pinned to whichever core happened to be current.
        io_cDockSettings.setValue(QLatin1String(g_cLastCore), bFollows ? QString() : cCore);
        io_cDockSettings.beginGroup(QLatin1String(g_cLayout));
        pView->saveState(io_cDockSettings, io_cTypeSettings);
        io_cDockSettings.endGroup();
        io_cTypeSettings.endGroup();
        io_cDockSettings.endGroup();
    }
    io_cDockSettings.endGroup();
    io_cTypeSettings.endGroup();
}

void CoreManager::resetLayout()
{
    // Each view is closed in turn until one per kind is left. With A as the default view, then B
    // and C, closing A makes B the default and closing B makes C the default; C then stays. Since
    // the restored flag is cleared as each default view is reached, C ends up ready to take the
    // first saved group.
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        if (pView->hasFlag(CoreWidget::DefaultViewFlag))
            pView->setFlag(CoreWidget::RestoredFlag, false);
        closeView(pView);
    }
}

void CoreManager::closeView(CoreWidget* in_pView)
{
    QDockWidget* pDock = dockOf(in_pView);
    const QString cKind = kindOf(pDock ? pDock->objectName() : in_pView->objectName());
    const QString cTitle = in_pView->windowTitle();
    const int nDot = cTitle.lastIndexOf(m_pEngine->memberSeparator());
    const QString cBaseTitle = nDot < 0 ? cTitle : cTitle.left(nDot);
    int nCount = 0;
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        // Counts the views of the kind that are not the default one. The closed view counts itself
        // if it is not the default, so it goes; a default view goes only if another can take its
        // place.
        if (!pView->objectName().startsWith(cKind) || pView->hasFlag(CoreWidget::DefaultViewFlag))
            continue;
        // The first other view inherits the default role before the closed one leaves, so the kind
        // keeps a default view. It is marked restored as well, because it is already in use.
        if (nCount++ == 0 && in_pView->hasFlag(CoreWidget::DefaultViewFlag)) {
            pView->setFlag(CoreWidget::DefaultViewFlag | CoreWidget::RestoredFlag, true);
            in_pView->setFlag(CoreWidget::DefaultViewFlag, false);
        }
    }
    if (nCount > 0) {
        m_pMainWindow->removeDock(pDock);
        m_cViews.removeAll(in_pView);
        if (pDock) {
            m_pMainWindow->unregisterAction(pDock->objectName());
            pDock->deleteLater();
        }
    } else {
        // The last view of its kind stays in the list with its dock; only its core is reset.
        in_pView->resetCore();
    }
    // Closes the gap in the numbers: when "Registers.1" goes, "Registers.2" becomes "Registers.1".
    // The base title was read above, before the view left the list.
    renumberTitles(cBaseTitle);
}

void CoreManager::renumberTitles(const QString& in_cTitle)
{
    int i = 0;
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        const QWidget* pDock = pView->parentWidget();
        // The dock's title is compared when there is a dock, otherwise the view's own. Views that
        // do not match take no number.
        if (!(pDock ? pDock->windowTitle() : pView->windowTitle()).startsWith(in_cTitle))
            continue;
        pView->setTitle(i == 0 ? in_cTitle : in_cTitle + m_pEngine->memberSeparator() + QString::number(i));
        ++i;
    }
}

void CoreManager::restoreLayout(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    io_cDockSettings.beginGroup(QLatin1String(g_cCore));
    io_cTypeSettings.beginGroup(QLatin1String(g_cCore));
    // Has to come before restoreViews, so that views left from the current session do not add to
    // those of the saved layout.
    resetLayout();
    restoreViews(io_cDockSettings, io_cTypeSettings);
    // A second pass, after every view exists and has its final name. Views given a group were
    // restored once in restoreViews already; the others look under their own names, where normally
    // nothing is saved.
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        io_cDockSettings.beginGroup(pView->objectName());
        io_cDockSettings.beginGroup(QLatin1String(g_cLayout));
        io_cTypeSettings.beginGroup(kindOf(pView->objectName()));
        pView->restoreState(io_cDockSettings, io_cTypeSettings);
        io_cTypeSettings.endGroup();
        io_cDockSettings.endGroup();
        io_cDockSettings.endGroup();
    }
    io_cDockSettings.endGroup();
    io_cTypeSettings.endGroup();
}

QList<CoreWidget*> CoreManager::restoreViews(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    // Expects both settings to stand in the Core group already, as restoreLayout leaves them.
    const QString cUnclaimed = QLatin1String(g_cUnclaimed);
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        if (QDockWidget* pDock = dockOf(pView)) {
            // The action is registered under the dock's current name, so it has to go before the
            // name changes. The view keeps its own object name, by which duplicateView still finds
            // the table row.
            m_pMainWindow->unregisterAction(pDock->objectName());
            pDock->setObjectName(pDock->objectName() + cUnclaimed);
        }
    }
    QList<CoreWidget*> cRestored;
    for (const QString& cGroup : io_cDockSettings.childGroups()) {
        io_cDockSettings.beginGroup(cGroup);
        const QString cType = io_cDockSettings.value(QLatin1String(g_cType)).toString();
        const QString cCore = io_cDockSettings.value(QLatin1String(g_cLastCore)).toString();
        io_cTypeSettings.beginGroup(cType);
        if (cType.isEmpty()) {
            // A group without a type is reported and skipped, while the endGroup calls below still
            // run, so both settings stay balanced for the next group.
            QTC_ASSERT_STRING("!cLayoutSessionTypeName.isEmpty()");
        } else if (CoreWidget* pView = claimView(cType)) {
            QDockWidget* pDock = dockOf(pView);
            // A fresh duplicate was registered under its own name.
            if (!pDock->objectName().endsWith(cUnclaimed))
                m_pMainWindow->unregisterAction(pDock->objectName());
            // View and dock both take the saved group's name, so restoreLayout's second pass finds
            // the same group again and the next save writes to it.
            pView->setObjectName(cGroup);
            pDock->setObjectName(cGroup);
            pView->setPinnedCore(cCore);
            m_pMainWindow->registerDockAction(pDock);
            io_cDockSettings.beginGroup(QLatin1String(g_cLayout));
            cRestored.append(pView);
            pView->restoreState(io_cDockSettings, io_cTypeSettings);
            io_cDockSettings.endGroup();
        }
        io_cTypeSettings.endGroup();
        io_cDockSettings.endGroup();
    }
    // Views no group claimed stay hidden, listed in the Views menu to be shown again.
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        QDockWidget* pDock = dockOf(pView);
        if (!pDock || !pDock->objectName().contains(cUnclaimed))
            continue;
        // Takes the mark off again before registering, so that the action is listed under the
        // dock's real name.
        pDock->setObjectName(pDock->objectName().left(pDock->objectName().lastIndexOf(cUnclaimed)));
        pDock->hide();
        m_pMainWindow->registerDockAction(pDock);
    }
    return cRestored;
}

// The view of the type that takes the next saved group: the default view until it is restored, else a view
// not yet given a group, else a duplicate of the last one.
CoreWidget* CoreManager::claimView(const QString& in_cType)
{
    CoreWidget* pCandidate = nullptr;
    for (CoreWidget* pView : QList<CoreWidget*>(m_cViews)) {
        const QDockWidget* pDock = dockOf(pView);
        if (!pDock || !pDock->objectName().startsWith(in_cType))
            continue;
        if (pView->hasFlag(CoreWidget::DefaultViewFlag) && !pView->hasFlag(CoreWidget::RestoredFlag)) {
            // Set at once, so that the next group of this type does not get the same view again.
            pView->setFlag(CoreWidget::RestoredFlag, true);
            return pView;
        }
        if (pDock->objectName().endsWith(QLatin1String(g_cUnclaimed)))
            return pView;
        pCandidate = pView;
    }
    // Reached when every view of the kind already has a group. With three saved groups and one
    // view, the first group takes that view and the other two each get a duplicate. A type without
    // any docked view gives null, and its group is skipped.
    return pCandidate ? duplicateView(pCandidate) : nullptr;
}

} // namespace Morvanth::Debugger
