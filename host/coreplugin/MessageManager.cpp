/*
 * Keeps written messages in a list bounded by lines and passes them on to the pane when there is
 * one. write stores first, so a message sent before a pane is set can still be read through
 * messages.
 */
#include "coreplugin/MessageManager.h"

#include "coreplugin/internal/MessageOutputPane.h"

#include <QPointer>

namespace Core {

namespace {

const int g_nMaximumLines = 100000;

QStringList g_cMessages;
int g_nLines = 0;
QPointer<Internal::MessageOutputPane> g_pPane;

// Counts an empty text as one line, and "a\n" as two.
int lineCount(const QString& in_cText)
{
    return int(in_cText.count(QLatin1Char('\n'))) + 1;
}

// Drops the oldest lines beyond the bound: whole messages, and the leading lines of the oldest one kept.
void dropOldestLines()
{
    while (g_nLines > g_nMaximumLines) {
        const int nExcess = g_nLines - g_nMaximumLines;
        QString& cOldest = g_cMessages.first();
        const int nLines = lineCount(cOldest);
        if (nLines <= nExcess) {
            g_cMessages.removeFirst();
            g_nLines -= nLines;
            continue;
        }
        // The message has more lines than the excess, so each search finds a newline: for an
        // excess of 2, "a\nb\nc" gives nEnd 1, then 3, and "c" is left.
        int nEnd = -1;
        for (int i = 0; i < nExcess; ++i)
            nEnd = cOldest.indexOf(QLatin1Char('\n'), nEnd + 1);
        cOldest.remove(0, nEnd + 1);
        g_nLines -= nExcess;
    }
}

} // namespace

void MessageManager::write(const QString& in_cText, PrintToOutputPaneFlags in_nFlags)
{
    g_cMessages.append(in_cText);
    g_nLines += lineCount(in_cText);
    dropOldestLines();
    if (!g_pPane)
        return;
    g_pPane->appendText(in_cText);
    // NoModeSwitch is 0 and has no bit to test, so it is compared as a whole.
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

int MessageManager::maximumLines()
{
    return g_nMaximumLines;
}

void MessageManager::setPane(Internal::MessageOutputPane* in_pPane)
{
    g_pPane = in_pPane;
}

void MessageManager::clear()
{
    g_cMessages.clear();
    g_nLines = 0;
}

} // namespace Core
