#pragma once

#include <cstdint>
#include <string>

namespace Sim {

// The instruction set of the simulated cores: sixteen 32-bit registers, a program counter and flags;
// one little-endian 32-bit word per instruction. Code lives in address space 0 (program), loads,
// stores and the stack in address space 1 (data).
//
// Word layout: opcode in bits 31..24, then
//   R  rd 23..20, ra 19..16, rb 15..12
//   I  rd 23..20, ra 19..16, imm 15..0 (signed or unsigned per opcode)
//   J  offset 23..0: signed, in instruction words, from the next instruction
namespace Isa {

enum Register : int {
    R0 = 0, R1, R2, R3, R4, R5, R6, R7, R8, R9, R10, R11,
    FP = 12, // frame pointer
    SP = 13, // stack pointer
    LR = 14, // link register: the return address of the latest call
    R15 = 15,
    RegisterCount = 16
};

// Flags of the latest compare.
enum Flag : uint32_t { FlagZ = 1, FlagN = 2, FlagC = 4, FlagV = 8 };

// Operand forms, in assembly order.
enum class Form {
    None,    // nop
    RdRaRb,  // add rd, ra, rb
    RdRa,    // mov rd, ra
    RaRb,    // cmp ra, rb
    RdImm,   // ldi rd, imm
    RdRaImm, // addi rd, ra, imm
    RaImm,   // cmpi ra, imm
    Mem,     // ldw rd, [ra, imm]   stw rd, [ra, imm]  (rd is the value stored)
    Ra,      // push ra / jr ra / callr ra
    Rd,      // pop rd
    Offset   // b label / call label
};

// Opcode 0 is no instruction: erased or empty memory faults.
enum Opcode : uint8_t {
    OpInvalid = 0x00,
    OpNop = 0x01,
    OpHalt = 0x02,  // end of the program
    OpSleep = 0x03, // wait for an interrupt (a run request wakes it)
    OpBkpt = 0x04,  // software breakpoint
    OpRet = 0x05,   // sp = fp; fp = pop; pc = pop
    OpMov = 0x10,
    OpLdi = 0x11,  // rd = sign-extended imm
    OpLdhi = 0x12, // rd = imm << 16 | (rd & 0xffff)
    OpAdd = 0x20, OpSub, OpMul, OpDivu, OpRemu, OpAnd, OpOr, OpXor, OpShl, OpShr, OpSar,
    OpAddi = 0x30, // signed imm
    OpAndi, OpOri, OpXori, OpShli, OpShri, OpSari, // unsigned imm
    OpLdb = 0x40, OpLdh, OpLdw, // zero-extended
    OpStb = 0x48, OpSth, OpStw,
    OpCmp = 0x50,
    OpCmpi = 0x51, // signed imm
    OpB = 0x60, OpBeq, OpBne, OpBlt, OpBge, OpBgt, OpBle, OpBltu, OpBgeu,
    OpCall = 0x70,  // push return address, push fp, fp = sp, lr = return address
    OpCallr = 0x71, // the same to the address in ra
    OpJr = 0x72,
    OpPush = 0x78,
    OpPop = 0x79
};

struct OpInfo
{
    Opcode opcode;
    const char* mnemonic;
    Form form;
    bool signedImm;
};

struct Instruction
{
    Opcode opcode = OpInvalid;
    Form form = Form::None;
    int rd = 0;
    int ra = 0;
    int rb = 0;
    int32_t imm = 0; // immediate (sign- or zero-extended) or word offset
    bool valid = false;
};

const int WordSize = 4;
// Bytes a call pushes: the return address above the caller's frame pointer.
const int FrameSize = 8;

// Null for an unknown opcode or mnemonic (lower case).
const OpInfo* info(Opcode in_nOpcode);
const OpInfo* find(const std::string& in_cMnemonic);
// Every opcode in order; ends with an entry of OpInvalid.
const OpInfo* table();

// "r0".."r15", with "fp", "sp", "lr" for 12 to 14; -1 when unknown. Accepts both names.
int registerNumber(const std::string& in_cName);
std::string registerName(int in_nRegister);

// The encoders mask each field to its width; fits() tells whether a value fits unchanged.
uint32_t encode(Opcode in_nOpcode);
uint32_t encodeR(Opcode in_nOpcode, int in_nRd, int in_nRa, int in_nRb);
uint32_t encodeI(Opcode in_nOpcode, int in_nRd, int in_nRa, int32_t in_nImm);
uint32_t encodeJ(Opcode in_nOpcode, int32_t in_nWordOffset);
// The J word that reaches in_nTarget from an instruction at in_nAddress.
uint32_t encodeBranch(Opcode in_nOpcode, uint32_t in_nAddress, uint32_t in_nTarget);
bool immediateFits(Opcode in_nOpcode, int64_t in_nValue);
bool offsetFits(int64_t in_nWordOffset);

Instruction decode(uint32_t in_nWord);
// Target of a J instruction at in_nAddress.
uint32_t branchTarget(uint32_t in_nAddress, int32_t in_nWordOffset);
// One line of assembly, e.g. "addi r1, r2, -4", "call 0x00000040"; "<invalid 0x........>".
std::string disassemble(uint32_t in_nWord, uint32_t in_nAddress);

} // namespace Isa
} // namespace Sim
