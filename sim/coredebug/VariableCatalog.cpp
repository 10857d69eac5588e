#include "VariableCatalog.h"

#include "Ledger.h"

#include <algorithm>

using Morvanth::Device::VariableHandleList;

namespace Sim {

VariableCatalog::VariableCatalog(Ledger& in_cLedger)
    : m_cLedger(in_cLedger)
{
}

void VariableCatalog::addFile(const File& in_cFile)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    m_cFiles.push_back(in_cFile);
    for (const VariableInfo::Type& cType : in_cFile.info->types)
        m_cTypes[&cType] = in_cFile.info;
}

void VariableCatalog::removeFile(uint64_t in_nSymbolHandle)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    for (auto it = m_cFiles.begin(); it != m_cFiles.end();) {
        if (it->symbolHandle != in_nSymbolHandle) {
            ++it;
            continue;
        }
        for (const VariableInfo::Type& cType : it->info->types) {
            m_cTypes.erase(&cType);
            m_cEnumerators.erase(&cType);
            m_cChildTypes.erase(&cType);
        }
        it = m_cFiles.erase(it);
    }
}

void VariableCatalog::removeSession(const void* in_pSession)
{
    std::vector<uint64_t> cHandles;
    for (const File& cFile : files(in_pSession))
        cHandles.push_back(cFile.symbolHandle);
    for (uint64_t nHandle : cHandles)
        removeFile(nHandle);
}

std::vector<VariableCatalog::File> VariableCatalog::files(const void* in_pSession) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    std::vector<File> cFiles;
    std::copy_if(m_cFiles.begin(), m_cFiles.end(), std::back_inserter(cFiles),
                 [in_pSession](const File& in_cFile) { return in_cFile.session == in_pSession; });
    return cFiles;
}

std::vector<VariableCatalog::File> VariableCatalog::allFiles() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_cFiles;
}

uint64_t VariableCatalog::typeHandle(const VariableInfo::Type* in_pType)
{
    return uint64_t(reinterpret_cast<uintptr_t>(in_pType));
}

bool VariableCatalog::findType(uint64_t in_nHandle, TypeRef& out_cType) const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    const auto it = m_cTypes.find(reinterpret_cast<const VariableInfo::Type*>(uintptr_t(in_nHandle)));
    if (it == m_cTypes.end())
        return false;
    out_cType = {it->second, it->first};
    return true;
}

const VariableInfo::Type* VariableCatalog::underlying(const VariableInfo& in_cInfo, const VariableInfo::Type* in_pType)
{
    // Bounded: a typedef chain that comes back to itself ends after as many steps as there are types.
    for (size_t n = 0; in_pType && (in_pType->kind == 't' || in_pType->kind == 'm') && n <= in_cInfo.types.size(); ++n)
        in_pType = in_cInfo.type(in_pType->target);
    return in_pType;
}

const Morvanth::Device::EnumeratorDescription* VariableCatalog::enumerators(const TypeRef& in_cType, uint32_t& out_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cEnumerators.find(in_cType.type);
    if (it == m_cEnumerators.end()) {
        it = m_cEnumerators.emplace(in_cType.type, std::vector<Morvanth::Device::EnumeratorDescription>()).first;
        for (const VariableInfo::Enumerator& cEnumerator : in_cType.type->enumerators)
            it->second.push_back({cEnumerator.name.c_str(), cEnumerator.value});
    }
    out_nCount = uint32_t(it->second.size());
    return it->second.data();
}

const uint64_t* VariableCatalog::childTypes(const TypeRef& in_cType, uint32_t& out_nCount)
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    auto it = m_cChildTypes.find(in_cType.type);
    if (it == m_cChildTypes.end()) {
        it = m_cChildTypes.emplace(in_cType.type, std::vector<uint64_t>()).first;
        for (const VariableInfo::Type* pChild : childTypesOf(in_cType))
            it->second.push_back(typeHandle(pChild));
    }
    out_nCount = uint32_t(it->second.size());
    return it->second.data();
}

std::vector<const VariableInfo::Type*> VariableCatalog::childTypesOf(const TypeRef& in_cType)
{
    std::vector<const VariableInfo::Type*> cChildren;
    const VariableInfo::Type& cType = *in_cType.type;
    if (cType.kind == 's' || cType.kind == 'u') {
        for (uint32_t nMember : cType.members)
            cChildren.push_back(in_cType.info->type(nMember));
    } else if (cType.kind != 'b' && cType.kind != 'e') {
        cChildren.push_back(in_cType.info->type(cType.target));
    }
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
    cVariable.location = in_pFrame ? VariableInfo::locationAt(in_cVariable, in_pFrame->pc) : in_cVariable.location;
    if (in_pFrame) {
        cVariable.inFrame = true;
        cVariable.frame = *in_pFrame;
    }
    return cVariable;
}

void VariableCatalog::handOut(std::vector<Variable> in_cVariables, VariableHandleList* out_pList)
{
    void** pHandles = new void*[std::max<size_t>(1, in_cVariables.size())];
    std::vector<std::unique_ptr<Variable>> cOwned;
    for (size_t n = 0; n < in_cVariables.size(); ++n) {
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
    for (const auto& pVariable : cOwned)
        m_cLedger.remove("variable", pVariable.get());
    delete[] io_pList->handles;
    io_pList->handles = nullptr;
    io_pList->count = 0;
    return true;
}

const VariableCatalog::Variable* VariableCatalog::find(const void* in_pHandle) const
{
    return m_cLedger.contains("variable", in_pHandle) ? static_cast<const Variable*>(in_pHandle) : nullptr;
}

} // namespace Sim
