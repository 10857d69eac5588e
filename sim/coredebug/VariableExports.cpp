// Variables: the global list, a variable's name, type, lifetime class, children and array elements,
// and freeing lists. A handle is refused (44) once the list it came in is freed.

#include "CoreDebugExports.h"
#include "CoreDebugLibrary.h"
#include "Frame.h"
#include "LastError.h"

#include <string>

using Sim::CoreDebugLibrary;
using Sim::DebugInfo;
using Sim::LastError;
using Sim::VariableCatalog;
using Sim::VariableInfo;

namespace Morvanth {
namespace Device {

namespace {

using Variable = VariableCatalog::Variable;

// The result frameList starts from, kept unless a loaded file has a function at the frame's
// address.
const int c_nFunctionNotFound = 94;

// Common front of the calls that take a variable handle. The handle is checked before the result
// pointer, so when both are bad the caller gets the handle error. The work runs only with a live
// variable and a result pointer that is not null.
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
    // The name fields keep their defaults (named, empty, result 0), so callers set them for the
    // kind of part they make.
    Variable cPart;
    cPart.session = in_cParent.session;
    cPart.info = in_cParent.info;
    cPart.type = in_pType;
    cPart.lifetimeClass = in_cParent.lifetimeClass;
    cPart.location = in_cParent.location;
    cPart.offset = in_cParent.offset;
    cPart.inFrame = in_cParent.inFrame;
    cPart.frame = in_cParent.frame;
    cPart.part = true;
    cPart.rangeLimited = in_cParent.rangeLimited;
    // Members of a pointer's target inherit the pointer, so their offsets keep counting from the
    // address it holds, however deep the nesting.
    cPart.pointer = in_cParent.pointer;
    return cPart;
}

// Structures and unions give one child for each member that has a description, and a pointer gives
// its target. Other kinds give none: array elements come from cd_get_variable_array_entries
// instead.
std::vector<Variable> childrenOf(const Variable& in_cVariable)
{
    std::vector<Variable> cChildren;
    const VariableInfo& cInfo = *in_cVariable.info;
    // Typedefs are followed first, so a variable declared through a typedef of a structure has the
    // same children as the structure itself.
    const VariableInfo::Type* pType = VariableCatalog::underlying(cInfo, in_cVariable.type);
    if (!pType)
        return cChildren;
    if (pType->kind == 's' || pType->kind == 'u') {
        for (uint32_t nMember : pType->members) {
            const VariableInfo::Type* pMember = cInfo.type(nMember);
            if (!pMember)
                continue;
            // A bit-field keeps the member description as its type, because the width is recorded
            // there and not in the target. Other members get their target type directly.
            Variable cChild = partOf(in_cVariable, pMember->bitWidth ? pMember : cInfo.type(pMember->target));
            // Offsets add up through nested structures: a member at 4 in a part that starts at 8
            // lies at 12 from the outermost variable.
            cChild.offset += pMember->offset;
            cChild.name = pMember->member;
            if (pMember->member.empty()) {
                // An anonymous structure or union has a type and no name; a nameless bit-field answers 63.
                cChild.hasName = false;
                // The anonymous aggregate keeps result 0, so cd_get_variable_name succeeds for it
                // with a null name.
                cChild.nameResult = pMember->bitWidth ? int(CD_ERR_NAMELESS_BITFIELD) : 0;
            }
            cChildren.push_back(cChild);
        }
    } else if (pType->kind == 'p') {
        // The target lives where the pointer points: it has no place of its own here.
        Variable cChild = partOf(in_cVariable, cInfo.type(pType->target));
        cChild.location = VariableInfo::Location();
        cChild.offset = 0;
        // A copy of the pointer variable is kept, not its handle, so the target stays usable after
        // the list the pointer came in has been freed.
        cChild.pointer = std::make_shared<const Variable>(in_cVariable);
        cChild.hasName = false;
        cChild.nameResult = CD_ERR_CHILD_WITHOUT_NAME;
        cChildren.push_back(cChild);
    }
    return cChildren;
}

bool isSession(CoreDebugLibrary& in_cLibrary, void* in_pHandle)
{
    // Only the ledger is asked; the handle is not dereferenced, so an arbitrary address can be
    // passed in.
    return in_cLibrary.ledger().contains("session", in_pHandle);
}

using Scope = VariableInfo::Scope;

// Which variables of the frame's function and unit a frame list holds.
enum class FrameList { AsmUnit, Locals, Parameters, Statics, Active };

bool belongs(FrameList in_nList, const VariableInfo::Variable& in_cVariable, const DebugInfo::Function& in_cFunction)
{
    // Function and unit ids are compared as plain numbers, so the variable and the function must
    // come from the same symbol file, as they do in frameList.
    const bool bOfFunction = in_cVariable.function == in_cFunction.id;
    switch (in_nList) {
    case FrameList::AsmUnit:
        return in_cVariable.scope == Scope::AsmUnit && in_cVariable.unit == in_cFunction.unit;
    case FrameList::Locals:
        return bOfFunction && in_cVariable.scope == Scope::Local;
    case FrameList::Parameters:
        return bOfFunction && in_cVariable.scope == Scope::Parameter;
    // Joins two scopes: the statics declared in this function, and the file statics of its unit
    // whichever function they are used in.
    case FrameList::Statics:
        return (bOfFunction && in_cVariable.scope == Scope::FunctionStatic) ||
               (in_cVariable.scope == Scope::FileStatic && in_cVariable.unit == in_cFunction.unit);
    case FrameList::Active:
        return bOfFunction && (in_cVariable.scope == Scope::Parameter || in_cVariable.scope == Scope::Local);
    }
    return false;
}

// A variable with a program-counter range is out of scope where no range holds and it has no place.
bool inScope(const VariableInfo::Variable& in_cVariable, uint32_t in_nPc)
{
    // A variable without ranges counts as in scope even when it has no place; only ranges can take
    // it out of scope.
    return in_cVariable.ranges.empty() || VariableInfo::locationAt(in_cVariable, in_nPc).place != VariableInfo::Place::None;
}

// The variables of one list of a frame. 71 for a frame of an earlier stop (no list), 94 when no function
// holds the frame's address, 47 when variables of the list are out of scope there (those in scope are
// listed).
int frameList(const char* in_pFunction, void* in_pHandle, void* in_pFrame, FrameList in_nList, VariableHandleList* in_pList)
{
    return simCall(in_pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        // The frame must be found in the ledger before the cast below reads from it. After this
        // line, in_pFrame is known to be an outstanding frame.
        if (!isSession(in_cLibrary, in_pHandle) || !in_cLibrary.ledger().contains("frame", in_pFrame))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(in_pFunction) + ": not a session and a frame of it");
        const Sim::Frame& cFrame = *static_cast<const Sim::Frame*>(in_pFrame);
        // The ledger knows frames of every session alike, so the owner is compared separately.
        if (!in_pList || cFrame.session != in_pHandle)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(in_pFunction) + ": no list, or a frame of another session");
        // A frame describes one stop. When the core has run since, the serial has moved on and the
        // frame's values no longer hold, so nothing is listed. A session without a live connection
        // gets the same answer.
        Sim::CoreConnection* pConnection = in_cLibrary.liveConnection(in_pHandle);
        if (!pConnection || pConnection->runner().stopSerial() != cFrame.stop)
            return LastError::set(CD_ERR_EARLIER_STOP_FRAME, std::string(in_pFunction) + ": the frame belongs to an earlier stop");
        std::vector<Variable> cVariables;
        // Stays the result when the loop finds no function; the caller then gets an empty list
        // together with 94.
        int nResult = LastError::set(c_nFunctionNotFound, std::string(in_pFunction) + ": no function holds the frame's address");
        for (const VariableCatalog::File& cFile : in_cLibrary.variables().files(in_pHandle)) {
            const DebugInfo::Function* pFunction = cFile.source ? cFile.source->functionAt(cFrame.pc) : nullptr;
            if (!pFunction)
                continue;
            nResult = CD_OK;
            for (const VariableInfo::Variable& cVariable : cFile.info->variables) {
                if (!belongs(in_nList, cVariable, *pFunction))
                    continue;
                if (!inScope(cVariable, cFrame.pc)) {
                    // The variable is skipped but the loop goes on, so the caller gets the rest
                    // with 47. Of several variables out of scope, the last one is named in the
                    // message.
                    nResult = LastError::set(CD_ERR_OUT_OF_SCOPE, std::string(in_pFunction) + ": '" + cVariable.name +
                                                                      "' is out of scope at the frame's address");
                    continue;
                }
                // Only parameters and locals depend on the frame. Statics and assembly variables
                // get no frame and keep their general location, so they do not take a place chosen
                // by the program counter.
                const bool bInFrame = cVariable.scope == Scope::Parameter || cVariable.scope == Scope::Local;
                cVariables.push_back(VariableCatalog::variableOf(in_pHandle, cFile.info, cVariable, bInFrame ? &cFrame : nullptr));
            }
            // The first file with a function at the address decides; later files are not searched,
            // even when this one adds no variables.
            break;
        }
        // From here on a list is handed out with each result, so it has to be freed after 47 and
        // 94 too. The errors returned above leave in_pList untouched.
        in_cLibrary.variables().handOut(std::move(cVariables), in_pList);
        return nResult;
    });
}

} // namespace

int cd_get_globals(void* in_pHandle, VariableHandleList* in_pList)
{
    // Taken outside the lambda, where __func__ is the exported name; inside it would name the
    // lambda's call operator.
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!isSession(in_cLibrary, in_pHandle))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(pFunction) + ": not a session of this library");
        if (!in_pList)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(pFunction) + ": no list");
        const std::vector<VariableCatalog::File> cFiles = in_cLibrary.variables().files(in_pHandle);
        std::vector<Variable> cGlobals;
        for (const VariableCatalog::File& cFile : cFiles) {
            // A file with variables but no table fails the whole call before a list is handed out,
            // so globals already collected from earlier files are dropped. A file without
            // variables needs no table.
            if (!cFile.info->hasGlobalsTable && !cFile.info->variables.empty())
                return LastError::set(CD_ERR_NO_GLOBALS_ACCELERATOR,
                                      std::string(pFunction) + ": a symbol file has no globals table");
            for (uint32_t nId : cFile.info->globals) {
                // A globals table entry whose id names no variable is passed over.
                if (const VariableInfo::Variable* pVariable = cFile.info->variable(nId))
                    cGlobals.push_back(VariableCatalog::variableOf(in_pHandle, cFile.info, *pVariable, nullptr));
            }
        }
        // Handed out before the test for files, so a session without symbols gets an empty list to
        // free along with its error.
        in_cLibrary.variables().handOut(cGlobals, in_pList);
        if (cFiles.empty())
            return LastError::set(CD_ERR_NO_SYMBOLS_LOADED, std::string(pFunction) + ": no symbol file is loaded");
        return int(CD_OK);
    });
}

int cd_get_asm_cu_variables(void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList)
{
    return frameList(__func__, in_pHandle, in_pFrame, FrameList::AsmUnit, in_pList);
}

int cd_get_locals(void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList)
{
    return frameList(__func__, in_pHandle, in_pFrame, FrameList::Locals, in_pList);
}

int cd_get_formal_parameters(void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList)
{
    return frameList(__func__, in_pHandle, in_pFrame, FrameList::Parameters, in_pList);
}

int cd_get_file_scope_statics_by_frame(void* in_pHandle, void* in_pFrame, VariableHandleList* in_pList)
{
    return frameList(__func__, in_pHandle, in_pFrame, FrameList::Statics, in_pList);
}

int cd_get_active_variables(void* in_pHandle, void* in_pFrame, int in_nScope, int, VariableHandleList* in_pList)
{
    const char* const pFunction = __func__;
    // Refused before the frame is looked at, so a wrong scope is reported even when the handles
    // are bad as well. The unnamed parameter is ignored.
    if (in_nScope != 1)
        return simCall(pFunction, [&](CoreDebugLibrary&) {
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(pFunction) + ": the scope is 1");
        });
    return frameList(pFunction, in_pHandle, in_pFrame, FrameList::Active, in_pList);
}

// The globals defined in a unit; its file statics are the frame's statics.
int cd_get_file_globals(uint64_t in_nUnit, VariableHandleList* in_pList)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!in_pList)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(pFunction) + ": no list");
        // The unit handle comes without a session, so the files of all sessions are searched, and
        // the variables take the session of the file that holds the unit.
        for (const VariableCatalog::File& cFile : in_cLibrary.variables().allFiles()) {
            for (size_t nUnit = 0; nUnit < cFile.unitHandles.size(); ++nUnit) {
                if (cFile.unitHandles[nUnit] != in_nUnit)
                    continue;
                std::vector<Variable> cGlobals;
                for (const VariableInfo::Variable& cVariable : cFile.info->variables) {
                    // Positions count from 0 and unit ids from 1: the handle at position 2 is
                    // compared with the variables of unit 3.
                    if (cVariable.scope == Scope::Global && cVariable.unit == nUnit + 1)
                        cGlobals.push_back(VariableCatalog::variableOf(cFile.session, cFile.info, cVariable, nullptr));
                }
                // A known unit without globals succeeds with an empty list. An unknown one reaches
                // the error below with no list handed out.
                in_cLibrary.variables().handOut(std::move(cGlobals), in_pList);
                return int(CD_OK);
            }
        }
        return LastError::set(CD_ERR_INVALID_HANDLE, std::string(pFunction) + ": not a unit of a loaded symbol file");
    });
}

int cd_free_variables(void* in_pHandle, VariableHandleList* in_pList)
{
    const char* const pFunction = __func__;
    return simCall(pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        if (!isSession(in_cLibrary, in_pHandle))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(pFunction) + ": not a session of this library");
        // A successful free clears the caller's handles and count. It also ends each variable
        // handle of the list, along with the name texts obtained from them.
        if (!in_cLibrary.variables().free(in_pList))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(pFunction) + ": not a list handed out and not freed");
        return int(CD_OK);
    });
}

int cd_get_variable_name(void* in_pVariable, const char** in_pName)
{
    const char* const pFunction = __func__;
    // The name is stored before the result is chosen, so it is null for an unnamed part even when
    // the call returns 59 or 63. The text belongs to the variable and is valid until its list is
    // freed.
    return variableQuery(pFunction, in_pVariable, in_pName, [&](CoreDebugLibrary&, const Variable& in_cVariable) {
        *in_pName = in_cVariable.hasName ? in_cVariable.name.c_str() : nullptr;
        if (in_cVariable.nameResult)
            return LastError::set(in_cVariable.nameResult, std::string(pFunction) + (in_cVariable.nameResult == CD_ERR_NAMELESS_BITFIELD
                                                                                        ? ": a nameless bit-field"
                                                                                        : ": a child without a name"));
        return int(CD_OK);
    });
}

int cd_get_type_of_variable(void* in_pVariable, uint64_t* in_pType)
{
    const char* const pFunction = __func__;
    // The type is stored even when the call answers 59 or 63, so a pointer's target can be
    // inspected although it has no name. Callers must not take these codes to mean that there is
    // no output.
    return variableQuery(pFunction, in_pVariable, in_pType, [&](CoreDebugLibrary&, const Variable& in_cVariable) {
        *in_pType = VariableCatalog::typeHandle(in_cVariable.type);
        if (in_cVariable.nameResult)
            return LastError::set(in_cVariable.nameResult, std::string(pFunction) + ": the variable has no name");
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
    const char* const pFunction = __func__;
    return variableQuery(pFunction, in_pVariable, in_pList, [&](CoreDebugLibrary& in_cLibrary, const Variable& in_cVariable) {
        std::vector<Variable> cChildren = childrenOf(in_cVariable);
        // No list is handed out here, unlike the empty lists of the frame calls, so there is
        // nothing to free.
        if (cChildren.empty())
            return LastError::set(CD_ERR_NO_CHILDREN, std::string(pFunction) + ": the variable has no children");
        in_cLibrary.variables().handOut(std::move(cChildren), in_pList);
        return int(CD_OK);
    });
}

int cd_get_variable_array_entries(void* in_pVariable, uint32_t in_nFirst, uint32_t in_nCount, VariableHandleList* in_pList)
{
    const char* const pFunction = __func__;
    return variableQuery(pFunction, in_pVariable, in_pList, [&](CoreDebugLibrary& in_cLibrary, const Variable& in_cVariable) {
        const VariableInfo::Type* pType = VariableCatalog::underlying(*in_cVariable.info, in_cVariable.type);
        if (!pType || pType->kind != 'a')
            return LastError::set(CD_ERR_NOT_APPLICABLE_TYPE, std::string(pFunction) + ": not an array");
        // Written as a subtraction because first plus count could wrap around in 32 bits: 1 plus
        // 4294967295 gives 0. With 10 elements, first 8 allows a count of 2 but not 3, and first
        // 10 with count 0 is a valid empty list.
        if (in_nFirst > pType->count || in_nCount > pType->count - in_nFirst)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(pFunction) + ": elements " + std::to_string(in_nFirst) +
                                                                "+" + std::to_string(in_nCount) + " beyond " +
                                                                std::to_string(pType->count));
        const VariableInfo::Type* pElement = in_cVariable.info->type(pType->target);
        std::vector<Variable> cElements;
        for (uint32_t n = 0; n < in_nCount; ++n) {
            // The same element type serves each entry; only the offset differs. With hasName off
            // and the name result left at 0, asking for the name succeeds with null.
            Variable cElement = partOf(in_cVariable, pElement);
            cElement.hasName = false;
            // Counted from the array's own offset: for elements of 4 bytes, first 2 and n 1 add
            // 12. An element without a type adds nothing.
            cElement.offset += (in_nFirst + n) * (pElement ? pElement->size : 0);
            cElements.push_back(cElement);
        }
        in_cLibrary.variables().handOut(std::move(cElements), in_pList);
        return int(CD_OK);
    });
}

} // namespace Device
} // namespace Morvanth
