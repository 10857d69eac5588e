/*
 * Loads symbol files for sessions and answers queries on them by handle, code address or unit
 * path. add() parses a file, gives its folders, units and functions an item each, and records the
 * file in m_cFiles and the item addresses in m_cItems; remove() undoes both, and dropSession()
 * does so for a whole session. Address lookups search the loaded files, while physicalPath()
 * combines a unit's debug information with the paths registered in m_cPaths for the same session.
 */
#include "SymbolStore.h"

#include "LastError.h"
#include "Ledger.h"

#include <sys/stat.h>

#include <fstream>

namespace Sim {

namespace {

// stat follows symbolic links, so a link to a regular file passes, while a folder, an empty path
// or a failed stat gives false.
bool isRegularFile(const std::string& in_cPath)
{
    struct stat cStat{};
    return !in_cPath.empty() && ::stat(in_cPath.c_str(), &cStat) == 0 && S_ISREG(cStat.st_mode);
}

uint64_t handleOf(const void* in_pObject)
{
    return uint64_t(reinterpret_cast<uintptr_t>(in_pObject));
}

} // namespace

SymbolItem* LoadedSymbols::unitItem(uint32_t in_nId) const
{
    // Ids start at 1, so id 1 is index 0; testing for 0 first keeps in_nId - 1 from wrapping.
    return in_nId >= 1 && in_nId <= units.size() ? units[in_nId - 1].get() : nullptr;
}

SymbolItem* LoadedSymbols::folderItem(uint32_t in_nId) const
{
    return in_nId >= 1 && in_nId <= folders.size() ? folders[in_nId - 1].get() : nullptr;
}

// The methods here don't take this lock themselves. Hold it for as long as a returned raw pointer
// is in use, because remove() frees the object behind it.
std::mutex& SymbolStore::mutex()
{
    return m_cMutex;
}

int SymbolStore::add(const void* in_pSession, const std::string& in_cPath, Ledger& in_cLedger, uint64_t& out_nHandle)
{
    std::ifstream cStream(in_cPath, std::ios::binary);
    if (!isRegularFile(in_cPath) || !cStream)
        return LastError::set(92, "cd_add_symbol_file: cannot open " + in_cPath);
    auto pFile = std::make_unique<LoadedSymbols>();
    std::string cError;
    auto pVariables = std::make_shared<VariableInfo>();
    // The checks stop at the first failure, and nothing is registered yet, so a bad file leaves
    // the store and the ledger unchanged.
    if (!pFile->file.load(in_cPath, &cError) || !pFile->debug.read(pFile->file.records, &cError) ||
        !pVariables->read(pFile->file.records, &cError))
        return LastError::set(InvalidFile, "cd_add_symbol_file: " + cError);
    pFile->variables = std::move(pVariables);
    pFile->sharedDebug = std::make_shared<const DebugInfo>(pFile->debug);
    // Each part gets an item whose address is its handle; ids count from 1 in order.
    auto items = [&](SymbolItem::Kind in_nKind, size_t in_nCount, std::vector<std::unique_ptr<SymbolItem>>& out_cItems) {
        for (size_t n = 0; n < in_nCount; ++n) {
            auto pItem = std::make_unique<SymbolItem>();
            pItem->kind = in_nKind;
            pItem->file = pFile.get();
            pItem->id = uint32_t(n + 1);
            // The item lives on the heap, so its address stays the same when the unique_ptr moves
            // into the vector.
            m_cItems[handleOf(pItem.get())] = in_nKind;
            out_cItems.push_back(std::move(pItem));
        }
    };
    items(SymbolItem::Folder, pFile->debug.folders.size(), pFile->folders);
    items(SymbolItem::Unit, pFile->debug.units.size(), pFile->units);
    items(SymbolItem::Function, pFile->debug.functions.size(), pFile->functions);
    // If several sections have space 0, the last one sets the address; with none it stays 0.
    for (const SymbolFile::Section& cSection : pFile->file.sections)
        if (cSection.space == 0)
            pFile->programAddress = cSection.address;
    // Handles start at 1 and increase even after removals, so a removed file's handle isn't given
    // out again.
    pFile->handle = m_nNext++;
    pFile->session = in_pSession;
    out_nHandle = pFile->handle;
    in_cLedger.add("symbol_file", pFile.get());
    m_cFiles[pFile->handle] = std::move(pFile);
    return 0;
}

bool SymbolStore::remove(uint64_t in_nHandle, Ledger& in_cLedger)
{
    auto it = m_cFiles.find(in_nHandle);
    if (it == m_cFiles.end())
        return false;
    // The item handles must go before the file is erased, since erasing it frees the items and
    // item() would then return dangling pointers.
    for (auto* pItems : {&it->second->folders, &it->second->units, &it->second->functions})
        for (const std::unique_ptr<SymbolItem>& pItem : *pItems)
            m_cItems.erase(handleOf(pItem.get()));
    in_cLedger.remove("symbol_file", it->second.get());
    m_cFiles.erase(it);
    return true;
}

void SymbolStore::dropSession(const void* in_pSession, Ledger& in_cLedger)
{
    // files() returns a separate vector, so remove() can erase from m_cFiles during this loop.
    for (LoadedSymbols* pFile : files(in_pSession))
        remove(pFile->handle, in_cLedger);
    m_cPaths.erase(in_pSession);
}

LoadedSymbols* SymbolStore::file(uint64_t in_nHandle) const
{
    auto it = m_cFiles.find(in_nHandle);
    return it == m_cFiles.end() ? nullptr : it->second.get();
}

SymbolItem* SymbolStore::item(uint64_t in_nHandle, SymbolItem::Kind in_nKind) const
{
    // The handle is cast to a pointer only after it is found with the requested kind, so an
    // unknown or removed value gives null without being dereferenced.
    auto it = m_cItems.find(in_nHandle);
    if (it == m_cItems.end() || it->second != in_nKind)
        return nullptr;
    return reinterpret_cast<SymbolItem*>(uintptr_t(in_nHandle));
}

std::vector<LoadedSymbols*> SymbolStore::files(const void* in_pSession) const
{
    std::vector<LoadedSymbols*> cFiles;
    // The map is sorted by handle and handles only grow, which yields the order of adding.
    for (const auto& cEntry : m_cFiles)
        if (cEntry.second->session == in_pSession)
            cFiles.push_back(cEntry.second.get());
    return cFiles;
}

std::vector<LoadedSymbols*> SymbolStore::allFiles() const
{
    std::vector<LoadedSymbols*> cFiles;
    for (const auto& cEntry : m_cFiles)
        cFiles.push_back(cEntry.second.get());
    return cFiles;
}

const DebugInfo::Line* SymbolStore::lineAt(const void* in_pSession, uint32_t in_nAddress, LoadedSymbols** out_pFile) const
{
    const std::vector<LoadedSymbols*> cFiles = files(in_pSession);
    for (auto it = cFiles.rbegin(); it != cFiles.rend(); ++it) {
        if (const DebugInfo::Line* pLine = (*it)->debug.lineAt(in_nAddress)) {
            if (out_pFile)
                *out_pFile = *it;
            return pLine;
        }
    }
    return nullptr;
}

std::map<uint32_t, uint64_t> SymbolStore::lineKeys(const void* in_pSession) const
{
    std::map<uint32_t, uint64_t> cRows;
    for (LoadedSymbols* pFile : files(in_pSession))
        for (const DebugInfo::Line& cLine : pFile->debug.lines)
            cRows[cLine.address] = cLine.line ? (pFile->handle << 48) | (uint64_t(cLine.unit) << 32) | cLine.line : 0;
    return cRows;
}

int SymbolStore::addEquivalentPath(const void* in_pSession, const std::string& in_cFrom, const std::string& in_cTo,
                                   bool in_bFolder)
{
    std::map<std::string, Equivalence>& cPaths = m_cPaths[in_pSession];
    auto it = cPaths.find(in_cFrom);
    // This must be worked out before the assignment below, which overwrites the entry that it
    // refers to. Repeating an identical mapping returns 0.
    const bool bKnown = it != cPaths.end() && (it->second.to != in_cTo || it->second.folder != in_bFolder);
    cPaths[in_cFrom] = Equivalence{in_cTo, in_bFolder};
    if (bKnown)
        return LastError::set(107, "cd_resolve_with_equivalent_paths: " + in_cFrom +
                                       " was mapped already; load the symbols again");
    return 0;
}

std::string SymbolStore::physicalPath(const SymbolItem& in_cUnit) const
{
    const LoadedSymbols& cFile = *in_cUnit.file;
    const DebugInfo::Unit* pUnit = cFile.debug.unit(in_cUnit.id);
    if (!pUnit)
        return std::string();
    std::string cLogical = pUnit->path;
    const DebugInfo::Folder* pFolder = cFile.debug.folder(pUnit->folder);
    // A leading slash or backslash, or a colon as second character, marks a path as absolute.
    // Otherwise "src/a.c" in folder "/work" becomes "/work/src/a.c".
    const bool bRelative = !cLogical.empty() && cLogical[0] != '/' && cLogical[0] != '\\' &&
                           !(cLogical.size() > 1 && cLogical[1] == ':');
    if (bRelative && pFolder && !pFolder->path.empty())
        cLogical = pFolder->path + "/" + cLogical;
    std::string cPath = cLogical;
    size_t nBest = 0;
    auto itPaths = m_cPaths.find(cFile.session);
    if (itPaths != m_cPaths.end()) {
        for (const auto& cEntry : itPaths->second) {
            const std::string& cFrom = cEntry.first;
            // A folder mapping must end at a separator: "/build" matches "/build/a.c" but not
            // "/builder/a.c". A file mapping needs the whole path to be equal.
            const bool bMatches = cLogical == cFrom ||
                                  (cEntry.second.folder && cLogical.size() > cFrom.size() &&
                                   cLogical.compare(0, cFrom.size(), cFrom) == 0 &&
                                   (cLogical[cFrom.size()] == '/' || cFrom.back() == '/'));
            if (bMatches && cFrom.size() > nBest) {
                nBest = cFrom.size();
                // With "/build" mapped to "/home/src", "/build/a.c" becomes "/home/src/a.c"; an
                // exact match leaves nothing to append.
                cPath = cEntry.second.to + cLogical.substr(cFrom.size());
            }
        }
    }
    return isRegularFile(cPath) ? cPath : std::string();
}

} // namespace Sim
