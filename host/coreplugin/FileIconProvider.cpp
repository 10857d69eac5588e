/*
 * Finds a file's icon through static caches, asking the desktop once per suffix and once for
 * folders.
 */
#include "coreplugin/FileIconProvider.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QHash>

namespace Core {
namespace FileIconProvider {

QIcon icon(const QFileInfo& in_cInfo)
{
    static QFileIconProvider s_cProvider;
    static QHash<QString, QIcon> s_cBySuffix;
    static QIcon s_cFolder = s_cProvider.icon(QFileIconProvider::Folder);
    if (in_cInfo.isDir())
        return s_cFolder;
    const QString cSuffix = in_cInfo.suffix();
    auto it = s_cBySuffix.find(cSuffix);
    // The first file with a suffix sets the icon for later ones; files without a suffix share the
    // plain file icon.
    if (it == s_cBySuffix.end())
        it = s_cBySuffix.insert(cSuffix, cSuffix.isEmpty() ? s_cProvider.icon(QFileIconProvider::File)
                                                           : s_cProvider.icon(in_cInfo));
    return *it;
}

} // namespace FileIconProvider
} // namespace Core
