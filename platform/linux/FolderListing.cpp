#include "platform/FolderListing.h"

#include <QFile>
#include <QRegExp>

#include <algorithm>
#include <memory>
#include <optional>

#include <dirent.h>
#include <sys/stat.h>

namespace Platform {

namespace {

struct DirCloser
{
    void operator()(DIR* in_pDir) const { closedir(in_pDir); }
};

// The entry's kind with links followed; 0 for anything that is neither a file nor a folder.
QDir::Filters entryKind(const std::string& in_cFolder, const dirent64& in_cEntry)
{
    if (in_cEntry.d_type == DT_REG)
        return QDir::Files;
    if (in_cEntry.d_type == DT_DIR)
        return QDir::Dirs;
    if (in_cEntry.d_type != DT_LNK && in_cEntry.d_type != DT_UNKNOWN)
        return QDir::Filters();
    struct stat64 cStat;
    if (stat64((in_cFolder + '/' + in_cEntry.d_name).c_str(), &cStat) != 0)
        return QDir::Filters();
    if (S_ISREG(cStat.st_mode))
        return QDir::Files;
    return S_ISDIR(cStat.st_mode) ? QDir::Dirs : QDir::Filters();
}

// A name filter: "*" and a plain ending ("*.xml") is compared as an ending, anything else as a wildcard
// pattern. Endings need no QRegExp, whose shared engine cache would otherwise be met by every listing thread.
struct NameFilter
{
    QString ending;
    std::optional<QRegExp> wildcard;

    explicit NameFilter(const QString& in_cFilter) : ending(in_cFilter.mid(1))
    {
        const bool plainEnding = in_cFilter.startsWith(QLatin1Char('*'))
                                 && std::none_of(ending.begin(), ending.end(), [](QChar in_cChar) {
                                        return QStringLiteral("*?[]").contains(in_cChar);
                                    });
        if (!plainEnding)
            wildcard.emplace(in_cFilter, Qt::CaseInsensitive, QRegExp::Wildcard);
    }

    bool matches(const QString& in_cName)
    {
        return wildcard ? wildcard->exactMatch(in_cName) : in_cName.endsWith(ending, Qt::CaseInsensitive);
    }
};

std::vector<NameFilter> wildcards(const QStringList& in_cNameFilters)
{
    std::vector<NameFilter> cPatterns;
    for (const QString& cFilter : in_cNameFilters)
        cPatterns.emplace_back(cFilter);
    return cPatterns;
}

bool matches(std::vector<NameFilter>& in_cPatterns, const QString& in_cName)
{
    if (in_cPatterns.empty())
        return true;
    return std::any_of(in_cPatterns.begin(), in_cPatterns.end(),
                       [&in_cName](NameFilter& in_cPattern) { return in_cPattern.matches(in_cName); });
}

} // namespace

// The 64-bit calls also in a 32-bit program: large inode numbers and directory offsets fail the narrow ones.
QStringList listFolderEntries(const QString& in_cFolder, const QStringList& in_cNameFilters,
                              QDir::Filters in_eKinds)
{
    const std::string cFolder = in_cFolder.isEmpty() ? std::string(".") : QFile::encodeName(in_cFolder).toStdString();
    const std::unique_ptr<DIR, DirCloser> pDir(opendir(cFolder.c_str()));
    if (!pDir)
        return QStringList();
    std::vector<NameFilter> cPatterns = wildcards(in_cNameFilters);
    std::vector<std::pair<QString, QString>> cEntries; // lower-case name, name
    while (const dirent64* pEntry = readdir64(pDir.get())) {
        if (pEntry->d_name[0] == '.')
            continue;
        const QDir::Filters eKind = entryKind(cFolder, *pEntry) & in_eKinds;
        if (!eKind)
            continue;
        QString cName = QFile::decodeName(pEntry->d_name);
        if (eKind == QDir::Files && !matches(cPatterns, cName))
            continue;
        cEntries.emplace_back(cName.toLower(), std::move(cName));
    }
    std::sort(cEntries.begin(), cEntries.end());
    QStringList cNames;
    cNames.reserve(int(cEntries.size()));
    for (auto& cEntry : cEntries)
        cNames.append(std::move(cEntry.second));
    return cNames;
}

} // namespace Platform
