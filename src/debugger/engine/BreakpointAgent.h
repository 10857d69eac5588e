#pragma once

#include "debugger/engine/CoreServices.h"

#include <QObject>

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class QWidget;

namespace Morvanth::Debugger {

class AddressBreakpoint;
class Breakpoint;
class BreakpointManager;
class DataBreakpoint;
class SourceBreakpoint;

// Turns the IDE's breakpoint list into breakpoints on the device: applies, resets, sets and unsets them
// through the core-debug library, resolves source lines to code addresses, keeps the states of equal
// breakpoints and of source breakpoints consistent, and lets the user choose in the conflict dialog which
// breakpoints keep a core's hardware slots. GUI thread only.
class BreakpointAgent : public QObject
{
    Q_OBJECT

public:
    BreakpointAgent(QWidget* in_pParent, CoreServices* in_pServices);

    // Every listed breakpoint onto every active core.
    void applyBreakpoints();
    // Every breakpoint off the device and back to Pending. Asked for while the conflict dialog runs, it is
    // carried out once the running application ends.
    void resetBreakpoints();
    bool requestBreakpoint(Breakpoint* in_pBreakpoint, bool in_bEnabled);
    bool unsetWithChildren(Breakpoint* in_pBreakpoint);

    // Whether the Control key is held now. Tests replace it: offscreen platforms report no keys.
    static bool (*isControlHeld)();

private:
    struct Library
    {
        CORE_DEBUG* api = nullptr;
        void* handle = nullptr;
    };

    // The address breakpoints of the list and the resolved children of its source breakpoints (with their
    // parent), by core, address, kind and resource type: what is equal to an address breakpoint.
    struct EqualEntry
    {
        AddressBreakpoint* breakpoint;
        SourceBreakpoint* parent;
    };
    using EqualKey = std::tuple<std::string, uint64_t, int, int>;
    using EqualIndex = std::map<EqualKey, std::vector<EqualEntry>>;

    // The cores and resource types whose apply failed, in the order met.
    using FailedApplies = std::list<std::pair<std::string, int>>;

    void applyOnce();
    bool setBreakpointState(Breakpoint* in_pBreakpoint, int in_nTarget);
    bool applyPending(FailedApplies& out_cFailed);
    std::vector<std::string> failedCores(const Breakpoint* in_pBreakpoint);
    int setAddressBreakpoint(AddressBreakpoint* in_pBreakpoint, int in_nTarget);
    int setDataBreakpoint(DataBreakpoint* in_pBreakpoint, int in_nTarget);
    int setSourceBreakpoint(SourceBreakpoint* in_pBreakpoint, int in_nTarget);
    int setBreakpoint(SourceBreakpoint* in_pBreakpoint, int in_nTarget, const std::string& in_cCore);
    int setChild(AddressBreakpoint* in_pChild, const std::string& in_cCore, const Library& in_cLibrary,
                 const char* in_pContext);
    bool resolveSourceAddresses(const std::string& in_cCore, const Library& in_cLibrary,
                                SourceBreakpoint* in_pBreakpoint);
    int resolveOnCore(const std::string& in_cCore, const Library& in_cLibrary, SourceBreakpoint* in_pBreakpoint);
    int findSourceAddresses(const Library& in_cLibrary, const std::string& in_cFile, int& io_nLine,
                            std::vector<const void*>& out_cAddresses);
    int dropSharedAddresses(const Library& in_cLibrary, const std::string& in_cFile, int in_nLine,
                            std::vector<const void*>& io_cAddresses, bool& out_bCompared);
    bool unsetBreakpoint(Breakpoint* in_pBreakpoint);
    int removeProgramBreakpoint(const std::string& in_cCore, const Library& in_cLibrary, uint64_t in_nAddress);
    int removeSourceBreakpoint(SourceBreakpoint* in_pBreakpoint, const std::string* in_pCore,
                               std::string* out_pErrorText);
    void clearAllBreakpoints(const std::string& in_cCore, int in_nResourceType);
    bool resolveConflicts(const std::string& in_cCore, int in_nResourceType);
    void fillSymbol(AddressBreakpoint* in_pBreakpoint);
    void propagateState(AddressBreakpoint* in_pBreakpoint);
    void updateSourceState(SourceBreakpoint* io_pSource);
    static EqualKey equalKey(const AddressBreakpoint* in_pBreakpoint);
    // Built when first asked for; kept for one call from outside (nested calls share it) and dropped
    // where the list or a child's address may change.
    const EqualIndex& equalIndex();
    auto indexScope();
    void propagateFrom(Breakpoint* in_pBreakpoint);
    void disableInsufficient();

    int makeDataRange(const Library& in_cLibrary, const DataBreakpoint* in_pBreakpoint,
                      Device::DataBreakpointRange& out_cRange);
    void freeDataRange(const Library& in_cLibrary, Device::DataBreakpointRange& io_cRange);
    bool library(const std::string& in_cCore, Library& out_cLibrary);
    // Cores with a library table and handle that are active.
    std::vector<std::string> activeCores();
    BreakpointManager* list();

    CoreServices* m_pServices;
    QWidget* m_pParent;
    std::list<int> m_cRerunRequests;
    bool m_bBusy;
    bool m_bResetRequested;
    std::unique_ptr<EqualIndex> m_pEqual;
    int m_nIndexUsers = 0;
};

} // namespace Morvanth::Debugger
