/*
 * Maps ids to commands and to menu containers, both created on demand as children of the single
 * manager. Registering an action finds or creates its command and passes the action on. A context
 * change rebuilds the active set and hands it to each command, which then picks the action it
 * stands for. New commands start with the current active set, so they need not wait for the next
 * change.
 */
#include "coreplugin/ActionManager.h"

#include "coreplugin/ICore.h"

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace Core {

namespace {

ActionManager* g_pInstance = nullptr;

} // namespace

ActionManager::ActionManager() : m_cActiveContext(Constants::C_GLOBAL)
{
}

ActionManager::~ActionManager()
{
    g_pInstance = nullptr;
}

ActionManager* ActionManager::instance()
{
    if (!g_pInstance)
        g_pInstance = new ActionManager;
    return g_pInstance;
}

Command* ActionManager::registerAction(QAction* in_pAction, Id in_cId, const Context& in_cContext)
{
    ActionManager* pManager = instance();
    // The lookup inserts a null entry for a new id, so assigning through the reference also
    // registers the command.
    Command*& pCommand = pManager->m_cCommands[in_cId];
    if (!pCommand) {
        pCommand = new Command(in_cId, pManager->m_cActiveContext, pManager);
        // Known to the window, the command's key sequence works also when no menu shows it.
        if (QMainWindow* pWindow = ICore::mainWindow())
            pWindow->addAction(pCommand->action());
    }
    pCommand->addAction(in_pAction, in_cContext);
    return pCommand;
}

void ActionManager::unregisterAction(QAction* in_pAction, Id in_cId)
{
    ActionManager* pManager = instance();
    Command* pCommand = pManager->m_cCommands.value(in_cId);
    // While other actions remain, the command stays registered and keeps its menu items.
    if (!pCommand || !pCommand->removeAction(in_pAction))
        return;
    pManager->m_cCommands.remove(in_cId);
    delete pCommand;
}

Command* ActionManager::command(Id in_cId)
{
    return instance()->m_cCommands.value(in_cId);
}

void ActionManager::updateAdditionalContexts(const Context& in_cRemove, const Context& in_cAdd)
{
    Context cAdditional;
    for (const Id& cId : m_cAdditional)
        if (!in_cRemove.contains(cId))
            cAdditional.add(cId);
    // Removing comes before adding, so an id in both arguments stays active: {A, B} with A removed
    // and {A, C} added becomes {B, A, C}.
    cAdditional.add(in_cAdd);
    m_cAdditional = cAdditional;
    m_cActiveContext = Context(Constants::C_GLOBAL);
    m_cActiveContext.add(m_cAdditional);
    for (Command* pCommand : qAsConst(m_cCommands))
        pCommand->setCurrentContext(m_cActiveContext);
}

ActionContainer* ActionManager::createMenu(Id in_cId)
{
    ActionManager* pManager = instance();
    // Menus and menu bars share this table, so an id taken by one kind is returned as it is by the
    // other.
    ActionContainer*& pContainer = pManager->m_cContainers[in_cId];
    if (!pContainer)
        pContainer = new ActionContainer(in_cId, new QMenu, pManager);
    return pContainer;
}

ActionContainer* ActionManager::createMenuBar(Id in_cId)
{
    ActionManager* pManager = instance();
    ActionContainer*& pContainer = pManager->m_cContainers[in_cId];
    if (!pContainer)
        pContainer = new ActionContainer(in_cId, new QMenuBar, pManager);
    return pContainer;
}

ActionContainer* ActionManager::actionContainer(Id in_cId)
{
    return instance()->m_cContainers.value(in_cId);
}

} // namespace Core
