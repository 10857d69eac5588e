/*
 * Keeps the registered modes, the current one and the mode bar's actions, and pushes them to the
 * mode widget when one is set. Modes and actions may come before the widget: setModeWidget hands
 * over what has gathered. The mode list is kept sorted by falling priority, which removeMode
 * relies on when it picks a successor. A change of mode goes out as currentModeChanged, after the
 * state and the widget have been updated.
 */
#include "coreplugin/ModeManager.h"

#include "coreplugin/IMode.h"
#include "coreplugin/internal/ModeWidget.h"

#include <QAction>

#include <algorithm>

namespace Core {

namespace {

ModeManager* g_pInstance = nullptr;

} // namespace

ModeManager::ModeManager()
{
    // Lets an Id travel as an argument of queued signals.
    qRegisterMetaType<Core::Id>();
}

ModeManager::~ModeManager() = default;

ModeManager* ModeManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new ModeManager;
    return g_pInstance;
}

void ModeManager::activateMode(Id in_cId)
{
    ModeManager* pManager = instance();
    // An id that no mode has leaves the current mode as it is.
    for (IMode* pMode : qAsConst(pManager->m_cModes)) {
        if (pMode->id() == in_cId) {
            pManager->setCurrent(pMode);
            return;
        }
    }
}

IMode* ModeManager::currentMode()
{
    return instance()->m_pCurrent;
}

Id ModeManager::currentModeId()
{
    IMode* pMode = currentMode();
    return pMode ? pMode->id() : Id();
}

void ModeManager::addAction(QAction* in_pAction, int in_nPriority)
{
    addActions({in_pAction}, in_nPriority);
}

// The buttons are made once for the whole list.
void ModeManager::addActions(const QList<QAction*>& in_cActions, int in_nPriority)
{
    ModeManager* pManager = instance();
    bool bAdded = false;
    for (QAction* pAction : in_cActions) {
        if (pAction) {
            pManager->insertAction(pAction, in_nPriority);
            bAdded = true;
        }
    }
    if (bAdded)
        pManager->updateActions();
}

void ModeManager::insertAction(QAction* in_pAction, int in_nPriority)
{
    // Stops at the first entry of equal or lower priority, so a new action stands before its
    // equals: 50 added to 90, 50, 10 goes to index 1.
    int nIndex = 0;
    while (nIndex < m_cActions.size() && m_cActions[nIndex].priority > in_nPriority)
        ++nIndex;
    m_cActions.insert(nIndex, ModeAction{in_pAction, in_nPriority});
}

void ModeManager::swapAction(QAction* in_pOld, QAction* in_pReplacement)
{
    if (!in_pOld || !in_pReplacement)
        return;
    ModeManager* pManager = instance();
    for (ModeAction& rcEntry : pManager->m_cActions) {
        if (rcEntry.action == in_pOld) {
            rcEntry.action = in_pReplacement;
            pManager->updateActions();
            return;
        }
    }
}

QList<QAction*> ModeManager::actions()
{
    QList<QAction*> cActions;
    for (const ModeAction& rcEntry : qAsConst(instance()->m_cActions)) {
        if (rcEntry.action)
            cActions.append(rcEntry.action);
    }
    return cActions;
}

void ModeManager::updateActions()
{
    if (m_pWidget)
        m_pWidget->setActions(actions());
}

void ModeManager::addMode(IMode* in_pMode)
{
    m_cModes.append(in_pMode);
    updateModes();
}

// A mode that goes while it is current hands over to the mode of the highest priority.
void ModeManager::removeMode(IMode* in_pMode)
{
    // Tests the pointer instead of calling instance(), which would create a manager just to leave
    // it.
    if (!g_pInstance)
        return;
    g_pInstance->m_cModes.removeAll(in_pMode);
    if (g_pInstance->m_pCurrent != in_pMode) {
        g_pInstance->updateModes();
        return;
    }
    g_pInstance->m_pCurrent = g_pInstance->m_cModes.isEmpty() ? nullptr : g_pInstance->m_cModes.first();
    g_pInstance->updateModes();
    // The id can still be read because the destructor of IMode makes its call before the members
    // go.
    emit g_pInstance->currentModeChanged(g_pInstance->currentModeId(), in_pMode->id());
}

void ModeManager::updateModes()
{
    // Stable, so modes of equal priority keep their order across repeated sorting.
    std::stable_sort(m_cModes.begin(), m_cModes.end(),
                     [](const IMode* in_pA, const IMode* in_pB) { return in_pA->priority() > in_pB->priority(); });
    if (m_pWidget)
        m_pWidget->refresh(m_cModes, m_pCurrent);
}

void ModeManager::setModeWidget(Internal::ModeWidget* in_pWidget)
{
    m_pWidget = in_pWidget;
    updateModes();
    updateActions();
}

void ModeManager::setCurrent(IMode* in_pMode)
{
    if (in_pMode == m_pCurrent)
        return;
    const Id cOld = m_pCurrent ? m_pCurrent->id() : Id();
    // Set before the signal, so that a slot asking for currentMode gets the new one.
    m_pCurrent = in_pMode;
    updateModes();
    emit currentModeChanged(in_pMode->id(), cOld);
}

} // namespace Core
