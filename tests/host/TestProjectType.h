/*
 * Supplies a project type small enough to check by hand, and the explorer module's life cycle to
 * run it in. A TestProject reads its list on construction and turns it into a node tree, while the
 * build, deploy and run factories claim it through the shared g_cProjectId. TestProjectType ties
 * the project creator and the factories to one lifetime, and ExplorerFixture brings the module up
 * and down around a test. The id strings at the top are keys used on several sides, so a change to
 * one must reach each place that spells it out.
 */
#pragma once

// A tiny project type of the tests: a text file ("*.tproj") that lists source files, one per line, relative
// to its folder. With it: build configurations "Debug" and "Release", a deploy and a run configuration, and a
// tool chain type that the tool chain manager restores through its factory.
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildConfigurationFactory.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/FileNode.h"
#include "projectexplorer/KitManager.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/ProjectNode.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/RunConfigurationFactory.h"
#include "projectexplorer/ToolChain.h"
#include "projectexplorer/ToolChainFactory.h"

#include "utils/MimeDatabase.h"

#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace TestProjects {

// The mime-type element in g_cMimeXml repeats this string. Its glob leads a "*.tproj" file to this
// type, and the type leads to the creator that TestProjectType registers.
const char g_cMimeType[] = "text/x-zelk-testproject";
const char g_cProjectId[] = "ZelkTest.Project";
const char g_cToolChainType[] = "ZelkTest.ToolChain";
const char g_cMimeXml[] =
    "<?xml version='1.0'?>\n"
    "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "  <mime-type type='text/x-zelk-testproject'>\n"
    "    <sub-class-of type='text/plain'/>\n"
    "    <comment>Test Project</comment>\n"
    "    <glob pattern='*.tproj' weight='20'/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

class TestProject : public ProjectExplorer::Project
{
public:
    explicit TestProject(const Utils::FileName& in_cFile) : Project(QLatin1String(g_cMimeType), in_cFile)
    {
        setId(g_cProjectId);
        setProjectLanguages(Core::Context("C"));
        parse();
    }

    // Builds a new tree on each call, so it can run again after the file has changed. A file that
    // can't be opened still gets a root holding the project file's own node; the parse then ends
    // with false rather than returning early, which keeps started and finished paired.
    void parse()
    {
        using namespace ProjectExplorer;
        emitParsingStarted();
        QFile cFile(projectFilePath().toString());
        const bool bRead = cFile.open(QIODevice::ReadOnly);
        auto pRoot = std::make_unique<ProjectNode>(projectDirectory());
        pRoot->addNode(std::make_unique<FileNode>(projectFilePath(), FileType::Project, false));
        for (const QByteArray& cLine : cFile.readAll().split('\n')) {
            // trimmed() also takes off the carriage return of a CRLF file, and blank lines are
            // dropped. The line "src/a.c" in /tmp/p/x.tproj becomes the source /tmp/p/src/a.c;
            // nothing here checks that it exists.
            const QString cName = QString::fromUtf8(cLine.trimmed());
            if (!cName.isEmpty())
                pRoot->addNestedNode(std::make_unique<FileNode>(projectDirectory().pathAppended(cName), FileType::Source, false));
        }
        setRootProjectNode(std::move(pRoot));
        emitParsingFinished(bRead);
    }

    // False: new targets get no default deploy configuration, as for a project that makes its own.
    bool m_bDefaultDeploy = true;

protected:
    bool wantsDefaultDeployConfigurations() const override { return m_bDefaultDeploy; }
};

class TestBuildConfigurationFactory : public ProjectExplorer::BuildConfigurationFactory
{
public:
    TestBuildConfigurationFactory()
    {
        registerBuildConfiguration<ProjectExplorer::BuildConfiguration>("ZelkTest.BuildConfiguration");
        setSupportedProjectType(g_cProjectId);
        setSupportedProjectMimeTypeName(QLatin1String(g_cMimeType));
    }

    QList<ProjectExplorer::BuildInfo> availableBuilds(const ProjectExplorer::Target*) const override { return infos(); }
    QList<ProjectExplorer::BuildInfo> availableSetups(const ProjectExplorer::Kit*, const QString&) const override
    {
        return infos();
    }

private:
    // Both queries give this list whatever target, kit or path they are asked about. Each entry
    // carries this factory.
    QList<ProjectExplorer::BuildInfo> infos() const
    {
        QList<ProjectExplorer::BuildInfo> cInfos;
        for (const char* pName : {"Debug", "Release"}) {
            ProjectExplorer::BuildInfo cInfo(this);
            cInfo.displayName = QLatin1String(pName);
            cInfo.typeName = QLatin1String(pName);
            cInfos.append(cInfo);
        }
        return cInfos;
    }
};

class TestDeployConfigurationFactory : public ProjectExplorer::DeployConfigurationFactory
{
public:
    TestDeployConfigurationFactory()
    {
        registerDeployConfiguration<ProjectExplorer::DeployConfiguration>("ZelkTest.Deploy");
        setSupportedProjectType(g_cProjectId);
        setDefaultDisplayName(QStringLiteral("Deploy Here"));
    }
};

class TestRunConfigurationFactory : public ProjectExplorer::RunConfigurationFactory
{
public:
    TestRunConfigurationFactory()
    {
        registerRunConfiguration<ProjectExplorer::RunConfiguration>("ZelkTest.Run");
        addSupportedProjectType(g_cProjectId);
        setDisplayName(QStringLiteral("Run Here"));
    }
};

class TestToolChain : public ProjectExplorer::ToolChain
{
public:
    explicit TestToolChain(Detection in_nDetection = ManualDetection) : ToolChain(g_cToolChainType, in_nDetection)
    {
        setLanguage("C");
    }

    QString typeDisplayName() const override { return QStringLiteral("Test Compiler"); }
    // Valid without a compiler on the machine, so tests don't depend on what is installed.
    bool isValid() const override { return true; }
};

class TestToolChainFactory : public ProjectExplorer::ToolChainFactory
{
public:
    TestToolChainFactory()
    {
        setDisplayName(QStringLiteral("Test Compiler"));
        setSupportedToolChainType(g_cToolChainType);
        setSupportedLanguages({"C"});
    }

    // The caller takes over the returned object. If fromMap() refuses the map, the new object is
    // deleted here and the result is null.
    ProjectExplorer::ToolChain* restore(const QVariantMap& in_cMap) override
    {
        auto* pToolChain = new TestToolChain;
        if (pToolChain->fromMap(in_cMap))
            return pToolChain;
        delete pToolChain;
        return nullptr;
    }
};

// Registers the project type and its factories for as long as it lives.
class TestProjectType
{
public:
    TestProjectType()
    {
        // A function-local static, so a second TestProjectType in the same process does not add
        // the types again. The destructor leaves them in place.
        static const bool s_bMimeTypes = Utils::MimeDatabase::addMimeTypes(QLatin1String(g_cMimeXml));
        Q_UNUSED(s_bMimeTypes)
        ProjectExplorer::ProjectManager::registerProjectType<TestProject>(QLatin1String(g_cMimeType));
    }
    // This body runs before the factory members are destroyed, so the creator goes first; on
    // construction the factories exist before the creator is registered.
    ~TestProjectType() { ProjectExplorer::ProjectManager::unregisterProjectCreator(QLatin1String(g_cMimeType)); }

private:
    TestBuildConfigurationFactory m_cBuildFactory;
    TestDeployConfigurationFactory m_cDeployFactory;
    TestRunConfigurationFactory m_cRunFactory;
    TestToolChainFactory m_cToolChainFactory;
};

// Writes a project file listing the sources; returns its path.
inline QString writeTestProject(const QString& in_cPath, const QStringList& in_cSources)
{
    QFile cFile(in_cPath);
    // An empty path tells the caller that nothing was written. Otherwise old content is replaced:
    // the sources a.c and b.c give "a.c\nb.c", which parse() splits again.
    if (!cFile.open(QIODevice::WriteOnly))
        return QString();
    cFile.write(in_cSources.join(QLatin1Char('\n')).toUtf8());
    return in_cPath;
}

// The project explorer module as the IDE runs it: created, initialized, kits and session restored.
class ExplorerFixture
{
public:
    ExplorerFixture() { start(); }
    ~ExplorerFixture() { stop(); }

    void start()
    {
        m_pPlugin = std::make_unique<ProjectExplorer::ProjectExplorerPlugin>();
        QString cError;
        QVERIFY(m_pPlugin->initialize({}, &cError));
        // The spy must exist before extensionsInitialized() starts the restore. wait() counts only
        // a signal that arrives while it waits, so the kits have to finish loading from the event
        // loop, after that call has returned.
        QSignalSpy cLoaded(ProjectExplorer::KitManager::instance(), &ProjectExplorer::KitManager::kitsLoaded);
        m_pPlugin->extensionsInitialized();
        QVERIFY(cLoaded.wait());
    }

    // Can be called repeatedly: after the first call the pointer is null, so the destructor does
    // nothing more if a test has already stopped the module. aboutToShutdown() has to come before
    // the plug-in is destroyed.
    void stop()
    {
        if (!m_pPlugin)
            return;
        m_pPlugin->aboutToShutdown();
        m_pPlugin.reset();
    }

    // Brings up a new plug-in object, so a test can see which state outlives the old one.
    void restart()
    {
        stop();
        start();
    }

private:
    std::unique_ptr<ProjectExplorer::ProjectExplorerPlugin> m_pPlugin;
};

} // namespace TestProjects
