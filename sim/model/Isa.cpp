/*
 * Describes the instruction set in one constant table and uses it to encode, decode and print
 * 32-bit instruction words. The opcode fills the top byte, and the table row's form and signedness
 * tell decode() how to read the rest; disassemble() prints what decode() returns. The encoders
 * mask their operands silently instead of rejecting them, so whoever encodes has to ask
 * immediateFits() or offsetFits() first. There is no mutable state.
 */
#include "Isa.h"

#include <cstdio>

namespace Sim {
namespace Isa {

namespace {

// The flag says whether the immediate is signed, and it steers both decode() and immediateFits().
// The last row's null mnemonic ends the searches, so new rows belong before it.
const OpInfo s_cTable[] = {
    {OpNop, "nop", Form::None, false},       {OpHalt, "halt", Form::None, false},
    {OpSleep, "sleep", Form::None, false},   {OpBkpt, "bkpt", Form::None, false},
    {OpRet, "ret", Form::None, false},       {OpMov, "mov", Form::RdRa, false},
    {OpLdi, "ldi", Form::RdImm, true},       {OpLdhi, "ldhi", Form::RdImm, false},
    {OpAdd, "add", Form::RdRaRb, false},     {OpSub, "sub", Form::RdRaRb, false},
    {OpMul, "mul", Form::RdRaRb, false},     {OpDivu, "divu", Form::RdRaRb, false},
    {OpRemu, "remu", Form::RdRaRb, false},   {OpAnd, "and", Form::RdRaRb, false},
    {OpOr, "or", Form::RdRaRb, false},       {OpXor, "xor", Form::RdRaRb, false},
    {OpShl, "shl", Form::RdRaRb, false},     {OpShr, "shr", Form::RdRaRb, false},
    {OpSar, "sar", Form::RdRaRb, false},     {OpAddi, "addi", Form::RdRaImm, true},
    {OpAndi, "andi", Form::RdRaImm, false},  {OpOri, "ori", Form::RdRaImm, false},
    {OpXori, "xori", Form::RdRaImm, false},  {OpShli, "shli", Form::RdRaImm, false},
    {OpShri, "shri", Form::RdRaImm, false},  {OpSari, "sari", Form::RdRaImm, false},
    {OpLdb, "ldb", Form::Mem, true},         {OpLdh, "ldh", Form::Mem, true},
    {OpLdw, "ldw", Form::Mem, true},         {OpStb, "stb", Form::Mem, true},
    {OpSth, "sth", Form::Mem, true},         {OpStw, "stw", Form::Mem, true},
    {OpCmp, "cmp", Form::RaRb, false},       {OpCmpi, "cmpi", Form::RaImm, true},
    {OpB, "b", Form::Offset, true},          {OpBeq, "beq", Form::Offset, true},
    {OpBne, "bne", Form::Offset, true},      {OpBlt, "blt", Form::Offset, true},
    {OpBge, "bge", Form::Offset, true},      {OpBgt, "bgt", Form::Offset, true},
    {OpBle, "ble", Form::Offset, true},      {OpBltu, "bltu", Form::Offset, true},
    {OpBgeu, "bgeu", Form::Offset, true},    {OpCall, "call", Form::Offset, true},
    {OpCallr, "callr", Form::Ra, false},     {OpJr, "jr", Form::Ra, false},
    {OpPush, "push", Form::Ra, false},       {OpPop, "pop", Form::Rd, false},
    {OpInvalid, nullptr, Form::None, false}};

// Flipping the sign bit and subtracting it again extends it upwards. For 16 bits, 0xffff becomes
// 0x7fff, and minus 0x8000 that is -1; 0x0005 becomes 0x8005 and returns to 5.
int32_t signExtend(uint32_t in_nValue, int in_nBits)
{
    const uint32_t nSign = 1u << (in_nBits - 1);
    // Width 32 is handled separately because shifting a 32-bit value by 32 is undefined.
    const uint32_t nMask = (in_nBits == 32) ? 0xffffffffu : ((1u << in_nBits) - 1);
    in_nValue &= nMask;
    return static_cast<int32_t>((in_nValue ^ nSign) - nSign);
}

std::string hex(uint32_t in_nValue)
{
    char cText[16];
    std::snprintf(cText, sizeof cText, "0x%08x", in_nValue);
    return cText;
}

} // namespace

const OpInfo* table()
{
    return s_cTable;
}

// Returns null for an opcode without a row, including the terminator's own, because the loop stops
// before comparing it.
const OpInfo* info(Opcode in_nOpcode)
{
    for (const OpInfo* pEntry = s_cTable; pEntry->mnemonic; ++pEntry)
        if (pEntry->opcode == in_nOpcode)
            return pEntry;
    return nullptr;
}

const OpInfo* find(const std::string& in_cMnemonic)
{
    for (const OpInfo* pEntry = s_cTable; pEntry->mnemonic; ++pEntry)
        if (in_cMnemonic == pEntry->mnemonic)
            return pEntry;
    return nullptr;
}

int registerNumber(const std::string& in_cName)
{
    if (in_cName == "fp")
        return FP;
    if (in_cName == "sp")
        return SP;
    if (in_cName == "lr")
        return LR;
    // At most two digits follow the "r", so the number stays below 100 and can't overflow.
    if (in_cName.size() < 2 || in_cName.size() > 3 || in_cName[0] != 'r')
        return -1;
    int nNumber = 0;
    for (size_t i = 1; i < in_cName.size(); ++i) {
        if (in_cName[i] < '0' || in_cName[i] > '9')
            return -1;
        nNumber = nNumber * 10 + (in_cName[i] - '0');
    }
    // Each register has a single numeric spelling: "r7" is accepted and "r07" is not, while "r0"
    // is short enough to pass.
    if (in_cName.size() == 3 && in_cName[1] == '0')
        return -1;
    return nNumber < RegisterCount ? nNumber : -1;
}

std::string registerName(int in_nRegister)
{
    switch (in_nRegister) {
    case FP:
        return "fp";
    case SP:
        return "sp";
    case LR:
        return "lr";
    default:
        return "r" + std::to_string(in_nRegister & 15);
    }
}

uint32_t encode(Opcode in_nOpcode)
{
    return static_cast<uint32_t>(in_nOpcode) << 24;
}

// The destination sits in bits 20 to 23, the first operand in 16 to 19 and the second in 12 to 15.
// Register numbers are cut to four bits, so 17 would silently encode register 1.
uint32_t encodeR(Opcode in_nOpcode, int in_nRd, int in_nRa, int in_nRb)
{
    return encode(in_nOpcode) | (uint32_t(in_nRd & 15) << 20) | (uint32_t(in_nRa & 15) << 16) |
           (uint32_t(in_nRb & 15) << 12);
}

// The immediate takes the low 16 bits and so covers the field of the second operand register; no
// form has both. A value of -1 is stored as 0xffff, and decode() restores the sign if the opcode's
// row asks for it.
uint32_t encodeI(Opcode in_nOpcode, int in_nRd, int in_nRa, int32_t in_nImm)
{
    return encode(in_nOpcode) | (uint32_t(in_nRd & 15) << 20) | (uint32_t(in_nRa & 15) << 16) |
           (static_cast<uint32_t>(in_nImm) & 0xffffu);
}

uint32_t encodeJ(Opcode in_nOpcode, int32_t in_nWordOffset)
{
    return encode(in_nOpcode) | (static_cast<uint32_t>(in_nWordOffset) & 0xffffffu);
}

// Offsets count words from the instruction after the branch: a branch to the next instruction
// encodes 0, and a branch to itself encodes -1. The distance is taken in 64 bits so that backward
// targets come out negative.
uint32_t encodeBranch(Opcode in_nOpcode, uint32_t in_nAddress, uint32_t in_nTarget)
{
    const int64_t nDistance = int64_t(in_nTarget) - int64_t(in_nAddress) - WordSize;
    return encodeJ(in_nOpcode, static_cast<int32_t>(nDistance / WordSize));
}

// The signed range is -32768 to 32767 and the unsigned one 0 to 65535, so -1 fits addi but not
// andi. An opcode without a row is judged by the unsigned range.
bool immediateFits(Opcode in_nOpcode, int64_t in_nValue)
{
    const OpInfo* pOp = info(in_nOpcode);
    if (pOp && pOp->signedImm)
        return in_nValue >= -32768 && in_nValue <= 32767;
    return in_nValue >= 0 && in_nValue <= 0xffff;
}

// The 24-bit field holds -8388608 to 8388607 words.
bool offsetFits(int64_t in_nWordOffset)
{
    return in_nWordOffset >= -(1 << 23) && in_nWordOffset < (1 << 23);
}

Instruction decode(uint32_t in_nWord)
{
    Instruction cResult;
    const OpInfo* pOp = info(static_cast<Opcode>(in_nWord >> 24));
    if (!pOp)
        return cResult;
    cResult.opcode = pOp->opcode;
    cResult.form = pOp->form;
    cResult.valid = true;
    // Register fields are extracted for every form, even where those bits belong to an offset or
    // immediate. Only the fields named by the form carry meaning.
    cResult.rd = (in_nWord >> 20) & 15;
    cResult.ra = (in_nWord >> 16) & 15;
    cResult.rb = (in_nWord >> 12) & 15;
    // Tested before the signed flag because branch rows set that flag too, and would otherwise
    // lose the upper 8 bits of their 24-bit offset.
    if (pOp->form == Form::Offset)
        cResult.imm = signExtend(in_nWord, 24);
    else if (pOp->signedImm)
        cResult.imm = signExtend(in_nWord, 16);
    else
        cResult.imm = static_cast<int32_t>(in_nWord & 0xffffu);
    return cResult;
}

// The inverse of encodeBranch(). Unsigned arithmetic wraps modulo 2^32, so an offset of -1
// subtracts one word and yields the branch's own address.
uint32_t branchTarget(uint32_t in_nAddress, int32_t in_nWordOffset)
{
    return in_nAddress + WordSize + static_cast<uint32_t>(in_nWordOffset) * WordSize;
}

std::string disassemble(uint32_t in_nWord, uint32_t in_nAddress)
{
    const Instruction cIn = decode(in_nWord);
    if (!cIn.valid)
        return "<invalid " + hex(in_nWord) + ">";
    // The row can't be null here, since decode() marks a word valid only after finding one.
    const std::string cName = info(cIn.opcode)->mnemonic;
    const std::string cRd = registerName(cIn.rd), cRa = registerName(cIn.ra), cRb = registerName(cIn.rb);
    const std::string cImm = std::to_string(cIn.imm);
    switch (cIn.form) {
    case Form::None:
        return cName;
    case Form::RdRaRb:
        return cName + " " + cRd + ", " + cRa + ", " + cRb;
    case Form::RdRa:
        return cName + " " + cRd + ", " + cRa;
    case Form::RaRb:
        return cName + " " + cRa + ", " + cRb;
    case Form::RdImm:
        return cName + " " + cRd + ", " + cImm;
    case Form::RdRaImm:
        return cName + " " + cRd + ", " + cRa + ", " + cImm;
    case Form::RaImm:
        return cName + " " + cRa + ", " + cImm;
    case Form::Mem:
        return cName + " " + cRd + ", [" + cRa + ", " + cImm + "]";
    case Form::Ra:
        return cName + " " + cRa;
    case Form::Rd:
        return cName + " " + cRd;
    case Form::Offset:
        // Prints the absolute target instead of the stored offset, which is why the caller has to
        // supply the instruction's address.
        return cName + " " + hex(branchTarget(in_nAddress, cIn.imm));
    }
    return cName;
}

} // namespace Isa
} // namespace Sim
