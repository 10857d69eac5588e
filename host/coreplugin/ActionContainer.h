#pragma once

#include "coreplugin/Context.h"
#include "coreplugin/Id.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QVector>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace Core {

class Command;

// A menu or menu bar of the action manager whose items are kept in named groups. Every container starts
// with the groups "QtCreator.Group.Default.One", ".Two" and ".Three"; groups appended later follow them.
// Items go to the end of their group; without a group they go to "QtCreator.Group.Default.Two".
class ActionContainer : public QObject
{
    Q_OBJECT

public:
    ~ActionContainer() override;

    Id id() const;
    QMenu* menu() const;
    QMenuBar* menuBar() const;
    void appendGroup(Id in_cGroup);
    void addAction(Command* in_pCommand, Id in_cGroup = Id());
    void addMenu(ActionContainer* in_pMenu, Id in_cGroup = Id());
    // Registers a separator as a command in the context and adds it to the group.
    Command* addSeparator(const Context& in_cContext, Id in_cGroup = Id(), QAction** in_pSeparator = nullptr);

private:
    friend class ActionManager;

    struct Group
    {
        Id id;
        QList<QPointer<QAction>> actions;
    };

    ActionContainer(Id in_cId, QWidget* in_pWidget, QObject* in_pParent);
    void insertAction(Id in_cGroup, QAction* in_pAction);
    int groupIndex(Id in_cGroup);
    QAction* firstActionAfter(int in_nGroup) const;

    Id m_cId;
    QPointer<QWidget> m_pWidget;
    QVector<Group> m_cGroups;
};

} // namespace Core
