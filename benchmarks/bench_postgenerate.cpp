// The wizard's post-generation step on the GUI thread for a template that copies a folder of 20,000 files,
// against the same template with an empty folder, in one run: the folder's size should not show (the copy
// counts its files on its own thread).
#include "vrn/wizards/FileCopy.h"
#include "vrn/wizards/ProjectWizardDialog.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include "TestProjectType.h"

#include "coreplugin/FutureProgress.h"
#include "coreplugin/ProgressManager.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

using namespace Morvanth::Vrn::Projects::Wizards;

const int kFiles = 20000;

struct Template
{
    QTemporaryDir cDir;
    ProjectWizardFactory cFactory;
    std::unique_ptr<ProjectWizardDialog> pDialog;

    explicit Template(int in_nFiles)
    {
        const QString cFolder = cDir.path() + "/t/big";
        for (int i = 0; i < in_nFiles; i += 100)
            QDir().mkpath(QString("%1/d%2").arg(cFolder).arg(i / 100));
        QDir().mkpath(cFolder);
        for (int i = 0; i < in_nFiles; ++i) {
            QFile cFile(QString("%1/d%2/f%3.txt").arg(cFolder).arg(i / 100).arg(i));
            cFile.open(QIODevice::WriteOnly);
            cFile.write("x");
        }
        QFile cTemplate(cDir.path() + "/t/template.xml");
        cTemplate.open(QIODevice::WriteOnly);
        cTemplate.write("<root><name>B</name><description>D</description><fields><field name=\"project\"/></fields>"
                        "<content><item src=\"a.x2w\" type=\"project\">a.x2w</item>"
                        "<item src=\"big\" type=\"copy\">big</item></content></root>");
        cTemplate.close();
        Morvanth::Config::Configurations::Kit cKit{};
        std::strcpy(cKit.info.uri, "kitres://{bench}");
        cFactory.load(cKit, cDir.path() + "/t");
        // The copies wait long enough to be cancelled before they start.
        cFactory.setCopyWait(60000);
        pDialog = std::make_unique<ProjectWizardDialog>(&cFactory, "B", QIcon(), nullptr,
                                                         Core::WizardDialogParameters(QString(), Core::Id(), {}, {}, {}));
        pDialog->setSections(QList<TemplateSection>(cFactory.sections().begin(), cFactory.sections().end()));
        pDialog->setProjectName("P");
        pDialog->setPath(cDir.path() + "/out");
    }
};

// Cancels the copies the runs started and lets them end, outside the timing.
void endCopies()
{
    Core::ProgressManager::cancelTasks("Vrn.FileCopy");
    for (int i = 0; i < 100 && Morvanth::Vrn::FileCopy::runningCopies(); ++i)
        QThread::msleep(5);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Made on first use and ended in main, while the application still exists.
std::unique_ptr<Template> g_pEmpty;
std::unique_ptr<Template> g_pBig;

Template& templateOf(bool in_bBig)
{
    std::unique_ptr<Template>& pTemplate = in_bBig ? g_pBig : g_pEmpty;
    if (!pTemplate)
        pTemplate = std::make_unique<Template>(in_bBig ? kFiles : 0);
    return *pTemplate;
}

void BM_PostGenerate(benchmark::State& io_cState)
{
    Template& cTemplate = templateOf(io_cState.range(0) != 0);
    for (auto _ : io_cState) {
        QString cError;
        benchmark::DoNotOptimize(cTemplate.cFactory.postGenerateFiles(cTemplate.pDialog.get(), {}, &cError));
        io_cState.PauseTiming();
        endCopies();
        io_cState.ResumeTiming();
    }
}
BENCHMARK(BM_PostGenerate)->Arg(0)->Arg(kFiles)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    TestProjects::ExplorerFixture cExplorer;
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    endCopies();
    g_pBig.reset();
    g_pEmpty.reset();
    return 0;
}
