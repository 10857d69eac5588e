#pragma once

#include "vrn/projects/ProjectFile.h"
#include "vrn/projects/WorkspaceManager.h"

#include "KitModelFixture.h"
#include "PluginKits.h"
#include "ProjectMimeType.h"
#include "TestProjectType.h"

#include "config/DevkitFunctions.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/SessionManager.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Project files on disk for the tests: a fixture kit "Fixture" (group "{Family}", base configurations Debug and
// Release, deprecated names Old -> Dbg -> Debug) in <root>/Fixture and the demo kit installed; project files
// in <root>/proj, opened as the document of a test project whose active target is on the fixture kit.
namespace ProjectFileFixture {

const char g_cCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
const char g_cKit[] = "kitres://{fix}";
const char g_cConfigurations[] =
    "<configurations>"
    "<configuration name=\"Debug\">"
    "<property name=\"OPT\"><default>-O0</default><permission>read-write</permission><type>value</type>"
    "<options><option name=\"0\">-O0</option><option name=\"1\">-O1</option></options></property>"
    "<property name=\"DEFINES\"><default>A=1 B</default><permission>read-write</permission><type>value</type></property>"
    "<property name=\"PRIVATE_DEFINES\"><default>C=2=3</default><permission>read-write</permission></property>"
    "<property name=\"PATHS\"><default>\"inc\" src</default><permission>read-write</permission><type>folder</type></property>"
    "<property name=\"PRE\"><default></default><permission>read-write</permission><type>file</type></property>"
    "<mappings><DEFINES>DEFINES</DEFINES><PRIVATE_DEFINES>PRIVATE_DEFINES</PRIVATE_DEFINES><PATHS>PATHS</PATHS>"
    "<PRE_INC>PRE</PRE_INC><steps>clean|build|deploy|run</steps></mappings>"
    "</configuration>"
    "<configuration name=\"Release\"><property name=\"OPT\"><default>-O2</default><permission>read-write</permission>"
    "</property><mappings><steps>build|deploy</steps></mappings></configuration>"
    "<deprecated><configuration name=\"Old\">Dbg</configuration><configuration name=\"Dbg\">Debug</configuration></deprecated>"
    "</configurations>";

// The model with its tables reachable.
class Model : public Morvanth::Vrn::Projects::ProjectFile
{
public:
    using ProjectFile::ProjectFile;
    Configurations& table() { return m_cConfigurations; }
    const QStringList& messages() const { return m_cMessages; }
    void setLoading(bool in_bLoading) { m_bLoading = in_bLoading; }
};

inline QByteArray readFile(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

inline bool writeFile(const QString& in_cPath, const QByteArray& in_cData)
{
    QDir().mkpath(QFileInfo(in_cPath).absolutePath());
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(in_cData) == in_cData.size();
}

// A kit folder of the fixture's compatibility and configurations in a group of its own, not installed.
inline bool writeKit(const QString& in_cFolder, const std::string& in_cUuid, const std::string& in_cName,
                     const std::string& in_cGroup)
{
    KitModelFixture::KitDraft cDraft;
    cDraft.uuid = in_cUuid;
    cDraft.name = in_cName;
    cDraft.compatibility = g_cCompatibility;
    cDraft.extraXml = g_cConfigurations;
    Sim::KitMaker::Kit cKit = Sim::KitMaker::simpleKit(KitModelFixture::identity(cDraft));
    Sim::KitMaker::DescriptionFile& cSdk = cKit.folders[0].files[0];
    cSdk.extraXml = cDraft.extraXml;
    cSdk.identity->devkit = in_cGroup;
    return Sim::KitMaker::writeKit(in_cFolder.toStdString(), cKit);
}

class Environment
{
public:
    // Installs the kits and the project type; call from initTestCase.
    // Extra kits are installed beside the fixture kit, with the fixture's configurations.
    void start(const QString& in_cDemoKit, std::vector<KitModelFixture::KitDraft> in_cExtra = {})
    {
        QVERIFY(TestSupport::addProjectMimeType());
        m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
        m_pType = std::make_unique<TestProjects::TestProjectType>();
        KitModelFixture::KitDraft cDraft;
        cDraft.uuid = "{Fix}";
        cDraft.name = "Fixture";
        cDraft.extraXml = g_cConfigurations;
        in_cExtra.insert(in_cExtra.begin(), cDraft);
        for (KitModelFixture::KitDraft& cExtra : in_cExtra)
            cExtra.extraXml = g_cConfigurations;
        QVERIFY(PluginKits::installWithDemoKit(m_cRoot, in_cExtra, in_cDemoKit.toUtf8().constData()));
        m_pKit = PluginKits::registerKit(g_cKit);
        QVERIFY(m_pKit);
    }

    void stop()
    {
        Morvanth::Config::Configurations::release();
        qunsetenv("ZELK_REGISTRY_FILE");
    }

    // A fresh project folder and a test project with its target on the fixture kit; call from init.
    void open()
    {
        QDir(projectFolder()).removeRecursively();
        QVERIFY(QDir().mkpath(projectFolder()));
        m_pProject = PluginKits::openProject(projectFolder() + QLatin1String("/host.tproj"));
        QVERIFY(m_pProject);
        m_pTarget = PluginKits::addTarget(m_pProject, m_pKit);
        QVERIFY(m_pTarget);
        Morvanth::Vrn::Projects::WorkspaceManager::instance()->closeAll();
    }

    void close() { ProjectExplorer::SessionManager::closeAllProjects(); }
    // Closes the projects a test left modified without asking to save them.
    void closeWithoutPrompts()
    {
        Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(true);
        close();
        Morvanth::Vrn::Projects::WorkspaceManager::instance()->setSuppressSavePrompt(false);
    }

    // The project file's model, owned by the test project; the target takes the default configuration.
    Model* model(const QString& in_cPath)
    {
        auto* pModel = new Model(m_pProject, in_cPath);
        ProjectExplorer::Project* pProject = m_pProject;
        QObject::connect(pModel, &Model::createTargets, pModel, [pProject](const QString&, const QString& in_cDefault) {
            ProjectExplorer::Target* pTarget = pProject->activeTarget();
            if (!pTarget)
                return;
            for (ProjectExplorer::BuildConfiguration* pConfiguration : pTarget->buildConfigurations())
                if (pConfiguration->displayName() == in_cDefault)
                    ProjectExplorer::SessionManager::setActiveBuildConfiguration(
                        pTarget, pConfiguration, ProjectExplorer::SetActive::NoCascade);
        });
        return pModel;
    }

    // Copies a data file into the project folder under its name (or another) and returns the copy's path.
    QString copy(const QString& in_cSource, const QString& in_cName = QString())
    {
        const QString cTarget =
            projectFolder() + '/' + (in_cName.isEmpty() ? QFileInfo(in_cSource).fileName() : in_cName);
        QFile::remove(cTarget);
        return QFile::copy(in_cSource, cTarget) ? cTarget : QString();
    }

    QString root() const { return m_cRoot.path(); }
    QString kitFolder(const QString& in_cName) const { return m_cRoot.filePath(in_cName); }
    QString projectFolder() const { return m_cRoot.filePath("proj"); }
    ProjectExplorer::Project* project() const { return m_pProject; }
    ProjectExplorer::Target* target() const { return m_pTarget; }
    ProjectExplorer::Kit* kit() const { return m_pKit; }

private:
    QTemporaryDir m_cRoot;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    ProjectExplorer::Kit* m_pKit = nullptr;
    ProjectExplorer::Project* m_pProject = nullptr;
    ProjectExplorer::Target* m_pTarget = nullptr;
};

} // namespace ProjectFileFixture
