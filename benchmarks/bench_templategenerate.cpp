// Generation of a 2 MB template file holding 5,000 field markers (and a repeat block), against one search
// pass for "@@@" over the same text.
#include "vrn/wizards/ProjectWizardFactory.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <string>

namespace {

using namespace Morvanth::Vrn::Projects::Wizards;

// Times the project wizard's generation from one large text template and, as a yardstick, a plain
// scan of the same text for the marker delimiter. The set-up builds the text once, writes it to
// disk as the only item of a template, loads that template into the factory and fills in the
// values for the markers. Both benchmarks then use this shared set-up, the scan reading the copy
// kept in memory.
const int g_nMarkers = 5000;
const int g_nSize = 2 * 1024 * 1024;

std::string templateText()
{
    // Integer division gives 2097152 / 5000 - 24 = 395 filler bytes. With marker lines of 16 and
    // 11 bytes in turn, the text comes to 2,042,500 bytes plus the repeat block, just under the
    // nominal size.
    const std::string cFiller(g_nSize / g_nMarkers - 24, 'x');
    std::string cText;
    for (int i = 0; i < g_nMarkers; ++i)
        cText += cFiller + (i % 2 ? "@@@project^U@@@\n" : "@@@mode@@@\n");
    return cText + "@@@app^begin@@@<@@@app@@@>@@@app^end=,@@@\n";
}

struct Fixture
{
    QTemporaryDir cDir;
    ProjectWizardFactory cFactory;
    ProjectWizardValues cValues;
    std::string cText;

    Fixture() : cText(templateText())
    {
        QDir().mkpath(cDir.path() + "/t");
        QFile cTemplate(cDir.path() + "/t/template.xml");
        cTemplate.open(QIODevice::WriteOnly);
        cTemplate.write("<root><name>B</name><description>D</description><fields/><content>"
                        "<item src=\"big.txt\" type=\"text\">big.txt</item></content></root>");
        cTemplate.close();
        QFile cBig(cDir.path() + "/t/big.txt");
        cBig.open(QIODevice::WriteOnly);
        cBig.write(cText.data(), qint64(cText.size()));
        cBig.close();
        Morvanth::Config::Configurations::Kit cKit{};
        std::strcpy(cKit.info.uri, "kitres://{bench}");
        cFactory.load(cKit, cDir.path() + "/t");
        cValues.path = cDir.path() + "/out";
        // The field names here must match the marker names in the text, project and mode; the
        // three sections added below carry the repeat block's name, app.
        cValues.sections.append(TemplateSection{QString(), QString(),
                                                {{"project", "", "MyApp", {}, "", Text}, {"mode", "", "debug", {}, "", Text}},
                                                0, 0});
        for (int i = 0; i < 3; ++i)
            cValues.sections.append(TemplateSection{"app", QString(), {}, 0, 0});
    }
};

Fixture& fixture()
{
    static Fixture s_cFixture;
    return s_cFixture;
}

void BM_Generate(benchmark::State& io_cState)
{
    Fixture& cFixture = fixture();
    for (auto _ : io_cState) {
        const Core::GeneratedFiles cFiles = cFixture.cFactory.generate(cFixture.cValues, true);
        benchmark::DoNotOptimize(cFiles.size());
    }
}
BENCHMARK(BM_Generate)->Unit(benchmark::kMillisecond);

void BM_SearchPass(benchmark::State& io_cState)
{
    const std::string& cText = fixture().cText;
    for (auto _ : io_cState) {
        std::size_t nFound = 0;
        // Steps over the three characters just found, so no delimiter is counted twice. The text
        // holds 5000 * 2 + 6 = 10,006 of them.
        for (std::size_t n = cText.find("@@@"); n != std::string::npos; n = cText.find("@@@", n + 3))
            ++nFound;
        benchmark::DoNotOptimize(nFound);
    }
}
BENCHMARK(BM_SearchPass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Qt reads this while the application object is constructed, so it has to be set first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
