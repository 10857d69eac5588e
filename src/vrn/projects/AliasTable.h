#pragma once

#include "common/Document.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tinyxml2 {
class XMLDocument;
class XMLElement;
} // namespace tinyxml2

namespace Morvanth::Vrn::Projects {

// The aliases of a project or workspace file: "name://rest" paths turned into locations and back. Entries are
// grouped by the length of their location (the built-in "wsroot" under 0), so the longest location is tried
// first when a path is put into alias form. Besides the file's own alias blocks and the alias files they
// include, a table holds "root" (the file's folder) and "wsroot" (the workspace root, which a marker file
// "<base name>.wsroot" beside the file may move). Messages are rich text appended to the caller's text.
class AliasTable
{
public:
    struct Alias
    {
        QString name;
        QString location;
    };
    using Pairs = std::vector<std::pair<std::string, std::string>>;

    AliasTable();
    ~AliasTable();
    AliasTable(const AliasTable&) = delete;
    AliasTable& operator=(const AliasTable&) = delete;
    void swap(AliasTable& io_cOther) noexcept;

    void clear();
    bool load(const QString& in_cPath, QString& io_cErrors);
    // As load, with the file's top element already parsed by the caller.
    bool load(const QString& in_cPath, const tinyxml2::XMLElement* in_pTop, QString& io_cErrors);
    bool parse(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors);
    void setAlias(const QString& in_cName, const QString& in_cLocation);
    QString lookup(const QString& in_cName) const;
    void merge(const AliasTable& in_cOther);
    void pairs(Pairs& out_cPairs) const;
    QString resolvePath(const QString& in_cPath);
    // True for a path holding an alias separator ("name://..."); the look-up for ':' comes first, it is cheap.
    static bool hasSeparator(const QString& in_cPath)
    {
        return in_cPath.contains(QLatin1Char(':')) && in_cPath.contains(QLatin1String("://"));
    }
    // The stored form of a path; it resolves in this table to the same file.
    QString aliasPath(const QString& in_cPath, bool in_bRelativeOnly);
    bool findWorkspaceRoot(QString& out_cRoot);
    bool hasWorkspaceRoot() const { return m_bWorkspaceRoot; }
    void setWorkspaceRoot(const QString& in_cRoot, bool in_bFromMarker);
    void writeAliases(tinyxml2::XMLDocument& in_cTarget, tinyxml2::XMLElement* in_pParent) const;
    bool checkLocations(QString& io_cErrors) const;


private:
    using Blocks = std::vector<const tinyxml2::XMLElement*>;

    static Blocks blocks(const tinyxml2::XMLElement* in_pElement);
    bool parseBlocks(const Blocks& in_cBlocks, QString& io_cErrors);
    QString start(const QString& in_cPath);
    bool read(const QString& in_cPath, const QString& in_cRoot, const tinyxml2::XMLElement* in_pTop,
              QString& io_cErrors);
    bool readInclude(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors);
    bool readAlias(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors);
    void readMarker();
    void place(const QString& in_cName, const QString& in_cLocation);
    bool removeFirst(const QString& in_cName);
    // Aliases defined through another alias become locations once that alias is known.
    void resolvePending();
    // Removes the first entry whose alias form now resolves to a location.
    bool takeResolvable(QString& out_cName, QString& out_cLocation);
    QString message(const QString& in_cText) const;

    QString m_cFolder;
    bool m_bFolderClean = true; // as QDir::cleanPath leaves it, with no trailing separator
    QString m_cBaseName;
    QString m_cWorkspaceRoot;
    QMap<int, QList<Alias>> m_cEntries;
    QStringList m_cIncludes;
    std::unique_ptr<Morvanth::XML::Document> m_pDocument;
    bool m_bWorkspaceRoot = false;
};

} // namespace Morvanth::Vrn::Projects
