#pragma once

#include "Core.h"
#include "MemoryLayout.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tinyxml2 {
class XMLElement;
}

namespace Sim {

// A board: its description (fixed when the board is made) and its state (shared by every process
// through the board folder, see BoardStore).
struct Board
{
    // Description.
    std::string name;
    std::string description;
    std::string type = "sim-board";
    bool resetSupported = false;
    bool singleCoreUri = false; // the only core's URI is the device URI
    bool handshakeFails = false;
    bool lockKnown = true;
    uint32_t supported = 0; // 0: derived from the description
    uint32_t defaults = 0;
    // Execution: hardware breakpoint slots per core, instructions per second of a running core, memory.
    uint32_t programSlots = 4;
    uint32_t dataSlots = 2;
    uint32_t rate = 1000000;
    MemoryLayout memory = MemoryLayout::standard();

    // State.
    bool locked = false;
    long owner = 0;     // process that holds the debug connection, 0 none
    bool linkDown = false; // the transport to the board was lost; the next dc_connect restores it
    bool linkHeld = false; // the link stays down: dc_connect is refused until it is brought up
    uint64_t serial = 0; // counts the state changes

    std::vector<Core> cores;

    std::string deviceUri() const;
    std::string coreUri(const Core& in_cCore) const;
    Core* findCore(const std::string& in_cUri);
    const Core* findCore(const std::string& in_cUri) const;
    uint32_t supportedOptions() const;
    // The device-control state of a core (0 attachable, 1 unpowered, 2 suspended, 3 asleep,
    // 4 attachable without run control).
    static int controlState(const Core& in_cCore);
    // The index of a core, -1 when the board has no core of that name.
    int coreIndex(const std::string& in_cName) const;

    void readDescription(const tinyxml2::XMLElement* in_pBoard);
    void writeDescription(tinyxml2::XMLElement* in_pBoard) const;
    void readState(const tinyxml2::XMLElement* in_pState);
    void writeState(tinyxml2::XMLElement* in_pState) const;
};

} // namespace Sim
