#pragma once

// What everything that works on the debugged device reaches the debug engine through. The engine is its
// only implementation. A core is named by its short name; a name that matches no core (every name while
// no device is connected) gets the answer given beside each operation.

#include "debugger/engine/CoreState.h"
#include "debugger/engine/ELF.h"
#include "device/CoreDebug.h"

#include <QChar>
#include <QObject>

#include <cstdint>
#include <list>
#include <string>
#include <utility>
#include <vector>

class QObject;

namespace Morvanth::Common::File {
class UserSettings;
}

namespace Morvanth::Vrn::Debugger {
class BreakpointIcons;
}

namespace Morvanth::Debugger {

class BreakpointManager;
class SymbolManager;
class VariableManager;

using Vrn::Debugger::BreakpointIcons;

using CORE_DEBUG = Device::CORE_DEBUG;
// The core-debug library's call stack: frameCount frames, frame 0 the innermost; empty: 0 and null.
using CallStack = Device::CallStack;

class CoreServices
{
public:
    // One core of the connected device (or of the kit's list).
    struct CoreInfo
    {
        std::string name;              // unique within a device
        std::string uri;               // the library's core URI (the kit URI in the kit's list)
        CORE_DEBUG* api = nullptr;     // null while not attached
        void* handle = nullptr;        // null while not attached
        uint32_t eventId = 1;          // run-control event counter
        int32_t state = Unpowered;     // a CoreState
        bool controlAvailable = false; // run, pause and step possible
        bool suspended = false;
        bool memoryMapLoaded = false;
        CallStack callStack = {0, nullptr}; // of the last unwind
        uint32_t currentFrame = 0xFFFFFFFF; // none
    };

    virtual ~CoreServices() = default;

    // No such core: the symbol manager's answer.
    virtual bool loadSymbols(const std::string& in_cCore) = 0;
    // Hex digits of a program (true) or data address; 0.
    virtual int addressPadding(const std::string& in_cCore, bool in_bProgram) = 0;
    // false.
    virtual bool getAddressValue(const std::string& in_cCore, const void* in_pAddress, uint64_t* out_pValue,
                                 uint32_t* out_pSpace) = 0;
    virtual BreakpointManager* breakpointManager() = 0;
    // Running, Sleeping, Paused, Unavailable or Exception; false.
    virtual bool isCoreActive(const std::string& in_cCore) = 0;
    // Has api and handle; false.
    virtual bool isCoreAttached(const std::string& in_cCore) = 0;
    virtual void disconnectDevice(Common::File::UserSettings* in_pSettings) = 0;
    virtual uint32_t debuggingOptions() = 0;
    virtual bool connectDevice(Common::File::UserSettings* in_pSettings, bool in_bSkipKitVerification,
                               const std::string& in_cKitURI, const std::string& in_cDeviceURI,
                               const std::string& in_cCoreMapping, const ELFlist& in_cSymbolFiles,
                               uint32_t in_nOptions, bool in_bAttach) = 0;
    // A shared empty string when absent.
    virtual const std::string& deviceProperty(const std::string& in_cName) = 0;
    // In ascending byte order.
    virtual std::list<std::string> devicePropertyNames() = 0;
    // Copies api and handle out, even null; true when both are set. False, outputs untouched.
    virtual bool getCoreDebug(const std::string& in_cCore, CORE_DEBUG** out_pApi, void** out_pHandle) = 0;
    // fromKit: the cores the kit declares; else the connected cores in list order.
    virtual std::vector<CoreInfo> cores(bool in_bFromKit) = 0;
    // Empty.
    virtual std::string coreURI(const std::string& in_cCore) = 0;
    // A new logical address; null.
    virtual const void* createDataAddress(const std::string& in_cCore, uint64_t in_nValue) = 0;
    virtual const void* createProgramAddress(const std::string& in_cCore, uint64_t in_nValue) = 0;
    virtual std::string debugCore() = 0;
    virtual std::string deviceURI() = 0;
    // in_pApi may be null.
    virtual std::string errorText(CORE_DEBUG* in_pApi, int in_nCode) = 0;
    virtual void requestFindAllReferences(const std::string& in_cText) = 0;
    // Code location (or call site) of a frame of the last unwind; null.
    virtual const void* frameAddress(const std::string& in_cCore, uint32_t in_nFrame) = 0;
    // 0xFFFFFFFF.
    virtual uint32_t currentFrame(const std::string& in_cCore) = 0;
    // null.
    virtual const CallStack* callStack(const std::string& in_cCore) = 0;
    virtual bool showCallSiteLocation() = 0;
    // Frees *io_pAddress and clears it; false, address untouched.
    virtual bool freeAddress(const std::string& in_cCore, const void** io_pAddress) = 0;
    // Empty.
    virtual std::string functionName(const std::string& in_cCore, const void* in_pAddress) = 0;
    virtual void requestDisassembler(const std::string& in_cCore, const void* in_pAddress, bool in_bNewWindow) = 0;
    virtual void requestMemory(const std::string& in_cCore, const void* in_pAddress) = 0;
    virtual void requestSourceFile(const std::string& in_cCore, const std::string& in_cFile, int in_nLine) = 0;
    virtual void requestSourceFileByAddress(const std::string& in_cCore, const void* in_pAddress,
                                            bool in_bForceEditorChange) = 0;
    // false.
    virtual bool hasMemoryMap(const std::string& in_cCore) = 0;
    virtual const BreakpointIcons* breakpointIcons() = 0;
    // false.
    virtual bool hasProgramBreakpoint(const std::string& in_cCore, const void* in_pAddress) = 0;
    virtual bool isDeviceConnected() = 0;
    // A lost connection is open (asked about) or being reconnected.
    virtual bool isLinkDown() { return false; }
    // The property is a path; false when absent.
    virtual bool devicePropertyType(const std::string& in_cName) = 0;
    virtual bool attachOption() = 0;
    // An empty name: whether the kit is protected.
    virtual bool isCoreProtected(const std::string& in_cCore) = 0;
    // Running or Sleeping; false.
    virtual bool isCoreRunning(const std::string& in_cCore) = 0;
    // false.
    virtual bool hasSourceFile(const std::string& in_cCore, const void* in_pAddress, bool in_bMustExist) = 0;
    virtual bool trackCores() = 0;
    virtual bool trackVariablesFully() = 0;
    virtual bool trackVariablesPartially() = 0;
    virtual std::string kitURI() = 0;
    virtual uint32_t callStackDepth() = 0;
    virtual QChar memberSeparator() = 0;
    virtual QChar scopeSeparator() = 0;
    virtual void addSymbolFile(const std::string& in_cCore, const std::string& in_cPath) = 0;
    virtual const std::vector<std::pair<std::string, std::string>>* configurationValues() = 0;
    // The file path as compiled of the code at a source line; empty.
    virtual std::string relativeFilename(const std::string& in_cCore, const std::string& in_cFile,
                                         uint32_t in_nLine) = 0;
    virtual void reportSystemInfo(const std::string& in_cMessage) = 0;
    // in_pApi and out_pErrorText may be null.
    virtual void reportError(CORE_DEBUG* in_pApi, const std::string& in_cContext, std::string* out_pErrorText) = 0;
    virtual void requestCoreSelect(const std::string& in_cCore) = 0;
    virtual void setDeviceLost() = 0;
    // True when the selection changed; false.
    virtual bool selectFrame(const std::string& in_cCore, uint32_t in_nFrame, bool in_bShowInEditor) = 0;
    virtual void setShowCallSiteLocation(bool in_bShow) = 0;
    virtual void requestSnapshot(const std::string& in_cCore) = 0;
    // Never lowers the depth; the new depth.
    virtual uint32_t raiseCallStackDepth(uint32_t in_nDepth) = 0;
    // Nothing.
    virtual void showLocation(const std::string& in_cCore, bool in_bInSource) = 0;
    virtual bool requestSelectByName(const std::string& in_cCore, const std::string& in_cName, bool in_bRaise) = 0;
    virtual SymbolManager* symbolManager() = 0;
    // Unpowered.
    virtual int coreState(const std::string& in_cCore) = 0;
    virtual void requestUpdate(QObject* in_pSender, const std::string& in_cCore, bool in_bRefresh) = 0;
    // Nothing.
    virtual void unwindCallStack(const std::string& in_cCore, uint32_t in_nDepth) = 0;
    virtual VariableManager* variableManager() = 0;
};

} // namespace Morvanth::Debugger

Q_DECLARE_INTERFACE(Morvanth::Debugger::CoreServices, "CoreServices")
