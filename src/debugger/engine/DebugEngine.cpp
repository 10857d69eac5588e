/*
 * Runs a debug session on a device: it opens the kit session, connects the device, attaches its
 * cores and turns the libraries' callbacks into signals for the views. Callbacks post to m_cInbox;
 * from there onDeviceEvent() attaches and detaches cores, and onCoreEvent() handles their runs and
 * stops. A core's api and handle are set on attach and cleared on detach, and together they tell
 * whether its library may be called. Teardown takes the cores first, then the device, then the
 * session. Loading symbols can run a nested event loop, so a core pointer must be checked or
 * fetched again after it.
 */
#include "debugger/engine/DebugEngine.h"

#include "common/StringFunctions.h"
#include "common/UserSettings.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "debugger/dialogs/SymbolFileDialog.h"
#include "debugger/engine/BreakpointManager.h"
#include "debugger/engine/DebugEngineCore.h"
#include "debugger/engine/SymbolManager.h"
#include "debugger/engine/VariableManager.h"
#include "device/KitSessions.h"

#include <QCursor>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>

#include <algorithm>

namespace Morvanth::Debugger {

using Config::Configurations;

namespace {

const char* const s_pSystem = "kit://plugins/debug/system";
const std::string s_cSystemPrefix = "kit://plugins/debug/system/";
const uint32_t s_nNoFrame = 0xFFFFFFFF;
const uint32_t s_nReset = Device::DC_OPTION_RESET_ON_ATTACH;

// Run-control report flags.
enum : uint8_t { FlagPc = 0x01, FlagStatus = 0x02, FlagKind0 = 0x04, FlagKind1 = 0x08, FlagShownPaused = 0x10,
                 FlagUnexpected = 0x20 };

// deviceProperty() returns a reference, so an unset name needs a string that outlives the call.
const std::string s_cEmpty;

bool isStoppedState(int in_nState)
{
    return in_nState == Paused || in_nState == Exception;
}

} // namespace

DebugEngine::DebugEngine(QWidget* in_pParent, const std::string& in_cCompatibility,
                         BreakpointManager* in_pBreakpoints, const BreakpointIcons* in_pIcons)
    : m_pParent(in_pParent)
    , m_pBreakpointIcons(in_pIcons)
    , m_cBreakpointAgent(in_pParent, this)
    , m_pBreakpointManager(in_pBreakpoints)
    , m_pSymbolManager(new SymbolManager(this))
    , m_pVariableManager(new VariableManager(this))
    , m_cCompatibilityId(in_cCompatibility)
{
    connect(&m_cReports, &ErrorReports::systemInfo, this, &DebugEngine::systemInfo);
}

// The device goes first, since detaching the cores still calls both managers. The settings pointer
// is null here, so nothing is saved.
DebugEngine::~DebugEngine()
{
    disconnectDeviceOnly(nullptr);
    if (m_nSession != -1)
        ds_close(m_nSession);
    m_nSession = -1;
    delete m_pVariableManager;
    delete m_pSymbolManager;
}

void DebugEngine::connectDeviceEvents()
{
    // The stored connection tests true once it is made. A second connect would handle every device
    // event twice.
    if (m_cDeviceEvents)
        return;
    m_cDeviceEvents = connect(this, &DebugEngine::deviceEvent, &m_cInbox,
                              [this](QString in_cCoreURI, int in_nEvent) { onDeviceEvent(in_cCoreURI, in_nEvent); });
}

// Cores and their state.

DebugEngineCore* DebugEngine::findCore(const std::string& in_cName) const
{
    for (DebugEngineCore* pCore : m_cCores)
        if (pCore->name == in_cName)
            return pCore;
    return nullptr;
}

// Compares pointers without following them, so it may be asked about a core that is already
// deleted. The task posted by runControlCallback() depends on this.
bool DebugEngine::hasCore(const DebugEngineCore* in_pCore) const
{
    return std::find(m_cCores.begin(), m_cCores.end(), in_pCore) != m_cCores.end();
}

DebugEngineCore* DebugEngine::findCoreByUri(const std::string& in_cUri) const
{
    for (DebugEngineCore* pCore : m_cCores)
        if (pCore->uri == in_cUri)
            return pCore;
    return nullptr;
}

std::string DebugEngine::coreNameOf(const std::string& in_cUri) const
{
    const DebugEngineCore* pCore = findCoreByUri(in_cUri);
    return pCore ? pCore->name : std::string();
}

// Suspension wins over all else, and missing control hides the four run states. A Running core
// without control is shown as Unavailable, and as Suspended if it is suspended too; Powered and
// Unpowered pass through unchanged.
int DebugEngine::publishedState(const DebugEngineCore& in_cCore) const
{
    if (in_cCore.suspended)
        return Suspended;
    const int nState = in_cCore.state;
    if (!in_cCore.controlAvailable
        && (nState == Running || nState == Sleeping || nState == Paused || nState == Exception))
        return Unavailable;
    return nState;
}

void DebugEngine::publish(DebugEngineCore& in_cCore)
{
    emit coreState(QString::fromStdString(in_cCore.name), publishedState(in_cCore));
}

// Translates the device control library's core states. Callers preset 1 before they query, so a
// query that writes nothing reads as Unpowered.
int DebugEngine::deviceControlState(int in_nState)
{
    switch (in_nState) {
    case 0: return Powered;
    case 1: return Unpowered;
    case 2: return Suspended;
    case 3: return Unpowered;
    case 4: return Unavailable;
    default: return Unknown;
    }
}

// Translates the core library's states, which are numbered differently from the device's. Four of
// them count as Paused. Any code not listed, 7 among them, gives Unknown, which linkAnswers()
// takes as no answer.
int DebugEngine::coreDebugState(int in_nState)
{
    switch (in_nState) {
    case 1: return Running;
    case 2: return Sleeping;
    case 6: return Exception;
    case 0: case 3: case 4: case 5: return Paused;
    default: return Unknown;
    }
}

// Tests the raw state, not the published one, so a stopped core that is shown as Suspended or
// Unavailable can still have its stack unwound.
bool DebugEngine::isStopped(const DebugEngineCore& in_cCore) const
{
    return isStoppedState(in_cCore.state) && in_cCore.api && in_cCore.handle;
}

// Gives Unpowered for an unknown name and while no device is connected, whatever state the core
// last had.
int DebugEngine::coreState(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    if (!m_pDeviceControl || !m_pDeviceHandle || !pCore)
        return Unpowered;
    return publishedState(*pCore);
}

// Unavailable counts as active, while Powered, Suspended and Unknown do not. attachCore() connects
// a core only when this is false.
bool DebugEngine::isCoreActive(const std::string& in_cCore)
{
    const int nState = coreState(in_cCore);
    return nState == Running || nState == Sleeping || nState == Paused || nState == Unavailable
           || nState == Exception;
}

// Works on the published state, so a core that runs without control is Unavailable here and does
// not count as running.
bool DebugEngine::isCoreRunning(const std::string& in_cCore)
{
    const int nState = coreState(in_cCore);
    return nState == Running || nState == Sleeping;
}

bool DebugEngine::isCoreAttached(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore && pCore->api && pCore->handle;
}

// Either out pointer may be null. For an unknown core nothing is written; for a known but
// unattached one the stored pointers are written and the result is false, so callers must go by
// the result.
bool DebugEngine::getCoreDebug(const std::string& in_cCore, CORE_DEBUG** out_pApi, void** out_pHandle)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore)
        return false;
    if (out_pApi)
        *out_pApi = pCore->api;
    if (out_pHandle)
        *out_pHandle = pCore->handle;
    return pCore->api && pCore->handle;
}

// With in_bFromKit the list comes from the kit's configuration and needs no connection; state and
// frame are then fixed values, not readings. Otherwise the cores of the connected device are
// given, or none without a device.
std::vector<CoreServices::CoreInfo> DebugEngine::cores(bool in_bFromKit)
{
    std::vector<CoreInfo> cResult;
    if (in_bFromKit) {
        const Configurations::Kit* pKit = Configurations::instance()->findKit(kitURI());
        if (!pKit)
            return cResult;
        for (const auto& cEntry : pKit->components) {
            CoreInfo cInfo;
            cInfo.name = cEntry.first;
            cInfo.uri = cEntry.second;
            cInfo.state = Powered;
            cInfo.currentFrame = 0;
            cResult.push_back(cInfo);
        }
        return cResult;
    }
    if (!isDeviceConnected())
        return cResult;
    for (const DebugEngineCore* pCore : m_cCores)
        cResult.push_back(pCore->info());
    return cResult;
}

std::string DebugEngine::coreURI(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore ? pCore->uri : std::string();
}

uint32_t DebugEngine::currentFrame(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore ? pCore->currentFrame : s_nNoFrame;
}

// The pointer leads into the core itself: it dies with the core, and the frames change with each
// unwind.
const CallStack* DebugEngine::callStack(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore ? &pCore->callStack : nullptr;
}

bool DebugEngine::hasMemoryMap(const std::string& in_cCore)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore && pCore->memoryMapLoaded;
}

// While no device URI is stored, the configured device property stands in for it. kitURI() works
// the same way.
std::string DebugEngine::deviceURI()
{
    return m_cDeviceURI.empty() ? deviceProperty("device") : m_cDeviceURI;
}

std::string DebugEngine::kitURI()
{
    return m_cKitURI.empty() ? deviceProperty("kitURI") : m_cKitURI;
}

QStringList DebugEngine::coreNames() const
{
    QStringList cNames;
    for (const DebugEngineCore* pCore : m_cCores)
        cNames << QString::fromStdString(pCore->name);
    return cNames;
}

// Errors and forwarding.

std::string DebugEngine::errorText(CORE_DEBUG* in_pApi, int in_nCode)
{
    return ErrorReports::errorText(in_pApi, in_nCode);
}

// A failure whose library error names the link: told at once when every connection of that library still
// answers (the error was left by an earlier call), else held until the loss is reported, or told after all.
void DebugEngine::reportError(CORE_DEBUG* in_pApi, const std::string& in_cContext, std::string* out_pErrorText)
{
    // After the loss was told nothing more is shown, but a caller that asked for the text still
    // gets one.
    if (m_bLinkDown) {
        if (out_pErrorText)
            *out_pErrorText = ErrorReports::errorText(in_pApi, s_nTransportDead);
        return;
    }
    const char* pText = nullptr;
    const int nCode = in_pApi ? in_pApi->cd_get_last_error(&pText) : 0;
    if (nCode != s_nTransportDead && nCode != s_nRequiresConnection) {
        // Without a device handle the device library is not passed on, as its last error would say
        // nothing about this failure.
        m_cReports.reportError(in_pApi, m_pDeviceHandle ? m_pDeviceControl : nullptr, in_cContext, out_pErrorText);
        return;
    }
    // Copied at once: the text belongs to the library, and linkAnswers() below calls that library
    // again.
    const std::string cText = pText ? pText : "";
    if (out_pErrorText)
        *out_pErrorText = ErrorReports::errorText(nullptr, nCode);
    if (linkAnswers(in_pApi))
        m_cReports.reportCoreError(in_cContext, 0, std::string(), false);
    else
        m_cReports.reportCoreError(in_cContext, nCode, cText, true);
}

// Every attached core of the library answers on its connection.
bool DebugEngine::linkAnswers(CORE_DEBUG* in_pApi) const
{
    // Stays false when no attached core uses the library. The error is then kept as a possible
    // loss instead of being taken for an old one.
    bool bAny = false;
    for (const DebugEngineCore* pCore : m_cCores) {
        if (pCore->api != in_pApi || !pCore->handle)
            continue;
        // The preset -1 maps to Unknown, so a call that succeeds without writing a state still
        // counts as no answer.
        int nState = -1;
        if (in_pApi->cd_get_core_state(pCore->handle, &nState) != 0 || coreDebugState(nState) == Unknown)
            return false;
        bAny = true;
    }
    return bAny;
}

void DebugEngine::reportSystemInfo(const std::string& in_cMessage)
{
    m_cReports.reportSystemInfo(in_cMessage);
}

void DebugEngine::requestFindAllReferences(const std::string& in_cText)
{
    emit findAllReferences(QString::fromStdString(in_cText));
}

void DebugEngine::requestDisassembler(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow)
{
    emit showDisassembler(QString::fromStdString(in_cCore), in_pAddress, in_bNewWindow);
}

void DebugEngine::requestMemory(const std::string& in_cCore, const void* in_pAddress)
{
    emit showMemory(QString::fromStdString(in_cCore), in_pAddress);
}

void DebugEngine::requestSourceFile(const std::string& in_cCore, const std::string& in_cFile, int in_nLine)
{
    emit showSourceFile(QString::fromStdString(in_cCore), QString::fromStdString(in_cFile), in_nLine);
}

void DebugEngine::requestSourceFileByAddress(const std::string& in_cCore, const void* in_pAddress,
                                             bool in_bForceEditorChange)
{
    emit showSourceFileByAddress(QString::fromStdString(in_cCore), in_pAddress, in_bForceEditorChange);
}

void DebugEngine::requestCoreSelect(const std::string& in_cCore)
{
    emit coreSelect(QString::fromStdString(in_cCore));
}

// Asks the variable manager first and sends the signal only when it does not know the name. The
// result tells whether it did.
bool DebugEngine::requestSelectByName(const std::string& in_cCore, const std::string& in_cName, bool in_bRaise)
{
    const QString cCore = QString::fromStdString(in_cCore);
    const QString cName = QString::fromStdString(in_cName);
    const bool bKnown = m_pVariableManager->selectVariable(VariableId(cCore, cName), in_bRaise);
    if (!bKnown)
        emit selectByName(cCore, cName);
    return bKnown;
}

// Device connection.

bool DebugEngine::connectDevice(UserSettings* in_pSettings, bool in_bSkipKitVerification,
                                const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                                const std::string& in_cCoreMapping, const ELFlist& in_cSymbolFiles,
                                uint32_t in_nOptions, bool in_bAttach)
{
    // Must come before the new URIs are stored, as it clears them. An unknown kit therefore still
    // ends the earlier device connection.
    disconnectDeviceOnly(in_pSettings);
    const Configurations::Kit* pKit = Configurations::instance()->findKit(in_cKitURI);
    if (!pKit)
        return false;
    m_cKitURI = pKit->info.uri;
    m_cDeviceURI = in_cDeviceURI;
    // The kit counts as protected until the device has connected; the value read from its plugins
    // replaces this at the end.
    m_bKitProtected = true;
    m_bDisconnectRequested = false;
    m_bAttachOption = in_bAttach;
    m_cDebugCore = in_cCoreMapping;
    m_bSkipKitVerification = in_bSkipKitVerification;
    // Sent once the new URIs are stored, so a listener that asks for them gets the new ones.
    emit kitChanged();
    std::string cSegments;
    // The segments themselves are not needed. The call rejects a device URI that cannot be split,
    // before any session is opened.
    if (!Helper::uriSegments(in_cDeviceURI, -1, -1, cSegments))
        return false;
    // The device part of an earlier connection is gone already (above); only its session is left. Closing it
    // through disconnectDevice would also empty what was just stored.
    if (m_nSession != -1)
        ds_close(m_nSession);
    m_nSession = ds_open(nullptr, pKit->path, m_cCompatibilityId.c_str(), in_bSkipKitVerification ? 0 : 1, s_pSystem);
    if (m_nSession == -1)
        return false;
    const bool bProtected = Configurations::uriValue(pKit->plugins, s_cSystemPrefix + "protected") == "yes";
    if (ds_get_device_control(m_nSession, (s_cSystemPrefix + "device").c_str(), &m_pDeviceControl) != 0) {
        m_pDeviceControl = nullptr;
        // There is no device handle yet, so this just resets the stored fields and closes the
        // session opened above.
        disconnectDevice(in_pSettings);
        return false;
    }
    const int nConnect = m_pDeviceControl->dc_connect(in_cDeviceURI.c_str(), &m_pDeviceHandle);
    if (nConnect != 0) {
        m_pDeviceHandle = nullptr;
        // The library's reason, while its last error is still this call's.
        if (nConnect != Device::DC_ERR_DEVICE_LOCKED)
            m_cReports.reportError(nullptr, m_pDeviceControl, "Unable to connect to " + in_cDeviceURI, nullptr);
        disconnectDevice(in_pSettings);
        // A locked device gets its own wording after the teardown. With the handle gone,
        // reportError() passes no device library on.
        if (nConnect == Device::DC_ERR_DEVICE_LOCKED)
            reportError(nullptr, "Unable to connect to device as it is locked.\n", nullptr);
        return false;
    }
    m_bKitProtected = bProtected;
    return openDevice(in_pSettings, in_cSymbolFiles, in_nOptions);
}

bool DebugEngine::openDevice(UserSettings* in_pSettings, const ELFlist& in_cSymbolFiles, uint32_t in_nOptions)
{
    // Registered before debugging starts, so that core events sent from then on are not missed.
    if (m_pDeviceControl->dc_register_core_state_change_callback(m_pDeviceHandle, this, &coreStateCallback) != 0) {
        disconnectDevice(in_pSettings);
        return false;
    }
    m_nDebuggingOptions = in_nOptions;
    int nStart = m_pDeviceControl->dc_start_debugging(m_pDeviceHandle, in_nOptions);
    // Retries once without the reset when the options are refused. Clearing the flag also changes
    // what follows: the cores are then attached at once below instead of on their device events.
    if (nStart == Device::DC_ERR_UNSUPPORTED_OPTIONS && (in_nOptions & s_nReset)) {
        m_nDebuggingOptions &= ~s_nReset;
        nStart = m_pDeviceControl->dc_start_debugging(m_pDeviceHandle, m_nDebuggingOptions);
    }
    if (nStart != 0)
        return failLoudly(in_pSettings);
    const char** pUris = nullptr;
    uint32_t nCount = 0;
    if (m_pDeviceControl->dc_list_cores(m_pDeviceHandle, &pUris, &nCount) != 0 || nCount == 0) {
        disconnectDevice(in_pSettings);
        return false;
    }
    // With a reset each listed core is expected to report itself gone first. onDeviceEvent()
    // counts these reports down and then turns core checking on again.
    if (m_nDebuggingOptions & s_nReset) {
        m_nCoresToCheck = int32_t(nCount);
        emit setCoreChecking(false);
    }
    QStringList cNames;
    // A URI that does not belong to the device yields no core, so the list may end up shorter than
    // nCount.
    for (uint32_t i = 0; i < nCount; ++i)
        if (DebugEngineCore* pCore = addCore(pUris[i]))
            cNames << QString::fromStdString(pCore->name);
    // Must follow the loop above, since files of cores that are not listed are skipped.
    addSymbolFiles(in_cSymbolFiles);
    emit coreListUpdated(cNames);
    emit setDeviceURI(QString::fromStdString(m_cDeviceURI));
    if (!(m_nDebuggingOptions & s_nReset))
        attachListedCores();
    // The conflict dialog of the attach may have seen a disconnect.
    return isDeviceConnected();
}

// The error is told while the device is still open, so that the library's reason can be read. The
// disconnect flag is set after disconnectDevice() because that call clears it.
bool DebugEngine::failLoudly(UserSettings* in_pSettings)
{
    reportError(nullptr, "Unable to connect to device\n-check your transport, adapter and device.", nullptr);
    disconnectDevice(in_pSettings);
    m_bDisconnectRequested = true;
    emit requestDeviceDisconnect();
    return false;
}

void DebugEngine::addSymbolFiles(const ELFlist& in_cSymbolFiles)
{
    const Configurations::Kit* pKit = Configurations::instance()->findKit(m_cKitURI);
    const ELFlist cPending = m_pSymbolManager->setCores(in_cSymbolFiles);
    for (const ELF& cFile : cPending) {
        // A file is added only when its core is on this device and the kit has a system plugin
        // entry for that core.
        if (!findCore(cFile.core) || !pKit
            || Configurations::uriValue(pKit->plugins, s_cSystemPrefix + cFile.core).empty())
            continue;
        m_pSymbolManager->addSymbolFile(cFile.core, cFile.file, nullptr);
    }
}

// Attaches the cores at once, for a session started without a reset. A core that fails is skipped
// and the others go on. Symbols are loaded after all cores are attached, and the states are
// published last.
void DebugEngine::attachListedCores()
{
    for (size_t i = 0; i < m_cCores.size(); ++i) {
        DebugEngineCore* pCore = m_cCores[i];
        int nState = 1;
        if (m_pDeviceControl->dc_get_core_state(m_pDeviceHandle, pCore->uri.c_str(), &nState) != 0)
            continue;
        if (nState != Device::DC_CORE_ATTACHABLE && nState != Device::DC_CORE_ATTACHABLE_NO_CONTROL)
            continue;
        bool bAttached = false;
        if (!connectCoreItem(pCore->uri, nState, &bAttached))
            continue;
        // Registered after the attach has fully succeeded, so a core given up halfway has no
        // callback that points to it.
        if (bAttached)
            registerRunControl(*pCore);
        // connectCoreItem() presets control as available, so the device's answer has to be stored
        // after it.
        pCore->controlAvailable = nState != Device::DC_CORE_ATTACHABLE_NO_CONTROL;
    }
    loadAllSymbols();
    // Loading may have run the breakpoint conflict dialog, in which the device can be disconnected
    // and the cores deleted.
    if (!isDeviceConnected())
        return;
    // The cores were listed before any was attached: what they are now is news to the views.
    for (DebugEngineCore* pCore : m_cCores)
        if (publishedState(*pCore) != Unpowered)
            publish(*pCore);
    // The reset option is added back only now. openDevice() has already tested the flag, so this
    // cannot make the current attach wait for device events.
    uint32_t nSupported = 0;
    uint32_t nDefaults = 0;
    if (m_pDeviceControl->dc_get_debugging_options(m_pDeviceHandle, &nSupported, &nDefaults) == 0
        && (nSupported & s_nReset))
        m_nDebuggingOptions |= s_nReset;
    m_nCoresToCheck = 0;
    emit setCoreChecking(true);
}

// The core's reports go through the inbox (queued when they come from the library's thread).
void DebugEngine::connectCoreEvents(DebugEngineCore& io_cCore)
{
    // Removed first, as a core attached a second time would otherwise have two connections and
    // handle each report twice.
    disconnect(&io_cCore, &DebugEngineCore::coreEvent, &m_cInbox, nullptr);
    connect(&io_cCore, &DebugEngineCore::coreEvent, &m_cInbox,
            [this](QString in_cName, uint in_nEventId, uchar in_nState, uchar in_nFlags, uchar in_nOperation,
                   uchar in_nOperationStatus, QString in_cError, ushort in_nError, uint in_nSpace,
                   qulonglong in_nPc) {
                onCoreEvent(in_cName, in_nEventId, in_nState, in_nFlags, in_nOperation, in_nOperationStatus,
                            in_cError, in_nError, in_nSpace, in_nPc);
            });
}

// The core itself is the callback's context, so it must outlive its open handle. A failed
// registration is reported, but the core stays attached.
void DebugEngine::registerRunControl(DebugEngineCore& io_cCore)
{
    if (io_cCore.api->cd_register_run_control_event_callback(io_cCore.handle, &io_cCore, &runControlCallback) != 0)
        reportError(io_cCore.api,
                    tr("Unable to register callback on core %1 for debugging")
                        .arg(QString::fromStdString(io_cCore.name))
                        .toStdString(),
                    nullptr);
}

// Derives the core's name from its URI and adds it to the list. For the device usb/board the
// pattern is /board/, so usb/board/core0 gives core0. A URI without the pattern gives null and is
// not listed.
DebugEngineCore* DebugEngine::addCore(const std::string& in_cUri)
{
    if (m_cDeviceURI.empty())
        return nullptr;
    std::string cName;
    // A core URI equal to the device's has no part behind it to name the core, so the kit's filter
    // must tell where the name starts.
    if (in_cUri == m_cDeviceURI) {
        cName = coreNameFromFilter(in_cUri);
        if (cName.empty())
            return nullptr;
    } else {
        const size_t nSlash = m_cDeviceURI.rfind('/');
        const std::string cPattern = (nSlash == std::string::npos ? m_cDeviceURI : m_cDeviceURI.substr(nSlash)) + "/";
        const size_t nAt = in_cUri.rfind(cPattern);
        if (nAt == std::string::npos)
            return nullptr;
        cName = in_cUri.substr(nAt + cPattern.size());
    }
    auto* pCore = new DebugEngineCore(this);
    pCore->name = cName;
    pCore->uri = in_cUri;
    m_cCores.push_back(pCore);
    return pCore;
}

// Finds the core name behind the device part that one of the filter's entries matches. With the
// filter abc;dev* and the URI usb/dev1/core0, /abc/ is not found, /dev is found at 3, the next
// slash is at 8 and the result is core0. Without a match the result is empty and addCore() drops
// the core.
std::string DebugEngine::coreNameFromFilter(const std::string& in_cUri) const
{
    const Configurations::Kit* pKit = Configurations::instance()->findKit(m_cKitURI);
    if (!pKit)
        return std::string();
    // The filter is an array of fixed size that may be filled to its end, so its length is bounded
    // by that size.
    const std::string cFilter(pKit->info.filter, strnlen(pKit->info.filter, sizeof(pKit->info.filter)));
    size_t nStart = 0;
    while (nStart <= cFilter.size()) {
        size_t nEnd = cFilter.find(';', nStart);
        if (nEnd == std::string::npos)
            nEnd = cFilter.size();
        const std::string cPart = cFilter.substr(nStart, nEnd - nStart);
        // Past the last part this becomes size + 1, which ends the loop. An empty filter passes
        // once with an empty part.
        nStart = nEnd + 1;
        if (cPart.empty())
            continue;
        // A part ending in a star matches as a prefix of a segment; any other part must match the
        // whole segment.
        const std::string cPattern = cPart.back() == '*' ? "/" + cPart.substr(0, cPart.size() - 1)
                                                         : "/" + cPart + "/";
        const size_t nAt = in_cUri.rfind(cPattern);
        if (nAt == std::string::npos)
            continue;
        // The search starts behind the pattern's leading slash and so finds the end of the matched
        // segment.
        const size_t nSlash = in_cUri.find('/', nAt + 1);
        if (nSlash != std::string::npos)
            return in_cUri.substr(nSlash + 1);
    }
    return std::string();
}

// Opens and connects a core in steps, and abandonAttach() undoes the steps done when a later one
// fails. The out flag is written only on success, so callers preset it to false.
bool DebugEngine::connectCoreItem(const std::string& in_cUri, int in_nState, bool* out_pAttached)
{
    DebugEngineCore* pCore = findCoreByUri(in_cUri);
    if (!pCore)
        return false;
    CORE_DEBUG* pApi = nullptr;
    // Without a library for this core there is nothing to open. The device's view of the core is
    // stored and published if it is new.
    if (ds_get_core_debug(m_nSession, (s_cSystemPrefix + pCore->name).c_str(), &pApi) != 0 || !pApi) {
        const int nState = deviceControlState(in_nState);
        if (nState != pCore->state) {
            pCore->state = nState;
            publish(*pCore);
        }
        return false;
    }
    pCore->api = pApi;
    connectCoreEvents(*pCore);
    pCore->state = Powered;
    pCore->controlAvailable = true;
    if (pApi->cd_open(&pCore->handle) != 0) {
        // Cleared because abandonAttach() closes any handle that is not null.
        pCore->handle = nullptr;
        return abandonAttach(*pCore, false, true);
    }
    // The core does not count as connected if either call fails, so abandonAttach() closes the
    // handle without disconnecting it.
    if (pApi->cd_access_set(pCore->handle, m_bSkipKitVerification ? 1 : 0) != 0
        || pApi->cd_connect(pCore->handle, in_cUri.c_str()) != 0)
        return abandonAttach(*pCore, false, true);
    // Checked once the core is connected; a failure here must therefore disconnect as well as
    // close.
    if (!m_bSkipKitVerification) {
        const Configurations::Kit* pKit = Configurations::instance()->findKit(m_cKitURI);
        if (!pKit || dk_check_compatibility(nullptr, pKit->path, nullptr, true) != 0)
            return abandonAttach(*pCore, true, false);
    }
    // A core without a memory map is still usable, so a failure is merely remembered for
    // hasMemoryMap().
    pCore->memoryMapLoaded = pApi->cd_memory_map_load_from_dir(pCore->handle, nullptr, nullptr) == 0;
    int nState = 6;
    if (pApi->cd_get_core_state(pCore->handle, &nState) != 0)
        return abandonAttach(*pCore, true, false);
    pCore->state = coreDebugState(nState);
    const Device::AddressSpace* pSpaces = nullptr;
    uint32_t nSpaces = 0;
    // The list is not kept. A core that cannot give its address spaces is not attached.
    if (pApi->cd_address_spaces_list_get(pCore->handle, &pSpaces, &nSpaces) != 0)
        return abandonAttach(*pCore, true, true);
    *out_pAttached = true;
    return true;
}

// Undoes a partial attach and returns false, so that callers can return its result directly.
// in_bConnected must be true only after cd_connect() succeeded, as it decides whether the core is
// disconnected before the close.
bool DebugEngine::abandonAttach(DebugEngineCore& io_cCore, bool in_bConnected, bool in_bReport)
{
    CORE_DEBUG* pApi = io_cCore.api;
    // The library's last error is read before the calls below can replace it.
    if (in_bReport)
        reportError(pApi, "DebugEngine::connectCoreItem()", nullptr);
    // A half-attached core keeps nothing open: views must not reach a core that is not connected.
    if (io_cCore.handle) {
        if (in_bConnected)
            pApi->cd_disconnect(io_cCore.handle);
        pApi->cd_close(io_cCore.handle);
    }
    io_cCore.api = nullptr;
    io_cCore.handle = nullptr;
    io_cCore.state = Powered;
    disconnect(&io_cCore, &DebugEngineCore::coreEvent, &m_cInbox, nullptr);
    return false;
}

// Takes down an attached core and does nothing for one without a library. Stack, variables and
// symbols go while the handle is still open, since freeing them may need it; then the core is
// disconnected and closed. Failures are reported but do not stop the sequence, so the pointers are
// cleared in any case.
void DebugEngine::detachCore(DebugEngineCore& io_cCore)
{
    if (!io_cCore.api)
        return;
    CORE_DEBUG* pApi = io_cCore.api;
    if (io_cCore.handle) {
        if (io_cCore.callStack.frameCount != 0
            && pApi->cd_free_call_stack(io_cCore.handle, &io_cCore.callStack) != 0)
            reportError(pApi, "CoreCallstack::disconnectCoreItem() - cd_free_call_stack()", nullptr);
        // Cleared even when freeing failed, so that no later call frees the same frames again.
        io_cCore.callStack = {0, nullptr};
        m_pVariableManager->dropCore(io_cCore.name);
        m_pSymbolManager->unloadSymbolFiles(io_cCore.name);
        if (pApi->cd_disconnect(io_cCore.handle) != 0)
            reportError(pApi, "DebugEngine::disconnectCoreItem() - cd_disconnect()", nullptr);
        if (pApi->cd_close(io_cCore.handle) != 0)
            reportError(pApi, "DebugEngine::disconnectCoreItem() - cd_close()", nullptr);
        // Reports of the closed connection still queued are stale now.
        io_cCore.endConnection();
    }
    io_cCore.api = nullptr;
    io_cCore.handle = nullptr;
    // With no frame stored, the first frame selected after the next attach counts as a change.
    io_cCore.currentFrame = s_nNoFrame;
    disconnect(&io_cCore, &DebugEngineCore::coreEvent, &m_cInbox, nullptr);
}

void DebugEngine::disconnectDevice(UserSettings* in_pSettings)
{
    if (m_nSession == -1)
        return;
    disconnectDeviceOnly(in_pSettings);
    ds_close(m_nSession);
    m_nSession = -1;
}

// Ends the device connection but leaves the session open. The order matters: settings are saved
// while the URI is known, the cores are closed before they are deleted, and the device is released
// after them.
void DebugEngine::disconnectDeviceOnly(UserSettings* in_pSettings)
{
    // Without a device handle no connection was completed: the stored fields are reset, no
    // settings are saved and no signals are sent.
    if (!m_pDeviceHandle) {
        m_bLinkDown = false;
        m_pDeviceControl = nullptr;
        m_cDeviceURI.clear();
        m_cKitURI.clear();
        m_cDebugCore.clear();
        m_bKitProtected = true;
        m_bAttachOption = false;
        m_nDebuggingOptions = 0;
        m_bDisconnectRequested = false;
        return;
    }
    if (in_pSettings) {
        // Stored twice, under a star and under the device's own URI, which has to happen before
        // that URI is cleared below.
        saveSettings(in_pSettings, "*");
        saveSettings(in_pSettings, m_cDeviceURI);
    }
    // While the cores are taken down nothing may be loaded onto them: their handles are about to be closed.
    m_bDeviceLost = true;
    m_cBreakpointAgent.resetBreakpoints();
    m_pVariableManager->reset(true, m_bDisconnectRequested);
    for (DebugEngineCore* pCore : m_cCores) {
        // A core already shown as unpowered is not announced again. A suspended one keeps its
        // Suspended state towards the views.
        if (pCore->state != Unpowered) {
            pCore->state = Unpowered;
            emit coreState(QString::fromStdString(pCore->name), pCore->suspended ? Suspended : Unpowered);
        }
        detachCore(*pCore);
    }
    // The libraries joined their threads in cd_close: no report refers to these any more.
    qDeleteAll(m_cCores);
    m_cCores.clear();
    emit coreListUpdated(QStringList());
    m_pDeviceControl->dc_disconnect(m_pDeviceHandle);
    // Reports of the closed connection still queued would reach the next connection's cores of the same names.
    m_cInbox.dropQueued();
    m_pDeviceControl = nullptr;
    m_pDeviceHandle = nullptr;
    m_cDeviceURI.clear();
    m_cKitURI.clear();
    m_bDisconnectRequested = false;
    m_nDebuggingOptions = 0;
    m_bDeviceLost = false;
    m_bLinkDown = false;
    // Sent last, when URIs, handles and flags are reset, so listeners that ask back find the
    // engine disconnected.
    emit setDeviceURI(tr("Disconnected"));
    emit deviceDisconnected();
    emit kitChanged();
}

// Stores the device's state for the core, then detaches it. With in_bRepublish the state is sent
// once more after the detach, and the views get an update and the current core list.
void DebugEngine::disconnectCoreItem(const std::string& in_cUri, int in_nState, bool in_bRepublish)
{
    DebugEngineCore* pCore = findCoreByUri(in_cUri);
    if (!pCore)
        return;
    const int nState = deviceControlState(in_nState);
    if (nState != pCore->state) {
        pCore->state = nState;
        emit coreState(QString::fromStdString(pCore->name), pCore->suspended ? Suspended : nState);
    }
    detachCore(*pCore);
    if (!in_bRepublish)
        return;
    publish(*pCore);
    // detachCore() drops these only for a core that had an open handle. Repeating it here covers a
    // core whose attach had already been undone.
    m_pVariableManager->dropCore(pCore->name);
    m_pSymbolManager->unloadSymbolFiles(pCore->name);
    requestUpdate(this, pCore->name, false);
    emit coreListUpdated(coreNames());
}

// Brings a core to the state its device event asks for. An active core is not connected again: it
// just gets the new control setting and, if it waits for the debugger, the ready signal.
bool DebugEngine::attachCore(const std::string& in_cUri, int in_nEvent)
{
    const std::string cName = coreNameOf(in_cUri);
    bool bResult = true;
    bool bAttached = false;
    if (!isCoreActive(cName)) {
        m_pVariableManager->dropCore(cName);
        int nState = 1;
        m_pDeviceControl->dc_get_core_state(m_pDeviceHandle, in_cUri.c_str(), &nState);
        bResult = connectCoreItem(in_cUri, nState, &bAttached);
        if (!bResult) {
            // A waiting core is signalled even though the attach failed, with 0 where
            // signalReady() passes 1. A library without the newer call gets the plain one.
            if (in_nEvent == Device::DC_EVENT_WAITING_FOR_DEBUGGER) {
                if (m_pDeviceControl->dc_signal_debugger_ready2)
                    m_pDeviceControl->dc_signal_debugger_ready2(m_pDeviceHandle, in_cUri.c_str(), 0);
                else if (m_pDeviceControl->dc_signal_debugger_ready)
                    m_pDeviceControl->dc_signal_debugger_ready(m_pDeviceHandle, in_cUri.c_str());
            }
            // Asked again after the failed attempt and the signal, so that the state stored and
            // published is the present one.
            nState = 1;
            m_pDeviceControl->dc_get_core_state(m_pDeviceHandle, in_cUri.c_str(), &nState);
            disconnectCoreItem(in_cUri, nState, true);
            return false;
        }
    }
    const QPointer<DebugEngineCore> pKnown = findCoreByUri(in_cUri);
    // The handle is remembered with the core, as the same core may have been given a new session
    // during the dialog.
    void* const pHandle = pKnown ? pKnown->handle : nullptr;
    // Loading is worth its time only while breakpoints are still pending. It comes before the
    // ready signal, so they can be placed before signalReady() starts the core.
    if (m_pSymbolManager->hasSymbolFiles(cName, false) && m_pBreakpointManager && m_pBreakpointManager->hasPending())
        loadAllSymbols();
    DebugEngineCore* pCore = sameSession(pKnown, pHandle);
    if (!pCore)
        return false;
    const bool bControl = in_nEvent != Device::DC_EVENT_AVAILABLE_NO_CONTROL;
    // A core waiting for the debugger is published once it is known whether it runs.
    if (pCore->controlAvailable != bControl || (bAttached && in_nEvent != Device::DC_EVENT_WAITING_FOR_DEBUGGER)) {
        pCore->controlAvailable = bControl;
        publish(*pCore);
    }
    if (bAttached) {
        // Numbering starts anew before the callback is registered, because runControlCallback()
        // drops the report numbered 1.
        if (in_nEvent == Device::DC_EVENT_WAITING_FOR_DEBUGGER)
            pCore->setEventId(0);
        registerRunControl(*pCore);
    }
    if (in_nEvent != Device::DC_EVENT_WAITING_FOR_DEBUGGER)
        return bResult;
    return signalReady(*pCore, bAttached);
}

// The breakpoint conflict dialog runs a nested event loop, in which a disconnect can delete the cores and a
// power cycle can give one a new session: after such a call a core is only used when it is still the same.
DebugEngineCore* DebugEngine::sameSession(const QPointer<DebugEngineCore>& in_pCore, void* in_pHandle) const
{
    if (!in_pCore || !m_pDeviceHandle || m_bDeviceLost || in_pCore->handle != in_pHandle)
        return nullptr;
    return in_pCore.data();
}

// Tells a waiting core that the debugger is there, then either starts it or leaves it as it is. It
// is started here only if the newer signal call succeeded and no attach option was given. With the
// attach option a paused report is made up instead.
bool DebugEngine::signalReady(DebugEngineCore& io_cCore, bool in_bAttached)
{
    bool bRun = false;
    if (m_pDeviceControl->dc_signal_debugger_ready2)
        bRun = m_pDeviceControl->dc_signal_debugger_ready2(m_pDeviceHandle, io_cCore.uri.c_str(), 1) == 0
               && !m_bAttachOption;
    else if (m_pDeviceControl->dc_signal_debugger_ready)
        m_pDeviceControl->dc_signal_debugger_ready(m_pDeviceHandle, io_cCore.uri.c_str());
    if (bRun) {
        // The mark lets noteStartingRun() tell a fault of this run from a later one. The state is
        // not published here but when the core's own report arrives.
        io_cCore.startingRun = io_cCore.api->cd_run(io_cCore.handle) == 0;
        return io_cCore.startingRun;
    }
    if (!m_bAttachOption) {
        // attachCore() left out the publishing of a waiting core, so a newly attached one is
        // published here.
        if (in_bAttached)
            publish(io_cCore);
        return true;
    }
    const void* pPc = nullptr;
    if (io_cCore.api->cd_get_program_location(io_cCore.handle, &pPc) == 0) {
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        io_cCore.api->cd_get_logical_address_value(pPc, 0, &nValue, &nSpace);
        io_cCore.api->cd_free_logical_address(pPc);
        // Handled as if the core had reported a pause. The current number keeps it from being
        // dropped as outdated; with no flags set, symbols are loaded and the state is sent, but no
        // frame is selected.
        onCoreEvent(QString::fromStdString(io_cCore.name), io_cCore.currentEventId(), uchar(Paused), 0, 0, 1,
                    QString(), 0, nSpace, nValue);
    }
    return true;
}

void DebugEngine::setCoreSuspended(const std::string& in_cName, bool in_bSuspended)
{
    DebugEngineCore* pCore = findCore(in_cName);
    // The state below the suspension is kept and still updated by reports, so the latest one shows
    // again on resume.
    if (!pCore || pCore->suspended == in_bSuspended)
        return;
    pCore->suspended = in_bSuspended;
    publish(*pCore);
}

void DebugEngine::onDeviceEvent(QString in_cCoreURI, int in_nNewEvent)
{
    // A queued event can arrive after the disconnect, when there is no device library left to ask.
    if (!m_pDeviceControl)
        return;
    const std::string cUri = in_cCoreURI.toStdString();
    const std::string cName = coreNameOf(cUri);
    switch (in_nNewEvent) {
    case Device::DC_EVENT_CORE_GONE:
        // Link errors held back for this core are explained by its going away, so they are not
        // shown any more.
        m_cReports.dropHeld();
        disconnectCoreItem(cUri, Device::DC_CORE_UNPOWERED, true);
        // For two cores the count goes from 2 to 1 without a signal, and the second event, finding
        // 1, sends it. From 0 on it just falls below zero and sends nothing.
        if (m_nCoresToCheck-- == 1)
            emit setCoreChecking(true);
        break;
    case Device::DC_EVENT_SUSPENDED: setCoreSuspended(cName, true); break;
    case Device::DC_EVENT_RESUMED: setCoreSuspended(cName, false); break;
    case Device::DC_EVENT_CONNECTION_LOST:
        connectionLost(tr("Connection to the device has been lost: check your transport, adapter and device."));
        break;
    case Device::DC_EVENT_WAITING_FOR_DEBUGGER:
    case Device::DC_EVENT_AVAILABLE:
    case Device::DC_EVENT_AVAILABLE_NO_CONTROL:
        attachCore(cUri, in_nNewEvent);
        break;
    // An event the engine does not know is treated like a lost connection.
    default:
        connectionLost(tr("Connection to the device has been lost (unexpected device control event %1): check "
                          "your transport, adapter and device.")
                           .arg(in_nNewEvent));
        break;
    }
}

// The loss is told once; what fails after it until the session closes is not.
void DebugEngine::connectionLost(const QString& in_cText)
{
    if (m_bLinkDown)
        return;
    // Worded the same at every loss: the device library's last error may be an earlier call's.
    m_cReports.dropHeld();
    m_cReports.reportDeviceEvent(in_cText.toStdString());
    // Keeps reportError() quiet and this method from running twice, until disconnectDeviceOnly()
    // clears it.
    m_bLinkDown = true;
    m_bDisconnectRequested = true;
    // This just asks for the disconnect; whoever handles the signal has to carry it out.
    emit requestDeviceDisconnect();
}

// Library callbacks.

void DebugEngine::coreStateCallback(void* in_pContext, const char* in_pCoreUri, int in_nEvent)
{
    // Copies the URI before posting, as the library's text need not outlive the callback. A null
    // URI becomes an empty one.
    auto* pEngine = static_cast<DebugEngine*>(in_pContext);
    const QString cUri = in_pCoreUri ? QString::fromUtf8(in_pCoreUri) : QString();
    pEngine->m_cInbox.post([pEngine, cUri, in_nEvent] { emit pEngine->deviceEvent(cUri, in_nEvent); });
}

void DebugEngine::runControlCallback(void* in_pContext, int in_nKind, int in_nState, const void* in_pPc,
                                     const int* in_pStatus)
{
    auto* pCore = static_cast<DebugEngineCore*>(in_pContext);
    CORE_DEBUG* pApi = pCore->api;
    // A core that is not fully attached, or is being taken down, has nothing to report.
    if (!pApi || !pCore->handle)
        return;
    // Kind 1 and unknown kinds make onCoreEvent() detach the core. Kind 0 makes a stop select and
    // show the top frame.
    uint8_t nFlags = in_nKind == 0 ? FlagKind0 : in_nKind == 1 ? FlagKind1 : FlagUnexpected;
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    // The address object is read and freed here, and just its number and space travel through the
    // queue. onCoreEvent() builds a new one from them when it needs it.
    if (in_pPc) {
        pApi->cd_get_logical_address_value(in_pPc, 0, &nValue, &nSpace);
        pApi->cd_free_logical_address(in_pPc);
        nFlags |= FlagPc;
    }
    // Placeholders for a report without status. FlagStatus tells the receiver whether these two
    // values mean anything.
    int nStatus = 1;
    uint8_t nOperation = 8;
    if (in_pStatus) {
        nFlags |= FlagStatus;
        nStatus = in_pStatus[0];
        nOperation = uint8_t(in_pStatus[1]);
    }
    int nState = Unknown;
    switch (in_nState) {
    case 0: nState = Paused; break;
    case 1: nState = Running; break;
    case 2: nState = Sleeping; break;
    case 3: case 4: case 5: nState = Paused; nFlags |= FlagShownPaused; break;
    case 6: nState = Exception; break;
    // State 7 means a core that is gone only together with kind 1; in a report of another kind it
    // stays Unknown.
    case 7: nState = (nFlags & FlagKind1) ? Unpowered : Unknown; break;
    default:
        // A state above 7 sets FlagUnexpected, so the core is detached. Negative values remain
        // Unknown and do not detach it.
        if (in_nState > 7) {
            nState = Unpowered;
            nFlags |= FlagUnexpected;
        }
        break;
    }
    QString cError;
    uint16_t nError = 0;
    // The error is fetched within the callback, since by the time the report is handled another
    // call may have replaced it.
    if (nStatus == 3) {
        const char* pText = nullptr;
        nError = uint16_t(pApi->cd_get_last_error(&pText));
        cError = pText ? QString::fromUtf8(pText) : QString();
    }
    // The number is drawn even for a report that is dropped. onCoreEvent() uses it to tell whether
    // a newer report has come meanwhile.
    const uint32_t nId = pCore->nextEventId();
    if (nId == 1)
        return;
    DebugEngine* pEngine = pCore->engine();
    const QString cName = QString::fromStdString(pCore->name);
    const uint32_t nConnection = pCore->connection();
    // Values are captured by copy because the callback returns before the task runs. Unknown is -1
    // and travels as 255, which onCoreEvent() turns back.
    pEngine->m_cInbox.post([=] {
        // The core may have gone with its connection meanwhile, or been attached again.
        if (pEngine->hasCore(pCore) && pCore->connection() == nConnection)
            emit pCore->coreEvent(cName, nId, uchar(nState), nFlags, nOperation, uchar(nStatus), cError, nError,
                                  nSpace, nValue);
    });
}

// Run-control events.

void DebugEngine::onCoreEvent(QString in_cName, uint in_nEventId, uchar in_nState, uchar in_nFlags,
                              uchar in_nOperation, uchar in_nOperationStatus, QString in_cError, ushort in_nError,
                              uint in_nPCaddressSpaceIndex, qulonglong in_nPCaddress)
{
    const std::string cName = in_cName.toStdString();
    // The pointer becomes null by itself if the core is deleted while its report is being handled.
    const QPointer<DebugEngineCore> pCore = findCore(cName);
    if (!pCore)
        return;
    const int nState = in_nState == 255 ? int(Unknown) : int(in_nState);
    pCore->state = nState;
    // An outdated report still sets the state, but nothing more. If reports 5 and 6 are both
    // queued, 5 stops here because the current number is already 6.
    if (in_nEventId != pCore->currentEventId())
        return;
    if (!isCoreAttached(cName) || !isDeviceConnected())
        return;
    // A core gone (kind 1) reports itself unpowered: it is detached before that state could stop it.
    if (in_nFlags & (FlagKind1 | FlagUnexpected)) {
        m_cReports.dropHeld();
        int nDeviceState = 1;
        m_pDeviceControl->dc_get_core_state(m_pDeviceHandle, pCore->uri.c_str(), &nDeviceState);
        disconnectCoreItem(pCore->uri, nDeviceState, true);
        return;
    }
    if (coreState(cName) == Unpowered)
        return;
    // Done before any stop handling, so that signals sent from there already find the right fault
    // mark.
    noteStartingRun(*pCore, in_nFlags);
    bool bFrameShown = false;
    // False means the core or its session did not survive the loading of symbols. Nothing below
    // may use it then.
    if (isStoppedState(nState) && !handleStop(*pCore, in_nFlags, bFrameShown))
        return;
    if (in_nFlags & FlagStatus) {
        // Kept apart from the core, as the signals sent by handleStatus() may lead to its
        // deletion.
        CORE_DEBUG* const pApi = pCore->api;
        const void* pPc = nullptr;
        if (pApi->cd_create_logical_address(pCore->handle, in_nPCaddress, 0, in_nPCaddressSpaceIndex, &pPc) != 0)
            pPc = nullptr;
        handleStatus(*pCore, in_nFlags, in_nOperation, in_nOperationStatus, in_cError, in_nError, pPc, bFrameShown);
        // Freed only while the core is still attached, since its library is not to be called after
        // the detach.
        if (pPc && pCore && pCore->api)
            pApi->cd_free_logical_address(pPc);
    }
    // Looked up by name, not through the pointer. If the core has gone meanwhile the lookup gives
    // Unpowered.
    emit coreState(in_cName, coreState(cName));
}

// A core the session's own start ran into a fault is no stop of the user's: the window does not follow it.
void DebugEngine::noteStartingRun(DebugEngineCore& io_cCore, uint8_t in_nFlags)
{
    // A report without status clears an old fault mark once the core runs again, unless that run
    // is the session's own start. The first report with status ends the start and decides whether
    // it ended in a fault.
    if (!(in_nFlags & FlagStatus)) {
        if ((io_cCore.state == Running || io_cCore.state == Sleeping) && !io_cCore.startingRun)
            io_cCore.faultedAtStart = false;
        return;
    }
    io_cCore.faultedAtStart = io_cCore.startingRun && io_cCore.state == Exception;
    io_cCore.startingRun = false;
}

// The mark alone is not enough: the core must also still be stopped on an exception.
bool DebugEngine::faultedAtStart(const std::string& in_cCore) const
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    return pCore && pCore->faultedAtStart && pCore->state == Exception;
}

// Prepares symbols and breakpoints for a stop and then shows the top frame. Returns false if the
// core or session changed while symbols were loaded; out_bFrameShown tells handleStatus() that the
// frame is done.
bool DebugEngine::handleStop(DebugEngineCore& io_cCore, uint8_t in_nFlags, bool& out_bFrameShown)
{
    const QPointer<DebugEngineCore> pCore = &io_cCore;
    void* const pHandle = io_cCore.handle;
    const std::string cName = io_cCore.name;
    if (m_pSymbolManager->hasSymbolFiles(cName, false))
        m_pSymbolManager->loadSymbolFiles(cName);
    if (io_cCore.controlAvailable) {
        // One core with moved code is enough to place all breakpoints again. loadAllSymbols()
        // covers all cores, so the loop ends there, and leaving it at once avoids going on with a
        // list the dialog may have changed.
        for (size_t i = 0; i < m_cCores.size(); ++i) {
            if (refreshFileMappings(m_cCores[i]->name)) {
                m_cBreakpointAgent.resetBreakpoints();
                loadAllSymbols();
                break;
            }
        }
    }
    if (!sameSession(pCore, pHandle))
        return false;
    if (in_nFlags & FlagKind0) {
        // The old stack is dropped before selecting. If frame 0 was selected already, as after a
        // step, selectFrame() returns false and no snapshot was taken, so the update is requested
        // here.
        updateFrames(cName);
        if (!selectFrame(cName, 0, true))
            requestUpdate(this, cName, true);
        out_bFrameShown = true;
    }
    return true;
}

// Acts on the outcome of a run-control operation. Status 1 shows the location if handleStop() did
// not, status 3 reports a fault, and other values do nothing.
void DebugEngine::handleStatus(DebugEngineCore& io_cCore, uint8_t in_nFlags, uint8_t in_nOperation,
                               uint8_t in_nStatus, const QString& in_cError, uint16_t in_nError, const void* in_pPc,
                               bool in_bFrameShown)
{
    const QString cName = QString::fromStdString(io_cCore.name);
    if (in_nStatus == 1) {
        if (!in_bFrameShown && (in_nFlags & FlagPc)) {
            updateFrames(io_cCore.name);
            // The editor is moved only for a stopped core; for a running one the frame is selected
            // quietly.
            selectFrame(io_cCore.name, 0, isStoppedState(io_cCore.state));
        }
        if (in_nOperation == 3 || in_nOperation == 4)
            emit showDisassembler(cName, in_pPc, false);
    } else if (in_nStatus == 3 && io_cCore.faultedAtStart) {
        // Checked before the general case, so that a fault of the session's own start gets its own
        // wording.
        m_cReports.reportCoreFault(tr("%1 stopped on a fault as the session started it").arg(cName).toStdString(),
                                   in_cError);
    } else if (in_nStatus == 3) {
        m_cReports.reportCoreFault(tr("DebugEngine::onCoreEvent(%1)").arg(cName).toStdString(), in_cError);
        if (in_nError == Device::CD_ERR_STEP_TIMED_OUT)
            emit showDisassembler(cName, in_pPc, false);
    }
}

// Run control, call stack and code locations.

int DebugEngine::makeProgramAddress(DebugEngineCore& io_cCore, uint64_t in_nAddress, const char* in_pOperation,
                                    const void** out_pAddress)
{
    // Builds an address in the program space and returns 0, or reports the failure under the
    // calling operation's name and returns 1. On 0 the caller must free the address.
    uint32_t nSpace = 0;
    const std::string cPrefix = std::string("DebugEngine::") + in_pOperation + "() - ";
    if (io_cCore.api->cd_get_program_address_space_index(io_cCore.handle, &nSpace) != 0) {
        reportError(io_cCore.api, cPrefix + "cd_get_program_address_space_index()", nullptr);
        return 1;
    }
    if (io_cCore.api->cd_create_logical_address(io_cCore.handle, in_nAddress, 0, nSpace, out_pAddress) != 0) {
        reportError(io_cCore.api, cPrefix + "cd_create_logical_address()", nullptr);
        return 1;
    }
    return 0;
}

void DebugEngine::runToAddress(const std::string& in_cCore, uint64_t in_nAddress)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !pCore->api || !pCore->handle)
        return;
    // Taken before the core is started, while the views still hold the data of the present stop.
    requestSnapshot(in_cCore);
    const void* pAddress = nullptr;
    if (makeProgramAddress(*pCore, in_nAddress, "runToAddress", &pAddress) != 0)
        return;
    const int nResult = pCore->api->cd_run_to_address(pCore->handle, pAddress, -1);
    pCore->api->cd_free_logical_address(pAddress);
    if (nResult != 0)
        reportError(pCore->api, "DebugEngine::runToAddress() - cd_run_to_address()", nullptr);
}

void DebugEngine::setProgramLocation(const std::string& in_cCore, uint64_t in_nAddress)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !pCore->api || !pCore->handle)
        return;
    const void* pAddress = nullptr;
    if (makeProgramAddress(*pCore, in_nAddress, "setProgramLocation", &pAddress) != 0)
        return;
    if (pCore->api->cd_set_program_location(pCore->handle, pAddress) != 0)
        reportError(pCore->api, "DebugEngine::setProgramLocation() - cd_set_program_location()", nullptr);
    pCore->api->cd_free_logical_address(pAddress);
    // The views follow as after a stop: the stack is unwound anew and the location shown.
    updateFrames(in_cCore);
    if (!selectFrame(in_cCore, 0, true))
        requestUpdate(this, in_cCore, true);
    emit coreState(QString::fromStdString(in_cCore), coreState(in_cCore));
}

// Replaces the stored call stack with a new one of at least the given depth. Does nothing unless
// the core is attached and stopped.
void DebugEngine::unwindCallStack(const std::string& in_cCore, uint32_t in_nDepth)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !isStopped(*pCore))
        return;
    if (pCore->callStack.frameCount != 0) {
        const int nResult = pCore->api->cd_free_call_stack(pCore->handle, &pCore->callStack);
        if (nResult != 0)
            reportError(pCore->api, tr("   -> FAILED -> cd_free_call_stack() -> %1").arg(nResult).toStdString(),
                        nullptr);
    }
    pCore->callStack = {0, nullptr};
    // The selected frame must stay within the stack: with frame 40 selected and a depth of 32, 41
    // frames are unwound. Without a selected frame the stored 0xFFFFFFFF wraps to 0 and the given
    // depth holds.
    const uint32_t nDepth = std::max(in_nDepth, pCore->currentFrame + 1);
    const int nResult = pCore->api->cd_unwind_call_stack(pCore->handle, nDepth, &pCore->callStack);
    // A core that runs again before its state report arrived has no stack to unwind: that is no error.
    if (nResult != 0 && nResult != Morvanth::Device::CD_ERR_OPERATION_IN_PROGRESS)
        reportError(pCore->api, tr("   -> cd_unwind_call_stack() failed - %1").arg(nResult).toStdString(), nullptr);
    m_pVariableManager->scheduleUpdate(QString::fromStdString(in_cCore));
}

// Just discards the old stack and its frames. The new one comes from the next unwind, normally in
// the selectFrame() call that follows.
void DebugEngine::updateFrames(const std::string& in_cCore)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !isStopped(*pCore))
        return;
    if (pCore->api->cd_free_call_stack(pCore->handle, &pCore->callStack) != 0)
        reportError(pCore->api, "CoreCallstack::updateFrames() - cd_free_call_stack()", nullptr);
    pCore->callStack = {0, nullptr};
}

// Selects a frame, unwinds the stack for it and sends the location if asked to or if the frame
// changed. The result tells whether the frame number changed, not whether a location was found.
bool DebugEngine::selectFrame(const std::string& in_cCore, uint32_t in_nFrame, bool in_bShowInEditor)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore)
        return false;
    const uint32_t nOld = pCore->currentFrame;
    // Stored before the unwind, which takes its least depth from it.
    pCore->currentFrame = in_nFrame;
    // A stack that is present but too short is unwound as far as the frame needs: with 10 frames
    // and frame 12 asked for, 13 are unwound. In the other cases the usual depth is taken.
    if (pCore->callStack.frameCount != 0 && int32_t(in_nFrame) >= int32_t(pCore->callStack.frameCount))
        unwindCallStack(in_cCore, in_nFrame + 1);
    else
        unwindCallStack(in_cCore, callStackDepth());
    const bool bChanged = in_nFrame != nOld;
    if (bChanged) {
        // Makes requestSnapshot() flush the variables too, as their values belong to the frame
        // selected before.
        m_bSnapshotPending = true;
        requestSnapshot(in_cCore);
    }
    if (!bChanged && !in_bShowInEditor)
        return false;
    const void* pAddress = frameAddress(in_cCore, in_nFrame);
    if (!pAddress)
        return bChanged;
    emit setLocation(QString::fromStdString(in_cCore), pAddress, in_bShowInEditor);
    // Freed right after the signal, so receivers may use the address just during the call and must
    // copy what they want to keep.
    freeAddress(in_cCore, &pAddress);
    return bChanged;
}

// Selecting the present frame of each core again sends its location anew, now by the changed
// choice. Cores without a frame are left alone.
void DebugEngine::setShowCallSiteLocation(bool in_bShow)
{
    m_bShowCallSiteLocation = in_bShow;
    for (size_t i = 0; i < m_cCores.size(); ++i)
        if (m_cCores[i]->currentFrame != s_nNoFrame)
            selectFrame(m_cCores[i]->name, m_cCores[i]->currentFrame, true);
}

// The depth can grow but not shrink, so one view's smaller wish does not shorten the stack of
// another. Returns the depth in force.
uint32_t DebugEngine::raiseCallStackDepth(uint32_t in_nDepth)
{
    if (in_nDepth > m_nCallStackDepth)
        m_nCallStackDepth = in_nDepth;
    return m_nCallStackDepth;
}

// Gives the code address of a frame, or null if the stack does not reach that far. The caller must
// free it with freeAddress().
const void* DebugEngine::frameAddress(const std::string& in_cCore, uint32_t in_nFrame)
{
    const DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !pCore->api || in_nFrame >= pCore->callStack.frameCount)
        return nullptr;
    CORE_DEBUG* pApi = pCore->api;
    void* pFrame = pCore->callStack.frames[in_nFrame];
    const void* pAddress = nullptr;
    int nResult = 0;
    // Frame 0 is where the core stands and has no call site, so the choice applies to its callers.
    // The extended calls are optional in the library and used when present.
    if (in_nFrame > 0 && m_bShowCallSiteLocation)
        nResult = pApi->cd_get_call_site_location_from_frame_ex
                      ? pApi->cd_get_call_site_location_from_frame_ex(pCore->handle, pFrame, &pAddress)
                      : pApi->cd_get_call_site_location_from_frame(pFrame, &pAddress);
    else
        nResult = pApi->cd_get_code_location_from_frame_ex
                      ? pApi->cd_get_code_location_from_frame_ex(pCore->handle, pFrame, &pAddress)
                      : pApi->cd_get_code_location_from_frame(pFrame, &pAddress);
    // With this code the library may still hand out an address. It is freed here, as the result
    // counts as a failure.
    if (nResult == Device::CD_ERR_EARLIER_STOP_FRAME && pAddress)
        pApi->cd_free_logical_address(pAddress);
    return nResult == 0 ? pAddress : nullptr;
}

void DebugEngine::showLocation(const std::string& in_cCore, bool in_bInSource)
{
    DebugEngineCore* pCore = findCore(in_cCore);
    if (!pCore || !pCore->api || !pCore->handle)
        return;
    const void* pPc = nullptr;
    if (pCore->api->cd_get_program_location(pCore->handle, &pPc) != 0) {
        reportError(pCore->api, "DebugEngine::showLocation() - cd_get_program_location()", nullptr);
        return;
    }
    if (in_bInSource)
        requestSourceFileByAddress(in_cCore, pPc, true);
    else
        emit showDisassembler(QString::fromStdString(in_cCore), pPc, false);
    // The signals above pass the address on directly, so it must stay alive until they have
    // returned.
    pCore->api->cd_free_logical_address(pPc);
}

// Fails quietly with null if the core is not attached or the library refuses. The caller owns the
// address and returns it through freeAddress().
const void* DebugEngine::createAddress(const std::string& in_cCore, uint64_t in_nValue, bool in_bProgram)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    uint32_t nSpace = 0;
    const void* pAddress = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return nullptr;
    const int nIndex = in_bProgram ? pApi->cd_get_program_address_space_index(pHandle, &nSpace)
                                   : pApi->cd_get_data_address_space_index(pHandle, &nSpace);
    if (nIndex != 0 || pApi->cd_create_logical_address(pHandle, in_nValue, 0, nSpace, &pAddress) != 0)
        return nullptr;
    return pAddress;
}

const void* DebugEngine::createDataAddress(const std::string& in_cCore, uint64_t in_nValue)
{
    return createAddress(in_cCore, in_nValue, false);
}

const void* DebugEngine::createProgramAddress(const std::string& in_cCore, uint64_t in_nValue)
{
    return createAddress(in_cCore, in_nValue, true);
}

bool DebugEngine::getAddressValue(const std::string& in_cCore, const void* in_pAddress, uint64_t* out_pValue,
                                  uint32_t* out_pSpace)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    return getCoreDebug(in_cCore, &pApi, &pHandle)
           && pApi->cd_get_logical_address_value(in_pAddress, 0, out_pValue, out_pSpace) == 0;
}

// The pointer is cleared even if freeing fails, so it cannot be freed twice. If the core is no
// longer attached it stays as it is.
bool DebugEngine::freeAddress(const std::string& in_cCore, const void** io_pAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return false;
    const int nResult = pApi->cd_free_logical_address(*io_pAddress);
    *io_pAddress = nullptr;
    return nResult == 0;
}

// Returns twice the address size, the hex digits for that many bytes: 4 gives 8, and 8 gives 16.
// Without an attached core or a descriptor it returns 0.
int DebugEngine::addressPadding(const std::string& in_cCore, bool in_bProgram)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return 0;
    const void* pDescriptor = nullptr;
    const int nResult = in_bProgram ? pApi->cd_get_program_address_space(pHandle, &pDescriptor)
                                    : pApi->cd_get_data_address_space(pHandle, &pDescriptor);
    if (nResult != 0 || !pDescriptor) {
        reportError(pApi, "DebugEngine::addressPadding() - cd_get_program_address_space()", nullptr);
        return 0;
    }
    return 2 * int(static_cast<const Device::AddressSpace*>(pDescriptor)->addressSize);
}

std::string DebugEngine::functionName(const std::string& in_cCore, const void* in_pAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const char* pName = nullptr;
    // The name lookup is optional in the library, so its entry is tested before the call.
    if (!getCoreDebug(in_cCore, &pApi, &pHandle) || !pApi->cd_get_function_name_for_code_address
        || pApi->cd_get_function_name_for_code_address(pHandle, in_pAddress, &pName) != 0 || !pName)
        return std::string();
    return pName;
}

bool DebugEngine::hasSourceFile(const std::string& in_cCore, const void* in_pAddress, bool in_bMustExist)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const char* pPath = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle)
        || pApi->cd_get_physical_file_path_for_code_address(pHandle, in_pAddress, &pPath) != 0)
        return false;
    // Without in_bMustExist a successful lookup is enough, even if the file is not on this
    // computer.
    return !in_bMustExist || (pPath && QFileInfo::exists(QString::fromUtf8(pPath)));
}

bool DebugEngine::hasProgramBreakpoint(const std::string& in_cCore, const void* in_pAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return false;
    // Preset to null, so that after a failed listing the loop does not run and nothing is freed.
    const Device::ProgramBreakpoint* pList = nullptr;
    uint32_t nCount = 0;
    pApi->cd_list_program_bps(pHandle, &pList, &nCount);
    bool bFound = false;
    for (uint32_t i = 0; pList && i < nCount && !bFound; ++i) {
        // Preset to different: addresses match only if the comparison succeeds and writes 0.
        int nDiffer = 1;
        bFound = pApi->cd_compare_logical_addresses(in_pAddress, pList[i].address, &nDiffer) == 0 && nDiffer == 0;
    }
    if (pList)
        pApi->cd_free_program_bp_list(pList);
    return bFound;
}

// Finds the path recorded in the symbols for a source file, by way of an instruction near the
// given line. Returns an empty string if the file or line is not known to the core.
std::string DebugEngine::relativeFilename(const std::string& in_cCore, const std::string& in_cFile, uint32_t in_nLine)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return std::string();
    Device::DebugInstructionInfo* pInfos = nullptr;
    uint32_t nCount = 0;
    int nResult = Device::CD_ERR_NO_CODE_AT_LINE;
    for (uint32_t i = 0; i < 10 && nResult == Device::CD_ERR_NO_CODE_AT_LINE; ++i)
        nResult = pApi->cd_get_debug_instruction_info_from_source_location(pHandle, in_cFile.c_str(),
                                                                            int(in_nLine + i), &pInfos, &nCount);
    // The file is simply not part of this core's program, so nothing is reported.
    if (nResult == Device::CD_ERR_CANNOT_RESOLVE || nResult == Device::CD_ERR_NO_LOADER_ENTRY)
        return std::string();
    if (nResult != 0 && nResult != Device::CD_ERR_INVALID_PARAMETER && nResult != Device::CD_ERR_NO_CODE_AT_LINE) {
        reportError(pApi, "DebugEngine::relativeFilename() - cd_get_debug_instruction_info_from_source_location()",
                    nullptr);
        return std::string();
    }
    if (!pInfos)
        return std::string();
    const char* pFolder = nullptr;
    const char* pName = nullptr;
    const char* pPath = nullptr;
    const int nPath = pApi->cd_get_logical_file_path_for_code_address(pHandle, pInfos[0].address, &pFolder, &pName,
                                                                       &pPath);
    if (nPath != 0 && nPath != Device::CD_ERR_NO_COMPILE_UNIT)
        reportError(pApi, "DebugEngine::relativeFilename() - cd_get_logical_file_path_for_code_address()", nullptr);
    // Taken into an own string before the instruction infos are freed.
    const std::string cPath = nPath == 0 && pPath ? pPath : "";
    if (pApi->cd_free_debug_instruction_infos(&pInfos, nCount) != 0) {
        reportError(pApi, "DebugEngine::relativeFilename - cd_free_debug_instruction_infos()", nullptr);
        return std::string();
    }
    return cPath;
}

// Finds the line a breakpoint would land on, within ten lines from the given one, or -1. Symbols
// are loaded first, as without them no line has an address.
int DebugEngine::findSourceLine(const std::string& in_cCore, const std::string& in_cFile, int in_nLine)
{
    if (!isCoreAttached(in_cCore))
        return -1;
    // Loading may open the breakpoint conflict dialog: the core's table and handle are taken after it.
    loadSymbols(in_cCore);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return -1;
    int nResult = -1;
    const void* pFirst = nullptr;
    for (int i = 0; i < 10; ++i) {
        const void* pAddress = nullptr;
        if (pApi->cd_get_single_break_address_from_source_location(pHandle, in_cFile.c_str(), in_nLine + i, &pAddress)
            != 0)
            continue;
        if (nResult == -1) {
            pFirst = pAddress;
            nResult = in_nLine + i;
            continue;
        }
        int nDiffer = 1;
        const int nCompare = pApi->cd_compare_logical_addresses(pAddress, pFirst, &nDiffer);
        // This address is freed at once, whereas the first is kept for the comparison and freed
        // after the loop.
        pApi->cd_free_logical_address(pAddress);
        if (nCompare == 0 && nDiffer == 0)
            nResult = in_nLine + i;
        break;
    }
    if (pFirst)
        pApi->cd_free_logical_address(pFirst);
    return nResult;
}

// Update timers and snapshots.

UpdateRequest& DebugEngine::updateEntry(QHash<QString, UpdateRequest>& io_cHash, const QString& in_cCore, bool in_bFast)
{
    // Each core has its own entry in the fast and the slow table, created with its timer on first
    // use and then reused.
    auto it = io_cHash.find(in_cCore);
    if (it != io_cHash.end())
        return it.value();
    UpdateRequest& cEntry = io_cHash[in_cCore];
    if (in_bFast)
        cEntry.timer = Helper::DelayEvent(tr("DebugEngine::onDelayEventFastUpdate()"), 100, this,
                                          &DebugEngine::onDelayEventFastUpdate);
    else
        cEntry.timer = Helper::DelayEvent(tr("DebugEngine::onDelayEventSlowUpdate()"), 1000, this,
                                          &DebugEngine::onDelayEventSlowUpdate);
    return cEntry;
}

void DebugEngine::requestUpdate(QObject* in_pSender, const std::string& in_cCore, bool in_bRefresh)
{
    const QString cKey = QString::fromStdString(in_cCore);
    // One request starts both timers, with delays of 100 and 1000, so views can choose how often
    // they refresh.
    for (bool bFast : {false, true}) {
        UpdateRequest& cEntry = updateEntry(bFast ? m_cFastUpdates : m_cSlowUpdates, cKey, bFast);
        cEntry.sender = in_pSender;
        // A wish for a refresh is kept until the timer fires: true followed by false still gives a
        // refresh. The sender, in contrast, is the latest one.
        cEntry.refresh = cEntry.refresh || in_bRefresh;
        cEntry.timer.trigger(false);
    }
}

void DebugEngine::fireUpdate(QHash<QString, UpdateRequest>& io_cHash, const Helper::DelayEvent& in_cEvent, bool in_bFast)
{
    for (auto it = io_cHash.begin(); it != io_cHash.end(); ++it) {
        // The event does not name its core, so the entry is found by the address of the timer it
        // holds.
        if (&it.value().timer != &in_cEvent)
            continue;
        if (!in_bFast)
            m_pVariableManager->flushUpdate(it.key());
        UpdateRequest& cEntry = it.value();
        const bool bRefresh = cEntry.refresh;
        // Cleared before the signal, so a refresh requested by a receiver counts for the next
        // update and is not lost.
        cEntry.refresh = false;
        emit updateAllData(cEntry.sender, in_bFast, bRefresh);
        return;
    }
}

void DebugEngine::onDelayEventFastUpdate(const Helper::DelayEvent& in_cEvent)
{
    fireUpdate(m_cFastUpdates, in_cEvent, true);
}

void DebugEngine::onDelayEventSlowUpdate(const Helper::DelayEvent& in_cEvent)
{
    fireUpdate(m_cSlowUpdates, in_cEvent, false);
}

void DebugEngine::fireIfRunning(QHash<QString, UpdateRequest>& io_cHash, const QString& in_cCore)
{
    auto it = io_cHash.find(in_cCore);
    // Just a timer that is waiting is fired, so a core without an open request causes no signal.
    if (it != io_cHash.end() && it.value().timer.isActive())
        it.value().timer.trigger(true);
}

void DebugEngine::flushUpdates(const std::string& in_cCore)
{
    if (in_cCore.empty())
        return;
    const QString cKey = QString::fromStdString(in_cCore);
    fireIfRunning(m_cFastUpdates, cKey);
    fireIfRunning(m_cSlowUpdates, cKey);
}

// Completes open updates and then has the views keep their data. Fast updates come first; after a
// frame change the variables are flushed as well, and if that did something, updates are fired
// again to carry it to the views.
void DebugEngine::requestSnapshot(const std::string& in_cCore)
{
    const QString cKey = QString::fromStdString(in_cCore);
    fireIfRunning(m_cFastUpdates, cKey);
    if (m_bSnapshotPending && m_pVariableManager->flushUpdate(cKey) && !in_cCore.empty()) {
        fireIfRunning(m_cFastUpdates, cKey);
        fireIfRunning(m_cSlowUpdates, cKey);
    }
    // The mark holds for one snapshot; selectFrame() sets it again at the next change of frame.
    m_bSnapshotPending = false;
    emit snapshotAllData(cKey);
}

// Device properties, symbol files and settings.

bool DebugEngine::setDeviceProperty(const std::string& in_cName, const std::string& in_cValue, bool in_bIsPath)
{
    // An equal value changes nothing, the path mark included, and sends no signal. An unset name
    // reads as empty, so setting it to an empty value creates no entry.
    if (deviceProperty(in_cName) == in_cValue)
        return false;
    DeviceProperty& cProperty = m_cDeviceProperties[in_cName];
    cProperty.value = in_cValue;
    cProperty.isPath = in_bIsPath;
    emit kitChanged();
    return true;
}

// The reference leads to the stored value itself, so copy it if the properties may change or be
// cleared meanwhile.
const std::string& DebugEngine::deviceProperty(const std::string& in_cName)
{
    const auto it = m_cDeviceProperties.find(in_cName);
    return it == m_cDeviceProperties.end() ? s_cEmpty : it->second.value;
}

std::list<std::string> DebugEngine::devicePropertyNames()
{
    std::list<std::string> cNames;
    for (const auto& cEntry : m_cDeviceProperties)
        cNames.push_back(cEntry.first);
    return cNames;
}

bool DebugEngine::devicePropertyType(const std::string& in_cName)
{
    const auto it = m_cDeviceProperties.find(in_cName);
    return it != m_cDeviceProperties.end() && it->second.isPath;
}

void DebugEngine::clearDeviceProperties()
{
    m_cDeviceProperties.clear();
    m_cConfigurationValues.clear();
}

void DebugEngine::setConfigurationValues(const ConfigurationValues& in_cValues)
{
    if (&in_cValues != &m_cConfigurationValues)
        m_cConfigurationValues = in_cValues;
}

// An empty name asks for the kit itself. In a protected kit a core counts as open as soon as one
// of its symbol files is loaded; in an unprotected kit no core is protected.
bool DebugEngine::isCoreProtected(const std::string& in_cCore)
{
    if (in_cCore.empty() || !m_bKitProtected)
        return m_bKitProtected;
    for (size_t i = 0; i < m_pSymbolManager->symbolFileCount(); ++i) {
        const SymbolFile* pFile = m_pSymbolManager->symbolFile(i);
        if (pFile->core == in_cCore && pFile->loaded)
            return false;
    }
    return true;
}

bool DebugEngine::loadSymbols(const std::string& in_cCore)
{
    const bool bLoaded = m_pSymbolManager->loadSymbolFiles(in_cCore);
    // New symbols of one core can resolve breakpoints, so these are applied again and, while some
    // are pending, other cores' symbols are loaded too.
    if (bLoaded)
        loadAllSymbols();
    return bLoaded;
}

// Places the breakpoints with what is loaded, then loads further cores one by one until none is
// pending. This avoids loading symbols that no breakpoint needs.
void DebugEngine::loadAllSymbols()
{
    m_cBreakpointAgent.applyBreakpoints();
    // Goes by index and reads the size each time, since a disconnect in the conflict dialog
    // empties the list and would invalidate iterators.
    for (size_t i = 0; i < m_cCores.size(); ++i) {
        if (!m_pBreakpointManager || !m_pBreakpointManager->hasPending())
            break;
        const std::string cName = m_cCores[i]->name;
        if (!m_pSymbolManager->hasSymbolFiles(cName, false))
            continue;
        // Override cursors stack up, so the one set here is removed right after the load, before
        // breakpoints are applied and a dialog may appear.
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const bool bLoaded = m_pSymbolManager->loadSymbolFiles(cName);
        QGuiApplication::restoreOverrideCursor();
        if (bLoaded)
            m_cBreakpointAgent.applyBreakpoints();
    }
    if (m_pBreakpointManager)
        m_pBreakpointManager->applyBreakpoints(false);
}

// Reads where the core's program sections lie and tells whether one has moved since the last call.
// handleStop() then places the breakpoints again, as their addresses no longer fit.
bool DebugEngine::refreshFileMappings(const std::string& in_cCore)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle))
        return false;
    auto it = std::find_if(m_cFileMappings.begin(), m_cFileMappings.end(),
                           [&](const CoreFileMappings& in_cEntry) { return in_cEntry.core == in_cCore; });
    // A core seen for the first time starts with an empty list, so any section with a nonzero
    // address counts as changed.
    if (it == m_cFileMappings.end())
        it = m_cFileMappings.insert(m_cFileMappings.end(), CoreFileMappings{in_cCore, {}});
    uint32_t nSpace = 0xFFFFFFFF;
    Device::DeviceToFileMappings cList{0, nullptr};
    // On failure the earlier mappings are kept and no change is told.
    if (pApi->cd_get_program_address_space_index(pHandle, &nSpace) != 0
        || pApi->cd_get_device_to_file_mappings(pHandle, nSpace, &cList) != 0)
        return false;
    std::vector<DeviceFileMapping> cNew;
    for (uint32_t i = 0; i < cList.count; ++i) {
        const Device::DeviceToFileMapping& cEntry = cList.entries[i];
        DeviceFileMapping cRecord;
        // An address that cannot be read is stored as 0, which for a section not seen before means
        // no change.
        if (pApi->cd_get_logical_address_value(cEntry.address, 0, &cRecord.address, &cRecord.space) != 0) {
            cRecord.address = 0;
            cRecord.space = 0;
        }
        cRecord.fileOffset = cEntry.fileOffset;
        // The reserved field holds the upper half of the size and is widened before the shift: 1
        // there and 0x10 in size give 0x100000010.
        cRecord.size = (uint64_t(cEntry.reserved) << 32) | cEntry.size;
        cRecord.symbolHandle = cEntry.symbolHandle;
        cNew.push_back(cRecord);
    }
    pApi->cd_free_device_to_file_mappings(&cList);
    bool bChanged = false;
    for (const DeviceFileMapping& cRecord : cNew) {
        // A section is recognised by file offset and symbol handle. If known, a different address
        // is a change; a section that has vanished is not.
        const auto match = std::find_if(it->mappings.begin(), it->mappings.end(), [&](const DeviceFileMapping& in_c) {
            return in_c.fileOffset == cRecord.fileOffset && in_c.symbolHandle == cRecord.symbolHandle;
        });
        bChanged = match != it->mappings.end() ? match->address != cRecord.address : cRecord.address != 0;
        if (bChanged)
            break;
    }
    // Stored in either case, so the next call compares with this reading and a move is told once.
    it->mappings = cNew;
    return bChanged;
}

// Stops at the first core that changed, so the cores behind it are not read in this call.
bool DebugEngine::updateFileMappings()
{
    for (size_t i = 0; i < m_cCores.size(); ++i)
        if (refreshFileMappings(m_cCores[i]->name))
            return true;
    return false;
}

void DebugEngine::addSymbolFile(const std::string& in_cCore, const std::string& in_cPath)
{
    // An existing symbol file decides the folder and overrides all else. Otherwise the given path,
    // the last one used and the configured property are tried in this order.
    const SymbolFile* pFirst = m_pSymbolManager->symbolFile(0);
    QString cFolder = QString::fromStdString(in_cPath);
    if (cFolder.isEmpty())
        cFolder = m_pSymbolManager->lastSymbolPath();
    if (cFolder.isEmpty())
        cFolder = QString::fromStdString(deviceProperty("symbolPath"));
    if (pFirst)
        cFolder = QFileInfo(QString::fromStdString(pFirst->elfPath)).absolutePath();
    std::vector<std::string> cNames;
    // The names come from the kit, so the dialog can offer cores without a connected device.
    for (const CoreInfo& cInfo : cores(true))
        cNames.push_back(cInfo.name);
    SymbolFileDialog cDialog(m_pParent);
    cDialog.setWindowTitle(tr("Add Symbol File"));
    cDialog.setDirectory(cFolder);
    cDialog.setSymbolFile(cFolder);
    cDialog.setCores(cNames, in_cCore);
    if (cDialog.exec() != QDialog::Accepted)
        return;
    const std::string cChosen = cDialog.coreName();
    size_t nIndex = size_t(-1);
    const bool bAdded = m_pSymbolManager->addSymbolFile(cChosen, cDialog.symbolFile().toStdString(), &nIndex);
    m_pSymbolManager->notifySymbolsChanged(QString::fromStdString(cChosen), true);
    // The location is shown again only if the file was added for the core this call was made for,
    // as the new symbols change nothing for it otherwise.
    if (!bAdded || cChosen != in_cCore || !m_pSymbolManager->symbolFile(nIndex))
        return;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const void* pPc = nullptr;
    if (!getCoreDebug(in_cCore, &pApi, &pHandle) || pApi->cd_get_program_location(pHandle, &pPc) != 0)
        return;
    selectFrame(in_cCore, 0, false);
    // The new symbols may give the present location a source file, so it is requested anew. The
    // address is freed after the signals.
    requestSourceFileByAddress(in_cCore, pPc, false);
    requestUpdate(this, in_cCore, true);
    pApi->cd_free_logical_address(pPc);
}

void DebugEngine::resetBreakpoints()
{
    m_cBreakpointAgent.resetBreakpoints();
}

void DebugEngine::setBreakpoint(Breakpoint* in_pBreakpoint)
{
    m_cBreakpointAgent.requestBreakpoint(in_pBreakpoint, true);
}

void DebugEngine::unsetBreakpoint(Breakpoint* in_pBreakpoint)
{
    m_cBreakpointAgent.unsetWithChildren(in_pBreakpoint);
}

// The call site choice and the last browsed path are stored once for all devices; the symbol files
// go under the given device URI.
void DebugEngine::saveSettings(UserSettings* in_pSettings, const std::string& in_cDeviceURI)
{
    if (!in_pSettings)
        return;
    const std::string cPrefix = "settings/";
    in_pSettings->setBool(cPrefix + "CallSiteLocation", m_bShowCallSiteLocation);
    m_pSymbolManager->saveLastBrowse(*in_pSettings, cPrefix);
    m_pSymbolManager->saveSymbolFiles(*in_pSettings, cPrefix, in_cDeviceURI);
}

ELFlist DebugEngine::loadSettings(UserSettings* in_pSettings, const std::string& in_cDeviceURI)
{
    ELFlist cResult;
    if (!in_pSettings)
        return cResult;
    const std::string cPrefix = "settings/";
    // Without a stored choice frames show their call sites, as in a new engine.
    std::string cCallSite;
    m_bShowCallSiteLocation = !in_pSettings->getString(cPrefix + "CallSiteLocation", cCallSite) || cCallSite == "true";
    // Restored only while no device is connected, so that a running session keeps the symbol files
    // it works with.
    if (!isDeviceConnected() && !in_cDeviceURI.empty()) {
        m_pSymbolManager->loadLastBrowse(*in_pSettings, cPrefix);
        m_pSymbolManager->restoreSymbolFiles(*in_pSettings, cPrefix, in_cDeviceURI);
    }
    // The result is built from the manager's present list, whether or not anything was restored,
    // and pairs of core and path that repeat are left out.
    for (size_t i = 0; i < m_pSymbolManager->symbolFileCount(); ++i) {
        const SymbolFile* pFile = m_pSymbolManager->symbolFile(i);
        const ELF cFile{pFile->core, pFile->elfPath};
        if (!cResult.contains(cFile))
            cResult.append(cFile);
    }
    return cResult;
}

} // namespace Morvanth::Debugger
