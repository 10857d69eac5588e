// The find pane on the GUI thread: a search whose 5,000 files all have hits, until its summary, against filling
// the same tree at once, both as the GUI thread's processor time (the search job reads the files on a pool
// thread, while the GUI thread sleeps until its results come); the live update of a 5 MB current document
// after one typed character against one byte search over the same text.
#include "TestProjectType.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/IEditor.h"
#include "projectexplorer/SessionManager.h"
#include "texteditor/PlainTextEditorFactory.h"
#include "vrn/editors/find/FindInFilesWidget.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdlib>
#include <ctime>
#include <memory>

namespace {

using Morvanth::Vrn::Editors::FindInFilesWidget;

const int kFiles = 5000;
const QByteArray kFileText = "int needle = 1;\nvoid f(void) {\n    needle++; needle--;\n}\n";

struct Session
{
    TestProjects::TestProjectType type;
    TestProjects::ExplorerFixture explorer;
    TextEditor::PlainTextEditorFactory editors;
    QTemporaryDir dir;
    QStringList files;

    Session()
    {
        for (int nFile = 0; nFile < kFiles; ++nFile) {
            const QString cName = QStringLiteral("f%1.c").arg(nFile);
            QFile cFile(dir.filePath(cName));
            if (!cFile.open(QIODevice::WriteOnly) || cFile.write(kFileText) != kFileText.size())
                std::abort();
            files << cName;
        }
        const QString cProject = TestProjects::writeTestProject(dir.filePath("p.tproj"), files);
        if (!ProjectExplorer::ProjectExplorerPlugin::openProject(cProject).project())
            std::abort();
    }
};

// Made on first use and ended in main, while the application still exists.
std::unique_ptr<Session> g_pSession;

Session& session()
{
    if (!g_pSession)
        g_pSession = std::make_unique<Session>();
    return *g_pSession;
}

// Processor time of the calling thread, in seconds.
double threadSeconds()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return double(cTime.tv_sec) + double(cTime.tv_nsec) * 1e-9;
}

// A search without hits ends in its own summary. The GUI thread sleeps until events come.
void waitForSummary(QTreeWidget* in_pTree)
{
    while (!in_pTree->topLevelItem(0)->text(0).startsWith(QLatin1String("Found"))
           && !in_pTree->topLevelItem(0)->text(0).startsWith(QLatin1String("No Matches")))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void BM_SearchResults(benchmark::State& io_cState)
{
    session();
    FindInFilesWidget cPane;
    auto* pTree = cPane.findChild<QTreeWidget*>(QStringLiteral("resultTree"));
    QElapsedTimer cWall;
    qint64 nWall = 0;
    for (auto _ : io_cState) {
        const double fStart = threadSeconds();
        cWall.start();
        cPane.startSearch(QStringLiteral("needle"));
        waitForSummary(pTree);
        nWall += cWall.nsecsElapsed();
        io_cState.SetIterationTime(threadSeconds() - fStart);
        if (pTree->topLevelItem(0)->childCount() != kFiles)
            std::abort();
        cPane.startSearch(QString());
    }
    io_cState.counters["wall ms"] = double(nWall) / 1e6 / double(io_cState.iterations());
}
BENCHMARK(BM_SearchResults)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

// The same entries made and sorted in one go, the search itself done beforehand.
void BM_FillTreeAtOnce(benchmark::State& io_cState)
{
    QList<FindInFilesWidget::ResultItem> cResults;
    for (const QString& cName : session().files)
        cResults << FindInFilesWidget::searchText(session().dir.filePath(cName), kFileText, "needle", false);
    QTreeWidget cTree;
    for (auto _ : io_cState) {
        cTree.clear();
        const double fStart = threadSeconds();
        auto* pRoot = new QTreeWidgetItem(&cTree, QStringList(QStringLiteral("Found")));
        QFont cFont(QStringLiteral("Monospace"));
        cFont.setStyleHint(QFont::TypeWriter);
        for (const FindInFilesWidget::ResultItem& cItem : cResults) {
            auto* pFile = new QTreeWidgetItem(pRoot, QStringList(QFileInfo(cItem.filePath).fileName()));
            pFile->setData(0, 512, cItem.filePath);
            for (const FindInFilesWidget::ResultHit& cHit : cItem.hits) {
                auto* pHit = new QTreeWidgetItem(pFile, QStringList(QStringLiteral("%1: %2").arg(cHit.line, 5).arg(cHit.text)));
                pHit->setData(0, 512, cItem.filePath);
                pHit->setData(0, 513, cHit.line);
                pHit->setData(0, 514, cHit.column);
                pHit->setFont(0, cFont);
            }
        }
        pRoot->sortChildren(0, Qt::AscendingOrder);
        cTree.expandAll();
        cTree.resizeColumnToContents(0);
        io_cState.SetIterationTime(threadSeconds() - fStart);
    }
}
BENCHMARK(BM_FillTreeAtOnce)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

QByteArray bigText()
{
    QByteArray cText;
    for (int nLine = 0; cText.size() < 5 * 1024 * 1024; ++nLine)
        cText += nLine % 4000 == 0 ? "    counter = counter + 1; // line\n" : "    value = value + 1; // some text here\n";
    return cText;
}

void BM_LiveUpdate(benchmark::State& io_cState)
{
    Session& cSession = session();
    const QString cPath = cSession.dir.filePath(QStringLiteral("big.c"));
    QFile cFile(cPath);
    if (!cFile.open(QIODevice::WriteOnly) || cFile.write(bigText()) < 0)
        std::abort();
    cFile.close();
    FindInFilesWidget cPane;
    cPane.findAllReferences(QStringLiteral("counter"));
    waitForSummary(cPane.findChild<QTreeWidget*>(QStringLiteral("resultTree")));
    auto* pText = qobject_cast<QPlainTextEdit*>(Core::EditorManager::openEditor(cPath)->widget());
    if (!pText)
        std::abort();
    QTextCursor cCursor(pText->document());
    cCursor.movePosition(QTextCursor::End);
    for (auto _ : io_cState)
        cCursor.insertText(QStringLiteral("x"));
    Core::EditorManager::closeAllEditors(false);
}
BENCHMARK(BM_LiveUpdate)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ByteSearch(benchmark::State& io_cState)
{
    const QByteArray cText = bigText();
    for (auto _ : io_cState)
        benchmark::DoNotOptimize(FindInFilesWidget::searchText(QStringLiteral("big.c"), cText, "counter", true));
}
BENCHMARK(BM_ByteSearch)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    benchmark::AddCustomContext("build type", ZELK_BUILD_TYPE);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_pSession.reset();
    return 0;
}
