#pragma once

#include <QDir>
#include <QStringList>

namespace Platform {

// Names of the entries directly in a folder, without "." and "..", hidden and system entries, in the order the
// system lists them. in_eKinds selects QDir::Files and/or QDir::Dirs; the name filters apply to files only
// and ignore letter case (as Windows wildcards do); empty filters match every name.
// Windows: hidden and system entries carry those attributes; the file system lists names in order.
// Linux: hidden entries are the names starting with '.'; there are no system files, and device files, pipes,
// sockets and broken links are left out in their place. A Linux folder has no order of its own, so names are
// sorted ignoring letter case, the order Windows' file system gives.
QStringList listFolderEntries(const QString& in_cFolder, const QStringList& in_cNameFilters,
                              QDir::Filters in_eKinds);

} // namespace Platform
