/*
 * Keeps the items of a menu or menu bar in ordered groups and mirrors that order in the widget.
 * Commands, submenus and separators end up in insertAction, which records the action in its group
 * and then places it before the first shown action of a later group. The order of the group list
 * therefore decides where a new item lands, not the order in which items are added.
 */
#include "coreplugin/ActionContainer.h"

#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace Core {

ActionContainer::ActionContainer(Id in_cId, QWidget* in_pWidget, QObject* in_pParent)
    : QObject(in_pParent), m_cId(in_cId), m_pWidget(in_pWidget)
{
    appendGroup(Constants::G_DEFAULT_ONE);
    appendGroup(Constants::G_DEFAULT_TWO);
    appendGroup(Constants::G_DEFAULT_THREE);
}

// Menus belong to their container; a menu bar belongs to the window that shows it.
ActionContainer::~ActionContainer()
{
    if (m_pWidget && !m_pWidget->parent())
        delete m_pWidget;
}

Id ActionContainer::id() const
{
    return m_cId;
}

QMenu* ActionContainer::menu() const
{
    return qobject_cast<QMenu*>(m_pWidget);
}

QMenuBar* ActionContainer::menuBar() const
{
    return qobject_cast<QMenuBar*>(m_pWidget);
}

void ActionContainer::appendGroup(Id in_cGroup)
{
    for (const Group& cGroup : qAsConst(m_cGroups)) {
        if (cGroup.id == in_cGroup)
            return;
    }
    m_cGroups.append(Group{in_cGroup, {}});
}

void ActionContainer::addAction(Command* in_pCommand, Id in_cGroup)
{
    if (in_pCommand)
        insertAction(in_cGroup, in_pCommand->action());
}

void ActionContainer::addMenu(ActionContainer* in_pMenu, Id in_cGroup)
{
    // A container around a menu bar gives null from menu() and is ignored; only menus can be
    // nested.
    if (in_pMenu && in_pMenu->menu())
        insertAction(in_cGroup, in_pMenu->menu()->menuAction());
}

Command* ActionContainer::addSeparator(const Context& in_cContext, Id in_cGroup, QAction** in_pSeparator)
{
    // The counter is shared by the containers, so each separator is registered under an id of its
    // own.
    static int s_nSeparators = 0;
    auto* pSeparator = new QAction(this);
    pSeparator->setSeparator(true);
    Command* pCommand =
        ActionManager::registerAction(pSeparator, Id(Constants::SEPARATOR).withSuffix(++s_nSeparators), in_cContext);
    addAction(pCommand, in_cGroup);
    // The caller gets the command's proxy, which is what the menu shows, not the separator created
    // above.
    if (in_pSeparator)
        *in_pSeparator = pCommand->action();
    return pCommand;
}

void ActionContainer::insertAction(Id in_cGroup, QAction* in_pAction)
{
    if (!m_pWidget)
        return;
    const int nGroup = groupIndex(in_cGroup.isValid() ? in_cGroup : Id(Constants::G_DEFAULT_TWO));
    m_cGroups[nGroup].actions.append(in_pAction);
    // With groups One [a], Two [] and Three [c], an item for Two goes before c. If no later group
    // shows anything, the anchor is null and the item is appended.
    m_pWidget->insertAction(firstActionAfter(nGroup), in_pAction);
}

// An unknown group is appended, so that its items still show.
int ActionContainer::groupIndex(Id in_cGroup)
{
    for (int i = 0; i < m_cGroups.size(); ++i) {
        if (m_cGroups[i].id == in_cGroup)
            return i;
    }
    qWarning("ActionContainer %s has no group %s; appending it", m_cId.name().constData(), in_cGroup.name().constData());
    appendGroup(in_cGroup);
    return m_cGroups.size() - 1;
}

QAction* ActionContainer::firstActionAfter(int in_nGroup) const
{
    const QList<QAction*> cShown = m_pWidget->actions();
    for (int i = in_nGroup + 1; i < m_cGroups.size(); ++i) {
        for (const QPointer<QAction>& pAction : m_cGroups[i].actions) {
            // An action deleted with its command reads as null here. One no longer in the widget
            // cannot serve as an anchor either.
            if (pAction && cShown.contains(pAction))
                return pAction;
        }
    }
    return nullptr;
}

} // namespace Core
