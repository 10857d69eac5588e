/*
 * setUp builds the whole environment in one go and gives up at the first step that fails; the rest
 * builds on what it stored. Tests then connect through the engine, steer and question the kit's
 * libraries by calling their exports directly, and read what the engine did from the text log,
 * which logSignals fills and logOf and waitFor search. The fixture's session and the engine's
 * connection are separate, so one can be closed while the other stays. makeEngine swaps in a fresh
 * engine on the same environment.
 */
#pragma once

// The debug engine on a copy of the demo kit: a private kit folder (its own boards, so board state is
// the test's), a sandbox registry, the kit model configured with it, the breakpoint list and the engine.
// A session of its own keeps the kit's libraries loaded, so their test-only exports stay reachable and
// what they count outlives the engine's connection. Every signal of the engine is logged as a line.

#include "TestSupport.h"

#include "common/FileFunctions.h"
#include "config/Configurations.h"
#include "debugger/engine/DebugEngine.h"
#include "device/KitSessions.h"
#include "vrn/debugger/BreakpointHandler.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <string>

namespace TestSupport {

class EngineFixture
{
public:
    using DebugEngine = Morvanth::Debugger::DebugEngine;
    // The kit model, the fixture's session and the engine are all given this same string.
    static constexpr const char* compatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

    // in_cDemoKit: the built demo kit; in_cDeployTool: simdeploy, to put the demo onto every core;
    // in_cPrepare changes the copied kit folder before the kit model reads it.
    bool setUp(const QString& in_cDemoKit, const QString& in_cDeployTool = QString(),
               const std::function<bool(const QString&)>& in_cPrepare = {})
    {
        // QTemporaryDir is invalid when its folder could not be created, and the paths below all
        // lie in it.
        if (!m_cSandbox.isValid())
            return false;
        kitFolder = m_cSandbox.filePath(QStringLiteral("kit"));
        // A result of 0 counts as failure too, so a copy that yields nothing stops here and not
        // later at addKit.
        if (Morvanth::Common::File::copyDirectory(in_cDemoKit.toStdString(), kitFolder.toStdString(), true, {},
                                                  nullptr, nullptr)
            <= 0)
            return false;
        if (in_cPrepare && !in_cPrepare(kitFolder))
            return false;
        // Stored before the deploy calls below, which read it, and kept for later calls from a
        // test.
        m_cDeployTool = in_cDeployTool;
        // Set before the kit model is configured and before the deploy tool and the session start,
        // so whichever of them reads the environment finds the sandbox registry and no board
        // setting inherited from the caller's shell.
        qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
        qunsetenv("ZELK_SIM_BOARDS");
        auto* pKits = Morvanth::Config::Configurations::instance();
        pKits->configure(m_cSandbox.filePath(QStringLiteral("db.xml")).toStdString(), compatibility, false);
        const auto* pKit = pKits->addKit(kitFolder.toStdString());
        if (!pKit)
            return false;
        kitUri = pKit->info.uri;
        // The dual board takes one run per core. Without a tool the boards stay as the kit copy
        // brought them.
        if (!in_cDeployTool.isEmpty())
            for (const char* pUri : {"device://sim/solo", "device://sim/dual/cpu0", "device://sim/dual/cpu1"})
                if (!deploy(pUri))
                    return false;
        // ds_open reports failure as -1, the two getters by a non-zero result. When a getter
        // fails, the session stays open and the destructor closes it.
        m_nSession = ds_open(nullptr, kitFolder.toUtf8().constData(), compatibility, 0, "kit://plugins/debug/system");
        if (m_nSession == -1 || ds_get_device_control(m_nSession, "kit://plugins/debug/system/device", &deviceControl)
            || ds_get_core_debug(m_nSession, "kit://plugins/debug/system/cpu0", &coreDebug))
            return false;
        makeEngine();
        return true;
    }

    // The engine goes first, while the fixture's session still keeps the libraries loaded and the
    // breakpoint list still exists. The kit model is released last. The sandbox folder outlives
    // all three steps, since members are destroyed only after this body.
    ~EngineFixture()
    {
        engine.reset();
        closeSession();
        Morvanth::Config::Configurations::release();
    }

    // Can be called again in the middle of a test. The old engine is destroyed before its
    // breakpoint list is replaced, because it was given a plain pointer to that list. The new
    // engine starts with a new list, the log keeps its earlier lines, and pointers a test took to
    // the old engine or list are dead afterwards. Logging starts last, so a signal emitted
    // directly from connectDeviceEvents leaves no line.
    void makeEngine()
    {
        engine.reset();
        breakpoints = std::make_unique<Morvanth::Vrn::Debugger::BreakpointHandler>();
        engine = std::make_unique<DebugEngine>(nullptr, compatibility, breakpoints.get(), &icons);
        engine->connectDeviceEvents();
        logSignals();
    }

    // Puts the demo program onto a core's flash.
    bool deploy(const char* in_pUri) const
    {
        // Exit code 0 of the tool is success. The tool's path is the one given to setUp.
        return runTool(m_cDeployTool, {QStringLiteral("--boards"), boards(), kitFolder + QStringLiteral("/demo/demo.elf"),
                                       QLatin1String(in_pUri)})
               == 0;
    }

    // Lets the kit's libraries go with the engine's last session.
    void closeSession()
    {
        // The check and the reset to -1 turn a second call into a no-op; the destructor calls this
        // again after a test has.
        if (m_nSession != -1)
            ds_close(m_nSession);
        m_nSession = -1;
    }

    QString boards() const { return kitFolder + QStringLiteral("/boards"); }
    QString deviceLibrary() const { return kitFolder + QStringLiteral("/lib/libsimdc.so"); }
    QString coreLibrary() const { return kitFolder + QStringLiteral("/lib/libsimcd.so"); }

    // A test-only export of the kit's device-control (core-debug) library.
    template <typename F>
    F dc(const char* in_pName) const
    {
        // F must match the export's real signature: the lookup is by name, so the compiler cannot
        // notice a mismatch.
        return loadedFunction<F>(deviceLibrary(), in_pName);
    }
    template <typename F>
    F cd(const char* in_pName) const
    {
        return loadedFunction<F>(coreLibrary(), in_pName);
    }
    // -1 when the export is not found, so a test that expects 0 fails instead of passing on a
    // library that is gone.
    long outstanding(bool in_bCoreDebug, const char* in_pKind) const
    {
        using Count = long (*)(const char*);
        const Count pCount = in_bCoreDebug ? cd<Count>("sim_outstanding") : dc<Count>("sim_outstanding");
        return pCount ? pCount(in_pKind) : -1;
    }
    // How often the core-debug library's function was called; -1 without the library.
    long calls(const char* in_pFunction) const
    {
        using Count = long (*)(const char*);
        const Count pCount = cd<Count>("sim_call_count");
        return pCount ? pCount(in_pFunction) : -1;
    }
    // A missing export fails the test, but QVERIFY returns only from this function, so the caller
    // runs on unless it checks for the failure itself.
    void inject(bool in_bCoreDebug, const char* in_pFunction, int in_nCode, int in_nCount = 1) const
    {
        using Inject = int (*)(const char*, int, int);
        const Inject pInject = in_bCoreDebug ? cd<Inject>("sim_inject") : dc<Inject>("sim_inject");
        QVERIFY(pInject);
        pInject(in_pFunction, in_nCode, in_nCount);
    }
    // Covers both libraries and skips one whose export is not found, so it can also run in a
    // cleanup after the session has closed.
    void clearFaults() const
    {
        using Clear = void (*)();
        for (const Clear pClear : {cd<Clear>("sim_clear_faults"), dc<Clear>("sim_clear_faults")})
            if (pClear)
                pClear();
    }

    bool connect(const std::string& in_cDevice, uint32_t in_nOptions = 0, bool in_bAttach = false,
                 const Morvanth::Debugger::ELFlist& in_cFiles = {})
    {
        return engine->connectDevice(nullptr, false, kitUri, in_cDevice, std::string(), in_cFiles, in_nOptions,
                                     in_bAttach);
    }

    // The dual board with the demo program on both cores and their symbols loaded, through a manager's engine.
    bool connectDemoDual(DebugEngine* in_pEngine, uint32_t in_nOptions = 0) const
    {
        // Both cores get the same ELF file. The chain below stops at the first failure: without a
        // connection no symbols are loaded, and cpu1 is not tried after cpu0 has failed.
        const std::string cElf = (kitFolder + QStringLiteral("/demo/demo.elf")).toStdString();
        return in_pEngine->connectDevice(nullptr, false, kitUri, "device://sim/dual", std::string(),
                                         {Morvanth::Debugger::ELF{"cpu0", cElf}, Morvanth::Debugger::ELF{"cpu1", cElf}},
                                         in_nOptions, false)
            && in_pEngine->loadSymbols("cpu0") && in_pEngine->loadSymbols("cpu1");
    }

    // Runs an attached core through the library and waits until the engine knows it runs.
    static bool runCore(DebugEngine* in_pEngine, const std::string& in_cCore)
    {
        Morvanth::Device::CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        // The engine did not start the core itself, so isCoreRunning turns true only once it has
        // noticed the change; qWaitFor keeps the event loop going meanwhile, for up to a scaled 5
        // s. pApi is used only after getCoreDebug has succeeded.
        return in_pEngine->getCoreDebug(in_cCore, &pApi, &pHandle) && pApi->cd_run(pHandle) == 0
            && QTest::qWaitFor([&] { return in_pEngine->isCoreRunning(in_cCore); }, scaledTime(5000));
    }

    // Lines of the log that start with one of the names, in order.
    QStringList logOf(const QStringList& in_cNames) const
    {
        QStringList cLines;
        // The added bracket makes a name match as a whole: showSourceFile does not pick up
        // showSourceFileByAddress(cpu0,0x100,true).
        for (const QString& cLine : log)
            for (const QString& cName : in_cNames)
                if (cLine.startsWith(cName + QLatin1Char('(')))
                    cLines << cLine;
        return cLines;
    }
    // Compares the whole line, arguments included. A line logged earlier satisfies it at once, so
    // clear the log first to wait for a new one.
    bool waitFor(const QString& in_cLine, int in_nMs = 5000)
    {
        return QTest::qWaitFor([&] { return log.contains(in_cLine); }, scaledTime(in_nMs));
    }

    QString kitFolder;
    std::string kitUri;
    Morvanth::Vrn::Debugger::BreakpointIcons icons;
    // Declared before the engine, which is given a plain pointer to it, so that it is destroyed
    // after the engine.
    std::unique_ptr<Morvanth::Vrn::Debugger::BreakpointHandler> breakpoints;
    std::unique_ptr<DebugEngine> engine;
    // This and coreDebug come from the fixture's own session, not the engine's, and are null until
    // setUp has fetched them.
    Morvanth::Device::DEVICE_CONTROL* deviceControl = nullptr;
    Morvanth::Device::CORE_DEBUG* coreDebug = nullptr;
    // Grows until a test clears it; makeEngine does not.
    QStringList log;

private:
    // The engine is also the context object of each connection, so the connections end with it and
    // a later makeEngine adds no double lines. Tests compare these texts literally, so a changed
    // format breaks them.
    void logSignals()
    {
        DebugEngine* e = engine.get();
        auto line = [this](const QString& in_cText) { log << in_cText; };
        auto b = [](bool in_b) { return in_b ? QStringLiteral("true") : QStringLiteral("false"); };
        QObject::connect(e, &DebugEngine::coreListUpdated, e, [=](const QStringList& in_c) {
            line(QStringLiteral("coreListUpdated(%1)").arg(in_c.join(QLatin1Char(','))));
        });
        // coreState is overloaded, so the connection has to name the form with QString and int.
        QObject::connect(e, QOverload<QString, int>::of(&DebugEngine::coreState), e, [=](const QString& in_c, int in_n) {
            line(QStringLiteral("coreState(%1,%2)").arg(in_c).arg(in_n));
        });
        QObject::connect(e, &DebugEngine::deviceDisconnected, e, [=] { line(QStringLiteral("deviceDisconnected()")); });
        QObject::connect(e, &DebugEngine::kitChanged, e, [=] { line(QStringLiteral("kitChanged()")); });
        QObject::connect(e, &DebugEngine::requestDeviceDisconnect, e,
                         [=] { line(QStringLiteral("requestDeviceDisconnect()")); });
        QObject::connect(e, &DebugEngine::systemInfo, e,
                         [=](const QString& in_c) { line(QStringLiteral("systemInfo(%1)").arg(in_c)); });
        QObject::connect(e, &DebugEngine::setCoreChecking, e,
                         [=](bool in_b) { line(QStringLiteral("setCoreChecking(%1)").arg(b(in_b))); });
        QObject::connect(e, &DebugEngine::setDeviceURI, e,
                         [=](const QString& in_c) { line(QStringLiteral("setDeviceURI(%1)").arg(in_c)); });
        // The signal carries a pointer to an address, so it is turned into a number while the
        // signal is handled. nValue starts at 0, so an address the call leaves unset is logged as
        // 0x0. The hex has no padding: 4096 on cpu0 with true gives setLocation(cpu0,0x1000,true).
        QObject::connect(e, &DebugEngine::setLocation, e, [=](const QString& in_c, const void* in_p, bool in_b) {
            uint64_t nValue = 0;
            uint32_t nSpace = 0;
            e->getAddressValue(in_c.toStdString(), in_p, &nValue, &nSpace);
            line(QStringLiteral("setLocation(%1,0x%2,%3)").arg(in_c).arg(nValue, 0, 16).arg(b(in_b)));
        });
        // The bool is not logged, so the line reads the same for both of its values.
        QObject::connect(e, &DebugEngine::showDisassembler, e, [=](const QString& in_c, const void* in_p, bool) {
            uint64_t nValue = 0;
            uint32_t nSpace = 0;
            e->getAddressValue(in_c.toStdString(), in_p, &nValue, &nSpace);
            line(QStringLiteral("showDisassembler(%1,0x%2)").arg(in_c).arg(nValue, 0, 16));
        });
        // The same conversion for the handlers below, each of which holds a copy of it.
        auto value = [e](const QString& in_c, const void* in_p) {
            uint64_t nValue = 0;
            uint32_t nSpace = 0;
            e->getAddressValue(in_c.toStdString(), in_p, &nValue, &nSpace);
            return QStringLiteral("0x%1").arg(nValue, 0, 16);
        };
        QObject::connect(e, &DebugEngine::showSourceFileByAddress, e, [=](const QString& in_c, const void* in_p, bool in_b) {
            line(QStringLiteral("showSourceFileByAddress(%1,%2,%3)").arg(in_c, value(in_c, in_p), b(in_b)));
        });
        QObject::connect(e, &DebugEngine::showSourceFile, e, [=](const QString& in_c, const QString& in_cFile, int in_n) {
            line(QStringLiteral("showSourceFile(%1,%2,%3)").arg(in_c, in_cFile).arg(in_n));
        });
        QObject::connect(e, &DebugEngine::showMemory, e, [=](const QString& in_c, const void* in_p) {
            line(QStringLiteral("showMemory(%1,%2)").arg(in_c, value(in_c, in_p)));
        });
        QObject::connect(e, &DebugEngine::coreSelect, e,
                         [=](const QString& in_c) { line(QStringLiteral("coreSelect(%1)").arg(in_c)); });
        QObject::connect(e, &DebugEngine::snapshotAllData, e,
                         [=](const QString& in_c) { line(QStringLiteral("snapshotAllData(%1)").arg(in_c)); });
        // The object pointer is left out, as its value would differ from run to run.
        QObject::connect(e, &DebugEngine::updateAllData, e, [=](QObject*, bool in_bFast, bool in_bRefresh) {
            line(QStringLiteral("updateAllData(%1,%2)").arg(b(in_bFast), b(in_bRefresh)));
        });
    }

    // Deletes the kit copy, the registry and db.xml with the fixture.
    QTemporaryDir m_cSandbox;
    QString m_cDeployTool;
    int64_t m_nSession = -1;
};

} // namespace TestSupport
