/*
 * Copies what the loaded symbol files hold into records that outlive the store's lock, and hands
 * out variable handles whose validity is decided by the ledger. Queries lock the store, take
 * shared ownership of the file descriptions and release the lock. Lists go from handOut to find to
 * free, with the ledger and m_cLists describing the same outstanding lists. The catalog's own
 * mutex guards m_cLists and the two array caches, while the store's mutex guards the loaded files.
 */
#include "VariableCatalog.h"

#include "Ledger.h"
#include "SymbolStore.h"

#include <algorithm>

using Morvanth::Device::VariableHandleList;

namespace Sim {

VariableCatalog::VariableCatalog(Ledger& in_cLedger, SymbolStore& in_cStore)
    : m_cLedger(in_cLedger)
    , m_cStore(in_cStore)
{
}

// The caller must hold the store's mutex, since the loaded entries are read through raw pointers.
// The results hold shared pointers, so they stay usable after the lock is released.
std::vector<VariableCatalog::File> VariableCatalog::filesOf(const SymbolStore& in_cStore, const void* in_pSession,
                                                            bool in_bAll)
{
    std::vector<File> cFiles;
    for (LoadedSymbols* pLoaded : in_bAll ? in_cStore.allFiles() : in_cStore.files(in_pSession)) {
        File cFile;
        cFile.session = pLoaded->session;
        cFile.symbolHandle = pLoaded->handle;
        cFile.info = pLoaded->variables;
        cFile.source = pLoaded->sharedDebug;
        // The order must be kept: cd_get_file_globals derives a unit's id from its position here,
        // so position 0 stands for unit 1.
        for (const std::unique_ptr<SymbolItem>& pUnit : pLoaded->units)
            cFile.unitHandles.push_back(uint64_t(reinterpret_cast<uintptr_t>(pUnit.get())));
        cFiles.push_back(std::move(cFile));
    }
    return cFiles;
}

std::vector<VariableCatalog::File> VariableCatalog::files(const void* in_pSession) const
{
    std::lock_guard<std::mutex> cLock(m_cStore.mutex());
    return filesOf(m_cStore, in_pSession, false);
}

std::vector<VariableCatalog::File> VariableCatalog::allFiles() const
{
    std::lock_guard<std::mutex> cLock(m_cStore.mutex());
    return filesOf(m_cStore, nullptr, true);
}

uint64_t VariableCatalog::typeHandle(const VariableInfo::Type* in_pType)
{
    return uint64_t(reinterpret_cast<uintptr_t>(in_pType));
}

bool VariableCatalog::findType(uint64_t in_nHandle, TypeRef& out_cType) const
{
    const auto* pType = reinterpret_cast<const VariableInfo::Type*>(uintptr_t(in_nHandle));
    std::lock_guard<std::mutex> cLock(m_cStore.mutex());
    for (LoadedSymbols* pLoaded : m_cStore.allFiles()) {
        const std::vector<VariableInfo::Type>& cTypes = pLoaded->variables->types;
        // Compared as numbers: a handle of no loaded file points anywhere.
        const uintptr_t nFirst = reinterpret_cast<uintptr_t>(cTypes.data());
        const uintptr_t nAddress = uintptr_t(in_nHandle);
        // With three types of 64 bytes at address 1000, the handles 1000, 1064 and 1128 match.
        // 1100 lies inside an entry and fails the remainder test, and 1192 is past the end.
        if (cTypes.empty() || nAddress < nFirst || nAddress >= nFirst + cTypes.size() * sizeof(VariableInfo::Type) ||
            (nAddress - nFirst) % sizeof(VariableInfo::Type) != 0)
            continue;
        // The shared pointer travels with the raw one, so the description stays alive for as long
        // as the caller keeps the TypeRef.
        out_cType = {pLoaded->variables, pType};
        return true;
    }
    return false;
}

// A chain that runs into itself returns a type still of kind 't' or 'm', so callers that test for
// a structure, pointer or array simply don't match. Null comes back when a target has no type.
const VariableInfo::Type* VariableCatalog::underlying(const VariableInfo& in_cInfo, const VariableInfo::Type* in_pType)
{
    // Bounded: a typedef chain that comes back to itself ends after as many steps as there are types.
    for (size_t n = 0; in_pType && (in_pType->kind == 't' || in_pType->kind == 'm') && n <= in_cInfo.types.size(); ++n)
        in_pType = in_cInfo.type(in_pType->target);
    return in_pType;
}

// Looks up the array for a type and fills it on first use. The fill runs with m_cMutex held, so it
// must not call a method that takes that mutex.
template <typename Entry, typename Fill>
const Entry* VariableCatalog::kept(std::map<const VariableInfo::Type*, Kept<Entry>>& io_cArrays, const TypeRef& in_cType,
                                   uint32_t& out_nCount, Fill in_cFill)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = io_cArrays.find(in_cType.type);
    // The address alone is not enough as a key, because a later file's types may lie where an
    // unloaded file's types were. The weak pointer tells the two apart.
    if (it == io_cArrays.end() || it->second.info.lock() != in_cType.info) {
        // A miss is also the moment to drop the arrays of files that are gone. This can erase the
        // entry that it points to, hence the new lookup below.
        for (auto itOld = io_cArrays.begin(); itOld != io_cArrays.end();)
            itOld = itOld->second.info.expired() ? io_cArrays.erase(itOld) : std::next(itOld);
        Kept<Entry>& cKept = io_cArrays[in_cType.type];
        cKept = Kept<Entry>{in_cType.info, {}};
        in_cFill(cKept.entries);
        it = io_cArrays.find(in_cType.type);
    }
    out_nCount = uint32_t(it->second.entries.size());
    // The pointer stays good after the lock is released: map nodes do not move, and an entry is
    // not refilled while its file is alive.
    return it->second.entries.data();
}

const Morvanth::Device::EnumeratorDescription* VariableCatalog::enumerators(const TypeRef& in_cType, uint32_t& out_nCount)
{
    return kept(m_cEnumerators, in_cType, out_nCount, [&](std::vector<Morvanth::Device::EnumeratorDescription>& out_cEntries) {
        for (const VariableInfo::Enumerator& cEnumerator : in_cType.type->enumerators)
            out_cEntries.push_back({cEnumerator.name.c_str(), cEnumerator.value});
    });
}

const uint64_t* VariableCatalog::childTypes(const TypeRef& in_cType, uint32_t& out_nCount)
{
    return kept(m_cChildTypes, in_cType, out_nCount, [&](std::vector<uint64_t>& out_cEntries) {
        for (const VariableInfo::Type* pChild : childTypesOf(in_cType))
            out_cEntries.push_back(typeHandle(pChild));
    });
}

std::vector<const VariableInfo::Type*> VariableCatalog::childTypesOf(const TypeRef& in_cType)
{
    std::vector<const VariableInfo::Type*> cChildren;
    const VariableInfo::Type& cType = *in_cType.type;
    if (cType.kind == 's' || cType.kind == 'u') {
        for (uint32_t nMember : cType.members)
            cChildren.push_back(in_cType.info->type(nMember));
    } else if (cType.kind != 'b' && cType.kind != 'e') {
        // Typedefs, members, pointers and arrays, for example, each give one child, their target.
        cChildren.push_back(in_cType.info->type(cType.target));
    }
    // Ids without a type are dropped, so a structure can have fewer child types than members.
    cChildren.erase(std::remove(cChildren.begin(), cChildren.end(), nullptr), cChildren.end());
    return cChildren;
}

VariableCatalog::Variable VariableCatalog::variableOf(const void* in_pSession,
                                                      const std::shared_ptr<const VariableInfo>& in_pInfo,
                                                      const VariableInfo::Variable& in_cVariable, const Frame* in_pFrame)
{
    Variable cVariable;
    cVariable.session = in_pSession;
    cVariable.info = in_pInfo;
    cVariable.type = in_pInfo->type(in_cVariable.type);
    cVariable.name = in_cVariable.name;
    cVariable.lifetimeClass = VariableInfo::lifetimeClass(in_cVariable.scope);
    // With a frame the place is the one that holds at its program counter; without one it is the
    // variable's general location.
    cVariable.location = in_pFrame ? VariableInfo::locationAt(in_cVariable, in_pFrame->pc) : in_cVariable.location;
    cVariable.rangeLimited = !in_cVariable.ranges.empty();
    if (in_pFrame) {
        cVariable.inFrame = true;
        cVariable.frame = *in_pFrame;
    }
    return cVariable;
}

void VariableCatalog::handOut(std::vector<Variable> in_cVariables, VariableHandleList* out_pList)
{
    // An empty list gets one unused slot, so it still has an array to register and free, with a
    // count of 0.
    void** pHandles = new void*[std::max<size_t>(1, in_cVariables.size())];
    std::vector<std::unique_ptr<Variable>> cOwned;
    for (size_t n = 0; n < in_cVariables.size(); ++n) {
        // Each variable is allocated on its own, so its address, which is the handle, survives
        // moving the vector into m_cLists.
        cOwned.push_back(std::make_unique<Variable>(std::move(in_cVariables[n])));
        pHandles[n] = cOwned.back().get();
        m_cLedger.add("variable", pHandles[n]);
    }
    m_cLedger.add("variable_list", pHandles);
    out_pList->count = uint32_t(cOwned.size());
    out_pList->handles = pHandles;
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cLists[pHandles] = std::move(cOwned);
}

bool VariableCatalog::free(VariableHandleList* io_pList)
{
    // Removal from the ledger decides who frees: a second call for the same array stops here,
    // before anything is deleted.
    if (!io_pList || !m_cLedger.remove("variable_list", io_pList->handles))
        return false;
    std::vector<std::unique_ptr<Variable>> cOwned;
    {
        std::lock_guard<std::mutex> cLock(m_cMutex);
        auto it = m_cLists.find(io_pList->handles);
        if (it != m_cLists.end()) {
            cOwned = std::move(it->second);
            m_cLists.erase(it);
        }
    }
    // The handles must leave the ledger before cOwned is destroyed at the end of the method, or
    // find would still accept the address of a destroyed variable.
    for (const auto& pVariable : cOwned)
        m_cLedger.remove("variable", pVariable.get());
    delete[] io_pList->handles;
    io_pList->handles = nullptr;
    io_pList->count = 0;
    return true;
}

const VariableCatalog::Variable* VariableCatalog::find(const void* in_pHandle) const
{
    // The handle is cast only after the ledger knows it, so an unknown address is not
    // dereferenced. The result is valid until the list is freed.
    return m_cLedger.contains("variable", in_pHandle) ? static_cast<const Variable*>(in_pHandle) : nullptr;
}

} // namespace Sim
