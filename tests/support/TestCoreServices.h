#pragma once

// The tests' CoreServices: simulated cores attached through a real kit session and its bound core-debug
// tables. It answers what the symbol, breakpoint and variable managers use; any other operation fails the
// running test. To answer a further operation, override it in the "Answered" part below (and keep the
// recording of what it was asked).

#include "debugger/engine/CoreServices.h"
#include "debugger/engine/ErrorReports.h"

#include <QString>

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace TestSupport {

class TestCoreServices : public Morvanth::Debugger::CoreServices
{
public:
    using CORE_DEBUG = Morvanth::Debugger::CORE_DEBUG;
    using CallStack = Morvanth::Debugger::CallStack;

    TestCoreServices();
    // Detaches every core and closes the kit session.
    ~TestCoreServices() override;

    // Opens a kit session on the kit folder (checksums not verified) and takes the kit's identity as the
    // engine's kit URI. False when the session does not open.
    bool openKit(const QString& in_cKitFolder);
    // Binds the core's table ("kit://plugins/debug/system/" + core name), opens and connects a handle to
    // the core URI; the device counts as connected from then on. False when a step fails.
    bool attach(const std::string& in_cCore, const std::string& in_cCoreUri);
    // Closes the core's handle (the library forgets its symbol files).
    void detach(const std::string& in_cCore);
    // A core the device lists without a table or handle (enough for the views' core selectors); the device
    // counts as connected from then on.
    void addListedCore(const std::string& in_cCore, int in_nState);
    void setDeviceConnected(bool in_bConnected);
    // A lost connection open or being reconnected, as isLinkDown answers.
    void setLinkDown(bool in_bDown) { m_bLinkDown = in_bDown; }
    // The core then has no table: getCoreDebug fails for it.
    void setCoreUnavailable(const std::string& in_cCore, bool in_bUnavailable);
    // The frame currentFrame answers, as a frame selection leaves it (no unwind).
    void setCurrentFrame(const std::string& in_cCore, uint32_t in_nFrame);
    void setSymbolManager(Morvanth::Debugger::SymbolManager* in_pManager);
    // Without one, asking for the variable manager is unexpected.
    void setVariableManager(Morvanth::Debugger::VariableManager* in_pManager) { m_pVariables = in_pManager; }
    void setKitURI(const std::string& in_cUri);
    void setDeviceURI(const std::string& in_cUri);
    void setDeviceProperty(const std::string& in_cName, const std::string& in_cValue);
    void setBreakpointManager(Morvanth::Debugger::BreakpointManager* in_pManager);
    void setBreakpointIcons(const Morvanth::Debugger::BreakpointIcons* in_pIcons);
    // A core counts as active in the states Running, Sleeping, Paused, Unavailable and Exception; attached
    // cores start Paused.
    void setCoreState(const std::string& in_cCore, int in_nState);
    // The session's debug core, empty by default.
    void setDebugCore(const std::string& in_cCore);
    CORE_DEBUG* table(const std::string& in_cCore) const;
    void* handle(const std::string& in_cCore) const;

    // What was reported and asked.
    std::vector<std::string> systemInfo; // every line of the message pane: reports and errors
    std::vector<std::string> errorTexts; // the error texts handed back by reportError
    std::vector<std::string> unwound;    // cores whose call stack was to be read again
    std::vector<std::string> unexpected; // operations no answer exists for
    std::vector<std::string> updates;    // cores whose views were asked to update
    // Called after each reportError has been recorded: what a slot of the message pane might do.
    std::function<void()> afterReport;

    // Sessions are answered once answerSessions is set (else they fail the test): connectDevice records its
    // arguments and answers the next of connectResults (true once none is left); on success it takes the kit
    // and device and the device counts as connected. disconnectDevice and setDeviceLost are counted.
    struct Connect
    {
        std::string kit;
        std::string device;
        std::string debugCore;
        Morvanth::Debugger::ELFlist files;
        uint32_t options = 0;
        bool attach = false;
        bool withSettings = false;
    };
    bool answerSessions = false;
    std::deque<bool> connectResults;
    std::vector<Connect> connects;
    int disconnects = 0;
    int devicesLost = 0;
    // Called by disconnectDevice with the settings it is handed: what an engine stores as a session ends.
    std::function<void(Morvanth::Common::File::UserSettings*)> onDisconnect;

    // Answered.
    bool isDeviceConnected() override;
    bool isLinkDown() override { return m_bLinkDown; }
    bool getCoreDebug(const std::string& in_cCore, CORE_DEBUG** out_pApi, void** out_pHandle) override;
    bool isCoreAttached(const std::string& in_cCore) override;
    std::vector<CoreInfo> cores(bool in_bFromKit) override;
    std::string coreURI(const std::string& in_cCore) override;
    std::string kitURI() override;
    int coreState(const std::string& in_cCore) override;
    std::string errorText(CORE_DEBUG* in_pApi, int in_nCode) override;
    void reportSystemInfo(const std::string& in_cMessage) override;
    void reportError(CORE_DEBUG* in_pApi, const std::string& in_cContext, std::string* out_pErrorText) override;
    void unwindCallStack(const std::string& in_cCore, uint32_t in_nDepth) override;
    const CallStack* callStack(const std::string& in_cCore) override;
    uint32_t currentFrame(const std::string& in_cCore) override;
    const void* frameAddress(const std::string& in_cCore, uint32_t in_nFrame) override;
    const void* createProgramAddress(const std::string& in_cCore, uint64_t in_nValue) override;
    const void* createDataAddress(const std::string& in_cCore, uint64_t in_nValue) override;
    bool getAddressValue(const std::string& in_cCore, const void* in_pAddress, uint64_t* out_pValue,
                         uint32_t* out_pSpace) override;
    bool freeAddress(const std::string& in_cCore, const void** io_pAddress) override;
    std::string functionName(const std::string& in_cCore, const void* in_pAddress) override;
    Morvanth::Debugger::SymbolManager* symbolManager() override;
    std::string deviceURI() override;
    const std::string& deviceProperty(const std::string& in_cName) override;
    // Properties count as paths once set so; the names of every property set or asked for, in byte order.
    void setDevicePropertyIsPath(const std::string& in_cName, bool in_bIsPath);
    std::list<std::string> devicePropertyNames() override;
    bool devicePropertyType(const std::string& in_cName) override;
    // The pairs below.
    const std::vector<std::pair<std::string, std::string>>* configurationValues() override;
    std::vector<std::pair<std::string, std::string>> configurationPairs;
    Morvanth::Debugger::BreakpointManager* breakpointManager() override;
    const Morvanth::Debugger::BreakpointIcons* breakpointIcons() override;
    bool isCoreActive(const std::string& in_cCore) override;
    // 2 hex digits per byte of the address space's addresses.
    int addressPadding(const std::string& in_cCore, bool in_bProgram) override;
    // Running or Sleeping.
    bool isCoreRunning(const std::string& in_cCore) override;
    void requestUpdate(QObject* in_pSender, const std::string& in_cCore, bool in_bRefresh) override;
    // '.' and ':' as the engine's.
    QChar memberSeparator() override;
    QChar scopeSeparator() override;

    // Requests of disassembly, memory and source ("kind core 0xvalue/space") and of symbol files.
    std::vector<std::string> requests;
    void requestDisassembler(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow) override;
    void requestMemory(const std::string& in_cCore, const void* in_pAddress) override;
    void requestSourceFileByAddress(const std::string& in_cCore, const void* in_pAddress, bool in_bForce) override;
    void addSymbolFile(const std::string& in_cCore, const std::string& in_cPath) override;
    // A protected kit protects every core not in withSymbols; an empty name asks for the kit.
    bool kitProtected = false;
    std::set<std::string> withSymbols;
    bool isCoreProtected(const std::string& in_cCore) override;
    // The answer of hasSourceFile.
    bool sourceFound = false;
    bool hasSourceFile(const std::string& in_cCore, const void* in_pAddress, bool in_bMustExist) override;

    // Not answered: each fails the test.
    bool loadSymbols(const std::string&) override;
    void disconnectDevice(Morvanth::Common::File::UserSettings*) override;
    uint32_t debuggingOptions() override;
    bool connectDevice(Morvanth::Common::File::UserSettings*, bool, const std::string&, const std::string&,
                       const std::string&, const Morvanth::Debugger::ELFlist&, uint32_t, bool) override;
    std::string debugCore() override;
    void requestFindAllReferences(const std::string&) override;
    bool showCallSiteLocation() override;
    void requestSourceFile(const std::string&, const std::string&, int) override;
    bool hasMemoryMap(const std::string&) override;
    bool hasProgramBreakpoint(const std::string&, const void*) override;
    bool attachOption() override;
    bool trackCores() override;
    bool trackVariablesFully() override;
    bool trackVariablesPartially() override;
    uint32_t callStackDepth() override;
    std::string relativeFilename(const std::string&, const std::string&, uint32_t) override;
    void requestCoreSelect(const std::string&) override;
    void setDeviceLost() override;
    bool selectFrame(const std::string&, uint32_t, bool) override;
    void setShowCallSiteLocation(bool) override;
    void requestSnapshot(const std::string&) override;
    uint32_t raiseCallStackDepth(uint32_t) override;
    void showLocation(const std::string&, bool) override;
    bool requestSelectByName(const std::string&, const std::string&, bool) override;
    Morvanth::Debugger::VariableManager* variableManager() override;

private:
    struct Core
    {
        CoreInfo info;
        bool unavailable = false;
    };

    Core* find(const std::string& in_cCore);
    void recordRequest(const char* in_pKind, const std::string& in_cCore, const void* in_pAddress);
    void fail(const char* in_pOperation);
    void freeCallStack(Core& io_cCore);

    int64_t m_nSession = -1;
    std::string m_cKitURI;
    bool m_bConnected = false;
    bool m_bLinkDown = false;
    std::vector<Core> m_cCores;
    Morvanth::Debugger::SymbolManager* m_pSymbols = nullptr;
    Morvanth::Debugger::VariableManager* m_pVariables = nullptr;
    Morvanth::Debugger::BreakpointManager* m_pBreakpoints = nullptr;
    std::string m_cDeviceURI;
    std::string m_cDebugCore;
    std::map<std::string, std::string> m_cDeviceProperties;
    std::set<std::string> m_cPathProperties;
    const Morvanth::Debugger::BreakpointIcons* m_pIcons = nullptr;
    Morvanth::Debugger::ErrorReports m_cReports;
};

} // namespace TestSupport
