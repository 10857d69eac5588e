// Variables: the global list, a variable's name, type, lifetime class, children and array elements,
// and freeing lists. A handle is refused (44) once the list it came in is freed.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "LastError.h"

#include <string>

using Sim::CoreDebugLibrary;
using Sim::LastError;
using Sim::VariableCatalog;
using Sim::VariableInfo;

namespace Morvanth {
namespace Device {

namespace {

using Variable = VariableCatalog::Variable;

template <typename Out, typename Work>
int variableQuery(const char* in_pFunction, void* in_pVariable, Out* in_pOut, Work in_cWork)
{
    return simCall(in_pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        const Variable* pVariable = in_cLibrary.variables().find(in_pVariable);
        if (!pVariable)
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(in_pFunction) + ": not a variable of a live list");
        if (!in_pOut)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(in_pFunction) + ": no result pointer");
        return in_cWork(in_cLibrary, *pVariable);
    });
}

// A part of a structured variable: it shares the variable's place, frame and lifetime.
Variable partOf(const Variable& in_cParent, const VariableInfo::Type* in_pType)
{
    Variable cPart;
    cPart.session = in_cParent.session;
    cPart.info = in_cParent.info;
    cPart.type = in_pType;
    cPart.lifetimeClass = in_cParent.lifetimeClass;
    cPart.location = in_cParent.location;
    cPart.offset = in_cParent.offset;
    cPart.inFrame = in_cParent.inFrame;
    cPart.frame = in_cParent.frame;
    return cPart;
}

std::vector<Variable> childrenOf(const Variable& in_cVariable)
{
    std::vector<Variable> cChildren;
    const VariableInfo& cInfo = *in_cVariable.info;
    const VariableInfo::Type* pType = VariableCatalog::underlying(cInfo, in_cVariable.type);
    if (!pType)
        return cChildren;
    if (pType->kind == 's' || pType->kind == 'u') {
        for (uint32_t nMember : pType->members) {
            const VariableInfo::Type* pMember = cInfo.type(nMember);
            if (!pMember)
                continue;
            Variable cChild = partOf(in_cVariable, pMember->bitWidth ? pMember : cInfo.type(pMember->target));
            cChild.offset += pMember->offset;
            cChild.name = pMember->member;
            if (pMember->member.empty()) {
                cChild.hasName = false;
                cChild.nameResult = CD_ERR_NAMELESS_BITFIELD;
            }
            cChildren.push_back(cChild);
        }
    } else if (pType->kind == 'p') {
        // The target lives where the pointer points: it has no place of its own here.
        Variable cChild = partOf(in_cVariable, cInfo.type(pType->target));
        cChild.location = VariableInfo::Location();
        cChild.offset = 0;
        cChild.hasName = false;
        cChild.nameResult = CD_ERR_CHILD_WITHOUT_NAME;
        cChildren.push_back(cChild);
    }
    return cChildren;
}

bool isSession(CoreDebugLibrary& in_cLibrary, void* in_pHandle)
{
    return in_cLibrary.ledger().contains("session", in_pHandle);
}

} // namespace

int cd_get_globals(void* in_pHandle, VariableHandleList* in_pList)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        if (!isSession(in_cLibrary, in_pHandle))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(__func__) + ": not a session of this library");
        if (!in_pList)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(__func__) + ": no list");
        const std::vector<VariableCatalog::File> cFiles = in_cLibrary.variables().files(in_pHandle);
        std::vector<Variable> cGlobals;
        for (const VariableCatalog::File& cFile : cFiles) {
            if (!cFile.info->hasGlobalsTable)
                return LastError::set(CD_ERR_NO_GLOBALS_ACCELERATOR,
                                      std::string(__func__) + ": a symbol file has no globals table");
            for (uint32_t nId : cFile.info->globals) {
                if (const VariableInfo::Variable* pVariable = cFile.info->variable(nId))
                    cGlobals.push_back(VariableCatalog::variableOf(in_pHandle, cFile.info, *pVariable, nullptr));
            }
        }
        in_cLibrary.variables().handOut(cGlobals, in_pList);
        if (cFiles.empty())
            return LastError::set(CD_ERR_NO_SYMBOLS_LOADED, std::string(__func__) + ": no symbol file is loaded");
        return int(CD_OK);
    });
}

int cd_free_variables(void* in_pHandle, VariableHandleList* in_pList)
{
    return simCall(__func__, [&](CoreDebugLibrary& in_cLibrary) {
        if (!isSession(in_cLibrary, in_pHandle))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(__func__) + ": not a session of this library");
        if (!in_cLibrary.variables().free(in_pList))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(__func__) + ": not a list handed out and not freed");
        return int(CD_OK);
    });
}

int cd_get_variable_name(void* in_pVariable, const char** in_pName)
{
    return variableQuery(__func__, in_pVariable, in_pName, [&](CoreDebugLibrary&, const Variable& in_cVariable) {
        *in_pName = in_cVariable.hasName ? in_cVariable.name.c_str() : nullptr;
        if (in_cVariable.nameResult)
            return LastError::set(in_cVariable.nameResult, std::string(__func__) + (in_cVariable.nameResult == CD_ERR_NAMELESS_BITFIELD
                                                                                        ? ": a nameless bit-field"
                                                                                        : ": a child without a name"));
        return int(CD_OK);
    });
}

int cd_get_type_of_variable(void* in_pVariable, uint64_t* in_pType)
{
    return variableQuery(__func__, in_pVariable, in_pType, [&](CoreDebugLibrary&, const Variable& in_cVariable) {
        *in_pType = VariableCatalog::typeHandle(in_cVariable.type);
        if (in_cVariable.nameResult)
            return LastError::set(in_cVariable.nameResult, std::string(__func__) + ": the variable has no name");
        return int(CD_OK);
    });
}

int cd_get_variable_lifetime_class(void* in_pVariable, int* in_pClass)
{
    return variableQuery(__func__, in_pVariable, in_pClass, [&](CoreDebugLibrary&, const Variable& in_cVariable) {
        *in_pClass = in_cVariable.lifetimeClass;
        return int(CD_OK);
    });
}

int cd_get_child_variables(void* in_pVariable, VariableHandleList* in_pList)
{
    return variableQuery(__func__, in_pVariable, in_pList, [&](CoreDebugLibrary& in_cLibrary, const Variable& in_cVariable) {
        std::vector<Variable> cChildren = childrenOf(in_cVariable);
        if (cChildren.empty())
            return LastError::set(CD_ERR_NO_CHILDREN, std::string(__func__) + ": the variable has no children");
        in_cLibrary.variables().handOut(std::move(cChildren), in_pList);
        return int(CD_OK);
    });
}

int cd_get_variable_array_entries(void* in_pVariable, uint32_t in_nFirst, uint32_t in_nCount, VariableHandleList* in_pList)
{
    return variableQuery(__func__, in_pVariable, in_pList, [&](CoreDebugLibrary& in_cLibrary, const Variable& in_cVariable) {
        const VariableInfo::Type* pType = VariableCatalog::underlying(*in_cVariable.info, in_cVariable.type);
        if (!pType || pType->kind != 'a')
            return LastError::set(CD_ERR_NOT_APPLICABLE_TYPE, std::string(__func__) + ": not an array");
        if (in_nFirst > pType->count || in_nCount > pType->count - in_nFirst)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(__func__) + ": elements " + std::to_string(in_nFirst) +
                                                                "+" + std::to_string(in_nCount) + " beyond " +
                                                                std::to_string(pType->count));
        const VariableInfo::Type* pElement = in_cVariable.info->type(pType->target);
        std::vector<Variable> cElements;
        for (uint32_t n = 0; n < in_nCount; ++n) {
            Variable cElement = partOf(in_cVariable, pElement);
            cElement.hasName = false;
            cElement.offset += (in_nFirst + n) * (pElement ? pElement->size : 0);
            cElements.push_back(cElement);
        }
        in_cLibrary.variables().handOut(std::move(cElements), in_pList);
        return int(CD_OK);
    });
}

} // namespace Device
} // namespace Morvanth
