// A build log of 100,000 lines through the build output parser, against splitting the same text into lines;
// also 40,000 lines held in one record: one never closed, and one whose text spans them all.
#include "vrn/toolchain/Parser.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QStringList>

namespace {

constexpr int kLines = 100000;
constexpr int kHeldLines = 40000;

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

// One record of the build command over many lines; closed or cut off (the command killed).
QString heldRecord(bool in_bClosed)
{
    // The opening tag shares a line with the first text and the last piece has no line break, so
    // both forms split into 40,001 entries and their item rates can be compared.
    QString cLog = QStringLiteral("<buildlog id=\"buildoutput\"><text>");
    for (int nLine = 0; nLine < kHeldLines; ++nLine)
        cLog += QStringLiteral("compiling src/f%1.c\n").arg(nLine);
    cLog += in_bClosed ? QStringLiteral("done</text></buildlog>") : QStringLiteral("compiling src/last.c");
    return cLog;
}

const QString& openRecord()
{
    static const QString s_cLog = heldRecord(false);
    return s_cLog;
}

const QString& longRecord()
{
    static const QString s_cLog = heldRecord(true);
    return s_cLog;
}

void splitLines(benchmark::State& io_cState, const QString& in_cLog)
{
    std::int64_t nLines = 0;
    for (auto _ : io_cState) {
        const QStringList cLines = in_cLog.split('\n');
        std::size_t nSize = 0;
        // Adding up the sizes touches each line, and the sum is kept alive so that the loop cannot
        // be optimised away.
        for (const QString& cLine : cLines)
            nSize += cLine.size();
        benchmark::DoNotOptimize(nSize);
        nLines = cLines.size();
    }
    // Items are lines, so the rates of logs of different length can be set side by side.
    io_cState.SetItemsProcessed(io_cState.iterations() * nLines);
}

// The same loop as splitLines with the parser added. The split is timed here too, so the parser's
// own cost is the difference between the two.
void parseLog(benchmark::State& io_cState, const QString& in_cLog)
{
    std::int64_t nLines = 0;
    for (auto _ : io_cState) {
        // A new parser for each pass: a record left open at the end of one pass cannot run on into
        // the next.
        Morvanth::Vrn::Parser cParser;
        const QStringList cLines = in_cLog.split('\n');
        std::size_t nSize = 0;
        for (const QString& cLine : cLines) {
            QString cText = cLine;
            // The parser works on a copy, and the size is taken after the call, so the sum counts
            // what the parser left in the text.
            cParser.parseXmlOutput(cText);
            nSize += cText.size();
        }
        benchmark::DoNotOptimize(nSize);
        nLines = cLines.size();
    }
    io_cState.SetItemsProcessed(io_cState.iterations() * nLines);
}

void BM_SplitLines(benchmark::State& io_cState)
{
    splitLines(io_cState, buildLog());
}

void BM_ParseLog(benchmark::State& io_cState)
{
    parseLog(io_cState, buildLog());
}

void BM_SplitOpenRecord(benchmark::State& io_cState)
{
    splitLines(io_cState, openRecord());
}

// The closing tag never comes. If the time per line is far above that of BM_ParseLog, the cost of
// a held record grows with its length.
void BM_ParseOpenRecord(benchmark::State& io_cState)
{
    parseLog(io_cState, openRecord());
}

void BM_SplitLongRecord(benchmark::State& io_cState)
{
    splitLines(io_cState, longRecord());
}

void BM_ParseLongRecord(benchmark::State& io_cState)
{
    parseLog(io_cState, longRecord());
}

} // namespace

BENCHMARK(BM_SplitLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLog)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitOpenRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseOpenRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SplitLongRecord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseLongRecord)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication cApplication(argc, argv);
    // Makes the three texts before any benchmark starts. The benchmarks fetch them ahead of their
    // timed loops, so building them would not be timed in any case.
    buildLog();
    openRecord();
    longRecord();
    benchmark::AddCustomContext("build_type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
