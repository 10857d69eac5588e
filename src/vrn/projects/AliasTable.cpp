#include "vrn/projects/AliasTable.h"

#include "config/ElementText.h"

#include <QDir>
#include <QFileInfo>

#include <cstring>

#include <tinyxml2.h>

namespace Morvanth::Vrn::Projects {

namespace {

const char* const s_pAliasElements[] = {"aliases", nullptr};
const char* const s_pAliasAttributes[] = {"name", "path", "src", nullptr};
const QString s_cSeparator = QStringLiteral("://");
const QString s_cRoot = QStringLiteral("root");
const QString s_cWorkspaceRoot = QStringLiteral("wsroot");

class AliasDocument : public Morvanth::XML::Document
{
public:
    AliasDocument() : Document(s_pAliasElements, s_pAliasAttributes) {}
    tinyxml2::XMLError load(const QString& in_cPath) { return LoadFile(in_cPath.toUtf8().constData()); }
};

// False when QDir::cleanPath would give the path back unchanged: no empty, "." or ".." segment and no
// trailing separator.
bool needsCleaning(const QString& in_cPath)
{
    const QChar* p = in_cPath.constData();
    const int n = in_cPath.size();
    // Matches a whole segment "." or ".." that starts at i; names such as ".git" or "..a" do not
    // match. The end tests come before each look at a further character.
    const auto dotSegment = [p, n](int i) {
        return p[i] == QLatin1Char('.') &&
               (i + 1 == n || p[i + 1] == QLatin1Char('/') ||
                (p[i + 1] == QLatin1Char('.') && (i + 2 == n || p[i + 2] == QLatin1Char('/'))));
    };
    if (n > 0 && dotSegment(0))
        return true;
    for (int i = 0; i < n; ++i) {
        if (p[i] != QLatin1Char('/'))
            continue;
        // A trailing separator needs cleaning, except in "/" itself, where i is 0.
        if (i + 1 == n)
            return i > 0;
        if (p[i + 1] == QLatin1Char('/') || dotSegment(i + 1))
            return true;
    }
    return false;
}

QString cleanPath(const QString& in_cPath)
{
    return needsCleaning(in_cPath) ? QDir::cleanPath(in_cPath) : in_cPath;
}

QString html(const QString& in_cText)
{
    return in_cText.toHtmlEscaped();
}

QString text(const tinyxml2::XMLElement* in_pElement)
{
    return QString::fromStdString(Config::elementText(in_pElement));
}

bool isNamed(const tinyxml2::XMLElement* in_pElement, const char* in_pName)
{
    return in_pElement->Name() && std::strcmp(in_pElement->Name(), in_pName) == 0;
}

// The part of the path below the location when the location is the path or one of its folders.
bool below(const QString& in_cPath, const QString& in_cLocation, QString& out_cRest)
{
    // An empty location would be a prefix of every path. The checks below demand a folder
    // boundary: for location "/a/b", path "/a/b/c" leaves "c" and "/a/b" leaves an empty rest,
    // while "/a/bc" is refused.
    if (in_cLocation.isEmpty() || !in_cPath.startsWith(in_cLocation))
        return false;
    if (in_cLocation.endsWith(QLatin1Char('/')))
        out_cRest = in_cPath.mid(in_cLocation.size());
    else if (in_cPath.size() == in_cLocation.size())
        out_cRest.clear();
    else if (in_cPath.at(in_cLocation.size()) == QLatin1Char('/'))
        out_cRest = in_cPath.mid(in_cLocation.size() + 1);
    else
        return false;
    return true;
}

// Brings a path to the slash and segment form that resolvePath gives an expanded alias, so that
// aliasPath can compare the two as strings.
QString comparable(const QString& in_cPath)
{
    return QDir::cleanPath(QString(in_cPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
}

} // namespace

// The document exists from construction on and is only swapped afterwards, so clear, read and
// writeAliases use the pointer without a null check.
AliasTable::AliasTable() : m_pDocument(std::make_unique<XML::Document>()) {}

AliasTable::~AliasTable() = default;

// Each member has to be listed here; one left out would mix the state of two tables.
void AliasTable::swap(AliasTable& io_cOther) noexcept
{
    std::swap(m_cFolder, io_cOther.m_cFolder);
    std::swap(m_bFolderClean, io_cOther.m_bFolderClean);
    std::swap(m_cBaseName, io_cOther.m_cBaseName);
    std::swap(m_cWorkspaceRoot, io_cOther.m_cWorkspaceRoot);
    std::swap(m_cEntries, io_cOther.m_cEntries);
    std::swap(m_cIncludes, io_cOther.m_cIncludes);
    std::swap(m_pDocument, io_cOther.m_pDocument);
    std::swap(m_bWorkspaceRoot, io_cOther.m_bWorkspaceRoot);
}

void AliasTable::clear()
{
    m_cFolder.clear();
    m_bFolderClean = true;
    m_cBaseName.clear();
    // The empty root makes findWorkspaceRoot look for a marker file again.
    m_cWorkspaceRoot.clear();
    m_cEntries.clear();
    m_cIncludes.clear();
    m_pDocument->Clear();
    m_bWorkspaceRoot = false;
}

bool AliasTable::load(const QString& in_cPath, QString& io_cErrors)
{
    // Runs before the XML is loaded, so the folder, the "root" alias and the workspace root are
    // set even when the file turns out to be unreadable.
    const QString cRoot = start(in_cPath);
    AliasDocument cDocument;
    const tinyxml2::XMLError nResult = cDocument.load(in_cPath);
    if (nResult != tinyxml2::XML_SUCCESS) {
        io_cErrors += QStringLiteral("<b>%1</b>: %2.  Possible additional information: %3 - %4")
                          .arg(html(in_cPath), html(QString::fromStdString(XML::Document::errorText(nResult))),
                               html(QString::fromUtf8(cDocument.ErrorStr())),
                               cDocument.ErrorLineNum() > 0 ? QStringLiteral("line %1").arg(cDocument.ErrorLineNum())
                                                            : QString());
        return false;
    }
    return read(in_cPath, cRoot, cDocument.RootElement(), io_cErrors);
}

// The elements are needed during the call only: the table keeps clones and strings, no pointers
// into the caller's document.
bool AliasTable::load(const QString& in_cPath, const tinyxml2::XMLElement* in_pTop, QString& io_cErrors)
{
    const QString cRoot = start(in_cPath);
    return read(in_cPath, cRoot, in_pTop, io_cErrors);
}

QString AliasTable::start(const QString& in_cPath)
{
    const QFileInfo cInfo(in_cPath);
    m_cFolder = cInfo.absolutePath();
    // Tells resolvePath when a plain join is already clean. The folder "/" does not qualify,
    // because joining "a" to it gives "//a".
    m_bFolderClean = !needsCleaning(m_cFolder) && !m_cFolder.endsWith(QLatin1Char('/'));
    m_cBaseName = cInfo.baseName();
    // "root" first, so that the marker file may use it.
    m_cEntries[m_cFolder.size()].append({s_cRoot, m_cFolder});
    QString cRoot;
    findWorkspaceRoot(cRoot);
    return cRoot;
}

bool AliasTable::read(const QString& in_cPath, const QString& in_cRoot, const tinyxml2::XMLElement* in_pTop,
                      QString& io_cErrors)
{
    if (!in_pTop) {
        io_cErrors = QStringLiteral("Unable to open file '%1'").arg(html(in_cPath));
        return false;
    }
    // Key 0 does not match the location's length. It makes this entry the last one tried by
    // resolvePath and aliasPath, which walk from the highest key down, and the first one seen by
    // lookup.
    m_cEntries[0].append({s_cWorkspaceRoot, in_cRoot});
    resolvePending();

    m_pDocument->Clear();
    tinyxml2::XMLElement* pStored = m_pDocument->NewElement("root");
    m_pDocument->InsertEndChild(pStored);
    const Blocks cBlocks = blocks(in_pTop);
    // Inserting at the front stores the blocks in reverse; writeAliases does the same again, which
    // restores the order of the file.
    for (const tinyxml2::XMLElement* pBlock : cBlocks)
        pStored->InsertFirstChild(pBlock->DeepClone(m_pDocument.get()));

    // Files included through the marker are forgotten here, so the file's own blocks may include
    // them too.
    m_cIncludes.clear();
    return parseBlocks(cBlocks, io_cErrors);
}

// A project file has many children and few alias blocks: they are looked for once.
AliasTable::Blocks AliasTable::blocks(const tinyxml2::XMLElement* in_pElement)
{
    // The pointers belong to the caller's document and are valid only as long as it is.
    Blocks cBlocks;
    for (const tinyxml2::XMLElement* pBlock = in_pElement->FirstChildElement("aliases"); pBlock;
         pBlock = pBlock->NextSiblingElement("aliases"))
        cBlocks.push_back(pBlock);
    return cBlocks;
}

// Adds definitions without storing a copy of their blocks, so writeAliases does not write them
// out.
bool AliasTable::parse(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors)
{
    return parseBlocks(blocks(in_pElement), io_cErrors);
}

bool AliasTable::parseBlocks(const Blocks& in_cBlocks, QString& io_cErrors)
{
    // A bad entry does not stop the loop: the remaining definitions still take effect and add
    // their own messages. Children other than "alias" and "include" are ignored.
    bool bResult = true;
    for (const tinyxml2::XMLElement* pBlock : in_cBlocks) {
        for (const tinyxml2::XMLElement* pChild = pBlock->FirstChildElement(); pChild;
             pChild = pChild->NextSiblingElement()) {
            const bool bAlias = isNamed(pChild, "alias");
            if (isNamed(pChild, "include") || (bAlias && pChild->Attribute("src"))) {
                const bool bRead = readInclude(pChild, io_cErrors);
                bResult = bResult && bRead;
            } else if (bAlias && !readAlias(pChild, io_cErrors)) {
                bResult = false;
            }
        }
    }
    return bResult;
}

// False only when the included file holds a bad alias definition.
bool AliasTable::readInclude(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors)
{
    const char* pSource = in_pElement->Attribute("src");
    if (!pSource) {
        io_cErrors += message(QStringLiteral(
            "<b>&lt;include&gt;</b> is missing a <b>'src'</b> attribute within the alias table.<br/>"));
        return true;
    }
    // Comparing resolved paths recognises one file under different spellings. Relative sources,
    // nested ones included, start from the folder of the table's file, not from that of the
    // including file.
    const QString cPath = resolvePath(QString::fromUtf8(pSource));
    if (m_cIncludes.contains(cPath)) {
        io_cErrors +=
            message(QStringLiteral("<b>&lt;include&gt;</b> is recursive.  Already processing '%1'.<br/>").arg(html(cPath)));
        return true;
    }
    // Noted before the file is parsed, which stops a file that includes itself. The path stays
    // listed afterwards, so a second include of it is skipped even when the two are not nested.
    m_cIncludes.append(cPath);
    AliasDocument cDocument;
    if (cDocument.load(cPath) != tinyxml2::XML_SUCCESS) {
        io_cErrors += message(QStringLiteral("'%1' contains bad XML.<br/>").arg(html(cPath)));
        return true;
    }
    const tinyxml2::XMLElement* pTop = cDocument.RootElement();
    if (!pTop || !isNamed(pTop, "root")) {
        io_cErrors += message(
            QStringLiteral("<b>&lt;root&gt;</b> could not be found as top element in '%1'.<br/>").arg(html(cPath)));
        return true;
    }
    return parse(pTop, io_cErrors);
}

bool AliasTable::readAlias(const tinyxml2::XMLElement* in_pElement, QString& io_cErrors)
{
    const QString cText = text(in_pElement);
    const char* pName = in_pElement->Attribute("name");
    const QString cCorrupt = QStringLiteral("  Your alias table is corrupt.<br/>");
    if (!pName) {
        io_cErrors += message(QStringLiteral("<b>%1</b> is a bad alias as no name defined.").arg(html(cText))) + cCorrupt;
        return false;
    }
    const QString cName = QString::fromUtf8(pName);
    // Has to come before resolvePath, which would turn empty text into the file's own folder.
    if (cText.isEmpty()) {
        io_cErrors += message(QStringLiteral("<b>%1</b> is a bad alias as no content defined.").arg(html(cName))) + cCorrupt;
        return false;
    }
    // Expanded with the aliases known so far. Text that leads through an unknown alias is stored
    // unchanged and stays pending until that alias is set.
    setAlias(cName, resolvePath(cText));
    return true;
}

void AliasTable::setAlias(const QString& in_cName, const QString& in_cLocation)
{
    place(in_cName, in_cLocation);
    resolvePending();
}

// Keeps the rule that a location is filed under its length. With an equal length the entry is
// overwritten where it stands; otherwise the old one is dropped and the new one goes to the front
// of its group. Changing "lib" from "/a/lib" to "/opt/lib" thus moves it from group 6 to group 8.
void AliasTable::place(const QString& in_cName, const QString& in_cLocation)
{
    const int nKey = in_cLocation.size();
    // find is used because operator[] would create an empty group for a missing key.
    auto it = m_cEntries.find(nKey);
    if (it != m_cEntries.end())
        for (Alias& cAlias : *it)
            if (cAlias.name == in_cName) {
                cAlias.location = in_cLocation;
                return;
            }
    removeFirst(in_cName);
    m_cEntries[nKey].prepend({in_cName, in_cLocation});
}

bool AliasTable::removeFirst(const QString& in_cName)
{
    for (auto it = m_cEntries.begin(); it != m_cEntries.end(); ++it)
        for (int i = 0; i < it->size(); ++i)
            if (it->at(i).name == in_cName) {
                it->removeAt(i);
                // Empty groups are erased so that an empty map means a table without aliases,
                // which merge relies on. The iterator is invalid afterwards, hence the immediate
                // return.
                if (it->isEmpty())
                    m_cEntries.erase(it);
                return true;
            }
    return false;
}

void AliasTable::resolvePending()
{
    // Each round turns one entry into a location, so the loop ends.
    QString cName;
    QString cResolved;
    while (takeResolvable(cName, cResolved)) {
        // The entry was removed from its old group and is filed again by the length of its new
        // location, since the old key counted the characters of the alias form.
        auto cGroup = m_cEntries.find(cResolved.size());
        bool bReplaced = false;
        if (cGroup != m_cEntries.end())
            for (Alias& cAlias : *cGroup)
                if (!bReplaced && cAlias.name == cName) {
                    cAlias.location = cResolved;
                    bReplaced = true;
                }
        if (!bReplaced)
            m_cEntries[cResolved.size()].prepend({cName, cResolved});
    }
}

bool AliasTable::takeResolvable(QString& out_cName, QString& out_cLocation)
{
    for (auto it = m_cEntries.begin(); it != m_cEntries.end(); ++it)
        for (int i = 0; i < it->size(); ++i) {
            if (!it->at(i).location.contains(s_cSeparator))
                continue;
            out_cLocation = resolvePath(it->at(i).location);
            if (out_cLocation.contains(s_cSeparator))
                continue;
            // The name has to be copied before removeAt destroys the entry.
            out_cName = it->at(i).name;
            it->removeAt(i);
            if (it->isEmpty())
                m_cEntries.erase(it);
            return true;
        }
    return false;
}

// Searches from the shortest location up. An entry with an empty location ends the search of its
// group only, so a later group may still supply the name. An unknown name gives a null string.
QString AliasTable::lookup(const QString& in_cName) const
{
    for (const QList<Alias>& cGroup : m_cEntries)
        for (const Alias& cAlias : cGroup)
            if (cAlias.name == in_cName) {
                if (!cAlias.location.isEmpty())
                    return cAlias.location;
                break;
            }
    return QString();
}

// Other entries go behind the table's own, which therefore win among locations of equal length.
// Names are not compared: "root" and other names may occur twice afterwards, with different
// locations.
void AliasTable::merge(const AliasTable& in_cOther)
{
    if (m_cEntries.isEmpty()) {
        m_cEntries = in_cOther.m_cEntries;
        return;
    }
    for (auto it = in_cOther.m_cEntries.cbegin(); it != in_cOther.m_cEntries.cend(); ++it)
        m_cEntries[it.key()].append(it.value());
}

void AliasTable::pairs(Pairs& out_cPairs) const
{
    out_cPairs.clear();
    for (const QList<Alias>& cGroup : m_cEntries)
        for (const Alias& cAlias : cGroup)
            out_cPairs.emplace_back(cAlias.name.toStdString(), cAlias.location.toStdString());
}

QString AliasTable::resolvePath(const QString& in_cPath)
{
    // The workspace root is determined on first use, which may read the marker file and add
    // aliases; this is why the method is not const.
    if (m_cWorkspaceRoot.isEmpty()) {
        QString cRoot;
        findWorkspaceRoot(cRoot);
    }
    QString cPath = QString(in_cPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
    bool bExpanded = false;
    // Without a separator no alias can lead the path.
    const bool bAliased = hasSeparator(cPath);
    for (auto it = m_cEntries.cend(); bAliased && it != m_cEntries.cbegin() && !bExpanded;) {
        --it;
        for (const Alias& cAlias : *it)
            if (cPath.startsWith(cAlias.name) && cPath.midRef(cAlias.name.size()).startsWith(s_cSeparator)) {
                cPath = cAlias.location + QLatin1Char('/') + cPath.mid(cAlias.name.size() + s_cSeparator.size());
                bExpanded = true;
                break;
            }
    }
    // Relative paths start from the file's folder: in "/p/app", "../lib" is joined to
    // "/p/app/../lib" and cleaned to "/p/lib". A colon marks a path as already rooted or as an
    // alias form nobody expanded, and unless it begins with ".." it is not joined.
    if (cPath.startsWith(QLatin1String("..")) ||
        (!cPath.startsWith(QLatin1Char('/')) && !cPath.contains(QLatin1Char(':')))) {
        QString cJoined;
        cJoined.reserve(m_cFolder.size() + 1 + cPath.size());
        cJoined.append(m_cFolder).append(QLatin1Char('/')).append(cPath);
        // A clean folder and a clean relative path join into a clean path.
        return m_bFolderClean && !cPath.isEmpty() && !needsCleaning(cPath) ? cJoined : cleanPath(cJoined);
    }
    // Cleaning handles a rest that climbs out of the location, as in "/opt/lib/../x". A path still
    // holding "://" is exempt, because cleanPath would merge its two slashes and destroy the
    // separator.
    if (bExpanded && !cPath.contains(s_cSeparator))
        return cleanPath(cPath);
    return cPath;
}

QString AliasTable::aliasPath(const QString& in_cPath, bool in_bRelativeOnly)
{
    if (in_cPath.contains(s_cSeparator))
        return in_cPath;
    // A table of no file has no folder to be relative to: the path stays absolute.
    const QString cRelative = m_cFolder.isEmpty() ? QDir::cleanPath(QDir().absoluteFilePath(in_cPath))
                                                  : QDir(m_cFolder).relativeFilePath(in_cPath);
    if (in_bRelativeOnly)
        return cRelative;
    const QString cWanted = comparable(in_cPath);
    // Walking down from the longest location picks the most specific alias that contains the path.
    for (auto it = m_cEntries.cend(); it != m_cEntries.cbegin();) {
        --it;
        for (const Alias& cAlias : *it) {
            QString cRest;
            if (cAlias.location.contains(s_cSeparator) || !below(in_cPath, cAlias.location, cRest))
                continue;
            if (cAlias.name == s_cRoot && cAlias.location == m_cFolder)
                return cRest.isEmpty() ? cRelative : cRest;
            // A name defined twice (after a merge) resolves through one of its locations only.
            const QString cForm = cAlias.name + s_cSeparator + cRest;
            if (resolvePath(cForm) == cWanted)
                return cForm;
        }
    }
    return cRelative;
}

bool AliasTable::findWorkspaceRoot(QString& out_cRoot)
{
    if (m_cWorkspaceRoot.isEmpty()) {
        m_bWorkspaceRoot = false;
        // Must be set before readMarker: that calls resolvePath, which would come back here and
        // recurse while the root is empty.
        m_cWorkspaceRoot = m_cFolder;
        // Without a file there is no marker to look for.
        if (!m_cFolder.isEmpty())
            readMarker();
    }
    out_cRoot = m_cWorkspaceRoot;
    return m_bWorkspaceRoot;
}

void AliasTable::readMarker()
{
    const QString cMarker = m_cFolder + QLatin1Char('/') + m_cBaseName + QStringLiteral(".wsroot");
    AliasDocument cDocument;
    // A marker that is absent or unreadable is no error; the file's folder then remains the
    // workspace root.
    if (!QFileInfo::exists(cMarker) || cDocument.load(cMarker) != tinyxml2::XML_SUCCESS)
        return;
    tinyxml2::XMLElement* pTop = cDocument.RootElement();
    if (!pTop || !isNamed(pTop, "aliases"))
        return;
    for (tinyxml2::XMLElement* pAlias = pTop->FirstChildElement("alias"); pAlias;
         pAlias = pAlias->NextSiblingElement("alias")) {
        const char* pName = pAlias->Attribute("name");
        if (!pName || s_cWorkspaceRoot != QLatin1String(pName))
            continue;
        const QString cRoot = text(pAlias).isEmpty() ? QString() : resolvePath(text(pAlias));
        // Empty text or an alias that cannot be expanded leaves the folder as the root. For a file
        // in "/w/p", the text ".." moves the root to "/w".
        if (!cRoot.isEmpty() && !cRoot.contains(s_cSeparator)) {
            m_cWorkspaceRoot = QDir::cleanPath(cRoot);
            m_bWorkspaceRoot = true;
        }
        // Frees the element, so the loop must end here rather than ask it for its next sibling.
        cDocument.DeleteNode(pAlias);
        break;
    }
    // Problems in the marker's alias blocks are neither reported nor counted as a failed load.
    QString cDiscarded;
    parse(pTop, cDiscarded);
}

// A root that is not empty, set before a load, keeps the marker from being read. Set afterwards,
// it does not touch the "wsroot" entry that read has already made.
void AliasTable::setWorkspaceRoot(const QString& in_cRoot, bool in_bFromMarker)
{
    m_cWorkspaceRoot = in_cRoot;
    m_bWorkspaceRoot = in_bFromMarker;
}

// Writes the blocks as the file had them, with unresolved text and without the contents of
// included files. They land in front of the parent's other children, as clones owned by the target
// document.
void AliasTable::writeAliases(tinyxml2::XMLDocument& in_cTarget, tinyxml2::XMLElement* in_pParent) const
{
    const tinyxml2::XMLElement* pStored = m_pDocument->RootElement();
    if (!pStored)
        return;
    for (const tinyxml2::XMLElement* pBlock = pStored->FirstChildElement("aliases"); pBlock;
         pBlock = pBlock->NextSiblingElement("aliases"))
        in_pParent->InsertFirstChild(pBlock->DeepClone(&in_cTarget));
}

// Reports each pending entry instead of stopping at the first one; the cause is an alias that is
// unknown or defined in a circle.
bool AliasTable::checkLocations(QString& io_cErrors) const
{
    bool bResult = true;
    for (const QList<Alias>& cGroup : m_cEntries)
        for (const Alias& cAlias : cGroup)
            if (cAlias.location.contains(s_cSeparator)) {
                io_cErrors += message(QStringLiteral("The path <b>'%1'</b> in alias <b>'%2'</b> cannot be resolved "
                                                     "to a location.<br/>")
                                          .arg(html(cAlias.location), html(cAlias.name)));
                bResult = false;
            }
    return bResult;
}

// Escapes the base name only. The text is inserted as markup, so callers pass the values in it
// through html first.
QString AliasTable::message(const QString& in_cText) const
{
    return html(m_cBaseName) + QStringLiteral(": ") + in_cText;
}

} // namespace Morvanth::Vrn::Projects
