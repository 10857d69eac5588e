#pragma once

#include <QString>

class QWidget;

namespace Core {

// File actions the IDE offers on any file.
class FileUtils
{
public:
    // Shows the file in the desktop's file manager; tells the user when that fails.
    static void showInGraphicalShell(QWidget* in_pParent, const QString& in_cPath);
    // The text of the action that does so.
    static QString msgGraphicalShellAction();
};

} // namespace Core
