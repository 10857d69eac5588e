// Filling a debugger tree view from 10,000 paths, once as 100 parents of 100 children and once as 10,000
// siblings: CoreTree::addItems beside making the same items with their data directly, and beside the
// path-by-path walk (find, else find or create) that addItems replaces, in one run, with the ratios.
#include "debugger/core/CoreTree.h"
#include "debugger/core/TreeWidget.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

namespace {

using Morvanth::Debugger::CoreTree;
using Clock = std::chrono::steady_clock;

// Fills a fresh tree in up to three ways from one generated path list and times each with a steady
// clock. Only the addItems time is handed to the benchmark as the iteration's time; the direct and
// walk times are summed beside it and come out as counters and ratios. Each direct fill is also
// checked to hold as many items as the addItems one.
double seconds(Clock::time_point in_cStart)
{
    return std::chrono::duration<double>(Clock::now() - in_cStart).count();
}

// The list holds leaf paths only, so the fills must also make "/global" and any p parents. For i =
// 1234 the path is "/global/v1234" among siblings, else "/global/p12/c34".
QStringList paths(bool in_bSiblings)
{
    QStringList cPaths;
    for (int i = 0; i < 10000; ++i)
        cPaths << (in_bSiblings ? QStringLiteral("/global/v%1").arg(i)
                                : QStringLiteral("/global/p%1/c%2").arg(i / 100).arg(i % 100));
    return cPaths;
}

std::unique_ptr<CoreTree> newTree()
{
    auto pTree = std::make_unique<CoreTree>(nullptr, true);
    pTree->createLayout({1, QStringLiteral("Globals"), QStringLiteral("Docks.Globals.0"), 2, 1, QKeySequence()},
                        nullptr);
    return pTree;
}

QTreeWidgetItem* makeItem(QTreeWidgetItem* in_pParent, const QString& in_cName, const QString& in_cPath)
{
    // The parent given to the constructor takes ownership and appends the item, so creation order
    // is row order.
    auto* pItem = new QTreeWidgetItem(in_pParent);
    pItem->setText(0, in_cName);
    for (int i = 0; i < 3; ++i) {
        pItem->setTextAlignment(i, Qt::AlignLeft | Qt::AlignVCenter);
        pItem->setToolTip(i, QString());
    }
    pItem->setData(0, Qt::UserRole, in_cPath);
    return pItem;
}

// The same items as addItems makes, made directly.
void direct(CoreTree& io_cTree, bool in_bSiblings)
{
    QTreeWidgetItem* pGlobal = makeItem(io_cTree.tree()->invisibleRootItem(), "global", "/global");
    if (in_bSiblings) {
        for (int i = 0; i < 10000; ++i)
            makeItem(pGlobal, QStringLiteral("v%1").arg(i), QStringLiteral("/global/v%1").arg(i));
        return;
    }
    for (int p = 0; p < 100; ++p) {
        const QString cParent = QStringLiteral("/global/p%1").arg(p);
        QTreeWidgetItem* pParent = makeItem(pGlobal, QStringLiteral("p%1").arg(p), cParent);
        for (int c = 0; c < 100; ++c)
            makeItem(pParent, QStringLiteral("c%1").arg(c), cParent + QStringLiteral("/c%1").arg(c));
    }
}

// Path by path through the tree's own look-ups.
void walk(CoreTree& io_cTree, const QStringList& in_cPaths)
{
    for (const QString& cPath : in_cPaths) {
        // The path is stored here only on the item returned, not on parents made on the way to it.
        if (!io_cTree.findItem(cPath, nullptr, false))
            io_cTree.findOrCreateItem(cPath, QString(), nullptr, nullptr)->setData(0, Qt::UserRole, cPath);
    }
}

// Counts descendants, not the item itself. From the invisible root, the nested shape made by
// direct gives 1 + 100 + 10,000 = 10,101 and the sibling shape 10,001.
int countItems(QTreeWidgetItem* in_pItem)
{
    int n = in_pItem->childCount();
    for (int i = 0; i < in_pItem->childCount(); ++i)
        n += countItems(in_pItem->child(i));
    return n;
}

void BM_AddItems(benchmark::State& io_cState)
{
    const bool bSiblings = io_cState.range(0) != 0;
    const bool bWalk = io_cState.range(1) != 0;
    const QStringList cPaths = paths(bSiblings);
    double fAdd = 0;
    double fDirect = 0;
    double fWalk = 0;
    for (auto _ : io_cState) {
        std::unique_ptr<CoreTree> pTree = newTree();
        Clock::time_point cStart = Clock::now();
        pTree->addItems(nullptr, QString(), cPaths);
        // Read before the items are counted, so the recursive count stays out of the time.
        const double fThis = seconds(cStart);
        fAdd += fThis;
        io_cState.SetIterationTime(fThis);
        const int nItems = countItems(pTree->tree()->invisibleRootItem());
        // Each tree is created before its clock starts and lives to the end of its block, so
        // neither construction nor destruction is timed.
        std::unique_ptr<CoreTree> pDirect = newTree();
        cStart = Clock::now();
        direct(*pDirect, bSiblings);
        fDirect += seconds(cStart);
        // Compares the number of items only, not their texts or order.
        if (countItems(pDirect->tree()->invisibleRootItem()) != nItems)
            io_cState.SkipWithError("addItems made other items");
        if (bWalk) {
            std::unique_ptr<CoreTree> pWalk = newTree();
            cStart = Clock::now();
            walk(*pWalk, cPaths);
            fWalk += seconds(cStart);
        }
    }
    // The sums are in seconds, so 0.03 s over 3 iterations is reported as 10 ms. The ratios divide
    // sums directly, since the iteration count would cancel out.
    const double fIterations = double(io_cState.iterations());
    io_cState.counters["addItems_ms"] = 1000 * fAdd / fIterations;
    io_cState.counters["direct_ms"] = 1000 * fDirect / fIterations;
    io_cState.counters["ratio"] = fAdd / fDirect;
    // Without the walk its sum stays 0, so its counters are left out.
    if (bWalk) {
        io_cState.counters["walk_ms"] = 1000 * fWalk / fIterations;
        io_cState.counters["walk_ratio"] = fWalk / fDirect;
    }
}

// Arguments: siblings (0: 100 parents of 100 children, 1: 10,000 siblings), with the walk.
BENCHMARK(BM_AddItems)
    ->ArgNames({"siblings", "walk"})
    ->Args({0, 1})
    ->Args({1, 1})
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // Must precede the QApplication constructor, which picks the platform; it replaces any value
    // from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build_type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
