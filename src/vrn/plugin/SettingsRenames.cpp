/*
 * Keeps stored settings attached to their build configuration or session when its name changes.
 * Connections lead from the session manager through projects and targets down to configurations;
 * each level handles the children already there and listens for later ones. Renames and clones end
 * in renameIn, which gives the project's store a function that maps an old group name to a new one
 * and returns an empty string for a group that is not concerned. A configuration changes the start
 * of the group name, a session its end. A renamed configuration no longer knows its old name, so a
 * table remembers the last one.
 */
#include "vrn/plugin/SettingsRenames.h"

#include "vrn/plugin/Settings.h"
#include "vrn/toolchain/ToolChain.h"

#include "coreplugin/IDocument.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QCoreApplication>
#include <QDir>

#include <vector>

namespace Morvanth {
namespace Vrn {

namespace {

using ProjectExplorer::BuildConfiguration;
using ProjectExplorer::SessionManager;

// Empty for a null target or a kit without the plug-in's tool chain; a rename there has no
// settings group to move.
std::string kitGroupOf(const ProjectExplorer::Target* in_pTarget)
{
    const ToolChain* pToolChain = in_pTarget ? ToolChain::ofKit(in_pTarget->kit()) : nullptr;
    return pToolChain ? pToolChain->devkitGroup() : std::string();
}

// compare limits the count to the text's length, so a text shorter than the start simply compares
// unequal.
bool startsWith(const std::string& in_cText, const std::string& in_cStart)
{
    return in_cText.compare(0, in_cStart.size(), in_cStart) == 0;
}

// The size test has to come first: for a shorter text the unsigned subtraction would wrap to a
// huge position, and compare would throw std::out_of_range.
bool endsWith(const std::string& in_cText, const std::string& in_cEnd)
{
    return in_cText.size() >= in_cEnd.size()
           && in_cText.compare(in_cText.size() - in_cEnd.size(), in_cEnd.size(), in_cEnd) == 0;
}

} // namespace

SettingsRenames::SettingsRenames(QObject* in_pParent) : QObject(in_pParent)
{
    SessionManager* pSessions = SessionManager::instance();
    if (!pSessions)
        return;
    connect(pSessions, &SessionManager::projectAdded, this, &SettingsRenames::onProjectAdded);
    connect(pSessions, &SessionManager::sessionRenamed, this, &SettingsRenames::onSessionRenamed);
    connect(pSessions, &SessionManager::sessionCloned, this, &SettingsRenames::onSessionCloned);
    // These projects were added before the connection above existed, so no signal will come for
    // them.
    for (ProjectExplorer::Project* pProject : SessionManager::projects())
        onProjectAdded(pProject);
}

void SettingsRenames::onProjectAdded(ProjectExplorer::Project* in_pProject)
{
    // Unique, so a project passed in twice does not run the slot twice for each new target. This
    // works because the slot is a member function; watchConfiguration connects lambdas and needs a
    // guard of its own.
    connect(in_pProject, &ProjectExplorer::Project::addedTarget, this, &SettingsRenames::watchTarget,
            Qt::UniqueConnection);
    for (ProjectExplorer::Target* pTarget : in_pProject->targets())
        watchTarget(pTarget);
}

void SettingsRenames::watchTarget(ProjectExplorer::Target* in_pTarget)
{
    connect(in_pTarget, &ProjectExplorer::Target::addedBuildConfiguration, this,
            &SettingsRenames::watchConfiguration, Qt::UniqueConnection);
    for (BuildConfiguration* pConfiguration : in_pTarget->buildConfigurations())
        watchConfiguration(pConfiguration);
}

void SettingsRenames::watchConfiguration(BuildConfiguration* in_pConfiguration)
{
    // Qt::UniqueConnection cannot recognise lambdas, so the name table also serves as the record
    // of which configurations are connected.
    if (m_cNames.contains(in_pConfiguration))
        return;
    m_cNames.insert(in_pConfiguration, in_pConfiguration->displayName());
    connect(in_pConfiguration, &BuildConfiguration::displayNameChanged, this,
            [this, in_pConfiguration] { onConfigurationRenamed(in_pConfiguration); });
    // Only the address is used here, as the configuration itself is already being destroyed. If
    // the entry stayed, a new configuration at the same address would pass for a watched one and
    // its renames would go unnoticed.
    connect(in_pConfiguration, &QObject::destroyed, this,
            [this, in_pConfiguration] { m_cNames.remove(in_pConfiguration); });
}

// Every session's values of the configuration move: "<kit group>/<old name>/<session>".
void SettingsRenames::onConfigurationRenamed(BuildConfiguration* in_pConfiguration)
{
    const QString cOld = m_cNames.value(in_pConfiguration);
    const QString cNew = in_pConfiguration->displayName();
    // Updated before the early return below, so the next rename starts from the right old name
    // even when this one moves nothing.
    m_cNames.insert(in_pConfiguration, cNew);
    ProjectExplorer::Project* pProject = in_pConfiguration->project();
    const std::string cKitGroup = kitGroupOf(in_pConfiguration->target());
    if (cOld == cNew || cKitGroup.empty() || !pProject || !pProject->document())
        return;
    const std::string cFrom = cKitGroup + '/' + cOld.toStdString() + '/';
    const std::string cTo = cKitGroup + '/' + cNew.toStdString() + '/';
    // Renaming "Debug" to "Test" in the kit group "K1" turns "K1/Debug/work" into "K1/Test/work".
    // The slash at the end of cFrom keeps "K1/Debug2/work" out. A further slash after the prefix,
    // as in "K1/Debug/a/work", points to a configuration named "Debug/a", so that group is left
    // alone too.
    const Rename cRename = [cFrom, cTo](const std::string& in_cGroup) {
        if (!startsWith(in_cGroup, cFrom) || in_cGroup.find('/', cFrom.size()) != std::string::npos)
            return std::string();
        return cTo + in_cGroup.substr(cFrom.size());
    };
    // When another configuration still goes by the old name in the same kit group, it reads the
    // same values, so they are copied and not moved away from it.
    renameIn(pProject->document()->filePath().toString(), cRename,
             scopeShared(in_pConfiguration, cOld, cKitGroup) ? Kind::SharedRename : Kind::Rename, QCoreApplication::translate("Morvanth::Vrn::Settings", "build configuration"), cOld, cNew);
}

// Looks through all targets of the project, because the group names the kit group and not the
// target: two kits of the group "K1" that each have a "Debug" share "K1/Debug/<session>". Renaming
// one of them must leave the values for the other.
bool SettingsRenames::scopeShared(const BuildConfiguration* in_pConfiguration, const QString& in_cName,
                                  const std::string& in_cKitGroup)
{
    for (const ProjectExplorer::Target* pTarget : in_pConfiguration->project()->targets()) {
        for (const BuildConfiguration* pOther : pTarget->buildConfigurations()) {
            if (pOther != in_pConfiguration && pOther->displayName() == in_cName && kitGroupOf(pTarget) == in_cKitGroup)
                return true;
        }
    }
    return false;
}

// The values of every configuration of the session's projects move: "<kit group>/<configuration>/<old name>".
void SettingsRenames::onSessionRenamed(const QString& in_cOldName, const QString& in_cNewName)
{
    renameSession(in_cOldName, in_cNewName, Kind::Rename);
}

// The clone starts with the breakpoints, watches and devices the original has.
void SettingsRenames::onSessionCloned(const QString& in_cOriginal, const QString& in_cClone)
{
    renameSession(in_cOriginal, in_cClone, Kind::Clone);
}

// Serves renames and clones alike; in_nKind decides whether the old groups stay and which messages
// are written.
void SettingsRenames::renameSession(const QString& in_cOldName, const QString& in_cNewName, Kind in_nKind)
{
    const std::string cFrom = '/' + in_cOldName.toStdString();
    const std::string cTo = '/' + in_cNewName.toStdString();
    // With "old" renamed to "new", "K1/Debug/old" has 12 characters and loses the last 4, which
    // leaves "K1/Debug" and gives "K1/Debug/new". The slash in cFrom keeps a session named
    // "very_old" out, and the size test skips a group with nothing before that slash.
    const Rename cRename = [cFrom, cTo](const std::string& in_cGroup) {
        if (in_cGroup.size() == cFrom.size() || !endsWith(in_cGroup, cFrom))
            return std::string();
        return in_cGroup.substr(0, in_cGroup.size() - cFrom.size()) + cTo;
    };
    // The projects are looked up under the new name, for a clone too, so the session must already
    // exist under it. They come as file paths, so no open project object is needed.
    for (const QString& cFile : SessionManager::projectsForSessionName(in_cNewName))
        renameIn(cFile, cRename, in_nKind, QCoreApplication::translate("Morvanth::Vrn::Settings", "session"),
                 in_cOldName, in_cNewName);
}

void SettingsRenames::renameIn(const QString& in_cProjectFile, const Rename& in_cRename, Kind in_nKind,
                               const QString& in_cWhat, const QString& in_cOldName, const QString& in_cNewName)
{
    Common::File::UserSettings cStore;
    std::vector<std::string> cKept;
    // The third argument is true for a clone and a shared rename, whose old groups must remain.
    // cKept receives the groups held back because the new name already has values. The temporary
    // UTF-8 array lives until the call returns, so its pointer stays valid throughout.
    const bool bDone = cStore.renameGroups(Settings::storeName(in_cProjectFile).toUtf8().constData(), in_cRename,
                                           in_nKind != Kind::Rename, cKept);
    // The store was made without a file and gets it from renameGroups, so the path is asked for
    // only now.
    const QString cPath = QDir::toNativeSeparators(QString::fromStdString(cStore.path()));
    if (in_nKind == Kind::Clone) {
        reportClone(bDone, !cKept.empty(), cStore, in_cOldName, in_cNewName, cPath);
        return;
    }
    if (!bDone) {
        // A reading problem takes precedence; the save problem is used when there was none.
        const std::string& cProblem = cStore.problem().empty() ? cStore.saveProblem() : cStore.problem();
        Core::MessageManager::write(
            QCoreApplication::translate("Morvanth::Vrn::Settings",
                                        "WARNING: the breakpoints, watches and other settings of the %1 '%2' could "
                                        "not be moved to its new name '%3': the settings file '%4' cannot be read or "
                                        "written (%5). They stay under the old name.")
                .arg(in_cWhat, in_cOldName, in_cNewName, cPath, QString::fromStdString(cProblem)),
            Core::MessageManager::ModeSwitch);
    }
    // Tested apart from bDone, so both messages can appear for one file.
    if (!cKept.empty()) {
        Core::MessageManager::write(
            QCoreApplication::translate("Morvanth::Vrn::Settings",
                                        "WARNING: the %1 '%2' is now named '%3', and the settings file '%4' already "
                                        "holds breakpoints, watches and other settings under '%3'. Those are kept and "
                                        "used from now on; the settings of '%2' are kept under its old name.")
                .arg(in_cWhat, in_cOldName, in_cNewName, cPath),
            Core::MessageManager::ModeSwitch);
    }
}

// A clone has its own wording because the original keeps its values whatever happens: a failure
// only means that the clone starts without copies. The two conditions are independent here as
// well, and nothing is written when the copy succeeded and no group was held back.
void SettingsRenames::reportClone(bool in_bDone, bool in_bKept, const Common::File::UserSettings& in_cStore,
                                  const QString& in_cOriginal, const QString& in_cClone, const QString& in_cPath)
{
    if (!in_bDone) {
        const std::string& cProblem = in_cStore.problem().empty() ? in_cStore.saveProblem() : in_cStore.problem();
        Core::MessageManager::write(
            QCoreApplication::translate("Morvanth::Vrn::Settings",
                                        "WARNING: the breakpoints, watches and other settings of the session '%1' "
                                        "could not be copied to its clone '%2': the settings file '%3' cannot be "
                                        "read or written (%4). The clone starts without them.")
                .arg(in_cOriginal, in_cClone, in_cPath, QString::fromStdString(cProblem)),
            Core::MessageManager::ModeSwitch);
    }
    if (in_bKept) {
        Core::MessageManager::write(
            QCoreApplication::translate("Morvanth::Vrn::Settings",
                                        "WARNING: the session '%1' was cloned as '%2', and the settings file '%3' "
                                        "already holds breakpoints, watches and other settings under '%2'. Those are "
                                        "kept and used by the clone; the settings of '%1' stay with '%1'.")
                .arg(in_cOriginal, in_cClone, in_cPath),
            Core::MessageManager::ModeSwitch);
    }
}

} // namespace Vrn
} // namespace Morvanth
