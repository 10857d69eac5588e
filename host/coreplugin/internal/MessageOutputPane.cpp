/*
 * Shows the messages kept so far in a text pane, then registers the pane with MessageManager.
 */
#include "coreplugin/internal/MessageOutputPane.h"

#include "coreplugin/MessageManager.h"

namespace Core {
namespace Internal {

MessageOutputPane::MessageOutputPane(QObject* in_pParent)
    : TextOutputPane(tr("General Messages"), in_pParent)
{
    // The limit is set first, so that it already holds while the kept messages are appended.
    setMaximumLines(MessageManager::maximumLines());
    for (const QString& cMessage : MessageManager::messages())
        appendText(cMessage);
    MessageManager::setPane(this);
}

void MessageOutputPane::clearContents()
{
    TextOutputPane::clearContents();
    MessageManager::clear();
}

} // namespace Internal
} // namespace Core
