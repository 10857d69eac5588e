/*
 * Ties a build configuration of the host to a record in the project file, found by a key made of
 * the kit's identity and the configuration name. initialize creates the record for a new
 * configuration, fromMap copies it for a restored or cloned one, and onDisplayNameChanged moves it
 * when the user renames. These three share the configuration name, from which keys are built on
 * demand, so the name and the record's key have to change together. Flags and properties are not
 * kept here but read from and written to the project file. Most methods cope with a kit without
 * tool chain or a project without project file by doing nothing or returning an empty value.
 */
#include "vrn/build_deploy_run/BuildConfiguration.h"

#include "vrn/build_deploy_run/BuildConfigurationWidget.h"
#include "vrn/build_deploy_run/BuildStep.h"
#include "vrn/toolchain/ToolChain.h"

#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

#include <QStringBuilder>

namespace Morvanth {
namespace Vrn {

namespace {

const char g_cConfigurationKey[] = "configuration";
// Tells a full key from a bare configuration name, both in the type name of a build info and in a
// stored map.
const char g_cKitPrefix[] = "kitres://";
const char g_cDeprecated[] = "kit://configurations/deprecated/";

} // namespace

const char* const BuildConfiguration::kId = "Zelk.Vrn.BuilduildConfig";
const char* const BuildConfiguration::kTemporaryName = "@@@temp@@@";

// The temporary name gives the object a usable key until initialize, fromMap or a change of
// display name replaces it.
BuildConfiguration::BuildConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId)
    : ProjectExplorer::BuildConfiguration(in_pTarget, in_cId), m_cConfigurationName(QLatin1String(kTemporaryName))
{
    connect(this, &ProjectConfiguration::displayNameChanged, this, &BuildConfiguration::onDisplayNameChanged,
            Qt::UniqueConnection);
}

Projects::ProjectFile* BuildConfiguration::projectFile() const
{
    return Projects::ProjectFile::ofProject(target()->project());
}

const ToolChain* BuildConfiguration::toolChain() const
{
    return ToolChain::ofKit(target()->kit());
}

QString BuildConfiguration::keyOf(const QString& in_cName) const
{
    return keyOf(toolChain(), in_cName);
}

QString BuildConfiguration::keyOf(const ToolChain* in_pToolChain, const QString& in_cName)
{
    return in_pToolChain ? in_pToolChain->kitUri() % QLatin1Char('/') % in_cName : QString();
}

void BuildConfiguration::initialize(const ProjectExplorer::BuildInfo* in_pInfo)
{
    // Covers just the host's part: a display name change signalled within it moves the record at
    // once but postpones the search for base configurations.
    m_bInitializing = true;
    ProjectExplorer::BuildConfiguration::initialize(in_pInfo);
    m_bInitializing = false;
    const ToolChain* pToolChain = toolChain();
    Projects::ProjectFile* pFile = projectFile();
    if (!in_pInfo || !pToolChain || !pFile) {
        // Nothing more will be set up on this path, so a postponed search is made up for now.
        if (m_bBasesDeferred)
            baseConfigurationsOf(m_cDeferredName, m_cBaseConfigurations);
        m_bBasesDeferred = false;
        return;
    }
    // Assigned directly, without a rename: the record for this name is created below. The display
    // name itself stays as it is, so the two can differ from here on.
    m_cConfigurationName = uniqueName(in_pInfo->displayName);
    const QString cKitUri = pToolChain->kitUri();
    const QString cKey = keyOf(pToolChain, m_cConfigurationName);
    if (in_pInfo->typeName.startsWith(QLatin1String(g_cKitPrefix))) {
        if (!pFile->copyConfiguration(in_pInfo->typeName, cKey, true, false))
            pFile->addConfiguration(pToolChain, in_pInfo->typeName.mid(cKitUri.size() + 1), cKey);
    } else {
        pFile->addConfiguration(pToolChain, in_pInfo->typeName, cKey);
    }
    // The steps follow the record of the display name, which is the key's name unless made unique.
    std::uint8_t nBits = 0;
    // The key at hand serves only when the display name equals the configuration name; otherwise
    // the project file determines the flags from this object. Without a record the bits stay 0 and
    // no step is added.
    if (displayName() != m_cConfigurationName || cKitUri.isEmpty()) {
        nBits = pFile->configurationFlags(this);
    } else if (const Projects::ProjectFile::Configuration* pRecord = pFile->configurations().find(cKey)) {
        nBits = pRecord->options;
    }
    addInitialSteps(nBits);
    // The records of other names are as they were when the name changed.
    if (m_bBasesDeferred && m_cDeferredName != m_cConfigurationName)
        baseConfigurationsOf(m_cDeferredName, m_cBaseConfigurations);
    m_bBasesDeferred = false;
    // Runs after the search for the deferred name because it leaves the list alone when it finds
    // no base; the earlier result then remains.
    findBaseConfigurations(pToolChain, pFile, cKey, m_cBaseConfigurations);
}

// The two bits are independent: a record with both gets a step in each list. Position 0 puts the
// step before any the list already has.
void BuildConfiguration::addInitialSteps(std::uint8_t in_nBits)
{
    if (in_nBits & Projects::OptionBuild) {
        ProjectExplorer::BuildStepList* pList = stepList(ProjectExplorer::Constants::BUILDSTEPS_BUILD);
        pList->insertStep(0, new BuildStep(pList));
    }
    if (in_nBits & Projects::OptionClean) {
        ProjectExplorer::BuildStepList* pList = stepList(ProjectExplorer::Constants::BUILDSTEPS_CLEAN);
        pList->insertStep(0, new BuildStep(pList));
    }
}

ProjectExplorer::NamedWidget* BuildConfiguration::createConfigWidget()
{
    return new BuildConfigurationWidget(this);
}

ProjectExplorer::BuildConfiguration::BuildType BuildConfiguration::buildType() const
{
    return ProjectExplorer::BuildInfo::Unknown;
}

QVariantMap BuildConfiguration::toMap() const
{
    QVariantMap cMap = ProjectExplorer::BuildConfiguration::toMap();
    const QString cKey = keyOf(m_cConfigurationName);
    // Without a tool chain the entry is left out, and fromMap then restores the configuration
    // without touching any record.
    if (!cKey.isEmpty())
        cMap.insert(QLatin1String(g_cConfigurationKey), cKey);
    return cMap;
}

// Restored or copied: the stored record is copied to this configuration's key, which the next display name
// change moves to the key of that name.
bool BuildConfiguration::fromMap(const QVariantMap& in_cMap)
{
    if (!ProjectExplorer::BuildConfiguration::fromMap(in_cMap))
        return false;
    QString cStored = in_cMap.value(QLatin1String(g_cConfigurationKey)).toString();
    // An empty name would give a key that ends in "/".
    if (m_cConfigurationName.isEmpty())
        m_cConfigurationName = QLatin1String(kTemporaryName);
    Projects::ProjectFile* pFile = projectFile();
    if (!pFile)
        return false;
    const ToolChain* pToolChain = toolChain();
    if (cStored.isEmpty() || !pToolChain)
        return true;
    const QString cKey = keyOf(m_cConfigurationName);
    // When the stored record cannot be copied, a new one is added from the bare name, as in
    // initialize.
    if (!pFile->copyConfiguration(cStored, cKey, true, false)) {
        if (cStored.startsWith(QLatin1String(g_cKitPrefix)))
            cStored = cStored.mid(pToolChain->kitUri().size() + 1);
        pFile->addConfiguration(pToolChain, cStored, cKey);
    }
    ProjectExplorer::Target* pActive = target()->project()->activeTarget();
    // The signal comes from the active configuration of the active target, not from this object,
    // so listeners must be connected to that one.
    if (auto* pConfiguration = qobject_cast<BuildConfiguration*>(pActive ? pActive->activeBuildConfiguration() : nullptr))
        emit pConfiguration->cloningConfiguration();
    return true;
}

QString BuildConfiguration::configurationKey() const
{
    return keyOf(m_cConfigurationName);
}

QString BuildConfiguration::configurationKey(QStringList& out_cBaseConfigurations) const
{
    return baseConfigurationsOf(m_cConfigurationName, out_cBaseConfigurations);
}

// Returns the key in any case; the list is left unchanged when there is no key, no project file or
// no base.
QString BuildConfiguration::baseConfigurationsOf(const QString& in_cName, QStringList& out_cBaseConfigurations) const
{
    const ToolChain* pToolChain = toolChain();
    const QString cKey = keyOf(pToolChain, in_cName);
    const Projects::ProjectFile* pFile = projectFile();
    if (cKey.isEmpty() || !pFile)
        return cKey;
    findBaseConfigurations(pToolChain, pFile, cKey, out_cBaseConfigurations);
    return cKey;
}

void BuildConfiguration::findBaseConfigurations(const ToolChain* in_pToolChain, const Projects::ProjectFile* in_pFile,
                                                const QString& in_cKey, QStringList& out_cBaseConfigurations)
{
    QString cBase = in_pFile->baseConfiguration(in_cKey);
    // A record without a base of its own borrows that of the project's default configuration.
    if (cBase.isEmpty())
        cBase = in_pFile->baseConfiguration(keyOf(in_pToolChain, in_pFile->defaultConfiguration()));
    if (cBase.isEmpty())
        return;
    // Replaces the old content only now that a base is known, so the base is the first entry and
    // its deprecated names follow.
    out_cBaseConfigurations = QStringList(cBase);
    const Config::Configurations::Kit* pKit =
        Config::Configurations::instance()->findKit(in_pToolChain->kitUri().toStdString());
    if (!pKit)
        return;
    const std::string cUri = g_cDeprecated + cBase.toStdString();
    for (const auto& cEntry : pKit->deprecatedConfigurations)
        if (cEntry.first == cUri)
            out_cBaseConfigurations.append(QString::fromStdString(cEntry.second));
}

// The name itself is tested only against the target's other configurations, so an existing record
// does not change it. The prefixed candidates are tested against the records too: if "Debug" is
// shown elsewhere and "@@@Debug" has a record, the result is "@@@@@@Debug".
QString BuildConfiguration::uniqueName(const QString& in_cName) const
{
    const QList<ProjectExplorer::BuildConfiguration*> cOthers = target()->buildConfigurations();
    const auto taken = [&cOthers, this](const QString& in_cCandidate, bool in_bRecords) {
        for (ProjectExplorer::BuildConfiguration* pOther : cOthers) {
            // Its own name must not count, or a configuration would clash with itself.
            if (pOther == this)
                continue;
            const auto* pOwn = qobject_cast<const BuildConfiguration*>(pOther);
            // Both names are compared because they can differ after initialize made one unique.
            if (pOther->displayName() == in_cCandidate || (pOwn && pOwn->configurationName() == in_cCandidate))
                return true;
        }
        const Projects::ProjectFile* pFile = projectFile();
        return in_bRecords && pFile && pFile->configurations().contains(keyOf(in_cCandidate));
    };
    if (!taken(in_cName, false))
        return in_cName;
    QString cName = QStringLiteral("@@@") + in_cName;
    while (taken(cName, true))
        cName.prepend(QStringLiteral("@@@"));
    return cName;
}

std::uint8_t BuildConfiguration::configurationFlags() const
{
    const Projects::ProjectFile* pFile = projectFile();
    return pFile ? pFile->configurationFlags(this) : 0;
}

// Only the low eight bits are kept: 0x103 is stored as 0x03. Without a project file the call has
// no effect.
void BuildConfiguration::setConfigurationFlags(int in_nBits)
{
    if (Projects::ProjectFile* pFile = projectFile())
        pFile->setConfigurationFlags(this, std::uint8_t(in_nBits));
}

// The caller gets a copy, so changes to it do not reach the record; setProperty writes them.
Projects::ProjectFile::Properties BuildConfiguration::properties() const
{
    const Projects::ProjectFile* pFile = projectFile();
    const Projects::ProjectFile::Configuration* pRecord =
        pFile ? pFile->configurations().find(configurationKey()) : nullptr;
    return pRecord ? pRecord->properties : Projects::ProjectFile::Properties();
}

Projects::ProjectFile::Property* BuildConfiguration::findProperty(const QString& in_cName) const
{
    Projects::ProjectFile* pFile = projectFile();
    if (in_cName.isEmpty() || !pFile)
        return nullptr;
    return pFile->configurationProperty(configurationKey(), in_cName);
}

bool BuildConfiguration::setProperty(const QString& in_cName, const Projects::ProjectFile::Property& in_cProperty)
{
    Projects::ProjectFile* pFile = projectFile();
    const QString cKey = configurationKey();
    return pFile && !cKey.isEmpty() && pFile->setConfigurationProperty(cKey, in_cName, in_cProperty);
}

bool BuildConfiguration::removeProperty(const QString& in_cName)
{
    Projects::ProjectFile* pFile = projectFile();
    return pFile && pFile->removeConfigurationProperty(configurationKey(), in_cName);
}

void BuildConfiguration::addSymbolFile(const std::string& in_cCore, const std::string& in_cFile)
{
    const Debugger::ELF cEntry{in_cCore, in_cFile};
    // The list is searched first, so a known entry costs no access to the disk.
    if (m_cSymbolFiles.contains(cEntry) || !Common::File::fileExists(in_cFile))
        return;
    m_cSymbolFiles.append(cEntry);
}

void BuildConfiguration::onDisplayNameChanged()
{
    // An earlier change of this initialisation is settled before its record can move again.
    if (m_bBasesDeferred) {
        baseConfigurationsOf(m_cDeferredName, m_cBaseConfigurations);
        m_bBasesDeferred = false;
    }
    // Equal names give equal keys.
    const QString cName = displayName();
    if (cName == m_cConfigurationName)
        return;
    const ToolChain* pToolChain = toolChain();
    // The old key has to be built before the name is overwritten, or the record could not be found
    // for the move.
    const QString cOldKey = keyOf(pToolChain, m_cConfigurationName);
    m_cConfigurationName = cName;
    const QString cNewKey = keyOf(pToolChain, m_cConfigurationName);
    // Different names give equal keys only without a tool chain, where both are empty: the name
    // follows, but there is no record to move.
    if (cOldKey == cNewKey)
        return;
    if (Projects::ProjectFile* pFile = projectFile())
        pFile->renameConfiguration(cOldKey, cNewKey);
    // initialize picks this up once the host's part is done; the name is kept because initialize
    // may choose another one afterwards.
    if (m_bInitializing) {
        m_bBasesDeferred = true;
        m_cDeferredName = m_cConfigurationName;
        return;
    }
    configurationKey(m_cBaseConfigurations);
}

} // namespace Vrn
} // namespace Morvanth
