/*
 * Finds the descriptor of the program or data address space by asking the bound library for its
 * list of spaces and for an index into that list.
 */
#include "device/CoreDebug.h"

namespace Morvanth {
namespace Device {

int CORE_DEBUG::cd_get_program_address_space(void* in_pHandle, const void** in_pDescriptor)
{
    return addressSpace(in_pHandle, cd_get_program_address_space_index, in_pDescriptor);
}

int CORE_DEBUG::cd_get_data_address_space(void* in_pHandle, const void** in_pDescriptor)
{
    return addressSpace(in_pHandle, cd_get_data_address_space_index, in_pDescriptor);
}

// in_pDescriptor is written only on success, and a failing code from the library is passed on
// unchanged.
int CORE_DEBUG::addressSpace(void* in_pHandle, cd_get_program_address_space_index_fn in_pIndex,
                             const void** in_pDescriptor) const
{
    const AddressSpace* pList = nullptr;
    uint32_t nCount = 0;
    int nResult = cd_address_spaces_list_get(in_pHandle, &pList, &nCount);
    if (nResult != CD_OK)
        return nResult;
    // If the index call succeeds without writing a value, this start value fails the range check
    // below whatever nCount is.
    uint32_t nIndex = 0xFFFFFFFF;
    nResult = in_pIndex(in_pHandle, &nIndex);
    if (nResult != CD_OK)
        return nResult;
    // An index outside the library's own list would point past it.
    if (!pList || nIndex >= nCount)
        return CD_ERR_UNDETERMINED_ADDRESS_SPACE;
    *in_pDescriptor = pList + nIndex;
    return CD_OK;
}

} // namespace Device
} // namespace Morvanth
