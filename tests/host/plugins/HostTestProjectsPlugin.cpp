// The tests' project type as an IDE plug-in. With ZELK_TEST_OPEN_PROJECT set it opens that project once the
// IDE is up; at shut-down it prints the open projects and the start-up project on standard error.
#include "TestProjectType.h"

#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "projectexplorer/SessionManager.h"

#include "extensionsystem/IPlugin.h"

#include <QLabel>

#include <cstdio>

class HostTestProjectsPlugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "HostTestProjects.json")

public:
    bool initialize(const QStringList&, QString*) override
    {
        // Made first and held as a member, so the project type stays registered until the plug-in
        // itself is destroyed, which is after aboutToShutdown() has used the projects.
        m_pType = std::make_unique<TestProjects::TestProjectType>();
        auto* pPanel = new ProjectExplorer::ProjectPanelFactory;
        pPanel->setPriority(30);
        pPanel->setDisplayName(QStringLiteral("Test Sources"));
        // The text is put together once, when the panel is created; files added to the project
        // later don't appear in that label. The widget has no parent yet, so whoever calls the
        // function must take it over.
        pPanel->setCreateWidgetFunction([](ProjectExplorer::Project* in_pProject) {
            QStringList cFiles;
            for (const Utils::FileName& cFile : in_pProject->files(ProjectExplorer::Project::AllFiles))
                cFiles.append(cFile.toUserOutput());
            return new QLabel(cFiles.join(QLatin1Char('\n')));
        });
        // The raw pointer is handed over here, and this class keeps no copy to delete.
        ProjectExplorer::ProjectPanelFactory::registerFactory(pPanel);
        return true;
    }

    void extensionsInitialized() override {}

    // Returns false when the variable is unset or empty, as there was nothing to do. Otherwise the
    // result of openProject() goes straight to showOpenProjectError(), with no test for success
    // here.
    bool delayedInitialize() override
    {
        const QString cFile = qEnvironmentVariable("ZELK_TEST_OPEN_PROJECT");
        if (cFile.isEmpty())
            return false;
        ProjectExplorer::ProjectExplorerPlugin::showOpenProjectError(ProjectExplorer::ProjectExplorerPlugin::openProject(cFile));
        return true;
    }

    ShutdownFlag aboutToShutdown() override
    {
        for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
            std::fprintf(stderr, "test-projects: open %s\n", qPrintable(pProject->projectFilePath().toString()));
        // Without a start-up project this line is left out, so a reader of the output must not
        // expect it.
        if (ProjectExplorer::Project* pStartup = ProjectExplorer::SessionManager::startupProject())
            std::fprintf(stderr, "test-projects: startup %s\n", qPrintable(pStartup->displayName()));
        return SynchronousShutdown;
    }

private:
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
};

#include "HostTestProjectsPlugin.moc"
