/*
 * Asks the platform layer to show a path and falls back to a warning box in native path notation
 * when that reports failure.
 */
#include "coreplugin/FileUtils.h"

#include "platform/FileManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QMessageBox>

namespace Core {

void FileUtils::showInGraphicalShell(QWidget* in_pParent, const QString& in_cPath)
{
    // True means the file manager took the request, so nothing more is shown.
    if (Platform::showInFileManager(in_cPath))
        return;
    QMessageBox::warning(in_pParent, QCoreApplication::translate("Core::FileUtils", "Launching a file browser failed"),
                         QCoreApplication::translate("Core::FileUtils", "Could not show %1 in a file manager.")
                             .arg(QDir::toNativeSeparators(in_cPath)));
}

QString FileUtils::msgGraphicalShellAction()
{
    return QCoreApplication::translate("Core::FileUtils", "Show in File Manager");
}

} // namespace Core
