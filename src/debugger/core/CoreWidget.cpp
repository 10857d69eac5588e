/*
 * Keeps a dockable view's shown core, pin and titles in step. A selection by the user
 * (onSelectCore), a new current core of the IDE (setCurrentCore) and changes of the core list or
 * of a state all lead to setCoreName once the shown name differs, and that call settles the pin
 * and refreshes the titles. The pin is empty while the view follows the current core and otherwise
 * holds the picked name, so it can be selected again after a refill. The selector exists only
 * after createLayout, and methods callable earlier cope with a null one.
 */
#include "debugger/core/CoreWidget.h"

#include "coreplugin/ICore.h"
#include "coreplugin/IContext.h"
#include "debugger/core/CoreBox.h"
#include "debugger/engine/CoreServices.h"
#include "utils/Icons.h"
#include "utils/StyledBar.h"

#include <QAction>
#include <QDockWidget>
#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

CoreWidget::CoreWidget(CoreServices* in_pServices) : m_pServices(in_pServices), m_pContext(new Core::IContext(this))
{
    m_pContext->setWidget(this);
    Core::ICore::addContextObject(m_pContext);
}

CoreWidget::~CoreWidget()
{
    // The context is a child of this widget and is deleted by the QObject base destructor, so it
    // is unregistered here while it still exists.
    Core::ICore::removeContextObject(m_pContext);
}

void CoreWidget::dockAttached()
{
    auto* pDock = qobject_cast<QDockWidget*>(parentWidget());
    if (!pDock)
        return;
    // The unique connection keeps a repeated call for the same dock from running the slot twice
    // per change.
    connect(pDock, &QDockWidget::topLevelChanged, this, &CoreWidget::onUpdateDockWidgetSettings, Qt::UniqueConnection);
    // A dock may float already (a duplicate of a floating view).
    onUpdateDockWidgetSettings();
}

void CoreWidget::restoreState(QSettings&, QSettings&) {}

void CoreWidget::selectByName(const QString&, const QString&) {}

void CoreWidget::coreStateChanged(const QString& in_cCore, int in_nState)
{
    if (!m_pCoreBox)
        return;
    // State and name are read before the update, which can change both. A changed name goes to
    // setCoreName alone; the state hook runs only when the same core stays shown and its state
    // differs.
    const int nOldState = m_pCoreBox->currentCoreState();
    const QString cOldName = m_pCoreBox->currentCoreName();
    m_pCoreBox->updateCoreState(in_cCore, in_nState);
    const QString cName = m_pCoreBox->currentCoreName();
    if (cName != cOldName)
        setCoreName(cName);
    else if (in_cCore == cName && in_nState != nOldState)
        currentCoreStateChanged(in_nState);
}

void CoreWidget::setConnected(bool in_bConnected)
{
    m_bConnected = in_bConnected;
    if (!in_bConnected && m_pCoreBox) {
        m_pCoreBox->setCoreList(QStringList());
        syncLastItem();
    }
}

void CoreWidget::kitChanged(const std::string&) {}

QVBoxLayout* CoreWidget::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    if (in_pDuplicateOf && in_pDuplicateOf->m_pCoreBox) {
        // A duplicate inherits the flags except the default mark: flags 3 become 1, and 7 become
        // 5.
        m_nFlags = in_pDuplicateOf->m_nFlags & ~DefaultViewFlag;
        m_pCoreBox = new CoreBox(*in_pDuplicateOf->m_pCoreBox);
        m_cPinnedCore = in_pDuplicateOf->m_cPinnedCore;
    } else {
        m_nFlags = in_cRow.flags | DefaultViewFlag;
        m_pCoreBox = new CoreBox(m_pServices, false);
    }
    // Taken before createTitleBar connects the selector, so the first selection has an index to be
    // compared with.
    m_nLastItem = m_pCoreBox->currentIndex();
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    m_pStrip = new QWidget(this);
    m_pStrip->setStyleSheet(QStringLiteral("image: url(:/morvanth/debugger/res/down.png);"
                                           "background-image: url(:/morvanth/debugger/res/background.png);"
                                           "image-position: right"));
    m_pStrip->setMinimumHeight(8);
    m_pStrip->setMaximumHeight(8);
    pLayout->addWidget(m_pStrip);
    m_pTitleBar = createTitleBar();
    pLayout->addWidget(m_pTitleBar);
    // The bar is hidden rather than left out, so the selector keeps working for views without a
    // title bar.
    m_pTitleBar->setVisible(m_nFlags & TitleBarFlag);
    setWindowTitle(in_cRow.title);
    setObjectName(in_cRow.id);
    return pLayout;
}

QWidget* CoreWidget::createTitleBar()
{
    auto* pBar = new Utils::StyledBar(this);
    auto* pLayout = new QHBoxLayout(pBar);
    pLayout->setContentsMargins(4, 0, 4, 0);
    pLayout->setSpacing(4);
    // Adding the selector to the bar's layout makes the bar its parent, and thereby its owner.
    pLayout->addWidget(m_pCoreBox);
    auto* pSpacer = new QWidget(pBar);
    pSpacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    pLayout->addWidget(pSpacer);
    pLayout->addWidget(new Utils::StyledSeparator(pBar));
    auto* pSplit = new QToolButton(pBar);
    pSplit->setIcon(Utils::Icons::SPLIT_HORIZONTAL_TOOLBAR.icon());
    pSplit->setToolTip(tr("Split"));
    pSplit->setObjectName(QStringLiteral("splitButton"));
    pLayout->addWidget(pSplit);
    connect(m_pCoreBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CoreWidget::onSelectCore);
    connect(pSplit, &QToolButton::clicked, this, &CoreWidget::onAddWidget);
    return pBar;
}

void CoreWidget::setCurrentCore(const QString& in_cCore)
{
    if (!m_pCoreBox)
        return;
    // What was shown has to be read before the selector learns the new current core. A view
    // following "a" switches to "b"; one pinned to "a" stays there; one with neither a shown core
    // nor a pin takes the new core.
    bool bFollows = false;
    const QString cShown = coreName(bFollows);
    m_pCoreBox->setCurrentCore(in_cCore);
    if ((bFollows && in_cCore != cShown) || cShown.isEmpty())
        setCoreName(in_cCore);
}

void CoreWidget::snapshotData(const QString&) {}

bool CoreWidget::updateData(QObject*, bool, bool)
{
    return true;
}

void CoreWidget::saveState(QSettings&, QSettings&) {}

void CoreWidget::setCoreName(const QString& in_cCore)
{
    if (m_pCoreBox && m_pCoreBox->isCurrentEntrySelected())
        m_cPinnedCore.clear();
    else
        m_cPinnedCore = in_cCore;
    // The window title is unchanged, but passing it again rebuilds the dock title for the new pin.
    setTitle(windowTitle());
}

void CoreWidget::coreListUpdated(const QStringList& in_cCores)
{
    if (!m_pCoreBox)
        return;
    const QString cOldName = m_pCoreBox->currentCoreName();
    m_pCoreBox->setCoreList(in_cCores);
    if (!m_cPinnedCore.isEmpty()) {
        // Signals are blocked so that reselecting the pin does not run onSelectCore halfway; the
        // name is compared once, after the selection has settled.
        const QSignalBlocker cBlocker(m_pCoreBox);
        m_pCoreBox->setCurrentText(m_cPinnedCore);
    }
    syncLastItem();
    const QString cName = m_pCoreBox->currentCoreName();
    if (cName != cOldName)
        setCoreName(cName);
    // The state is passed on even when the name stayed the same, so a subclass can get setCoreName
    // and then this hook from one update; -1 is not passed on.
    const int nState = m_pCoreBox->currentCoreState();
    if (nState != -1)
        currentCoreStateChanged(nState);
}

void CoreWidget::currentCoreStateChanged(int) {}

QString CoreWidget::selectedCore() const
{
    return m_pCoreBox ? m_pCoreBox->currentCoreName() : QString();
}

// Not a pure getter: a non-empty name rewrites m_cPinnedCore. When a pinned core yields no name,
// the stored pin is returned and kept.
QString CoreWidget::coreName(bool& out_bFollowsCurrent)
{
    out_bFollowsCurrent = false;
    const QString cName = m_pCoreBox ? m_pCoreBox->currentCoreName(&out_bFollowsCurrent) : QString();
    if (!cName.isEmpty()) {
        m_cPinnedCore = out_bFollowsCurrent ? QString() : cName;
        return cName;
    }
    return out_bFollowsCurrent ? cName : m_cPinnedCore;
}

// Both outputs are cleared before the lookup, so old values of the caller cannot satisfy the final
// test. On the early return they are left untouched.
bool CoreWidget::coreDebug(CORE_DEBUG** out_pApi, void** out_pHandle, const std::string& in_cCore)
{
    const std::string cCore = in_cCore.empty() ? selectedCore().toStdString() : in_cCore;
    if (cCore.empty() || !m_pServices)
        return false;
    *out_pApi = nullptr;
    *out_pHandle = nullptr;
    return m_pServices->getCoreDebug(cCore, out_pApi, out_pHandle) && *out_pApi && *out_pHandle;
}

QAction* CoreWidget::addMenuAction(QObject* in_pOwner, const QString& in_cText, const QVariant& in_cData)
{
    return insertMenuAction(in_pOwner, nullptr, in_cText, in_cData);
}

QAction* CoreWidget::insertMenuAction(QObject* in_pOwner, QAction* in_pBefore, const QString& in_cText,
                                      const QVariant& in_cData)
{
    auto* pAction = new QAction(in_cText, in_pOwner);
    pAction->setData(in_cData);
    // A null in_pBefore appends. The widget does not own the action, in_pOwner does; without a
    // content widget the action is created but attached nowhere.
    if (m_pContentWidget)
        m_pContentWidget->insertAction(in_pBefore, pAction);
    return pAction;
}

void CoreWidget::setContextHelpId(const QString& in_cId)
{
    m_pContext->setContextHelp(Core::HelpItem(in_cId));
}

void CoreWidget::setTitle(const QString& in_cTitle)
{
    setWindowTitle(in_cTitle);
    // The core is added to the dock title only. With "Watch", a separator ":" and pinned core "c1"
    // the dock reads "Watch: c1", while windowTitle() stays "Watch" and can be passed in again
    // without the suffix piling up.
    QString cDockTitle = in_cTitle;
    bool bFollows = false;
    const QString cCore = m_pCoreBox ? m_pCoreBox->currentCoreName(&bFollows) : QString();
    if (!cCore.isEmpty() && !bFollows && m_pServices)
        cDockTitle += m_pServices->scopeSeparator() + QLatin1Char(' ') + cCore;
    if (QWidget* pParent = parentWidget())
        pParent->setWindowTitle(cDockTitle);
}

void CoreWidget::setPinnedCore(const QString& in_cCore)
{
    m_cPinnedCore = in_cCore;
    if (m_pCoreBox)
        m_pCoreBox->selectCore(in_cCore);
    setTitle(windowTitle());
}

void CoreWidget::resetCore()
{
    if (!m_pCoreBox)
        return;
    m_pCoreBox->setCurrentIndex(0);
    // The index signal is emitted only on a change, hence the direct call. If the signal already
    // did the work, this call finds equal names and just refreshes the title.
    onSelectCore(0);
}

void CoreWidget::setFlag(int in_nBits, bool in_bOn)
{
    if (in_bOn)
        m_nFlags |= in_nBits;
    else
        m_nFlags &= ~in_nBits;
}

void CoreWidget::onUpdateDockWidgetSettings()
{
    auto* pDock = qobject_cast<QDockWidget*>(parentWidget());
    if (pDock && m_pStrip)
        m_pStrip->setVisible(!pDock->isFloating());
}

void CoreWidget::onAddWidget()
{
    emit addDuplicateCoreWidget(this);
}

void CoreWidget::onSelectCore(int in_nItem)
{
    if (!m_pCoreBox)
        return;
    const QString cOld = m_pCoreBox->coreName(m_nLastItem);
    const QString cNew = m_pCoreBox->coreName(in_nItem);
    // Moving from pinned "a" to the following entry while "a" is current shows the same core, so
    // no reload is needed, only a dock title without the suffix.
    if (cOld == cNew) {
        setTitle(windowTitle());
        return;
    }
    m_nLastItem = in_nItem;
    setCoreName(cNew);
}

void CoreWidget::syncLastItem()
{
    // onSelectCore reads the old name at this index; after a refill, a stale index could name a
    // different core. Callers make sure the selector exists.
    m_nLastItem = m_pCoreBox->currentIndex();
}

} // namespace Morvanth::Debugger
