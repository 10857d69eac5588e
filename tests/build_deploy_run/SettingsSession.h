/*
 * Makes a kit and project files from text, opens the projects in the test host and finds their
 * build configurations. Environment::start comes first: it creates the explorer and the factories,
 * installs the kit and stores the identity that projectText writes into each record. open then
 * turns a list of Records into a project, and configuration and active look into its active
 * target. closeAll ends the session without a save prompt.
 */
#pragma once

#include "ShippedKit.h"
#include "vrn/build_deploy_run/BuildConfiguration.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/WorkspaceManager.h"

#include "KitModelFixture.h"
#include "OpenedProjects.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"

#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/SessionManager.h"

#include <QtTest>

// Open projects of the plug-in's type on one fixture kit, for the build settings page and the configuration
// manager: configurations made from the kit's base configurations "Debug" and "Release", with properties.
namespace SettingsSession {

using ZelkProject = Morvanth::Vrn::Projects::Project;
using ZelkConfiguration = Morvanth::Vrn::BuildConfiguration;
using Property = Morvanth::Vrn::Projects::ProjectFile::Property;

// "Debug" has the alias "Dbg".
inline const char* kitConfigurations()
{
    // LEVEL defaults to 3 in Debug and to 2 in Release, so its value tells which base a
    // configuration came from.
    return "<configurations>"
           "<configuration name=\"Debug\"><property name=\"LEVEL\"><default>3</default><permission>read-write</permission>"
           "<description>Optimisation level</description></property></configuration>"
           "<configuration name=\"Release\"><property name=\"LEVEL\"><default>2</default><permission>read-write</permission>"
           "</property></configuration>"
           "<deprecated><configuration name=\"Debug\">Dbg</configuration></deprecated>"
           "</configurations>";
}

// The kit, installed in the folder and registered with the host; its identity, empty on failure.
inline std::string installKit(const QTemporaryDir& in_cDir, const std::string& in_cConfigurations = kitConfigurations())
{
    KitModelFixture::KitDraft cKit;
    cKit.uuid = "{5E77E000-0000-4000-8000-000000000001}";
    cKit.name = "family";
    cKit.extraXml = in_cConfigurations;
    // The conditions run in order and stop at the first failure, so the project type is registered
    // only once the MIME type and both kits are in place.
    if (!TestSupport::addProjectMimeType() || !PluginKits::installWithDemoKit(in_cDir, {cKit}, TestSupport::shippedKit(ZELK_DEMO_KIT)))
        return std::string();
    ProjectExplorer::ProjectManager::registerProjectType<ZelkProject>(
        QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
    // The kit is looked up by its folder, which bears the draft's name "family". If there is no
    // record, pKit stays null and the result is empty.
    const auto* pRecord = Morvanth::Config::Configurations::instance()->findKitByPath(in_cDir.filePath("family").toStdString());
    ProjectExplorer::Kit* pKit = pRecord ? PluginKits::registerKit(pRecord->info.uri) : nullptr;
    if (!pKit)
        return std::string();
    ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
    return pRecord->info.uri;
}

// The project explorer with the plug-in's factories and the kit, for one test case; gone with it.
struct Environment
{
    std::unique_ptr<TestProjects::ExplorerFixture> explorer;
    std::unique_ptr<PluginKits::Factories> factories;
    QTemporaryDir kitDir;
    std::string kit;

    bool start(const std::string& in_cConfigurations = kitConfigurations())
    {
        // The explorer exists before the factories are made and before installKit registers a
        // project type and a kit with the host.
        explorer = std::make_unique<TestProjects::ExplorerFixture>();
        factories = std::make_unique<PluginKits::Factories>();
        kit = installKit(kitDir, in_cConfigurations);
        // False means that the kit could not be set up; kit is then empty and no use to
        // projectText.
        return !kit.empty();
    }

    ~Environment()
    {
        // Undoes the registration made in installKit, so that a later environment in the same
        // process can register again.
        ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
        // Reset by hand because members go in reverse order of declaration: left alone, the
        // explorer would outlive the factories and the kit folder.
        explorer.reset();
        Morvanth::Config::Configurations::release();
        // An environment variable lasts as long as the process, so it is cleared here lest later
        // code read a registry file of this environment.
        qunsetenv("ZELK_REGISTRY_FILE");
    }
};

// One configuration record: name, base configuration and the properties' XML.
struct Record
{
    QByteArray name;
    // A Record with just a name is thus a Debug configuration without properties of its own.
    QByteArray base = "Debug";
    QByteArray properties = QByteArray();
};

// A project file whose first record is the default configuration.
inline QByteArray projectText(const std::string& in_cKit, const QList<Record>& in_cRecords)
{
    const QByteArray cKit = QByteArray::fromStdString(in_cKit);
    // For an empty list value(0) yields a blank Record, so the default name is empty and nothing
    // is read out of range. Names are put in without escaping and must be valid inside an XML
    // attribute.
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"P\"><file path=\"main.c\"/>"
                       "<configurations defaultKit=\"" + cKit + "\" default=\"" + in_cRecords.value(0).name + "\">";
    // Each record names the target "device", which the closing text declares once. The properties
    // go in as raw XML just before the record's end tag.
    for (const Record& cRecord : in_cRecords)
        cText += "<configuration name=\"" + cRecord.name + "\" kit=\"" + cKit + "\" options=\"build|deploy\">"
                 "<devkitConfiguration>" + cRecord.base + "</devkitConfiguration><devkitGroup>kitres://{family}"
                 "</devkitGroup><target>device</target>" + cRecord.properties + "</configuration>";
    return cText + "</configurations><targets><target name=\"device\"/></targets></project>";
}

inline ZelkProject* open(const QTemporaryDir& in_cDir, const QString& in_cName, const std::string& in_cKit,
                         const QList<Record>& in_cRecords)
{
    // The name is used for the file alone, so "A" becomes A.x2p; the project element inside says
    // "P" in each file.
    return OpenedProjects::open(in_cDir.filePath(in_cName + ".x2p"), projectText(in_cKit, in_cRecords));
}

inline ZelkConfiguration* configuration(ProjectExplorer::Project* in_pProject, const QString& in_cName)
{
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    // A null project or one without an active target gives an empty list and so nullptr. The first
    // configuration with the name decides: if it is of another class, the cast makes the result
    // null as well.
    for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget ? pTarget->buildConfigurations()
                                                                       : QList<ProjectExplorer::BuildConfiguration*>())
        if (pConfiguration->displayName() == in_cName)
            return qobject_cast<ZelkConfiguration*>(pConfiguration);
    return nullptr;
}

inline ZelkConfiguration* active(ProjectExplorer::Project* in_pProject)
{
    ProjectExplorer::Target* pTarget = in_pProject ? in_pProject->activeTarget() : nullptr;
    // qobject_cast passes null through, so a missing project, target or configuration, or one of
    // another class, all end in nullptr.
    return qobject_cast<ZelkConfiguration*>(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
}

inline Property record(const std::string& in_cValue, int in_nPermission = 2, std::uint8_t in_nState = 0,
                         std::vector<std::string> in_cOptions = {})
{
    Property cProperty;
    cProperty.value = in_cValue;
    // Value and default get the same text, so the property starts out equal to its default.
    cProperty.defaultValue = in_cValue;
    cProperty.permission = in_nPermission;
    cProperty.state = in_nState;
    cProperty.options = std::move(in_cOptions);
    return cProperty;
}

inline void closeAll()
{
    // A modified project could otherwise ask whether to save and hold up the test.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
    ProjectExplorer::SessionManager::closeAllProjects();
    // Set to false whatever it was before, so a suppression made by the caller does not outlast
    // this call.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
}

} // namespace SettingsSession
