#pragma once

#include <QFlags>
#include <QStringList>

namespace Core {

namespace Internal {
class MessageOutputPane;
}

// Writes to the General Messages pane. The messages are also kept here, one entry per write, in order,
// so that they can be read back; this works without a main window too. Pane and list keep the newest
// maximumLines() lines: the oldest lines go first. Used on the GUI thread.
class MessageManager
{
public:
    enum PrintToOutputPaneFlag { NoModeSwitch = 0, ModeSwitch = 1, WithFocus = 2, EnsureSizeHint = 4, Silent = 256, Flash = 512 };
    Q_DECLARE_FLAGS(PrintToOutputPaneFlags, PrintToOutputPaneFlag)

    // The flags say how the pane is brought to the user's attention (see IOutputPane::showPage);
    // Silent never shows it.
    static void write(const QString& in_cText, PrintToOutputPaneFlags in_nFlags = NoModeSwitch);
    static QStringList messages();
    static int maximumLines();
    // Shows the General Messages pane as the flags ask, writing nothing.
    static void showOutputPane(PrintToOutputPaneFlags in_nFlags);

private:
    friend class Internal::MessageOutputPane;

    static void setPane(Internal::MessageOutputPane* in_pPane);
    static void clear();
};

} // namespace Core

Q_DECLARE_OPERATORS_FOR_FLAGS(Core::MessageManager::PrintToOutputPaneFlags)
