/*
 * Lets one proxy action stand for several registered actions, of which the active context selects
 * at most one. Adding, removing or destroying an action and changing the context lead to
 * updateCurrent, which picks the current action and listens to its changes; onActionChanged then
 * copies its state to the proxy. Triggering runs the other way, from the proxy to the current
 * action. Registered actions are held through guarded pointers and are not deleted here.
 */
#include "coreplugin/Command.h"

#include <QAction>

#include <algorithm>

namespace Core {

Command::Command(Id in_cId, const Context& in_cActiveContext, QObject* in_pParent)
    : QObject(in_pParent), m_cId(in_cId), m_pProxy(new QAction(this)), m_cActiveContext(in_cActiveContext)
{
    connect(m_pProxy, &QAction::triggered, this, &Command::onProxyTriggered);
}

Id Command::id() const
{
    return m_cId;
}

QAction* Command::action() const
{
    return m_pProxy;
}

void Command::setDefaultKeySequence(const QKeySequence& in_cKeySequence)
{
    m_pProxy->setShortcut(in_cKeySequence);
}

QKeySequence Command::keySequence() const
{
    return m_pProxy->shortcut();
}

void Command::setDescription(const QString& in_cDescription)
{
    m_cDescription = in_cDescription;
}

QString Command::description() const
{
    return m_cDescription;
}

void Command::setAttribute(CommandAttribute in_nAttribute)
{
    m_nAttributes |= in_nAttribute;
    // Applied at once, since the attributes decide what is copied to the proxy and whether it is
    // shown.
    onActionChanged();
}

bool Command::hasAttribute(CommandAttribute in_nAttribute) const
{
    // CA_Hide and CA_UpdateIcon together are 1 | 4 = 5; 5 & 4 is set, while 5 & 2, for
    // CA_UpdateText, is 0.
    return (m_nAttributes & in_nAttribute) != 0;
}

void Command::augmentActionWithShortcutToolTip(QAction* in_pAction) const
{
    const QKeySequence cKeys = keySequence();
    if (cKeys.isEmpty())
        return;
    in_pAction->setToolTip(
        QStringLiteral("%1 (%2)").arg(in_pAction->toolTip(), cKeys.toString(QKeySequence::NativeText)));
}

void Command::addAction(QAction* in_pAction, const Context& in_cContext)
{
    for (const auto& cEntry : qAsConst(m_cActions)) {
        if (cEntry.second == in_pAction)
            return;
    }
    // The first action gives the proxy its look. Later actions change text or icon only with
    // CA_UpdateText or CA_UpdateIcon.
    if (m_cActions.isEmpty()) {
        m_pProxy->setSeparator(in_pAction->isSeparator());
        m_pProxy->setText(in_pAction->text());
        m_pProxy->setToolTip(in_pAction->toolTip());
        m_pProxy->setIcon(in_pAction->icon());
    }
    m_cActions.append(qMakePair(in_cContext, QPointer<QAction>(in_pAction)));
    connect(in_pAction, &QObject::destroyed, this, &Command::onActionDestroyed);
    updateCurrent();
}

bool Command::removeAction(QAction* in_pAction)
{
    disconnect(in_pAction, &QObject::destroyed, this, &Command::onActionDestroyed);
    m_cActions.erase(std::remove_if(m_cActions.begin(), m_cActions.end(),
                                    [in_pAction](const QPair<Context, QPointer<QAction>>& in_cEntry) {
                                        // Entries whose action has died are dropped too, so they
                                        // cannot keep the command from counting as empty.
                                        return !in_cEntry.second || in_cEntry.second == in_pAction;
                                    }),
                     m_cActions.end());
    updateCurrent();
    return m_cActions.isEmpty();
}

void Command::setCurrentContext(const Context& in_cContext)
{
    m_cActiveContext = in_cContext;
    updateCurrent();
}

// The current action is the first registered one whose context is active.
void Command::updateCurrent()
{
    QAction* pNext = nullptr;
    for (const auto& cEntry : qAsConst(m_cActions)) {
        if (cEntry.second && cEntry.first.intersects(m_cActiveContext)) {
            pNext = cEntry.second;
            break;
        }
    }
    // Connections are touched only when the action changes; connecting on every call would pile up
    // duplicates and run the slot several times per change.
    if (pNext != m_pCurrent) {
        if (m_pCurrent)
            disconnect(m_pCurrent, &QAction::changed, this, &Command::onActionChanged);
        m_pCurrent = pNext;
        if (m_pCurrent)
            connect(m_pCurrent, &QAction::changed, this, &Command::onActionChanged);
    }
    onActionChanged();
}

void Command::onActionChanged()
{
    if (!m_pCurrent) {
        m_pProxy->setEnabled(false);
        m_pProxy->setVisible(!hasAttribute(CA_Hide));
        return;
    }
    m_pProxy->setEnabled(m_pCurrent->isEnabled());
    // With CA_Hide an action that is visible but disabled hides the proxy; without it the proxy
    // stays and is greyed out.
    m_pProxy->setVisible(m_pCurrent->isVisible() && (m_pCurrent->isEnabled() || !hasAttribute(CA_Hide)));
    // Checkable is set before checked, because a check state has a meaning only on a checkable
    // action.
    m_pProxy->setCheckable(m_pCurrent->isCheckable());
    m_pProxy->setChecked(m_pCurrent->isChecked());
    if (hasAttribute(CA_UpdateText)) {
        m_pProxy->setText(m_pCurrent->text());
        m_pProxy->setToolTip(m_pCurrent->toolTip());
    }
    if (hasAttribute(CA_UpdateIcon))
        m_pProxy->setIcon(m_pCurrent->icon());
}

void Command::onProxyTriggered()
{
    // Clicking a checkable proxy toggles the proxy first. trigger() then toggles the current
    // action, whose changed signal brings the two back in line.
    if (m_pCurrent)
        m_pCurrent->trigger();
}

void Command::onActionDestroyed()
{
    // QObject clears its guarded pointers before it emits destroyed, so the dying action is found
    // as a null entry.
    m_cActions.erase(std::remove_if(m_cActions.begin(), m_cActions.end(),
                                    [](const QPair<Context, QPointer<QAction>>& in_cEntry) { return !in_cEntry.second; }),
                     m_cActions.end());
    updateCurrent();
}

} // namespace Core
