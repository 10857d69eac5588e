/*
 * Simulates an engine's core services for tests by keeping a list of cores, with a table and
 * handle for those attached through a kit session. Most answers look the core up by name in that
 * list and either return its stored state or call through its table; an unknown name gives an
 * empty, null, false or zero-like answer. A connection flag gates part of the answers, while
 * others ignore it. Requests and reports are recorded in public lists a test can inspect, and
 * operations without an answer fail the running test. A session must be open before cores are
 * attached, and it is closed only after their handles.
 */
#include "TestCoreServices.h"

#include "device/KitSessions.h"

#include <QtTest>

using Morvanth::Debugger::CallStack;
using Morvanth::Debugger::CoreServices;

namespace TestSupport {

namespace {

const char* const s_pCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

} // namespace

TestCoreServices::TestCoreServices()
{
    // The lambda needs no context object: the sender is a member declared after systemInfo, so it
    // is destroyed first and the connection ends before the list it fills goes away.
    QObject::connect(&m_cReports, &Morvanth::Debugger::ErrorReports::systemInfo,
                     [this](const QString& in_cLine) { systemInfo.push_back(in_cLine.toStdString()); });
}

TestCoreServices::~TestCoreServices()
{
    // Handles go before the session, since their tables were bound through it. Each detach erases
    // exactly one entry, as the name comes from the list itself, so the loop ends even if two
    // cores share a name.
    while (!m_cCores.empty())
        detach(m_cCores.back().info.name);
    // -1 marks a session that was never opened or failed to open; there is nothing to close then.
    if (m_nSession != -1)
        ds_close(m_nSession);
}

bool TestCoreServices::openKit(const QString& in_cKitFolder)
{
    // The temporary UTF-8 buffer lives until the end of this statement, so the path is valid for
    // the whole ds_open call.
    m_nSession = ds_open(nullptr, in_cKitFolder.toUtf8().constData(), s_pCompatibility, 0, "kit://plugins/debug/system");
    return m_nSession != -1;
}

// Works in three steps: bind the table, open a handle, connect it to the URI. The core enters the
// list only after all three succeed, so a failed attach changes neither the list nor the
// connection flag.
bool TestCoreServices::attach(const std::string& in_cCore, const std::string& in_cCoreUri)
{
    Core cCore;
    cCore.info.name = in_cCore;
    cCore.info.uri = in_cCoreUri;
    CORE_DEBUG* pTable = nullptr;
    // A zero result alone is not enough: the table pointer is used right below, so a null one also
    // counts as failure.
    if (ds_get_core_debug(m_nSession, ("kit://plugins/debug/system/" + in_cCore).c_str(), &pTable) != 0 || !pTable)
        return false;
    void* pHandle = nullptr;
    if (pTable->cd_open(&pHandle) != 0)
        return false;
    // The handle is not in the list yet, so detach and the destructor would never see it; it has
    // to be closed here when connecting fails.
    if (pTable->cd_connect(pHandle, in_cCoreUri.c_str()) != 0) {
        pTable->cd_close(pHandle);
        return false;
    }
    cCore.info.api = pTable;
    cCore.info.handle = pHandle;
    cCore.info.state = Morvanth::Debugger::Paused;
    cCore.info.controlAvailable = true;
    m_cCores.push_back(cCore);
    m_bConnected = true;
    return true;
}

// Removes the first core of that name; an unknown name does nothing. The connection flag stays as
// it is, even when the last core goes.
void TestCoreServices::detach(const std::string& in_cCore)
{
    for (auto it = m_cCores.begin(); it != m_cCores.end(); ++it) {
        if (it->info.name != in_cCore)
            continue;
        // The call stack is freed through the handle, so this has to come before cd_close.
        freeCallStack(*it);
        if (it->info.api)
            it->info.api->cd_close(it->info.handle);
        // Erasing invalidates the iterator, and in_cCore may refer to the name inside the erased
        // element, as it does when the destructor calls. Neither may be used afterwards, hence the
        // immediate return.
        m_cCores.erase(it);
        return;
    }
}

void TestCoreServices::addListedCore(const std::string& in_cCore, int in_nState)
{
    Core cCore;
    cCore.info.name = in_cCore;
    cCore.info.state = in_nState;
    m_cCores.push_back(cCore);
    m_bConnected = true;
}

void TestCoreServices::setDeviceConnected(bool in_bConnected)
{
    // Only the flag changes. Cores, handles and call stacks stay, so setting it back makes the
    // same cores reachable again.
    m_bConnected = in_bConnected;
}

void TestCoreServices::setCoreUnavailable(const std::string& in_cCore, bool in_bUnavailable)
{
    // The core keeps its entry, handle and state, so cores() still lists it; only getCoreDebug and
    // isCoreAttached look at this mark.
    if (Core* pCore = find(in_cCore))
        pCore->unavailable = in_bUnavailable;
}

void TestCoreServices::setSymbolManager(Morvanth::Debugger::SymbolManager* in_pManager)
{
    m_pSymbols = in_pManager;
}

void TestCoreServices::setKitURI(const std::string& in_cUri)
{
    m_cKitURI = in_cUri;
}

void TestCoreServices::setBreakpointManager(Morvanth::Debugger::BreakpointManager* in_pManager)
{
    m_pBreakpoints = in_pManager;
}

void TestCoreServices::setBreakpointIcons(const Morvanth::Debugger::BreakpointIcons* in_pIcons)
{
    m_pIcons = in_pIcons;
}

void TestCoreServices::setDebugCore(const std::string& in_cCore)
{
    m_cDebugCore = in_cCore;
}

void TestCoreServices::setCoreState(const std::string& in_cCore, int in_nState)
{
    if (Core* pCore = find(in_cCore))
        pCore->info.state = in_nState;
}

TestCoreServices::CORE_DEBUG* TestCoreServices::table(const std::string& in_cCore) const
{
    // Unlike getCoreDebug, this ignores the connection flag and the unavailable mark, so a test
    // can still reach the table of a core the engine is refused.
    for (const Core& cCore : m_cCores)
        if (cCore.info.name == in_cCore)
            return cCore.info.api;
    return nullptr;
}

void* TestCoreServices::handle(const std::string& in_cCore) const
{
    for (const Core& cCore : m_cCores)
        if (cCore.info.name == in_cCore)
            return cCore.info.handle;
    return nullptr;
}

// The pointer leads into the vector, so adding or detaching a core can invalidate it; use it
// within one call and don't store it. With duplicate names the first entry wins.
TestCoreServices::Core* TestCoreServices::find(const std::string& in_cCore)
{
    for (Core& cCore : m_cCores)
        if (cCore.info.name == in_cCore)
            return &cCore;
    return nullptr;
}

void TestCoreServices::fail(const char* in_pOperation)
{
    // qFail records the failure but does not leave the calling function, so callers still have to
    // return something. The name is also kept in unexpected for the test to examine.
    unexpected.push_back(in_pOperation);
    QTest::qFail((std::string("unexpected CoreServices::") + in_pOperation).c_str(), __FILE__, __LINE__);
}

// Can be called repeatedly: the table is touched only while frames are held, and the reset below
// keeps the same frames from being freed twice. A listed core without a table passes through for
// the same reason.
void TestCoreServices::freeCallStack(Core& io_cCore)
{
    if (io_cCore.info.callStack.frames)
        io_cCore.info.api->cd_free_call_stack(io_cCore.info.handle, &io_cCore.info.callStack);
    io_cCore.info.callStack = CallStack{0, nullptr};
    // 0xFFFFFFFF stands for no current frame, the same value currentFrame gives for an unknown
    // core.
    io_cCore.info.currentFrame = 0xFFFFFFFF;
}

// ---- Answered

bool TestCoreServices::isDeviceConnected()
{
    return m_bConnected;
}

bool TestCoreServices::getCoreDebug(const std::string& in_cCore, CORE_DEBUG** out_pApi, void** out_pHandle)
{
    Core* pCore = find(in_cCore);
    if (!m_bConnected || !pCore || pCore->unavailable)
        return false;
    *out_pApi = pCore->info.api;
    *out_pHandle = pCore->info.handle;
    // A listed core without a table gets here too: both outputs are written, but the answer is
    // false.
    return pCore->info.api && pCore->info.handle;
}

bool TestCoreServices::isCoreAttached(const std::string& in_cCore)
{
    Core* pCore = find(in_cCore);
    // Does not ask for a table, so a listed core counts as attached here although getCoreDebug
    // answers false for it.
    return m_bConnected && pCore && !pCore->unavailable;
}

// The argument is ignored: the answer is the list in the order the cores were added, whether or
// not the device is connected or a core is unavailable.
std::vector<CoreServices::CoreInfo> TestCoreServices::cores(bool)
{
    std::vector<CoreInfo> cInfos;
    for (const Core& cCore : m_cCores)
        cInfos.push_back(cCore.info);
    return cInfos;
}

std::string TestCoreServices::coreURI(const std::string& in_cCore)
{
    Core* pCore = find(in_cCore);
    return pCore ? pCore->info.uri : std::string();
}

std::string TestCoreServices::kitURI()
{
    return m_cKitURI;
}

int TestCoreServices::coreState(const std::string& in_cCore)
{
    Core* pCore = find(in_cCore);
    // An unknown core reads as Unpowered, which keeps it out of both isCoreActive and
    // isCoreRunning. The connection flag is not considered here.
    return pCore ? pCore->info.state : int(Morvanth::Debugger::Unpowered);
}

std::string TestCoreServices::errorText(CORE_DEBUG* in_pApi, int in_nCode)
{
    return Morvanth::Debugger::ErrorReports::errorText(in_pApi, in_nCode);
}

void TestCoreServices::reportSystemInfo(const std::string& in_cMessage)
{
    m_cReports.reportSystemInfo(in_cMessage);
}

void TestCoreServices::reportError(CORE_DEBUG* in_pApi, const std::string& in_cContext, std::string* out_pErrorText)
{
    // The text goes to a local first, because it is recorded even when the caller passes no
    // out_pErrorText.
    std::string cText;
    m_cReports.reportError(in_pApi, nullptr, in_cContext, &cText);
    errorTexts.push_back(cText);
    if (out_pErrorText)
        *out_pErrorText = cText;
    // Runs last, so the callback finds the text already in errorTexts and the caller's output
    // already filled.
    if (afterReport)
        afterReport();
}

void TestCoreServices::unwindCallStack(const std::string& in_cCore, uint32_t in_nDepth)
{
    // Recorded before the lookup, so a request for an unknown core or on a disconnected device
    // shows up as well.
    unwound.push_back(in_cCore);
    Core* pCore = find(in_cCore);
    if (!pCore || !m_bConnected)
        return;
    // The old frames must be released before the table writes a new stack over them. This also
    // clears the current frame, so it stays at 0xFFFFFFFF unless the unwind succeeds with at least
    // one frame.
    freeCallStack(*pCore);
    if (pCore->info.api->cd_unwind_call_stack(pCore->info.handle, in_nDepth, &pCore->info.callStack) == 0 &&
        pCore->info.callStack.frameCount > 0)
        pCore->info.currentFrame = 0;
}

const CallStack* TestCoreServices::callStack(const std::string& in_cCore)
{
    Core* pCore = find(in_cCore);
    // Points into the core's entry: the next unwind replaces its contents, and adding or detaching
    // cores can invalidate the pointer.
    return pCore ? &pCore->info.callStack : nullptr;
}

void TestCoreServices::setCurrentFrame(const std::string& in_cCore, uint32_t in_nFrame)
{
    // The index is not checked against the stack; frameAddress does the range check when the frame
    // is used.
    if (Core* pCore = find(in_cCore))
        pCore->info.currentFrame = in_nFrame;
}

uint32_t TestCoreServices::currentFrame(const std::string& in_cCore)
{
    Core* pCore = find(in_cCore);
    return pCore ? pCore->info.currentFrame : 0xFFFFFFFF;
}

const void* TestCoreServices::frameAddress(const std::string& in_cCore, uint32_t in_nFrame)
{
    Core* pCore = find(in_cCore);
    // With 3 frames, indices 0 to 2 pass and 3 gives null. The no-frame value 0xFFFFFFFF is turned
    // away by the same test.
    if (!pCore || in_nFrame >= pCore->info.callStack.frameCount)
        return nullptr;
    const void* pAddress = nullptr;
    pCore->info.api->cd_get_code_location_from_frame(pCore->info.callStack.frames[in_nFrame], &pAddress);
    return pAddress;
}

const void* TestCoreServices::createProgramAddress(const std::string& in_cCore, uint64_t in_nValue)
{
    Core* pCore = find(in_cCore);
    uint32_t nSpace = 0;
    const void* pAddress = nullptr;
    // The order in the condition matters: the core is checked first, then the space index is
    // fetched, and only then is the address created in that space. The first failure skips the
    // rest and gives null.
    if (!pCore || pCore->info.api->cd_get_program_address_space_index(pCore->info.handle, &nSpace) != 0 ||
        pCore->info.api->cd_create_logical_address(pCore->info.handle, in_nValue, 0, nSpace, &pAddress) != 0)
        return nullptr;
    return pAddress;
}

const void* TestCoreServices::createDataAddress(const std::string& in_cCore, uint64_t in_nValue)
{
    Core* pCore = find(in_cCore);
    uint32_t nSpace = 0;
    const void* pAddress = nullptr;
    // Same chain as createProgramAddress, but in the core's data address space, so equal values
    // can yield addresses in different spaces.
    if (!pCore || pCore->info.api->cd_get_data_address_space_index(pCore->info.handle, &nSpace) != 0 ||
        pCore->info.api->cd_create_logical_address(pCore->info.handle, in_nValue, 0, nSpace, &pAddress) != 0)
        return nullptr;
    return pAddress;
}

bool TestCoreServices::getAddressValue(const std::string& in_cCore, const void* in_pAddress, uint64_t* out_pValue,
                                       uint32_t* out_pSpace)
{
    Core* pCore = find(in_cCore);
    return pCore && pCore->info.api->cd_get_logical_address_value(in_pAddress, 0, out_pValue, out_pSpace) == 0;
}

bool TestCoreServices::freeAddress(const std::string& in_cCore, const void** io_pAddress)
{
    Core* pCore = find(in_cCore);
    // The caller's pointer is cleared only after the table has freed the address; on failure it
    // keeps its value.
    if (!pCore || !io_pAddress || pCore->info.api->cd_free_logical_address(*io_pAddress) != 0)
        return false;
    *io_pAddress = nullptr;
    return true;
}

std::string TestCoreServices::functionName(const std::string& in_cCore, const void* in_pAddress)
{
    Core* pCore = find(in_cCore);
    const char* pName = nullptr;
    // The table may lack this entry, so it is tested before the call. A null name also gives the
    // empty string, since a std::string must not be built from a null pointer.
    if (!pCore || !pCore->info.api->cd_get_function_name_for_code_address ||
        pCore->info.api->cd_get_function_name_for_code_address(pCore->info.handle, in_pAddress, &pName) != 0 || !pName)
        return std::string();
    return pName;
}

Morvanth::Debugger::SymbolManager* TestCoreServices::symbolManager()
{
    return m_pSymbols;
}

void TestCoreServices::setDeviceURI(const std::string& in_cUri)
{
    m_cDeviceURI = in_cUri;
}

void TestCoreServices::setDeviceProperty(const std::string& in_cName, const std::string& in_cValue)
{
    m_cDeviceProperties[in_cName] = in_cValue;
}

std::string TestCoreServices::deviceURI()
{
    return m_cDeviceURI;
}

// Empty for a property never set.
const std::string& TestCoreServices::deviceProperty(const std::string& in_cName)
{
    // Indexing inserts an empty entry for an unknown name, which gives the returned reference
    // something lasting to refer to; map entries don't move when others are added. The name then
    // also appears in devicePropertyNames.
    return m_cDeviceProperties[in_cName];
}

void TestCoreServices::setDevicePropertyIsPath(const std::string& in_cName, bool in_bIsPath)
{
    if (in_bIsPath)
        m_cPathProperties.insert(in_cName);
    else
        m_cPathProperties.erase(in_cName);
}

std::list<std::string> TestCoreServices::devicePropertyNames()
{
    std::list<std::string> cNames;
    for (const auto& cProperty : m_cDeviceProperties)
        cNames.push_back(cProperty.first);
    return cNames;
}

bool TestCoreServices::devicePropertyType(const std::string& in_cName)
{
    return m_cPathProperties.count(in_cName) != 0;
}

const std::vector<std::pair<std::string, std::string>>* TestCoreServices::configurationValues()
{
    return &configurationPairs;
}

Morvanth::Debugger::BreakpointManager* TestCoreServices::breakpointManager()
{
    return m_pBreakpoints;
}

const Morvanth::Debugger::BreakpointIcons* TestCoreServices::breakpointIcons()
{
    return m_pIcons;
}

bool TestCoreServices::isCoreActive(const std::string& in_cCore)
{
    using namespace Morvanth::Debugger;
    // An unknown core comes back as Unpowered and so is not active. Without a connection no core
    // is active, whatever its state.
    const int nState = coreState(in_cCore);
    return m_bConnected && (nState == Running || nState == Sleeping || nState == Paused || nState == Unavailable ||
                            nState == Exception);
}

// A request as "kind core value/space" with the address's value and space.
void TestCoreServices::recordRequest(const char* in_pKind, const std::string& in_cCore, const void* in_pAddress)
{
    // Both start at zero because the result of getAddressValue is not checked; for an unknown core
    // the request is recorded with 0x0/0.
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    getAddressValue(in_cCore, in_pAddress, &nValue, &nSpace);
    // The value is written in lowercase hex and the space in decimal: a memory request for core
    // c0, value 0x1F40 in space 2, becomes "memory c0 0x1f40/2".
    requests.push_back(std::string(in_pKind) + " " + in_cCore + " 0x" + QString::number(nValue, 16).toStdString() + "/" +
                       std::to_string(nSpace));
}

void TestCoreServices::requestDisassembler(const std::string& in_cCore, const void* in_pAddress, bool)
{
    recordRequest("disassembler", in_cCore, in_pAddress);
}

void TestCoreServices::requestMemory(const std::string& in_cCore, const void* in_pAddress)
{
    recordRequest("memory", in_cCore, in_pAddress);
}

void TestCoreServices::requestSourceFileByAddress(const std::string& in_cCore, const void* in_pAddress, bool)
{
    recordRequest("source", in_cCore, in_pAddress);
}

bool TestCoreServices::isCoreProtected(const std::string& in_cCore)
{
    // With a protected kit and withSymbols holding only c0, the empty name and c1 are protected
    // and c0 is not. Without kitProtected the answer is false for every name.
    return kitProtected && (in_cCore.empty() || !withSymbols.count(in_cCore));
}

bool TestCoreServices::hasSourceFile(const std::string&, const void*, bool)
{
    return sourceFound;
}

void TestCoreServices::addSymbolFile(const std::string& in_cCore, const std::string& in_cPath)
{
    requests.push_back("add symbol file " + in_cCore + " '" + in_cPath + "'");
}

int TestCoreServices::addressPadding(const std::string& in_cCore, bool in_bProgram)
{
    Core* pCore = find(in_cCore);
    const Morvanth::Device::AddressSpace* pSpaces = nullptr;
    uint32_t nCount = 0;
    uint32_t nIndex = 0;
    // The space list and the index come from separate calls, so the index is checked against the
    // count before it is used. Any failing step gives a padding of 0.
    if (!pCore || pCore->info.api->cd_address_spaces_list_get(pCore->info.handle, &pSpaces, &nCount) != 0 ||
        (in_bProgram ? pCore->info.api->cd_get_program_address_space_index(pCore->info.handle, &nIndex)
                     : pCore->info.api->cd_get_data_address_space_index(pCore->info.handle, &nIndex)) != 0 ||
        nIndex >= nCount)
        return 0;
    // An address size of 4 bytes gives 8 digits.
    return int(pSpaces[nIndex].addressSize * 2);
}

bool TestCoreServices::isCoreRunning(const std::string& in_cCore)
{
    // Looks at the state alone, so unlike isCoreActive it can be true while the device is
    // disconnected.
    const int nState = coreState(in_cCore);
    return nState == Morvanth::Debugger::Running || nState == Morvanth::Debugger::Sleeping;
}

void TestCoreServices::requestUpdate(QObject*, const std::string& in_cCore, bool)
{
    updates.push_back(in_cCore);
}

// ---- Not answered

QChar TestCoreServices::memberSeparator()
{
    return QLatin1Char('.');
}

QChar TestCoreServices::scopeSeparator()
{
    return QLatin1Char(':');
}

// Expands to two statements, so under an if it needs braces; otherwise the return would run
// unconditionally. The result is needed because the test code goes on after the failure is
// recorded.
#define TEST_SERVICES_UNEXPECTED(name, result)                                                                   \
    fail(name);                                                                                                 \
    return result

bool TestCoreServices::loadSymbols(const std::string&) { TEST_SERVICES_UNEXPECTED("loadSymbols", false); }
void TestCoreServices::disconnectDevice(Morvanth::Common::File::UserSettings* in_pSettings)
{
    if (!answerSessions)
        return fail("disconnectDevice");
    ++disconnects;
    // Cleared before the callback, which therefore sees a disconnected device. The cores and the
    // kit and device URIs stay as they are.
    m_bConnected = false;
    if (onDisconnect)
        onDisconnect(in_pSettings);
}

uint32_t TestCoreServices::debuggingOptions()
{
    // The options come from the latest connect, and back() needs a non-empty list, so asking
    // before any connectDevice call fails the test.
    if (!answerSessions || connects.empty()) {
        TEST_SERVICES_UNEXPECTED("debuggingOptions", 0);
    }
    return connects.back().options;
}

bool TestCoreServices::connectDevice(Morvanth::Common::File::UserSettings* in_pSettings, bool, const std::string& in_cKit,
                                     const std::string& in_cDevice, const std::string& in_cDebugCore,
                                     const Morvanth::Debugger::ELFlist& in_cFiles, uint32_t in_nOptions, bool in_bAttach)
{
    if (!answerSessions) {
        TEST_SERVICES_UNEXPECTED("connectDevice", false);
    }
    // Recorded before the result is chosen, so refused connects are listed too, and
    // debuggingOptions and attachOption then answer from them. Of the settings only their presence
    // is kept.
    connects.push_back({in_cKit, in_cDevice, in_cDebugCore, in_cFiles, in_nOptions, in_bAttach, in_pSettings != nullptr});
    // With connectResults holding false and true, the first call fails, the second succeeds, and
    // later calls succeed because the queue is empty.
    const bool bResult = connectResults.empty() || connectResults.front();
    if (!connectResults.empty())
        connectResults.pop_front();
    // A refused connect leaves the URIs and the connection flag as they were. A successful one
    // adds no cores; the test attaches or lists them itself.
    if (bResult) {
        m_cKitURI = in_cKit;
        m_cDeviceURI = in_cDevice;
        m_bConnected = true;
    }
    return bResult;
}
// Answers without answerSessions and never fails the test, unlike its neighbours here.
std::string TestCoreServices::debugCore() { return m_cDebugCore; }
void TestCoreServices::requestFindAllReferences(const std::string&) { fail("requestFindAllReferences"); }
bool TestCoreServices::showCallSiteLocation() { TEST_SERVICES_UNEXPECTED("showCallSiteLocation", false); }
void TestCoreServices::requestSourceFile(const std::string&, const std::string&, int) { fail("requestSourceFile"); }
bool TestCoreServices::hasMemoryMap(const std::string&) { TEST_SERVICES_UNEXPECTED("hasMemoryMap", false); }
bool TestCoreServices::hasProgramBreakpoint(const std::string&, const void*) { TEST_SERVICES_UNEXPECTED("hasProgramBreakpoint", false); }
bool TestCoreServices::attachOption()
{
    // Same condition as in debuggingOptions: sessions must be answered and at least one connect
    // recorded.
    if (!answerSessions || connects.empty()) {
        TEST_SERVICES_UNEXPECTED("attachOption", false);
    }
    return connects.back().attach;
}
bool TestCoreServices::trackCores() { TEST_SERVICES_UNEXPECTED("trackCores", false); }
bool TestCoreServices::trackVariablesFully() { TEST_SERVICES_UNEXPECTED("trackVariablesFully", false); }
bool TestCoreServices::trackVariablesPartially() { TEST_SERVICES_UNEXPECTED("trackVariablesPartially", false); }
uint32_t TestCoreServices::callStackDepth() { TEST_SERVICES_UNEXPECTED("callStackDepth", 0); }
std::string TestCoreServices::relativeFilename(const std::string&, const std::string&, uint32_t) { TEST_SERVICES_UNEXPECTED("relativeFilename", {}); }
void TestCoreServices::requestCoreSelect(const std::string&) { fail("requestCoreSelect"); }
void TestCoreServices::setDeviceLost()
{
    if (!answerSessions)
        return fail("setDeviceLost");
    // Only counted; the connection flag stays set until the test or disconnectDevice clears it.
    ++devicesLost;
}
bool TestCoreServices::selectFrame(const std::string&, uint32_t, bool) { TEST_SERVICES_UNEXPECTED("selectFrame", false); }
void TestCoreServices::setShowCallSiteLocation(bool) { fail("setShowCallSiteLocation"); }
void TestCoreServices::requestSnapshot(const std::string&) { fail("requestSnapshot"); }
uint32_t TestCoreServices::raiseCallStackDepth(uint32_t) { TEST_SERVICES_UNEXPECTED("raiseCallStackDepth", 0); }
void TestCoreServices::showLocation(const std::string&, bool) { fail("showLocation"); }
bool TestCoreServices::requestSelectByName(const std::string&, const std::string&, bool) { TEST_SERVICES_UNEXPECTED("requestSelectByName", false); }
Morvanth::Debugger::VariableManager* TestCoreServices::variableManager()
{
    // Answered only after setVariableManager was given a manager; otherwise the request fails the
    // test and gives null.
    if (m_pVariables)
        return m_pVariables;
    TEST_SERVICES_UNEXPECTED("variableManager", nullptr);
}

} // namespace TestSupport
