#include "platform/FolderListing.h"

namespace Platform {

QStringList listFolderEntries(const QString& in_cFolder, const QStringList& in_cNameFilters,
                              QDir::Filters in_eKinds)
{
    QDir::Filters eFilters = in_eKinds | QDir::NoDotAndDotDot;
    if (in_eKinds & QDir::Dirs)
        eFilters |= QDir::AllDirs;
    return QDir(in_cFolder).entryList(in_cNameFilters, eFilters, QDir::Name | QDir::IgnoreCase);
}

} // namespace Platform
