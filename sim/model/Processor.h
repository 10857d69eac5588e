#pragma once

#include "Isa.h"

#include <cstdint>
#include <string>

namespace Sim {

class Memory;

// The registers of a core and the execution of one instruction (see Isa.h). A faulting instruction
// changes nothing: the program counter stays on it.
class Processor
{
public:
    enum class Outcome { Executed, Halted, Slept, Breakpoint, Fault };

    struct Access
    {
        uint32_t address;
        uint32_t size;
        bool write;
    };

    // What one instruction did: its data accesses (space 1) and, for a fault, why.
    struct Result
    {
        Outcome outcome = Outcome::Executed;
        Access accesses[2] = {};
        int accessCount = 0;
        std::string fault;
    };

    static const uint32_t ProgramSpace = 0;
    static const uint32_t DataSpace = 1;

    uint32_t registers[Isa::RegisterCount] = {};
    uint32_t pc = 0;
    uint32_t flags = 0;
    // The status bits besides the flags (psr "level" 7..4, "mode" 2..0), as a debugger wrote them.
    uint32_t control = 0;
    // Instructions executed since the reset, one cycle each; a fault executes nothing.
    uint64_t cycles = 0;

    void reset(uint32_t in_nEntry, uint32_t in_nStackTop);
    Result step(Memory& in_cMemory);
    // The status register: N, Z, C, V in bits 31..28, the control bits below.
    uint32_t psr() const;
    void setPsr(uint32_t in_nValue);
    // The instruction at the program counter is a call (call, callr).
    bool atCall(const Memory& in_cMemory) const;

private:
    Result execute(Memory& in_cMemory);
    bool fetch(const Memory& in_cMemory, uint32_t& in_nWord, Result& in_cResult) const;
    void compare(uint32_t in_nLeft, uint32_t in_nRight);
    bool condition(Isa::Opcode in_nOpcode) const;
    bool arithmetic(const Isa::Instruction& in_cIn, Result& in_cResult);
    bool memoryAccess(const Isa::Instruction& in_cIn, Memory& in_cMemory, Result& in_cResult);
    bool callOrReturn(const Isa::Instruction& in_cIn, Memory& in_cMemory, Result& in_cResult);
};

} // namespace Sim
