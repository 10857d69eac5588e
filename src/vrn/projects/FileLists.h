#pragma once

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace Morvanth::Vrn::Projects {

class AliasTable;

// The file lists of a project element and its folders, read as plain data: no project, window or message
// pane is touched, so that the lists of several projects can be read on worker threads.
class FileLists
{
public:
    // Reads the "path" attributes and the "file" and "files" elements; paths resolve through the table.
    void read(const tinyxml2::XMLElement* in_pProject, AliasTable& io_cAliases);
    // A "path" text split at ';', each part resolved through the table, in native form.
    static QStringList splitPaths(const QString& in_cText, AliasTable& io_cAliases);
    // A ".props" or ".override" file.
    static bool isPropertyFile(const QString& in_cPath);

    // The last "path" attribute read, split at ';'; pathsRead is false when there was none.
    QStringList paths;
    bool pathsRead = false;
    QStringList files;
    QStringList ignoredFiles;
    QStringList hiddenFiles;
    QStringList filePatterns;
    QStringList recursivePatterns;
    // (path as written, path in its long form) of each entry whose case differs.
    QList<QPair<QString, QString>> wrongCase;
    bool networkFiles = false;
    // The property files among files, in their order.
    QStringList propertyFiles;
    // The "folder", "configurations" and "targets" elements met, in document order (a folder before what
    // it holds), so that the rest of the project element can be read without walking its files again.
    std::vector<const tinyxml2::XMLElement*> sections;

private:
    void readElement(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases);
    void readFile(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases);
    void readFiles(const tinyxml2::XMLElement* in_pElement, AliasTable& io_cAliases);
    QString resolve(const QString& in_cPath, AliasTable& io_cAliases);

    // files as a set while the lists are read.
    QSet<QString> m_cRead;
};

} // namespace Morvanth::Vrn::Projects
