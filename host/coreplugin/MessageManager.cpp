#include "coreplugin/MessageManager.h"

#include "coreplugin/internal/MessageOutputPane.h"

#include <QPointer>

namespace Core {

namespace {

QStringList g_cMessages;
QPointer<Internal::MessageOutputPane> g_pPane;

} // namespace

void MessageManager::write(const QString& in_cText, PrintToOutputPaneFlags in_nFlags)
{
    g_cMessages.append(in_cText);
    if (!g_pPane)
        return;
    g_pPane->appendText(in_cText);
    if (!(in_nFlags & Silent) && in_nFlags != NoModeSwitch)
        g_pPane->showPage(int(in_nFlags));
}

void MessageManager::showOutputPane(PrintToOutputPaneFlags in_nFlags)
{
    if (g_pPane && !(in_nFlags & Silent) && in_nFlags != NoModeSwitch)
        g_pPane->showPage(int(in_nFlags));
}

QStringList MessageManager::messages()
{
    return g_cMessages;
}

void MessageManager::setPane(Internal::MessageOutputPane* in_pPane)
{
    g_pPane = in_pPane;
}

void MessageManager::clear()
{
    g_cMessages.clear();
}

} // namespace Core
