/*
 * Keeps the connection to one device together with the cores found on it, and answers the
 * debugger's views through the CoreServices interface. Properties, options and breakpoints come in
 * through the public methods, while changes leave as Qt signals that views and managers can
 * connect to. Reports of the libraries arrive in two static callbacks, and the event slots take
 * them up in the GUI thread, where stops, call stacks and update timers are dealt with. Calls name
 * a core by string, since the core objects themselves are deleted at a disconnect.
 */
#pragma once

#include "common/DelayEvent.h"
#include "debugger/engine/BreakpointAgent.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/ErrorReports.h"
#include "debugger/engine/ReportInbox.h"
#include "device/DeviceControl.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class QWidget;

namespace Morvanth::Debugger {

// Only pointers and references to these two types appear below, so declarations suffice here; code
// that calls into them needs their headers.
class Breakpoint;
class DebugEngineCore;

// A device property: its value, and whether it is a file path.
struct DeviceProperty
{
    std::string value;
    // False unless set, so an entry created by name alone counts as plain text.
    bool isPath = false;
};

// One device-to-file mapping as cached: its address, address space and the library's further words.
struct DeviceFileMapping
{
    uint64_t address = 0;
    // Belongs to the address: where a device has several address spaces, the number alone does not
    // identify a place, so compare both.
    uint32_t space = 0;
    uint64_t fileOffset = 0;
    uint64_t size = 0;
    uint64_t symbolHandle = 0;
};

// The cached mappings of one core. The engine keeps these records in a vector, so finding a core
// means comparing names, and the container itself does not prevent two records for the same core.
struct CoreFileMappings
{
    std::string core;
    std::vector<DeviceFileMapping> mappings;
};

// One core's update timer with the last requester and whether a refresh was asked for.
struct UpdateRequest
{
    Helper::DelayEvent timer;
    // A plain pointer that does not turn null when the requester is deleted, so treat it as an
    // identity to compare, not as an object to call.
    QObject* sender = nullptr;
    bool refresh = false;
};

// The model behind the debugger: the connection to one device through a kit session, its cores with
// their run state and call stacks, the device properties the IDE hands down, and the timers that tell
// the views when to read again. The one implementation of CoreServices. GUI thread only, but for the
// two library callbacks, which only hand their reports to the GUI thread, where deviceEvent and coreEvent are
// emitted.
class DebugEngine : public QObject, public CoreServices
{
    Q_OBJECT
    Q_INTERFACES(Morvanth::Debugger::CoreServices)

public:
    using UserSettings = Common::File::UserSettings;
    using ConfigurationValues = std::vector<std::pair<std::string, std::string>>;

    DebugEngine(QWidget* in_pParent, const std::string& in_cCompatibility, BreakpointManager* in_pBreakpoints,
                const BreakpointIcons* in_pIcons);
    // Disconnects a connected device without saving, closes the kit session, deletes the managers.
    ~DebugEngine() override;

    void connectDeviceEvents();
    bool setDeviceProperty(const std::string& in_cName, const std::string& in_cValue, bool in_bIsPath);
    void clearDeviceProperties();
    void setConfigurationValues(const ConfigurationValues& in_cValues);
    void setTrackCores(bool in_bTrack) { m_bTrackCores = in_bTrack; }
    // Takes the numbers of Qt::CheckState: 2 makes trackVariablesFully() true, 1 makes
    // trackVariablesPartially() true, and with 0 both are false.
    void setTrackVariables(int in_nCheckState) { m_nTrackVariables = in_nCheckState; }
    // Only stores the flag; the call does not disconnect anything by itself.
    void setDisconnectRequested(bool in_bRequested) { m_bDisconnectRequested = in_bRequested; }
    // Held by the manager while it reconnects after a loss: the link counts as down until it is done.
    void setReconnecting(bool in_bReconnecting) { m_bReconnecting = in_bReconnecting; }
    void resetBreakpoints();
    void setBreakpoint(Breakpoint* in_pBreakpoint);
    void unsetBreakpoint(Breakpoint* in_pBreakpoint);
    void loadAllSymbols();
    bool updateFileMappings();
    bool refreshFileMappings(const std::string& in_cCore);
    void saveSettings(UserSettings* in_pSettings, const std::string& in_cDeviceURI);
    // The returned list has the type connectDevice() takes for its symbol files, so it can be
    // handed on unchanged.
    ELFlist loadSettings(UserSettings* in_pSettings, const std::string& in_cDeviceURI);
    void flushUpdates(const std::string& in_cCore);
    void runToAddress(const std::string& in_cCore, uint64_t in_nAddress);
    void setProgramLocation(const std::string& in_cCore, uint64_t in_nAddress);
    int findSourceLine(const std::string& in_cCore, const std::string& in_cFile, int in_nLine);
    void updateFrames(const std::string& in_cCore);

    // CoreServices.
    bool loadSymbols(const std::string& in_cCore) override;
    int addressPadding(const std::string& in_cCore, bool in_bProgram) override;
    // Splits an opaque address into its number and its address space. Code that wants to compare
    // or print addresses needs these two, because the pointer value itself says nothing about the
    // place on the device.
    bool getAddressValue(const std::string& in_cCore, const void* in_pAddress, uint64_t* out_pValue,
                         uint32_t* out_pSpace) override;
    BreakpointManager* breakpointManager() override { return m_pBreakpointManager; }
    bool isCoreActive(const std::string& in_cCore) override;
    bool isCoreAttached(const std::string& in_cCore) override;
    void disconnectDevice(UserSettings* in_pSettings) override;
    uint32_t debuggingOptions() override { return m_nDebuggingOptions; }
    bool connectDevice(UserSettings* in_pSettings, bool in_bSkipKitVerification, const std::string& in_cKitURI,
                       const std::string& in_cDeviceURI, const std::string& in_cCoreMapping,
                       const ELFlist& in_cSymbolFiles, uint32_t in_nOptions, bool in_bAttach) override;
    // Returned by reference: copy the value to keep it beyond a later setDeviceProperty() or
    // clearDeviceProperties().
    const std::string& deviceProperty(const std::string& in_cName) override;
    std::list<std::string> devicePropertyNames() override;
    bool getCoreDebug(const std::string& in_cCore, CORE_DEBUG** out_pApi, void** out_pHandle) override;
    // The records are returned by value, so a list already held does not follow later changes of a
    // core's state; ask again after an event.
    std::vector<CoreInfo> cores(bool in_bFromKit) override;
    std::string coreURI(const std::string& in_cCore) override;
    // The result is an opaque address of the debug library, not memory of this process: never
    // dereference it, and give it back through freeAddress() when done.
    const void* createDataAddress(const std::string& in_cCore, uint64_t in_nValue) override;
    const void* createProgramAddress(const std::string& in_cCore, uint64_t in_nValue) override;
    std::string debugCore() override { return m_cDebugCore; }
    std::string deviceURI() override;
    std::string errorText(CORE_DEBUG* in_pApi, int in_nCode) override;
    void requestFindAllReferences(const std::string& in_cText) override;
    const void* frameAddress(const std::string& in_cCore, uint32_t in_nFrame) override;
    uint32_t currentFrame(const std::string& in_cCore) override;
    // Hands out a pointer, not a copy. Fetch it anew after the stack was unwound or freed instead
    // of keeping it.
    const CallStack* callStack(const std::string& in_cCore) override;
    bool showCallSiteLocation() override { return m_bShowCallSiteLocation; }
    // Takes a pointer to the caller's pointer, which lets the call change that variable as well as
    // release the address it names.
    bool freeAddress(const std::string& in_cCore, const void** io_pAddress) override;
    std::string functionName(const std::string& in_cCore, const void* in_pAddress) override;
    void requestDisassembler(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow) override;
    void requestMemory(const std::string& in_cCore, const void* in_pAddress) override;
    void requestSourceFile(const std::string& in_cCore, const std::string& in_cFile, int in_nLine) override;
    void requestSourceFileByAddress(const std::string& in_cCore, const void* in_pAddress,
                                    bool in_bForceEditorChange) override;
    bool hasMemoryMap(const std::string& in_cCore) override;
    const BreakpointIcons* breakpointIcons() override { return m_pBreakpointIcons; }
    bool hasProgramBreakpoint(const std::string& in_cCore, const void* in_pAddress) override;
    // An open session alone is not enough: once the device is marked lost this is false although
    // the handle may still be set. Code that has to close the session must therefore look at the
    // handle, not at this result.
    bool isDeviceConnected() override { return m_pDeviceHandle && !m_bDeviceLost; }
    // Either cause is enough, and neither setter touches the other flag: the end of a reconnect
    // does not clear a reported loss. This can be true while isDeviceConnected() is true as well,
    // since the two read different members.
    bool isLinkDown() override { return m_bLinkDown || m_bReconnecting; }
    // The core stopped on a fault in the run the session started it with, and has not run since.
    bool faultedAtStart(const std::string& in_cCore) const;
    bool devicePropertyType(const std::string& in_cName) override;
    bool attachOption() override { return m_bAttachOption; }
    bool isCoreProtected(const std::string& in_cCore) override;
    bool isCoreRunning(const std::string& in_cCore) override;
    bool hasSourceFile(const std::string& in_cCore, const void* in_pAddress, bool in_bMustExist) override;
    bool trackCores() override { return m_bTrackCores; }
    bool trackVariablesFully() override { return m_nTrackVariables == 2; }
    bool trackVariablesPartially() override { return m_nTrackVariables == 1; }
    std::string kitURI() override;
    uint32_t callStackDepth() override { return m_nCallStackDepth; }
    QChar memberSeparator() override { return QLatin1Char('.'); }
    QChar scopeSeparator() override { return QLatin1Char(':'); }
    void addSymbolFile(const std::string& in_cCore, const std::string& in_cPath) override;
    // Points at the engine's own vector, so it is never null and lives as long as the engine.
    // Setting the values again can move the elements, so do not keep iterators or references into
    // it.
    const ConfigurationValues* configurationValues() override { return &m_cConfigurationValues; }
    std::string relativeFilename(const std::string& in_cCore, const std::string& in_cFile, uint32_t in_nLine) override;
    void reportSystemInfo(const std::string& in_cMessage) override;
    void reportError(CORE_DEBUG* in_pApi, const std::string& in_cContext, std::string* out_pErrorText) override;
    void requestCoreSelect(const std::string& in_cCore) override;
    // Raises the flag and nothing more: the handle, the cores and their stacks stay as they are
    // and still need the regular disconnect.
    void setDeviceLost() override { m_bDeviceLost = true; }
    bool selectFrame(const std::string& in_cCore, uint32_t in_nFrame, bool in_bShowInEditor) override;
    void setShowCallSiteLocation(bool in_bShow) override;
    void requestSnapshot(const std::string& in_cCore) override;
    uint32_t raiseCallStackDepth(uint32_t in_nDepth) override;
    void showLocation(const std::string& in_cCore, bool in_bInSource) override;
    bool requestSelectByName(const std::string& in_cCore, const std::string& in_cName, bool in_bRaise) override;
    SymbolManager* symbolManager() override { return m_pSymbolManager; }
    int coreState(const std::string& in_cCore) override;
    void requestUpdate(QObject* in_pSender, const std::string& in_cCore, bool in_bRefresh) override;
    void unwindCallStack(const std::string& in_cCore, uint32_t in_nDepth) override;
    VariableManager* variableManager() override { return m_pVariableManager; }

    // The library callbacks (library threads).
    static void coreStateCallback(void* in_pContext, const char* in_pCoreUri, int in_nEvent);
    // Static, since a C library calls through a plain function pointer and knows no object; that
    // has to come back through in_pContext. Whatever the other pointers name must be copied before
    // returning, because the report is handled later in another thread.
    static void runControlCallback(void* in_pContext, int in_nKind, int in_nState, const void* in_pPc,
                                   const int* in_pStatus);

signals:
    void closeDisassembler(QString in_cCoreName);
    void coreListUpdated(QStringList in_cCoreList);
    void coreSelect(QString in_cName);
    // Shares its name with the CoreServices method coreState(), so a connect by member pointer has
    // to pick the overload, for example with qOverload<QString, int>.
    void coreState(QString in_cName, int in_nState);
    void deviceDisconnected();
    void deviceEvent(QString in_cCoreURI, int in_nNewState);
    void findAllReferences(QString in_cText);
    void kitChanged();
    void requestDeviceDisconnect();
    void systemInfo(QString in_cMessage);
    void selectByName(QString in_cCoreName, QString in_cName);
    void setCoreChecking(bool in_bSet);
    void setDeviceURI(QString in_cURI);
    void setLocation(QString in_cCoreName, const void* in_pAddress, bool in_bShowInEditor);
    void showDisassembler(QString in_cCoreName, const void* in_pAddress, bool in_bNewWindow);
    void showMemory(QString in_cCoreName, const void* in_pAddress);
    void showSourceFile(QString in_cCoreName, QString in_cFilename, int in_nLineNumber);
    void showSourceFileByAddress(QString in_cCoreName, const void* in_pAddress, bool in_bForceEditorChange);
    void snapshotAllData(QString in_cCoreName);
    void stepOut();
    void stepOver();
    void updateAllData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh);

public slots:
    // The parameters mirror DebugEngineCore::coreEvent one for one, so change both together. The
    // program counter travels as an address space index and a number, so a report waiting in the
    // queue holds no library address that would need freeing. The event id allows an outdated
    // report to be told from the newest by comparing it with the core's current counter.
    void onCoreEvent(QString in_cName, uint in_nEventId, uchar in_nState, uchar in_nFlags, uchar in_nOperation,
                     uchar in_nOperationStatus, QString in_cError, ushort in_nError, uint in_nPCaddressSpaceIndex,
                     qulonglong in_nPCaddress);
    // The type is written with its full namespace because moc records parameter types as spelled,
    // and string-based connects compare that text.
    void onDelayEventFastUpdate(const Morvanth::Helper::DelayEvent& in_cEvent);
    void onDelayEventSlowUpdate(const Morvanth::Helper::DelayEvent& in_cEvent);

protected slots:
    void onDeviceEvent(QString in_cCoreURI, int in_nNewEvent);

private:
    DebugEngineCore* findCore(const std::string& in_cName) const;
    bool linkAnswers(CORE_DEBUG* in_pApi) const;
    void noteStartingRun(DebugEngineCore& io_cCore, uint8_t in_nFlags);
    bool hasCore(const DebugEngineCore* in_pCore) const;
    DebugEngineCore* findCoreByUri(const std::string& in_cUri) const;
    std::string coreNameOf(const std::string& in_cUri) const;
    int publishedState(const DebugEngineCore& in_cCore) const;
    void publish(DebugEngineCore& in_cCore);
    // Both state functions take and return int, so passing one library's number to the other's
    // function compiles unnoticed. Being static, they can use nothing but the number passed in.
    static int deviceControlState(int in_nState);
    static int coreDebugState(int in_nState);
    bool isStopped(const DebugEngineCore& in_cCore) const;

    // Connection.
    void disconnectDeviceOnly(UserSettings* in_pSettings);
    bool openDevice(UserSettings* in_pSettings, const ELFlist& in_cSymbolFiles, uint32_t in_nOptions);
    bool failLoudly(UserSettings* in_pSettings);
    void addSymbolFiles(const ELFlist& in_cSymbolFiles);
    void attachListedCores();
    bool connectCoreItem(const std::string& in_cUri, int in_nState, bool* out_pAttached);
    bool abandonAttach(DebugEngineCore& io_cCore, bool in_bConnected, bool in_bReport);
    DebugEngineCore* addCore(const std::string& in_cUri);
    std::string coreNameFromFilter(const std::string& in_cUri) const;
    void disconnectCoreItem(const std::string& in_cUri, int in_nState, bool in_bRepublish);
    void detachCore(DebugEngineCore& in_cCore);
    bool attachCore(const std::string& in_cUri, int in_nEvent);
    // For use after a step during which other code may have run. The QPointer turns null when the
    // core was deleted; the handle remembered from before the step catches the other case, a core
    // object that lives on but has been given a new session.
    DebugEngineCore* sameSession(const QPointer<DebugEngineCore>& in_pCore, void* in_pHandle) const;
    bool signalReady(DebugEngineCore& in_cCore, bool in_bAttached);
    void connectCoreEvents(DebugEngineCore& io_cCore);
    void registerRunControl(DebugEngineCore& in_cCore);
    void setCoreSuspended(const std::string& in_cName, bool in_bSuspended);
    void connectionLost(const QString& in_cText);
    QStringList coreNames() const;

    // Run control and notifications.
    const void* createAddress(const std::string& in_cCore, uint64_t in_nValue, bool in_bProgram);
    int makeProgramAddress(DebugEngineCore& in_cCore, uint64_t in_nAddress, const char* in_pOperation,
                           const void** out_pAddress);
    void freeStack(DebugEngineCore& in_cCore, const char* in_pContext);
    // False when the core went away or got another session meanwhile.
    bool handleStop(DebugEngineCore& in_cCore, uint8_t in_nFlags, bool& out_bFrameShown);
    // Takes in in_bFrameShown what handleStop() gave out, so a stop is handled before its status.
    // After a false from handleStop() this must not be called, as the core reference may no longer
    // be valid.
    void handleStatus(DebugEngineCore& in_cCore, uint8_t in_nFlags, uint8_t in_nOperation, uint8_t in_nStatus,
                      const QString& in_cError, uint16_t in_nError, const void* in_pPc, bool in_bFrameShown);
    // The flag has to match the hash: true with m_cFastUpdates, false with m_cSlowUpdates. Do not
    // hold the returned reference across another insertion, which may move the entries of a QHash.
    UpdateRequest& updateEntry(QHash<QString, UpdateRequest>& io_cHash, const QString& in_cCore, bool in_bFast);
    void fireIfRunning(QHash<QString, UpdateRequest>& io_cHash, const QString& in_cCore);
    void fireUpdate(QHash<QString, UpdateRequest>& io_cHash, const Helper::DelayEvent& in_cEvent, bool in_bFast);

    // This pointer, the icons and the three managers have no default value, so the constructor has
    // to set each of them.
    QWidget* m_pParent;
    const BreakpointIcons* m_pBreakpointIcons;
    int m_nTrackVariables = 2;
    bool m_bTrackCores = true;
    // Plain pointers: the cores are QObject children of the engine, and this list does not own
    // them. A core has to leave the list when it is deleted, or later searches would read freed
    // memory.
    std::vector<DebugEngineCore*> m_cCores;
    int64_t m_nSession = -1;
    Device::DEVICE_CONTROL* m_pDeviceControl = nullptr;
    // Non-null stands for an open session, on which isDeviceConnected() rests, so it has to become
    // null again when the session is closed.
    void* m_pDeviceHandle = nullptr;
    std::string m_cDeviceURI;
    std::string m_cKitURI;
    std::string m_cDebugCore;
    uint32_t m_nDebuggingOptions = 0;
    // Starts true, so the kit counts as protected until a connection has established otherwise.
    bool m_bKitProtected = true;
    bool m_bAttachOption = false;
    bool m_bDisconnectRequested = false;
    // Members are initialised in the order declared, so the agent is built before the manager
    // pointers below have values and cannot use them in its constructor.
    BreakpointAgent m_cBreakpointAgent;
    BreakpointManager* m_pBreakpointManager;
    SymbolManager* m_pSymbolManager;
    VariableManager* m_pVariableManager;
    std::string m_cCompatibilityId;
    bool m_bSkipKitVerification = false;
    bool m_bShowCallSiteLocation = true;
    // Starts at 1, the smallest useful depth; raiseCallStackDepth() is the call for views that
    // need more frames.
    uint32_t m_nCallStackDepth = 1;
    std::vector<CoreFileMappings> m_cFileMappings;
    std::map<std::string, DeviceProperty> m_cDeviceProperties;
    ConfigurationValues m_cConfigurationValues;
    // Keyed by core, so repeated requests for one core share one entry and its timer: with two
    // cores, each of the two hashes holds at most two entries. Fast and slow requests are kept
    // apart so that one kind does not disturb the timer of the other.
    QHash<QString, UpdateRequest> m_cFastUpdates;
    QHash<QString, UpdateRequest> m_cSlowUpdates;
    bool m_bSnapshotPending = true;
    bool m_bDeviceLost = false;
    // From a reported loss of the connection until its session is closed: the views' failures meanwhile are
    // follow-ons of the loss, not news.
    bool m_bLinkDown = false;
    static constexpr int s_nTransportDead = 4;
    static constexpr int s_nRequiresConnection = 16;
    bool m_bReconnecting = false;
    int32_t m_nCoresToCheck = 0;
    // Held by value although it is a QObject. Members are destroyed before the QObject base
    // deletes its children, so having the engine as parent would not lead to a second deletion.
    ErrorReports m_cReports;
    ReportInbox m_cInbox;
    // Kept so that this one connection can be cut without touching others of the same signal.
    QMetaObject::Connection m_cDeviceEvents;
};

} // namespace Morvanth::Debugger
