// Symbol files, compile folders and units, the line table, functions and source-line steps.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"
#include "LogicalAddress.h"
#include "SimControl.h"

#include <deque>
#include <string>

using Sim::CoreConnection;
using Sim::CoreDebugLibrary;
using Sim::DebugInfo;
using Sim::LastError;
using Sim::LoadedSymbols;
using Sim::LogicalAddress;
using Sim::Processor;
using Sim::SymbolItem;
using Sim::SymbolStore;

namespace Morvanth {
namespace Device {

namespace {

// A list handed out with its texts and addresses, kept until its free function.
struct Block
{
    // The caller's entries pointer is the data of this vector or of mappings, so neither may grow
    // once the list has been handed out.
    std::vector<SessionSignature> signatures;
    std::vector<DeviceToFileMapping> mappings;
    // A deque, because push_back leaves the existing strings where they are. In a vector, growth
    // would move them and break the character pointers already stored in signatures.
    std::deque<std::string> texts;
};

// Keyed by the entries pointer the caller holds, which is how the free functions find the block
// again. Signature lists and mapping lists share this map, and the ledger kind tells them apart.
std::map<const void*, std::unique_ptr<Block>> s_cBlocks; // guarded by the store's mutex

// The text is joined before LastError::set runs, so stepLine can pass LastError::text() and keep
// the runner's reason.
int refuse(const std::string& in_cFunction, int in_nCode, const std::string& in_cText)
{
    return LastError::set(in_nCode, in_cFunction + ": " + in_cText);
}

// Runs in_cWork with the symbol store locked, for exports that need no core connection. The lock
// is a plain std::mutex held until in_cWork returns, so the work must not call another export that
// goes through withSymbols or withSessionSymbols: locking it twice on one thread is not allowed.
template <typename Work>
int withSymbols(const char* in_pName, Work in_cWork)
{
    return simCall(in_pName, [&](CoreDebugLibrary& in_cLibrary) {
        std::lock_guard<std::mutex> cLock(in_cLibrary.symbols().mutex());
        return in_cWork(in_cLibrary, in_cLibrary.symbols());
    });
}

// The same lock for exports that name a session. The work also gets the session's connection,
// which cd_add_symbol_file needs to pass the line table on to the runner.
template <typename Work>
int withSessionSymbols(const char* in_pName, void* in_pHandle, Work in_cWork)
{
    return simConnectionCall(in_pName, in_pHandle, [&](CoreDebugLibrary& in_cLibrary, CoreConnection& in_cConnection) {
        std::lock_guard<std::mutex> cLock(in_cLibrary.symbols().mutex());
        return in_cWork(in_cLibrary, in_cLibrary.symbols(), in_cConnection);
    });
}

// A handle is the item's own address widened to 64 bits, so a null item gives 0. Exports that
// receive a handle go back through SymbolStore::item or file and do not cast it themselves.
uint64_t handleOf(const SymbolItem* in_pItem)
{
    return uint64_t(reinterpret_cast<uintptr_t>(in_pItem));
}

// A handle list of the library, counted under its kind until freed.
void handOut(Sim::Ledger& in_cLedger, const char* in_pKind, const std::vector<uint64_t>& in_cHandles, HandleList* out_pList)
{
    out_pList->count = uint32_t(in_cHandles.size());
    out_pList->handles = nullptr;
    // An empty list has a null pointer and no ledger entry, and freeList accepts it in that form.
    if (in_cHandles.empty())
        return;
    out_pList->handles = new uint64_t[in_cHandles.size()];
    std::copy(in_cHandles.begin(), in_cHandles.end(), out_pList->handles);
    in_cLedger.add(in_pKind, out_pList->handles);
}

// Counterpart of handOut for each kind of handle list. The kind has to match the one used when the
// list was handed out, so a function list given to cd_free_compile_units is refused and stays
// valid.
int freeList(const char* in_pName, const char* in_pKind, HandleList* io_pList)
{
    return withSymbols(in_pName, [&](CoreDebugLibrary& in_cLibrary, SymbolStore&) {
        if (!io_pList)
            return refuse(in_pName, CD_ERR_INVALID_PARAMETER, "no list");
        // A null handles pointer skips the ledger, since handOut entered nothing for an empty
        // list; the delete[] below does nothing on null.
        if (io_pList->handles && !in_cLibrary.ledger().remove(in_pKind, io_pList->handles))
            return refuse(in_pName, CD_ERR_INVALID_HANDLE, "not a list of this library, or freed already");
        delete[] io_pList->handles;
        *io_pList = HandleList{0, nullptr};
        // The struct was reset to empty just before, so freeing the same struct again succeeds,
        // while a copy that still holds the old pointer is refused.
        return int(CD_OK);
    });
}

// The program address of a live logical address (44, or 12 for another space).
int programAddress(CoreDebugLibrary& in_cLibrary, const char* in_pName, const void* in_pAddress, uint32_t& out_nValue)
{
    const LogicalAddress* pAddress = LogicalAddress::find(in_cLibrary.ledger(), in_pAddress);
    if (!pAddress)
        return refuse(in_pName, CD_ERR_INVALID_HANDLE, "not a live logical address");
    if (pAddress->space != Processor::ProgramSpace)
        return refuse(in_pName, CD_ERR_INVALID_PARAMETER, "not a program address");
    // Set only on success; the stored value is cut to its low 32 bits.
    out_nValue = uint32_t(pAddress->value);
    return CD_OK;
}

// The row of a code address in the session's files: 31 without files, 30 where no source line holds.
int rowAt(CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, const char* in_pName, void* in_pHandle,
          const void* in_pAddress, const DebugInfo::Line*& out_pLine, LoadedSymbols*& out_pFile)
{
    uint32_t nAddress = 0;
    if (const int nResult = programAddress(in_cLibrary, in_pName, in_pAddress, nAddress))
        return nResult;
    // Asked before the lookup so that a session without symbol files gets its own code instead of
    // the one for an address without a line.
    if (in_cStore.files(in_pHandle).empty())
        return refuse(in_pName, CD_ERR_NO_SYMBOLS_LOADED, "no symbol file is loaded");
    // Sets the row and the file it came from together; callers need both, because unit and folder
    // numbers have a meaning only within one file's debug info.
    out_pLine = in_cStore.lineAt(in_pHandle, nAddress, &out_pFile);
    if (!out_pLine)
        return refuse(in_pName, CD_ERR_NO_SYMBOLS_FOR_ADDRESS, "no source line at that address");
    return CD_OK;
}

// Hands the runner the line keys of the session's current files. Both cd_add_symbol_file and
// cd_remove_symbol_file call it after the store has changed, since source-line steps run in the
// runner without consulting the store.
void updateLines(SymbolStore& in_cStore, CoreConnection& in_cConnection, void* in_pHandle)
{
    in_cConnection.runner().setLines(in_cStore.lineKeys(in_pHandle));
}

// The code addresses of a source line: in every unit whose physical or logical path is the file
// (38 when none is, 39 when the line has no code).
int lineAddresses(SymbolStore& in_cStore, const char* in_pName, void* in_pHandle, const char* in_pFile, int in_nLine,
                  std::vector<uint32_t>& out_cAddresses)
{
    // Source lines start at 1, so 0 and negative numbers are refused before the cast to uint32_t
    // below could turn them into large line numbers.
    if (!in_pFile || in_nLine < 1)
        return refuse(in_pName, CD_ERR_INVALID_PARAMETER, "no file or no line");
    // Separates a file that no unit matches from a matching file whose line has no code, which are
    // two different refusals.
    bool bKnown = false;
    // Searches all files and units without stopping at the first match, because one source file
    // can contribute code through several units. The result is ordered by file, then by unit, then
    // as addressesOf returns it, and an address is not filtered if it turns up twice.
    for (LoadedSymbols* pFile : in_cStore.files(in_pHandle)) {
        for (const std::unique_ptr<SymbolItem>& pUnit : pFile->units) {
            const DebugInfo::Unit* pRecord = pFile->debug.unit(pUnit->id);
            // The logical path is compared first, so physicalPath is worked out only when that
            // fails. Both are exact string comparisons: "main.c" does not match "/src/main.c".
            if (pRecord->path != in_pFile && in_cStore.physicalPath(*pUnit) != in_pFile)
                continue;
            bKnown = true;
            for (uint32_t nAddress : pFile->debug.addressesOf(pUnit->id, uint32_t(in_nLine)))
                out_cAddresses.push_back(nAddress);
        }
    }
    if (!bKnown)
        return refuse(in_pName, CD_ERR_CANNOT_RESOLVE, std::string("no unit for ") + in_pFile);
    // On success the list therefore has at least one address, which
    // cd_get_single_break_address_from_source_location relies on when it takes the front.
    if (out_cAddresses.empty())
        return refuse(in_pName, CD_ERR_NO_CODE_AT_LINE, "no code at line " + std::to_string(in_nLine));
    return CD_OK;
}

// Takes no symbol lock: the runner already has the line keys from updateLines.
int stepLine(const char* in_pName, void* in_pHandle, Sim::Operation in_nOperation)
{
    return simConnectionCall(in_pName, in_pHandle, [&](CoreDebugLibrary&, CoreConnection& in_cConnection) {
        const int nResult = in_cConnection.runner().start(in_nOperation);
        return nResult ? refuse(in_pName, nResult, LastError::text()) : int(CD_OK);
    });
}

} // namespace

int cd_add_symbol_file(const char* in_pPath, void* in_pHandle, uint64_t* in_pSymbolHandle)
{
    return withSessionSymbols("cd_add_symbol_file", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore,
                                                        CoreConnection& in_cConnection) {
        if (!in_pPath || !in_pSymbolHandle)
            return refuse("cd_add_symbol_file", CD_ERR_INVALID_PARAMETER, "no path or no result pointer");
        // add writes the handle through the caller's pointer and receives the ledger. Its result
        // is returned unchanged, and on failure the runner keeps its current line keys.
        if (const int nResult = in_cStore.add(in_pHandle, in_pPath, in_cLibrary.ledger(), *in_pSymbolHandle))
            return nResult;
        updateLines(in_cStore, in_cConnection, in_pHandle);
        return int(CD_OK);
    });
}

// Takes only the symbol handle, so the session whose runner must be updated is found through the
// file.
int cd_remove_symbol_file(uint64_t in_nSymbolHandle)
{
    return withSymbols("cd_remove_symbol_file", [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore) {
        LoadedSymbols* pFile = in_cStore.file(in_nSymbolHandle);
        if (!pFile)
            return refuse("cd_remove_symbol_file", CD_ERR_INVALID_HANDLE, "not a loaded symbol file");
        // Read before the removal, because pFile must not be used once the store has let go of the
        // file.
        void* pSession = const_cast<void*>(pFile->session);
        in_cStore.remove(in_nSymbolHandle, in_cLibrary.ledger());
        // Without a live connection there is no runner to update, and the removal still succeeds.
        if (CoreConnection* pConnection = in_cLibrary.liveConnection(pSession))
            updateLines(in_cStore, *pConnection, pSession);
        return int(CD_OK);
    });
}

// Makes one entry per symbol file of the session, pairing the signature in the file with that of
// the image on the core, so that a caller can compare the two. The texts live in a Block until
// cd_free_session_signatures.
int cd_get_session_signatures(void* in_pHandle, SessionSignatures* in_pList)
{
    return withSessionSymbols("cd_get_session_signatures", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore,
                                                        CoreConnection& in_cConnection) {
        if (!in_pList)
            return refuse("cd_get_session_signatures", CD_ERR_INVALID_PARAMETER, "no list");
        auto pBlock = std::make_unique<Block>();
        const std::string& cImage = in_cConnection.imageSignature();
        for (LoadedSymbols* pFile : in_cStore.files(in_pHandle)) {
            pBlock->texts.push_back(pFile->file.signature);
            const char* pFileSignature = pBlock->texts.back().c_str();
            // Without an image signature the text is "0", so the caller gets a readable string in
            // either case. The text is stored once per file, although the image is the same for
            // all of them.
            pBlock->texts.push_back(cImage.empty() ? std::string("0") : cImage);
            pBlock->signatures.push_back(SessionSignature{pFile->handle, pFileSignature, 0, pBlock->texts.back().c_str()});
        }
        in_pList->count = uint32_t(pBlock->signatures.size());
        // Taken after the loop, when the vector has stopped growing. Moving the unique_ptr into
        // the map later does not move the Block, so this pointer stays good.
        in_pList->entries = pBlock->signatures.data();
        // The ledger records the block's address while the map is keyed by the entries pointer;
        // the free function needs both to agree.
        in_cLibrary.ledger().add("signature_list", pBlock.get());
        s_cBlocks[in_pList->entries] = std::move(pBlock);
        return int(CD_OK);
    });
}

int cd_free_session_signatures(SessionSignatures* in_pList)
{
    return withSymbols("cd_free_session_signatures", [&](CoreDebugLibrary& in_cLibrary, SymbolStore&) {
        // Uses only the entries pointer from the caller's struct; a null list takes the same
        // refusal as an unknown one.
        auto it = in_pList ? s_cBlocks.find(in_pList->entries) : s_cBlocks.end();
        // The kind is checked as well because mapping lists are in the same map. A mapping list
        // passed here is found but not removed from the ledger, and stays intact.
        if (it == s_cBlocks.end() || !in_cLibrary.ledger().remove("signature_list", it->second.get()))
            return refuse("cd_free_session_signatures", CD_ERR_INVALID_HANDLE, "not a signature list of this library, or freed already");
        // Destroys the Block and with it the signature texts, so character pointers copied out of
        // the list end here too.
        s_cBlocks.erase(it);
        *in_pList = SessionSignatures{0, nullptr};
        return int(CD_OK);
    });
}

// Makes one entry per section in the requested space, over all symbol files of the session. Each
// entry owns a logical address that cd_free_device_to_file_mappings must give back.
int cd_get_device_to_file_mappings(void* in_pHandle, uint32_t in_nSpace, DeviceToFileMappings* in_pList)
{
    return withSessionSymbols("cd_get_device_to_file_mappings", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore,
                                                        CoreConnection& in_cConnection) {
        if (!in_pList)
            return refuse("cd_get_device_to_file_mappings", CD_ERR_INVALID_PARAMETER, "no list");
        // Spaces are numbered from 0: with a spaceCount of 3, spaces 0 to 2 pass and 3 is refused.
        if (in_nSpace >= in_cConnection.spaceCount())
            return refuse("cd_get_device_to_file_mappings", CD_ERR_UNDETERMINED_ADDRESS_SPACE, "no address space " + std::to_string(in_nSpace));
        auto pBlock = std::make_unique<Block>();
        for (LoadedSymbols* pFile : in_cStore.files(in_pHandle)) {
            for (const Sim::SymbolFile::Section& cSection : pFile->file.sections) {
                if (cSection.space != in_nSpace)
                    continue;
                // In space 0 the address comes from the file's programAddress, which
                // sim_move_file_mapping can change; in the other spaces the section's own address
                // is used.
                const uint32_t nAddress = in_nSpace == 0 ? pFile->programAddress : cSection.address;
                pBlock->mappings.push_back(DeviceToFileMapping{
                    LogicalAddress::create(in_cLibrary.ledger(), nAddress, in_nSpace, true), 0,
                    uint32_t(cSection.bytes.size()), 0, pFile->handle});
            }
        }
        in_pList->count = uint32_t(pBlock->mappings.size());
        in_pList->entries = pBlock->mappings.data();
        in_cLibrary.ledger().add("mapping_list", pBlock.get());
        s_cBlocks[in_pList->entries] = std::move(pBlock);
        return int(CD_OK);
    });
}

int cd_free_device_to_file_mappings(DeviceToFileMappings* in_pList)
{
    return withSymbols("cd_free_device_to_file_mappings", [&](CoreDebugLibrary& in_cLibrary, SymbolStore&) {
        auto it = in_pList ? s_cBlocks.find(in_pList->entries) : s_cBlocks.end();
        if (it == s_cBlocks.end() || !in_cLibrary.ledger().remove("mapping_list", it->second.get()))
            return refuse("cd_free_device_to_file_mappings", CD_ERR_INVALID_HANDLE, "not a mapping list of this library, or freed already");
        // Walks the block's own vector and not the caller's count, so a changed struct cannot
        // alter what is released. This has to happen before the erase, which destroys the
        // mappings.
        for (const DeviceToFileMapping& cMapping : it->second->mappings)
            LogicalAddress::release(in_cLibrary.ledger(), cMapping.address, true);
        s_cBlocks.erase(it);
        *in_pList = DeviceToFileMappings{0, nullptr};
        return int(CD_OK);
    });
}

int cd_get_compile_dir_list(uint64_t in_nSymbolHandle, HandleList* in_pFolders)
{
    return withSymbols("cd_get_compile_dir_list", [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore) {
        LoadedSymbols* pFile = in_cStore.file(in_nSymbolHandle);
        // A bad handle takes precedence over a missing list: with both wrong the result is
        // CD_ERR_INVALID_HANDLE. The other handle-based getters choose their code in the same way.
        if (!pFile || !in_pFolders)
            return refuse("cd_get_compile_dir_list", pFile ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pFile ? "no list" : "not a loaded symbol file");
        std::vector<uint64_t> cHandles;
        // The handles refer to items owned by the file; freeing the list frees only the array, and
        // the folders stay.
        for (const std::unique_ptr<SymbolItem>& pFolder : pFile->folders)
            cHandles.push_back(handleOf(pFolder.get()));
        handOut(in_cLibrary.ledger(), "compile_dir_list", cHandles, in_pFolders);
        return int(CD_OK);
    });
}

int cd_free_compile_dir_list(HandleList* in_pFolders)
{
    return freeList("cd_free_compile_dir_list", "compile_dir_list", in_pFolders);
}

// The path points into the file's debug info and is not a copy, so there is nothing to free and it
// must not be used after the symbol file is removed.
int cd_get_compile_dir_path(uint64_t in_nFolder, const char** in_pPath)
{
    return withSymbols("cd_get_compile_dir_path", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        // The kind is part of the lookup, so a unit or function handle is refused here even while
        // it is valid elsewhere.
        const SymbolItem* pFolder = in_cStore.item(in_nFolder, SymbolItem::Folder);
        if (!pFolder || !in_pPath)
            return refuse("cd_get_compile_dir_path", pFolder ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pFolder ? "no result pointer" : "not a compile folder of a loaded symbol file");
        *in_pPath = pFolder->file->debug.folder(pFolder->id)->path.c_str();
        return int(CD_OK);
    });
}

// Lists the primary units of a folder. Files they include are units too, but are left out here and
// reached through cd_get_included_files_from_primary_compilation_unit.
int cd_get_compile_units(uint64_t in_nFolder, HandleList* in_pUnits)
{
    return withSymbols("cd_get_compile_units", [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore) {
        const SymbolItem* pFolder = in_cStore.item(in_nFolder, SymbolItem::Folder);
        if (!pFolder || !in_pUnits)
            return refuse("cd_get_compile_units", pFolder ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pFolder ? "no list" : "not a compile folder of a loaded symbol file");
        std::vector<uint64_t> cHandles;
        for (const std::unique_ptr<SymbolItem>& pUnit : pFolder->file->units) {
            const DebugInfo::Unit* pRecord = pFolder->file->debug.unit(pUnit->id);
            // An includer of 0 marks a unit that no other unit includes. The folder number is
            // compared within one file's debug info, as only that file's units are visited.
            if (pRecord->folder == pFolder->id && pRecord->includer == 0)
                cHandles.push_back(handleOf(pUnit.get()));
        }
        handOut(in_cLibrary.ledger(), "unit_list", cHandles, in_pUnits);
        return int(CD_OK);
    });
}

int cd_get_included_files_from_primary_compilation_unit(uint64_t in_nUnit, HandleList* in_pUnits)
{
    return withSymbols("cd_get_included_files_from_primary_compilation_unit", [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore) {
        const SymbolItem* pUnit = in_cStore.item(in_nUnit, SymbolItem::Unit);
        if (!pUnit || !in_pUnits)
            return refuse("cd_get_included_files_from_primary_compilation_unit", pUnit ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pUnit ? "no list" : "not a unit of a loaded symbol file");
        std::vector<uint64_t> cHandles;
        // Collects direct includes only. If unit 1 includes 2 and 2 includes 3, asking for 1 gives
        // 2, and asking for 2 gives 3.
        for (const std::unique_ptr<SymbolItem>& pIncluded : pUnit->file->units)
            if (pUnit->file->debug.unit(pIncluded->id)->includer == pUnit->id)
                cHandles.push_back(handleOf(pIncluded.get()));
        // Uses the same kind as cd_get_compile_units, which is why cd_free_compile_units frees
        // both sorts of list.
        handOut(in_cLibrary.ledger(), "unit_list", cHandles, in_pUnits);
        return int(CD_OK);
    });
}

int cd_free_compile_units(HandleList* in_pUnits)
{
    return freeList("cd_free_compile_units", "unit_list", in_pUnits);
}

// Returns the path as recorded in the debug info, whether or not such a file exists locally. The
// pointer goes into that record and lasts no longer than the loaded symbol file.
int cd_get_logical_path(uint64_t in_nUnit, const char** in_pPath)
{
    return withSymbols("cd_get_logical_path", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        const SymbolItem* pUnit = in_cStore.item(in_nUnit, SymbolItem::Unit);
        if (!pUnit || !in_pPath)
            return refuse("cd_get_logical_path", pUnit ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pUnit ? "no result pointer" : "not a unit of a loaded symbol file");
        *in_pPath = pUnit->file->debug.unit(pUnit->id)->path.c_str();
        return int(CD_OK);
    });
}

// Returns the local file for a unit. physicalPath yields a temporary string, so the text is kept
// in the unit's item to give the caller a pointer that outlives the call.
int cd_get_physical_path(uint64_t in_nUnit, const char** in_pPath)
{
    return withSymbols("cd_get_physical_path", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        SymbolItem* pUnit = in_cStore.item(in_nUnit, SymbolItem::Unit);
        if (!pUnit || !in_pPath)
            return refuse("cd_get_physical_path", pUnit ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pUnit ? "no result pointer" : "not a unit of a loaded symbol file");
        const std::string cPath = in_cStore.physicalPath(*pUnit);
        // An empty path means that no local file was found. The refusal names the logical path, so
        // the user can see which file to map with cd_resolve_with_equivalent_paths.
        if (cPath.empty())
            return refuse("cd_get_physical_path", SymbolStore::NoPhysicalFile,
                          "no local file for " + pUnit->file->debug.unit(pUnit->id)->path);
        // Assigned only when the path has changed: rewriting an equal text could disturb pointers
        // handed out earlier. After a real change, those earlier pointers must no longer be used.
        if (pUnit->text != cPath)
            pUnit->text = cPath;
        *in_pPath = pUnit->text.c_str();
        return int(CD_OK);
    });
}

int cd_resolve_with_equivalent_paths(void* in_pHandle, const char* in_pFrom, const char* in_pTo, bool in_bFolder, void*)
{
    return withSessionSymbols("cd_resolve_with_equivalent_paths", in_pHandle, [&](CoreDebugLibrary&, SymbolStore& in_cStore, CoreConnection&) {
        // Both the null pointer and the empty string are refused. The null tests come first
        // because the later ones read the first character.
        if (!in_pFrom || !in_pTo || !*in_pFrom || !*in_pTo)
            return refuse("cd_resolve_with_equivalent_paths", CD_ERR_INVALID_PARAMETER, "an empty path");
        return in_cStore.addEquivalentPath(in_pHandle, in_pFrom, in_pTo, in_bFolder);
    });
}

int cd_get_source_info_for_code_address(void* in_pHandle, const void* in_pAddress, uint32_t* in_pLine)
{
    return withSessionSymbols("cd_get_source_info_for_code_address", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        const DebugInfo::Line* pLine = nullptr;
        LoadedSymbols* pFile = nullptr;
        if (!in_pLine)
            return refuse("cd_get_source_info_for_code_address", CD_ERR_INVALID_PARAMETER, "no result pointer");
        // The row lookup also yields the file, which is not needed here because the line number
        // stands in the row itself.
        if (const int nResult = rowAt(in_cLibrary, in_cStore, "cd_get_source_info_for_code_address", in_pHandle, in_pAddress, pLine, pFile))
            return nResult;
        *in_pLine = pLine->line;
        return int(CD_OK);
    });
}

// Joins rowAt with the work of cd_get_physical_path: address to row, row to unit item, item to
// local file.
int cd_get_physical_file_path_for_code_address(void* in_pHandle, const void* in_pAddress, const char** in_pPath)
{
    return withSessionSymbols("cd_get_physical_file_path_for_code_address", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        const DebugInfo::Line* pLine = nullptr;
        LoadedSymbols* pFile = nullptr;
        if (!in_pPath)
            return refuse("cd_get_physical_file_path_for_code_address", CD_ERR_INVALID_PARAMETER, "no result pointer");
        if (const int nResult = rowAt(in_cLibrary, in_cStore, "cd_get_physical_file_path_for_code_address", in_pHandle, in_pAddress, pLine, pFile))
            return nResult;
        // The unit number of the row is looked up in the file that supplied the row. A row without
        // a unit item leaves the path empty and so ends in the same refusal as a unit without a
        // local file.
        SymbolItem* pUnit = pFile->unitItem(pLine->unit);
        const std::string cPath = pUnit ? in_cStore.physicalPath(*pUnit) : std::string();
        if (cPath.empty())
            return refuse("cd_get_physical_file_path_for_code_address", SymbolStore::NoPhysicalFile, "no local file for the unit at that address");
        // Shares the stored text with cd_get_physical_path, so both return the same pointer for a
        // unit as long as its path does not change.
        if (pUnit->text != cPath)
            pUnit->text = cPath;
        *in_pPath = pUnit->text.c_str();
        return int(CD_OK);
    });
}

// Only the full path is required; folder and file name are optional results. The strings belong to
// the debug info, or are a literal, so there is nothing to free.
int cd_get_logical_file_path_for_code_address(void* in_pHandle, const void* in_pAddress, const char** in_pFolder,
                                              const char** in_pFile, const char** in_pPath)
{
    return withSessionSymbols("cd_get_logical_file_path_for_code_address", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        const DebugInfo::Line* pLine = nullptr;
        LoadedSymbols* pFile = nullptr;
        if (!in_pPath)
            return refuse("cd_get_logical_file_path_for_code_address", CD_ERR_INVALID_PARAMETER, "no result pointer");
        if (const int nResult = rowAt(in_cLibrary, in_cStore, "cd_get_logical_file_path_for_code_address", in_pHandle, in_pAddress, pLine, pFile))
            return nResult;
        const DebugInfo::Unit* pUnit = pFile->debug.unit(pLine->unit);
        // The folder is looked up only when the unit exists. A missing folder is not an error and
        // gives an empty folder text below, while a missing unit is refused.
        const DebugInfo::Folder* pFolder = pUnit ? pFile->debug.folder(pUnit->folder) : nullptr;
        if (!pUnit)
            return refuse("cd_get_logical_file_path_for_code_address", CD_ERR_NO_COMPILE_UNIT, "the line table names no unit");
        if (in_pFolder)
            *in_pFolder = pFolder ? pFolder->path.c_str() : "";
        if (in_pFile) {
            // The file name is the tail of the same string, so it needs no storage of its own. For
            // "/proj/main.c" the last slash is at 5 and the pointer starts at 6, giving "main.c";
            // without a slash the whole path is the name.
            const size_t nSlash = pUnit->path.find_last_of('/');
            *in_pFile = pUnit->path.c_str() + (nSlash == std::string::npos ? 0 : nSlash + 1);
        }
        *in_pPath = pUnit->path.c_str();
        return int(CD_OK);
    });
}

// Returns one logical address for each piece of code at the line, which is what setting a
// breakpoint in a file with several units needs. The list goes back through
// cd_free_logical_address_list, which releases the addresses as well.
int cd_get_break_addresses_from_source_location(void* in_pHandle, const char* in_pFile, int in_nLine,
                                                LogicalAddressList* in_pList)
{
    return withSessionSymbols("cd_get_break_addresses_from_source_location", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        std::vector<uint32_t> cAddresses;
        if (!in_pList)
            return refuse("cd_get_break_addresses_from_source_location", CD_ERR_INVALID_PARAMETER, "no list");
        if (const int nResult = lineAddresses(in_cStore, "cd_get_break_addresses_from_source_location", in_pHandle, in_pFile, in_nLine, cAddresses))
            return nResult;
        in_pList->count = uint32_t(cAddresses.size());
        // The array is never empty here, because lineAddresses refuses a line without code. The
        // caller's list is first written at this stage, so a refused call leaves it as it was.
        in_pList->items = new const void*[cAddresses.size()];
        for (size_t n = 0; n < cAddresses.size(); ++n)
            in_pList->items[n] = LogicalAddress::create(in_cLibrary.ledger(), cAddresses[n], Processor::ProgramSpace);
        in_cLibrary.ledger().add("address_list", in_pList->items);
        return int(CD_OK);
    });
}

int cd_free_logical_address_list(LogicalAddressList* in_pList)
{
    return simCall("cd_free_logical_address_list", [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_pList)
            return refuse("cd_free_logical_address_list", CD_ERR_INVALID_PARAMETER, "no list");
        // A list with null items is taken as already freed. Otherwise the entry is removed first,
        // so a second free through a copy of the struct is refused before the array is read.
        if (in_pList->items && !in_cLibrary.ledger().remove("address_list", in_pList->items))
            return refuse("cd_free_logical_address_list", CD_ERR_INVALID_HANDLE, "not an address list of this library, or freed already");
        // Released without the true flag, matching how the addresses were created. The count is
        // taken from the caller's struct, so it must be unchanged since the list was handed out.
        for (uint32_t n = 0; in_pList->items && n < in_pList->count; ++n)
            LogicalAddress::release(in_cLibrary.ledger(), in_pList->items[n]);
        delete[] in_pList->items;
        *in_pList = LogicalAddressList{0, nullptr};
        return int(CD_OK);
    });
}

// Returns the first address that cd_get_break_addresses_from_source_location would list. The
// others are dropped without notice, so a line with code in several units needs the list version
// to reach all of it.
int cd_get_single_break_address_from_source_location(void* in_pHandle, const char* in_pFile, int in_nLine,
                                                     const void** in_pAddress)
{
    return withSessionSymbols("cd_get_single_break_address_from_source_location", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        std::vector<uint32_t> cAddresses;
        if (!in_pAddress)
            return refuse("cd_get_single_break_address_from_source_location", CD_ERR_INVALID_PARAMETER, "no result pointer");
        if (const int nResult = lineAddresses(in_cStore, "cd_get_single_break_address_from_source_location", in_pHandle, in_pFile, in_nLine, cAddresses))
            return nResult;
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), cAddresses.front(), Processor::ProgramSpace);
        return int(CD_OK);
    });
}

// Finds the same addresses as cd_get_break_addresses_from_source_location, but each entry also
// carries the line that was asked for. The array has no end mark, so the caller must keep the
// count for the free function.
int cd_get_debug_instruction_info_from_source_location(void* in_pHandle, const char* in_pFile, int in_nLine,
                                                       DebugInstructionInfo** in_pInfos, uint32_t* in_pCount)
{
    return withSessionSymbols("cd_get_debug_instruction_info_from_source_location", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        std::vector<uint32_t> cAddresses;
        if (!in_pInfos || !in_pCount)
            return refuse("cd_get_debug_instruction_info_from_source_location", CD_ERR_INVALID_PARAMETER, "no result pointer");
        if (const int nResult = lineAddresses(in_cStore, "cd_get_debug_instruction_info_from_source_location", in_pHandle, in_pFile, in_nLine, cAddresses))
            return nResult;
        *in_pInfos = new DebugInstructionInfo[cAddresses.size()];
        *in_pCount = uint32_t(cAddresses.size());
        for (size_t n = 0; n < cAddresses.size(); ++n)
            (*in_pInfos)[n] = DebugInstructionInfo{
                LogicalAddress::create(in_cLibrary.ledger(), cAddresses[n], Processor::ProgramSpace, true),
                uint32_t(in_nLine), 0};
        // The array pointer itself is the ledger key, so the caller has to pass back exactly this
        // pointer and not one further into the array.
        in_cLibrary.ledger().add("instruction_infos", *in_pInfos);
        return int(CD_OK);
    });
}

// in_nCount must be the count that was handed out with the array, because the entries carry no end
// mark and the ledger is asked only about the pointer.
int cd_free_debug_instruction_infos(DebugInstructionInfo** in_pInfos, uint32_t in_nCount)
{
    return simCall("cd_free_debug_instruction_infos", [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_pInfos)
            return refuse("cd_free_debug_instruction_infos", CD_ERR_INVALID_PARAMETER, "no list");
        // A pointer set to null by an earlier free is accepted, so freeing through the same
        // variable twice succeeds.
        if (!*in_pInfos)
            return int(CD_OK);
        if (!in_cLibrary.ledger().remove("instruction_infos", *in_pInfos))
            return refuse("cd_free_debug_instruction_infos", CD_ERR_INVALID_HANDLE, "not an instruction list of this library, or freed already");
        // The addresses are released before the array that holds them is deleted, with the true
        // flag they were created with.
        for (uint32_t n = 0; n < in_nCount; ++n)
            LogicalAddress::release(in_cLibrary.ledger(), (*in_pInfos)[n].address, true);
        delete[] *in_pInfos;
        *in_pInfos = nullptr;
        return int(CD_OK);
    });
}

// Needs no line at the address, only a function that covers it, so it can succeed where the line
// lookups refuse. A session without symbol files also ends in the refusal for an address without
// symbols.
int cd_get_function_name_for_code_address(void* in_pHandle, const void* in_pAddress, const char** in_pName)
{
    return withSessionSymbols("cd_get_function_name_for_code_address", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        uint32_t nAddress = 0;
        if (!in_pName)
            return refuse("cd_get_function_name_for_code_address", CD_ERR_INVALID_PARAMETER, "no result pointer");
        if (const int nResult = programAddress(in_cLibrary, "cd_get_function_name_for_code_address", in_pAddress, nAddress))
            return nResult;
        const std::vector<LoadedSymbols*> cFiles = in_cStore.files(in_pHandle);
        // Runs from the end of the session's list, so where two files cover the same address the
        // later one supplies the name. cd_look_up_code_symbol_by_name searches in the same order.
        for (auto it = cFiles.rbegin(); it != cFiles.rend(); ++it) {
            if (const DebugInfo::Function* pFunction = (*it)->debug.functionAt(nAddress)) {
                *in_pName = pFunction->name.c_str();
                return int(CD_OK);
            }
        }
        return refuse("cd_get_function_name_for_code_address", CD_ERR_NO_SYMBOLS_FOR_ADDRESS, "no function at that address");
    });
}

// Lists the functions whose record names this unit. Functions in included files belong to the
// included unit and have to be asked for there.
int cd_get_functions(uint64_t in_nUnit, HandleList* in_pFunctions)
{
    return withSymbols("cd_get_functions", [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore) {
        const SymbolItem* pUnit = in_cStore.item(in_nUnit, SymbolItem::Unit);
        if (!pUnit || !in_pFunctions)
            return refuse("cd_get_functions", pUnit ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pUnit ? "no list" : "not a unit of a loaded symbol file");
        std::vector<uint64_t> cHandles;
        for (const std::unique_ptr<SymbolItem>& pFunction : pUnit->file->functions)
            if (pUnit->file->debug.function(pFunction->id)->unit == pUnit->id)
                cHandles.push_back(handleOf(pFunction.get()));
        handOut(in_cLibrary.ledger(), "function_list", cHandles, in_pFunctions);
        return int(CD_OK);
    });
}

int cd_free_functions(HandleList* in_pFunctions)
{
    return freeList("cd_free_functions", "function_list", in_pFunctions);
}

// Copies one handle out of a list from cd_get_functions. The list stays owned by the caller and
// still has to be freed.
int cd_unpack_function_list(const HandleList* in_pFunctions, uint32_t in_nIndex, uint64_t* in_pFunction)
{
    return withSymbols("cd_unpack_function_list", [&](CoreDebugLibrary& in_cLibrary, SymbolStore&) {
        if (!in_pFunctions || !in_pFunction || !in_pFunctions->handles)
            return refuse("cd_unpack_function_list", CD_ERR_INVALID_PARAMETER, "no list or no result pointer");
        // The array must still be in the ledger as a function list, so one that was freed, or a
        // list of another kind, is refused before the element is read.
        if (!in_cLibrary.ledger().contains("function_list", in_pFunctions->handles))
            return refuse("cd_unpack_function_list", CD_ERR_INVALID_HANDLE, "not a function list of this library");
        // With a count of 3, indexes 0 to 2 pass and 3 is refused.
        if (in_nIndex >= in_pFunctions->count)
            return refuse("cd_unpack_function_list", CD_ERR_INVALID_PARAMETER, "index past the end of the list");
        *in_pFunction = in_pFunctions->handles[in_nIndex];
        return int(CD_OK);
    });
}

// Elements: 0 first address, 1 end address (exclusive), 2 line, 3 the unit's handle.
int cd_access_function_element(uint64_t in_nFunction, int in_nElement, uint64_t* in_pValue)
{
    return withSymbols("cd_access_function_element", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        const SymbolItem* pItem = in_cStore.item(in_nFunction, SymbolItem::Function);
        // The range test protects the index into aValues below. A bad function handle is reported
        // ahead of a bad element number.
        if (!pItem || !in_pValue || in_nElement < 0 || in_nElement > 3)
            return refuse("cd_access_function_element", pItem ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pItem ? "no result pointer or no such element" : "not a function of a loaded symbol file");
        const DebugInfo::Function* pFunction = pItem->file->debug.function(pItem->id);
        // All four values are worked out whichever one is asked for. A function whose unit has no
        // item gives 0 as its unit handle.
        const uint64_t aValues[4] = {pFunction->first, pFunction->end, pFunction->line,
                                     handleOf(pItem->file->unitItem(pFunction->unit))};
        *in_pValue = aValues[in_nElement];
        return int(CD_OK);
    });
}

// The name points into the file's debug info, so it is not freed by the caller and ends with the
// symbol file.
int cd_get_function_name(uint64_t in_nFunction, const char** in_pName)
{
    return withSymbols("cd_get_function_name", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        const SymbolItem* pItem = in_cStore.item(in_nFunction, SymbolItem::Function);
        if (!pItem || !in_pName)
            return refuse("cd_get_function_name", pItem ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pItem ? "no result pointer" : "not a function of a loaded symbol file");
        *in_pName = pItem->file->debug.function(pItem->id)->name.c_str();
        return int(CD_OK);
    });
}

int cd_get_function_line_number(uint64_t in_nFunction, int* in_pLine)
{
    return withSymbols("cd_get_function_line_number", [&](CoreDebugLibrary&, SymbolStore& in_cStore) {
        const SymbolItem* pItem = in_cStore.item(in_nFunction, SymbolItem::Function);
        if (!pItem || !in_pLine)
            return refuse("cd_get_function_line_number", pItem ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pItem ? "no result pointer" : "not a function of a loaded symbol file");
        *in_pLine = int(pItem->file->debug.function(pItem->id)->line);
        return int(CD_OK);
    });
}

// The session handle provides the connection check; the function itself is found by its handle
// alone. The result is a new logical address for the function's first address, the same number
// that element 0 of cd_access_function_element gives.
int cd_get_function_address(void* in_pHandle, uint64_t in_nFunction, const void** in_pAddress)
{
    return withSessionSymbols("cd_get_function_address", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        const SymbolItem* pItem = in_cStore.item(in_nFunction, SymbolItem::Function);
        if (!pItem || !in_pAddress)
            return refuse("cd_get_function_address", pItem ? CD_ERR_INVALID_PARAMETER : CD_ERR_INVALID_HANDLE,
                          pItem ? "no result pointer" : "not a function of a loaded symbol file");
        *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), pItem->file->debug.function(pItem->id)->first,
                                              Processor::ProgramSpace);
        return int(CD_OK);
    });
}

// Looks for a function in the debug info first and then for a symbol of the file's symbol table,
// one file after the other from the end of the session's list. Within a file, a function therefore
// hides a symbol of the same name.
int cd_look_up_code_symbol_by_name(void* in_pHandle, const char* in_pName, const void** in_pAddress)
{
    return withSessionSymbols("cd_look_up_code_symbol_by_name", in_pHandle, [&](CoreDebugLibrary& in_cLibrary, SymbolStore& in_cStore, CoreConnection&) {
        if (!in_pName || !in_pAddress)
            return refuse("cd_look_up_code_symbol_by_name", CD_ERR_INVALID_PARAMETER, "no name or no result pointer");
        const std::vector<LoadedSymbols*> cFiles = in_cStore.files(in_pHandle);
        for (auto it = cFiles.rbegin(); it != cFiles.rend(); ++it) {
            // Declared inside the loop, so a rejected symbol in one file leaves nothing behind for
            // the next.
            uint32_t nAddress = 0;
            bool bFound = false;
            if (const DebugInfo::Function* pFunction = (*it)->debug.findFunction(in_pName)) {
                nAddress = pFunction->first;
                bFound = true;
            } else if (const Sim::SymbolFile::Symbol* pSymbol = (*it)->file.findSymbol(in_pName)) {
                // Only symbols in a section of space 0 count as code. The sign test must come
                // first, since a negative section used as an index would reach far outside the
                // sections. A rejected symbol does not end the search; the next file is tried.
                bFound = pSymbol->section >= 0 && (*it)->file.sections[size_t(pSymbol->section)].space == 0;
                nAddress = pSymbol->value;
            }
            if (bFound) {
                *in_pAddress = LogicalAddress::create(in_cLibrary.ledger(), nAddress, Processor::ProgramSpace);
                return int(CD_OK);
            }
        }
        return refuse("cd_look_up_code_symbol_by_name", CD_ERR_CANNOT_RESOLVE, std::string("no code symbol ") + in_pName);
    });
}

// The second parameter is ignored. The step depends on the line keys set by updateLines when
// symbol files were added or removed.
int cd_step_source_line(void* in_pHandle, int)
{
    return stepLine("cd_step_source_line", in_pHandle, Sim::Operation::StepLine);
}

int cd_step_over_source_line(void* in_pHandle, int)
{
    return stepLine("cd_step_over_source_line", in_pHandle, Sim::Operation::StepOverLine);
}

} // namespace Device
} // namespace Morvanth

// Test control that works on the store directly, without simCall, and so takes the store's mutex
// itself before touching the file.
int sim_move_file_mapping(uint64_t in_nSymbolHandle, uint32_t in_nAddress)
{
    Sim::SymbolStore& cStore = Sim::CoreDebugLibrary::instance().symbols();
    std::lock_guard<std::mutex> cLock(cStore.mutex());
    LoadedSymbols* pFile = cStore.file(in_nSymbolHandle);
    if (!pFile)
        return -1;
    // Only this field changes. It is what cd_get_device_to_file_mappings reports for sections in
    // space 0, and lists handed out before the move keep the old address.
    pFile->programAddress = in_nAddress;
    return 0;
}
