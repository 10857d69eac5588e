/*
 * Turns a table of action descriptions into registered commands. Each row yields one action, owned
 * by the given parent, which is registered in the context, given its command settings and stored
 * in the caller's array.
 */
#include "vrn/plugin/ActionDescriptor.h"

#include "coreplugin/ActionManager.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>

namespace Morvanth::Vrn::Plugin {

namespace {

// A null text gives an empty string, so a row may leave texts out.
QString translated(const char* in_pText)
{
    return in_pText ? QObject::tr(in_pText) : QString();
}

QAction* createAction(const ActionDescriptor& in_cRow, QObject* in_pParent, const QIcon* in_pIcons)
{
    auto* pAction = new QAction(in_pParent);
    // An index of -1 means no icon; the icon array is not touched for such a row.
    if (in_cRow.iconIndex != -1)
        pAction->setIcon(in_pIcons[in_cRow.iconIndex]);
    pAction->setText(translated(in_cRow.text));
    pAction->setToolTip(translated(in_cRow.toolTip));
    return pAction;
}

} // namespace

void registerActions(const Core::Context& in_cContext, QObject* in_pParent, const ActionDescriptor* in_pRows,
                     std::size_t in_nCount, const QIcon* in_pIcons, QAction** in_pActions)
{
    for (std::size_t i = 0; i < in_nCount; ++i) {
        const ActionDescriptor& cRow = in_pRows[i];
        const QKeySequence cKeys(QString::fromLatin1(cRow.shortcut), QKeySequence::NativeText);
        QAction* pAction = createAction(cRow, in_pParent, in_pIcons);
        Core::Command* pCommand = Core::ActionManager::registerAction(pAction, Core::Id(cRow.id), in_cContext);
        pCommand->setDescription(translated(cRow.description));
        pCommand->setAttribute(Core::Command::CommandAttribute(cRow.attributes));
        pCommand->setDefaultKeySequence(cKeys);
        pCommand->augmentActionWithShortcutToolTip(pAction);
        // The slot comes from the row's actionIndex, not its position: a first row with index 5
        // fills slot 5. The array must reach the highest index used, and slots no row names keep
        // their value.
        in_pActions[cRow.actionIndex] = pAction;
    }
}

} // namespace Morvanth::Vrn::Plugin
