// The General table of the build settings page for a configuration of 300 properties while 50 projects hold
// the same configuration: the page made and shown (every row decorated against the other projects), side by
// side with filling the same rows into a table without decoration.
#include "vrn/build_deploy_run/BuildConfigurationWidget.h"

#include "SettingsSession.h"

#include <QApplication>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kProjects = 50;
constexpr int kProperties = 300;

// Pads to three digits, so 7 becomes "P007" and sorting by name gives the numeric order.
QString propertyName(int in_nProperty)
{
    return QStringLiteral("P%1").arg(in_nProperty, 3, 10, QLatin1Char('0'));
}

// Declares the properties with the default "d", which none of the numeric values given by the
// projects equals.
std::string kitConfigurations()
{
    std::string cXml = "<configurations><configuration name=\"Debug\">";
    for (int i = 0; i < kProperties; ++i)
        cXml += "<property name=\"" + propertyName(i).toStdString() + "\"><default>d</default><description>Property "
                + std::to_string(i) + "</description><permission>read-write</permission></property>";
    return cXml + "</configuration></configurations>";
}

// Opens the projects once for both benchmarks and aborts on failure, since times taken with fewer
// projects would mean nothing.
struct Fixture
{
    SettingsSession::Environment environment;
    SettingsSession::ZelkProject* first = nullptr;

    Fixture()
    {
        if (!environment.start(kitConfigurations()))
            std::abort();
        const QTemporaryDir& base = environment.kitDir;
        const std::string& cKit = environment.kit;
        for (int p = 0; p < kProjects; ++p) {
            QByteArray cProperties;
            // Project p gives property i the value i % (p + 2), which mixes equal and differing
            // values across projects. Property 5 is 1 in p00, 2 in p01 and 1 again in p02, while
            // properties 0 and 1 are the same in all of them.
            for (int i = 0; i < kProperties; ++i)
                cProperties += "<property name=\"" + propertyName(i).toUtf8() + "\">" + QByteArray::number(i % (p + 2))
                               + "</property>";
            auto* pProject = SettingsSession::open(base, QStringLiteral("p%1").arg(p, 2, 10, QLatin1Char('0')), cKit,
                                                   {{"Debug", "Debug", cProperties}});
            if (!pProject || !SettingsSession::active(pProject))
                std::abort();
            if (!first)
                first = pProject;
        }
        // The page under test is made for this project's active configuration.
        ProjectExplorer::SessionManager::setStartupProject(first);
    }
};

Fixture* g_pFixture = nullptr;

// Construction and showing are timed, and so is the page's destruction, which comes after the
// clock resumes; just the hiding is left out.
void BM_ShowGeneralTable(benchmark::State& state)
{
    for (auto _ : state) {
        Morvanth::Vrn::BuildConfigurationWidget cPage(SettingsSession::active(g_pFixture->first));
        cPage.show();
        auto* pTable = cPage.findChild<QTableWidget*>("tableWidget_general");
        if (pTable->rowCount() != kProperties)
            state.SkipWithError("not every property shown");
        // Reads the first row's value cell and keeps the compiler from dropping the read.
        benchmark::DoNotOptimize(pTable->item(0, 1)->font().bold());
        state.PauseTiming();
        cPage.hide();
        state.ResumeTiming();
    }
}

// The same rows (name, value, "..." button) with no look at other projects.
void BM_FillWithoutDecoration(benchmark::State& state)
{
    // Uses the same configuration as the page, so both benchmarks show equal rows.
    SettingsSession::ZelkConfiguration* pConfiguration = SettingsSession::active(g_pFixture->first);
    for (auto _ : state) {
        QTableWidget cTable(0, 3);
        const auto cProperties = pConfiguration->properties();
        for (const QString& cName : cProperties.keys()) {
            const int nRow = cTable.rowCount();
            cTable.insertRow(nRow);
            cTable.setItem(nRow, 0, new QTableWidgetItem(cName));
            // The lookup cannot miss, as the name comes from the keys of the same container.
            cTable.setItem(nRow, 1, new QTableWidgetItem(QString::fromStdString(cProperties.find(cName)->value)));
            cTable.setItem(nRow, 2, new QTableWidgetItem);
            cTable.setCellWidget(nRow, 2, new QPushButton(QStringLiteral("...")));
            cTable.setRowHeight(nRow, 20);
        }
        cTable.show();
        // Sorting is switched on after the filling. Were it on earlier, setting an item could move
        // its row, and nRow would then point at another one for the remaining cells.
        cTable.setSortingEnabled(true);
        cTable.sortByColumn(0, Qt::AscendingOrder);
        if (cTable.rowCount() != kProperties)
            state.SkipWithError("not every property filled");
    }
}

// Runs for at least two seconds, to average over more iterations of a slow operation.
BENCHMARK(BM_ShowGeneralTable)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_FillWithoutDecoration)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv)
{
    // Both variables are set before the application and the fixture are made, so that these start
    // with them in place.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QApplication cApplication(argc, argv);
    std::printf("build type: %s\n", ZELK_BUILD_TYPE);
    // A modal dialog would block the run with nobody there to answer it. Its nested event loop
    // still serves timers, so this one closes it within about 100 ms and reports its title. It
    // starts before the fixture, which opens the projects.
    QTimer cCloser;
    QObject::connect(&cCloser, &QTimer::timeout, [] {
        if (QWidget* pModal = QApplication::activeModalWidget()) {
            std::fprintf(stderr, "closing dialog: %s\n", qPrintable(pModal->windowTitle()));
            pModal->close();
        }
    });
    cCloser.start(100);
    Fixture cFixture;
    // Benchmark functions receive just their state, so they reach the fixture through this
    // pointer; it stays valid until main returns.
    g_pFixture = &cFixture;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The projects are closed while the fixture and the application still exist.
    SettingsSession::closeAll();
    return 0;
}
