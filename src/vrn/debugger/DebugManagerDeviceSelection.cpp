/*
 * Fills the status bar's target and device selectors and decides which device each open project's
 * target uses. A choice in the device selector goes through assignDevice to the open projects, and
 * updateDeviceStatus then refills the selector and lets assignDefaultDevice serve projects that
 * have no device. Filling a selector emits the same signals as a user's choice, so code that
 * changes one holds a StatusCombosHold meanwhile. A connected session keeps its own device; the
 * engine's variables are updated only outside one.
 */
#include "vrn/debugger/DebugManager.h"

#include "config/Configurations.h"
#include "coreplugin/MessageManager.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/DebugEngine.h"
#include "device/DeviceControl.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/plugin/PluginManager.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/ProjectFile.h"
#include "vrn/toolchain/ToolChain.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

#include <map>
#include <utility>

// The target and device selectors of the status bar and the device each target uses.

namespace Morvanth::Vrn::Debugger {

namespace {

// Option bits of a device list entry.
enum DeviceEntryBit : std::uint32_t { DeviceLocked = Device::DEVICE_OPTION_LOCKED, DeviceLockable = Device::DEVICE_OPTION_LOCK_KNOWN };

} // namespace

// Passes the lock state to the menus. The two properties hold "yes" or "no", as
// setTargetProperties writes them. Without services the menus get null managers and a state of no
// device; the lambda above uses the services, so it may be called only past this check.
void DebugManager::updateDeviceLock(const std::string& in_cKit, bool in_bForce)
{
    auto yes = [this](const char* in_pName) { return m_pServices->deviceProperty(in_pName) == "yes"; };
    Plugin::PluginManager* pMenus = Plugin::PluginManager::instance();
    if (!m_pServices) {
        pMenus->update(nullptr, nullptr, in_cKit, in_bForce, false, false, false, std::string());
        return;
    }
    pMenus->update(m_pServices->symbolManager(), m_pServices->breakpointManager(), in_cKit, in_bForce,
                   m_pServices->isDeviceConnected(), yes("canLock"), yes("locked"), m_pServices->deviceURI());
}

void DebugManager::refreshDevices()
{
    // Qt keeps override cursors on a stack, so each way out has to restore the cursor exactly
    // once.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    onDeployConfigurationChanged();
    const std::string cKit = startupKit();
    if (cKit.empty()) {
        updateDeviceStatus();
        QGuiApplication::restoreOverrideCursor();
        return;
    }
    // The search replaces no stored device: one the kit no longer lists stays the projects' until the user
    // chooses another; a project without one gets the device shown (updateDeviceStatus).
    auto* pProject = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    Config::Configurations::instance()->devices(true, true, cKit);
    if (pProject)
        pProject->notifyDeviceListChanged();
    updateDeviceStatus();
    QGuiApplication::restoreOverrideCursor();
}

// Shows a device without assigning it: with the hold in place, the change of text doesn't reach
// onStatusDeviceChanged, which would store the device in the projects. Text and tooltip are also
// kept in members, even when the selector doesn't exist.
void DebugManager::setStatusDevice(const QString& in_cDevice)
{
    StatusCombosHold cHold(this);
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    if (!qobject_cast<Projects::Project*>(pProject) || !pProject->activeTarget())
        return;
    m_cStatusDevice = in_cDevice;
    m_cStatusDeviceToolTip = tr("Device shown applies to all '<b>%1</b>' based projects.")
                                 .arg(Projects::Project::targetName(pProject->activeTarget()).toHtmlEscaped());
    if (m_pStatusDevice) {
        m_pStatusDevice->setCurrentText(in_cDevice);
        m_pStatusDevice->setToolTip(m_cStatusDeviceToolTip);
    }
}

// Follows project, active target and toolchain to the kit. A gap anywhere gives an empty string,
// which the callers treat as having no project with devices.
std::string DebugManager::startupKit()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
    const ToolChain* pToolChain = pTarget ? ToolChain::ofKit(pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->kitUri().toStdString() : std::string();
}

// Both answers are false without services or when the kit doesn't list the engine's device. The
// pointer must not be null, as it is written in every case.
bool DebugManager::isDeviceLocked(bool* out_pLockable)
{
    *out_pLockable = false;
    if (!m_pServices)
        return false;
    const std::string cDevice = m_pServices->deviceURI();
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, false, m_pServices->kitURI())) {
        if (cDevice == cEntry.uri) {
            *out_pLockable = cEntry.options & DeviceLockable;
            return cEntry.options & DeviceLocked;
        }
    }
    return false;
}

// The device of the target (found and stored when none is), its lock bits and every target's device.
void DebugManager::setTargetProperties(Projects::Project* in_pProject, ProjectExplorer::Target* in_pTarget)
{
    const QPointer<Projects::Project> pProject(in_pProject);
    const QString cTarget = Projects::Project::targetName(in_pTarget);
    // A target without a device gets the one the status bar shows (updateDeviceStatus), not a guess here.
    const std::string cDevice = in_pProject->deviceURI(in_pTarget, false);
    // The project is held by a guard and checked again, since the call above may outlive it.
    if (!pProject)
        return;
    m_pDebugEngine->setDeviceProperty("device", cDevice, false);
    std::uint32_t nOptions = 0;
    // Searches the devices without naming a kit. The loop has no break, so the last entry with
    // this URI decides; an unlisted device keeps 0 and counts as neither lockable nor locked.
    for (const Device::DeviceEntry& cEntry : Config::Configurations::instance()->devices(false, false, std::string()))
        if (cDevice == cEntry.uri)
            nOptions = cEntry.options;
    m_pDebugEngine->setDeviceProperty("canLock", nOptions & DeviceLockable ? "yes" : "no", false);
    m_pDebugEngine->setDeviceProperty("locked", nOptions & DeviceLocked ? "yes" : "no", false);
    setEngineProperty("target", cTarget, false);
    const Projects::ProjectFile* pFile = pProject->projectFile();
    if (!pFile)
        return;
    QStringList cNames = pFile->targetNames();
    // Moves the active target to the front, and adds it if the project file doesn't name it. With
    // targets A, B and C and B active, the lists read B, A, C. "targets" and "devices" run in
    // parallel, so their order must stay the same.
    cNames.removeAll(cTarget);
    cNames.prepend(cTarget);
    QStringList cDevices;
    QStringList cPairs;
    for (const QString& cName : qAsConst(cNames)) {
        const QString cUri = QString::fromStdString(pFile->deviceURI(cName));
        cDevices.append(cUri);
        cPairs.append(cName + QLatin1Char(':') + cUri);
    }
    setEngineProperty("targetdevices", cPairs.join(QLatin1Char(';')), false);
    setEngineProperty("targets", cNames.join(QLatin1Char(';')), false);
    setEngineProperty("devices", cDevices.join(QLatin1Char(';')), false);
}

// Holds can nest: only the first one disconnects the selectors and only the last one to end
// reconnects them, so a function that takes a hold may call another that does. The manager must
// outlive the hold.
DebugManager::StatusCombosHold::StatusCombosHold(DebugManager* in_pManager) : m_pManager(in_pManager)
{
    if (m_pManager->m_nStatusHolds++ == 0)
        m_pManager->disconnectStatusCombos();
}

DebugManager::StatusCombosHold::~StatusCombosHold()
{
    if (--m_pManager->m_nStatusHolds == 0)
        m_pManager->connectStatusCombos();
}

void DebugManager::disconnectStatusCombos()
{
    // The target selector stands for both here, so the two have to be created together.
    if (!m_pStatusTarget)
        return;
    disconnect(m_pStatusTarget, &QComboBox::currentTextChanged, this, &DebugManager::onStatusTargetChanged);
    disconnect(m_pStatusDevice, &QComboBox::currentTextChanged, this, &DebugManager::onStatusDeviceChanged);
}

void DebugManager::connectStatusCombos()
{
    if (!m_pStatusTarget)
        return;
    // The unique flag makes a repeated call harmless; a doubled connection would handle each
    // choice twice.
    connect(m_pStatusTarget, &QComboBox::currentTextChanged, this, &DebugManager::onStatusTargetChanged,
            Qt::UniqueConnection);
    connect(m_pStatusDevice, &QComboBox::currentTextChanged, this, &DebugManager::onStatusDeviceChanged,
            Qt::UniqueConnection);
}

ProjectExplorer::Target* DebugManager::startupTarget()
{
    ProjectExplorer::Project* pProject = ProjectExplorer::SessionManager::startupProject();
    return pProject ? pProject->activeTarget() : nullptr;
}

// Follows the active deploy configuration of the start-up target. The rename signal of the old one
// is disconnected before the pointer is replaced, because afterwards there would be no way to
// reach it, and its renames would change the wrong entry. The pointer is updated even when there
// is no selector.
void DebugManager::onDeployConfigurationChanged()
{
    if (m_pDeployConfiguration)
        disconnect(m_pDeployConfiguration, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
                   &DebugManager::onDeployConfigurationDisplayNameChanged);
    ProjectExplorer::Target* pTarget = startupTarget();
    m_pDeployConfiguration = pTarget ? pTarget->activeDeployConfiguration() : nullptr;
    if (!m_pStatusTarget)
        return;
    StatusCombosHold cHold(this);
    m_pStatusTarget->clear();
    m_pStatusTarget->setEnabled(!m_pDeployConfiguration.isNull());
    if (!m_pDeployConfiguration) {
        m_pStatusTarget->addItem(tr("n/a"));
        m_pStatusTarget->setToolTip(tr("Target device is associated with the active project"));
        return;
    }
    connect(m_pDeployConfiguration, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
            &DebugManager::onDeployConfigurationDisplayNameChanged);
    for (ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations())
        m_pStatusTarget->addItem(pConfiguration->displayName(), QVariant::fromValue<QObject*>(pConfiguration));
    // The first entry added to an empty selector becomes current by itself, so the active
    // configuration has to be selected once all are in.
    m_pStatusTarget->setCurrentText(m_pDeployConfiguration->displayName());
}

void DebugManager::onDeployConfigurationDisplayNameChanged()
{
    if (!m_pDeployConfiguration || !m_pStatusTarget)
        return;
    // Changing the current entry's text emits currentTextChanged too; without the hold a rename
    // would be handled as the choice of a target.
    StatusCombosHold cHold(this);
    m_pStatusTarget->setItemText(m_pStatusTarget->currentIndex(), m_pDeployConfiguration->displayName());
}

// Finds the configuration by its display name, so of two with the same name the first is made
// active.
void DebugManager::onStatusTargetChanged(const QString& in_cTarget)
{
    ProjectExplorer::Target* pTarget = startupTarget();
    if (!pTarget)
        return;
    {
        // The hold covers only the switch, so changes it causes in the selectors don't come back
        // here. The selectors are connected again by the time the run actions are updated.
        StatusCombosHold cHold(this);
        for (ProjectExplorer::DeployConfiguration* pConfiguration : pTarget->deployConfigurations()) {
            if (pConfiguration->displayName() == in_cTarget) {
                ProjectExplorer::SessionManager::setActiveDeployConfiguration(pTarget, pConfiguration,
                                                                              ProjectExplorer::SetActive::NoCascade);
                m_pDeployConfiguration = pConfiguration;
                break;
            }
        }
    }
    onUpdateRunActions();
}

void DebugManager::onStatusDeviceChanged(const QString& in_cDeviceURI)
{
    assignDevice(in_cDeviceURI.toStdString(), false);
    updateDeviceStatus();
}

// Differs from onStatusDeviceChanged only in the force flag, which is passed on to each project's
// setDeviceURI.
void DebugManager::onStatusDeviceActivated(const QString& in_cDeviceURI)
{
    assignDevice(in_cDeviceURI.toStdString(), true);
    updateDeviceStatus();
}

void DebugManager::onStatusDeviceRefresh()
{
    refreshDevices();
}

// Works in two phases. Under the hold it refills the selector and collects the devices the kit
// lists along with a candidate; after the hold it hands them to assignDefaultDevice, which may
// store devices in projects. Without a selector, no defaults are assigned either.
void DebugManager::updateDeviceStatus()
{
    if (!m_pStatusDevice)
        return;
    std::string cCandidate;
    std::set<std::string> cListed;
    bool bKitListed = false;
    {
        StatusCombosHold cHold(this);
        m_pStatusDevice->clear();
        const std::string cKit = startupKit();
        m_pStatusRefresh->setEnabled(!cKit.empty());
        if (cKit.empty()) {
            m_pStatusDevice->addItem(tr("Use [Open Project] to see devices"));
            m_pStatusDevice->setEnabled(false);
            m_pStatusDevice->setToolTip(tr("Target devices are associated with an active project"));
        } else {
            fillDeviceCombo(cKit);
        }
        m_pStatusDevice->adjustSize();
        m_pStatusDevice->updateGeometry();
        ProjectExplorer::Target* pTarget = startupTarget();
        // Tells an empty list that is known to be empty from one that isn't known. Only a start-up
        // target with a kit and a build configuration of this plugin makes the list known.
        bKitListed = !cKit.empty() && pTarget && qobject_cast<Vrn::BuildConfiguration*>(pTarget->activeBuildConfiguration());
        // The kit's devices; the one shown is a candidate only when the kit lists it.
        if (bKitListed && m_pStatusDevice->isEnabled()) {
            // Entries with item data are not from the kit: fillDeviceCombo marks a stored but
            // unlisted device that way. If the kit lists A and B and the selector shows the marked
            // C, the set is A and B and the candidate becomes A, the first in order.
            for (int i = 0; i < m_pStatusDevice->count(); ++i)
                if (m_pStatusDevice->itemData(i).toString().isEmpty())
                    cListed.insert(m_pStatusDevice->itemText(i).toStdString());
            cCandidate = m_pStatusDevice->currentText().toStdString();
            if (!cListed.count(cCandidate))
                cCandidate = cListed.empty() ? std::string() : *cListed.begin();
        }
    }
    assignDefaultDevice(cCandidate, cListed, bKitListed);
}

void DebugManager::onDeviceNotice(void* in_pContext, int, const Device::DeviceEntry*)
{
    // A removed device is still listed while its notice comes: the status bar is filled after it.
    auto* pManager = static_cast<DebugManager*>(in_pContext);
    // The flag merges notices that arrive before the event loop runs into one refill. It is
    // cleared before the refill, so a notice during it queues another. The manager is the call's
    // context, so the call is dropped if it is destroyed first.
    if (!std::exchange(pManager->m_bDeviceStatusQueued, true))
        QMetaObject::invokeMethod(pManager, [pManager] {
            pManager->m_bDeviceStatusQueued = false;
            pManager->updateDeviceStatus();
        }, Qt::QueuedConnection);
}

// "'Project' (target 'name')" for every target of every open project that stores the URI.
QStringList DebugManager::projectsUsingDevice(const QString& in_cUri)
{
    QStringList cUsers;
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        auto* pProject = qobject_cast<Projects::Project*>(pOther);
        if (!pProject || !pProject->projectFile())
            continue;
        // Covers all targets the project file names, not only the active one, and ignores case in
        // the URI, so one project can appear several times.
        for (const QString& cName : pProject->projectFile()->targetNames())
            if (QString::fromStdString(pProject->projectFile()->deviceURI(cName)).compare(in_cUri, Qt::CaseInsensitive) == 0)
                cUsers << tr("'%1' (target '%2')").arg(pProject->displayName(), cName);
    }
    return cUsers;
}

// The kit's devices once per URI in byte order, the later entry winning; lock icons for lockable devices.
void DebugManager::fillDeviceCombo(const std::string& in_cKit)
{
    std::map<std::string, std::uint32_t> cDevices;
    using Morvanth::Device::DeviceEntry;
    // Listening starts here, after the kits' load: the status bar is made while the load may still run.
    Config::Configurations* pKits = Config::Configurations::instance();
    pKits->addDeviceListener(&DebugManager::onDeviceNotice, this);
    for (const DeviceEntry& cEntry : pKits->devices(false, true, in_cKit)) {
        // Entries of other kits are skipped. The map sorts the URIs and lets a later entry
        // overwrite an earlier one's options.
        if (in_cKit == cEntry.kit)
            cDevices[cEntry.uri] = cEntry.options;
    }
    // Out of a session the start-up project's stored device, which the engine takes up later.
    std::string cEngineDevice = m_pServices ? m_pServices->deviceURI() : std::string();
    auto* pStartup = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    const std::string cStored = pStartup ? pStartup->deviceURI(pStartup->activeTarget(), false) : std::string();
    // While a device is connected the engine's own device is shown, even if the project stores
    // another one.
    if (!(m_pServices && m_pServices->isDeviceConnected()) && !cStored.empty())
        cEngineDevice = cStored;
    // Both must be empty: a stored device is still shown when the kit lists none. The disabled
    // selector also tells updateDeviceStatus to collect no devices and no candidate.
    if (cDevices.empty() && cEngineDevice.empty()) {
        m_pStatusDevice->addItem(tr("No Devices Found"));
        m_pStatusDevice->setEnabled(false);
        m_pStatusDevice->setToolTip(tr("Use refresh to search for devices to associated with a project"));
        return;
    }
    for (const auto& cDevice : cDevices) {
        QIcon cIcon;
        if (cDevice.second & Morvanth::Device::DEVICE_OPTION_LOCK_KNOWN)
            cIcon.addFile(cDevice.second & Morvanth::Device::DEVICE_OPTION_LOCKED
                              ? QStringLiteral(":/morvanth/debugger/res/lock.png")
                              : QStringLiteral(":/morvanth/debugger/res/unlock.png"));
        m_pStatusDevice->addItem(cIcon, QString::fromStdString(cDevice.first));
    }
    m_pStatusDevice->setEnabled(true);
    // A stored device the kit does not list now is shown as it is stored, marked; also when it lists none.
    const bool bUnlisted = !cEngineDevice.empty() && !cDevices.count(cEngineDevice);
    // The item data is what keeps this entry out of the devices that updateDeviceStatus collects.
    // Without it, an absent device could be given to other projects as their default.
    if (bUnlisted)
        m_pStatusDevice->addItem(m_pStatusDevice->style()->standardIcon(QStyle::SP_MessageBoxWarning),
                                 QString::fromStdString(cEngineDevice), QStringLiteral("unlisted"));
    m_pStatusDevice->setCurrentText(QString::fromStdString(cEngineDevice));
    const QString cName = Projects::Project::targetName(startupTarget());
    QString cToolTip = cName.isEmpty() ? QString() : tr("'%1' device is associated with active project").arg(cName);
    if (bUnlisted)
        cToolTip += tr(".  The kit does not list this device now: choose another one to deploy and debug.");
    const auto pEngineDevice = cDevices.find(cEngineDevice);
    // An unlisted device isn't in the map, so its lock state is unknown and the tooltip leaves it
    // out.
    if (pEngineDevice != cDevices.end() && (pEngineDevice->second & Morvanth::Device::DEVICE_OPTION_LOCK_KNOWN)) {
        cToolTip += pEngineDevice->second & Morvanth::Device::DEVICE_OPTION_LOCKED
                        ? tr(".  Device is LOCKED. Unlock to debug.")
                        : tr(".  Device is UNLOCKED.");
    }
    m_pStatusDevice->setToolTip(cToolTip);
}

// Projects without a stored device for their target name get the device stored for it under another session,
// else the candidate (the device shown, or the first listed) or the device a new project's template names, and
// General Messages says which. With the kit's list known, only a device it lists is given, or none, said once. A
// stored device the kit does not list now is kept, and said once.
void DebugManager::assignDefaultDevice(const std::string& in_cCandidate, const std::set<std::string>& in_cListed,
                                       bool in_bKitListed)
{
    // True only when the kit lists the template's device, so below, the template's device is never
    // given while it is absent.
    const bool bNamedListed = in_cListed.count(m_cNewProjectDevice) > 0;
    if (!m_cNewProjectDevice.empty() && !bNamedListed && !in_cListed.empty())
        reportOnce(QStringLiteral("template|") + QString::fromStdString(m_cNewProjectDevice),
                   tr("WARNING: the template names the device %1, which the kit does not list now; the new projects "
                      "get another one.").arg(QString::fromStdString(m_cNewProjectDevice)));
    bool bStartupChanged = false;
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        auto* pProject = qobject_cast<Projects::Project*>(pOther);
        ProjectExplorer::Target* pTarget = pProject ? pProject->activeTarget() : nullptr;
        if (!pTarget)
            continue;
        const QString cName = Projects::Project::targetName(pTarget);
        const std::string cStored = pProject->deviceURI(pTarget, false);
        // With the kit's list unknown, each stored device passes as listed, so no warning comes
        // from a list that hasn't been read. With a known list, even an empty one, the device has
        // to be in it.
        const bool bListed = (!in_bKitListed && in_cListed.empty()) || in_cListed.count(cStored);
        if (cName.isEmpty() || (!cStored.empty() && bListed))
            continue;
        if (!cStored.empty()) {
            // The key joins project file, target and device, so choosing another device that is
            // also absent gives a new message, while refills of the status bar don't repeat the
            // old one.
            reportOnce(pProject->projectFilePath().toString() + QLatin1Char('|') + cName + QLatin1Char('|') +
                           QString::fromStdString(cStored),
                       tr("WARNING: the device %1 chosen for the target '%2' of the project '%3' is not listed by the "
                          "kit now; the project keeps it until another one is chosen in the status bar's device selector or "
                          "on the project's deploy page.")
                           .arg(QString::fromStdString(cStored), cName, pProject->displayName()));
            continue;
        }
        QString cSession;
        std::string cElsewhere = pProject->otherSessionDeviceURI(cName, cSession);
        // A device from another session has to pass the same test as a stored one, or the project
        // would be given a device that it is warned about at the next refill.
        if ((in_bKitListed || !in_cListed.empty()) && !in_cListed.count(cElsewhere))
            cElsewhere.clear();
        // Order of preference: the other session's device, the template's, then the candidate. If
        // the kit lists A and B, another session stored C, the template names B and the candidate
        // is A, then C has been cleared above and the project gets B.
        const std::string cDefault = !cElsewhere.empty() ? cElsewhere : bNamedListed ? m_cNewProjectDevice : in_cCandidate;
        if (in_bKitListed && cDefault.empty()) {
            reportOnce(pProject->projectFilePath().toString() + QLatin1Char('|') + cName + QStringLiteral("|none"),
                       tr("The project '%1' has no device chosen for the target '%2', and the kit lists none now: it "
                          "gets none. Connect or add a device, then choose it in the status bar's device selector or "
                          "on the project's deploy page.")
                           .arg(pProject->displayName(), cName));
            continue;
        }
        // When the project doesn't take the device, nothing is announced and the engine isn't
        // updated for it.
        if (!pProject->setDeviceURI(cName, cDefault, false, false))
            continue;
        // Matters only for the start-up project, and only when its new device differs from the
        // candidate.
        bStartupChanged = bStartupChanged
                          || (pProject == ProjectExplorer::SessionManager::startupProject() && cDefault != in_cCandidate);
        if (!cElsewhere.empty())
            Core::MessageManager::write(
                tr("The project '%1' had no device chosen for the target '%2' in the session '%3': it gets %4, the "
                   "device chosen for it in the session '%5'.")
                    .arg(pProject->displayName(), cName, ProjectExplorer::SessionManager::activeSession(),
                         QString::fromStdString(cDefault), cSession));
        else
            Core::MessageManager::write(
                (bNamedListed ? tr("The project '%1' gets the device its template names for the target '%2': %3.")
                              : tr("The project '%1' had no device chosen for the target '%2': it gets %3."))
                    .arg(pProject->displayName(), cName, QString::fromStdString(cDefault)));
    }
    // The status bar shows the start-up project's new device where it is not the one shown; a session keeps its
    // own.
    if (bStartupChanged && !(m_pServices && m_pServices->isDeviceConnected()))
        updateEngineVariables();
}

// Keeps repeated status bar refills from filling the messages pane: a text is written only the
// first time its key comes up.
void DebugManager::reportOnce(const QString& in_cKey, const QString& in_cText)
{
    if (m_cReported.contains(in_cKey))
        return;
    m_cReported.insert(in_cKey);
    Core::MessageManager::write(in_cText);
}

// Only stores the name. It takes effect the next time assignDefaultDevice runs, and only if the
// kit lists the device then.
void DebugManager::setNewProjectDevice(const std::string& in_cDeviceURI)
{
    m_cNewProjectDevice = in_cDeviceURI;
}

// Stores the device under the start-up target's name in every open project of this kind, not only
// in the start-up one. Without a start-up project of this kind or an active target nothing is
// stored.
void DebugManager::assignDevice(const std::string& in_cDeviceURI, bool in_bForce)
{
    auto* pStartup = qobject_cast<Projects::Project*>(ProjectExplorer::SessionManager::startupProject());
    if (!pStartup || !pStartup->activeTarget())
        return;
    const QString cName = Projects::Project::targetName(pStartup->activeTarget());
    bool bChanged = false;
    for (ProjectExplorer::Project* pOther : ProjectExplorer::SessionManager::projects()) {
        // setDeviceURI has to stand left of the "or": the other way round, the first project that
        // changed would short-circuit the call for the rest.
        if (auto* pProject = qobject_cast<Projects::Project*>(pOther))
            bChanged = pProject->setDeviceURI(cName, in_cDeviceURI, in_bForce, true) || bChanged;
    }
    // The engine takes the device at once, so the combo's refill shows it; a session keeps its own device.
    if (bChanged && !(m_pServices && m_pServices->isDeviceConnected()))
        updateEngineVariables();
}

} // namespace Morvanth::Vrn::Debugger
