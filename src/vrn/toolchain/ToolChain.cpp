/*
 * Keeps its own copy of one kit's record and answers from it what the kit is and where it lies,
 * while commands, configurations and devices are looked up in the shared kit model by the record's
 * URI at each call. The record enters through setKitRecord: from a detected kit, from saved
 * settings in fromMap, or from a newer tool chain in followKit. A valid tool chain can therefore
 * still find its kit not installed. For a command, the project's configuration properties and the
 * caller's parameters go through a CommandProcess, which yields environment and arguments;
 * makeCommand finds the program from an environment's MAKE_TYPE.
 */
#include "vrn/toolchain/ToolChain.h"

#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/Parser.h"
#include "vrn/toolchain/ToolChainConfigWidget.h"

#include "config/CommandProcess.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/ICore.h"
#include "projectexplorer/ToolChainKitInformation.h"

#include <QDir>
#include <QMainWindow>

#include <cstring>
#include <memory>

namespace Morvanth {
namespace Vrn {

const char* const ToolChain::kTypeId = "Zelk.ToolChain.Type";
const char* const ToolChain::kFactoryId = "Qt4ProjectManager.ToolChain.Zelk";

namespace {

// toMap writes both keys and fromMap needs both: with either one changed, tool chains saved
// earlier read an empty value there and are not restored.
const char g_cPathKey[] = "Zelk.ToolChain.Path";
const char g_cKitUriKey[] = "Zelk.ToolChain.KitURI";

// A path as the platform writes it, which is how the user sees it in the command line too.
std::string nativePath(const std::string& in_cPath)
{
    return QDir::toNativeSeparators(QString::fromStdString(in_cPath)).toStdString();
}

// An environment from NAME=value lines; a line without '=' names an empty variable.
QProcessEnvironment environmentOf(const QStringList& in_cLines)
{
    QProcessEnvironment cEnvironment;
    for (const QString& cLine : in_cLines) {
        const int nEquals = cLine.indexOf(QLatin1Char('='));
        // The first '=' splits, so "A=b=c" gives A the value "b=c". Without one, indexOf gives -1,
        // for which left() returns the whole line as the name. A line that begins with '=' has no
        // name and is left out.
        if (nEquals != 0)
            cEnvironment.insert(cLine.left(nEquals), nEquals < 0 ? QString() : cLine.mid(nEquals + 1));
    }
    return cEnvironment;
}

} // namespace

// The record starts zeroed, so the path is empty and isValid() answers false until a record is
// set.
ToolChain::ToolChain() : ProjectExplorer::ToolChain(kTypeId, ManualDetection), m_cKit()
{
    setLanguage("C");
}

ToolChain::ToolChain(const QString& in_cDisplayName, const Config::Configurations::Kit& in_cKit,
                     Detection in_nDetection)
    : ProjectExplorer::ToolChain(kTypeId, in_nDetection), m_cKit()
{
    setKitRecord(in_cKit);
    setLanguage("C");
    setDisplayName(in_cDisplayName);
}

void ToolChain::setKitRecord(const Config::Configurations::Kit& in_cKit)
{
    setKitRecord(in_cKit.path, in_cKit.info);
}

void ToolChain::setKitRecord(const char* in_pPath, const DK_INFO& in_cInfo)
{
    // Copies the full 256 bytes whatever the text's length, so in_pPath must point to a buffer of
    // at least that size, not to a short string. The last byte is then forced to zero, which
    // limits a path to 255 bytes and keeps later reads as a C string inside the array.
    std::memcpy(m_cKit.path, in_pPath, sizeof(m_cKit.path));
    m_cKit.path[sizeof(m_cKit.path) - 1] = '\0';
    m_cKit.info = in_cInfo;
    // The copy stands for one kit alone; its link is cut because the source may go away, as in
    // fromMap, which frees the kit right after copying.
    m_cKit.info.next = nullptr;
    // Derived here and nowhere else, so the text stays in step with info.uri as long as the record
    // changes only through this method.
    m_cKitUri = QString::fromUtf8(m_cKit.info.uri);
}

QString ToolChain::typeDisplayName() const
{
    return QStringLiteral("Zelk Toolchain");
}

bool ToolChain::isValid() const
{
    // Tells only that a record was set, not that the kit is still installed.
    return m_cKit.path[0] != '\0';
}

int ToolChain::warningFlags(const QStringList&) const
{
    return WarningsAll;
}

Utils::FileName ToolChain::compilerCommand() const
{
    return Utils::FileName::fromString(QStringLiteral("Hello"));
}

ProjectExplorer::IOutputParser* ToolChain::outputParser() const
{
    return new Parser;
}

QVariantMap ToolChain::toMap() const
{
    QVariantMap cMap = ProjectExplorer::ToolChain::toMap();
    cMap.insert(QLatin1String(g_cPathKey), QString::fromUtf8(m_cKit.path));
    cMap.insert(QLatin1String(g_cKitUriKey), QString::fromUtf8(m_cKit.info.uri));
    return cMap;
}

bool ToolChain::fromMap(const QVariantMap& in_cMap)
{
    if (!ProjectExplorer::ToolChain::fromMap(in_cMap))
        return false;
    const QByteArray cPath = in_cMap.value(QLatin1String(g_cPathKey)).toString().toUtf8();
    const QByteArray cUri = in_cMap.value(QLatin1String(g_cKitUriKey)).toString().toUtf8();
    if (cPath.isEmpty() || cUri.isEmpty())
        return false;
    DK_KIT* pKit = nullptr;
    if (dk_get_kit(nullptr, cPath.constData(), &pKit) != DK_OK || !pKit)
        return false;
    // The record is copied before dk_free_kit releases its source. It is replaced even when the
    // URI comparison below fails, so after false the object is to be dropped, as the factory's
    // restore does.
    setKitRecord(pKit->path, pKit->info);
    dk_free_kit(&pKit);
    return cUri == QByteArray(m_cKit.info.uri);
}

bool ToolChain::followKit(const ToolChain& in_cNow)
{
    // URIs are compared without regard to case but paths exactly, so a folder spelled in another
    // case counts as moved.
    if (in_cNow.m_cKitUri.compare(m_cKitUri, Qt::CaseInsensitive) != 0 || std::strcmp(in_cNow.m_cKit.path, m_cKit.path) == 0)
        return false;
    setKitRecord(in_cNow.m_cKit.path, in_cNow.m_cKit.info);
    return true;
}

ToolChainConfigWidget* ToolChain::createConfigurationWidget()
{
    return new ToolChainConfigWidget(this);
}

QString ToolChain::kitUri() const
{
    return m_cKitUri;
}

QString ToolChain::kitName() const
{
    return QString::fromUtf8(m_cKit.info.name);
}

QString ToolChain::kitBuild() const
{
    return QString::fromLatin1(m_cKit.info.build_text);
}

QString ToolChain::kitDescription() const
{
    return QString::fromLatin1(m_cKit.info.description);
}

std::string ToolChain::devkitGroup() const
{
    return m_cKit.info.group;
}

QString ToolChain::devkitPath(bool in_bKeepSeparators) const
{
    const QString cPath = QString::fromUtf8(m_cKit.path);
    return in_bKeepSeparators ? cPath : QDir::toNativeSeparators(cPath);
}

std::uint32_t ToolChain::devkitRevision() const
{
    return m_cKit.info.build_time;
}

bool ToolChain::findConfigurations(std::string& io_cName, Entries& out_cEntries) const
{
    static const std::string s_cBase = "kit://configurations/";
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKit.info.uri);
    if (io_cName.empty() || !pKit)
        return false;
    // Only the configuration's own folder: a longer sibling's entries (DebugFast's for Debug) would give the
    // record that configuration's properties and, coming later, its steps.
    const std::string cPrefix = s_cBase + io_cName + '/';
    for (const auto& cEntry : pKit->allConfigurations)
        if (cEntry.first.find(cPrefix) != std::string::npos)
            out_cEntries.push_back(cEntry);
    // Entries are only appended and emptiness decides here, so out_cEntries has to come in empty;
    // otherwise the search for a shorter folder would not run.
    if (!out_cEntries.empty())
        return true;
    std::string cFolder;
    for (const auto& cEntry : pKit->allConfigurations) {
        const std::size_t nSlash = cEntry.first.find('/', s_cBase.size());
        const std::string cEntryFolder = cEntry.first.substr(0, nSlash);
        if (cEntryFolder.size() > s_cBase.size() && cPrefix.compare(0, cEntryFolder.size(), cEntryFolder) == 0) {
            out_cEntries.push_back(cEntry);
            cFolder = cEntryFolder;
        }
    }
    if (!cFolder.empty())
        io_cName = cFolder.substr(s_cBase.size());
    return !out_cEntries.empty();
}

std::string ToolChain::kitValue(const std::string& in_cUri) const
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKit.info.uri);
    if (!pKit)
        return std::string();
    if (in_cUri.find("kit://commands/") != std::string::npos)
        return Config::Configurations::uriValue(pKit->commands, in_cUri);
    if (in_cUri.find("kit://configurations/") != std::string::npos)
        return Config::Configurations::uriValue(pKit->allConfigurations, in_cUri);
    return std::string();
}

QString ToolChain::makeCommand(const QProcessEnvironment& in_cEnvironment) const
{
    const QString cType = in_cEnvironment.value(QStringLiteral("MAKE_TYPE"));
    const std::string cProgram = kitValue("kit://commands/" + cType.toStdString() + "/run");
    if (cProgram.empty())
        return QStringLiteral("missing-command");
    // An absolute program stays as it is; a relative one such as "bin/make" is put under the kit
    // folder.
    return QDir(QString::fromUtf8(m_cKit.path)).absoluteFilePath(QString::fromStdString(cProgram));
}

QStringList ToolChain::commandArgumentList(CommandKind in_nKind, ProjectExplorer::Project* in_pProject,
                                           const std::string& in_cWorkspace, const std::string& in_cProjectFile,
                                           const std::string& in_cConfiguration, const std::string& in_cTarget,
                                           QProcessEnvironment* io_pEnvironment, const std::string& in_cDevice,
                                           const std::string& in_cDeployList, bool in_bAllSteps) const
{
    static const char* const s_cKinds[] = {"build", "clean", "deploy"};
    Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKit.info.uri);
    if (!pKit || in_nKind < CommandBuild || in_nKind > CommandDeploy)
        return QStringList();
    Config::CommandProcess cCommand(Core::ICore::mainWindow(), std::string("kit://commands/") + s_cKinds[in_nKind]);
    cCommand.setKit(pKit);
    cCommand.setVariable("project", nativePath(in_cProjectFile), false);
    cCommand.setVariable("workspace", nativePath(in_cWorkspace), false);
    cCommand.setVariable("configuration", in_cConfiguration, false);
    cCommand.setVariable("target", in_cTarget, false);
    cCommand.setVariable("device", in_cDevice, false);
    cCommand.setVariable("deploy_list", in_cDeployList, false);
    cCommand.setVariable("all_steps", in_bAllSteps ? "yes" : "no", false);
    Entries cProperties;
    // The answer is not needed: without a project record the list stays empty and the command is
    // made without configuration properties.
    configurationProperties(in_pProject, QString::fromStdString(in_cConfiguration), cProperties);
    const QStringList cEnvironment = cCommand.environment(cProperties);
    // The caller gets the same environment the option arguments are made from, replaced as a whole
    // and not merged with its former content.
    if (io_pEnvironment)
        *io_pEnvironment = environmentOf(cEnvironment);
    return cCommand.optionArguments(cProperties, cEnvironment);
}

QString ToolChain::commandArguments(CommandKind in_nKind, ProjectExplorer::Project* in_pProject,
                                    const std::string& in_cWorkspace, const std::string& in_cProjectFile,
                                    const std::string& in_cConfiguration, const std::string& in_cTarget,
                                    QProcessEnvironment* io_pEnvironment, const std::string& in_cDevice,
                                    const std::string& in_cDeployList, bool in_bAllSteps) const
{
    // Tested here because an empty list from commandArgumentList can also mean a kit command
    // without options.
    if (!Config::Configurations::instance()->findKit(m_cKit.info.uri))
        return QStringLiteral("critical-error");
    return commandArgumentList(in_nKind, in_pProject, in_cWorkspace, in_cProjectFile, in_cConfiguration, in_cTarget,
                               io_pEnvironment, in_cDevice, in_cDeployList, in_bAllSteps)
        .join(QLatin1Char(' '));
}

bool ToolChain::configurationProperties(ProjectExplorer::Project* in_pProject, const QString& in_cConfiguration,
                                        Entries& out_cProperties) const
{
    out_cProperties.clear();
    const Projects::ProjectFile* pFile = Projects::ProjectFile::ofProject(in_pProject);
    // Records are keyed by kit URI and configuration name, so a configuration of the same name for
    // another kit is not picked up.
    const Projects::ProjectFile::Configuration* pRecord =
        pFile ? pFile->configurations().find(QStringLiteral("%1/%2").arg(kitUri(), in_cConfiguration)) : nullptr;
    if (pRecord)
        for (const QString& cName : pRecord->properties.keys())
            out_cProperties.emplace_back(cName.toStdString(), pRecord->properties.find(cName)->value);
    return !out_cProperties.empty();
}

// The kit's "deprecated" entry names old configurations, it is none itself.
QStringList ToolChain::configurationNames(ProjectExplorer::Project* in_pProject) const
{
    // Comes before the project file is asked: for a kit that is not installed, the project's names
    // are not offered either.
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_cKit.info.uri);
    if (!pKit)
        return QStringList();
    const Projects::ProjectFile* pFile = Projects::ProjectFile::ofProject(in_pProject);
    QStringList cNames = pFile ? pFile->configurationNames(m_cKit.info.uri) : QStringList();
    if (!cNames.isEmpty())
        return cNames;
    for (const auto& cEntry : pKit->configurations) {
        const QString cName = QString::fromStdString(cEntry.first.substr(cEntry.first.rfind('/') + 1));
        if (cName != QLatin1String("deprecated"))
            cNames.append(cName);
    }
    return cNames;
}

bool ToolChain::findDevices(bool in_bRefresh, std::string& out_cFirstUri, int& out_nCount) const
{
    out_cFirstUri.clear();
    out_nCount = 0;
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(in_bRefresh, true, std::string())) {
        if (qstricmp(cEntry.kit, m_cKit.info.uri) != 0)
            continue;
        // The count is tested before it grows, so only the first match sets the URI: three
        // matching devices give the first one's URI and a count of 3.
        if (out_nCount++ == 0)
            out_cFirstUri = cEntry.uri;
    }
    return out_nCount != 0;
}

bool ToolChain::discoverDevice(std::string& out_cFirstUri, int& out_nCount) const
{
    // The enumerating call runs only when the first finds nothing, and it resets both results
    // before counting anew.
    return findDevices(false, out_cFirstUri, out_nCount) || findDevices(true, out_cFirstUri, out_nCount);
}

ToolChain* ToolChain::ofKit(const ProjectExplorer::Kit* in_pKit)
{
    if (!in_pKit)
        return nullptr;
    static const Core::Id s_cLanguage("C");
    // The cast gives null for a tool chain of another class, so callers must test the result even
    // for a kit that has a "C" tool chain.
    return dynamic_cast<ToolChain*>(ProjectExplorer::ToolChainKitInformation::toolChain(in_pKit, s_cLanguage));
}

} // namespace Vrn
} // namespace Morvanth
