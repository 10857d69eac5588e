// The home page: the health check of a kit folder of 20,000 files against one plain recursive walk of it;
// the SDK list of the shown page rebuilt for 50 usable kits of five project templates each on the GUI thread;
// 20,000 activity rows of 2,000 machines read and merged into the league against reading and splitting them alone.
#include "KitMaker.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/ICore.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/welcome/BackgroundThread.h"
#include "vrn/welcome/HealthCheck.h"
#include "vrn/welcome/ProjectsPane.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QDateTime>
#include <QTemporaryDir>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

namespace Maker = Sim::KitMaker;
using Morvanth::Config::Configurations;

// Times three jobs of the home page, two of them next to a bare loop over the same data that shows
// the unavoidable file cost. Each data set is generated in a temporary folder on first use and
// then kept, so that repeated calls of a benchmark function reuse it. The bare loops and the
// activity merge check their totals and abort on a mismatch, since a time for incomplete data
// would mean nothing. The kits own widgets and are released explicitly at the end of main, while
// the other sets live until the process exits.
const char kCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

// A tree of 200 folders with 100 files each, spread over ten top folders: folder 45 becomes
// f2/g45. The root path is derived from the temporary folder, which therefore has to be declared
// before it.
struct BigFolder
{
    QTemporaryDir dir;
    QString root;
    Configurations::Kit kit{};

    BigFolder() : root(dir.filePath("kit"))
    {
        static const char* const s_pSuffixes[] = {".c", ".h", ".x2p", ".txt", ".map"};
        for (int nFolder = 0; nFolder < 200; ++nFolder) {
            const QString cFolder = root + QStringLiteral("/f%1/g%2").arg(nFolder / 20).arg(nFolder);
            QDir().mkpath(cFolder);
            for (int nFile = 0; nFile < 100; ++nFile) {
                // The suffix follows the file number modulo 5, so file 7 is n7.x2p.
                QFile cFile(cFolder + QStringLiteral("/n%1%2").arg(nFile).arg(QLatin1String(s_pSuffixes[nFile % 5])));
                if (!cFile.open(QIODevice::WriteOnly))
                    std::abort();
                // Remainder 2 is the .x2p suffix: 20 files per folder, 4,000 in all, get project
                // text and the others stay empty.
                if (nFile % 5 == 2)
                    cFile.write("<project><configurations><configuration name=\"D\"><devkitGroup>g</devkitGroup>"
                                "</configuration></configurations></project>");
            }
        }
        // Copies at most one byte less than the array holds. The kit was zeroed at its
        // declaration, so the last byte remains the terminator.
        std::strncpy(kit.path, root.toUtf8().constData(), sizeof kit.path - 1);
        kit.info.flags = 1;
    }
};

BigFolder& bigFolder()
{
    static BigFolder s_cFolder;
    return s_cFolder;
}

void BM_Walk(benchmark::State& io_cState)
{
    const QString cRoot = bigFolder().root;
    for (auto _ : io_cState) {
        int nFiles = 0;
        QDirIterator cWalk(cRoot, QDir::Files, QDirIterator::Subdirectories);
        while (cWalk.hasNext()) {
            cWalk.next();
            ++nFiles;
        }
        // Directories are not counted, so the expected total is exactly 200 * 100.
        if (nFiles != 20000)
            std::abort();
    }
}
BENCHMARK(BM_Walk)->Unit(benchmark::kMillisecond);

void BM_HealthCheck(benchmark::State& io_cState)
{
    const Configurations::Kit& cKit = bigFolder().kit;
    for (auto _ : io_cState) {
        Morvanth::Vrn::Welcome::HealthReport cReport;
        Morvanth::Vrn::Welcome::HealthCheck(&cKit, QString()).run(cReport);
        benchmark::DoNotOptimize(cReport.texts[0].size());
    }
}
BENCHMARK(BM_HealthCheck)->Unit(benchmark::kMillisecond);

// 50 registered kits with five templates each, the kit model loaded and the plug-in's wizards made.
struct Kits
{
    // Declared first and so deleted last, after the window, plug-in and explorer that were set up
    // from its files.
    QTemporaryDir base;
    std::unique_ptr<ProjectExplorer::ProjectExplorerPlugin> explorer;
    std::unique_ptr<Morvanth::Vrn::Plugin::Plugin> plugin;
    std::unique_ptr<QWidget> window;
    // Not owned through this pointer: the window is handed to the pane as its parent.
    Morvanth::Vrn::Welcome::ProjectsPane* pane = nullptr;

    Kits()
    {
        // Both variables are set before the first kit is added, to keep the registry and the
        // settings of the run inside the temporary folder.
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(base.filePath("registry.json")));
        qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(base.filePath("config")));
        for (int k = 0; k < 50; ++k) {
            const std::string folder = base.path().toStdString() + "/kit" + std::to_string(k);
            Maker::Identity identity;
            // Counting from 10000 keeps the number at five digits, which with the seven zeros
            // fills the last group of twelve: kit 3 ends in 000000010003.
            identity.uuid = "{00000000-0000-4000-8000-0000000" + std::to_string(10000 + k) + "}";
            identity.devkit = "{Family}";
            identity.version = "1.0.0.1";
            identity.build = "1";
            identity.buildTime = "1700000000";
            identity.target = "amd64";
            identity.compatibility = {kCompatibility};
            identity.name = "Kit " + std::to_string(k);
            Maker::Kit kit = Maker::simpleKit(identity);
            // Names the folder, relative to the kit, under which the five templates are written
            // below.
            kit.folders[0].files[0].pluginsXml = "<templates><path>templates</path></templates>";
            if (!Maker::writeKit(folder, kit) || dk_add_kit(folder.c_str()) != DK_OK)
                std::abort();
            for (int t = 0; t < 5; ++t) {
                const std::string name = "Template " + std::to_string(t);
                if (!Maker::writeFile(folder + "/templates/" + name + "/template.xml",
                                      "<root><name>" + name + "</name><description>D</description><fields/>"
                                      "<content><item src=\"w.x2w\" type=\"text\">w.x2w</item></content></root>"))
                    std::abort();
            }
        }
        explorer = std::make_unique<ProjectExplorer::ProjectExplorerPlugin>();
        QString cError;
        explorer->initialize({}, &cError);
        plugin = std::make_unique<Morvanth::Vrn::Plugin::Plugin>();
        Configurations::instance()->configure(base.filePath("db.xml").toStdString(), kCompatibility, false);
        // A kit that was registered but not accepted would shorten the list and flatter the
        // result, so anything but 50 ends the run.
        if (Configurations::instance()->kits(false).size() != 50)
            std::abort();
        // Comes after the kits are configured and their templates written, as the wizards are made
        // from them.
        plugin->updateProjectWizards();
        window = std::make_unique<QWidget>();
        pane = new Morvanth::Vrn::Welcome::ProjectsPane(window.get());
        // Shown, as the home page is: the list's columns are fitted at each rebuild.
        window->show();
    }
};

// Made at first use and taken down before the application object.
std::unique_ptr<Kits>& kits()
{
    static std::unique_ptr<Kits> s_pKits;
    return s_pKits;
}

void BM_UpdateSdks(benchmark::State& io_cState)
{
    // The library may call this function several times while it settles on an iteration count; the
    // test keeps the 50 kits from being built again. A run that filters this benchmark out never
    // builds them.
    if (!kits())
        kits() = std::make_unique<Kits>();
    for (auto _ : io_cState)
        kits()->pane->updateSdks();
}
BENCHMARK(BM_UpdateSdks)->Unit(benchmark::kMillisecond);

struct ActivityShare
{
    QTemporaryDir dir;
    QString file;
    // Taken once and used both to date the rows and as the reader's current time, so the age of a
    // row does not depend on how long the run takes.
    QDateTime now = QDateTime::currentDateTime();

    ActivityShare() : file(dir.filePath("2026_IDE_ACTIVITY_LATEST.CSV"))
    {
        QFile cOut(file);
        if (!cOut.open(QIODevice::WriteOnly))
            std::abort();
        for (int nRow = 0; nRow < 20000; ++nRow) {
            // 7919 has no common factor with 2000, so each block of 2,000 rows names every machine
            // once in scattered order: rows 0, 1 and 2 give hosts 0, 1919 and 1838. Over 20,000
            // rows each host appears ten times. The largest product, about 158 million, fits an
            // int.
            const int nHost = (nRow * 7919) % 2000;
            // The first date lies up to 89 days back and the second 1 to 40 days before it. Row
            // 100 gets dates 10 and 31 days ago.
            cOut.write(QStringLiteral("OK,host-%1,2.4.1.%2.%3,%4,%5\n")
                           .arg(nHost)
                           .arg(nRow % 5)
                           .arg(3431000 + nRow % 1500)
                           .arg(now.addDays(-(nRow % 90)).toString(Qt::ISODate),
                                now.addDays(-(nRow % 90) - 1 - nRow % 40).toString(Qt::ISODate))
                           .toUtf8());
        }
    }
};

ActivityShare& activityShare()
{
    static ActivityShare s_cShare;
    return s_cShare;
}

void BM_ActivitySplitOnly(benchmark::State& io_cState)
{
    const QString cFile = activityShare().file;
    for (auto _ : io_cState) {
        QFile cIn(cFile);
        if (!cIn.open(QIODevice::ReadOnly | QIODevice::Text))
            std::abort();
        int nFields = 0;
        while (!cIn.atEnd())
            nFields += QString::fromUtf8(cIn.readLine()).trimmed().split(QLatin1Char(',')).size();
        // Five fields in each of 20,000 rows; another total means that the file was cut short or a
        // value contained a comma.
        if (nFields != 100000)
            std::abort();
    }
}
BENCHMARK(BM_ActivitySplitOnly)->Unit(benchmark::kMillisecond);

void BM_ActivityReadAndMerge(benchmark::State& io_cState)
{
    const ActivityShare& cShare = activityShare();
    for (auto _ : io_cState) {
        // Empty at the start of each pass, so that rows are not merged into the results of the
        // pass before. The ten rows of each machine must end as one record, which makes 2,000.
        Morvanth::Vrn::Welcome::ActivityRecords cRecords;
        if (!Morvanth::Vrn::Welcome::BackgroundThread::readActivityLogs(cShare.dir.path(), QString(), cShare.now,
                                                                         cRecords)
            || cRecords.size() != 2000)
            std::abort();
    }
}
BENCHMARK(BM_ActivityReadAndMerge)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Widgets must not outlive the application object. If the SDK benchmark did not run, the
    // pointer is empty and this does nothing.
    kits().reset();
    return 0;
}
