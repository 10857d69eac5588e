#include "coreplugin/HelpManager.h"

#include "coreplugin/ICore.h"

#include <QDir>
#include <QFileInfo>

namespace Core {

namespace {

const char g_cKey[] = "Help/RegisteredDocumentation";

} // namespace

void HelpManager::registerDocumentation(const QStringList& in_cFiles)
{
    QStringList cRegistered = registeredDocumentation();
    const int nBefore = cRegistered.size();
    for (const QString& cFile : in_cFiles) {
        const QString cPath = QDir::cleanPath(QFileInfo(cFile).absoluteFilePath());
        if (!cRegistered.contains(cPath))
            cRegistered.append(cPath);
    }
    if (cRegistered.size() == nBefore)
        return;
    QSettings* pSettings = ICore::settings();
    pSettings->setValue(QLatin1String(g_cKey), cRegistered);
    pSettings->sync();
}

QStringList HelpManager::registeredDocumentation()
{
    return ICore::settings()->value(QLatin1String(g_cKey)).toStringList();
}

} // namespace Core
