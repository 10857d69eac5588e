#include "config/KitFiles.h"

#include "platform/ProgramName.h"

#include <QDir>

namespace Morvanth::Config {

namespace {
std::vector<std::string> listEntries(const std::string& in_cFolder, const QStringList& in_cFilters,
                                     QDir::Filters in_nFilters)
{
    std::vector<std::string> paths;
    const QDir dir(QString::fromStdString(in_cFolder));
    const QStringList names = dir.entryList(in_cFilters, in_nFilters, QDir::Name | QDir::IgnoreCase);
    paths.reserve(names.size());
    for (const QString& name : names)
        paths.push_back(joinPath(in_cFolder, name.toStdString()));
    return paths;
}
} // namespace

std::string joinPath(const std::string& in_cFolder, const std::string& in_cName)
{
    if (!in_cFolder.empty() && in_cFolder.back() == '/')
        return in_cFolder + in_cName;
    return in_cFolder + '/' + in_cName;
}

std::vector<std::string> listDescriptionFiles(const std::string& in_cFolder)
{
    return listEntries(in_cFolder, {QStringLiteral("*.xml")}, QDir::Files);
}

std::vector<std::string> listSubFolders(const std::string& in_cFolder)
{
    return listEntries(in_cFolder, {}, QDir::Dirs | QDir::NoDotAndDotDot);
}

std::string mergeDumpPath(const std::string& in_cFolder)
{
    return joinPath(in_cFolder, Platform::programBaseName().toStdString() + ".merge.chk");
}

} // namespace Morvanth::Config
