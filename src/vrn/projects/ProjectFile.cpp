/*
 * Holds one project file in memory as a document of the IDE: load() turns the XML into file lists,
 * deploy targets and one record per kit and configuration name, setters change the records, and
 * write() turns them back into XML. The host's build configurations find their record by kit URI,
 * '/' and display name. A load resolves aliases, reads the records, has the host make its targets
 * through createTargets, and then adds new kit properties and merges the property files over the
 * records. Kit definitions come from the process-wide kit list, through a cache while a
 * DefinitionCache lives. Changes to the host's step lists flow back into the records' option bits,
 * and the code model is fed from the same records.
 */
#include "vrn/projects/ProjectFile.h"

#include "vrn/debugger/DebugManager.h"
#include "vrn/projects/FileLists.h"
#include "vrn/projects/MessageDialog.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/PropertiesDocument.h"
#include "vrn/projects/WorkspaceManager.h"
#include "vrn/projects/XmlFile.h"
#include "vrn/projects/XmlText.h"
#include "vrn/toolchain/ToolChain.h"

#include "common/Document.h"
#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "cpptools/CppModelManager.h"
#include "extensionsystem/PluginManager.h"
#include "extensionsystem/PluginSpec.h"
#include "platform/LongPath.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/SysRootKitInformation.h"
#include "projectexplorer/Target.h"
#include "projectexplorer/ToolChainKitInformation.h"
#include "utils/MimeDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMessageBox>
#include <QRegExp>
#include <QStringBuilder>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <tuple>

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

// load() and write() both refuse a path whose detected type is not this one, so neither reads nor
// overwrites a file of another kind. The type's preferred suffix also names the file in the
// constructor.
const char g_cMimeType[] = "text/x-zelk-project";
const char g_cConfigurations[] = "kit://configurations/";
// Taken for a configuration element without an options attribute and for a new configuration whose
// kit maps no steps. parseConfigurationOptions() makes four bits of it.
const char g_cStandardOptions[] = "clean|build|deploy|run";

// The kit part of a configuration key: everything before the last '/'.
std::string kitOf(const QString& in_cKey)
{
    return in_cKey.left(qMax(0, in_cKey.lastIndexOf('/'))).toStdString();
}

// Property name (second-to-last segment) and property URI (up to the last '/') of a kit entry.
std::pair<QString, std::string> propertyOf(const std::string& in_cUri)
{
    const std::size_t nLast = in_cUri.rfind('/');
    if (nLast == std::string::npos || nLast == 0)
        return {QString(), std::string()};
    const std::string cUri = in_cUri.substr(0, nLast);
    const std::size_t nBefore = cUri.rfind('/');
    return {QString::fromStdString(cUri.substr(nBefore == std::string::npos ? 0 : nBefore + 1)), cUri};
}

// A run of blanks and line breaks of any length becomes one blank and both ends are trimmed, as
// the split drops empty parts: "a\r\n  b " becomes "a b". Tabs are left as they are.
// collapsePairs() below is weaker and leaves more blanks.
std::string collapseBlanks(std::string in_cText)
{
    for (char& cChar : in_cText)
        if (cChar == '\r' || cChar == '\n')
            cChar = ' ';
    return QString::fromStdString(in_cText).split(' ', Qt::SkipEmptyParts).join(' ').toStdString();
}

// The one form of a record's key. kitOf() undoes it by cutting at the last '/', so it gives back
// the kit URI just for a name that holds no '/' itself.
QString keyOf(const ToolChain* in_pToolChain, const QString& in_cName)
{
    return in_pToolChain->kitUri() % QLatin1Char('/') % in_cName;
}


// An opened path that starts with this marks a project inside a kit. In the defines it stands for
// the kit's folder and is replaced by it in definesText().
const char g_cSdkPrefix[] = "sdk://";
// A devkit group that contains this text counts as undecided: settleKit() asks for a kit and the
// record keeps the group, so that a save writes it back unchanged and the question comes again
// with the next load.
const char g_cUnsettledMarker[] = "@@@";

// Names a build configuration holds while it has none of its own, or when its display name was taken.
bool isInternalName(const QString& in_cName)
{
    // writeConfigurations() passes over such records when no host target holds them, so that a
    // placeholder name does not end up in the file as a configuration.
    return in_cName.startsWith(QLatin1String("@@@"));
}

const char g_cBuildSteps[] = "ProjectExplorer.BuildSteps.Build";
const char g_cCleanSteps[] = "ProjectExplorer.BuildSteps.Clean";
// The null pointer ends the list, as in the one below; both go to each XML::Document made here for
// a project file.
const char* const g_cProjectElements[] = {"project", "configurations", nullptr};
const char* const g_cProjectAttributes[] = {"name", "path", "kit", nullptr};
// readProperties() passes over children with these names, groups as well as properties. The
// comparison is on the whole name and case-sensitive, so "Default" is read as an ordinary
// property.
const char* const g_cReservedNames[] = {"argument", "default", "description", "devkit_group", "permission"};

// The messages are rich text with <b> and <br/> in them. Names and paths that come from a file go
// through here first, or a '<' in a configuration name would be taken as markup.
QString html(const QString& in_cText)
{
    return in_cText.toHtmlEscaped();
}

// A ".props" or ".override" file (the last letter is looked at first: most files are neither).
// Kept definitions are of one revision of the kit list: a reload of the kits (which a dialog of a load can
// start) leaves older ones unused.
using DefinitionKey = std::tuple<std::uint64_t, std::string, std::string>;

// The last part is a property URI in g_pDefinitions and a base configuration's name in
// g_pKitProperties. The revision is asked at each call, so make the key at the moment of the
// lookup and do not keep one across a kit reload.
DefinitionKey definitionKey(const std::string& in_cKit, const std::string& in_cName)
{
    return DefinitionKey(Config::Configurations::revision(), in_cKit, in_cName);
}

// Property definitions by kit identity and property URI while a DefinitionCache lives.
std::map<DefinitionKey, ProjectFile::Property>* g_pDefinitions = nullptr;

// The properties a kit defines for a base configuration (mappings and options left out), each under its
// name once, with its definition and the default as value.
struct KitProperties
{
    // False when the tool chain knows no such base configuration; addNewKitProperties() then
    // leaves the record's base name as it is.
    bool found = false;
    // The base configuration as the kit names it.
    std::string base;
    // In the order of the kit's entries, which is the order in which addNewKitProperties() inserts
    // them into a record.
    std::vector<std::pair<QString, ProjectFile::Property>> properties;
};

// Kit properties by kit identity and base configuration while a DefinitionCache lives.
std::map<DefinitionKey, KitProperties>* g_pKitProperties = nullptr;

bool isReserved(const char* in_pName)
{
    for (const char* pReserved : g_cReservedNames)
        if (std::strcmp(in_pName, pReserved) == 0)
            return true;
    return false;
}

// Changes just the letters A to Z ('A' is 65, plus 32 is 'a', 97), without asking the locale, so
// the bytes of UTF-8 text above 127 stay intact. Null gives an empty string, which lets a missing
// XML attribute be passed straight in.
std::string lowerCase(const char* in_pText)
{
    std::string cText = in_pText ? in_pText : "";
    std::transform(cText.begin(), cText.end(), cText.begin(),
                   [](unsigned char in_nChar) { return char(in_nChar >= 'A' && in_nChar <= 'Z' ? in_nChar + 32 : in_nChar); });
    return cText;
}

using Common::File::copyAtomically;
using XmlText::appendText;
using XmlText::childText;

std::string lastSegment(const std::string& in_cUri)
{
    const std::size_t nSlash = in_cUri.rfind('/');
    return nSlash == std::string::npos ? in_cUri : in_cUri.substr(nSlash + 1);
}

// The code is the position in the table plus one: "folder" is 1, "text" is 4, and 0 stands for an
// unknown or missing type. readPropertyDefinition() holds the same table, so keep the two alike,
// or a property's type would depend on which of them read it.
int typeCode(const std::string& in_cType)
{
    static const char* const s_cTypes[] = {"folder", "file", "value", "text"};
    for (int nType = 0; nType < 4; ++nType)
        if (in_cType == s_cTypes[nType])
            return nType + 1;
    return 0;
}

// Text rather than a node, because the parsed document does not outlive the load while the element
// is needed again at the next save, where writeConfigurations() parses it back. The printer's
// second argument selects the compact form.
QByteArray printed(const tinyxml2::XMLElement* in_pElement)
{
    tinyxml2::XMLPrinter cPrinter(nullptr, true);
    in_pElement->Accept(&cPrinter);
    return QByteArray(cPrinter.CStr());
}

// Kits built after this date report the migration messages marked as dated.
qint64 migrationDate()
{
    // Local midnight, computed once at the first call. The callers compare with '>', so a kit
    // built in exactly this second still counts as old.
    static const qint64 s_nDate = QDateTime(QDate(2018, 2, 1), QTime(0, 0), Qt::LocalTime).toSecsSinceEpoch();
    return s_nDate;
}

// Line breaks become blanks, then each pair of blanks one blank, left to right.
QString collapsePairs(QString in_cText)
{
    // The replacement does not look again at what it has written, so four blanks become two and
    // three become two as well. "\r\n" turns into two blanks and then into one.
    in_cText.replace('\n', ' ').replace('\r', ' ');
    return in_cText.replace(QLatin1String("  "), QLatin1String(" "));
}

// std::unique() drops equal neighbours only, hence the sort first. The original order is lost by
// this, so use it just where order does not matter to the reader.
QStringList toSortedSet(QStringList in_cList)
{
    std::sort(in_cList.begin(), in_cList.end());
    in_cList.erase(std::unique(in_cList.begin(), in_cList.end()), in_cList.end());
    return in_cList;
}

} // namespace

// Looks for each word anywhere in the text, so the separator does not matter and unknown words are
// ignored. The match is case-sensitive, and that keeps "finalBuild|run" from setting the plain
// build bit: it holds "Build", not "build". A new word must not contain one of the others in the
// same case.
std::uint8_t parseConfigurationOptions(const QString& in_cText)
{
    static const std::pair<const char*, std::uint8_t> s_cWords[] = {
        {"clean", OptionClean},         {"build", OptionBuild},           {"deploy", OptionDeploy},
        {"targetAll", OptionTargetAll}, {"run", OptionRun},               {"finalBuild", OptionFinalBuild},
        {"finalDeploy", OptionFinalDeploy},
    };
    std::uint8_t nBits = 0;
    for (const auto& cWord : s_cWords)
        if (in_cText.contains(QLatin1String(cWord.first)))
            nBits |= cWord.second;
    return nBits;
}

// A field added to Property and left out here would make two properties that differ only in it
// compare equal, and with them the configurations that hold them.
bool ProjectFile::Property::operator==(const Property& in_cOther) const
{
    return description == in_cOther.description && value == in_cOther.value &&
           defaultValue == in_cOther.defaultValue && alias == in_cOther.alias &&
           kitProperty == in_cOther.kitProperty && options == in_cOther.options &&
           permission == in_cOther.permission && type == in_cOther.type && state == in_cOther.state &&
           followsDefault == in_cOther.followsDefault;
}

// The kit folder, the kit revision, the unsettled group and the two flags for elements found in
// the file take no part: records that differ in nothing else compare equal.
bool ProjectFile::Configuration::operator==(const Configuration& in_cOther) const
{
    return devkitGroup == in_cOther.devkitGroup && devkitConfiguration == in_cOther.devkitConfiguration &&
           target == in_cOther.target && deployProject == in_cOther.deployProject &&
           kitValid == in_cOther.kitValid && options == in_cOther.options && properties == in_cOther.properties;
}

// The parent given to IDocument is what project() returns later and where ofProject() finds the
// file. m_cOpenedPath keeps the path as it was given, perhaps with an alias in it, while
// filePath() is the absolute path with the type's suffix.
ProjectFile::ProjectFile(ProjectExplorer::Project* in_pParent, const QString& in_cPath)
    : Core::IDocument(in_pParent), m_cOpenedPath(in_cPath)
{
    setMimeType(QLatin1String(g_cMimeType));
    const QFileInfo cInfo(in_cPath);
    // Empty when the type is not registered or names no suffix; the file then keeps its own. For
    // "/w/a.b.x2p" the complete base name is "a.b", so only the last suffix is exchanged.
    QString cSuffix = Utils::mimeTypeForName(QLatin1String(g_cMimeType)).preferredSuffix();
    if (cSuffix.isEmpty())
        cSuffix = cInfo.suffix();
    setFilePath(Utils::FileName::fromString(cInfo.absolutePath() + '/' + cInfo.completeBaseName() + '.' + cSuffix));
    Core::DocumentManager::addDocument(this);
    // Connected before the signal at the end of the constructor is sent, so that the debug manager
    // hears of this file at once and not only with its first change.
    if (Debugger::DebugManager* pManager = Debugger::DebugManager::instance())
        connect(this, &ProjectFile::projectFileChanged, pManager, &Debugger::DebugManager::onProjectFileChanged);
    emit projectFileChanged(this);
}

// Made when the first property file is watched: most projects have none.
QFileSystemWatcher* ProjectFile::watcher()
{
    if (!m_pWatcher) {
        m_pWatcher = new QFileSystemWatcher(this);
        connect(m_pWatcher, &QFileSystemWatcher::fileChanged, this, &ProjectFile::onFileChanged);
    }
    return m_pWatcher;
}

ProjectExplorer::Project* ProjectFile::project() const
{
    return qobject_cast<ProjectExplorer::Project*>(parent());
}

ProjectFile::~ProjectFile()
{
    // Undoes the registration made in the constructor; without it the document manager would go on
    // holding a pointer to a deleted document.
    Core::DocumentManager::removeDocument(this);
}

ProjectFile* ProjectFile::ofProject(const ProjectExplorer::Project* in_pProject)
{
    // The plug-in's project knows its file; other projects are searched.
    if (const auto* pOwn = qobject_cast<const Project*>(in_pProject))
        if (ProjectFile* pFile = pOwn->projectFile())
            return pFile;
    // Direct children only: the constructor makes the file a child of its project, and a deeper
    // search would cost time in every foreign project. A null project gives null.
    return in_pProject ? in_pProject->findChild<ProjectFile*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// With a file name the file takes that path, aliases expanded, and is written even when nothing
// was edited; load() relies on this after a migration. Without one an unmodified file is a success
// without a write, and the project is not told of a save. The error text is set on success too, to
// an empty string.
bool ProjectFile::save(QString* out_pErrorString, const QString& in_cFileName, bool)
{
    if (!in_cFileName.isEmpty())
        setFilePath(Utils::FileName::fromString(resolveAliases(in_cFileName)));
    else if (!m_bModified)
        return true;
    // A foreign project gives null here. The path of a moved kit is asked for only when the caller
    // named no file; an empty answer makes write() use filePath().
    auto* pProject = qobject_cast<Project*>(project());
    QString cError;
    const bool bWritten = write(cError, pProject && in_cFileName.isEmpty() ? pProject->kitMoveSavePath() : QString());
    if (out_pErrorString)
        *out_pErrorString = cError;
    if (bWritten && pProject)
        pProject->onProjectFileSaved();
    return bWritten;
}

// m_cDirectory has to move with the path, because kit folders are read and written relative to it
// and property files are recognised by their path relative to it. Change the path through this
// method and not through the base class.
void ProjectFile::setFilePath(const Utils::FileName& in_cPath)
{
    Core::IDocument::setFilePath(in_cPath);
    m_cDirectory = QFileInfo(in_cPath.toString()).absolutePath();
    setPreferredDisplayName(in_cPath.toString());
}

// Without a place for the error, or when the change is to be ignored, nothing is read and the
// result is true.
bool ProjectFile::reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType)
{
    if (!out_pErrorString || in_nFlag == FlagIgnore)
        return true;
    auto* pProject = qobject_cast<Project*>(project());
    // The nodes go before the load, as load() empties the file lists they were built from.
    if (pProject)
        pProject->clearFileNodes();
    const bool bLoaded = load();
    if (!bLoaded)
        *out_pErrorString = message(0);
    else if (pProject)
        pProject->finaliseLoad(false);
    // Environment and tree are refreshed after a failed load as well, because load() has cleared
    // the old content by then and the views would go on showing it.
    refreshEnvironment();
    emit buildFileNodeTree();
    return bLoaded;
}

// Empty for a configuration without a record, where recordKey() still gives the key it would have.
// Use this one to find out whether the file knows the configuration.
QString ProjectFile::configurationKey(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const QString cKey = recordKey(in_pConfiguration);
    return cKey.isEmpty() || !m_cConfigurations.contains(cKey) ? QString() : cKey;
}

// Empty when the configuration has no target, the file has no parent, or the kit has no tool chain
// or no URI. The last test keeps keys such as "/Debug", which belong to no kit, from being looked
// up.
QString ProjectFile::recordKey(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    if (!in_pConfiguration || !in_pConfiguration->target() || !parent())
        return QString();
    const ToolChain* pToolChain = ToolChain::ofKit(in_pConfiguration->target()->kit());
    if (!pToolChain || pToolChain->kitUri().isEmpty())
        return QString();
    return keyOf(pToolChain, in_pConfiguration->displayName());
}

// A missing record is found without detaching the shared table.
ProjectFile::Configuration* ProjectFile::record(const ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    const QString cKey = recordKey(in_pConfiguration);
    return cKey.isEmpty() || !m_cConfigurations.contains(cKey) ? nullptr : m_cConfigurations.find(cKey);
}

const ProjectFile::Configuration* ProjectFile::record(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const QString cKey = recordKey(in_pConfiguration);
    return cKey.isEmpty() ? nullptr : m_cConfigurations.find(cKey);
}

QString ProjectFile::baseConfiguration(const QString& in_cKey) const
{
    // An empty key stands for the file's default kit and default configuration.
    const QString cKey = in_cKey.isEmpty() ? m_cDefaultKit + '/' + m_cDefaultConfiguration : in_cKey;
    const Configuration* pRecord = m_cConfigurations.find(cKey);
    return pRecord ? QString::fromStdString(pRecord->devkitConfiguration) : QString();
}

QStringList ProjectFile::configurationNames(const std::string& in_cKitIdentity) const
{
    const QString cPrefix = QString::fromStdString(in_cKitIdentity) + '/';
    QStringList cNames;
    for (const QString& cKey : m_cConfigurations.keys())
        if (cKey.startsWith(cPrefix))
            cNames.append(cKey.mid(cPrefix.size()));
    if (!cNames.isEmpty())
        return cNames;
    for (const QString& cKey : m_cConfigurations.keys()) {
        const QString cBase = QString::fromStdString(m_cConfigurations.find(cKey)->devkitConfiguration);
        if (!cNames.contains(cBase))
            cNames.append(cBase);
    }
    return cNames;
}

QString ProjectFile::deployProject(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const Configuration* pRecord = record(in_pConfiguration);
    return pRecord ? pRecord->deployProject : QString();
}

// Without a record the answer is "device", the target that a load adds to a file without targets.
// A record whose target is empty answers with the empty name.
QString ProjectFile::configurationTarget(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const Configuration* pRecord = record(in_pConfiguration);
    return pRecord ? pRecord->target : QStringLiteral("device");
}

std::uint8_t ProjectFile::configurationFlags(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const Configuration* pRecord = record(in_pConfiguration);
    return pRecord ? pRecord->options : 0;
}

// Speaks of the active build configuration of the active target only. With no project, target,
// configuration or tool chain the answer is false.
bool ProjectFile::isTargetAll() const
{
    const auto* pProject = qobject_cast<ProjectExplorer::Project*>(parent());
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    ProjectExplorer::BuildConfiguration* pConfiguration = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    if (!pConfiguration || !pToolChain)
        return false;
    const Configuration* pRecord = m_cConfigurations.find(keyOf(pToolChain, pConfiguration->displayName()));
    return pRecord && (pRecord->options & OptionTargetAll);
}

// Hands out the stored property itself, not a copy. A change made through the pointer does not
// pass setModified(), so it neither marks the file nor tells anyone; setConfigurationProperty()
// does both.
ProjectFile::Property* ProjectFile::configurationProperty(const QString& in_cKey, const QString& in_cName)
{
    Configuration* pRecord = m_cConfigurations.find(in_cKey);
    return pRecord ? pRecord->properties.find(in_cName) : nullptr;
}

std::string ProjectFile::deviceURI(const QString& in_cTargetName) const
{
    return m_cTargets.value(in_cTargetName);
}

QString ProjectFile::openedFileName() const
{
    return QFileInfo(m_cOpenedPath).fileName();
}

QString ProjectFile::resolveAliases(const QString& in_cPath)
{
    return m_cAliases.resolvePath(in_cPath);
}

QString ProjectFile::aliasPath(const QString& in_cPath)
{
    return m_cAliases.aliasPath(in_cPath, false);
}

// Like the record setters that follow, an equal value returns before setModified(), so that
// writing back what a dialog has shown does not turn the file into a modified one.
void ProjectFile::setDefaultConfiguration(const QString& in_cName)
{
    if (m_cDefaultConfiguration == in_cName)
        return;
    m_cDefaultConfiguration = in_cName;
    setModified(true);
}

void ProjectFile::setDeployProject(const ProjectExplorer::BuildConfiguration* in_pConfiguration, const QString& in_cName)
{
    Configuration* pRecord = record(in_pConfiguration);
    if (!pRecord || pRecord->deployProject == in_cName)
        return;
    pRecord->deployProject = in_cName;
    setModified(true);
}

void ProjectFile::setConfigurationTarget(const ProjectExplorer::BuildConfiguration* in_pConfiguration,
                                         const QString& in_cName)
{
    Configuration* pRecord = record(in_pConfiguration);
    if (!pRecord || pRecord->target == in_cName)
        return;
    pRecord->target = in_cName;
    setModified(true);
}

void ProjectFile::setConfigurationFlags(const ProjectExplorer::BuildConfiguration* in_pConfiguration,
                                        std::uint8_t in_nBits)
{
    Configuration* pRecord = record(in_pConfiguration);
    if (!pRecord || pRecord->options == in_nBits)
        return;
    pRecord->options = in_nBits;
    setModified(true);
}

// True only when the bit really changed: a missing record and a bit that already has the wanted
// state both give false. The other option bits are kept.
bool ProjectFile::setTargetAll(const ProjectExplorer::BuildConfiguration* in_pConfiguration, bool in_bOn)
{
    Configuration* pRecord = record(in_pConfiguration);
    if (!pRecord || bool(pRecord->options & OptionTargetAll) == in_bOn)
        return false;
    pRecord->options = in_bOn ? (pRecord->options | OptionTargetAll) : (pRecord->options & ~OptionTargetAll);
    setModified(true);
    return true;
}

bool ProjectFile::removeConfiguration(const QString& in_cKey)
{
    if (!m_cConfigurations.remove(in_cKey))
        return false;
    setModified(true);
    return true;
}

bool ProjectFile::renameConfiguration(const QString& in_cOldKey, const QString& in_cNewKey)
{
    const Configuration* pRecord = m_cConfigurations.find(in_cOldKey);
    if (!pRecord)
        return false;
    // Has to return before the insert and remove below: with equal keys the remove would take away
    // the record just inserted.
    if (in_cOldKey == in_cNewKey)
        return true;
    m_cConfigurations.insert(in_cNewKey, *pRecord);
    m_cConfigurations.remove(in_cOldKey);
    setModified(true);
    return true;
}

bool ProjectFile::removeConfigurationProperty(const QString& in_cKey, const QString& in_cName)
{
    Configuration* pRecord = m_cConfigurations.find(in_cKey);
    if (!pRecord || !pRecord->properties.remove(in_cName))
        return false;
    setModified(true);
    return true;
}

// The new target starts with the device of in_cCopyFrom. An existing name is refused, so a
// target's device is not replaced by adding it again.
bool ProjectFile::addTarget(const QString& in_cName, const QString& in_cCopyFrom)
{
    if (m_cTargets.contains(in_cName))
        return false;
    m_cTargets.insert(in_cName, m_cTargets.value(in_cCopyFrom));
    setModified(true);
    m_bLoading = false;
    return true;
}

bool ProjectFile::removeTarget(const QString& in_cName)
{
    if (!m_cTargets.remove(in_cName))
        return false;
    setModified(true);
    return true;
}

// Refuses a new name that is taken, as two targets would otherwise become one. The records refer
// to targets by name, so those on the old name are changed along with it, in every kit.
bool ProjectFile::renameTarget(const QString& in_cOldName, const QString& in_cNewName)
{
    if (!m_cTargets.contains(in_cOldName) || m_cTargets.contains(in_cNewName))
        return false;
    m_cTargets.insert(in_cNewName, m_cTargets.value(in_cOldName));
    m_cTargets.remove(in_cOldName);
    for (const QString& cKey : m_cConfigurations.keys()) {
        Configuration* pRecord = m_cConfigurations.find(cKey);
        if (pRecord->target == in_cOldName)
            pRecord->target = in_cNewName;
    }
    setModified(true);
    return true;
}

void ProjectFile::setPathsText(const QString& in_cText)
{
    setPaths(in_cText);
    setModified(true);
}

// Without force a path listed literally is refused at once. The path is then expanded and looked
// up again, so that an alias of a listed file does not add it twice. A forced call for a listed
// file still merges a property file again and reports the path in out_cAdded, but does not
// lengthen the list.
bool ProjectFile::addFile(const QString& in_cPath, bool in_bForce, QStringList& out_cAdded)
{
    if (!in_bForce && m_cFiles.contains(in_cPath))
        return false;
    if (in_cPath.contains(QLatin1String("://")))
        m_bNetworkFiles = true;
    const QString cPath = resolveAliases(in_cPath);
    // A property file added reaches the configurations at once and is watched, as after a load.
    if (updateProperties(cPath, false))
        refreshEnvironment();
    // A file once taken out of a pattern's files stands in the ignored list; adding it has to lift
    // that, or it would be both listed and ignored.
    if (!m_cFiles.contains(cPath)) {
        m_cIgnoredFiles.removeAll(cPath);
        m_cFiles.append(cPath);
        setModified(true);
    }
    out_cAdded.append(cPath);
    return true;
}

// Does not mark the file modified: writeTargets() stores only the names of the targets, so a
// device is nothing that a save could keep.
bool ProjectFile::setDeviceURI(const QString& in_cName, const std::string& in_cUri)
{
    std::string* pUri = m_cTargets.find(in_cName);
    if (!pUri)
        return false;
    *pUri = in_cUri;
    return true;
}

// Replaces the list and returns its length without marking the file; setPathsText() is the one for
// edits by the user.
int ProjectFile::setPaths(const QString& in_cText)
{
    m_cPaths = FileLists::splitPaths(in_cText, m_cAliases);
    return m_cPaths.size();
}

// A kit that is not installed leaves the alias on its previous folder.
void ProjectFile::setSdkAlias(const std::string& in_cKitIdentity)
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(in_cKitIdentity);
    if (pKit)
        m_cAliases.setAlias(QStringLiteral("sdk"), QString::fromUtf8(pKit->path));
}

// Every call lifts the suppression of the save prompt and sends projectFileChanged, even when the
// state stays the same. Going to unmodified also takes the copy of the records that
// discardChanges() returns to, so after a load or save use this method and do not set the flag by
// hand.
void ProjectFile::setModified(bool in_bModified)
{
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    m_bModified = in_bModified;
    emit projectFileChanged(this);
    if (!m_bModified)
        m_cSavedConfigurations = m_cConfigurations;
}

// An empty or unknown kit identity gives an empty text instead of failing, so callers can ask for
// any key's kit without checking it first.
std::string ProjectFile::kitValue(const std::string& in_cKitIdentity, const std::string& in_cUri)
{
    const Config::Configurations::Kit* pKit =
        in_cKitIdentity.empty() ? nullptr : Config::Configurations::instance()->findKit(in_cKitIdentity);
    return pKit ? Config::Configurations::uriValue(pKit->allConfigurations, in_cUri) : std::string();
}

// Collects the values of the entries below "<uri>/options/" in the kit's order. The search ends at
// the first other entry after a hit, so it relies on the options of one property standing next to
// each other; options scattered over the list would be cut off at the first gap.
std::vector<std::string> ProjectFile::propertyOptions(const std::string& in_cKitIdentity, const std::string& in_cUri)
{
    std::vector<std::string> cOptions;
    const Config::Configurations::Kit* pKit =
        in_cKitIdentity.empty() ? nullptr : Config::Configurations::instance()->findKit(in_cKitIdentity);
    if (!pKit)
        return cOptions;
    const std::string cPrefix = in_cUri + "/options/";
    for (const auto& cEntry : pKit->allConfigurations) {
        if (cEntry.first.compare(0, cPrefix.size(), cPrefix) == 0)
            cOptions.push_back(cEntry.second);
        else if (!cOptions.empty())
            break;
    }
    return cOptions;
}

// Caches may be nested: only the outermost one finds no map, creates both and deletes them at its
// end, while an inner one changes nothing. The maps are plain globals without a lock, so caches
// and the methods that read kit properties belong in one thread.
ProjectFile::DefinitionCache::DefinitionCache() : m_bOwner(!g_pDefinitions)
{
    if (!m_bOwner)
        return;
    g_pDefinitions = new std::map<DefinitionKey, Property>;
    g_pKitProperties = new std::map<DefinitionKey, KitProperties>;
}

ProjectFile::DefinitionCache::~DefinitionCache()
{
    if (!m_bOwner)
        return;
    delete g_pDefinitions;
    g_pDefinitions = nullptr;
    delete g_pKitProperties;
    g_pKitProperties = nullptr;
}

// After the kits were reloaded, definitions are read again.
void ProjectFile::DefinitionCache::clear()
{
    // The maps themselves stay for their owner to delete; just the contents go. A reference
    // returned earlier by kitProperties() points into them and must not be used after this call.
    if (g_pDefinitions)
        g_pDefinitions->clear();
    if (g_pKitProperties)
        g_pKitProperties->clear();
}

// Fills in what the kit says about a property and leaves its value alone, so it serves for new
// properties as well as for refreshing a record. With an unknown kit all texts come out empty, the
// type is 0 and the state 2.
void ProjectFile::readPropertyDefinition(const std::string& in_cKitIdentity, const std::string& in_cUri,
                                         Property& io_cProperty)
{
    if (g_pDefinitions) {
        const auto it = g_pDefinitions->find(definitionKey(in_cKitIdentity, in_cUri));
        if (it != g_pDefinitions->end()) {
            // The cached copy carries the value of whoever read the definition first, so the
            // caller's own value is put aside while the rest is replaced.
            std::string cValue = std::move(io_cProperty.value);
            io_cProperty = it->second;
            io_cProperty.value = std::move(cValue);
            return;
        }
    }
    const Config::Configurations::Kit* pKit =
        in_cKitIdentity.empty() ? nullptr : Config::Configurations::instance()->findKit(in_cKitIdentity);
    const auto value = [pKit, &in_cUri](const char* in_pField) {
        return pKit ? Config::Configurations::uriValue(pKit->allConfigurations, in_cUri + in_pField) : std::string();
    };
    io_cProperty.defaultValue = collapseBlanks(value("/default"));
    io_cProperty.description = value("/description");
    io_cProperty.alias = value("/alias");
    io_cProperty.kitProperty = value("/property");
    io_cProperty.options = propertyOptions(in_cKitIdentity, in_cUri);
    const std::string cPermission = value("/permission");
    // The state bits as this code uses them: 2 for a property the kit gives no permission for, 4
    // for one defined by a property file (mergeDefinition), and 8 for one added from the kit and
    // not yet set by the user, which writeProperties() leaves out of the file.
    io_cProperty.state = cPermission.empty() ? 2 : 0;
    // 1 is read-only and 2 is writable. A missing permission counts as writable too.
    io_cProperty.permission = cPermission == "read-only" ? 1 : 2;
    static const char* const s_cTypes[] = {"folder", "file", "value", "text"};
    const std::string cType = value("/type");
    io_cProperty.type = 0;
    for (int nType = 0; nType < 4; ++nType)
        if (cType == s_cTypes[nType])
            io_cProperty.type = nType + 1;
    if (g_pDefinitions)
        g_pDefinitions->emplace(definitionKey(in_cKitIdentity, in_cUri), io_cProperty);
}

// Adds the property only when it is missing, with the kit's default as its value, and tells
// whether it did. A value already there is not touched, which is why restoreKitProperty() removes
// the property before it calls this.
bool ProjectFile::ensureProperty(Properties& io_cProperties, const QString& in_cName,
                                 const std::string& in_cKitIdentity, const std::string& in_cUri)
{
    if (io_cProperties.contains(in_cName))
        return false;
    Property cProperty;
    readPropertyDefinition(in_cKitIdentity, in_cUri, cProperty);
    cProperty.value = cProperty.defaultValue;
    io_cProperties.insert(in_cName, cProperty);
    return true;
}

// Makes the record of a configuration the host added, or completes an existing one. An existing
// record only gains the properties it lacks; its options, group and base stay as they were read or
// set. False when the tool chain is null or does not know the base.
bool ProjectFile::addConfiguration(const ToolChain* in_pToolChain, const QString& in_cBaseName, const QString& in_cKey)
{
    std::string cBase = in_cBaseName.toStdString();
    ToolChain::Entries cEntries;
    if (!in_pToolChain || !in_pToolChain->findConfigurations(cBase, cEntries))
        return false;
    // Asked before the loop, because the index operator below creates the record and would make
    // every configuration look like an old one.
    const bool bExisted = m_cConfigurations.contains(in_cKey);
    const std::string cKit = kitOf(in_cKey);
    std::string cOptions = g_cStandardOptions;
    // The kit's entries come one per field, so a property turns up several times; ensureProperty()
    // lets the first add it and ignores the rest. Of the mappings only the one ending in "/steps"
    // matters: its value, such as "clean|build", gives the option words of the new record.
    for (const auto& cEntry : cEntries) {
        const auto cProperty = propertyOf(cEntry.first);
        if (cProperty.first == QLatin1String("mappings")) {
            if (cEntry.first.size() >= 6 && cEntry.first.compare(cEntry.first.size() - 6, 6, "/steps") == 0)
                cOptions = cEntry.second;
        } else if (cProperty.first != QLatin1String("options")) {
            ensureProperty(m_cConfigurations[in_cKey].properties, cProperty.first, cKit, cProperty.second);
        }
    }
    Configuration& cRecord = m_cConfigurations[in_cKey];
    // Definitions from property files merged earlier reach configurations made later through this
    // loop. They are marked as following the default, so that a changed default in the file still
    // arrives through mergeDefinition().
    for (const QString& cName : m_cPropertyDefinitions.keys()) {
        if (cRecord.properties.contains(cName))
            continue;
        Property cDefinition = *m_cPropertyDefinitions.find(cName);
        cDefinition.value = cDefinition.defaultValue;
        cDefinition.followsDefault = true;
        cRecord.properties.insert(cName, cDefinition);
    }
    if (!bExisted) {
        cRecord.devkitGroup = in_pToolChain->devkitGroup();
        cRecord.devkitConfiguration = cBase;
        cRecord.kitValid = true;
        // The steps mapping may be there but empty, so the standard words are needed a second time
        // here.
        cRecord.options = parseConfigurationOptions(QString::fromStdString(cOptions.empty() ? g_cStandardOptions : cOptions));
    }
    return true;
}

// Does three things. Equal keys read the record's definitions again from the kit and keep its
// values; an unknown target key gets the whole source; otherwise the properties are copied one by
// one, existing ones only with in_bOverwrite. False means that the source does not exist.
bool ProjectFile::copyConfiguration(const QString& in_cFromKey, const QString& in_cToKey, bool in_bOverwrite,
                                    bool in_bValuesOnly)
{
    const Configuration* pSource = m_cConfigurations.find(in_cFromKey);
    if (!pSource)
        return false;
    if (in_cFromKey == in_cToKey) {
        Configuration& cRecord = *m_cConfigurations.find(in_cToKey);
        const std::string cBase = g_cConfigurations + cRecord.devkitConfiguration + '/';
        // A kit's default stays the kit's (unwritten) when its definition is read again, as when the kit comes back.
        for (const QString& cName : cRecord.properties.keys()) {
            Property& cProperty = *cRecord.properties.find(cName);
            const std::uint8_t nFromKit = cProperty.state & 8;
            readPropertyDefinition(kitOf(in_cToKey), cBase + cName.toStdString(), cProperty);
            cProperty.state |= nFromKit;
        }
        // A load merges the property files itself once the configurations are made.
        if (!m_bLoading) {
            const QStringList cFiles = m_cWatchedFiles;
            for (const QString& cFile : cFiles)
                mergePropertyFile(cFile);
        }
        return true;
    }
    // A copy, because pSource points into the table that the insert below changes.
    const Configuration cSource = *pSource;
    Configuration* pTarget = m_cConfigurations.find(in_cToKey);
    if (!pTarget) {
        m_cConfigurations.insert(in_cToKey, cSource);
        return true;
    }
    if (in_bOverwrite)
        pTarget->options = cSource.options;
    for (const QString& cName : cSource.properties.keys()) {
        if (pTarget->properties.contains(cName) && !in_bOverwrite)
            continue;
        // Just the value and its origin move; description, options and permission of the target
        // stay those of its own kit. A property missing in the target is created by the index
        // operator and has no definition yet.
        if (in_bValuesOnly) {
            Property& cTarget = pTarget->properties[cName];
            cTarget.value = cSource.properties.find(cName)->value;
            cTarget.followsDefault = cSource.properties.find(cName)->followsDefault;
        } else
            pTarget->properties.insert(cName, *cSource.properties.find(cName));
    }
    return true;
}

// The kit's properties of the base configuration, from the cache while one lives (else made in io_cMade).
static const KitProperties& kitProperties(const ToolChain* in_pToolChain, const std::string& in_cKit,
                                          const std::string& in_cBase, KitProperties& io_cMade)
{
    const DefinitionKey cKey = definitionKey(in_cKit, in_cBase);
    // The reference returned points either into the cache or to io_cMade, so the caller's io_cMade
    // has to live as long as it uses the result.
    if (g_pKitProperties) {
        const auto it = g_pKitProperties->find(cKey);
        if (it != g_pKitProperties->end())
            return it->second;
    }
    ToolChain::Entries cEntries;
    io_cMade.base = in_cBase;
    io_cMade.found = in_pToolChain->findConfigurations(io_cMade.base, cEntries);
    // One property has several entries, for its default, type, description and so on, and each
    // yields the same name. The set lets the first one read the whole definition and skips the
    // others.
    QSet<QString> cNames;
    for (const auto& cEntry : cEntries) {
        const auto cProperty = propertyOf(cEntry.first);
        if (cProperty.first == QLatin1String("mappings") || cProperty.first == QLatin1String("options") ||
            cNames.contains(cProperty.first))
            continue;
        cNames.insert(cProperty.first);
        ProjectFile::Property cDefinition;
        ProjectFile::readPropertyDefinition(in_cKit, cProperty.second, cDefinition);
        cDefinition.value = cDefinition.defaultValue;
        io_cMade.properties.emplace_back(cProperty.first, std::move(cDefinition));
    }
    if (!g_pKitProperties)
        return io_cMade;
    // The content of io_cMade has moved into the cache after this, so callers must go by the
    // reference returned and not look at the object they passed.
    return g_pKitProperties->emplace(cKey, std::move(io_cMade)).first->second;
}

// Brings properties that the kit has gained since the file was written into the records. It walks
// the host's build configurations, so the targets have to exist already; load() calls it after
// createTargets for that reason. The file is not marked modified by it.
bool ProjectFile::addNewKitProperties()
{
    const auto* pProject = qobject_cast<ProjectExplorer::Project*>(parent());
    if (!pProject)
        return false;
    bool bAdded = false;
    for (ProjectExplorer::Target* pTarget : pProject->targets()) {
        const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit());
        if (!pToolChain)
            continue;
        const QString cKitUri = pToolChain->kitUri();
        const std::string cKit = cKitUri.toStdString();
        for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
            Configuration* pRecord = m_cConfigurations.find(cKitUri + '/' + pConfiguration->displayName());
            if (!pRecord)
                continue;
            KitProperties cMade;
            // With a cache alive, all projects of a load share one pass over the kit's entries for
            // each base configuration.
            const KitProperties& cKitProperties = kitProperties(pToolChain, cKit, pRecord->devkitConfiguration, cMade);
            if (cKitProperties.found)
                pRecord->devkitConfiguration = cKitProperties.base;
            for (const auto& cEntry : cKitProperties.properties) {
                if (pRecord->properties.contains(cEntry.first))
                    continue;
                pRecord->properties.insert(cEntry.first, cEntry.second);
                // Bit 8 keeps the property out of the file until setConfigurationProperty() clears
                // it. Without the bit, opening and saving a project would write every default of
                // the kit into it.
                pRecord->properties.find(cEntry.first)->state |= 8;
                bAdded = true;
            }
        }
    }
    return bAdded;
}

QString ProjectFile::mappedProperty(const QString& in_cKey, const std::string& in_cRole, bool in_bWithValue) const
{
    const Configuration* pRecord = m_cConfigurations.find(in_cKey);
    const std::string cBase = pRecord ? pRecord->devkitConfiguration : std::string();
    const QString cName =
        QString::fromStdString(kitValue(kitOf(in_cKey), g_cConfigurations + cBase + "/mappings/" + in_cRole));
    if (!in_bWithValue)
        return cName;
    const Property* pProperty = pRecord ? pRecord->properties.find(cName) : nullptr;
    return pProperty ? QString::fromStdString(pProperty->value) : QString();
}

// As mappedProperty() for the active configuration, but the value also takes in the properties
// that have the mapped one as their alias. If DEFINES is mapped to OPT_D with the value "A B" and
// EXTRA has the alias OPT_D and the value "C", the result is "A B C".
QString ProjectFile::activeMappedProperty(const std::string& in_cRole, bool in_bWithValue) const
{
    const auto* pProject = qobject_cast<ProjectExplorer::Project*>(parent());
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    ProjectExplorer::BuildConfiguration* pConfiguration = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (!pToolChain || pToolChain->kitUri().isEmpty() || !pConfiguration)
        return QString();
    const Configuration* pRecord = m_cConfigurations.find(keyOf(pToolChain, pConfiguration->displayName()));
    const std::string cBase = pRecord ? pRecord->devkitConfiguration : std::string();
    const QString cName = QString::fromStdString(
        kitValue(pToolChain->kitUri().toStdString(), g_cConfigurations + cBase + "/mappings/" + in_cRole));
    if (cName.isEmpty() || !in_bWithValue)
        return cName;
    if (!pRecord)
        return QString();
    const Property* pMapped = pRecord->properties.find(cName);
    QString cValue = pMapped ? QString::fromStdString(pMapped->value) : QString();
    const std::string cMapped = cName.toStdString();
    for (const QString& cProperty : pRecord->properties.keys()) {
        const Property* pProperty = pRecord->properties.find(cProperty);
        // Empty values are skipped so that they add no stray blank. The order is that of the
        // record's keys.
        if (pProperty->alias == cMapped && !pProperty->value.empty())
            cValue += ' ' + QString::fromStdString(pProperty->value);
    }
    return cValue;
}

// The index operator makes a record for an unknown key, so pass only keys that are meant to exist.
// For a property already there just the value is taken over: description, default and options
// belong to the kit or the property file.
bool ProjectFile::setConfigurationProperty(const QString& in_cKey, const QString& in_cName, const Property& in_cProperty)
{
    Properties& cProperties = m_cConfigurations[in_cKey].properties;
    Property* pStored = cProperties.find(in_cName);
    if (!pStored) {
        cProperties.insert(in_cName, in_cProperty);
        pStored = cProperties.find(in_cName);
    } else {
        pStored->value = in_cProperty.value;
        // Bit 2 means that the kit does not define the property, so its alias is the user's to
        // change. Otherwise the alias comes with the definition and stays.
        if (pStored->state & 2)
            pStored->alias = in_cProperty.alias;
    }
    // Set by the user now, so from here on the property is written to the file even if the kit
    // added it.
    pStored->state &= ~8;
    // A value set here is the user's choice, unless it is the file's default asked for again.
    pStored->followsDefault =
        in_cProperty.followsDefault && (pStored->state & 4) && pStored->value == pStored->defaultValue;
    const QString cAlias = QString::fromStdString(pStored->alias);
    setModified(true);
    // These roles decide defines, include paths and pre-included files, so a change of a property
    // behind one of them, directly or through its alias, has the tree built again. The loop stops
    // at the first hit, so the signal goes out once. Only the mappings of the active configuration
    // are asked.
    for (const char* pRole : {"DEFINES", "PATHS", "PRE_INC"}) {
        const QString cMapped = activeMappedProperty(pRole, false);
        if (!cMapped.isEmpty() && (cMapped == in_cName || cMapped == cAlias)) {
            emit buildFileNodeTree();
            break;
        }
    }
    return true;
}

// ---- The file on disk: reading.

bool ProjectFile::load()
{
    // Everything from an earlier load is dropped first. clear() also empties the alias table, so
    // prepareAliases() has to come after it, and no path can be resolved before that.
    m_cDefaultKit.clear();
    m_cDefaultConfiguration.clear();
    m_bKitChosen = false;
    clear();
    prepareAliases();

    m_cLoadProblem.clear();
    m_bSdkProject = m_cOpenedPath.startsWith(QLatin1String(g_cSdkPrefix));
    if (m_bSdkProject) {
        const QString cExpanded = resolveAliases(m_cOpenedPath);
        // A kit's project that the present kit does not have is no error: the load ends with true,
        // no messages and nothing read.
        if (!QFileInfo(cExpanded).isFile()) {
            m_cMessages = QStringList{QString(), QString(), QString()};
            return true;
        }
        setFilePath(Utils::FileName::fromString(cExpanded));
        removeHostTargets();
    }
    m_cMessages = QStringList{QString(), QString(), QString()};

    const QString cPath = resolveAliases(m_cOpenedPath);
    // The type is checked before parsing, so that a wrong file gets a plain message instead of XML
    // errors.
    if (Utils::mimeTypeForFile(cPath).name() != QLatin1String(g_cMimeType)) {
        addMessage(0, tr("<b>%1</b>: not a project file.").arg(html(cPath)));
        return false;
    }
    // A workspace load has read the file already (not a kit's project: that one is rewritten while read).
    Utils::FileStamp cStamp;
    const XML::Document* pParsed =
        m_bSdkProject ? nullptr : WorkspaceManager::instance()->takeParsedProject(cPath, &cStamp);
    // Taken before the file is read, so that a write landing during the read has a newer stamp and
    // is noticed as a change.
    if (!pParsed)
        cStamp = Utils::FileStamp::of(cPath);
    XML::Document cRead(g_cProjectElements, g_cProjectAttributes);
    if (!pParsed && !m_bSdkProject) {
        m_cLoadProblem = XmlFile::load(cPath, cRead);
        if (!m_cLoadProblem.isEmpty()) {
            addMessage(0, html(m_cLoadProblem));
            return false;
        }
    }
    // A plain project has been parsed by this point, here or by the workspace. Only a kit's
    // project is still to be read, and normaliseSdkProject() rewrites its configurations in memory
    // for the kit in use.
    const int nError = pParsed || !m_bSdkProject ? int(tinyxml2::XML_SUCCESS)
                                                 : normaliseSdkProject(cPath, m_cDefaultKit.toStdString(), cRead);
    const XML::Document& cDocument = pParsed ? *pParsed : cRead;
    if (nError != tinyxml2::XML_SUCCESS) {
        addMessage(0, QStringLiteral("<b>%1</b>: %2.  Possible additional information: %3 - %4")
                          .arg(html(cPath), html(QString::fromStdString(XML::Document::errorText(tinyxml2::XMLError(nError)))),
                               html(QString::fromUtf8(cDocument.ErrorStr())),
                               cDocument.ErrorLineNum() > 0 ? QStringLiteral("line %1").arg(cDocument.ErrorLineNum())
                                                            : QString()));
        return false;
    }
    // Changes on disk are those made after the content read.
    if (!m_bSdkProject && filePath().toString() == cPath)
        Core::DocumentManager::setFileStamp(this, cStamp);
    QString& cErrors = m_cMessages[0];
    // Alias table, file lists and the look for the companion file may have been prepared with the
    // parsed document. Each has its own fallback below, so a load without them comes to the same
    // steps.
    const std::unique_ptr<WorkspaceManager::ReadAhead> pAhead =
        pParsed ? WorkspaceManager::instance()->takeReadAhead(cPath, m_cOpenedPath) : nullptr;
    bool bAliases = false;
    if (pAhead) {
        m_cAliases.swap(pAhead->aliases);
        cErrors += pAhead->errors;
        bAliases = pAhead->aliasesRead;
    } else {
        bAliases = m_bSdkProject ? m_cAliases.load(cPath, cErrors)
                                 : m_cAliases.load(cPath, cDocument.RootElement(), cErrors);
    }
    if (!bAliases)
        return false;
    const tinyxml2::XMLElement* pProject = cDocument.FirstChildElement("project");
    if (!pProject) {
        addMessage(0, tr("<b>%1</b>: the file has no project element.").arg(html(cPath)));
        return false;
    }

    // An override cursor needs a GUI application, which a plain core application is not. From here
    // to the restore below there is no return; keep it so, or the wait cursor stays for the rest
    // of the session.
    const bool bCursor = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr;
    if (bCursor)
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    if (const char* pName = pProject->Attribute("name")) {
        m_cDisplayName = QString::fromUtf8(pName);
        if (ProjectExplorer::Project* pOwner = project())
            pOwner->setDisplayName(m_cDisplayName);
    }
    bool bMigrated = false;
    std::unique_ptr<FileLists> pLists = pAhead ? std::move(pAhead->lists) : nullptr;
    if (!pLists) {
        pLists = std::make_unique<FileLists>();
        pLists->read(pProject, m_cAliases);
    }
    applyFileLists(*pLists);
    readProjectElement(pProject, *pLists, bMigrated);
    // Each project has at least one deploy target after a load. The name is the one
    // configurationTarget() answers with when there is no record.
    if (m_cTargets.isEmpty())
        m_cTargets.insert(QStringLiteral("device"), std::string());
    settleDefaultKit();

    // While this is set, onRemovedTarget() does not carry removals over to other projects and
    // copyConfiguration() does not merge property files, since the loop below merges each of them
    // after all configurations have been made.
    m_bLoading = true;
    emit createTargets(m_cDefaultKit, m_cDefaultConfiguration);
    addNewKitProperties();
    bool bMerged = false;
    const QStringList cFiles = allFiles();
    // The lists found the property files among the files already, unless the files changed since.
    const bool bListed = cFiles.isSharedWith(pLists->files);
    for (const QString& cFile : bListed ? pLists->propertyFiles : cFiles) {
        if ((bListed || FileLists::isPropertyFile(cFile)) && mergePropertyFile(cFile))
            bMerged = true;
    }
    mergeCompanion(bMerged, cFiles, pAhead ? pAhead->companion : QString(), pAhead && pAhead->companionExists);
    m_bLoading = false;
    if (bCursor)
        QGuiApplication::restoreOverrideCursor();

    // A migrated file is written at once, under the opened path: naming the path makes save()
    // write without regard to the modified flag.
    if (bMigrated)
        save(nullptr, m_cOpenedPath);
    // Merging the property files marks the file modified. A project just loaded starts unmodified,
    // and the records as they are now become those discardChanges() returns to.
    setModified(false);
    return true;
}

// Fills the table from the workspace: its aliases, its root and the kit folder as "sdk". A path
// that starts with the kit folder is turned into its alias form, by which load() recognises a
// kit's project. Returns the kit folder, empty when the workspace names none.
QString ProjectFile::startAliases(AliasTable& io_cAliases, QString& io_cOpenedPath)
{
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    io_cAliases.merge(pWorkspace->aliases());
    QString cRoot;
    if (pWorkspace->findWorkspaceRoot(cRoot))
        io_cAliases.setWorkspaceRoot(cRoot, false);
    const QString cSdk = pWorkspace->aliasValue(QStringLiteral("sdk"));
    if (cSdk.isEmpty())
        return cSdk;
    io_cAliases.setAlias(QStringLiteral("sdk"), cSdk);
    if (io_cOpenedPath.startsWith(cSdk))
        io_cOpenedPath = io_cAliases.aliasPath(io_cOpenedPath, false);
    return cSdk;
}

void ProjectFile::prepareAliases()
{
    const QString cSdk = startAliases(m_cAliases, m_cOpenedPath);
    if (cSdk.isEmpty())
        return;
    // A kit's project belongs to the kit in the "sdk" folder whatever its file says. The URI is
    // put in lower case because the record keys are.
    if (m_bSdkProject)
        if (const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKitByPath(cSdk.toStdString()))
            m_cDefaultKit = QString::fromUtf8(pKit->info.uri).toLower();
}

void ProjectFile::removeHostTargets()
{
    ProjectExplorer::Project* pOwner = project();
    if (!pOwner)
        return;
    // Without the flag, onRemovedTarget() would answer each removal by removing the same kit from
    // all other open projects.
    m_bLoading = true;
    for (ProjectExplorer::Target* pTarget : pOwner->targets())
        pOwner->removeTarget(pTarget);
    m_bLoading = false;
}

// A default kit that is not installed gives way to the first configured kit that is, so that a target
// becomes active and the configurations read are written back.
void ProjectFile::settleDefaultKit()
{
    Config::Configurations* pKits = Config::Configurations::instance();
    if (m_cConfigurations.isEmpty() || pKits->findKit(m_cDefaultKit.toStdString()))
        return;
    for (const QString& cKey : m_cConfigurations.keys()) {
        const std::string cKit = kitOf(cKey);
        if (!pKits->findKit(cKit))
            continue;
        m_cDefaultKit = QString::fromStdString(cKit);
        if (!m_cConfigurations.contains(m_cDefaultKit + '/' + m_cDefaultConfiguration))
            m_cDefaultConfiguration = cKey.mid(cKey.lastIndexOf('/') + 1);
        return;
    }
}

// Cuts the name at its first dot: "/w/app.test.x2p" has the companion "/w/app.props".
QString ProjectFile::companionPath(const QString& in_cPath)
{
    const QFileInfo cOpened(in_cPath);
    return cOpened.absolutePath() + '/' + cOpened.fileName().section('.', 0, 0) + QLatin1String(".props");
}

// The companion is merged after the listed files, so its definitions come on top. When there is
// none, or it is listed already, what remains is the environment refresh still owed for the files
// merged before. A look made ahead counts only if it was for the same path.
void ProjectFile::mergeCompanion(bool in_bMerged, const QStringList& in_cAllFiles, const QString& in_cLooked,
                                 bool in_bFound)
{
    const QString cCompanion = companionPath(resolveAliases(m_cOpenedPath));
    // A companion known to be missing needs no look through the lists.
    const bool bKnown = cCompanion == in_cLooked;
    if ((bKnown && !in_bFound) || in_cAllFiles.contains(cCompanion) ||
        !(bKnown || QFileInfo::exists(cCompanion)) || m_cFiles.contains(cCompanion)) {
        if (in_bMerged)
            refreshEnvironment();
        return;
    }
    if (cCompanion.contains(QLatin1String("://")))
        m_bNetworkFiles = true;
    if (mergePropertyFile(cCompanion))
        refreshEnvironment();
    const QString cExpanded = resolveAliases(cCompanion);
    // Listed so that the tree shows it. For app.x2p the companion app.props is left out again by
    // pathsForWriting(), since each load finds it by its name.
    if (!m_cFiles.contains(cExpanded)) {
        m_cIgnoredFiles.removeAll(cExpanded);
        m_cFiles.append(cExpanded);
        setModified(true);
    }
}

void ProjectFile::applyFileLists(const FileLists& in_cLists)
{
    for (const auto& cCase : in_cLists.wrongCase)
        Core::MessageManager::write(
            tr("WARNING: '%1' is the wrong case and should actually be '%2' in the project file")
                .arg(QDir::toNativeSeparators(cCase.first), QDir::toNativeSeparators(cCase.second)));
    if (in_cLists.pathsRead)
        m_cPaths = in_cLists.paths;
    // Remembers that the file has a path attribute, so that a save writes one even when the list
    // is empty.
    m_bFilePaths = in_cLists.pathsRead;
    // The assignment shares the list's data rather than copying it, which load() uses afterwards
    // to see whether the list has changed.
    m_cFiles = in_cLists.files;
    m_cIgnoredFiles = in_cLists.ignoredFiles;
    m_cHiddenFiles = in_cLists.hiddenFiles;
    m_cFilePatterns = in_cLists.filePatterns;
    m_cRecursivePatterns = in_cLists.recursivePatterns;
    m_bNetworkFiles = m_bNetworkFiles || in_cLists.networkFiles;
}

// The file lists are read apart; the rest is found through the sections they met (see FileLists). Each
// folder sets the tree type again, as the project element does first.
void ProjectFile::readProjectElement(const tinyxml2::XMLElement* in_pProject, const FileLists& in_cLists,
                                     bool& io_bMigrated)
{
    readTreeType(in_pProject);
    for (const tinyxml2::XMLElement* pSection : in_cLists.sections) {
        // The first letter is enough to tell the kinds of sections apart: 'f' for a folder, 't'
        // for the targets and the configurations for the rest. A new kind of section needs its own
        // test here, or it would be read as configurations.
        const char* pName = pSection->Name();
        if (pName[0] == 'f') {
            readTreeType(pSection);
        } else if (pName[0] == 't') {
            readTargets(pSection);
        } else {
            // Both attributes are read before the configurations, so the word "default" in a
            // configuration's options still overrides the name given here.
            if (const char* pKit = pSection->Attribute("defaultKit"))
                m_cDefaultKit = QString::fromUtf8(pKit).toLower();
            if (const char* pDefault = pSection->Attribute("default"))
                m_cDefaultConfiguration = QString::fromUtf8(pDefault);
            readConfigurations(pSection, io_bMigrated);
        }
    }
}

// Keeps two values: m_nTreeType is the form in use (0 automatic, 1 tree, 2 list), and
// m_nFileTreeType is what the file says, with -1 for no attribute at all, so that write() does not
// add one to a file that had none.
void ProjectFile::readTreeType(const tinyxml2::XMLElement* in_pElement)
{
    m_nTreeType = 0;
    if (const char* pType = in_pElement->Attribute("type")) {
        if (std::strcmp(pType, "list") == 0)
            m_nTreeType = 2;
        else if (std::strcmp(pType, "tree") == 0)
            m_nTreeType = 1;
    }
    m_nFileTreeType = in_pElement->Attribute("type") ? m_nTreeType : -1;
}

// The file holds names only, so each target starts without a device. Targets without a name are
// skipped.
void ProjectFile::readTargets(const tinyxml2::XMLElement* in_pElement)
{
    m_cTargets.clear();
    for (auto pTarget = in_pElement->FirstChildElement("target"); pTarget;
         pTarget = pTarget->NextSiblingElement("target"))
        if (const char* pName = pTarget->Attribute("name"))
            m_cTargets.insert(QString::fromUtf8(pName), std::string());
}

// ---- Configurations: kit settling and migration.

void ProjectFile::readConfigurations(const tinyxml2::XMLElement* in_pElement, bool& io_bMigrated)
{
    QStringList cMoved;
    QStringList cFolders;
    m_cDeclinedKitFolders.clear();
    for (auto pElement = in_pElement->FirstChildElement("configuration"); pElement;
         pElement = pElement->NextSiblingElement("configuration")) {
        if (!pElement->Attribute("name"))
            continue;
        if (!readConfiguration(pElement, io_bMigrated, cMoved, cFolders)) {
            // The user cancelled the choice of a kit. This element and all after it are kept as
            // text and go back into the file at the next save, so cancelling loses no
            // configuration.
            for (auto pUnread = pElement; pUnread; pUnread = pUnread->NextSiblingElement("configuration"))
                m_cUnreadConfigurations.append(printed(pUnread));
            return;
        }
    }
    if (cMoved.isEmpty())
        return;
    // All configurations whose kit has moved are reported in one message. The folders named are
    // those of the first, which is the only pair settleKitFolder() collects.
    const QString cFile = QFileInfo(m_cOpenedPath).fileName();
    QStringList cParts;
    for (const QString& cName : cMoved)
        cParts.append(QStringLiteral("%1(<b>%2</b>) SDK path changed").arg(html(cName), html(cFile)));
    addMessage(2, cParts.join(QLatin1String(", ")) +
                      QStringLiteral("<br/>SDK path has been changed in various projects.  <b>Was</b>: %1 -> "
                                     "<b>Now</b>: %2<br/><br/>")
                          .arg(html(cFolders.value(0)), html(cFolders.value(1))));
}

// Settles the kit first, as it is part of the key, then fills the record: options, deploy project,
// target, base configuration, group and properties. False means only that the choice of a kit was
// cancelled; other problems become messages and the configuration is still read.
bool ProjectFile::readConfiguration(const tinyxml2::XMLElement* in_pElement, bool& io_bMigrated,
                                    QStringList& io_cMoved, QStringList& io_cFolders)
{
    Config::Configurations* pKits = Config::Configurations::instance();
    const QString cName = QString::fromUtf8(in_pElement->Attribute("name"));
    const char* pOptions = in_pElement->Attribute("options");
    const QString cOptions = pOptions ? QString::fromUtf8(pOptions) : QLatin1String(g_cStandardOptions);
    std::string cKit = lowerCase(in_pElement->Attribute("kit"));
    std::string cGroup = childText(in_pElement, "devkitGroup");
    std::string cUnsettled;
    if (!settleKit(cKit, cGroup, cUnsettled, io_bMigrated))
        return false;

    // The folder is looked at only when the group was settled: for an undecided one the user has
    // just chosen the kit, and a folder in the file must not overrule that.
    const QString cPath = QString::fromStdString(childText(in_pElement, "devkitPath"));
    if (cUnsettled.empty() && !cPath.isEmpty())
        settleKitFolder(cName, cPath, cKit, io_bMigrated, io_cMoved, io_cFolders);

    const QString cKey = QString::fromStdString(cKit) + '/' + cName;
    Configuration& cRecord = m_cConfigurations[cKey];
    const Config::Configurations::Kit* pKit = pKits->findKit(cKit);
    // Valid means that the kit is installed and none of the bits in 0xf0 is set in its flags.
    cRecord.kitValid = pKit && (pKit->info.flags & 0xf0) == 0;
    cRecord.unsettledGroup = cUnsettled;
    // Kept absolute and made relative again when written, so that it still points to the same
    // folder after a save of the project to another one.
    cRecord.devkitPath = cPath.isEmpty() ? QString() : QDir(m_cDirectory).absoluteFilePath(cPath);
    cRecord.devkitRevision = childText(in_pElement, "devkitRevision");
    cRecord.options = parseConfigurationOptions(cOptions);
    if (cOptions.contains(QLatin1String("default")))
        m_cDefaultConfiguration = cName;
    const bool bDated = pKit && qint64(pKit->info.build_time) > migrationDate();

    // An element that is present but empty is remembered, so that writeConfiguration() writes it
    // back and an unedited file does not lose it.
    cRecord.deployProjectElement = cRecord.deployProjectElement || in_pElement->FirstChildElement("deployProject");
    cRecord.targetElement = cRecord.targetElement || in_pElement->FirstChildElement("target");
    const std::string cDeployProject = childText(in_pElement, "deployProject");
    if (!cDeployProject.empty()) {
        cRecord.deployProject = QString::fromStdString(cDeployProject);
        // A final deploy and a deploy project exclude each other. The project wins, and the user
        // is told that the flag was dropped.
        if (cRecord.options & OptionFinalDeploy) {
            cRecord.options &= std::uint8_t(~OptionFinalDeploy);
            addMessage(1, QStringLiteral("%1(%2) has been marked as a final deploy AND using deferred project.  It "
                                         "must be one or the other, but never both. The final deploy flag has been "
                                         "turned off.")
                              .arg(html(cKey), html(openedFileName())));
        }
    }
    const std::string cTarget = childText(in_pElement, "target");
    if (!cTarget.empty())
        cRecord.target = QString::fromStdString(cTarget);

    std::string cBase = childText(in_pElement, "devkitConfiguration");
    if (cBase.empty()) {
        // The guess is reported only for kits newer than the migration date, and only when it
        // differs from the configuration's own name.
        cBase = deriveBase(cName, cKit);
        const QString cLast = cName.mid(cName.lastIndexOf('/') + 1);
        if (bDated && cLast != QString::fromStdString(cBase))
            addMessage(0, QStringLiteral("Configuration '<b>%1</b>' in '<b>%2</b>' does not have a base configuration "
                                         "defined in its .x2p file. Using '<b>%3</b>' as an alternative one.<br/><br/>")
                              .arg(html(cLast), html(openedFileName()), html(QString::fromStdString(cBase))));
    }
    // Has to run before the record gets its base: readProperties() builds the kit URIs from the
    // record, and with a replaced name it would find no definitions.
    checkBase(cKey, cKit, cBase, io_bMigrated);
    cRecord.devkitConfiguration = cBase;

    if (!cGroup.empty())
        cRecord.devkitGroup = cGroup;
    else if (!pKit || bDated)
        addMessage(1, QStringLiteral("Group identified missing from configuration %1(%2)")
                          .arg(html(cKey), html(openedFileName())));
    // Properties already there mean that an earlier element had the same kit and name. They are
    // replaced by those of this one.
    if (!cRecord.properties.isEmpty())
        addMessage(1, QStringLiteral("Resource list contains unexpected items %1(%2)")
                          .arg(html(cKey), html(openedFileName())));
    Properties cProperties;
    const bool bChanged = readProperties(cKey, in_pElement, cProperties, std::string());
    m_cConfigurations.find(cKey)->properties = cProperties;
    // Once set, the mark stays: a later configuration without changes must not cancel the save
    // that an earlier one needs.
    if (!io_bMigrated)
        io_bMigrated = bChanged;
    return true;
}

// Decides to which kit a configuration belongs. An installed kit with a settled group is taken
// without a question, and in a kit's project the kit whose folder holds the project steps in for
// an unknown one. In all other cases the user chooses; false means that the choice was cancelled.
bool ProjectFile::settleKit(std::string& io_cKit, std::string& io_cGroup,
                            std::string& out_cUnsettled, bool& io_bMigrated)
{
    Config::Configurations* pKits = Config::Configurations::instance();
    WorkspaceManager* pWorkspace = WorkspaceManager::instance();
    std::string cAskGroup;
    bool bAsk = true;
    if (!io_cGroup.empty() && io_cGroup.find(g_cUnsettledMarker) == std::string::npos) {
        if (const Config::Configurations::Kit* pKit = pKits->findKit(io_cKit)) {
            io_cGroup = pKit->info.group;
            bAsk = false;
        } else if (m_bSdkProject) {
            std::vector<std::string> cFolders;
            pKits->installedKitFolders(cFolders);
            for (const std::string& cFolder : cFolders) {
                if (!m_cDirectory.startsWith(QString::fromStdString(cFolder)))
                    continue;
                if (const Config::Configurations::Kit* pFound = pKits->findKitByPath(cFolder)) {
                    io_cKit = pFound->info.uri;
                    io_cGroup = pFound->info.group;
                    bAsk = false;
                }
                break;
            }
        }
        cAskGroup = io_cGroup;
    } else {
        // An empty group comes here too, but leaves out_cUnsettled empty. Only a group with the
        // marker is kept for the next save.
        out_cUnsettled = io_cGroup;
    }
    if (bAsk) {
        if (!pWorkspace->chooseKit(openedFileName(), cAskGroup, io_cKit, m_bSaveKitChoice))
            return false;
        if (!io_bMigrated)
            io_bMigrated = m_bSaveKitChoice;
        if (const Config::Configurations::Kit* pKit = pKits->findKit(io_cKit)) {
            // The choice holds for this session only: write() then leaves the kit references out
            // of the file, so that the file does not take on a kit the user did not want saved.
            if (!io_bMigrated && out_cUnsettled.empty() && !cAskGroup.empty())
                m_bKitChosen = true;
            io_cGroup = pKit->info.group;
        }
    }
    io_cGroup = lowerCase(io_cGroup.c_str());
    return true;
}

// Compares the kit folder named in the file with the installed kits. A registered folder is used
// as it is; an unknown folder with an installed kit of the same identity means that the kit has
// moved, so the file is migrated; with neither, the user is asked to register the folder.
void ProjectFile::settleKitFolder(const QString& in_cName, const QString& in_cPath, const std::string& in_cKit,
                                  bool& io_bMigrated, QStringList& io_cMoved, QStringList& io_cFolders)
{
    Config::Configurations* pKits = Config::Configurations::instance();
    const QString cFolder = QDir::cleanPath(QDir(m_cDirectory).absoluteFilePath(in_cPath));
    const Config::Configurations::Kit* pFolderKit = pKits->findKitByPath(cFolder.toStdString());
    if (!pFolderKit) {
        // cleanPath() has resolved each ".." it could. A path that still has one leads above the
        // root and is not followed.
        if (cFolder.contains(QLatin1String("..")))
            return;
        if (const Config::Configurations::Kit* pNamed = pKits->findKit(in_cKit)) {
            io_bMigrated = true;
            io_cMoved.append(in_cName);
            if (io_cFolders.isEmpty())
                io_cFolders = QStringList{QDir::toNativeSeparators(cFolder),
                                          QDir::toNativeSeparators(QString::fromUtf8(pNamed->path))};
            pFolderKit = pNamed;
        } else {
            pFolderKit = registerKitFolder(cFolder);
        }
    }
    if (!pFolderKit)
        return;
    const std::string cIdentity = pFolderKit->info.uri;
    const std::string cLower = lowerCase(cIdentity.c_str());
    // The folder holds the very kit the configuration names, which is the normal case and needs no
    // message.
    if (cLower.empty() || cLower == in_cKit)
        return;
    addMessage(2, QStringLiteral("Configuration <b>%1</b>(<b>%2</b>) has been migrated to a custom SDK.<br/><br/>")
                      .arg(html(in_cName), html(QFileInfo(m_cOpenedPath).fileName())));
    if (m_cDefaultKit == QString::fromStdString(cLower))
        m_cDefaultKit = QString::fromStdString(cIdentity);
}

// Registering a kit runs its libraries and tools later on: the user decides for a folder named by a file,
// once per folder and load.
const Config::Configurations::Kit* ProjectFile::registerKitFolder(const QString& in_cFolder)
{
    // A folder declined once is not asked about again during this load, though several
    // configurations may name it.
    if (!QFileInfo(in_cFolder).isDir() || m_cDeclinedKitFolders.contains(in_cFolder))
        return nullptr;
    const QMessageBox::StandardButton nAnswer = QMessageBox::question(
        Core::ICore::mainWindow(), tr("Kit Folder"),
        Qt::convertFromPlainText(tr("The project %1 names the kit folder '%2', which is not installed. Register it?")
                                     .arg(openedFileName(), QDir::toNativeSeparators(in_cFolder)),
                                 Qt::WhiteSpaceNormal),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (nAnswer != QMessageBox::Yes) {
        m_cDeclinedKitFolders.append(in_cFolder);
        return nullptr;
    }
    Config::Configurations* pKits = Config::Configurations::instance();
    if (!pKits->addKit(in_cFolder.toStdString()))
        return nullptr;
    // The kits are rebuilt here, so definitions cached before are dropped and the kit is looked up
    // afresh by its folder. Kit pointers taken before this call must not be used after it.
    applyKitSettings();
    DefinitionCache::clear();
    return pKits->findKitByPath(in_cFolder.toStdString());
}

// The plug-in object rebuilds the kit model and its tool chains; without one, the kit model is reloaded.
void ProjectFile::applyKitSettings()
{
    for (ExtensionSystem::PluginSpec* pSpec : ExtensionSystem::PluginManager::plugins()) {
        QObject* pPlugin = pSpec ? pSpec->plugin() : nullptr;
        // The slot is found by its name, so this code needs no link to the plug-in's class. The
        // call is direct and finished on return, which registerKitFolder() needs, as it looks for
        // the new kit right after.
        if (pPlugin && pPlugin->metaObject()->indexOfSlot("onApplySettings()") >= 0) {
            QMetaObject::invokeMethod(pPlugin, "onApplySettings", Qt::DirectConnection);
            return;
        }
    }
    Config::Configurations::instance()->reloadKits();
}

// Guesses the base from the name. The first of the kit's configurations whose name occurs anywhere
// in it wins, so "MyDebug_2" gives "Debug". Without a hit, the last segment up to its last
// underscore is taken: "grp/Fast_ab" gives "Fast". Without the kit the whole name is returned.
std::string ProjectFile::deriveBase(const QString& in_cName, const std::string& in_cKit)
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(in_cKit);
    if (!pKit)
        return in_cName.toStdString();
    const std::string cName = in_cName.toStdString();
    for (const auto& cEntry : pKit->configurations) {
        const std::string cBase = lastSegment(cEntry.first);
        if (!cBase.empty() && cName.find(cBase) != std::string::npos)
            return cBase;
    }
    const QString cLast = in_cName.mid(in_cName.lastIndexOf('/') + 1);
    const int nUnderscore = cLast.lastIndexOf('_');
    return (nUnderscore >= 0 ? cLast.left(nUnderscore) : cLast).toStdString();
}

// Accepts a base that the kit has, replaces one that the kit lists as deprecated, and reports any
// other for newer kits while leaving it as it is. With a kit that is not installed nothing can be
// checked.
void ProjectFile::checkBase(const QString& in_cKey, const std::string& in_cKit, std::string& io_cBase,
                            bool& io_bMigrated)
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(in_cKit);
    if (!pKit)
        return;
    const QString cKitName = QString::fromUtf8(pKit->info.name);
    const std::string cUri = g_cConfigurations + io_cBase;
    for (const auto& cEntry : pKit->configurations) {
        if (cEntry.first == cUri)
            return;
        bool bRenamed = false;
        // The comparison uses the name as already replaced, so a chain is followed in list order:
        // with A replaced by B and then B by C, a base A ends as C. The migrated mark makes load()
        // save the new name.
        for (const auto& cDeprecated : pKit->deprecatedConfigurations) {
            if (lastSegment(cDeprecated.first) != io_cBase)
                continue;
            addMessage(2, QStringLiteral("%1: Base configuration '<b>%2/%3</b>' has been updated to '<b>%4</b>'.<br/><br/>")
                              .arg(html(openedFileName()), html(cKitName + '/' + in_cKey.mid(in_cKey.lastIndexOf('/') + 1)),
                                   html(QString::fromStdString(io_cBase)),
                                   html(QString::fromStdString(cDeprecated.second))));
            io_cBase = cDeprecated.second;
            io_bMigrated = true;
            bRenamed = true;
        }
        if (bRenamed)
            return;
    }
    if (qint64(pKit->info.build_time) > migrationDate())
        addMessage(0, QStringLiteral("%1: '<b>%2/%3</b>' is not a defined base configuration.  Either fix the project "
                                     "configuration by adding a base configuration element, renaming the configuration "
                                     "to match a known SDK configuration, or adding this named configuration to the "
                                     "SDK.<br/><br/>")
                          .arg(html(openedFileName()), html(cKitName), html(QString::fromStdString(io_cBase))));
}

// Reads properties and nested groups into one flat table. A group of type "tool" and name "cc"
// adds the segment "tool=cc" to the keys of its properties, so OPT inside it becomes
// "tool=cc/OPT"; writeProperties() builds the groups again from such keys. True means that the
// file needs to be saved in a changed form.
bool ProjectFile::readProperties(const QString& in_cKey, const tinyxml2::XMLElement* in_pParent,
                                 Properties& out_cProperties, const std::string& in_cPrefix)
{
    const int nSlash = in_cKey.indexOf('/', 9);
    const std::string cKit = in_cKey.left(qMax(0, nSlash)).toStdString();
    const QString cName = in_cKey.mid(nSlash + 1);
    const Configuration* pRecord = m_cConfigurations.find(in_cKey);
    const std::string cBase = pRecord ? pRecord->devkitConfiguration : std::string();
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit);
    bool bChanged = false;
    // Each call empties its result, so a nested group has to be read into a table of its own and
    // then be copied over.
    out_cProperties.clear();
    for (auto pChild = in_pParent->FirstChildElement(); pChild; pChild = pChild->NextSiblingElement()) {
        const char* pName = pChild->Attribute("name");
        if (!pName)
            pName = pChild->Attribute("key");
        if (!pName || isReserved(pName))
            continue;
        if (std::strcmp(pChild->Name(), "group") == 0) {
            const char* pType = pChild->Attribute("type");
            if (!pType)
                continue;
            Properties cNested;
            const std::string cPrefix =
                (in_cPrefix.empty() ? std::string() : in_cPrefix + '/') + pType + '=' + pName;
            if (readProperties(in_cKey, pChild, cNested, cPrefix))
                bChanged = true;
            for (const QString& cNestedKey : cNested.keys()) {
                Property cProperty = *cNested.find(cNestedKey);
                // The kit's definitions were looked up by the bare property name, without the
                // group, so what they say about permission and type is not kept for a nested
                // property.
                cProperty.permission = 2;
                cProperty.type = 0;
                out_cProperties.insert(cNestedKey, cProperty);
            }
        } else if (std::strcmp(pChild->Name(), "property") == 0) {
            const std::string cUri = g_cConfigurations + cBase + '/' + pName;
            Property cProperty;
            cProperty.defaultValue = kitValue(cKit, cUri + "/default");
            cProperty.description = kitValue(cKit, cUri + "/description");
            cProperty.options = propertyOptions(cKit, cUri);
            const std::string cPermission = kitValue(cKit, cUri + "/permission");
            // A missing permission counts as read-write, 2; any word other than the two known ones
            // gives 0.
            cProperty.permission = cPermission.empty() || cPermission == "read-write" ? 2
                                   : cPermission == "read-only"                    ? 1
                                                                                   : 0;
            cProperty.state = cPermission.empty() ? 2 : 0;
            cProperty.type = typeCode(kitValue(cKit, cUri + "/type"));
            cProperty.value = pChild->GetText() ? pChild->GetText() : "";
            if (const char* pAlias = pChild->Attribute("alias"))
                cProperty.alias = pAlias;
            const char* pOrigin = pChild->Attribute("origin");
            // The mark says that the value was the default of a property file when saved, so a new
            // default in that file may replace it.
            cProperty.followsDefault = pOrigin && std::strcmp(pOrigin, "default") == 0;
            const QString cPropertyKey =
                QString::fromStdString(in_cPrefix.empty() ? std::string(pName) : in_cPrefix + '/' + pName);
            Property* pHeld = out_cProperties.find(cPropertyKey);
            // Of duplicates the last value wins and the first one's definition stays. The change
            // is reported upwards, so that the file is saved with one entry. A property met twice
            // under an unknown kit goes through the plain insert.
            if (pKit && pHeld) {
                if (qint64(pKit->info.build_time) > migrationDate()) {
                    const QString cBaseText = QString::fromStdString(cBase) == cName ? QString() : QString::fromStdString(cBase);
                    addMessage(1, QStringLiteral("Property '<b>%1/%2(%3)/%4</b>' has duplicates in '<b>%5</b>'")
                                      .arg(html(QString::fromUtf8(pKit->info.name)), html(cName), html(cBaseText),
                                           html(cPropertyKey), html(QDir::toNativeSeparators(m_cOpenedPath))));
                }
                pHeld->value = cProperty.value;
                pHeld->followsDefault = cProperty.followsDefault;
                bChanged = true;
            } else {
                out_cProperties.insert(cPropertyKey, cProperty);
            }
        }
    }
    return bChanged;
}

// ---- The file on disk: writing.

bool ProjectFile::write(QString& io_cError, const QString& in_cPath)
{
    // Everything up to the type check only looks; the file and its backups are touched after both
    // tests have passed. A record without a base, group or properties refuses the whole save, so
    // that a project read halfway does not replace a good file.
    Config::Configurations* pKits = Config::Configurations::instance();
    QStringList cBlank;
    std::string cPreviousKit;
    for (const QString& cKey : m_cConfigurations.keys()) {
        if (cKey.isEmpty())
            continue;
        const Configuration* pRecord = m_cConfigurations.find(cKey);
        if (pRecord->devkitConfiguration.empty() || pRecord->devkitGroup.empty() || pRecord->properties.isEmpty()) {
            const Config::Configurations::Kit* pKit = pKits->findKit(kitOf(cKey));
            cBlank.append(pKit ? QStringLiteral("%1/%2\n").arg(QString::fromUtf8(pKit->info.name),
                                                              cKey.mid(cKey.lastIndexOf('/') + 1))
                               : cKey + '\n');
        }
        // A kit chosen for the session only is left out of the file. That works for one kit; with
        // records of two, the file could not tell them apart without references, so the choice is
        // saved after all.
        if (m_bKitChosen) {
            const std::string cKit = cKey.left(qMax(0, cKey.indexOf('/', 9))).toStdString();
            if (!cPreviousKit.empty() && cKit != cPreviousKit) {
                m_bKitChosen = false;
                m_bSaveKitChoice = true;
            }
            cPreviousKit = cKit;
        }
    }
    const QString cPath = in_cPath.isEmpty() ? filePath().toString() : in_cPath;
    if (!cBlank.isEmpty()) {
        io_cError = QStringLiteral("Blank configurations found in %1.  The following items are probably corrupt: \n")
                        .arg(QFileInfo(cPath).fileName()) +
                    cBlank.join(QString());
        return false;
    }
    if (Utils::mimeTypeForFile(cPath).name() != QLatin1String(g_cMimeType)) {
        io_cError = tr("'%1' is not a project file.").arg(QDir::toNativeSeparators(cPath));
        return false;
    }

    // The document manager must not take this write for a change from outside and offer a reload.
    // From here on every way out has to register the documents again.
    setDocumentsRegistered(false);
    XML::Document cDocument(g_cProjectElements, g_cProjectAttributes);
    cDocument.InsertEndChild(cDocument.NewDeclaration());
    tinyxml2::XMLElement* pProject = cDocument.NewElement("project");
    const ProjectExplorer::Project* pOwner = project();
    // The host's name serves when the file had no name attribute.
    const QString cName = m_cDisplayName.isEmpty() && pOwner ? pOwner->displayName() : m_cDisplayName;
    pProject->SetAttribute("name", cName.toUtf8().constData());
    m_cAliases.writeAliases(cDocument, pProject);
    static const char* const s_cTreeTypes[] = {"auto", "tree", "list"};
    // The form the tree build chose for an automatic one goes with edits, so the next session keeps it; a
    // save with nothing edited leaves the file's own.
    const int nTreeType = m_bModified && m_nFileTreeType <= 0 && m_nTreeType > 0 ? m_nTreeType : m_nFileTreeType;
    // An example: the file has no type (-1) and the tree build chose a list (2). After an edit the
    // file gets type "list"; without one the value stays -1 and no attribute is written.
    if (nTreeType >= 0)
        pProject->SetAttribute("type", s_cTreeTypes[nTreeType <= 2 ? nTreeType : 0]);
    const QString cPaths = pathsText(false);
    if (m_bFilePaths || !cPaths.isEmpty())
        pProject->SetAttribute("path", cPaths.toUtf8().constData());
    cDocument.InsertEndChild(pProject);

    // Files that a pattern produces are left out of the plain list. The ignored ones follow with
    // their flag, and hidden files are written as they are, without an alias.
    writeFileList(cDocument, pProject, pathsForWriting(filesToWrite(), true), "file", nullptr, nullptr);
    writeFileList(cDocument, pProject, pathsForWriting(ignoredFilesToWrite(), true), "file", "ignore", "yes");
    writeFileList(cDocument, pProject, pathsForWriting(m_cHiddenFiles, false), "file", "visible", "no");
    writeFileList(cDocument, pProject, pathsForWriting(m_cFilePatterns, true), "files", nullptr, nullptr);
    writeFileList(cDocument, pProject, pathsForWriting(m_cRecursivePatterns, true), "files", "subfolders", "yes");
    writeConfigurations(cDocument, pProject);
    writeTargets(cDocument, pProject);

    QFile cFile(cPath);
    // The backups are made from the old file before it is overwritten: ".bak" at each save,
    // ".original" only once, as the state that revert() goes back to. A new file or one the owner
    // cannot write gets none.
    if (cFile.exists() && (cFile.permissions() & QFileDevice::WriteOwner)) {
        copyAtomically(cPath, cPath + QLatin1String(".bak"));
        if (!QFileInfo::exists(cPath + QLatin1String(".original")))
            copyAtomically(cPath, cPath + QLatin1String(".original"));
    }
    const bool bSaved = cDocument.SaveFile(cPath.toUtf8().constData()) == tinyxml2::XML_SUCCESS;
    if (bSaved)
        setModified(false);
    else
        io_cError = tr("Could not write '%1': %2.")
                        .arg(QDir::toNativeSeparators(cPath), QString::fromStdString(cDocument.fileProblem()));
    setDocumentsRegistered(true);
    return bSaved;
}

// Writes the host's build configurations first and then the records no target stands for. cWritten
// joins the two passes, so that each key is written once even if two targets share a kit. Nothing
// is added when there is neither a kit, nor a record, nor unread text.
bool ProjectFile::writeConfigurations(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pProject)
{
    ProjectExplorer::Project* pOwner = project();
    ProjectExplorer::Target* pActive = pOwner ? pOwner->activeTarget() : nullptr;
    const ToolChain* pActiveChain = pActive ? ToolChain::ofKit(pActive->kit()) : nullptr;
    // False only while a kit was chosen for this session without saving the choice; the file then
    // goes without any kit, folder or revision.
    const bool bKitReferences = m_bSaveKitChoice || !m_bKitChosen;
    if (!pActiveChain && m_cConfigurations.isEmpty() && m_cUnreadConfigurations.isEmpty())
        return false;

    tinyxml2::XMLElement* pConfigurations = io_cDocument.NewElement("configurations");
    ProjectExplorer::BuildConfiguration* pDefault = pActive ? pActive->activeBuildConfiguration() : nullptr;
    if (bKitReferences) {
        const QString cDefaultKit = pActiveChain ? pActiveChain->kitUri() : m_cDefaultKit;
        if (!cDefaultKit.isEmpty())
            pConfigurations->SetAttribute("defaultKit", cDefaultKit.toUtf8().constData());
    }
    // With a single build configuration the attribute would say nothing and is left out. Without
    // an active kit the name read from the file is written back.
    if (pDefault && pActive->buildConfigurations().size() > 1)
        pConfigurations->SetAttribute("default", pDefault->displayName().toUtf8().constData());
    else if (!pActiveChain && !m_cDefaultConfiguration.isEmpty())
        pConfigurations->SetAttribute("default", m_cDefaultConfiguration.toUtf8().constData());
    in_pProject->InsertEndChild(pConfigurations);

    QStringList cWritten;
    if (pActiveChain) {
        for (ProjectExplorer::Target* pTarget : pOwner->targets()) {
            const ToolChain* pToolChain = ToolChain::ofKit(pTarget->kit());
            if (!pToolChain)
                continue;
            for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
                const QString cKey = keyOf(pToolChain, pConfiguration->displayName());
                if (cWritten.contains(cKey))
                    continue;
                const Configuration* pRecord = m_cConfigurations.find(cKey);
                if (!pRecord) {
                    addMessage(1, tr("The configuration <b>%1</b> has no settings and was not written.").arg(html(cKey)));
                    continue;
                }
                writeConfiguration(pConfigurations, cKey, *pRecord, pToolChain,
                                   bKitReferences && pRecord->unsettledGroup.empty(), pConfiguration == pDefault);
                cWritten.append(cKey);
            }
        }
    }
    // Configurations without a host target (a kit not installed here, a cancelled kit choice) stay in the file.
    for (const QString& cKey : m_cConfigurations.keys()) {
        if (cKey.isEmpty() || cWritten.contains(cKey) || isInternalName(cKey.mid(cKey.lastIndexOf('/') + 1)))
            continue;
        const Configuration* pRecord = m_cConfigurations.find(cKey);
        // No host configuration is active to compare with here, so the default is recognised by
        // the kit and name that were read.
        const bool bDefault = !pActiveChain && kitOf(cKey) == m_cDefaultKit.toStdString() &&
                              cKey.mid(cKey.lastIndexOf('/') + 1) == m_cDefaultConfiguration;
        writeConfiguration(pConfigurations, cKey, *pRecord, nullptr,
                           bKitReferences && pRecord->unsettledGroup.empty(), bDefault);
    }
    for (const QByteArray& cText : m_cUnreadConfigurations) {
        tinyxml2::XMLDocument cUnread;
        // A node belongs to the document that made it, so the parsed element is cloned into the
        // one being written and not inserted itself.
        if (cUnread.Parse(cText.constData(), std::size_t(cText.size())) == tinyxml2::XML_SUCCESS && cUnread.RootElement())
            pConfigurations->InsertEndChild(cUnread.RootElement()->DeepClone(&io_cDocument));
    }
    return true;
}

// in_pToolChain is null for a record without a host target. The kit then comes from the key, and
// folder, revision and group are those read from the file, so the data of a kit missing on this
// machine survive a save here.
void ProjectFile::writeConfiguration(tinyxml2::XMLElement* in_pConfigurations, const QString& in_cKey,
                                     const Configuration& in_cRecord, const ToolChain* in_pToolChain,
                                     bool in_bKitReferences, bool in_bDefault)
{
    static const std::pair<const char*, std::uint8_t> s_cWords[] = {
        {"clean", OptionClean},           {"build", OptionBuild},
        {"deploy", OptionDeploy},         {"run", OptionRun},
        {"finalBuild", OptionFinalBuild}, {"finalDeploy", OptionFinalDeploy},
        {"targetAll", OptionTargetAll},
    };
    QStringList cWords;
    for (const auto& cWord : s_cWords)
        if (in_cRecord.options & cWord.second)
            cWords.append(QLatin1String(cWord.first));
    if (in_bDefault)
        cWords.append(QStringLiteral("default"));
    const std::string cKit = in_pToolChain ? in_pToolChain->kitUri().toStdString() : kitOf(in_cKey);

    tinyxml2::XMLElement* pElement = in_pConfigurations->InsertNewChildElement("configuration");
    pElement->SetAttribute("name", in_cKey.mid(in_cKey.lastIndexOf('/') + 1).toUtf8().constData());
    if (in_bKitReferences && !cKit.empty())
        pElement->SetAttribute("kit", cKit.c_str());
    pElement->SetAttribute("options", cWords.join('|').toUtf8().constData());
    appendText(pElement, "devkitConfiguration", in_cRecord.devkitConfiguration);
    if (in_bKitReferences && in_pToolChain) {
        appendText(pElement, "devkitPath",
                   QDir(m_cDirectory).relativeFilePath(in_pToolChain->devkitPath(false)).toStdString());
        appendText(pElement, "devkitRevision", std::to_string(in_pToolChain->devkitRevision()));
    } else if (in_bKitReferences) {
        if (!in_cRecord.devkitPath.isEmpty())
            appendText(pElement, "devkitPath", QDir(m_cDirectory).relativeFilePath(in_cRecord.devkitPath).toStdString());
        if (!in_cRecord.devkitRevision.empty())
            appendText(pElement, "devkitRevision", in_cRecord.devkitRevision);
    }
    // An unsettled group goes before the tool chain's, so that the marker stays in the file and
    // the next load asks again.
    const std::string cGroup = !in_cRecord.unsettledGroup.empty() ? in_cRecord.unsettledGroup
                               : in_pToolChain                   ? in_pToolChain->devkitGroup()
                                                                 : in_cRecord.devkitGroup;
    appendText(pElement, "devkitGroup", cGroup);
    // Written when there is a value or when the file had the element, even an empty one.
    if (in_cRecord.deployProjectElement || !in_cRecord.deployProject.isEmpty())
        appendText(pElement, "deployProject", in_cRecord.deployProject.toStdString());
    if (in_cRecord.targetElement || !in_cRecord.target.isEmpty())
        appendText(pElement, "target", in_cRecord.target.toStdString());
    writeProperties(pElement, in_cRecord.properties);
}

// Turns the flat keys back into nested groups and is the reverse of readProperties(). The keys are
// sorted first, which brings the properties of one group together, so that a group is opened once
// and its properties are written in a row.
void ProjectFile::writeProperties(tinyxml2::XMLElement* in_pConfiguration, const Properties& in_cProperties)
{
    std::map<std::string, const Property*> cSorted;
    for (const QString& cKey : in_cProperties.keys()) {
        const Property* pProperty = in_cProperties.find(cKey);
        if (!(pProperty->state & 8))
            cSorted.emplace(cKey.toStdString(), pProperty);
    }
    std::vector<tinyxml2::XMLElement*> cOpen{in_pConfiguration};
    std::vector<std::string> cSegments;
    std::string cPath;
    for (const auto& cEntry : cSorted) {
        const std::string& cKey = cEntry.first;
        // Closes groups until the key lies below the open path. After "tool=cc/B" the path is
        // "tool=cc/", of length 8; for "tool=ld/C" it does not fit, so the segment of 7 characters
        // and its slash are cut and the path is empty again. The configuration element at the
        // bottom is not closed.
        while (cKey.find(cPath) == std::string::npos && cOpen.size() > 1) {
            cOpen.pop_back();
            cPath.resize(cPath.size() - cSegments.back().size() - 1);
            cSegments.pop_back();
        }
        std::string cRest = cKey.substr(cKey.find(cPath) + cPath.size());
        std::size_t nSlash;
        // Opens one group for each segment still ahead of the name: "tool=ld/C" opens a group with
        // type "tool" and name "ld" and leaves "C" as the property's name. A segment without '='
        // gives a group without a type.
        while ((nSlash = cRest.find('/')) != std::string::npos) {
            const std::string cSegment = cRest.substr(0, nSlash);
            tinyxml2::XMLElement* pGroup = cOpen.back()->InsertNewChildElement("group");
            const std::size_t nEquals = cSegment.find('=');
            pGroup->SetAttribute("name", nEquals == std::string::npos ? cSegment.c_str()
                                                                      : cSegment.substr(nEquals + 1).c_str());
            if (nEquals != std::string::npos)
                pGroup->SetAttribute("type", cSegment.substr(0, nEquals).c_str());
            cOpen.push_back(pGroup);
            cSegments.push_back(cSegment);
            cPath += cSegment + '/';
            cRest = cRest.substr(nSlash + 1);
        }
        tinyxml2::XMLElement* pProperty = cOpen.back()->InsertNewChildElement("property");
        pProperty->SetAttribute("name", cRest.c_str());
        if (!cEntry.second->alias.empty())
            pProperty->SetAttribute("alias", cEntry.second->alias.c_str());
        if (cEntry.second->followsDefault)
            pProperty->SetAttribute("origin", "default");
        if (!cEntry.second->value.empty())
            pProperty->SetText(cEntry.second->value.c_str());
    }
}

// Each pair holds the full path, by which the list is sorted, and the form to write; only the
// second goes into the file.
bool ProjectFile::writeFileList(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pParent,
                                const WrittenPaths& in_cPaths, const char* in_pName, const char* in_pFlag,
                                const char* in_pValue)
{
    for (const auto& cPair : in_cPaths)
        writeFileEntry(io_cDocument, in_pParent, cPair.second, in_pName, in_pFlag, in_pValue);
    return true;
}

bool ProjectFile::writeFileEntry(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pParent,
                                 const QString& in_cPath, const char* in_pName, const char* in_pFlag,
                                 const char* in_pValue)
{
    tinyxml2::XMLElement* pElement = io_cDocument.NewElement(in_pName);
    if (!pElement)
        return false;
    if (in_pFlag && in_pValue)
        pElement->SetAttribute(in_pFlag, in_pValue);
    pElement->SetAttribute("path", in_cPath.toUtf8().constData());
    in_pParent->InsertEndChild(pElement);
    return true;
}

// Names only: the devices are set at run time and are not part of the file.
bool ProjectFile::writeTargets(tinyxml2::XMLDocument& io_cDocument, tinyxml2::XMLElement* in_pProject)
{
    tinyxml2::XMLElement* pTargets = io_cDocument.NewElement("targets");
    if (!pTargets)
        return false;
    for (const QString& cName : m_cTargets.keys())
        pTargets->InsertNewChildElement("target")->SetAttribute("name", cName.toUtf8().constData());
    in_pProject->InsertEndChild(pTargets);
    return true;
}

// The plug-in's own project decides for all its documents; a file under another kind of project
// registers just itself. write(), rename() and revert() call this in pairs around their changes to
// files on disk.
void ProjectFile::setDocumentsRegistered(bool in_bRegistered)
{
    if (auto* pProject = qobject_cast<Project*>(project())) {
        pProject->setDocumentsRegistered(in_bRegistered);
        return;
    }
    if (in_bRegistered)
        Core::DocumentManager::addDocument(this);
    else
        Core::DocumentManager::removeDocument(this);
}

// ---- Projects inside a kit and property files.

bool ProjectFile::isSdkProject() const
{
    // The path is tested as well because the flag is only set by load().
    return m_bSdkProject || m_cOpenedPath.startsWith(QLatin1String(g_cSdkPrefix));
}

std::string ProjectFile::activeKitIdentity() const
{
    const ProjectExplorer::Project* pOwner = project();
    const ProjectExplorer::Target* pTarget = pOwner ? pOwner->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

bool ProjectFile::savePromptSuppressed()
{
    return WorkspaceManager::instance()->suppressSavePrompt();
}

// Reads a kit's project so that it fits the kit in use: kit references, folders and revisions go,
// and each configuration gets the given identity. Only the document in memory is changed, not the
// file.
int ProjectFile::normaliseSdkProject(const QString& in_cPath, const std::string& in_cKitIdentity,
                                     XML::Document& io_cDocument)
{
    const tinyxml2::XMLError nError = io_cDocument.LoadFile(in_cPath.toUtf8().constData());
    if (nError != tinyxml2::XML_SUCCESS)
        return nError;
    tinyxml2::XMLElement* pProject = io_cDocument.FirstChildElement("project");
    tinyxml2::XMLElement* pConfigurations = pProject ? pProject->FirstChildElement("configurations") : nullptr;
    if (pProject)
        pProject->DeleteAttribute("path");
    if (!pConfigurations)
        return tinyxml2::XML_SUCCESS;
    pConfigurations->DeleteAttribute("defaultKit");
    std::vector<std::string> cKept;
    tinyxml2::XMLElement* pElement = pConfigurations->FirstChildElement("configuration");
    while (pElement) {
        // Fetched first, since deleting the element would leave no way to its neighbour.
        tinyxml2::XMLElement* pNext = pElement->NextSiblingElement("configuration");
        const char* pName = pElement->Attribute("name");
        // All configurations get the same kit, so two of one name would end up under the same key.
        // The first is kept, and one without a name is dropped.
        if (!pName || std::find(cKept.begin(), cKept.end(), pName) != cKept.end()) {
            pConfigurations->DeleteChild(pElement);
        } else {
            cKept.emplace_back(pName);
            pElement->SetAttribute("kit", in_cKitIdentity.c_str());
            if (tinyxml2::XMLElement* pPath = pElement->FirstChildElement("devkitPath"))
                pElement->DeleteChild(pPath);
            if (tinyxml2::XMLElement* pRevision = pElement->FirstChildElement("devkitRevision"))
                pElement->DeleteChild(pRevision);
        }
        pElement = pNext;
    }
    return tinyxml2::XML_SUCCESS;
}

std::string ProjectFile::sdkProjectText(const QString& in_cPath, const std::string& in_cKitIdentity)
{
    XML::Document cDocument(g_cProjectElements, g_cProjectAttributes);
    if (normaliseSdkProject(in_cPath, in_cKitIdentity, cDocument) != tinyxml2::XML_SUCCESS)
        return std::string();
    tinyxml2::XMLPrinter cPrinter(nullptr, false);
    cDocument.Print(&cPrinter);
    return std::string(cPrinter.CStr());
}

// Brings the definitions of one property file into every configuration: new properties are added,
// known ones are updated by mergeDefinition(), and those the file defined before but no longer
// does go back to the kit. False means that the file could not be read.
bool ProjectFile::mergePropertyFile(const QString& in_cPath)
{
    const bool bOverride = QFileInfo(in_cPath).suffix() == QLatin1String("override");
    // Watched even when it cannot be read now, so that a later correction of the file is noticed.
    if (!m_cWatchedFiles.contains(in_cPath)) {
        watcher()->addPath(in_cPath);
        m_cWatchedFiles.append(in_cPath);
    }
    PropertiesDocument cDocument;
    QString cError;
    if (cDocument.open(&cError, in_cPath, in_cPath) != Core::IDocument::Success) {
        addMessage(0, cError);
        // Definitions from an earlier reading are taken back, because nothing stands behind them
        // any more; the values stay.
        unmergePropertyFile(in_cPath);
        return false;
    }
    // Kept apart from the records too, so that addConfiguration() can give them to configurations
    // made later.
    for (const QString& cName : cDocument.m_cProperties.keys())
        m_cPropertyDefinitions.insert(cName, *cDocument.m_cProperties.find(cName));

    const std::string cRelative = relativeToProject(in_cPath);
    const QStringList cKeys = m_cConfigurations.keys();
    // What this file supplied so far, by configuration, collected before the merge marks further
    // properties as its own. Had it defined A and B before and now only A, then B is left over at
    // the end and is restored to the kit's definition.
    QHash<QString, QStringList> cSupplied;
    QHash<QString, QString> cMappings;
    for (const QString& cKey : cKeys) {
        const Configuration* pRecord = m_cConfigurations.find(cKey);
        for (const QString& cName : pRecord->properties.keys()) {
            const Property* pProperty = pRecord->properties.find(cName);
            if ((pProperty->state & 4) && pProperty->kitProperty == cRelative)
                cSupplied[cKey].append(cName);
        }
        cMappings.insert(cKey, mappedProperty(cKey, "DEFINES", false));
    }
    for (const QString& cName : cDocument.m_cProperties.keys()) {
        const Property& cDefinition = *cDocument.m_cProperties.find(cName);
        for (const QString& cKey : cKeys)
            mergeDefinition(cKey, cName, cDefinition, bOverride, cRelative, cMappings.value(cKey));
        for (const QString& cKey : cKeys)
            cSupplied[cKey].removeAll(cName);
    }
    for (const QString& cKey : cKeys)
        for (const QString& cName : cSupplied.value(cKey))
            restoreKitProperty(cKey, cName);
    return true;
}

// A value is replaced in two cases: the file is an override, or the value has followed the default
// and the default has changed. A missing property is added with the default. Any other value is
// the user's and stays, while its definition is renewed below all the same.
void ProjectFile::mergeDefinition(const QString& in_cKey, const QString& in_cName, const Property& in_cDefinition,
                                  bool in_bOverride, const std::string& in_cRelative, const QString& in_cMapping)
{
    Properties& cProperties = m_cConfigurations.find(in_cKey)->properties;
    Property* pRecord = cProperties.find(in_cName);
    if (pRecord && in_bOverride) {
        pRecord->value = in_cDefinition.defaultValue;
        setModified(true);
    } else if (pRecord && pRecord->followsDefault && pRecord->value != in_cDefinition.defaultValue) {
        pRecord->value = in_cDefinition.defaultValue;
        setModified(true);
    } else if (!pRecord) {
        Property cNew;
        cNew.value = in_cDefinition.defaultValue;
        cNew.followsDefault = true;
        cProperties.insert(in_cName, cNew);
        pRecord = cProperties.find(in_cName);
        setModified(true);
    }
    // A definition without an alias joins the property that the kit maps to DEFINES, so that its
    // value becomes part of the defines in activeMappedProperty().
    const std::string cAlias = !in_cDefinition.alias.empty() ? in_cDefinition.alias : in_cMapping.toStdString();
    pRecord->description = in_cDefinition.description;
    pRecord->defaultValue = in_cDefinition.defaultValue;
    pRecord->options = in_cDefinition.options;
    // A value from an override file cannot be edited in the project, hence read-only.
    pRecord->permission = in_bOverride ? 1 : 2;
    // Replaces all state bits. With bit 8 gone, a property that the kit had added is written to
    // the file from now on.
    pRecord->state = 4;
    // Holds the path of the property file here, relative to the project. mergePropertyFile() and
    // unmergePropertyFile() recognise by it what came from which file.
    pRecord->kitProperty = in_cRelative;
    // Three cases: both have an alias and they differ, then the definition's wins with a message;
    // only the record has one, then it is kept and a warning says so; the record has none, then it
    // takes the definition's, which may be empty too.
    if (!pRecord->alias.empty() && !cAlias.empty() && cAlias != pRecord->alias) {
        addMessage(2, QStringLiteral("The alias %1/%2/<b>%3</b> has an updated to '%2/<b>%4</b>'.")
                          .arg(html(in_cKey), html(in_cName), html(QString::fromStdString(pRecord->alias)),
                               html(QString::fromStdString(cAlias))));
        pRecord->alias = cAlias;
    } else if (!pRecord->alias.empty() && cAlias.empty()) {
        const std::string cKit = kitOf(in_cKey);
        const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(cKit);
        addMessage(1, QStringLiteral("%1: Using project's <u>backup alias</u> '<b>%2/%3/%4</b>' = '%5'.")
                          .arg(html(QFileInfo(m_cOpenedPath).fileName()),
                               html(pKit ? QString::fromUtf8(pKit->info.name) : QString::fromStdString(cKit)),
                               html(in_cKey.mid(in_cKey.lastIndexOf('/') + 1)), html(in_cName),
                               html(QString::fromStdString(pRecord->alias))));
    } else if (pRecord->alias.empty()) {
        pRecord->alias = cAlias;
    }
    if (pRecord->options.size() == 1)
        pRecord->options.emplace_back();
}

// A property the file no longer defines becomes the kit's property again, with the user's value.
void ProjectFile::restoreKitProperty(const QString& in_cKey, const QString& in_cName)
{
    Configuration& cRecord = *m_cConfigurations.find(in_cKey);
    // Saved first, because the property is removed so that ensureProperty() will add it again with
    // the kit's definition and the kit's default as its value.
    const std::string cValue = cRecord.properties.value(in_cName).value;
    cRecord.properties.remove(in_cName);
    ensureProperty(cRecord.properties, in_cName, kitOf(in_cKey),
                   g_cConfigurations + cRecord.devkitConfiguration + '/' + in_cName.toStdString());
    Property& cProperty = *cRecord.properties.find(in_cName);
    cProperty.value = cValue;
    cProperty.state = 2;
    cProperty.permission = 2;
    cProperty.type = 0;
    setModified(true);
}

// Turns the properties of the file into plain ones of the configuration: the definition goes, the
// value stays. Properties that came from other files are recognised by their path and left alone.
void ProjectFile::unmergePropertyFile(const QString& in_cPath)
{
    const std::string cRelative = relativeToProject(in_cPath);
    for (const QString& cKey : m_cConfigurations.keys()) {
        Properties& cProperties = m_cConfigurations.find(cKey)->properties;
        for (const QString& cName : cProperties.keys()) {
            Property& cProperty = *cProperties.find(cName);
            if (!(cProperty.state & 4) || cProperty.kitProperty != cRelative)
                continue;
            cProperty.state = 2;
            cProperty.options.clear();
            cProperty.description.clear();
            // Before the default is cleared, as an empty value would otherwise lose the text it
            // stood for.
            if (cProperty.value.empty())
                cProperty.value = cProperty.defaultValue;
            cProperty.defaultValue.clear();
            cProperty.alias.clear();
            cProperty.kitProperty.clear();
            cProperty.permission = 2;
            cProperty.type = 0;
        }
    }
}

// Callers may pass any path: a file with another suffix gives false and nothing happens. With
// in_bReport the messages are started anew and a failure is shown in a modal dialog, during which
// events go on being handled.
bool ProjectFile::updateProperties(const QString& in_cPath, bool in_bReport)
{
    const QString cSuffix = QFileInfo(in_cPath).suffix();
    if (cSuffix != QLatin1String("props") && cSuffix != QLatin1String("override"))
        return false;
    if (in_bReport)
        m_cMessages = QStringList{QString(), QString(), QString()};
    const bool bMerged = mergePropertyFile(in_cPath);
    if (in_bReport && !bMerged) {
        const QString cTexts[3] = {message(0), message(1), message(2)};
        MessageDialog cDialog(Core::ICore::mainWindow(), tr("Updating Properties"), cTexts);
        cDialog.exec();
    }
    return bMerged;
}

std::string ProjectFile::relativeToProject(const QString& in_cPath) const
{
    return QDir(m_cDirectory).relativeFilePath(in_cPath).toStdString();
}

// ---- Housekeeping: messages, file lists, project actions.

void ProjectFile::addMessage(int in_nLevel, const QString& in_cText)
{
    // Level 0 holds the errors, the first of which reload() hands on, 1 the warnings and 2 the
    // notes on migrations. Entries of one level are joined by a line break tag, so texts passed
    // here are rich text.
    if (in_nLevel < 0 || in_nLevel > 2)
        return;
    // The list may still be empty when a message comes before the first load.
    while (m_cMessages.size() < 3)
        m_cMessages.append(QString());
    QString& cMessage = m_cMessages[in_nLevel];
    if (!cMessage.isEmpty())
        cMessage += QLatin1String("<br/>");
    cMessage += in_cText;
}

QString ProjectFile::message(int in_nLevel) const
{
    return m_cMessages.value(in_nLevel);
}

std::vector<std::string> ProjectFile::patternFiles() const
{
    std::vector<std::string> cFiles;
    for (const QString& cPattern : m_cFilePatterns) {
        const QFileInfo cInfo(cPattern);
        Common::File::findFiles(cInfo.path().toStdString(), cInfo.fileName().toStdString(), cFiles);
    }
    for (const QString& cPattern : m_cRecursivePatterns) {
        const QFileInfo cInfo(cPattern);
        Common::File::findFilesRecursive(cInfo.path().toStdString(), cInfo.fileName().toStdString(), cFiles);
    }
    return cFiles;
}

// The listed files followed by those the patterns find, without the ignored ones. With no pattern
// file to add, the copy still shares its data with m_cFiles, which load() makes use of.
QStringList ProjectFile::allFiles() const
{
    QStringList cFiles = m_cFiles;
    for (const std::string& cFile : patternFiles()) {
        const QString cPath = QString::fromStdString(cFile);
        if (!m_cIgnoredFiles.contains(cPath))
            cFiles.append(cPath);
    }
    return cFiles;
}

// Takes the file out of the project, not off the disk. A path that neither the list nor a pattern
// yields gives false.
bool ProjectFile::removeFile(const QString& in_cPath)
{
    if (!allFiles().contains(in_cPath))
        return false;
    const QString cSuffix = QFileInfo(in_cPath).suffix();
    if ((cSuffix == QLatin1String("props") || cSuffix == QLatin1String("override")) && QFileInfo::exists(in_cPath)) {
        // Only files that were watched are taken from the watcher. The properties that the file
        // defined are released as plain ones right after.
        if (m_cWatchedFiles.removeAll(in_cPath))
            watcher()->removePath(in_cPath);
        unmergePropertyFile(in_cPath);
        refreshEnvironment();
    }
    bool bIgnored = false;
    for (const QString& cPattern : m_cRecursivePatterns) {
        const QString cFolder = QFileInfo(cPattern).path() + '/';
        if (in_cPath.contains(cFolder) && in_cPath.endsWith(cPattern.mid(cPattern.indexOf('*') + 1))) {
            bIgnored = true;
            break;
        }
    }
    for (int nIndex = 0; !bIgnored && nIndex < m_cFilePatterns.size(); ++nIndex) {
        const QString& cPattern = m_cFilePatterns[nIndex];
        const QString cFolder = QFileInfo(cPattern).path();
        // A plain pattern does not reach into subfolders: of "/w/src/a/b.c" the part after the
        // folder is "a/b.c", and its '/' rules it out, whereas "/w/src/b.c" matches.
        if (in_cPath.contains(cFolder + '/') && !in_cPath.mid(cFolder.size() + 1).contains('/') &&
            in_cPath.endsWith(cPattern.mid(cPattern.indexOf('*') + 1)))
            bIgnored = true;
    }
    if (bIgnored && !m_cIgnoredFiles.contains(in_cPath))
        m_cIgnoredFiles.append(in_cPath);
    m_cFiles.removeAll(in_cPath);
    setModified(true);
    return true;
}

// A file that a pattern finds needs no entry of its own, as the next load finds it again.
QStringList ProjectFile::filesToWrite() const
{
    QStringList cFiles = m_cFiles;
    for (const std::string& cFile : patternFiles())
        cFiles.removeAll(QString::fromStdString(cFile));
    return cFiles;
}

// An ignored file matters only while a pattern would produce it. Entries whose file or pattern is
// gone are dropped at the save.
QStringList ProjectFile::ignoredFilesToWrite() const
{
    const std::vector<std::string> cProduced = patternFiles();
    QStringList cFiles;
    for (const QString& cFile : m_cIgnoredFiles)
        if (std::find(cProduced.begin(), cProduced.end(), cFile.toStdString()) != cProduced.end())
            cFiles.append(cFile);
    return cFiles;
}

// Such a file is found by its name at each load and therefore gets no entry in the project file.
bool ProjectFile::isCompanionPropertyFile(const QString& in_cPath) const
{
    const QFileInfo cInfo(in_cPath);
    const QFileInfo cProject(filePath().toString());
    return cInfo.suffix() == QLatin1String("props") && cInfo.absolutePath() == cProject.absolutePath() &&
           cInfo.completeBaseName() == cProject.completeBaseName();
}

ProjectFile::WrittenPaths ProjectFile::pathsForWriting(const QStringList& in_cPaths, bool in_bConvert)
{
    // Sorted by the full path and free of duplicates, so the written file does not depend on the
    // order in which files were added and two saves can be compared line by line.
    std::map<QString, QString> cPairs;
    for (const QString& cPath : in_cPaths) {
        if (!in_bConvert)
            cPairs[cPath] = cPath;
        else if (!isCompanionPropertyFile(cPath))
            cPairs[cPath] = m_cAliases.aliasPath(cPath, !m_bNetworkFiles);
    }
    WrittenPaths cResult;
    for (const auto& cPair : cPairs)
        cResult.append(qMakePair(cPair.first, cPair.second));
    return cResult;
}

// Renames the project file together with its backups and settings files, then saves under the new
// name. It refuses an empty name, one with a '/', the old name, and a name for which one of the
// files exists already, so nothing is overwritten.
bool ProjectFile::rename(const QString& in_cNewBase)
{
    const QFileInfo cOpened(resolveAliases(m_cOpenedPath));
    const QDir cFolder = cOpened.absoluteDir();
    const QString cOldBase = cOpened.completeBaseName();
    const QStringList cSuffixes = QStringLiteral(".x2p|.x2p.bak|.x2p.original|.x2p.user|.settings").split('|');
    if (in_cNewBase.isEmpty() || in_cNewBase.contains('/') || in_cNewBase == cOldBase)
        return false;
    for (const QString& cSuffix : cSuffixes)
        if (QFileInfo::exists(cFolder.filePath(in_cNewBase + cSuffix)))
            return false;

    setDocumentsRegistered(false);
    QStringList cDone;
    bool bFailed = false;
    for (const QString& cSuffix : cSuffixes) {
        const QString cFrom = cFolder.filePath(cOldBase + cSuffix);
        if (!QFileInfo::exists(cFrom))
            continue;
        if (!QFile::rename(cFrom, cFolder.filePath(in_cNewBase + cSuffix))) {
            bFailed = true;
            break;
        }
        cDone.append(cSuffix);
    }
    // All or nothing: the files renamed so far get their old names back, and the paths in memory
    // have not been touched yet.
    if (bFailed) {
        for (const QString& cSuffix : cDone)
            QFile::rename(cFolder.filePath(in_cNewBase + cSuffix), cFolder.filePath(cOldBase + cSuffix));
        setDocumentsRegistered(true);
        return false;
    }
    m_cDisplayName = in_cNewBase;
    m_cOpenedPath = cFolder.absoluteFilePath(in_cNewBase + QLatin1String(".x2p"));
    setFilePath(Utils::FileName::fromString(m_cOpenedPath));
    setDocumentsRegistered(true);
    // save() without a file name returns early for an unmodified file, but the new project name
    // still has to get into the XML.
    m_bModified = true;
    return save(nullptr);
}

// Copies the file on disk, not the edits in memory, to the ".original" that revert() uses. An
// existing copy is replaced only on request, and a file that the owner cannot write gives false
// without an error text.
bool ProjectFile::snapshot(bool in_bReplace, QString* out_pError)
{
    const QString cPath = filePath().toString();
    const QString cSnapshot = cPath + QLatin1String(".original");
    if (!(QFile::permissions(cPath) & QFileDevice::WriteOwner))
        return false;
    if (!in_bReplace && QFileInfo::exists(cSnapshot))
        return false;
    return copyAtomically(cPath, cSnapshot, out_pError);
}

// Puts the ".original" copy back over the project file. Only the disk changes; the records in
// memory are the old ones until the caller loads the file again.
bool ProjectFile::revert()
{
    const QString cPath = filePath().toString();
    const QString cSnapshot = cPath + QLatin1String(".original");
    if (!(QFile::permissions(cSnapshot) & QFileDevice::WriteOwner) ||
        !(QFile::permissions(cPath) & QFileDevice::WriteOwner))
        return false;
    setDocumentsRegistered(false);
    const bool bCopied = copyAtomically(cSnapshot, cPath);
    setDocumentsRegistered(true);
    if (bCopied)
        setModified(false);
    return bCopied;
}

void ProjectFile::discardChanges()
{
    // The copy was taken by setModified(false), that is with the last load or save. Only the
    // configurations go back.
    m_cConfigurations = m_cSavedConfigurations;
    m_bModified = false;
    refreshEnvironment();
}

void ProjectFile::clear()
{
    setModified(false);
    m_bNetworkFiles = false;
    m_nFileTreeType = -1;
    m_bFilePaths = false;
    m_cAliases.clear();
    m_cConfigurations.clear();
    m_cUnreadConfigurations.clear();
    m_cFiles.clear();
    m_cFilePatterns.clear();
    m_cRecursivePatterns.clear();
    m_cHiddenFiles.clear();
    m_cIgnoredFiles.clear();
    // Every watched path stands in this list, so emptying it ends all watches. With an empty list
    // watcher() is not called, and no watcher is made just to be cleared.
    while (!m_cWatchedFiles.isEmpty())
        watcher()->removePath(m_cWatchedFiles.takeLast());
}

// Only the active configuration of the start-up project is told; the others get their environment
// when they become active.
void ProjectFile::refreshEnvironment()
{
    ProjectExplorer::Project* pOwner = project();
    if (!pOwner || ProjectExplorer::SessionManager::startupProject() != pOwner || !pOwner->activeTarget())
        return;
    if (ProjectExplorer::BuildConfiguration* pConfiguration = pOwner->activeTarget()->activeBuildConfiguration())
        emit pConfiguration->environmentChanged();
}

// ---- Step lists and targets.

void ProjectFile::onAddedTarget(ProjectExplorer::Target* in_pTarget)
{
    using ProjectExplorer::Target;
    // Unique connections, so that a target reported twice does not lead to two calls for each
    // signal.
    connect(in_pTarget, &Target::addedBuildConfiguration, this, &ProjectFile::onAddedBuildConfiguration,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::removedBuildConfiguration, this, &ProjectFile::onRemovedBuildConfiguration,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::addedDeployConfiguration, this, &ProjectFile::onAddedDeployConfiguration,
            Qt::UniqueConnection);
    connect(in_pTarget, &Target::removedDeployConfiguration, this, &ProjectFile::onRemovedDeployConfiguration,
            Qt::UniqueConnection);
    // Build configurations the target already has will send no signal of being added, so their
    // step lists are connected here.
    for (ProjectExplorer::BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations())
        onAddedBuildConfiguration(pConfiguration);
}

void ProjectFile::onAddedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    connectStepLists(in_pConfiguration, nullptr);
}

void ProjectFile::onAddedDeployConfiguration(ProjectExplorer::DeployConfiguration* in_pConfiguration)
{
    connectStepLists(nullptr, in_pConfiguration);
}

void ProjectFile::onRemovedDeployConfiguration(ProjectExplorer::DeployConfiguration*) {}

void ProjectFile::connectStepList(ProjectExplorer::BuildStepList* in_pList)
{
    using ProjectExplorer::BuildStepList;
    if (!in_pList)
        return;
    // All three signals end in the same work of keeping the record in step with the lists. Null is
    // allowed by the test above, for a configuration that lacks one of the lists.
    connect(in_pList, &BuildStepList::stepInserted, this, &ProjectFile::onStepInserted, Qt::UniqueConnection);
    connect(in_pList, &BuildStepList::stepMoved, this, &ProjectFile::onStepMoved, Qt::UniqueConnection);
    connect(in_pList, &BuildStepList::stepRemoved, this, &ProjectFile::onStepRemoved, Qt::UniqueConnection);
}

void ProjectFile::disconnectStepList(ProjectExplorer::BuildStepList* in_pList)
{
    if (!in_pList)
        return;
    // The file connects nothing else of a step list: one pass drops the three connections.
    disconnect(in_pList, nullptr, this, nullptr);
}

// Either argument may be null: build configurations bring a build and a clean list, deploy
// configurations bring one list.
void ProjectFile::connectStepLists(ProjectExplorer::BuildConfiguration* in_pBuild,
                                   ProjectExplorer::DeployConfiguration* in_pDeploy)
{
    if (in_pBuild) {
        connectStepList(in_pBuild->stepList(g_cBuildSteps));
        connectStepList(in_pBuild->stepList(g_cCleanSteps));
    }
    if (in_pDeploy)
        connectStepList(in_pDeploy->stepList());
}

void ProjectFile::disconnectStepLists(ProjectExplorer::BuildConfiguration* in_pBuild,
                                      ProjectExplorer::DeployConfiguration* in_pDeploy)
{
    if (in_pBuild) {
        disconnectStepList(in_pBuild->stepList(g_cBuildSteps));
        disconnectStepList(in_pBuild->stepList(g_cCleanSteps));
    }
    if (in_pDeploy)
        disconnectStepList(in_pDeploy->stepList());
}

void ProjectFile::onStepInserted(int)
{
    // sender() is valid only inside a slot called by a signal. Called directly, this gives null
    // and syncStepBits() does nothing.
    syncStepBits(qobject_cast<ProjectExplorer::BuildStepList*>(sender()));
}

void ProjectFile::onStepRemoved(int)
{
    syncStepBits(qobject_cast<ProjectExplorer::BuildStepList*>(sender()));
}

void ProjectFile::onStepMoved(int, int)
{
    // The order of steps does not show in the option bits, so there is nothing to compute and the
    // file is only marked.
    setModified(true);
}

// Works out the build, clean and deploy bits from whether the three lists have steps, whichever
// list sent the signal. It looks at the active configurations of the sender's target. With
// "clean|build|run" and the last build step removed, "clean|run" remains.
void ProjectFile::syncStepBits(ProjectExplorer::BuildStepList* in_pSender)
{
    ProjectExplorer::Project* pOwner = project();
    if (!pOwner || !in_pSender)
        return;
    ProjectExplorer::Target* pTarget = in_pSender->target();
    if (!pTarget || pTarget->project() != pOwner)
        return;
    ProjectExplorer::BuildConfiguration* pBuild = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    ProjectExplorer::DeployConfiguration* pDeploy = pTarget ? pTarget->activeDeployConfiguration() : nullptr;
    if (!pBuild || !pDeploy)
        return;
    Configuration* pRecord = record(pBuild);
    if (!pRecord)
        return;
    const auto filled = [](const ProjectExplorer::BuildStepList* in_pList) {
        return in_pList && !in_pList->isEmpty();
    };
    // Only the three bits that mirror a list are cleared; run, target-all and the final flags are
    // choices of the user's and stay.
    std::uint8_t nBits = pRecord->options & std::uint8_t(~(OptionBuild | OptionClean | OptionDeploy));
    if (filled(pBuild->stepList(g_cBuildSteps)))
        nBits |= OptionBuild;
    if (filled(pBuild->stepList(g_cCleanSteps)))
        nBits |= OptionClean;
    if (filled(pDeploy->stepList()))
        nBits |= OptionDeploy;
    // Without deploy steps nothing is deployed, so the record names neither a deploy project nor a
    // target.
    if (!filled(pDeploy->stepList())) {
        pRecord->deployProject.clear();
        pRecord->target.clear();
    }
    if (nBits != pRecord->options) {
        pRecord->options = nBits;
        setModified(true);
    }
}

// A configuration that the user deletes takes its record along. The record stays while
// m_bKeepConfigurations is set and when the whole kit has left the host, so that it is still
// written to the file.
void ProjectFile::onRemovedBuildConfiguration(ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    if (m_bKeepConfigurations || !in_pConfiguration || !in_pConfiguration->target()
        || isKitGone(in_pConfiguration->target()))
        return;
    const ToolChain* pToolChain = ToolChain::ofKit(in_pConfiguration->target()->kit());
    if (pToolChain)
        m_cConfigurations.remove(keyOf(pToolChain, in_pConfiguration->displayName()));
}

// A target whose kit left the host goes with the kit: no choice of the user's, the configurations stay.
bool ProjectFile::isKitGone(const ProjectExplorer::Target* in_pTarget)
{
    return !ProjectExplorer::KitManager::kits().contains(in_pTarget->kit());
}

// Removing a kit's target from this project removes it from all other open projects as well. Kits
// are compared by URI. Nothing happens during a load or when the kit itself has gone.
void ProjectFile::onRemovedTarget(ProjectExplorer::Target* in_pTarget)
{
    // Static, so shared by all project files: each removal below makes the other project's file
    // run this slot too, and without the flag they would go on calling each other.
    static bool s_bActive = false;
    if (s_bActive || m_bLoading || !in_pTarget || isKitGone(in_pTarget))
        return;
    const ToolChain* pToolChain = ToolChain::ofKit(in_pTarget->kit());
    if (!pToolChain)
        return;
    const QString cKit = pToolChain->kitUri();
    // Collected first and removed afterwards, because removeTarget() changes the list of targets
    // being walked.
    QList<QPair<ProjectExplorer::Project*, ProjectExplorer::Target*>> cRemovals;
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects()) {
        if (pProject == project())
            continue;
        for (ProjectExplorer::Target* pTarget : pProject->targets()) {
            const ToolChain* pOther = ToolChain::ofKit(pTarget->kit());
            if (pTarget != in_pTarget && pOther && pOther->kitUri() == cKit)
                cRemovals.append(qMakePair(pProject, pTarget));
        }
    }
    s_bActive = true;
    for (const auto& cRemoval : cRemovals)
        cRemoval.first->removeTarget(cRemoval.second);
    s_bActive = false;
}

void ProjectFile::onFileChanged(const QString& in_cFilename)
{
    static bool s_bActive = false;
    // QFileSystemWatcher stops watching a file that was replaced or deleted, which is how many
    // editors save. Adding the path again keeps later changes coming in.
    watcher()->addPath(in_cFilename);
    if (s_bActive)
        return;
    // A failed update opens a dialog, and while it is open another change could arrive and open a
    // second one. The flag is shared by all project files.
    s_bActive = true;
    if (updateProperties(in_cFilename, true)) {
        refreshEnvironment();
        setModified(true);
    }
    s_bActive = false;
}

// ---- Code-model inputs.

QString ProjectFile::roleText(const std::string& in_cRole) const
{
    return activeMappedProperty(in_cRole, true);
}

// The project's own paths and, with in_bWithKit, those of the kit's path roles and the collected
// include folders. pathsText() asks without the kit, so that what a save writes holds only the
// project's own entries.
QStringList ProjectFile::includePaths(bool in_bWithKit)
{
    QStringList cEntries = m_cPaths;
    if (in_bWithKit) {
        QString cText = roleText("PATHS");
        if (!cText.isEmpty())
            cText += ';';
        cText = collapsePairs(cText + roleText("PRIVATE_PATHS")).replace(QLatin1String("/*.h"), QLatin1String(" "));
        if (!cText.isEmpty())
            cEntries += cText.split(';', Qt::SkipEmptyParts);
    }
    QStringList cPaths;
    for (const QString& cEntry : cEntries) {
        // Takes quoted paths out first, then those ended by a blank or ';', and then what is left.
        // From "\"/x/inc\" /y /z" the first pattern takes /x/inc, the second /y, and /z has no
        // separator behind it and remains as the rest.
        QString cRest = extractPaths(cEntry, QStringLiteral("\"(\\S*)\"\\s*[ ;]\\s*"), cPaths);
        cRest = extractPaths(cRest, QStringLiteral("(\\S*)\\s*[ ;]\\s*"), cPaths);
        if (!cRest.isEmpty())
            cPaths.append(resolveAliases(cRest));
    }
    if (in_bWithKit)
        cPaths += m_cIncludeDirectories;
    return cPaths;
}

QString ProjectFile::extractPaths(const QString& in_cText, const QString& in_cPattern, QStringList& out_cPaths)
{
    QRegExp cPattern(in_cPattern, Qt::CaseSensitive);
    cPattern.setMinimal(true);
    QString cRest = in_cText;
    int nFound;
    while ((nFound = cPattern.indexIn(cRest)) >= 0) {
        // A match without length would remove nothing and be found again forever.
        if (cPattern.captureCount() < 1 || cPattern.matchedLength() <= 0)
            break;
        QString cPath = cPattern.cap(1);
        cRest.remove(nFound, cPattern.matchedLength());
        if (cPath.size() > 1) {
            const int nStar = cPath.indexOf('*');
            if (nStar >= 0)
                cPath.truncate(nStar);
            out_cPaths.append(resolveAliases(cPath));
        }
    }
    return cRest;
}

// One line for each define: "A=1 B" becomes "#define A 1" and "#define B". Only the part up to a
// second '=' is taken as the value, and "A=" gives a define without one.
QByteArray ProjectFile::definesText() const
{
    QString cText = roleText("DEFINES") + ' ' + roleText("PRIVATE_DEFINES");
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(activeKitIdentity());
    // The kit's scheme in a define is replaced by the kit's real folder; without an active kit it
    // is left in the text.
    if (pKit)
        cText.replace(QLatin1String(g_cSdkPrefix), QString::fromUtf8(pKit->path) + '/');
    QByteArray cLines;
    for (const QString& cPart : cText.split(' ', Qt::SkipEmptyParts)) {
        const QStringList cPieces = cPart.split('=', Qt::SkipEmptyParts);
        if (cPieces.isEmpty())
            continue;
        QString cLine = QLatin1String("#define ") + cPieces[0];
        if (cPieces.size() > 1)
            cLine += ' ' + cPieces[1];
        cLines += cLine.toUtf8() + '\n';
    }
    return cLines;
}

// Splits the text at ';' or, when that gives at most one part, at blanks. An entry with a '*' that
// is no existing file is replaced by the files it matches in its folder, and these go to the end.
// A missing file without a '*' stays in the list.
QStringList ProjectFile::preIncludeFiles() const
{
    const QString cText = collapsePairs(roleText("PRE_INC"));
    QStringList cParts = cText.split(';', Qt::SkipEmptyParts);
    if (cParts.size() <= 1)
        cParts = cText.split(' ', Qt::SkipEmptyParts);
    QStringList cWildcards;
    QStringList cExpanded;
    for (const QString& cPart : cParts) {
        const QString cPath = QDir::fromNativeSeparators(cPart);
        if (QFileInfo::exists(cPath) || !cPath.contains('*'))
            continue;
        cWildcards.append(cPart);
        const QFileInfo cInfo(cPath);
        const QDir cFolder(cInfo.path());
        for (const QString& cName : cFolder.entryList({cInfo.fileName()}, QDir::Files | QDir::NoDotAndDotDot))
            cExpanded.append(QDir::toNativeSeparators(cFolder.filePath(cName)));
    }
    for (const QString& cWildcard : cWildcards)
        cParts.removeAll(cWildcard);
    return cParts + cExpanded;
}

// These folders are held beside the project's paths and not in them, so they serve the code model
// but do not get into the saved file. Folders known to either list are skipped.
void ProjectFile::addIncludeDirectories(const QStringList& in_cFolders)
{
    for (const QString& cFolder : in_cFolders)
        if (!m_cPaths.contains(cFolder) && !m_cIncludeDirectories.contains(cFolder))
            m_cIncludeDirectories.append(cFolder);
}

QString ProjectFile::pathsText(bool in_bExpanded)
{
    QStringList cPaths;
    for (const QString& cPath : includePaths(false))
        cPaths.append(in_bExpanded ? resolveAliases(cPath) : aliasPath(cPath));
    return cPaths.join(';');
}

// Gives the code model one part with the sources of all open projects, under the name and settings
// of the start-up project. For any other project the call only stops updates under way.
void ProjectFile::updateCodeModel()
{
    CppTools::CppModelManager* pModel = CppTools::CppModelManager::instance();
    ProjectExplorer::Project* pOwner = project();
    if (!pModel || !pOwner)
        return;
    const QList<ProjectExplorer::Project*> cProjects = ProjectExplorer::SessionManager::projects();
    for (ProjectExplorer::Project* pProject : cProjects)
        if (ProjectFile* pFile = ofProject(pProject))
            if (pFile->m_cCodeModelFuture.isRunning()) {
                pFile->m_cCodeModelFuture.cancel();
                pFile->m_cCodeModelFuture.waitForFinished();
            }
    if (ProjectExplorer::SessionManager::startupProject() != pOwner)
        return;

    CppTools::ProjectPart::Ptr pPart(new CppTools::ProjectPart);
    pPart->languageVersion = CppTools::ProjectPart::C11;
    pPart->languageExtensions = CppTools::ProjectPart::NoExtensions;
    pPart->qtVersion = CppTools::ProjectPart::NoQt;
    pPart->displayName = pOwner->displayName();
    pPart->selectedForBuilding = true;
    pPart->project = pOwner;
    pPart->projectFile = pOwner->projectFilePath().toString();
    // Without an active target or a C tool chain the part goes out with the files and project
    // settings alone.
    if (ProjectExplorer::Target* pTarget = pOwner->activeTarget())
        if (const ProjectExplorer::ToolChain* pToolChain =
                ProjectExplorer::ToolChainKitInformation::toolChain(pTarget->kit(), "C")) {
            pPart->toolchainType = pToolChain->typeId();
            pPart->warningFlags = pToolChain->warningFlags(QStringList());
            for (const ProjectExplorer::HeaderPath& cPath : pToolChain->builtInHeaderPaths(
                     QStringList(), ProjectExplorer::SysRootKitInformation::sysRoot(pTarget->kit())))
                pPart->headerPaths.append(ProjectExplorer::HeaderPath(
                    cPath.path, cPath.type == ProjectExplorer::HeaderPathType::Framework
                                    ? ProjectExplorer::HeaderPathType::Framework
                                    : ProjectExplorer::HeaderPathType::BuiltIn));
            pPart->toolChainMacros = pToolChain->predefinedMacros(QStringList());
            pPart->updateLanguageFeatures();
        }

    // The map gives each path one entry, though several projects may list the file. Headers of
    // other projects are left out here on purpose of the loop below, which adds those of the
    // start-up project alone.
    std::map<QString, CppTools::ProjectFile::Kind> cFiles;
    for (ProjectExplorer::Project* pProject : cProjects) {
        if (!ofProject(pProject))
            continue;
        for (const Utils::FileName& cFile : pProject->files(ProjectExplorer::Project::AllFiles)) {
            if (cFile.endsWith(QLatin1String(".c")))
                cFiles[cFile.toString()] = CppTools::ProjectFile::CSource;
            else if (cFile.endsWith(QLatin1String(".cpp")))
                cFiles[cFile.toString()] = CppTools::ProjectFile::CXXSource;
            else if (!cFile.endsWith(QLatin1String(".h")))
                cFiles[cFile.toString()] = CppTools::ProjectFile::Unclassified;
        }
    }
    for (const Utils::FileName& cFile : pOwner->files(ProjectExplorer::Project::AllFiles))
        if (cFile.endsWith(QLatin1String(".h")))
            cFiles[cFile.toString()] = CppTools::ProjectFile::CHeader;
    for (const auto& cFile : cFiles)
        pPart->files.append(CppTools::ProjectFile(cFile.first, cFile.second, true));

    // Sorting removes repeated folders but also sets the search order: headers of the same name
    // are looked for in alphabetical order of their folders. The defines below are treated the
    // same way, by whole lines.
    const QStringList cIncludes = toSortedSet(includePaths(true));
    for (const QString& cPath : cIncludes)
        pPart->headerPaths.append(ProjectExplorer::HeaderPath(cPath, ProjectExplorer::HeaderPathType::BuiltIn));
    QStringList cMacros = toSortedSet(QString::fromUtf8(definesText()).split('\n', Qt::SkipEmptyParts));
    QByteArray cMacroText;
    for (const QString& cLine : cMacros)
        cMacroText += cLine.toUtf8() + '\n';
    pPart->projectMacros += ProjectExplorer::Macro::toMacros(cMacroText);
    pPart->precompiledHeaders += preIncludeFiles();

    CppTools::ProjectInfo cInfo(pOwner);
    cInfo.appendProjectPart(pPart);
    // A new interface for each run, because a cancelled one keeps its cancelled state and the
    // update would end at once.
    m_cCodeModelInterface = QFutureInterface<void>();
    m_cCodeModelFuture = pModel->updateProjectInfo(m_cCodeModelInterface, cInfo);
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
