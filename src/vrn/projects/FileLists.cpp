/*
 * Reads the file entries of a project's XML into lists of listed, ignored, hidden and property
 * files, plus search patterns. The read method walks the elements recursively, with folders nested
 * to any depth, and resolves file paths through the alias table on the way. A set mirrors the file
 * list during the walk to make duplicate checks quick, so the two must be changed together.
 * Property files are picked out once the walk is over, when later entries can no longer drop a
 * file.
 */
#include "vrn/projects/FileLists.h"

#include "vrn/projects/AliasTable.h"

#include "platform/LongPath.h"

#include <QDir>

#include <tinyxml2.h>

#include <cstring>

namespace Morvanth::Vrn::Projects {

namespace {

bool isYes(const char* in_pText)
{
    return QString::fromUtf8(in_pText).compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0;
}

} // namespace

void FileLists::read(const tinyxml2::XMLElement* in_pProject, AliasTable& io_cAliases)
{
    int nChildren = 0;
    for (auto pChild = in_pProject->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement())
        ++nChildren;
    files.reserve(files.size() + nChildren);
    // Seeding the set with files already present keeps a further read from listing them twice.
    m_cRead = QSet<QString>(files.cbegin(), files.cend());
    m_cRead.reserve(files.size() + nChildren);
    readElement(in_pProject, io_cAliases);
    m_cRead.clear();
    for (const QString& cFile : qAsConst(files))
        if (isPropertyFile(cFile))
            propertyFiles.append(cFile);
}

bool FileLists::isPropertyFile(const QString& in_cPath)
{
    // Both endings finish in s or e, so most other paths are rejected by one character before the
    // full comparison.
    if (in_cPath.isEmpty() || (in_cPath.back() != QLatin1Char('s') && in_cPath.back() != QLatin1Char('e')))
        return false;
    return in_cPath.endsWith(QLatin1String(".props")) || in_cPath.endsWith(QLatin1String(".override"));
}

QStringList FileLists::splitPaths(const QString& in_cText, AliasTable& io_cAliases)
{
    QStringList cPaths;
    for (const QString& cPart : in_cText.split(';', Qt::SkipEmptyParts))
        cPaths.append(QDir::toNativeSeparators(io_cAliases.resolvePath(cPart)));
    return cPaths;
}

void FileLists::readElement(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases)
{
    if (const char* pPath = in_pElement->Attribute("path")) {
        // Each path attribute replaces the earlier list, so the last one in document order
        // remains.
        paths = splitPaths(QString::fromUtf8(pPath), io_cAliases);
        pathsRead = true;
    }
    for (auto pChild = in_pElement->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        const char* pName = pChild->Name();
        if (std::strcmp(pName, "file") == 0) {
            readFile(pChild, io_cAliases);
        } else if (std::strcmp(pName, "folder") == 0) {
            // These are pointers into the XML document, which has to outlive their use.
            sections.push_back(pChild);
            readElement(pChild, io_cAliases);
        } else if (std::strcmp(pName, "files") == 0) {
            readFiles(pChild, io_cAliases);
        } else if (std::strcmp(pName, "configurations") == 0 || std::strcmp(pName, "targets") == 0) {
            sections.push_back(pChild);
        }
    }
}

// Notes a path whose long name differs from the spelling in the project, but still returns the
// project's spelling.
QString FileLists::resolve(const QString& in_cPath, AliasTable& io_cAliases)
{
    const QString cPath = io_cAliases.resolvePath(in_cPath);
    const QString cLong = Platform::longPathName(cPath);
    if (cLong != cPath)
        wrongCase.append({cPath, cLong});
    return cPath;
}

void FileLists::readFile(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases)
{
    // The attributes looked at, found in one walk (the first of a name counts).
    const char* pPathText = nullptr;
    const char* pVisible = nullptr;
    const char* pIgnore = nullptr;
    for (auto pAttribute = in_pElement->FirstAttribute(); pAttribute; pAttribute = pAttribute->Next()) {
        const char* pName = pAttribute->Name();
        const char** ppValue = std::strcmp(pName, "path") == 0      ? &pPathText
                               : std::strcmp(pName, "visible") == 0 ? &pVisible
                               : std::strcmp(pName, "ignore") == 0  ? &pIgnore
                                                                    : nullptr;
        if (ppValue && !*ppValue)
            *ppValue = pAttribute->Value();
    }
    QString cPath = QString::fromUtf8(pPathText);
    // A hidden entry is recorded as written, before aliases are resolved, and goes into no other
    // list.
    if (pVisible && !isYes(pVisible)) {
        if (!hiddenFiles.contains(cPath))
            hiddenFiles.append(cPath);
        return;
    }
    if (AliasTable::hasSeparator(cPath))
        networkFiles = true;
    cPath = resolve(cPath, io_cAliases);
    if (!pIgnore || !isYes(pIgnore)) {
        const int nRead = m_cRead.size();
        m_cRead.insert(cPath);
        // A grown set means the path is new. The last entry for a path decides: listed, ignored
        // and listed again, it leaves the ignored list and goes to the end of files.
        if (m_cRead.size() != nRead) {
            ignoredFiles.removeAll(cPath);
            files.append(cPath);
        }
    } else if (!ignoredFiles.contains(cPath)) {
        if (m_cRead.remove(cPath))
            files.removeAll(cPath);
        ignoredFiles.append(cPath);
    }
}

void FileLists::readFiles(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases)
{
    QString cPath = QString::fromUtf8(in_pElement->Attribute("path"));
    if (cPath.contains(QLatin1String("://")))
        networkFiles = true;
    cPath = resolve(cPath, io_cAliases);
    const char* pSubfolders = in_pElement->Attribute("subfolders");
    (pSubfolders && isYes(pSubfolders) ? recursivePatterns : filePatterns).append(cPath);
}

} // namespace Morvanth::Vrn::Projects
