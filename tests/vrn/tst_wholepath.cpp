#include "ShippedKit.h"
#include "vrn/debugger/DebugManager.h"
#include "vrn/wizards/ProjectWizardDialog.h"
#include "vrn/wizards/ProjectWizardFactory.h"

#include "DialogAnswerer.h"
#include "IdeUnderTest.h"
#include "SandboxKits.h"
#include "TestSupport.h"

#include "common/FileFunctions.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/EditorManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IWizardFactory.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "debugger/core/CoreManager.h"
#include "debugger/core/CoreTreeValues.h"
#include "debugger/core/CoreWidget.h"
#include "debugger/core/MemoryWidget.h"
#include "debugger/core/TreeWidget.h"
#include "debugger/engine/CoreState.h"
#include "debugger/engine/DebugEngine.h"
#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "extensionsystem/PluginManager.h"
#include "projectexplorer/BuildManager.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"
#include "texteditor/BaseTextEditor.h"
#include "texteditor/TextEditorWidget.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/editors/disassembler/DisassemblerAgent.h"
#include "vrn/editors/disassembler/DisassemblerView.h"
#include "vrn/projects/Project.h"
#include "widgets/LineEdit.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QDockWidget>
#include <QLineEdit>
#include <QMainWindow>
#include <QProcess>
#include <QScopeGuard>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

#include <algorithm>
#include <memory>

using ExtensionSystem::PluginManager;
using IdeUnderTest::command;
using IdeUnderTest::shownRows;
using Morvanth::Debugger::DebugEngine;
using Morvanth::Vrn::Debugger::DebugManager;
using Morvanth::Vrn::Projects::Wizards::ProjectWizardDialog;
using Morvanth::Vrn::Projects::Wizards::ProjectWizardFactory;

namespace {

// Set in the restarted program: the workspace of the first life.
const char g_cSecondLife[] = "ZELK_WHOLEPATH_WORKSPACE";
// The template's App.c: line 10 is the first of app_step, called by app_round, called by main.
const int g_nStepLine = 10;

// ZELK_WHOLEPATH_SHOTS names a folder: the IDE's window is saved there at each checked stop, to be looked at.
void saveShot(const QString& in_cName)
{
    const QString cFolder = qEnvironmentVariable("ZELK_WHOLEPATH_SHOTS");
    if (!cFolder.isEmpty() && Core::ICore::mainWindow())
        Core::ICore::mainWindow()->grab().save(QDir(cFolder).filePath(in_cName + QStringLiteral(".png")));
}

// The first column of the rows whose second column is drawn in red: the values that changed at the stop.
QStringList redRows(const QWidget* in_pWidget)
{
    QStringList cNames;
    for (const QAbstractItemView* pView : in_pWidget->findChildren<QAbstractItemView*>()) {
        const QAbstractItemModel* pModel = pView->model();
        for (int nRow = 0; pModel && pView->isVisible() && nRow < pModel->rowCount(); ++nRow)
            if (pModel->index(nRow, 1).data(Qt::ForegroundRole).value<QBrush>().color() == QColor(Qt::red))
                cNames << pModel->index(nRow, 0).data().toString();
    }
    return cNames;
}

ProjectWizardFactory* workspaceWizard()
{
    for (Core::IWizardFactory* pFactory : Core::IWizardFactory::allWizardFactories())
        if (pFactory->displayName() == QStringLiteral("Demo Workspace"))
            return qobject_cast<ProjectWizardFactory*>(pFactory);
    return nullptr;
}

} // namespace

// The whole path a user takes in the IDE with the demo kit, offscreen and through the IDE's own actions: a new
// workspace from the kit's workspace template, Build, Deploy, a breakpoint from the editor, a debug session on
// the dual board with its steps, every view at two stops against the simulator, then continue and detach; a
// restarted IDE has the breakpoint and the watch back.
class TestWholePath : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void fromTemplateToVariables();
    void restartedIdeHasThemBack();

private:
    static DebugManager* manager() { return DebugManager::instance(); }
    static DebugEngine* engine() { return manager()->debugEngine(); }
    QString source() const { return m_cWorkspace + QStringLiteral("/App/App.c"); }
    void newWorkspace();
    void buildAndDeploy();
    void breakpointFromEditor();
    void startDebugging();
    void step(const char* in_pCommand, int in_nLine);
    void continueToBreakpoint();
    void valuesAtTheStopsFirstUpdate();
    // Triggers the command and waits for its effect on cpu0: a run that reached the core, then the engine's
    // report of the stop that followed it, at the line.
    void runToStop(const char* in_pCommand, int in_nLine);
    long runCalls() const;
    static Morvanth::Debugger::CoreWidget* view(const char* in_pPrefix);
    static void raise(const char* in_pPrefix);
    QString globalBytes(const QString& in_cName, quint64* out_pAddress, int in_nCount = 4) const;
    void checkViews(int in_nLine);
    void watchFromEditor();
    void addStructToTheProgram();
    void writesSeenEverywhere();
    // Edits the value of the view's row at the path as a user does, in place.
    void editValue(const char* in_pPrefix, const QString& in_cPath, const QString& in_cText);
    static QTreeWidgetItem* rowAt(Morvanth::Debugger::CoreTreeValues* in_pView, const QString& in_cPath);
    QStringList memoryLines() const;
    void waitForMemoryLine(const QString& in_cStart);
    void disassemblerAtTheStop();
    void stopWithADisassembler();
    static Morvanth::Vrn::Editors::DisassemblerView* shownDisassembler(quint64 in_nAddress);
    void disassemblerAtAnAddressBreakpoint();
    void continueFollowsInTheView();
    void refreshViewsFetchesAgain();
    void disassemblerAtAnAddressWithoutALine();
    long disassemblyCalls() const;
    // The core's program counter, read from the core-debug library.
    quint64 programCounter(const std::string& in_cCore) const;
    quint64 registerValue(uint32_t in_nIndex) const;
    quint64 lineAddress(int in_nLine) const;

    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
    QTemporaryDir m_cFolder;
    QString m_cWorkspace;
};

void TestWholePath::initTestCase()
{
    // Each run of a simulated core waits before its first instruction, so that a wait that takes the state before
    // a run for its outcome passes no more: F5 from the step line back to it (continueToBreakpoint) finds the core
    // paused at that line until the run begins. runToStop waits for the run and then for a stop reported after
    // it; a wait for "paused at the line" alone fails there at the round's count with the hold, every time.
    if (qEnvironmentVariableIsEmpty("SIM_TEST_FIRST_INSTRUCTION_HOLD_MS"))
        qputenv("SIM_TEST_FIRST_INSTRUCTION_HOLD_MS", "20");
    const QString cKit = m_cFolder.filePath(QStringLiteral("kit"));
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(ZELK_DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cKit));
    m_pWindow = IdeUnderTest::startIde(QSize(1280, 900));
    for (const ExtensionSystem::PluginSpec* pSpec : PluginManager::plugins())
        QVERIFY2(!pSpec->hasError(), qPrintable(pSpec->errorString()));
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    // The kits load in the background; the template's wizard comes with them.
    QVERIFY(QTest::qWaitFor([] { return workspaceWizard(); }, TestSupport::scaledTime(10000)));
}

void TestWholePath::cleanupTestCase()
{
    if (m_pWindow)
        PluginManager::shutdown();
    m_pWindow.reset();
}

// File > New: the demo workspace template named App for the dual board.
void TestWholePath::newWorkspace()
{
    ProjectWizardFactory* pFactory = workspaceWizard();
    QVERIFY(pFactory);
    pFactory->setCopyWait(0);
    const QString cFolder = m_cFolder.filePath(QStringLiteral("work"));
    QVERIFY(QDir().mkpath(cFolder));
    TestSupport::DialogAnswerer cDialogs(10000);
    cDialogs.run([&](QWidget* in_pDialog) {
        auto* pDialog = qobject_cast<ProjectWizardDialog*>(in_pDialog);
        QVERIFY(pDialog);
        pDialog->setProjectName(QStringLiteral("App"));
        pDialog->setPath(cFolder);
        auto* pTable = pDialog->findChild<QTableWidget*>(QStringLiteral("tableWidget"));
        QVERIFY(pTable);
        for (int nRow = 0; nRow < pTable->rowCount(); ++nRow)
            if (auto* pBoard = qobject_cast<QComboBox*>(pTable->cellWidget(nRow, 1)))
                pBoard->setCurrentText(QStringLiteral("Dual board"));
        pDialog->accept();
    });
    pFactory->runWizard(cFolder, m_pWindow.get());
    QVERIFY(cDialogs.wait());
    m_cWorkspace = cFolder + QStringLiteral("/App");
    auto* pProject = ProjectExplorer::SessionManager::startupProject();
    QVERIFY(pProject);
    QCOMPARE(pProject->displayName(), QStringLiteral("App"));
}

void TestWholePath::buildAndDeploy()
{
    QSignalSpy cFinished(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::buildQueueFinished);
    QStringList cOutput;
    QObject cScope;
    connect(ProjectExplorer::BuildManager::instance(), &ProjectExplorer::BuildManager::outputAdded, &cScope,
            [&](const QString& in_cText) { cOutput << in_cText; });
    QTRY_VERIFY(command("ProjectExplorer.Build")->isEnabled());
    command("ProjectExplorer.Build")->trigger();
    QVERIFY(cFinished.wait(TestSupport::scaledTime(20000)));
    QCOMPARE(cFinished.takeFirst().value(0).toBool(), true);
    QStringList cImages;
    QDirIterator itImage(m_cWorkspace, {QStringLiteral("*.elf")}, QDir::Files, QDirIterator::Subdirectories);
    while (itImage.hasNext())
        cImages << itImage.next().mid(m_cWorkspace.size() + 1);
    cImages.sort();
    // The dependency Lib, a library of C sources, is built first and makes no image of its own.
    QCOMPARE(cImages, QStringList({"App/Debug/App_cpu0.elf", "App/Debug/App_cpu1.elf"}));
    // The board chosen for the target of each project, as its device page does.
    for (ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        if (auto* pZelk = qobject_cast<Morvanth::Vrn::Projects::Project*>(pProject))
            QVERIFY(pZelk->setDeviceURI(QStringLiteral("device"), "device://sim/dual", true, true));
    QTRY_VERIFY(command("ProjectExplorer.Deploy")->isEnabled());
    command("ProjectExplorer.Deploy")->trigger();
    QVERIFY(cFinished.wait(TestSupport::scaledTime(20000)));
    QVERIFY2(cFinished.takeFirst().value(0).toBool(), qPrintable(cOutput.join(QLatin1Char('\n')).right(900)));
    // The next session loads one symbol file per core: the image on it.
    QStringList cSymbolFiles;
    for (const Morvanth::Debugger::ELF& cFile : DebugManager::buildSymbolFiles())
        cSymbolFiles << QString::fromStdString(cFile.core + ' ' + cFile.file).remove(m_cWorkspace + '/');
    cSymbolFiles.sort();
    QCOMPARE(cSymbolFiles, QStringList({"cpu0 App/Debug/App_cpu0.elf", "cpu1 App/Debug/App_cpu1.elf"}));
}

void TestWholePath::breakpointFromEditor()
{
    // The Debug mode was not shown yet: its views are made when the session starts, and list this breakpoint.
    QVERIFY(!manager()->hasViews());
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(source()));
    QVERIFY(pEditor);
    // The project lists its files once its tree is built, a moment after it opened.
    const Utils::FileName cSource = Utils::FileName::fromString(source());
    QVERIFY(QTest::qWaitFor([&] {
        return ProjectExplorer::SessionManager::startupProject()->files(ProjectExplorer::Project::SourceFiles).contains(cSource);
    }, TestSupport::scaledTime(10000)));
    pEditor->editorWidget()->gotoLine(g_nStepLine);
    command("Debugger.Break.Toggle")->trigger();
    QCOMPARE(manager()->breakpointHandler()->size(), 1);
}

quint64 TestWholePath::programCounter(const std::string& in_cCore) const
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pPc = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug(in_cCore, &pApi, &pHandle) && pApi->cd_get_program_location(pHandle, &pPc) == 0) {
        pApi->cd_get_logical_address_value(pPc, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pPc);
    }
    return nValue;
}

quint64 TestWholePath::lineAddress(int in_nLine) const
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pAddress = nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    if (engine()->getCoreDebug("cpu0", &pApi, &pHandle)
        && pApi->cd_get_single_break_address_from_source_location(pHandle, "/src/App/App.c", in_nLine, &pAddress) == 0) {
        pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(pAddress);
    }
    return nValue;
}

// Start Debugging connects and stops both cores at their entry; F5 runs core 1 in the Cores view, then core 0 up
// to the breakpoint.
void TestWholePath::startDebugging()
{
    // The engine learns the start-up project's kit with the run actions' delayed update (before it, Start
    // Debugging answers that no suitable platform is installed).
    QVERIFY(QTest::qWaitFor([] { return !engine()->kitURI().empty(); }, TestSupport::scaledTime(5000)));
    QTRY_VERIFY(command("Debugger.Start.Active")->isEnabled());
    command("Debugger.Start.Active")->trigger();
    QVERIFY(QTest::qWaitFor([] {
        return engine()->isDeviceConnected() && engine()->coreState("cpu0") == Morvanth::Debugger::Paused
               && engine()->coreState("cpu1") == Morvanth::Debugger::Paused;
    }, TestSupport::scaledTime(20000)));
    manager()->selectCore(QStringLiteral("cpu1"));
    command("Debugger.Continue")->trigger();
    QVERIFY(QTest::qWaitFor([] { return engine()->isCoreRunning("cpu1"); }, TestSupport::scaledTime(5000)));
    manager()->selectCore(QStringLiteral("cpu0"));
    runToStop("Debugger.Continue", g_nStepLine);
    QVERIFY(engine()->isCoreRunning("cpu1"));
}

// The calls of the core-debug library that set a core running.
long TestWholePath::runCalls() const
{
    using Count = long (*)(const char*);
    const Count pCount = TestSupport::loadedFunction<Count>(m_cFolder.filePath(QStringLiteral("kit/lib/libsimcd.so")),
                                                            "sim_call_count");
    long nCalls = 0;
    for (const char* pName : {"cd_run", "cd_step_instruction", "cd_step_over", "cd_step_out", "cd_run_to_address",
                              "cd_step_source_line", "cd_step_over_source_line"})
        nCalls += pCount ? pCount(pName) : 0;
    return nCalls;
}

// A stop seen before the command acts (the core still at the line it left, a report of the stop before) does
// not count: the core must have been set running, and the engine must have reported a stop since.
void TestWholePath::runToStop(const char* in_pCommand, int in_nLine)
{
    const long nRunsBefore = runCalls();
    bool bStopReported = false;
    QObject cScope;
    connect(engine(), qOverload<QString, int>(&DebugEngine::coreState), &cScope,
            [&](const QString& in_cCore, int in_nState) {
                if (in_cCore == QLatin1String("cpu0") && in_nState == Morvanth::Debugger::Paused && runCalls() > nRunsBefore)
                    bStopReported = true;
            });
    command(in_pCommand)->trigger();
    QVERIFY2(QTest::qWaitFor([&] { return runCalls() > nRunsBefore; }, TestSupport::scaledTime(10000)),
             qPrintable(QStringLiteral("%1 set no core running").arg(QLatin1String(in_pCommand))));
    QVERIFY2(QTest::qWaitFor([&] {
                 return bStopReported && engine()->coreState("cpu0") == Morvanth::Debugger::Paused
                        && programCounter("cpu0") == lineAddress(in_nLine);
             }, TestSupport::scaledTime(10000)),
             qPrintable(QStringLiteral("after %1: cpu0 in state %2 at 0x%3, stop reported: %4")
                            .arg(QLatin1String(in_pCommand)).arg(engine()->coreState("cpu0"))
                            .arg(programCounter("cpu0"), 0, 16).arg(bStopReported)));
    const QString cPc = QStringLiteral("pc|0x%1|").arg(programCounter("cpu0"), 8, 16, QLatin1Char('0'));
    QVERIFY(QTest::qWaitFor([&] { return shownRows(view("Docks.Register")).contains(cPc, Qt::CaseInsensitive); }, TestSupport::scaledTime(5000)));
}

// F5: core 0 runs a round (app_count grows in the simulator) and stops at the breakpoint again.
void TestWholePath::continueToBreakpoint()
{
    quint64 nAddress = 0;
    const QString cBefore = globalBytes(QStringLiteral("app_count"), &nAddress);
    runToStop("Debugger.Continue", g_nStepLine);
    QVERIFY(globalBytes(QStringLiteral("app_count"), &nAddress) != cBefore);
}

// F5 with the variable views shown side by side (Watch and Globals out of their tabs): when the views have taken
// the first update after the stop (the 100 ms one; the 1000 ms one has not come yet), each shows this stop's values.
void TestWholePath::valuesAtTheStopsFirstUpdate()
{
    const QList<const char*> cPrefixes{"Docks.Variables", "Docks.Watch", "Docks.Globals"};
    auto* pWatch = qobject_cast<QDockWidget*>(view("Docks.Watch")->parentWidget());
    auto* pGlobals = qobject_cast<QDockWidget*>(view("Docks.Globals")->parentWidget());
    auto* pWindow = qobject_cast<QMainWindow*>(pWatch->parentWidget());
    QVERIFY(pWindow);
    pWindow->addDockWidget(Qt::LeftDockWidgetArea, pWatch);
    pWindow->addDockWidget(Qt::TopDockWidgetArea, pGlobals);
    raise("Docks.Variables");
    quint64 nAddress = 0;
    const QString cBefore = globalBytes(QStringLiteral("app_count"), &nAddress);
    // 0: Continue not given yet; 1: given; 2: the engine reported the stop; 3: the first update after it taken.
    int nStage = 0;
    QList<QStringList> cFirst;
    QObject cScope;
    connect(engine(), qOverload<QString, int>(&DebugEngine::coreState), &cScope, [&](const QString& in_cCore, int in_nState) {
        if (nStage == 1 && in_cCore == QLatin1String("cpu0") && in_nState == Morvanth::Debugger::Paused)
            nStage = 2;
    });
    // Connected after the views: they have taken the update when this runs.
    connect(engine(), &DebugEngine::updateAllData, &cScope, [&](QObject*, bool in_bHighPriority, bool) {
        if (nStage == 2 && in_bHighPriority) {
            nStage = 3;
            for (const char* pPrefix : cPrefixes)
                cFirst << shownRows(view(pPrefix));
        }
    });
    // Continue delivers the updates still pending before the core runs.
    connect(command("Debugger.Continue"), &QAction::triggered, &cScope, [&] { nStage = 1; });
    runToStop("Debugger.Continue", g_nStepLine);
    QVERIFY(globalBytes(QStringLiteral("app_count"), &nAddress) != cBefore);
    QVERIFY(QTest::qWaitFor([&] { return nStage == 3; }, TestSupport::scaledTime(5000)));
    pWindow->addDockWidget(Qt::RightDockWidgetArea, pWatch);
    pWindow->addDockWidget(Qt::RightDockWidgetArea, pGlobals);
    const int nRounds = QByteArray::fromHex(globalBytes(QStringLiteral("app_count"), &nAddress).toLatin1()).at(0);
    const QStringList cWanted{QStringLiteral("m|%1|").arg(nRounds + 1), QStringLiteral("app_last|%1|").arg(2 * nRounds + 1),
                              QStringLiteral("app_count|%1|").arg(nRounds)};
    QStringList cMissing;
    for (int i = 0; i < cPrefixes.size(); ++i)
        if (std::none_of(cFirst[i].begin(), cFirst[i].end(), [&](const QString& in_cRow) { return in_cRow.startsWith(cWanted[i]); }))
            cMissing << QLatin1String(cPrefixes[i]) + QStringLiteral(": ") + cWanted[i] + QStringLiteral(" not in ")
                            + cFirst[i].join(QLatin1String(" / "));
    QVERIFY2(cMissing.isEmpty(), qPrintable(cMissing.join(QLatin1Char('\n'))));
}

void TestWholePath::step(const char* in_pCommand, int in_nLine)
{
    runToStop(in_pCommand, in_nLine);
}

Morvanth::Debugger::CoreWidget* TestWholePath::view(const char* in_pPrefix)
{
    return manager()->coreManager()->findViews(QLatin1String(in_pPrefix)).value(0);
}

// The view's tab brought to the front, as a click on it does.
void TestWholePath::raise(const char* in_pPrefix)
{
    if (auto* pDock = qobject_cast<QDockWidget*>(view(in_pPrefix)->parentWidget()))
        pDock->raise();
}

// Waits until the view shows every row (columns joined by '|') that starts with one of the texts.
#define WAIT_FOR_ROWS(prefix, texts)                                                                              \
    do {                                                                                                          \
        const QStringList cWanted = texts;                                                                        \
        raise(prefix);                                                                                            \
        const auto shown = [&] {                                                                                  \
            const QStringList cRows = shownRows(view(prefix));                                                    \
            return std::all_of(cWanted.begin(), cWanted.end(), [&](const QString& in_cText) {                     \
                return std::any_of(cRows.begin(), cRows.end(),                                                    \
                                   [&](const QString& in_cRow) { return in_cRow.startsWith(in_cText); });         \
            });                                                                                                   \
        };                                                                                                        \
        QVERIFY2(QTest::qWaitFor(shown, TestSupport::scaledTime(5000)), qPrintable(QStringLiteral(prefix ": ")                              \
                                                           + shownRows(view(prefix)).join(QLatin1String(" / ")))); \
    } while (false)

// The global's bytes as the simulator holds them, "01 00 00 00".
QString TestWholePath::globalBytes(const QString& in_cName, quint64* out_pAddress, int in_nCount) const
{
    Morvanth::Debugger::VariableManager* pVariables = engine()->variableManager();
    const Morvanth::Debugger::VariableId cId(QStringLiteral("cpu0"), QStringLiteral("/global/") + in_cName);
    const void* pAddress = pVariables->ensureVariable(cId) ? pVariables->address(cId) : nullptr;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QByteArray cBytes(in_nCount, '\0');
    const bool bRead = pAddress && engine()->getAddressValue("cpu0", pAddress, &nValue, &nSpace)
                       && engine()->getCoreDebug("cpu0", &pApi, &pHandle)
                       && pApi->cd_read_block8(pHandle, pAddress, reinterpret_cast<uint8_t*>(cBytes.data()), uint32_t(in_nCount)) == 0;
    if (pAddress)
        pVariables->freeAddress(cId.coreName, &pAddress);
    *out_pAddress = nValue;
    return bRead ? cBytes.toHex(' ') : QString();
}

// The Memory view's first pane: its address column and its data column side by side.
QStringList TestWholePath::memoryLines() const
{
    QList<QStringList> cColumns;
    if (auto* pPane = view("Docks.Memory")->findChild<Morvanth::Debugger::MemoryWidget*>())
        for (const QTextEdit* pColumn : pPane->findChildren<QTextEdit*>())
            if (pColumn->isVisible())
                cColumns << pColumn->toPlainText().split(QLatin1Char('\n'));
    QStringList cLines;
    for (int nLine = 0; !cColumns.isEmpty() && nLine < cColumns.first().size(); ++nLine) {
        QStringList cParts;
        for (const QStringList& cColumn : qAsConst(cColumns))
            cParts << cColumn.value(nLine).trimmed();
        cLines << cParts.join(QLatin1Char('|'));
    }
    return cLines;
}

void TestWholePath::waitForMemoryLine(const QString& in_cStart)
{
    QVERIFY2(QTest::qWaitFor([&] {
                 const QStringList cLines = memoryLines();
                 return std::any_of(cLines.begin(), cLines.end(),
                                    [&](const QString& in_cLine) { return in_cLine.startsWith(in_cStart, Qt::CaseInsensitive); });
             }, TestSupport::scaledTime(5000)),
             qPrintable(in_cStart + QStringLiteral(" not in:\n") + memoryLines().join(QLatin1Char('\n'))));
}

// Every view at a stop of core 0 in app_step against the simulator: its program counter, and app_count, the
// rounds done, from which the program gives m (round + 1), twice (2m) and app_last (2 * rounds + 1).
void TestWholePath::checkViews(int in_nLine)
{
    const QString cPc = QString::number(programCounter("cpu0"), 16).toUpper().rightJustified(8, QLatin1Char('0'));
    WAIT_FOR_ROWS("Docks.Register", QStringList{QStringLiteral("pc|0x") + cPc + QLatin1Char('|')});
    // After a step the program counter moved and is drawn as changed; at the breakpoint it is where it stopped
    // the round before.
    if (in_nLine != g_nStepLine)
        QVERIFY2(QTest::qWaitFor([] { return redRows(view("Docks.Register")).contains(QStringLiteral("pc")); }, TestSupport::scaledTime(5000)),
                 qPrintable(redRows(view("Docks.Register")).join(QLatin1Char(' '))));
    quint64 nAddress = 0;
    const QString cBytes = globalBytes(QStringLiteral("app_count"), &nAddress);
    const int nRounds = QByteArray::fromHex(cBytes.toLatin1()).at(0);
    QVERIFY2(nRounds > 0, qPrintable(cBytes));
    const QString cLast = QString::number(2 * nRounds + 1);
    QStringList cLocals{QStringLiteral("m|%1|").arg(nRounds + 1)};
    if (in_nLine == 11)
        cLocals << QStringLiteral("twice|%1|").arg(2 * (nRounds + 1));
    WAIT_FOR_ROWS("Docks.Variables", cLocals);
    WAIT_FOR_ROWS("Docks.Globals", (QStringList{QStringLiteral("app_count|%1|").arg(nRounds), "app_last|" + cLast + '|'}));
    WAIT_FOR_ROWS("Docks.Watch", QStringList{"app_last|" + cLast + '|'});
    WAIT_FOR_ROWS("Docks.Stack", (QStringList{QStringLiteral("0x%1!app_step(int m = 0x%2)!App.c[%3]")
                                                  .arg(programCounter("cpu0"), 8, 16, QLatin1Char('0'))
                                                  .arg(nRounds + 1, 8, 16, QLatin1Char('0'))
                                                  .arg(in_nLine),
                                              QStringLiteral("0x0000003c!app_round(int n = 0x%1)!App.c[16]")
                                                  .arg(nRounds, 8, 16, QLatin1Char('0')),
                                              "0x00000008!main(...)!App.c[28]"}));
    QCOMPARE(shownRows(view("Docks.Stack")).size(), 3);
    WAIT_FOR_ROWS("Docks.Cores", (QStringList{"cpu0|Paused|", engine()->coreState("cpu1") == Morvanth::Debugger::Running
                                                                  ? "cpu1|Running|" : "cpu1|Sleeping|"}));
    auto* pBreakpoint = manager()->breakpointHandler()->at(0);
    QCOMPARE(pBreakpoint->state(), int(Morvanth::Debugger::Breakpoint::State::Enabled));
    WAIT_FOR_ROWS("Docks.Break", QStringList{"app_step!App.c[10]"});
    WAIT_FOR_ROWS("Docks.SymbolFiles", QStringList{"App_cpu0|" + m_cWorkspace + "/App/Debug/App_cpu0.elf|Active|cpu0"});
    // The memory pane at the global's address shows the simulator's bytes.
    raise("Docks.Memory");
    auto* pPane = view("Docks.Memory")->findChild<Morvanth::Debugger::MemoryWidget*>();
    QVERIFY(pPane);
    pPane->setAddress(nAddress, 1);
    // Its first word, little-endian.
    QString cWord;
    for (const QString& cByte : cBytes.split(QLatin1Char(' ')))
        cWord.prepend(cByte);
    waitForMemoryLine(QStringLiteral("0x%1|%2 ").arg(nAddress, 8, 16, QLatin1Char('0')).arg(cWord));
    // The console answers.
    raise("Docks.Commands.Commands");
    auto* pConsole = view("Docks.Commands.Commands");
    auto* pInput = pConsole->findChild<Morvanth::Widgets::LineEdit*>();
    auto* pTrace = pConsole->findChild<QTextEdit*>(QStringLiteral("textEdit_trace"));
    QVERIFY(pInput && pTrace);
    // A line sent before the tool runs is lost: wait for its greeting.
    QVERIFY2(QTest::qWaitFor([pTrace] { return pTrace->toPlainText().contains(QStringLiteral("Simulated kit console")); },
                             TestSupport::scaledTime(10000)),
             qPrintable(pTrace->toPlainText().right(300)));
    // One more "2" (standard output and error interleave: the answer may come before the greeting).
    const auto twos = [pTrace] { return pTrace->toPlainText().count(QLatin1Char('2')); };
    const int nBefore = twos();
    // Pasted, as a line (a typed one may ask for completions, whose replies can hold an answer back).
    QApplication::clipboard()->setText(QStringLiteral("1+1\n"));
    pInput->onPaste(false);
    QVERIFY2(QTest::qWaitFor([&] { return twos() > nBefore; }, TestSupport::scaledTime(10000)),
             qPrintable(pTrace->toPlainText().right(300)));
    for (const char* pPrefix : {"Docks.Variables", "Docks.Globals", "Docks.Watch"}) {
        raise(pPrefix);
        saveShot(QStringLiteral("stop-line%1-%2").arg(in_nLine).arg(QLatin1String(pPrefix + 6)));
    }
}

// app_last on line 30, under the cursor, added to the Watch view from the editor's menu.
void TestWholePath::watchFromEditor()
{
    auto* pEditor = qobject_cast<TextEditor::BaseTextEditor*>(Core::EditorManager::openEditor(source()));
    QVERIFY(pEditor);
    const QTextBlock cLine = pEditor->editorWidget()->document()->findBlockByNumber(29);
    const int nColumn = cLine.text().indexOf(QLatin1String("app_last"));
    QVERIFY(nColumn >= 0);
    QTextCursor cCursor(cLine);
    cCursor.setPosition(cLine.position() + nColumn + 2);
    QTextCursor cAway(cLine);
    // The command follows the cursor; on a busy machine the stop's variables may come after it was placed,
    // so the cursor is placed again, as a user would, until the command is offered.
    QTRY_VERIFY([&] {
        pEditor->editorWidget()->setTextCursor(cAway);
        pEditor->editorWidget()->setTextCursor(cCursor);
        return command("Debugger.Source.Watch")->isEnabled();
    }());
    command("Debugger.Source.Watch")->trigger();
    QCOMPARE(engine()->variableManager()->watches(), QStringList{QStringLiteral("app_last")});
}

// Window > Views > Disassembler at a stop of core 0: a view of the core with the location marked.
void TestWholePath::disassemblerAtTheStop()
{
    const int nWidth = m_pWindow->width();
    const int nRegisters = view("Docks.Register")->width();
    command("Debugger.Disassembler.Editor")->trigger();
    auto* pView = qobject_cast<Morvanth::Vrn::Editors::DisassemblerView*>(Core::EditorManager::currentEditor());
    QVERIFY(pView);
    QCOMPARE(pView->coreName(), std::string("cpu0"));
    QVERIFY(pView->lines().bound(programCounter("cpu0")));
    QTRY_VERIFY(pView->locationMark());
    // The editor's tool bar (a symbol file's path in the region chooser) asks for no more than half the window,
    // which leaves the docks beside the editor area their size.
    QTRY_VERIFY(pView->mappedRegions()->isVisible());
    QVERIFY2(pView->widget()->minimumSizeHint().width() <= nWidth / 2,
             qPrintable(QString::number(pView->widget()->minimumSizeHint().width())));
    QTRY_COMPARE(m_pWindow->width(), nWidth);
    QVERIFY(view("Docks.Register")->width() >= nRegisters);
    saveShot(QStringLiteral("disassembler"));
}

// Detach with disassembler views open closes them; the IDE goes on without the session.
void TestWholePath::stopWithADisassembler()
{
    QVERIFY(qobject_cast<Morvanth::Vrn::Editors::DisassemblerView*>(Core::EditorManager::currentEditor()));
    command("Debugger.Stop")->trigger();
    QVERIFY(QTest::qWaitFor([] { return !engine()->isDeviceConnected(); }, TestSupport::scaledTime(5000)));
    QVERIFY(Core::ICore::mainWindow());
    QVERIFY(!manager()->disassemblerAgent()->findView(Morvanth::Vrn::Editors::DisassemblerAgent::Opened, "cpu0"));
    QTRY_VERIFY(command("Debugger.Start.Active")->isEnabled());
    saveShot(QStringLiteral("detached"));
}

// The current editor is a disassembler view of core 0 that marks the address as the location.
Morvanth::Vrn::Editors::DisassemblerView* TestWholePath::shownDisassembler(quint64 in_nAddress)
{
    auto* pView = qobject_cast<Morvanth::Vrn::Editors::DisassemblerView*>(Core::EditorManager::currentEditor());
    if (!pView || pView->coreName() != "cpu0" || !pView->locationMark()
        || pView->locationMark()->lineNumber() != pView->lines().indexOf(in_nAddress, false) + 1)
        return nullptr;
    return pView;
}

// With every editor closed, F5 stops core 0 at an address breakpoint on line 11: the disassembler shows it.
void TestWholePath::disassemblerAtAnAddressBreakpoint()
{
    Core::EditorManager::closeAllEditors(false);
    const quint64 nAddress = lineAddress(11);
    Morvanth::Debugger::AddressBreakpoint cBreakpoint("cpu0", engine()->breakpointIcons());
    cBreakpoint.setAddress(nAddress);
    QVERIFY(manager()->breakpointHandler()->addBreakpoint(&cBreakpoint, true));
    // The breakpoint goes again whatever the stage's outcome: the later stages and the restart count the rest.
    const auto removeHeld = [nAddress] {
        using Morvanth::Debugger::Breakpoint;
        Breakpoint* pHeld = manager()->breakpointHandler()->findAddressBreakpoint(
            "cpu0", nAddress, Breakpoint::Kind::Address, Breakpoint::ResourceType::Program);
        if (pHeld)
            manager()->breakpointHandler()->removeBreakpoint(pHeld);
        return pHeld != nullptr;
    };
    const auto cGuard = qScopeGuard(removeHeld);
    runToStop("Debugger.Continue", 11);
    QTRY_VERIFY(shownDisassembler(nAddress));
    saveShot(QStringLiteral("address-breakpoint"));
    QVERIFY(removeHeld());
}

// F5 from there: at the next stop, on a line with a source breakpoint, the current view follows the location.
// (That the mark leaves while the core runs is checked where the run lasts: this round is too short for the
// engine to report it.)
void TestWholePath::continueFollowsInTheView()
{
    auto* pView = qobject_cast<Morvanth::Vrn::Editors::DisassemblerView*>(Core::EditorManager::currentEditor());
    QVERIFY(pView);
    continueToBreakpoint();
    QTRY_VERIFY(shownDisassembler(lineAddress(g_nStepLine)) == pView);
}

long TestWholePath::disassemblyCalls() const
{
    using Count = long (*)(const char*);
    const Count pCount = TestSupport::loadedFunction<Count>(m_cFolder.filePath(QStringLiteral("kit/lib/libsimcd.so")),
                                                            "sim_call_count");
    return pCount ? pCount("cd_disassemble_forward") : -1;
}

// Debug > Refresh Views fetches the disassembly again.
void TestWholePath::refreshViewsFetchesAgain()
{
    const long nBefore = disassemblyCalls();
    QVERIFY(nBefore > 0);
    command("Debugger.Views.Refresh")->trigger();
    QTRY_VERIFY(disassemblyCalls() > nBefore);
    QTRY_VERIFY(shownDisassembler(lineAddress(g_nStepLine)));
}

// Set Program Location to an address without a source line, with every editor closed: the disassembler shows it.
void TestWholePath::disassemblerAtAnAddressWithoutALine()
{
    Core::EditorManager::closeAllEditors(false);
    const quint64 nAddress = 0x84;
    const void* pAddress = engine()->createProgramAddress("cpu0", nAddress);
    std::string cFile;
    uint32_t nLine = uint32_t(-1);
    QVERIFY(!engine()->symbolManager()->sourceLocation("cpu0", pAddress, cFile, nLine));
    engine()->freeAddress("cpu0", &pAddress);
    engine()->setProgramLocation("cpu0", nAddress);
    QTRY_VERIFY(shownDisassembler(nAddress));
    saveShot(QStringLiteral("address-without-a-line"));
}

// A stage of the path; the path ends at the first that failed.
#define STAGE(call)                                                                                               \
    call;                                                                                                         \
    if (QTest::currentTestFailed())                                                                               \
    return

// The user's own addition to the program: a global struct, declared after everything so that no line moves.
void TestWholePath::addStructToTheProgram()
{
    QFile cSource(source());
    QVERIFY(cSource.open(QIODevice::Append));
    cSource.write("\nstruct app_pair { int first; int second; } app_pair = { 3, 4 };\n");
    cSource.close();
    QFile cAssembly(m_cWorkspace + QStringLiteral("/App/App_cpu0.asm"));
    QVERIFY(cAssembly.open(QIODevice::Append));
    cAssembly.write("\n        .data\n        .align 4\napp_pair:\n        .word 3, 4\n"
                    "        .type struct, \"struct app_pair\", first:int, second:int\n"
                    "        .variable global, app_pair, struct app_pair, addr(app_pair)\n");
}

quint64 TestWholePath::registerValue(uint32_t in_nIndex) const
{
    Morvanth::Device::CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    void* pData = nullptr;
    const char* pText = nullptr;
    quint64 nValue = ~quint64(0);
    if (!engine()->getCoreDebug("cpu0", &pApi, &pHandle) || pApi->cd_read_register_set(pHandle, &in_nIndex, &pData, 1) != 0)
        return nValue;
    if (pApi->cd_variable_data_to_string(5, pData, &pText) == 0) {
        nValue = QByteArray(pText).toULongLong(nullptr, 16);
        pApi->cd_free_string(pText);
    }
    pApi->cd_free_variable_data(pData);
    return nValue;
}

// The row of the names in the path ("/a/b": b under a), by the texts the view shows.
QTreeWidgetItem* TestWholePath::rowAt(Morvanth::Debugger::CoreTreeValues* in_pView, const QString& in_cPath)
{
    QTreeWidgetItem* pRow = in_pView->tree()->invisibleRootItem();
    for (const QString& cName : in_cPath.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem* pFound = nullptr;
        for (int i = 0; pRow && i < pRow->childCount() && !pFound; ++i)
            if (pRow->child(i)->text(0) == cName)
                pFound = pRow->child(i);
        pRow = pFound;
    }
    return pRow;
}

void TestWholePath::editValue(const char* in_pPrefix, const QString& in_cPath, const QString& in_cText)
{
    raise(in_pPrefix);
    auto* pView = qobject_cast<Morvanth::Debugger::CoreTreeValues*>(view(in_pPrefix));
    QVERIFY(pView);
    QTreeWidgetItem* pItem = nullptr;
    QVERIFY2(QTest::qWaitFor([&] { return (pItem = rowAt(pView, in_cPath)) != nullptr; }, TestSupport::scaledTime(5000)),
             qPrintable(in_cPath + QStringLiteral(" not in: ") + shownRows(pView).join(QLatin1String(" / "))));
    QVERIFY(pView->beginEdit(pItem));
    auto* pEditor = pView->tree()->viewport()->findChild<QLineEdit*>();
    QVERIFY(pEditor);
    pEditor->setText(in_cText);
    QTest::keyClick(pEditor, Qt::Key_Enter);
    QTRY_VERIFY(!pView->editItem());
}

// Writes while core 0 is stopped at the breakpoint, m in r1: a global and a struct member in Globals, a register
// in Registers, a global from the console. Each view that shows the written place shows what the simulator holds
// once the views were updated, without a stop, also when it was behind another view then.
void TestWholePath::writesSeenEverywhere()
{
    // The senders of the views' low-priority updates, the second pass after a write.
    QStringList cUpdates;
    int nUpdates = 0;
    QObject cScope;
    connect(engine(), &DebugEngine::updateAllData, &cScope, [&](QObject* in_pSender, bool in_bHighPriority, bool) {
        if (!in_bHighPriority)
            cUpdates << QLatin1String(in_pSender ? in_pSender->metaObject()->className() : "");
        nUpdates = cUpdates.size();
    });
    const auto updated = [&](int in_nBefore) { return QTest::qWaitFor([&] { return nUpdates > in_nBefore; }, TestSupport::scaledTime(5000)); };
    // The update asked for by the writer.
    const auto updatedBy = [&](const char* in_pWriter, int in_nBefore) {
        return QTest::qWaitFor([&] { return cUpdates.mid(in_nBefore).contains(QLatin1String(in_pWriter)); }, TestSupport::scaledTime(5000));
    };
    quint64 nAddress = 0;
    const int nRounds = QByteArray::fromHex(globalBytes(QStringLiteral("app_count"), &nAddress).toLatin1()).at(0);
    WAIT_FOR_ROWS("Docks.Stack", QStringList{QStringLiteral("0x%1!app_step(int m = 0x%2)!App.c[%3]")
                                                 .arg(lineAddress(g_nStepLine), 8, 16, QLatin1Char('0'))
                                                 .arg(nRounds + 1, 8, 16, QLatin1Char('0'))
                                                 .arg(g_nStepLine)});
    const QString cLine = QStringLiteral("0x%1|").arg(nAddress, 8, 16, QLatin1Char('0'));
    raise("Docks.Memory");
    waitForMemoryLine(cLine);
    int nBefore = nUpdates;
    STAGE(editValue("Docks.Globals", QStringLiteral("/global/app_count"), QStringLiteral("0x1234")));
    QCOMPARE(globalBytes(QStringLiteral("app_count"), &nAddress), QStringLiteral("34 12 00 00"));
    QVERIFY(updated(nBefore));
    raise("Docks.Memory");
    STAGE(waitForMemoryLine(cLine + QStringLiteral("00001234 ")));
    // A member edited in the expanded struct; the struct's row, collapsed again, shows it: its value is its
    // bytes as one number.
    auto* pGlobals = qobject_cast<Morvanth::Debugger::CoreTreeValues*>(view("Docks.Globals"));
    QTreeWidgetItem* pPair = rowAt(pGlobals, QStringLiteral("/global/app_pair"));
    QVERIFY(pPair);
    const QString cPairBefore = pPair->text(1);
    pPair->setExpanded(true);
    nBefore = nUpdates;
    STAGE(editValue("Docks.Globals", QStringLiteral("/global/app_pair/second"), QStringLiteral("77")));
    quint64 nPair = 0;
    QCOMPARE(globalBytes(QStringLiteral("app_pair"), &nPair, 8), QStringLiteral("03 00 00 00 4d 00 00 00"));
    QVERIFY(updated(nBefore));
    pPair->setExpanded(false);
    QVERIFY2(QTest::qWaitFor([&] { return pPair->text(1).compare(QStringLiteral("0x0000004d00000003"), Qt::CaseInsensitive) == 0; },
                             2000),
             qPrintable(cPairBefore + QStringLiteral(" -> ") + pPair->text(1)));
    // r1 holds m: the register's row is what the simulator holds, the Variables and Stack views show it (each
    // brought to the front before, so that no refresh is left for it to do).
    WAIT_FOR_ROWS("Docks.Variables", QStringList{QStringLiteral("m|")});
    WAIT_FOR_ROWS("Docks.Stack", QStringList{QStringLiteral("0x")});
    STAGE(editValue("Docks.Register", QStringLiteral("/r1"), QStringLiteral("0x2a")));
    QCOMPARE(registerValue(1), quint64(0x2a));
    WAIT_FOR_ROWS("Docks.Register", QStringList{QStringLiteral("r1|0x0000002A|")});
    WAIT_FOR_ROWS("Docks.Variables", QStringList{QStringLiteral("m|42|")});
    WAIT_FOR_ROWS("Docks.Stack", QStringList{QStringLiteral("0x%1!app_step(int m = 0x0000002a)!App.c[%2]")
                                                 .arg(lineAddress(g_nStepLine), 8, 16, QLatin1Char('0'))
                                                 .arg(g_nStepLine)});
    // app_last, the word after app_count, written from the console.
    raise("Docks.Commands.Commands");
    auto* pConsole = view("Docks.Commands.Commands");
    auto* pInput = pConsole->findChild<Morvanth::Widgets::LineEdit*>();
    auto* pTrace = pConsole->findChild<QTextEdit*>(QStringLiteral("textEdit_trace"));
    QVERIFY(pInput && pTrace);
    const int nWritten = pTrace->toPlainText().count(QStringLiteral("written"));
    nBefore = nUpdates;
    QApplication::clipboard()->setText(QStringLiteral("poke(0x%1, 99)\n").arg(nAddress + 4, 0, 16));
    pInput->onPaste(false);
    QVERIFY2(QTest::qWaitFor([&] { return pTrace->toPlainText().count(QStringLiteral("written")) > nWritten; }, TestSupport::scaledTime(10000)),
             qPrintable(pTrace->toPlainText().right(600)));
    quint64 nLast = 0;
    QCOMPARE(globalBytes(QStringLiteral("app_last"), &nLast), QStringLiteral("63 00 00 00"));
    QCOMPARE(nLast, nAddress + 4);
    QVERIFY2(updatedBy("Morvanth::Debugger::CoreCommands", nBefore), qPrintable(cUpdates.mid(nBefore).join(QLatin1Char(' '))));
    WAIT_FOR_ROWS("Docks.Globals", QStringList{QStringLiteral("app_last|99|")});
    raise("Docks.Memory");
    STAGE(waitForMemoryLine(cLine + QStringLiteral("00001234 00000063")));
    QCOMPARE(programCounter("cpu0"), lineAddress(g_nStepLine));
}

void TestWholePath::fromTemplateToVariables()
{
    STAGE(newWorkspace());
    STAGE(addStructToTheProgram());
    // No question comes on the way.
    TestSupport::DialogAnswerer cNoDialogs;
    STAGE(buildAndDeploy());
    STAGE(breakpointFromEditor());
    STAGE(startDebugging());
    // One more round: the globals hold the results of the round before.
    STAGE(continueToBreakpoint());
    STAGE(watchFromEditor());
    STAGE(checkViews(g_nStepLine));
    STAGE(step("Debugger.Step.Over", 11));
    STAGE(checkViews(11));
    STAGE(step("Debugger.Step.In", 12));
    STAGE(step("Debugger.Step.Out", 17));
    WAIT_FOR_ROWS("Docks.Stack", (QStringList{"0x00000040!app_round(int n = "}));
    // F5 runs core 0 into the breakpoint of the next rounds; Detach ends the session.
    STAGE(continueToBreakpoint());
    STAGE(valuesAtTheStopsFirstUpdate());
    STAGE(writesSeenEverywhere());
    STAGE(disassemblerAtTheStop());
    STAGE(stopWithADisassembler());
    // Started again: the disassembler at the stops of the new session, then Detach.
    STAGE(startDebugging());
    STAGE(disassemblerAtAnAddressBreakpoint());
    STAGE(continueFollowsInTheView());
    STAGE(refreshViewsFetchesAgain());
    STAGE(disassemblerAtAnAddressWithoutALine());
    manager()->handleDetach();
    QVERIFY(!engine()->isDeviceConnected());
    QVERIFY(!manager()->disassemblerAgent()->findView(Morvanth::Vrn::Editors::DisassemblerAgent::Opened, "cpu0"));
}

// The IDE shuts down; this program, started again as the IDE on the same configuration, reopens the
// workspace and finds the breakpoint and the watch.
void TestWholePath::restartedIdeHasThemBack()
{
    QVERIFY(!m_cWorkspace.isEmpty());
    PluginManager::shutdown();
    m_pWindow.reset();
    QProcess cSecond;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QLatin1String(g_cSecondLife), m_cWorkspace);
    cSecond.setProcessEnvironment(cEnvironment);
    cSecond.setProcessChannelMode(QProcess::MergedChannels);
    cSecond.start(QCoreApplication::applicationFilePath(), QStringList());
    QVERIFY(cSecond.waitForFinished(TestSupport::scaledTime(60000)));
    const QByteArray cOutput = cSecond.readAll();
    QVERIFY2(cSecond.exitStatus() == QProcess::NormalExit && cSecond.exitCode() == 0, cOutput.constData());
}

// The second life of the IDE.
class TestRestarted : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { m_pWindow = IdeUnderTest::startIde(QSize(1280, 900)); }
    void cleanupTestCase()
    {
        PluginManager::shutdown();
        m_pWindow.reset();
    }
    void breakpointAndWatchAreBack();

private:
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
};

void TestRestarted::breakpointAndWatchAreBack()
{
    const QString cWorkspace = qEnvironmentVariable(g_cSecondLife);
    QVERIFY(QTest::qWaitFor([] { return ProjectExplorer::SessionManager::startupProject(); }, TestSupport::scaledTime(10000)));
    QCOMPARE(ProjectExplorer::SessionManager::startupProject()->displayName(), QStringLiteral("App"));
    auto* pBreakpoints = DebugManager::instance()->breakpointHandler();
    QCOMPARE(pBreakpoints->size(), 1);
    auto* pBreakpoint = qobject_cast<Morvanth::Debugger::SourceBreakpoint*>(pBreakpoints->at(0));
    QVERIFY(pBreakpoint);
    QCOMPARE(QFileInfo(QString::fromStdString(pBreakpoint->fileName())).canonicalFilePath(),
             QFileInfo(cWorkspace + QStringLiteral("/App/App.c")).canonicalFilePath());
    QCOMPARE(pBreakpoint->lineNumber(true), g_nStepLine);
    QCOMPARE(DebugManager::instance()->debugEngine()->variableManager()->watches(), QStringList{QStringLiteral("app_last")});
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Both lives share the configuration folder and the registry of the first.
    std::unique_ptr<QTemporaryDir> pSandbox;
    if (qEnvironmentVariableIsEmpty(g_cSecondLife)) {
        pSandbox = std::make_unique<QTemporaryDir>();
        qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(pSandbox->filePath(QStringLiteral("config"))));
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(pSandbox->filePath(QStringLiteral("registry.json"))));
    }
    QStandardPaths::setTestModeEnabled(true);
    QApplication cApplication(argc, argv);
    if (!pSandbox) {
        TestRestarted cTest;
        return QTest::qExec(&cTest, argc, argv);
    }
    TestWholePath cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_wholepath.moc"
