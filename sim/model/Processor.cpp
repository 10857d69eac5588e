/*
 * Executes one instruction per step on the registers, program counter and flags, with memory
 * passed in by the caller. A step fetches and decodes the word at pc, then runs it in the switch
 * or in a helper for arithmetic, memory access or calls. Helpers check before they change
 * anything, so a fault leaves registers, flags, pc and memory as they were. The result carries the
 * outcome, the fault text and the data access made, while pc moves last.
 */
#include "Processor.h"

#include "Memory.h"

#include <cstdio>

namespace Sim {

using namespace Isa;

namespace {

std::string hex(uint32_t in_nValue)
{
    char cText[16];
    std::snprintf(cText, sizeof cText, "0x%08x", in_nValue);
    return cText;
}

// Returns false so that a failing check can record the fault and leave its function in one
// statement.
bool fault(Processor::Result& in_cResult, const std::string& in_cText)
{
    in_cResult.outcome = Processor::Outcome::Fault;
    in_cResult.fault = in_cText;
    return false;
}

int accessSize(Opcode in_nOpcode)
{
    switch (in_nOpcode) {
    case OpLdb: case OpStb: return 1;
    case OpLdh: case OpSth: return 2;
    default: return 4;
    }
}

} // namespace

void Processor::reset(uint32_t in_nEntry, uint32_t in_nStackTop)
{
    for (uint32_t& nRegister : registers)
        nRegister = 0;
    registers[SP] = in_nStackTop;
    pc = in_nEntry;
    flags = 0;
    control = 0;
    cycles = 0;
}

uint32_t Processor::psr() const
{
    // The packed order, N Z C V from bit 31 down, differs from the Flag values: FlagZ and FlagC
    // together give 6, so the word starts 0x6.
    const uint32_t nFlags = (flags & FlagN ? 8u : 0u) | (flags & FlagZ ? 4u : 0u) | (flags & FlagC ? 2u : 0u)
                            | (flags & FlagV ? 1u : 0u);
    return nFlags << 28 | (control & 0x0fffffffu);
}

void Processor::setPsr(uint32_t in_nValue)
{
    const uint32_t nFlags = in_nValue >> 28;
    // Undoes the packing in psr(): a top digit of 9 sets FlagN and FlagV.
    flags = (nFlags & 8 ? FlagN : 0u) | (nFlags & 4 ? FlagZ : 0u) | (nFlags & 2 ? FlagC : 0u) | (nFlags & 1 ? FlagV : 0u);
    control = in_nValue & 0x0fffffffu;
}

bool Processor::fetch(const Memory& in_cMemory, uint32_t& in_nWord, Result& in_cResult) const
{
    if (pc % WordSize)
        return fault(in_cResult, "misaligned program counter " + hex(pc));
    if (!in_cMemory.load(ProgramSpace, pc, WordSize, in_nWord))
        return fault(in_cResult, "no program memory at " + hex(pc));
    return true;
}

bool Processor::atCall(const Memory& in_cMemory) const
{
    uint32_t nWord = 0;
    // A failed fetch only means that there is no call here, so its fault text is dropped.
    Result cIgnored;
    if (!fetch(in_cMemory, nWord, cIgnored))
        return false;
    const Instruction cIn = decode(nWord);
    return cIn.opcode == OpCall || cIn.opcode == OpCallr;
}

void Processor::compare(uint32_t in_nLeft, uint32_t in_nRight)
{
    // Comparing 1 with 2 gives 0xffffffff: N and C are set, V is not, so it is less both signed
    // and unsigned. Comparing 0x80000000 with 1 gives 0x7fffffff: only V is set, so it is less as
    // a signed value but not as an unsigned one.
    const uint32_t nResult = in_nLeft - in_nRight;
    flags = 0;
    if (nResult == 0)
        flags |= FlagZ;
    if (nResult & 0x80000000u)
        flags |= FlagN;
    if (in_nLeft < in_nRight)
        flags |= FlagC; // borrow
    // Signed overflow: the operands differ in sign and the result's sign differs from the left
    // operand's.
    if (((in_nLeft ^ in_nRight) & (in_nLeft ^ nResult)) & 0x80000000u)
        flags |= FlagV;
}

bool Processor::condition(Opcode in_nOpcode) const
{
    // Signed orderings test N against V, since overflow inverts the sign of the difference;
    // unsigned ones need just the borrow. The unconditional OpB takes the default.
    const bool bZ = flags & FlagZ, bN = flags & FlagN, bC = flags & FlagC, bV = flags & FlagV;
    switch (in_nOpcode) {
    case OpBeq: return bZ;
    case OpBne: return !bZ;
    case OpBlt: return bN != bV;
    case OpBge: return bN == bV;
    case OpBgt: return !bZ && bN == bV;
    case OpBle: return bZ || bN != bV;
    case OpBltu: return bC;
    case OpBgeu: return !bC;
    default: return true;
    }
}

bool Processor::arithmetic(const Instruction& in_cIn, Result& in_cResult)
{
    const uint32_t nA = registers[in_cIn.ra];
    // The immediate is already extended, so adding -4 adds 0xfffffffc, which wraps to a
    // subtraction of 4.
    const uint32_t nB = in_cIn.form == Form::RdRaRb ? registers[in_cIn.rb] : static_cast<uint32_t>(in_cIn.imm);
    uint32_t nValue = 0;
    switch (in_cIn.opcode) {
    case OpAdd: case OpAddi: nValue = nA + nB; break;
    case OpSub: nValue = nA - nB; break;
    case OpMul: nValue = nA * nB; break;
    case OpDivu: case OpRemu:
        if (nB == 0)
            return fault(in_cResult, "division by zero");
        nValue = in_cIn.opcode == OpDivu ? nA / nB : nA % nB;
        break;
    case OpAnd: case OpAndi: nValue = nA & nB; break;
    case OpOr: case OpOri: nValue = nA | nB; break;
    case OpXor: case OpXori: nValue = nA ^ nB; break;
    // Shifting a 32-bit value by 32 or more is undefined in C++, so just the low five bits of the
    // count are used: 33 shifts by 1.
    case OpShl: case OpShli: nValue = nA << (nB & 31); break;
    case OpShr: case OpShri: nValue = nA >> (nB & 31); break;
    // The signed cast makes the shift copy the sign bit: 0x80000000 by 4 gives 0xf8000000.
    case OpSar: case OpSari: nValue = static_cast<uint32_t>(static_cast<int32_t>(nA) >> (nB & 31)); break;
    default: return fault(in_cResult, "not an arithmetic instruction");
    }
    registers[in_cIn.rd] = nValue;
    return true;
}

bool Processor::memoryAccess(const Instruction& in_cIn, Memory& in_cMemory, Result& in_cResult)
{
    const int nSize = accessSize(in_cIn.opcode);
    const uint32_t nAddress = registers[in_cIn.ra] + static_cast<uint32_t>(in_cIn.imm);
    // Relies on the opcode order: the stores start at OpStb, above the loads.
    const bool bWrite = in_cIn.opcode >= OpStb;
    if (nAddress % uint32_t(nSize))
        return fault(in_cResult, "misaligned access at " + hex(nAddress));
    if (bWrite) {
        if (!in_cMemory.store(DataSpace, nAddress, nSize, registers[in_cIn.rd]))
            return fault(in_cResult, "cannot write data memory at " + hex(nAddress));
    } else {
        // Loading into a local keeps rd unchanged when the access faults.
        uint32_t nValue = 0;
        if (!in_cMemory.load(DataSpace, nAddress, nSize, nValue))
            return fault(in_cResult, "no data memory at " + hex(nAddress));
        registers[in_cIn.rd] = nValue;
    }
    in_cResult.accesses[in_cResult.accessCount++] = Access{nAddress, uint32_t(nSize), bWrite};
    return true;
}

bool Processor::callOrReturn(const Instruction& in_cIn, Memory& in_cMemory, Result& in_cResult)
{
    const uint32_t nSp = registers[SP];
    if (in_cIn.opcode == OpRet) {
        // The frame is found through FP, not SP, so values still pushed above it are discarded.
        // With FP at 0x2000fff8, the caller's FP comes from there, the return address from
        // 0x2000fffc, and SP becomes 0x20010000.
        const uint32_t nFrame = registers[FP];
        uint32_t nCallerFrame = 0, nReturn = 0;
        if (nFrame % WordSize || !in_cMemory.load(DataSpace, nFrame, 4, nCallerFrame) ||
            !in_cMemory.load(DataSpace, nFrame + 4, 4, nReturn))
            return fault(in_cResult, "no frame at " + hex(nFrame));
        registers[FP] = nCallerFrame;
        registers[SP] = nFrame + FrameSize;
        pc = nReturn;
        in_cResult.accesses[in_cResult.accessCount++] = Access{nFrame, FrameSize, false};
        return true;
    }
    // Read before SP, FP and LR change, so that a callr through one of them uses its old value.
    const uint32_t nTarget = in_cIn.opcode == OpCall ? branchTarget(pc, in_cIn.imm) : registers[in_cIn.ra];
    const uint32_t nFrame = nSp - FrameSize;
    // Checking all 8 bytes up front means neither store below can fail and leave half a frame.
    if (nSp % WordSize || !in_cMemory.writable(DataSpace, nFrame, FrameSize))
        return fault(in_cResult, "stack overflow at " + hex(nFrame));
    const uint32_t nReturn = pc + WordSize;
    in_cMemory.store(DataSpace, nFrame + 4, 4, nReturn);
    in_cMemory.store(DataSpace, nFrame, 4, registers[FP]);
    registers[SP] = nFrame;
    registers[FP] = nFrame;
    registers[LR] = nReturn;
    pc = nTarget;
    in_cResult.accesses[in_cResult.accessCount++] = Access{nFrame, FrameSize, true};
    return true;
}

Processor::Result Processor::step(Memory& in_cMemory)
{
    Result cResult = execute(in_cMemory);
    // Halt, sleep and breakpoint steps count as cycles too.
    if (cResult.outcome != Outcome::Fault)
        ++cycles;
    return cResult;
}

Processor::Result Processor::execute(Memory& in_cMemory)
{
    Result cResult;
    uint32_t nWord = 0;
    if (!fetch(in_cMemory, nWord, cResult))
        return cResult;
    const Instruction cIn = decode(nWord);
    if (!cIn.valid) {
        fault(cResult, "invalid instruction " + hex(nWord) + " at " + hex(pc));
        return cResult;
    }
    uint32_t nNext = pc + WordSize;
    switch (cIn.opcode) {
    case OpNop: break;
    // Returns before pc moves, so another step halts again; sleep and breakpoint go on to the next
    // instruction.
    case OpHalt: cResult.outcome = Outcome::Halted; return cResult;
    case OpSleep: cResult.outcome = Outcome::Slept; break;
    case OpBkpt: cResult.outcome = Outcome::Breakpoint; break;
    case OpMov: registers[cIn.rd] = registers[cIn.ra]; break;
    case OpLdi: registers[cIn.rd] = static_cast<uint32_t>(cIn.imm); break;
    // Keeps the low half, so ldi 0x5678 followed by ldhi 0x1234 builds 0x12345678.
    case OpLdhi: registers[cIn.rd] = (static_cast<uint32_t>(cIn.imm) << 16) | (registers[cIn.rd] & 0xffffu); break;
    case OpCmp: compare(registers[cIn.ra], registers[cIn.rb]); break;
    case OpCmpi: compare(registers[cIn.ra], static_cast<uint32_t>(cIn.imm)); break;
    case OpB: case OpBeq: case OpBne: case OpBlt: case OpBge: case OpBgt: case OpBle: case OpBltu: case OpBgeu:
        if (condition(cIn.opcode))
            nNext = branchTarget(pc, cIn.imm);
        break;
    case OpJr: nNext = registers[cIn.ra]; break;
    case OpCall: case OpCallr: case OpRet:
        // This helper sets pc itself on success, so the assignment at the end must be bypassed.
        callOrReturn(cIn, in_cMemory, cResult);
        return cResult;
    case OpPush: {
        const uint32_t nAddress = registers[SP] - WordSize;
        if (registers[SP] % WordSize || !in_cMemory.store(DataSpace, nAddress, 4, registers[cIn.ra])) {
            fault(cResult, "stack overflow at " + hex(nAddress));
            return cResult;
        }
        // SP moves after the store, so pushing SP stores its old value and a fault leaves it
        // alone.
        registers[SP] = nAddress;
        cResult.accesses[cResult.accessCount++] = Access{nAddress, 4, true};
        break;
    }
    case OpPop: {
        const uint32_t nAddress = registers[SP];
        uint32_t nValue = 0;
        if (nAddress % WordSize || !in_cMemory.load(DataSpace, nAddress, 4, nValue)) {
            fault(cResult, "stack underflow at " + hex(nAddress));
            return cResult;
        }
        // SP is advanced before rd is written, so popping into SP keeps the loaded value.
        registers[SP] = nAddress + WordSize;
        registers[cIn.rd] = nValue;
        cResult.accesses[cResult.accessCount++] = Access{nAddress, 4, false};
        break;
    }
    default:
        // Both helpers return false after recording a fault, and pc then stays on the faulting
        // instruction.
        if (cIn.form == Form::Mem ? !memoryAccess(cIn, in_cMemory, cResult) : !arithmetic(cIn, cResult))
            return cResult;
    }
    pc = nNext;
    return cResult;
}

} // namespace Sim
