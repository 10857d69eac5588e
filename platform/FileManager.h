#pragma once

#include <QString>

namespace Platform {

// Shows a file or folder in the desktop's file manager; false when the path does not exist or no file manager
// could be started.
// Windows starts "explorer.exe" with the file selected.
// Linux opens the folder that holds the file (the folder itself for a folder) with "xdg-open", started directly
// (no shell) with the path as its only argument, so that no character of the path is interpreted.
bool showInFileManager(const QString& in_cPath);

} // namespace Platform
