// The type queries. A type handle names a type of a loaded symbol file; texts and arrays stay the
// library's while that file is loaded.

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

// Runs the work on a live type with a result pointer; 44 for an unknown type, 12 without the pointer.
template <typename Out, typename Work>
int typeQuery(const char* in_pFunction, uint64_t in_nType, Out* in_pOut, Work in_cWork)
{
    // The type is looked up before the pointer is checked, so a call with both wrong reports the
    // handle. Errors are recorded under the name of the exported function passed in.
    return simCall(in_pFunction, [&](CoreDebugLibrary& in_cLibrary) {
        VariableCatalog::TypeRef cType;
        if (!in_cLibrary.variables().findType(in_nType, cType))
            return LastError::set(CD_ERR_INVALID_HANDLE, std::string(in_pFunction) + ": not a type of a loaded symbol file");
        if (!in_pOut)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(in_pFunction) + ": no result pointer");
        // The work runs only when the type was found and the result pointer is not null, so the
        // callers' lambdas dereference both without a check of their own. Any second out parameter
        // is still theirs to check.
        return in_cWork(in_cLibrary, cType);
    });
}

// Puts the one-character kind code into the message, so a refused struct-like type reads as kind
// 's'. Callers return the result at once and leave their out parameter unwritten.
int notApplicable(const char* in_pFunction, const VariableInfo::Type& in_cType)
{
    return LastError::set(CD_ERR_NOT_APPLICABLE_TYPE, std::string(in_pFunction) + ": not for a type of kind '" +
                                                          std::string(1, in_cType.kind) + "'");
}

// Shared body of the two qualifier exports. The name comes in as a parameter so that an error
// names the export that was called, not this helper.
int qualifiers(const char* in_pFunction, uint64_t in_nType, uint32_t* in_pQualifiers)
{
    return typeQuery(in_pFunction, in_nType, in_pQualifiers, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        *in_pQualifiers = in_cType.type->qualifiers;
        return int(CD_OK);
    });
}

// The flag decides what happens for kinds other than 'm': an error when set, a plain false when
// clear. A member of bit width 0 is an ordinary member and gives false either way.
int isBitfield(const char* in_pFunction, uint64_t in_nType, bool* in_pBitfield, bool in_bMembersOnly)
{
    return typeQuery(in_pFunction, in_nType, in_pBitfield, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        if (in_bMembersOnly && in_cType.type->kind != 'm')
            return notApplicable(in_pFunction, *in_cType.type);
        *in_pBitfield = in_cType.type->kind == 'm' && in_cType.type->bitWidth != 0;
        return int(CD_OK);
    });
}

// Unlike isBitfield, a member with bit width 0 is an error here, since it has no width and offset
// to report.
int bitfieldProperties(const char* in_pFunction, uint64_t in_nType, BitfieldProperties* in_pProperties)
{
    return typeQuery(in_pFunction, in_nType, in_pProperties, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        if (in_cType.type->kind != 'm' || !in_cType.type->bitWidth)
            return notApplicable(in_pFunction, *in_cType.type);
        *in_pProperties = {in_cType.type->bitWidth, in_cType.type->bitOffset};
        return int(CD_OK);
    });
}

} // namespace

int cd_get_kind_of_type(uint64_t in_nType, int* in_pKind)
{
    return typeQuery(__func__, in_nType, in_pKind, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        *in_pKind = in_cType.type->kind;
        return int(CD_OK);
    });
}

int cd_get_type_qualifiers(uint64_t in_nType, uint32_t* in_pQualifiers)
{
    return qualifiers(__func__, in_nType, in_pQualifiers);
}

int cd_get_type_cv_qualifiers(uint64_t in_nType, uint32_t* in_pQualifiers)
{
    return qualifiers(__func__, in_nType, in_pQualifiers);
}

int cd_get_array_type_size(uint64_t in_nType, uint32_t* in_pCount)
{
    // Taken outside the lambda because __func__ inside it would name the lambda's call operator
    // instead of this export.
    const char* const pFunction = __func__;
    return typeQuery(pFunction, in_nType, in_pCount, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        // The count is handed out for kind 'a' alone; other kinds are refused rather than answered
        // with a number that means nothing for them.
        if (in_cType.type->kind != 'a')
            return notApplicable(pFunction, *in_cType.type);
        *in_pCount = in_cType.type->count;
        return int(CD_OK);
    });
}

int cd_get_type_size(uint64_t in_nType, uint32_t* in_pSize)
{
    const char* const pFunction = __func__;
    return typeQuery(pFunction, in_nType, in_pSize, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        const VariableInfo::Type& cType = *in_cType.type;
        // The test is the member list, not the size: a type of kind 's' or 'u' without members is
        // reported as incomplete even if its size is set. Other kinds hand out their size as it
        // stands.
        if ((cType.kind == 's' || cType.kind == 'u') && cType.members.empty())
            return LastError::set(CD_ERR_TYPE_INCOMPLETE, std::string(pFunction) + ": '" + cType.name + "' has no members");
        *in_pSize = cType.size;
        return int(CD_OK);
    });
}

int cd_get_type_enumerator_descriptions(uint64_t in_nType, const EnumeratorDescription** in_pEntries, uint32_t* in_pCount)
{
    const char* const pFunction = __func__;
    return typeQuery(pFunction, in_nType, in_pEntries, [&](CoreDebugLibrary& in_cLibrary, const VariableCatalog::TypeRef& in_cType) {
        // typeQuery has checked only in_pEntries. The count is checked here, before enumerators()
        // receives it by reference.
        if (!in_pCount)
            return LastError::set(CD_ERR_INVALID_PARAMETER, std::string(pFunction) + ": no count pointer");
        if (in_cType.type->kind != 'e')
            return notApplicable(pFunction, *in_cType.type);
        *in_pEntries = in_cLibrary.variables().enumerators(in_cType, *in_pCount);
        return int(CD_OK);
    });
}

int cd_get_type_name(uint64_t in_nType, const char** in_pName)
{
    // The result points into the type's own string, so no copy is made and the caller has nothing
    // to give back. It must not be used once the symbol file is unloaded.
    return typeQuery(__func__, in_nType, in_pName, [&](CoreDebugLibrary&, const VariableCatalog::TypeRef& in_cType) {
        *in_pName = in_cType.type->name.c_str();
        return int(CD_OK);
    });
}

int cd_get_child_types(uint64_t in_nType, HandleList* in_pTypes)
{
    const char* const pFunction = __func__;
    return typeQuery(pFunction, in_nType, in_pTypes, [&](CoreDebugLibrary& in_cLibrary, const VariableCatalog::TypeRef& in_cType) {
        // Kinds 'b' and 'e' are refused; each other kind goes on to the catalog.
        if (in_cType.type->kind == 'b' || in_cType.type->kind == 'e')
            return notApplicable(pFunction, *in_cType.type);
        // childTypes() fills the count by reference and returns the array. The cast only fits it
        // to the list's non-const field: the array remains the library's, and callers must neither
        // change nor free it.
        in_pTypes->handles = const_cast<uint64_t*>(in_cLibrary.variables().childTypes(in_cType, in_pTypes->count));
        return int(CD_OK);
    });
}

int cd_is_member_bitfield(uint64_t in_nType, bool* in_pBitfield)
{
    // Strict form: a type that is no member is an error. For example, kind 'b' fails here but
    // gives false through cd_is_member_bitfield_ex.
    return isBitfield(__func__, in_nType, in_pBitfield, true);
}

int cd_is_member_bitfield_ex(uint64_t in_nType, bool* in_pBitfield)
{
    // Lenient form: any live type gets an answer, false for those that are no member.
    return isBitfield(__func__, in_nType, in_pBitfield, false);
}

int cd_get_type_bitfield_properties(uint64_t in_nType, BitfieldProperties* in_pProperties)
{
    return bitfieldProperties(__func__, in_nType, in_pProperties);
}

int cd_get_type_bitfield_properties_ex(uint64_t in_nType, BitfieldProperties* in_pProperties)
{
    // Behaves exactly like the form without _ex; only the name in error messages differs.
    return bitfieldProperties(__func__, in_nType, in_pProperties);
}

} // namespace Device
} // namespace Morvanth
