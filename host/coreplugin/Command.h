#pragma once

#include "coreplugin/Context.h"
#include "coreplugin/Id.h"

#include <QKeySequence>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVector>

class QAction;

namespace Core {

// A command of the action manager. Its action, which menus and the main window show, stands for the
// registered action of the active context: it triggers that action and follows its enabled, visible and
// checked state. Without an active registered action it is disabled; with CA_Hide it is also hidden while
// disabled. Of two commands with the same key sequence, the enabled one gets the key.
class Command : public QObject
{
    Q_OBJECT

public:
    enum CommandAttribute { CA_Hide = 1, CA_UpdateText = 2, CA_UpdateIcon = 4, CA_NonConfigurable = 8 };

    Id id() const;
    QAction* action() const;
    void setDefaultKeySequence(const QKeySequence& in_cKeySequence);
    QKeySequence keySequence() const;
    void setDescription(const QString& in_cDescription);
    QString description() const;
    // Adds the attribute bits to those already set.
    void setAttribute(CommandAttribute in_nAttribute);
    bool hasAttribute(CommandAttribute in_nAttribute) const;
    // Appends the command's key sequence to the action's tool tip; without a key sequence nothing changes.
    void augmentActionWithShortcutToolTip(QAction* in_pAction) const;

private slots:
    void onProxyTriggered();
    void onActionChanged();
    void onActionDestroyed();

private:
    friend class ActionManager;

    Command(Id in_cId, const Context& in_cActiveContext, QObject* in_pParent);
    void addAction(QAction* in_pAction, const Context& in_cContext);
    // True when no action is left.
    bool removeAction(QAction* in_pAction);
    void updateCurrent();
    void setCurrentContext(const Context& in_cContext);

    Id m_cId;
    QAction* m_pProxy;
    QString m_cDescription;
    int m_nAttributes = 0;
    Context m_cActiveContext;
    QVector<QPair<Context, QPointer<QAction>>> m_cActions;
    QPointer<QAction> m_pCurrent;
};

} // namespace Core
