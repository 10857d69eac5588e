#pragma once

#include "DebugInfo.h"
#include "SymbolFile.h"
#include "VariableInfo.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Sim {

class CoreConnection;
class Ledger;
struct LoadedSymbols;

// A compile folder, unit or function of a loaded symbol file: its 64-bit handle is its address.
struct SymbolItem
{
    enum Kind { Folder, Unit, Function };
    Kind kind = Folder;
    LoadedSymbols* file = nullptr;
    uint32_t id = 0;
    std::string text; // the unit's physical path, as last handed out
};

// A symbol file added to a session: the file, its debug information and the handles of its parts.
struct LoadedSymbols
{
    uint64_t handle = 0;
    const void* session = nullptr;
    SymbolFile file;
    DebugInfo debug;
    std::vector<std::unique_ptr<SymbolItem>> folders, units, functions; // by id - 1
    uint32_t programAddress = 0; // where the file's program section is mapped on the device
    // Types and variables, and a copy of the source information for the variable queries: shared so
    // that handles handed out keep what they describe while a call works on them.
    std::shared_ptr<const VariableInfo> variables;
    std::shared_ptr<const DebugInfo> sharedDebug;

    SymbolItem* unitItem(uint32_t in_nId) const;
    SymbolItem* folderItem(uint32_t in_nId) const;
};

// The symbol files of every session of the library, and the equivalent paths registered per session.
// The owner locks mutex() around every use.
class SymbolStore
{
public:
    static const int InvalidFile = 6;
    static const int NoPhysicalFile = 73;

    std::mutex& mutex();

    // 92 when the file cannot be read, 6 when it is no symbol file of the simulated cores.
    int add(const void* in_pSession, const std::string& in_cPath, Ledger& in_cLedger, uint64_t& out_nHandle);
    // False for an unknown handle.
    bool remove(uint64_t in_nHandle, Ledger& in_cLedger);
    // Forgets the session's files and paths (disconnect, close).
    void dropSession(const void* in_pSession, Ledger& in_cLedger);

    LoadedSymbols* file(uint64_t in_nHandle) const;
    SymbolItem* item(uint64_t in_nHandle, SymbolItem::Kind in_nKind) const;
    // In the order they were added.
    std::vector<LoadedSymbols*> files(const void* in_pSession) const;
    // Of every session.
    std::vector<LoadedSymbols*> allFiles() const;
    // The row of a code address in the session's files (the latest file first), and its file.
    const DebugInfo::Line* lineAt(const void* in_pSession, uint32_t in_nAddress, LoadedSymbols** out_pFile) const;
    // The source lines of all the session's files, as run control uses them.
    std::map<uint32_t, uint64_t> lineKeys(const void* in_pSession) const;

    // 107 when in_cFrom was mapped in this session to another path already (the new mapping replaces it).
    int addEquivalentPath(const void* in_pSession, const std::string& in_cFrom, const std::string& in_cTo,
                          bool in_bFolder);
    // A unit's physical path: its logical path (taken from its compile folder when relative) after the
    // longest matching equivalent path; empty when that file does not exist.
    std::string physicalPath(const SymbolItem& in_cUnit) const;

private:
    struct Equivalence
    {
        std::string to;
        bool folder = false;
    };

    std::mutex m_cMutex;
    uint64_t m_nNext = 1;
    std::map<uint64_t, std::unique_ptr<LoadedSymbols>> m_cFiles;
    std::map<uint64_t, SymbolItem::Kind> m_cItems;
    std::map<const void*, std::map<std::string, Equivalence>> m_cPaths;
};

} // namespace Sim
