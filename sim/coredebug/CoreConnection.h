#pragma once

#include "CoreRunner.h"
#include "FaultTable.h"
#include "RegisterBank.h"
#include "device/CoreDebug.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Sim {

class Ledger;

// The connection of a core-debug session to one core of a board: the core's runner (loaded from the
// board's flash image), the address space descriptors and the memory map, which stay the library's.
class CoreConnection
{
public:
    // 15 for a URI that names no core of a board in the boards folder.
    static int open(const std::string& in_cUri, Ledger& in_cLedger, std::unique_ptr<CoreConnection>& in_cConnection);
    // Ends the board watch and the runner's thread: no callback follows.
    ~CoreConnection();

    const std::string& uri() const;
    CoreRunner& runner();
    // The build signature of the flash image the core loaded; empty without one.
    const std::string& imageSignature() const;
    const Morvanth::Device::AddressSpace* spaces() const;
    uint32_t spaceCount() const;
    // Reads the board description again and rebuilds the memory map.
    bool loadMemoryMap(std::string* in_pError);
    const Morvanth::Device::MemoryMap& memoryMap() const;
    bool ownsMemoryMap(const Morvanth::Device::MemoryMap& in_cMap) const;

    // After a reset when attaching, the core waits until the device-control library signals the
    // debugger ready (the board's state tells).
    bool waitingForDebugger() const;

    // Null in_pCallback ends the reports.
    void setCallback(void* in_pContext, Morvanth::Device::RunControlCallback in_pCallback);

    // Results that this session's program breakpoint settings answer instead of placing one.
    FaultTable& breakpointRefusals();

    // The registers beyond the processor's, kept for the session.
    RegisterBank& registers() { return m_cRegisters; }

private:
    CoreConnection(const std::string& in_cUri, const std::string& in_cFolder, const std::string& in_cBoard,
                   Ledger& in_cLedger);
    void buildMemoryMap(const MemoryLayout& in_cLayout);
    // While connected: a core that loses its power, or a board whose link went down, loses the
    // connection (a kind-1 report, later calls fail), as the device-control library sees it too.
    void watchBoard();
    void applyToolWrites(const std::string& in_cCore);
    void stopWatch();
    void clearMemoryMap();

    std::string m_cUri;
    std::string m_cFolder; // the boards folder
    std::string m_cBoard;
    std::string m_cImageSignature;
    uint64_t m_nPowerOffs = 0; // the core's count when the connection opened
    Ledger& m_cLedger;
    std::unique_ptr<CoreRunner> m_pRunner;
    std::vector<std::string> m_cNames; // of the regions
    std::vector<std::string> m_cSpaceNames;
    std::vector<Morvanth::Device::AddressSpace> m_cSpaces;
    std::vector<std::vector<Morvanth::Device::MemoryMapRegion>> m_cRegions;
    std::vector<Morvanth::Device::MemoryMapBlock> m_cBlocks;
    Morvanth::Device::MemoryMap m_cMap{};
    FaultTable m_cBreakpointRefusals;
    RegisterBank m_cRegisters;
    std::mutex m_cWatchMutex;
    std::condition_variable m_cWatchWake;
    bool m_bWatchStop = false;
    std::thread m_cWatch;
};

} // namespace Sim
