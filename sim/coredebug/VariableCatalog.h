#pragma once

#include "DebugInfo.h"
#include "Frame.h"
#include "VariableInfo.h"
#include "device/CoreDebug.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace Sim {

class Ledger;
class SymbolStore;

// The types and variables of the symbol files loaded into the library's sessions (read from the symbol
// store), and the variable handles and lists handed out for them. A type handle is the address of its
// description and is valid while its symbol file is loaded. A variable handle is valid until its list
// is freed.
class VariableCatalog
{
public:
    struct File
    {
        const void* session = nullptr;
        uint64_t symbolHandle = 0;
        std::shared_ptr<const VariableInfo> info;
        std::shared_ptr<const DebugInfo> source;
        std::vector<uint64_t> unitHandles; // by unit id - 1
    };

    struct TypeRef
    {
        std::shared_ptr<const VariableInfo> info;
        const VariableInfo::Type* type = nullptr;
    };

    // What a variable handle stands for.
    struct Variable
    {
        const void* session = nullptr;
        std::shared_ptr<const VariableInfo> info;
        const VariableInfo::Type* type = nullptr; // null: no type
        std::string name;
        int nameResult = 0; // 0 named (the name may be empty), 59 unnamed child, 63 nameless bit-field
        bool hasName = true;
        int lifetimeClass = 3;
        VariableInfo::Location location; // of the variable, or of the structured variable it is part of
        uint32_t offset = 0;             // bytes from there
        bool inFrame = false;
        Frame frame{};
        bool part = false;         // a member, element or pointer target
        bool rangeLimited = false; // the location depends on the program counter
        // A pointer target: the pointer whose value is the address the offset counts from.
        std::shared_ptr<const Variable> pointer;
    };

    VariableCatalog(Ledger& in_cLedger, SymbolStore& in_cStore);

    // The session's loaded files in the order they were added. Locks the store.
    std::vector<File> files(const void* in_pSession) const;
    std::vector<File> allFiles() const;

    static uint64_t typeHandle(const VariableInfo::Type* in_pType);
    // False for a handle of no loaded symbol file.
    bool findType(uint64_t in_nHandle, TypeRef& out_cType) const;
    // The type a typedef or member stands for, followed to the end.
    static const VariableInfo::Type* underlying(const VariableInfo& in_cInfo, const VariableInfo::Type* in_pType);

    // The library's arrays of a type's enumerators and child types, kept while its file is loaded.
    const Morvanth::Device::EnumeratorDescription* enumerators(const TypeRef& in_cType, uint32_t& out_nCount);
    const uint64_t* childTypes(const TypeRef& in_cType, uint32_t& out_nCount);
    // The child types: members of a structure or union, the target of any other kind but basic and enum.
    static std::vector<const VariableInfo::Type*> childTypesOf(const TypeRef& in_cType);

    // A variable of a symbol file, as a list entry.
    static Variable variableOf(const void* in_pSession, const std::shared_ptr<const VariableInfo>& in_pInfo,
                               const VariableInfo::Variable& in_cVariable, const Frame* in_pFrame);
    // Hands out a list of new handles; an empty list too is a list to free.
    void handOut(std::vector<Variable> in_cVariables, Morvanth::Device::VariableHandleList* out_pList);
    // False when the list is not outstanding; its handles are refused afterwards.
    bool free(Morvanth::Device::VariableHandleList* io_pList);
    // Null for a handle that is not (or no longer) outstanding.
    const Variable* find(const void* in_pHandle) const;

private:
    // An array kept for a type of one file; a type of a file loaded later at the same address gets a
    // new one.
    template <typename Entry>
    struct Kept
    {
        std::weak_ptr<const VariableInfo> info;
        std::vector<Entry> entries;
    };
    template <typename Entry, typename Fill>
    const Entry* kept(std::map<const VariableInfo::Type*, Kept<Entry>>& io_cArrays, const TypeRef& in_cType,
                      uint32_t& out_nCount, Fill in_cFill);
    static std::vector<File> filesOf(const SymbolStore& in_cStore, const void* in_pSession, bool in_bAll);

    Ledger& m_cLedger;
    SymbolStore& m_cStore;
    mutable std::mutex m_cMutex;
    std::map<const void*, std::vector<std::unique_ptr<Variable>>> m_cLists; // handle array -> its variables
    std::map<const VariableInfo::Type*, Kept<Morvanth::Device::EnumeratorDescription>> m_cEnumerators;
    std::map<const VariableInfo::Type*, Kept<uint64_t>> m_cChildTypes;
};

} // namespace Sim
