#pragma once

#include "debugger/engine/ArenaMap.h"
#include "device/CoreDebug.h"

#include <QString>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace Morvanth::Debugger {

// One symbol file of one core, as the symbol manager keeps it. Copied whole; handles are copied as values.
struct SymbolFile
{
    std::string name;   // display name: file name up to its first '.', " #n" when a core has it twice
    std::string core;
    std::string elfPath;
    QString shadowPath; // what the core-debug library reads: the ELF itself or its copy
    uint64_t symbolHandle = 0;
    std::string status = "Inactive";
    bool statusOk = true;
    bool loaded = false;
    ArenaMap<std::string_view> fileTree;   // tree key -> path
    std::map<std::string, std::string> remapTable; // source root as recorded -> local root
    std::vector<std::string> hiddenPaths;
    Device::HandleList compileDirs = {0, nullptr};
    ArenaMap<uint64_t> keyUnits;  // tree key -> unit
    ArenaMap<uint64_t> pathUnits; // physical path -> unit
    std::map<std::string, std::list<Device::HandleList>> unitLists; // local root -> unit lists to free
};

} // namespace Morvanth::Debugger
