#pragma once

#include <cstdint>

namespace Sim {

class Ledger;

// A logical address of the core-debug library: a value in an address space. Handed-out addresses
// ("address") are the receiver's to free; addresses inside the library's own records ("fixed
// address") live as long as their record.
struct LogicalAddress
{
    uint64_t value = 0;
    uint32_t space = 0;

    static const void* create(Ledger& in_cLedger, uint64_t in_nValue, uint32_t in_nSpace, bool in_bFixed = false);
    // Null for anything that is not a live address of this library.
    static const LogicalAddress* find(const Ledger& in_cLedger, const void* in_pAddress);
    // False for an unknown or already freed address (fixed ones included: the library frees those).
    static bool release(Ledger& in_cLedger, const void* in_pAddress, bool in_bFixed = false);
};

} // namespace Sim
