#pragma once

#include <QString>

namespace Platform {

// The IDE's configuration folder, where the plug-in keeps its own files (device database, crash dumps).
// Windows: the application's standard configuration folder (QStandardPaths::ConfigLocation), which is the
// IDE's own there.
// Linux: ConfigLocation is ~/.config, shared by every program, so the IDE's folder is taken as the IDE host
// takes it: the environment variable ZELK_IDE_CONFIG_DIR when it is set and not empty, else
// QStandardPaths::AppConfigLocation of the running program (~/.config/Zelk/ide for the IDE).
QString configFolder();

} // namespace Platform
