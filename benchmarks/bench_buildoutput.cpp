// 100,000 lines of a kit command's output through a process step with the build output parser, the build
// manager and the Compile Output pane, against a bare QProcess line reader on the same tool, in one run: both
// times (wall clock and the GUI thread's own CPU time, which a busy machine disturbs less), their ratio and the
// longest stall of the GUI thread during each. For scale, also the time a bare
// QPlainTextEdit of the same size takes to show the same messages appended in parts.
#include "vrn/toolchain/Parser.h"

#include "projectexplorer/AbstractProcessStep.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/ProjectExplorerPlugin.h"

#include "coreplugin/internal/TextOutputPane.h"

#include "extensionsystem/PluginManager.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>

namespace {

constexpr int kLines = 100000;
Core::Internal::TextOutputPane* g_pPane = nullptr;

const QStringList& toolArguments()
{
    static const QStringList s_cArguments{"-f", "<buildlog id=\"buildoutput\"><text>compiling src/f%g.c</text></buildlog>",
                                          "1", QString::number(kLines)};
    return s_cArguments;
}

// As the kit's steps do: every line through the parser's record reader, then the host's handling.
class KitOutputStep : public ProjectExplorer::AbstractProcessStep
{
public:
    explicit KitOutputStep(ProjectExplorer::BuildStepList* in_pList) : AbstractProcessStep(in_pList, "Bench.Step")
    {
        m_pParser = new Morvanth::Vrn::Parser;
        setOutputParser(m_pParser);
        processParameters()->setCommand("/usr/bin/seq");
        processParameters()->setArguments(toolArguments());
        processParameters()->setEnvironment(QProcessEnvironment::systemEnvironment());
    }
    bool init() override { return true; }
    int m_nLines = 0;

protected:
    void stdOutput(const QString& in_cLine) override
    {
        ++m_nLines;
        QString cLine = in_cLine;
        m_pParser->parseXmlOutput(cLine);
        AbstractProcessStep::stdOutput(cLine);
    }

private:
    QPointer<Morvanth::Vrn::Parser> m_pParser;
};

qint64 threadCpuMs()
{
    timespec cTime{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cTime);
    return qint64(cTime.tv_sec) * 1000 + cTime.tv_nsec / 1000000;
}

// The longest time the GUI thread did not serve a 1 ms timer while it runs.
class StallMeter
{
public:
    StallMeter()
    {
        m_cTimer.setInterval(1);
        QObject::connect(&m_cTimer, &QTimer::timeout, [this] {
            m_nLongest = std::max(m_nLongest, m_cClock.restart());
        });
        m_cClock.start();
        m_cTimer.start();
    }
    qint64 longest() const { return m_nLongest; }

private:
    QTimer m_cTimer;
    QElapsedTimer m_cClock;
    qint64 m_nLongest = 0;
};

void waitFor(const std::function<bool()>& in_cDone)
{
    while (!in_cDone())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

qint64 bareReader(qint64& out_nStall, int& out_nLines, qint64& out_nCpu)
{
    QElapsedTimer cClock;
    cClock.start();
    const qint64 nCpu = threadCpuMs();
    StallMeter cMeter;
    QProcess cProcess;
    int nLines = 0;
    QObject::connect(&cProcess, &QProcess::readyReadStandardOutput, [&] {
        while (cProcess.canReadLine()) {
            const QString cLine = QString::fromUtf8(cProcess.readLine());
            nLines += cLine.endsWith('\n') ? 1 : 0;
        }
    });
    bool bDone = false;
    QObject::connect(&cProcess, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), [&] { bDone = true; });
    cProcess.start("/usr/bin/seq", toolArguments());
    waitFor([&] { return bDone; });
    out_nStall = cMeter.longest();
    out_nLines = nLines;
    out_nCpu = threadCpuMs() - nCpu;
    return cClock.elapsed();
}

qint64 throughTheBuildManager(qint64& out_nStall, int& out_nLines, qint64& out_nCpu, QStringList& out_cMessages)
{
    ProjectExplorer::BuildStepList cList(nullptr, ProjectExplorer::Constants::BUILDSTEPS_BUILD);
    auto* pStep = new KitOutputStep(&cList);
    cList.appendStep(pStep);
    QElapsedTimer cClock;
    cClock.start();
    const qint64 nCpu = threadCpuMs();
    StallMeter cMeter;
    bool bDone = false;
    // Disconnects both when the run is measured.
    QObject cContext;
    QObject::connect(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::buildQueueFinished,
                     &cContext, [&] { bDone = true; });
    QObject::connect(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::outputAdded,
                     &cContext, [&](const QString& in_cText) { out_cMessages.append(in_cText); });
    ProjectExplorer::BuildManager::buildLists({&cList}, {"bench"});
    // Done when the pane shows every line, not only when the queue has ended.
    const auto* pView = qobject_cast<const QPlainTextEdit*>(g_pPane->outputWidget());
    waitFor([&] { return bDone && pView->blockCount() > kLines; });
    out_nStall = cMeter.longest();
    out_nLines = pStep->m_nLines;
    out_nCpu = threadCpuMs() - nCpu;
    return cClock.elapsed();
}

// The messages appended in parts of 1000, the events processed after each: about what the view itself takes.
qint64 plainAppend(const QStringList& in_cMessages, qint64& out_nCpu)
{
    QPlainTextEdit cView;
    cView.setReadOnly(true);
    cView.setUndoRedoEnabled(false);
    cView.resize(800, 400);
    cView.show();
    QCoreApplication::processEvents();
    QElapsedTimer cClock;
    cClock.start();
    const qint64 nCpu = threadCpuMs();
    for (int i = 0; i < in_cMessages.size(); i += 1000) {
        cView.appendPlainText(in_cMessages.mid(i, 1000).join(QLatin1Char('\n')));
        QCoreApplication::processEvents();
    }
    out_nCpu = threadCpuMs() - nCpu;
    return cClock.elapsed();
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cConfig;
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(cConfig.path()));
    QApplication cApplication(argc, argv);
    Core::Internal::TextOutputPane cPane(QObject::tr("Compile Output"));
    g_pPane = &cPane;
    ExtensionSystem::PluginManager::addObject(&cPane);
    QWidget* pView = cPane.outputWidget();
    pView->resize(800, 400);
    pView->show();
    ProjectExplorer::ProjectExplorerPlugin cPlugin;
    QString cError;
    cPlugin.initialize({}, &cError);

    qint64 nBareStall = 0, nStepStall = 0, nBareCpu = 0, nStepCpu = 0, nPlainCpu = 0;
    int nBareLines = 0, nStepLines = 0;
    const qint64 nBare = bareReader(nBareStall, nBareLines, nBareCpu);
    QStringList cMessages;
    const qint64 nStep = throughTheBuildManager(nStepStall, nStepLines, nStepCpu, cMessages);
    const qint64 nPlain = plainAppend(cMessages, nPlainCpu);
    const auto ratio = [](qint64 in_nTime, qint64 in_nBase) { return in_nBase ? double(in_nTime) / double(in_nBase) : 0.0; };
    std::printf("build type: %s\n", ZELK_BUILD_TYPE);
    std::printf("bare QProcess reader: %lld ms (GUI thread CPU %lld ms) for %d lines, longest GUI stall %lld ms\n", nBare,
                nBareCpu, nBareLines, nBareStall);
    std::printf("step + build manager + Compile Output: %lld ms (GUI thread CPU %lld ms) for %d lines, longest GUI stall "
                "%lld ms\n",
                nStep, nStepCpu, nStepLines, nStepStall);
    std::printf("ratio: %.2f (GUI thread CPU %.2f)\n", ratio(nStep, nBare), ratio(nStepCpu, nBareCpu));
    std::printf("the same %d messages appended in parts of 1000 to a bare QPlainTextEdit: %lld ms (GUI thread CPU %lld "
                "ms), ratio to the bare reader %.2f (GUI thread CPU %.2f)\n",
                int(cMessages.size()), nPlain, nPlainCpu, ratio(nPlain, nBare), ratio(nPlainCpu, nBareCpu));
    cPlugin.aboutToShutdown();
    ExtensionSystem::PluginManager::removeObject(&cPane);
    return 0;
}
