/*
 * Maps register indices to the processor state behind a CoreRunner, with a static table describing
 * each register. Reads and writes of r0 to r15, pc, psr and cycles go to the runner, while id is a
 * constant and status is a counter kept in the bank itself. The mutex protects that counter.
 */
#include "RegisterBank.h"

#include "CoreRunner.h"
#include "LastError.h"

#include <string>

using Morvanth::Device::RegisterDescription;
using Morvanth::Device::RegisterField;

namespace Sim {

namespace {

const uint32_t c_nId = 0x5a4b0100;

// Each field gives its lowest bit, then its width: {28, 4} covers bits 31 to 28.
RegisterField s_cPsrFields[] = {{28, 4, "flags"}, {4, 4, "level"}, {0, 3, "mode"}};
RegisterField s_cCycleFields[] = {{40, 8, "epoch"}, {0, 32, "count"}};

// Must stay in the order of RegisterBank::Index, as the enum values index this table.
const RegisterDescription s_cRegisters[RegisterBank::Count] = {
    {"r0", 32, 0, nullptr, 0, 0},  {"r1", 32, 0, nullptr, 0, 0},  {"r2", 32, 0, nullptr, 0, 0},
    {"r3", 32, 0, nullptr, 0, 0},  {"r4", 32, 0, nullptr, 0, 0},  {"r5", 32, 0, nullptr, 0, 0},
    {"r6", 32, 0, nullptr, 0, 0},  {"r7", 32, 0, nullptr, 0, 0},  {"r8", 32, 0, nullptr, 0, 0},
    {"r9", 32, 0, nullptr, 0, 0},  {"r10", 32, 0, nullptr, 0, 0}, {"r11", 32, 0, nullptr, 0, 0},
    {"fp", 32, 0, nullptr, 0, 0},  {"sp", 32, 0, nullptr, 0, 0},  {"lr", 32, 0, nullptr, 0, 0},
    {"r15", 32, 0, nullptr, 0, 0}, {"pc", 32, 0, nullptr, 0, 0},  {"psr", 32, 3, s_cPsrFields, 0, 0},
    {"cycles", 64, 2, s_cCycleFields, 0, 0}, {"id", 32, 0, nullptr, 1, 0}, {"status", 32, 0, nullptr, 0, 1}};

} // namespace

const RegisterDescription* RegisterBank::descriptions()
{
    return s_cRegisters;
}

uint32_t RegisterBank::width(uint32_t in_nIndex)
{
    return in_nIndex < Count ? s_cRegisters[in_nIndex].width : 0;
}

bool RegisterBank::read(CoreRunner& io_cRunner, uint32_t in_nIndex, uint64_t& out_nValue)
{
    if (in_nIndex < Pc) {
        out_nValue = io_cRunner.processor().registers[in_nIndex];
        return true;
    }
    std::lock_guard<std::mutex> cLock(m_cMutex);
    switch (in_nIndex) {
    case Pc: out_nValue = io_cRunner.pc(); return true;
    case Psr: out_nValue = io_cRunner.processor().psr(); return true;
    case Cycles: out_nValue = io_cRunner.processor().cycles; return true;
    case Id: out_nValue = c_nId; return true;
    // Reading changes the register: the first read gives 0, the next 1.
    case Status: out_nValue = uint64_t(m_nStatusReads++); return true;
    default: return false;
    }
}

int RegisterBank::write(CoreRunner& io_cRunner, uint32_t in_nIndex, uint64_t in_nValue)
{
    // Indices below Pc are r0 to r15, so fp, sp and lr are also written here as 12, 13 and 14.
    if (in_nIndex < Pc)
        return io_cRunner.setRegister(in_nIndex, uint32_t(in_nValue)) ? 0 : 12;
    if (in_nIndex == Pc)
        return io_cRunner.setPc(uint32_t(in_nValue));
    if (in_nIndex == Psr) {
        io_cRunner.setPsr(uint32_t(in_nValue));
        return 0;
    }
    if (in_nIndex == Cycles) {
        io_cRunner.setCycles(in_nValue);
        return 0;
    }
    std::lock_guard<std::mutex> cLock(m_cMutex);
    switch (in_nIndex) {
    // Sets the counter: after writing 5, the next read returns 5 and leaves 6.
    case Status: m_nStatusReads = long(uint32_t(in_nValue)); return 0;
    case Id: return LastError::set(12, "the register is read-only");
    default: return LastError::set(12, "no register of that index");
    }
}

// Looks at the counter without advancing it, unlike a read of the status register.
long RegisterBank::statusReads() const
{
    std::lock_guard<std::mutex> cLock(m_cMutex);
    return m_nStatusReads;
}

} // namespace Sim
