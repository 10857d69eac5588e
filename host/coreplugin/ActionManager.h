#pragma once

#include "coreplugin/ActionContainer.h"
#include "coreplugin/Command.h"
#include "coreplugin/Context.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/Id.h"

#include <QHash>
#include <QObject>

class QAction;

namespace Core {

// Registry of the IDE's commands and menus. Created on first use; the main window owns it.
class ActionManager : public QObject
{
    Q_OBJECT

public:
    static ActionManager* instance();

    // Registers the action under the command id in the context. Registering more actions under one id
    // (for other contexts) gives the same command.
    static Command* registerAction(QAction* in_pAction, Id in_cId, const Context& in_cContext = Context(Constants::C_GLOBAL));
    // Takes the action off the command; a command left without actions is deleted, and its menu items go.
    static void unregisterAction(QAction* in_pAction, Id in_cId);
    static Command* command(Id in_cId);
    // Returns the existing container when the id is taken.
    static ActionContainer* createMenu(Id in_cId);
    static ActionContainer* createMenuBar(Id in_cId);
    static ActionContainer* actionContainer(Id in_cId);

private:
    friend class ICore;

    ActionManager();
    void updateAdditionalContexts(const Context& in_cRemove, const Context& in_cAdd);

    ~ActionManager() override;

    QHash<Id, Command*> m_cCommands;
    QHash<Id, ActionContainer*> m_cContainers;
    Context m_cActiveContext;
    Context m_cAdditional;
};

} // namespace Core
