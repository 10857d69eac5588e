// A build log of 100,000 lines through the build output parser, against splitting the same text into lines.
#include "vrn/toolchain/Parser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int kLines = 100000;

// Records as the kit's build command writes them: mostly output texts, some diagnostics, one per line.
const QString& buildLog()
{
    static const QString s_cLog = [] {
        QString cLog;
        for (int nLine = 0; nLine < kLines; ++nLine) {
            if (nLine % 50 == 0)
                cLog += QStringLiteral("<buildlog id=\"buildoutput\"><text>\"src/f%1.c\" line %2: warning: unused value</text></buildlog>\n")
                            .arg(nLine % 97).arg(nLine);
            else
                cLog += QStringLiteral("<buildlog id=\"buildoutput\"><text>compiling src/f%1.c</text></buildlog>\n").arg(nLine);
        }
        return cLog;
    }();
    return s_cLog;
}

void BM_SplitLines(benchmark::State& io_cState)
{
    for (auto _ : io_cState) {
        const QStringList cLines = buildLog().split('\n');
        std::size_t nSize = 0;
        for (const QString& cLine : cLines)
            nSize += cLine.size();
        benchmark::DoNotOptimize(nSize);
    }
    io_cState.SetItemsProcessed(io_cState.iterations() * kLines);
}

void BM_ParseLog(benchmark::State& io_cState)
{
    for (auto _ : io_cState) {
        Morvanth::Vrn::Parser cParser;
        const QStringList cLines = buildLog().split('\n');
        std::size_t nSize = 0;
        for (const QString& cLine : cLines) {
            QString cText = cLine;
            cParser.parseXmlOutput(cText);
            nSize += cText.size();
        }
        benchmark::DoNotOptimize(nSize);
    }
    io_cState.SetItemsProcessed(io_cState.iterations() * kLines);
}

} // namespace

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLog)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication cApplication(argc, argv);
    buildLog();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
