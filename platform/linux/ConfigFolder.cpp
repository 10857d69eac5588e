/*
 * The override is read at every call, and neither folder is created or checked for existence.
 */
#include "platform/ConfigFolder.h"

#include <QStandardPaths>

namespace Platform {

QString configFolder()
{
    const QString cFolder = qEnvironmentVariable("ZELK_IDE_CONFIG_DIR");
    if (!cFolder.isEmpty())
        return cFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
}

} // namespace Platform
