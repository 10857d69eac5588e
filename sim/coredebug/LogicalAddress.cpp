/*
 * Creates addresses on the heap and records each in the ledger under one of two kinds, which find
 * and release consult before touching the pointer.
 */
#include "LogicalAddress.h"

#include "Ledger.h"

namespace Sim {

namespace {
const char* const s_pHanded = "address";
const char* const s_pFixed = "fixed address";
} // namespace

const void* LogicalAddress::create(Ledger& in_cLedger, uint64_t in_nValue, uint32_t in_nSpace, bool in_bFixed)
{
    LogicalAddress* pAddress = new LogicalAddress{in_nValue, in_nSpace};
    in_cLedger.add(in_bFixed ? s_pFixed : s_pHanded, pAddress);
    return pAddress;
}

const LogicalAddress* LogicalAddress::find(const Ledger& in_cLedger, const void* in_pAddress)
{
    if (in_pAddress && (in_cLedger.contains(s_pHanded, in_pAddress) || in_cLedger.contains(s_pFixed, in_pAddress)))
        return static_cast<const LogicalAddress*>(in_pAddress);
    return nullptr;
}

bool LogicalAddress::release(Ledger& in_cLedger, const void* in_pAddress, bool in_bFixed)
{
    // The ledger entry must go first: it proves the pointer is live and of the stated kind, so a
    // repeated or mismatched release returns before the delete.
    if (!in_pAddress || !in_cLedger.remove(in_bFixed ? s_pFixed : s_pHanded, in_pAddress))
        return false;
    delete static_cast<const LogicalAddress*>(in_pAddress);
    return true;
}

} // namespace Sim
