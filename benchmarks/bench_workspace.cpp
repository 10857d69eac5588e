// Loading a generated workspace of 50 projects with 200 files each through the IDE host (offscreen), side by
// side with reading and parsing the same files with the XML document alone. The ratio of the two is the cost
// of turning the files into projects, targets and configurations.
#include "ShippedKit.h"
#include "vrn/build_deploy_run/Constants.h"
#include "vrn/projects/Project.h"
#include "vrn/projects/Workspace.h"
#include "vrn/projects/WorkspaceManager.h"

#include "PluginKits.h"
#include "TestProjectType.h"

#include "common/Document.h"
#include "projectexplorer/DeviceTypeKitInformation.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/ProjectManager.h"
#include "projectexplorer/SessionManager.h"
#include "utils/MimeDatabase.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Compares opening a workspace through the IDE's project machinery with merely parsing the same
// XML files. The set-up installs the demo kit, registers the MIME and project types that the open
// relies on, and then writes the workspace with its projects and sources to a temporary folder.
// Both benchmarks work from one list of paths, whose first entry is the workspace file. The load
// benchmark closes everything again outside the timed part, so that each iteration opens into an
// empty session.
constexpr int kProjects = 50;
constexpr int kFiles = 200;
const char kDemoKit[] = "kitres://{74dea6cd-fe2a-463d-8901-05aade376796}";
// Ties the two file suffixes to their types. The workspace type's name must equal the one its
// project class is registered under below, or opening the .x2w file would not find that class.
const char kMime[] =
    "<?xml version='1.0'?>\n<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
    "<mime-type type='text/x-zelk-project'><sub-class-of type='text/plain'/><glob pattern='*.x2p' weight='20'/>"
    "</mime-type>\n<mime-type type='text/x-zelk-workspace'><sub-class-of type='text/plain'/>"
    "<glob pattern='*.x2w' weight='20'/></mime-type>\n</mime-info>\n";

// Creates missing parent folders first, as QFile does not. A short write counts as a failure too,
// since a truncated file would distort both measurements.
void write(const QString& in_cPath, const QByteArray& in_cText)
{
    QDir().mkpath(QFileInfo(in_cPath).absolutePath());
    QFile cFile(in_cPath);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(in_cText) != in_cText.size())
        std::abort();
}

// Lists 200 sources, two configurations that both name the demo kit, and the target called device
// that those configurations refer to.
QByteArray projectText(int in_nProject)
{
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<project name=\"p" + QByteArray::number(in_nProject) +
                       "\">\n";
    for (int f = 0; f < kFiles; ++f)
        cText += "    <file path=\"src/f" + QByteArray::number(f) + ".c\"/>\n";
    cText += QByteArray("    <configurations defaultKit=\"") + kDemoKit + "\" default=\"Debug\">\n";
    for (const char* pName : {"Debug", "Release"})
        cText += QByteArray("        <configuration name=\"") + pName + "\" kit=\"" + kDemoKit +
                 "\" options=\"build|deploy\"><devkitConfiguration>" + pName +
                 "</devkitConfiguration><devkitGroup>kitres://sim</devkitGroup><target>device</target>"
                 "</configuration>\n";
    return cText + "    </configurations>\n    <targets><target name=\"device\"/></targets>\n</project>\n";
}

struct Fixture
{
    // Declared first so that the files are deleted last, after the factories and the explorer are
    // gone.
    QTemporaryDir base;
    QStringList files;
    std::unique_ptr<TestProjects::ExplorerFixture> explorer;
    std::unique_ptr<PluginKits::Factories> factories;

    Fixture()
    {
        if (!PluginKits::installWithDemoKit(base, {}, TestSupport::shippedKit(ZELK_DEMO_KIT)) || !Utils::MimeDatabase::addMimeTypes(kMime))
            std::abort();
        explorer = std::make_unique<TestProjects::ExplorerFixture>();
        ProjectExplorer::Kit* pKit = PluginKits::registerKit(kDemoKit);
        if (!pKit)
            std::abort();
        // Set on the kit before any project is opened.
        ProjectExplorer::DeviceTypeKitInformation::setDeviceTypeId(pKit, Morvanth::Vrn::Constants::DEVICE_TYPE);
        factories = std::make_unique<PluginKits::Factories>();
        ProjectExplorer::ProjectManager::registerProjectType<Morvanth::Vrn::Projects::Project>(
            QLatin1String(Morvanth::Vrn::Constants::PROJECT_MIME_TYPE));
        ProjectExplorer::ProjectManager::registerProjectType<Morvanth::Vrn::Projects::Workspace>(
            "text/x-zelk-workspace");
        QByteArray cWorkspace = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workspace lastRevision=\"3477073\">\n";
        // Has to be the first entry, because the load benchmark opens files.first(). The file
        // itself is written last, when the loop has collected its project lines.
        files.append(base.filePath("ws/all.x2w"));
        for (int p = 0; p < kProjects; ++p) {
            const QString cName = QStringLiteral("p%1").arg(p);
            files.append(base.filePath("ws/" + cName + '/' + cName + ".x2p"));
            write(files.last(), projectText(p));
            // Creates a real file for each path listed in the project text: 50 * 200 = 10,000
            // small sources.
            for (int f = 0; f < kFiles; ++f)
                write(base.filePath(QStringLiteral("ws/%1/src/f%2.c").arg(cName).arg(f)), "int x;\n");
            // The path is relative to the workspace's folder, for example p0/p0.x2p. Only the
            // first project is marked as default.
            cWorkspace += "  <project name=\"" + cName.toUtf8() + "\" path=\"" + cName.toUtf8() + '/' +
                          cName.toUtf8() + ".x2p\"" + (p == 0 ? " default=\"yes\"" : "") + "/>\n";
        }
        write(files.first(), cWorkspace + "</workspace>\n");
    }
};

// Points to a local of main, which sets it before the benchmarks run. Unlike a function's static,
// that local is destroyed before the application object.
Fixture* g_pFixture = nullptr;

void BM_LoadWorkspace(benchmark::State& state)
{
    auto* pManager = Morvanth::Vrn::Projects::WorkspaceManager::instance();
    for (auto _ : state) {
        ProjectExplorer::ProjectExplorerPlugin::openProject(g_pFixture->files.first());
        // An open that loses projects would look fast, so the session must hold all 50.
        if (ProjectExplorer::SessionManager::projects().size() != kProjects)
            state.SkipWithError("not every project opened");
        state.PauseTiming();
        // Prompts are switched off only around the close, which would otherwise stop to ask about
        // unsaved projects, and are switched on again before the next timed open.
        pManager->setSuppressSavePrompt(true);
        pManager->closeAll();
        pManager->setSuppressSavePrompt(false);
        state.ResumeTiming();
    }
}

void BM_ParseFilesOnly(benchmark::State& state)
{
    for (auto _ : state)
        for (const QString& cFile : g_pFixture->files) {
            Morvanth::XML::Document cDocument;
            if (cDocument.LoadFile(cFile.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
                state.SkipWithError("unreadable file");
            benchmark::DoNotOptimize(cDocument.RootElement());
        }
}

// A single load is slow, so at least two seconds of measuring are asked for to get a steadier
// average.
BENCHMARK(BM_LoadWorkspace)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ParseFilesOnly)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cConfig;
    // Set before the application and the fixture exist, so that settings go to a temporary folder
    // and not to the user's own.
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QApplication cApplication(argc, argv);
    // A dialog would stop the run: every modal one is closed (and reported) at once.
    QTimer cCloser;
    QObject::connect(&cCloser, &QTimer::timeout, [] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            fprintf(stderr, "closing dialog: %s\n", qPrintable(pModal->windowTitle()));
            pModal->close();
        }
    });
    // Started before the fixture is built, so that a dialog opened during set-up is closed as
    // well. A modal dialog runs its own event loop, which is what lets the timer fire while the
    // code that opened it waits.
    cCloser.start(100);
    Fixture cFixture;
    g_pFixture = &cFixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
