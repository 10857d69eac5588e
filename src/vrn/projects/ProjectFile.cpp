#include "vrn/projects/ProjectFile.h"

#include "vrn/projects/WorkspaceManager.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"
#include "coreplugin/DocumentManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/Target.h"
#include "utils/MimeDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace Morvanth {
namespace Vrn {
namespace Projects {

namespace {

const char g_cMimeType[] = "text/x-zelk-project";
const char g_cConfigurations[] = "kit://configurations/";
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

std::string collapseBlanks(std::string in_cText)
{
    for (char& cChar : in_cText)
        if (cChar == '\r' || cChar == '\n')
            cChar = ' ';
    return QString::fromStdString(in_cText).split(' ', QString::SkipEmptyParts).join(' ').toStdString();
}

QString keyOf(const ToolChain* in_pToolChain, const QString& in_cName)
{
    return QStringLiteral("%1/%2").arg(in_pToolChain->kitUri(), in_cName);
}

} // namespace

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

bool ProjectFile::Property::operator==(const Property& in_cOther) const
{
    return description == in_cOther.description && value == in_cOther.value &&
           defaultValue == in_cOther.defaultValue && alias == in_cOther.alias &&
           kitProperty == in_cOther.kitProperty && options == in_cOther.options &&
           permission == in_cOther.permission && type == in_cOther.type && state == in_cOther.state;
}

bool ProjectFile::Configuration::operator==(const Configuration& in_cOther) const
{
    return devkitGroup == in_cOther.devkitGroup && devkitConfiguration == in_cOther.devkitConfiguration &&
           target == in_cOther.target && deployProject == in_cOther.deployProject &&
           kitValid == in_cOther.kitValid && options == in_cOther.options && properties == in_cOther.properties;
}

ProjectFile::ProjectFile(ProjectExplorer::Project* in_pParent, const QString& in_cPath)
    : Core::IDocument(in_pParent), m_cOpenedPath(in_cPath), m_pWatcher(new QFileSystemWatcher(this))
{
    setMimeType(QLatin1String(g_cMimeType));
    const QFileInfo cInfo(in_cPath);
    QString cSuffix = Utils::mimeTypeForName(QLatin1String(g_cMimeType)).preferredSuffix();
    if (cSuffix.isEmpty())
        cSuffix = cInfo.suffix();
    setFilePath(Utils::FileName::fromString(cInfo.absolutePath() + '/' + cInfo.completeBaseName() + '.' + cSuffix));
    Core::DocumentManager::addDocument(this);
    emit projectFileChanged(this);
}

ProjectFile::~ProjectFile()
{
    Core::DocumentManager::removeDocument(this);
}

ProjectFile* ProjectFile::ofProject(const ProjectExplorer::Project* in_pProject)
{
    return in_pProject ? in_pProject->findChild<ProjectFile*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool ProjectFile::save(QString* out_pErrorString, const QString& in_cFileName, bool)
{
    if (!in_cFileName.isEmpty())
        setFilePath(Utils::FileName::fromString(resolveAliases(in_cFileName)));
    else if (!m_bModified)
        return true;
    if (out_pErrorString)
        *out_pErrorString = tr("Project files cannot be written yet.");
    return false;
}

void ProjectFile::setFilePath(const Utils::FileName& in_cPath)
{
    Core::IDocument::setFilePath(in_cPath);
    m_cDirectory = QFileInfo(in_cPath.toString()).absolutePath();
    setPreferredDisplayName(in_cPath.toString());
}

bool ProjectFile::reload(QString* out_pErrorString, ReloadFlag in_nFlag, ChangeType)
{
    if (!out_pErrorString || in_nFlag == FlagIgnore)
        return true;
    *out_pErrorString = tr("Project files cannot be read yet.");
    return false;
}

QString ProjectFile::configurationKey(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    if (!in_pConfiguration || !in_pConfiguration->target() || !parent())
        return QString();
    const ToolChain* pToolChain = ToolChain::ofKit(in_pConfiguration->target()->kit());
    if (!pToolChain || pToolChain->kitUri().isEmpty())
        return QString();
    const QString cKey = keyOf(pToolChain, in_pConfiguration->displayName());
    return m_cConfigurations.contains(cKey) ? cKey : QString();
}

ProjectFile::Configuration* ProjectFile::record(const ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    const QString cKey = configurationKey(in_pConfiguration);
    return cKey.isEmpty() ? nullptr : m_cConfigurations.find(cKey);
}

const ProjectFile::Configuration* ProjectFile::record(const ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    const QString cKey = configurationKey(in_pConfiguration);
    return cKey.isEmpty() ? nullptr : m_cConfigurations.find(cKey);
}

QString ProjectFile::baseConfiguration(const QString& in_cKey) const
{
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

ProjectFile::Property* ProjectFile::configurationProperty(const QString& in_cKey, const QString& in_cName)
{
    Configuration* pRecord = m_cConfigurations.find(in_cKey);
    return pRecord ? pRecord->properties.find(in_cName) : nullptr;
}

std::string ProjectFile::deviceURI(const QString& in_cTargetName) const
{
    return m_cTargets.value(in_cTargetName);
}

QString ProjectFile::resolveAliases(const QString& in_cPath)
{
    return m_cAliases.resolvePath(in_cPath);
}

QString ProjectFile::aliasPath(const QString& in_cPath)
{
    return m_cAliases.aliasPath(in_cPath, false);
}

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

bool ProjectFile::addFile(const QString& in_cPath, bool in_bForce, QStringList& out_cAdded)
{
    if (!in_bForce && m_cFiles.contains(in_cPath))
        return false;
    if (in_cPath.contains(QLatin1String("://")))
        m_bNetworkFiles = true;
    const QString cPath = resolveAliases(in_cPath);
    if (!m_cFiles.contains(cPath)) {
        m_cIgnoredFiles.removeAll(cPath);
        m_cFiles.append(cPath);
        setModified(true);
    }
    out_cAdded.append(cPath);
    return true;
}

bool ProjectFile::setDeviceURI(const QString& in_cName, const std::string& in_cUri)
{
    std::string* pUri = m_cTargets.find(in_cName);
    if (!pUri)
        return false;
    *pUri = in_cUri;
    return true;
}

int ProjectFile::setPaths(const QString& in_cText)
{
    m_cPaths.clear();
    for (const QString& cPart : in_cText.split(';', QString::SkipEmptyParts))
        m_cPaths.append(QDir::toNativeSeparators(resolveAliases(cPart)));
    return m_cPaths.size();
}

void ProjectFile::setSdkAlias(const std::string& in_cKitIdentity)
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(in_cKitIdentity);
    if (pKit)
        m_cAliases.setAlias(QStringLiteral("sdk"), QString::fromUtf8(pKit->path));
}

void ProjectFile::setModified(bool in_bModified)
{
    WorkspaceManager::instance()->setSuppressSavePrompt(false);
    m_bModified = in_bModified;
    emit projectFileChanged(this);
    if (!m_bModified)
        m_cSavedConfigurations = m_cConfigurations;
}

std::string ProjectFile::kitValue(const std::string& in_cKitIdentity, const std::string& in_cUri)
{
    const Config::Configurations::Kit* pKit =
        in_cKitIdentity.empty() ? nullptr : Config::Configurations::instance()->findKit(in_cKitIdentity);
    return pKit ? Config::Configurations::uriValue(pKit->allConfigurations, in_cUri) : std::string();
}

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

void ProjectFile::readPropertyDefinition(const std::string& in_cKitIdentity, const std::string& in_cUri,
                                         Property& io_cProperty)
{
    io_cProperty.defaultValue = collapseBlanks(kitValue(in_cKitIdentity, in_cUri + "/default"));
    io_cProperty.description = kitValue(in_cKitIdentity, in_cUri + "/description");
    io_cProperty.alias = kitValue(in_cKitIdentity, in_cUri + "/alias");
    io_cProperty.kitProperty = kitValue(in_cKitIdentity, in_cUri + "/property");
    io_cProperty.options = propertyOptions(in_cKitIdentity, in_cUri);
    const std::string cPermission = kitValue(in_cKitIdentity, in_cUri + "/permission");
    io_cProperty.state = cPermission.empty() ? 2 : 0;
    io_cProperty.permission = cPermission == "read-only" ? 1 : 2;
    static const char* const s_cTypes[] = {"folder", "file", "value", "text"};
    const std::string cType = kitValue(in_cKitIdentity, in_cUri + "/type");
    io_cProperty.type = 0;
    for (int nType = 0; nType < 4; ++nType)
        if (cType == s_cTypes[nType])
            io_cProperty.type = nType + 1;
}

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

bool ProjectFile::addConfiguration(const ToolChain* in_pToolChain, const QString& in_cBaseName, const QString& in_cKey)
{
    std::string cBase = in_cBaseName.toStdString();
    ToolChain::Entries cEntries;
    if (!in_pToolChain || !in_pToolChain->findConfigurations(cBase, cEntries))
        return false;
    const bool bExisted = m_cConfigurations.contains(in_cKey);
    const std::string cKit = kitOf(in_cKey);
    std::string cOptions = g_cStandardOptions;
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
    for (const QString& cName : m_cPropertyDefinitions.keys())
        if (!cRecord.properties.contains(cName))
            cRecord.properties.insert(cName, *m_cPropertyDefinitions.find(cName));
    if (!bExisted) {
        cRecord.devkitGroup = in_pToolChain->devkitGroup();
        cRecord.devkitConfiguration = cBase;
        cRecord.kitValid = true;
        cRecord.options = parseConfigurationOptions(QString::fromStdString(cOptions.empty() ? g_cStandardOptions : cOptions));
    }
    return true;
}

bool ProjectFile::copyConfiguration(const QString& in_cFromKey, const QString& in_cToKey, bool in_bOverwrite,
                                    bool in_bValuesOnly)
{
    const Configuration* pSource = m_cConfigurations.find(in_cFromKey);
    if (!pSource)
        return false;
    if (in_cFromKey == in_cToKey) {
        Configuration& cRecord = *m_cConfigurations.find(in_cToKey);
        const std::string cBase = g_cConfigurations + cRecord.devkitConfiguration + '/';
        for (const QString& cName : cRecord.properties.keys())
            readPropertyDefinition(kitOf(in_cToKey), cBase + cName.toStdString(), *cRecord.properties.find(cName));
        return true;
    }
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
        if (in_bValuesOnly)
            pTarget->properties[cName].value = cSource.properties.find(cName)->value;
        else
            pTarget->properties.insert(cName, *cSource.properties.find(cName));
    }
    return true;
}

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
        for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations()) {
            Configuration* pRecord = m_cConfigurations.find(keyOf(pToolChain, pConfiguration->displayName()));
            if (!pRecord)
                continue;
            ToolChain::Entries cEntries;
            std::string cBase = pRecord->devkitConfiguration;
            if (pToolChain->findConfigurations(cBase, cEntries))
                pRecord->devkitConfiguration = cBase;
            for (const auto& cEntry : cEntries) {
                const auto cProperty = propertyOf(cEntry.first);
                if (cProperty.first == QLatin1String("mappings") || cProperty.first == QLatin1String("options"))
                    continue;
                if (ensureProperty(pRecord->properties, cProperty.first, pToolChain->kitUri().toStdString(),
                                   cProperty.second)) {
                    pRecord->properties.find(cProperty.first)->state |= 8;
                    bAdded = true;
                }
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
        if (pProperty->alias == cMapped && !pProperty->value.empty())
            cValue += ' ' + QString::fromStdString(pProperty->value);
    }
    return cValue;
}

bool ProjectFile::setConfigurationProperty(const QString& in_cKey, const QString& in_cName, const Property& in_cProperty)
{
    Properties& cProperties = m_cConfigurations[in_cKey].properties;
    Property* pStored = cProperties.find(in_cName);
    if (!pStored) {
        cProperties.insert(in_cName, in_cProperty);
        pStored = cProperties.find(in_cName);
    } else {
        pStored->value = in_cProperty.value;
        if (pStored->state & 2)
            pStored->alias = in_cProperty.alias;
    }
    pStored->state &= ~8;
    const QString cAlias = QString::fromStdString(pStored->alias);
    setModified(true);
    for (const char* pRole : {"DEFINES", "PATHS", "PRE_INC"}) {
        const QString cMapped = activeMappedProperty(pRole, false);
        if (!cMapped.isEmpty() && (cMapped == in_cName || cMapped == cAlias)) {
            emit buildFileNodeTree();
            break;
        }
    }
    return true;
}

} // namespace Projects
} // namespace Vrn
} // namespace Morvanth
