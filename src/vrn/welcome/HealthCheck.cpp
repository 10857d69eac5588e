/*
 * Checks an SDK kit and a project folder and gathers the findings as HTML text in the sections of
 * one report. run walks each folder once into lists of files by extension, then hands those lists
 * to the checks, which append to the report in call order. Project files are read in parallel into
 * separate findings that are joined afterwards. Projects and workspaces below the kit's template
 * folder are left out of the kit's half, while the folder's half excludes nothing.
 */
#include "vrn/welcome/HealthCheck.h"

#include "common/Document.h"
#include "common/Parallel.h"
#include "config/KitFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <set>
#include <string>
#include <vector>

namespace Morvanth::Vrn::Welcome {

namespace {

using Kit = Config::Configurations::Kit;

// Ends a finding with a rule, so that findings of one section stay apart when their texts are
// joined.
const QString g_cEnd = QStringLiteral("<hr/>");

// Ties one bit of the kit's flags to the text it reports. whenSet names the state that is a
// finding: 0x0001 reports when clear, the other bits in the table when set.
struct StatusLine
{
    std::uint16_t bit;
    bool whenSet;
    const char* text;
    HealthReport::Section section;
};

// Each text must end in "<br/>", because checkSdkStatus cuts the last five characters of a block.
// Lines of one section appear in table order.
const StatusLine g_cStatusLines[] = {
    {0x0001, false, "A sub-component of the SDK has issues<br/>", HealthReport::Errors},
    {0x0002, true, "SDK checksum is invalid<br/>", HealthReport::Errors},
    {0x0004, true, "This is a customer enhanced SDK<br/>", HealthReport::Information},
    {0x0008, true,
     "Avt and this SDK are mismatched architectures: one is 32bit and the other 64bit (no debug possible)<br/>",
     HealthReport::Warnings},
    {0x0010, true, "SDK cannot be opened for processing<br/>", HealthReport::Errors},
    {0x0020, true, "XML structure within SDK is wrong<br/>", HealthReport::Errors},
    {0x0040, true, "The compatibility UUIDs in the SDK do not match this version of Avt<br/>", HealthReport::Errors},
    {0x0080, true, "SDK uuid appears to be reused in other SDKs<br/>", HealthReport::Errors},
    {0x0100, true, "Deprecated and new configuration names conflict with each other<br/>", HealthReport::Warnings},
};

// Both identity arrays are matched by index, and checkIdentities keeps four lists for them: a new
// name needs an error text at the same place and a larger list array.
const char* const g_pIdentityNames[] = {"uuid", "devkit_group", "fsprefix", "filter"};
const char* const g_pIdentityErrors[] = {
    "Multiple devkit uuids are defined<hr/>", "Multiple group uuids are defined<hr/>",
    "Multiple fsprefixes are defined<hr/>", "Multiple filters uuids are defined<hr/>"};
// Compared with the last part of a mapping's URI, including upper and lower case.
const char* const g_pMappings[] = {"DEFINES", "PATHS", "PRIVATE_DEFINES", "PRIVATE_PATHS", "PRE_INC", "DEBUGCORE"};

// The report is HTML, so names, paths and values from files must be escaped before they enter a
// finding, or a "<" or "&" in them would be read as markup.
QString escaped(const QString& in_cText)
{
    return in_cText.toHtmlEscaped();
}

QString nativeEscaped(const QString& in_cPath)
{
    return QDir::toNativeSeparators(in_cPath).toHtmlEscaped();
}

// Gives paths one form, absolute and without ".." or doubled separators, because help files and
// excluded folders are later compared as plain text with the paths of the walk.
QString cleanAbsolute(const QString& in_cPath)
{
    return QDir::cleanPath(QDir(in_cPath).absolutePath());
}

void append(HealthReport& io_cReport, HealthReport::Section in_nSection, const QString& in_cText)
{
    io_cReport[in_nSection] += in_cText;
}

} // namespace

// A null kit leaves out the SDK half of run, and an empty folder leaves out the folder half. The
// methods that read the kit rely on run having tested it.
HealthCheck::HealthCheck(const Kit* in_pKit, const QString& in_cFolder) : m_pKit(in_pKit), m_cFolder(in_cFolder)
{
}

void HealthCheck::run(HealthReport& io_cReport) const
{
    if (m_pKit) {
        const QString cRoot = sdkFolder();
        // The second argument limits map files to the debugger plugins; the other file types are
        // gathered from the whole SDK.
        const Files cFiles = walk(cRoot, cRoot + QStringLiteral("/plugins/debugger"));
        checkSdkStatus(io_cReport);
        checkMergedDescription(io_cReport, cFiles);
        checkMapFiles(io_cReport, cFiles);
        const QString cTemplates = templateFolder();
        checkProjectFiles(io_cReport, cFiles.projects, cTemplates);
        checkWorkspaceFiles(io_cReport, cFiles.workspaces, cTemplates);
    }
    if (!m_cFolder.isEmpty()) {
        // This is a separate call with its own group table, so a group uuid that differs between
        // the SDK and this folder is not reported. The empty map folder means that no map files
        // are gathered.
        const Files cFiles = walk(cleanAbsolute(m_cFolder), QString());
        checkProjectFiles(io_cReport, cFiles.projects, QString());
        checkWorkspaceFiles(io_cReport, cFiles.workspaces, QString());
    }
}

QString HealthCheck::sdkFolder() const
{
    return cleanAbsolute(QString::fromLatin1(m_pKit->path));
}

// Empty for a kit without templates: its whole folder is then checked, not excluded.
QString HealthCheck::templateFolder() const
{
    const std::string cValue = Config::Configurations::uriValue(m_pKit->plugins, "kit://plugins/templates/path");
    if (cValue.empty())
        return QString();
    return cleanAbsolute(sdkFolder() + QLatin1Char('/') + QString::fromLatin1(cValue.c_str()));
}

void HealthCheck::checkSdkStatus(HealthReport& io_cReport) const
{
    // One block for each section, indexed by the section's value, so several status lines form a
    // single finding.
    std::array<QString, 3> cBlocks;
    for (const StatusLine& cLine : g_cStatusLines) {
        // With flags 0x0003, bit 0x0001 is set and gives no line, while 0x0002 gives the checksum
        // error. With flags 0 only the sub-component error appears.
        if (((m_pKit->info.flags & cLine.bit) != 0) == cLine.whenSet)
            cBlocks[cLine.section] += QLatin1String(cLine.text);
    }
    for (int nSection = 0; nSection < 3; ++nSection) {
        QString& cBlock = cBlocks[nSection];
        if (cBlock.isEmpty())
            continue;
        // The closing "<br/>" is five characters long and gives way to the rule that ends the
        // finding; the breaks between lines stay.
        cBlock.replace(cBlock.size() - 5, 5, g_cEnd);
        io_cReport.texts[nSection] += cBlock;
    }
}

void HealthCheck::checkMergedDescription(HealthReport& io_cReport, const Files& in_cFiles) const
{
    const QString cPath = QString::fromStdString(Config::mergeDumpPath(m_pKit->path));
    // This load only tests that the file opens and parses. On failure the identity, mapping and
    // help file checks are all skipped, leaving this one error.
    if (XML::Document().LoadFile(cPath.toUtf8().constData()) != tinyxml2::XML_SUCCESS) {
        append(io_cReport, HealthReport::Errors,
               QStringLiteral("Unable to open %1 for checking<hr/>").arg(escaped(cPath)));
        return;
    }
    checkIdentities(io_cReport, cPath);
    checkMappings(io_cReport);
    checkHelpFiles(io_cReport, in_cFiles);
}

void HealthCheck::checkIdentities(HealthReport& io_cReport, const QString& in_cPath) const
{
    XML::Document cDocument;
    cDocument.LoadFile(in_cPath.toUtf8().constData());
    // One list of distinct values for each identity name, filled across all "id" elements of all
    // "root" elements, so values that differ between two roots also count as multiple.
    std::array<QStringList, 4> cLists;
    for (const tinyxml2::XMLElement* pRoot = cDocument.FirstChildElement("root"); pRoot;
         pRoot = pRoot->NextSiblingElement("root")) {
        for (const tinyxml2::XMLElement* pId = pRoot->FirstChildElement("id"); pId;
             pId = pId->NextSiblingElement("id")) {
            for (const tinyxml2::XMLElement* pField = pId->FirstChildElement(); pField;
                 pField = pField->NextSiblingElement()) {
                for (std::size_t nName = 0; nName < cLists.size(); ++nName) {
                    // An element without leading text gives null here and adds no value.
                    const char* pText = pField->GetText();
                    const QString cText = QString::fromLatin1(pText ? pText : "");
                    if (qstrcmp(pField->Name(), g_pIdentityNames[nName]) == 0 && pText
                        && !cLists[nName].contains(cText))
                        cLists[nName].append(cText);
                }
            }
        }
    }
    for (std::size_t nName = 0; nName < cLists.size(); ++nName) {
        // The values A, A and B leave a list of two and give one error; A and A leave one and give
        // none.
        if (cLists[nName].size() > 1)
            append(io_cReport, HealthReport::Errors, QLatin1String(g_pIdentityErrors[nName]));
    }
}

void HealthCheck::checkMappings(HealthReport& io_cReport) const
{
    for (const Config::UriList::Pair& cConfiguration : m_pKit->configurations) {
        std::set<std::string> cPresent;
        // Only the part after the last slash is kept, so a URI ending in "/mappings/PATHS" is
        // stored as PATHS. A URI without a slash is kept whole, as rfind then gives npos and
        // adding 1 wraps to 0.
        for (const std::string& cUri :
             Config::Configurations::childUris(m_pKit->allConfigurations, cConfiguration.first + "/mappings/"))
            cPresent.insert(cUri.substr(cUri.rfind('/') + 1));
        QStringList cMissing;
        for (const char* pName : g_pMappings) {
            if (!cPresent.count(pName))
                cMissing.append(QLatin1String(pName));
        }
        // Only a partly mapped configuration is reported. With two of the six names present, four
        // are missing and a warning follows; with none present, six are missing, which is not
        // below six, so nothing is said.
        if (!cMissing.isEmpty() && cMissing.size() < int(std::size(g_pMappings)))
            append(io_cReport, HealthReport::Warnings,
                   QStringLiteral("<b>Missing</b> mappings: %1 in SDK configuration %2<hr/>")
                       .arg(cMissing.join(QLatin1Char(',')), escaped(QString::fromLatin1(cConfiguration.first.c_str()))));
    }
}

void HealthCheck::checkHelpFiles(HealthReport& io_cReport, const Files& in_cFiles) const
{
    QStringList cDeclared;
    for (const Config::UriList::Pair& cEntry : m_pKit->doc) {
        // Other entries of the list are passed over; several help entries may follow one another.
        if (cEntry.first != "kit://doc/help")
            continue;
        const QString cPath = cleanAbsolute(sdkFolder() + QLatin1Char('/') + QString::fromLatin1(cEntry.second.c_str()));
        // Recorded even if the file does not exist, as the list holds what is declared and not
        // what was found.
        cDeclared.append(cPath);
        if (!QFileInfo::exists(cPath))
            append(io_cReport, HealthReport::Errors,
                   QStringLiteral("<b>Missing</b> help file: %1<hr/>").arg(nativeEscaped(cPath)));
    }
    // The reverse test: a help file found by the walk must match a declared path exactly, which
    // works because both start from the same cleaned SDK folder.
    for (const QString& cFile : in_cFiles.helpFiles) {
        if (!cDeclared.contains(cFile))
            append(io_cReport, HealthReport::Errors,
                   QStringLiteral("<b>Undefined</b> help file (should be in XML): %1<hr/>").arg(escaped(cFile)));
    }
}

void HealthCheck::checkMapFiles(HealthReport& io_cReport, const Files& in_cFiles) const
{
    // The marker is written in lower case because the content is lowered before the search; "P0"
    // in a map file is therefore found too.
    for (const QString& cFile : in_cFiles.mapFiles)
        findMarkers(io_cReport, cFile, QStringLiteral("map file"), {QStringLiteral("p0")});
}

// The files are read and parsed in parallel; their findings join the report in file order.
void HealthCheck::checkProjectFiles(HealthReport& io_cReport, const QStringList& in_cFiles,
                                    const QString& in_cExcluded) const
{
    // Excluded files are dropped first, so that an index means the same file here and in the
    // findings below.
    QStringList cChecked;
    for (const QString& cFile : in_cFiles) {
        if (!isExcluded(cFile, in_cExcluded))
            cChecked.append(cFile);
    }
    // Sized before the parallel loop: each call writes only the element of its own index, so no
    // lock is needed and no element moves.
    std::vector<ProjectFindings> cFindings(std::size_t(cChecked.size()));
    Common::forEachIndex(cFindings.size(),
                         [&](std::size_t in_nIndex) { cFindings[in_nIndex] = readProjectFile(cChecked[int(in_nIndex)]); });
    // Maps a group uuid to the files that use it, in file order.
    GroupTable cGroups;
    for (std::size_t nFile = 0; nFile < cFindings.size(); ++nFile) {
        for (int nSection = 0; nSection < 3; ++nSection)
            io_cReport.texts[nSection] += cFindings[nFile].report.texts[nSection];
        for (const QString& cGroup : qAsConst(cFindings[nFile].groups)) {
            QStringList& cFiles = cGroups[cGroup];
            // A file whose configurations repeat a group is listed once. Comparing with the last
            // entry is enough, since all groups of one file are handled before the next file.
            if (cFiles.isEmpty() || cFiles.last() != cChecked[int(nFile)])
                cFiles.append(cChecked[int(nFile)]);
        }
    }
    // No group, or one shared by all files, is no finding. Two groups within a single file are
    // reported as well, because the table counts groups and not files.
    if (cGroups.size() <= 1)
        return;
    QString cText = QStringLiteral("<b>Different</b> group uuids were defined inside different project files:");
    for (auto it = cGroups.cbegin(); it != cGroups.cend(); ++it) {
        cText += QStringLiteral("<blockquote>group uuid: %1 used by -><blockquote>").arg(escaped(it.key()));
        for (const QString& cFile : it.value())
            cText += QStringLiteral("%1<br/>").arg(escaped(cFile));
        cText += QStringLiteral("</blockquote></blockquote><hr/>");
    }
    append(io_cReport, HealthReport::Errors, cText);
}

// Runs on several threads at once, so it keeps its results in a local object and touches no
// member. A failure returns what was found until then.
HealthCheck::ProjectFindings HealthCheck::readProjectFile(const QString& in_cPath)
{
    ProjectFindings cFindings;
    HealthReport& cReport = cFindings.report;
    QFile cIn(in_cPath);
    if (!cIn.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
        append(cReport, HealthReport::Errors, QStringLiteral("Unable to open project file: %1<hr/>").arg(escaped(in_cPath)));
        return cFindings;
    }
    const QByteArray cContent = cIn.readAll();
    // Searched in the raw bytes before parsing, so a file with broken XML still reports its
    // markers.
    findMarkers(cReport, in_cPath, cContent, QStringLiteral("project"), {QStringLiteral("@@@")});
    XML::Document cDocument;
    if (cDocument.Parse(cContent.constData(), std::size_t(cContent.size())) != tinyxml2::XML_SUCCESS) {
        append(cReport, HealthReport::Errors, QStringLiteral("Unable to open project file: %1<hr/>").arg(escaped(in_cPath)));
        return cFindings;
    }
    const tinyxml2::XMLElement* pProject = cDocument.FirstChildElement("project");
    if (!pProject) {
        append(cReport, HealthReport::Errors,
               QStringLiteral("Unable to find &lt;project&gt; section: %1<hr/>").arg(escaped(in_cPath)));
        return cFindings;
    }
    const tinyxml2::XMLElement* pConfigurations = pProject->FirstChildElement("configurations");
    if (!pConfigurations) {
        append(cReport, HealthReport::Errors,
               QStringLiteral("Unable to find &lt;pConfigurations&gt; section: %1<hr/>").arg(escaped(in_cPath)));
        return cFindings;
    }
    for (const tinyxml2::XMLElement* pConfiguration = pConfigurations->FirstChildElement(); pConfiguration;
         pConfiguration = pConfiguration->NextSiblingElement()) {
        // The mere presence of the attribute is the error, whatever its value, and each
        // configuration that has it is reported separately.
        if (const char* pKit = pConfiguration->Attribute("kit")) {
            const char* pName = pConfiguration->Attribute("name");
            append(cReport, HealthReport::Errors,
                   QStringLiteral("<b>Do not</b> define kit uuid attribute (%1) in configuration %2(%3)<hr/>")
                       .arg(escaped(QString::fromLatin1(pKit)), escaped(QString::fromLatin1(pName ? pName : "")),
                            escaped(in_cPath)));
        }
        const tinyxml2::XMLElement* pGroup = pConfiguration->FirstChildElement("devkitGroup");
        const tinyxml2::XMLNode* pText = pGroup ? pGroup->FirstChild() : nullptr;
        // Lower case makes uuids that differ only in their letters' case count as one group. A
        // missing or empty element, or one whose first child is not text, adds no group.
        if (pText && pText->ToText())
            cFindings.groups.append(QString::fromLatin1(pText->Value()).toLower());
    }
    return cFindings;
}

void HealthCheck::checkWorkspaceFiles(HealthReport& io_cReport, const QStringList& in_cFiles,
                                      const QString& in_cExcluded) const
{
    for (const QString& cFile : in_cFiles) {
        if (isExcluded(cFile, in_cExcluded))
            continue;
        findMarkers(io_cReport, cFile, QStringLiteral("workspace"), {QStringLiteral("@@@")});
        const QFileInfo cInfo(cFile);
        // The name is cut at its first dot: both "demo.x2w" and "demo.v2.x2w" look for
        // "demo.wsroot" in their own folder.
        const QString cRoot = cInfo.path() + QLatin1Char('/') + cInfo.fileName().section(QLatin1Char('.'), 0, 0)
                              + QStringLiteral(".wsroot");
        if (!QFileInfo::exists(cRoot))
            append(io_cReport, HealthReport::Warnings,
                   QStringLiteral("<b>Missing</b> %1 file<hr/>").arg(nativeEscaped(cRoot)));
    }
}

// Reads the file for the overload below; one that cannot be opened adds no finding here.
void HealthCheck::findMarkers(HealthReport& io_cReport, const QString& in_cPath, const QString& in_cKind,
                              const QStringList& in_cMarkers)
{
    QFile cFile(in_cPath);
    if (cFile.open(QIODevice::ReadOnly))
        findMarkers(io_cReport, in_cPath, cFile.readAll(), in_cKind, in_cMarkers);
}

// The content is searched with its ASCII letters in lower case.
void HealthCheck::findMarkers(HealthReport& io_cReport, const QString& in_cPath, QByteArray in_cContent,
                              const QString& in_cKind, const QStringList& in_cMarkers)
{
    // The parameter is a copy, so lowering its letters leaves the caller's bytes as they were;
    // readProjectFile still parses the original text afterwards.
    QByteArray& cContent = in_cContent;
    for (char& cByte : cContent) {
        if (cByte >= 'A' && cByte <= 'Z')
            cByte = char(cByte - 'A' + 'a');
    }
    // A marker must itself be in lower case to match. It gives one finding for the file, however
    // often it occurs.
    for (const QString& cMarker : in_cMarkers) {
        if (cContent.contains(cMarker.toUtf8()))
            append(io_cReport, HealthReport::Errors,
                   QStringLiteral("<b>Bad %1</b> found with %2 markers: %3<hr/>")
                       .arg(in_cKind, cMarker, nativeEscaped(in_cPath)));
    }
}

// A path is below the excluded folder, or is it.
bool HealthCheck::isExcluded(const QString& in_cPath, const QString& in_cExcluded)
{
    // Without this test an empty folder would become "/" below and exclude each path that starts
    // at the root.
    if (in_cExcluded.isEmpty())
        return false;
    // The slash keeps the match to whole folder names: "/sdk/templates" excludes
    // "/sdk/templates/a.x2p" but not "/sdk/templates2/a.x2p".
    return in_cPath == in_cExcluded || in_cPath.startsWith(in_cExcluded.endsWith(QLatin1Char('/'))
                                                               ? in_cExcluded
                                                               : in_cExcluded + QLatin1Char('/'));
}

// One walk for every pattern the checks need; map files only below the map folder.
HealthCheck::Files HealthCheck::walk(const QString& in_cRoot, const QString& in_cMapFolder)
{
    Files cFiles;
    // The slash is added once for the whole recursion and stops a sibling with a longer name from
    // matching. An empty folder stays empty, which walkFolder takes as no map files wanted.
    walkFolder(in_cRoot, in_cMapFolder.isEmpty() ? QString() : in_cMapFolder + QLatin1Char('/'), cFiles);
    return cFiles;
}

// The folder is listed once; files and sub-folders each in name order, as QDir::entryList sorts them. Links
// to folders are not followed: one back to a parent would repeat every finding below it without end.
void HealthCheck::walkFolder(const QString& in_cFolder, const QString& in_cMapFolder, Files& io_cFiles)
{
    QStringList cNames;
    QStringList cFolders;
    // Hidden entries are left out, as QDir::Hidden is not among the filters.
    QDirIterator cEntries(in_cFolder, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (cEntries.hasNext()) {
        cEntries.next();
        const QFileInfo cEntry = cEntries.fileInfo();
        if (!cEntry.isDir())
            cNames.append(cEntries.fileName());
        else if (!cEntry.isSymLink())
            cFolders.append(cEntries.fileName());
    }
    // The iterator promises no order, so sorting keeps the report the same from run to run.
    cNames.sort();
    cFolders.sort();
    for (const QString& cName : qAsConst(cNames)) {
        const QString cPath = in_cFolder + QLatin1Char('/') + cName;
        // The extensions are compared with their case, and a name that matches none of them is
        // ignored.
        if (cName.endsWith(QLatin1String(".x2p")))
            io_cFiles.projects.append(cPath);
        else if (cName.endsWith(QLatin1String(".x2w")))
            io_cFiles.workspaces.append(cPath);
        else if (cName.endsWith(QLatin1String(".qch")))
            io_cFiles.helpFiles.append(cPath);
        else if (cName.endsWith(QLatin1String(".map")) && !in_cMapFolder.isEmpty() && cPath.startsWith(in_cMapFolder))
            io_cFiles.mapFiles.append(cPath);
    }
    // Sub-folders come after the files of their parent, so each list holds a folder's own files
    // first and then those of its sub-folders in turn.
    for (const QString& cName : qAsConst(cFolders))
        walkFolder(in_cFolder + QLatin1Char('/') + cName, in_cMapFolder, io_cFiles);
}

} // namespace Morvanth::Vrn::Welcome
