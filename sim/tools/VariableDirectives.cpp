/*
 * Turns the assembler's type and variable directives into linked tables of types and variables, in
 * two stages. add checks a directive's first word and operand count and stores its text, because
 * labels may have no address yet and a type may be named before it is declared. build then creates
 * the types, fills them in, resolves names to ids, copies qualified types, works out sizes and
 * reads the variables last; the later steps rely on the earlier ones. Ids start at 1 and 0 means
 * none, so a failed lookup is reported and the work goes on.
 */
#include "VariableDirectives.h"

#include <algorithm>
#include <set>

namespace Sim {

namespace {

using Type = VariableInfo::Type;
using Location = VariableInfo::Location;
using Scope = VariableInfo::Scope;

// Strips spaces and tabs from both ends; blank text gives an empty string.
std::string trimmedText(const std::string& in_cText)
{
    const size_t nFirst = in_cText.find_first_not_of(" \t");
    if (nFirst == std::string::npos)
        return std::string();
    return in_cText.substr(nFirst, in_cText.find_last_not_of(" \t") - nFirst + 1);
}

// A name, with its quotes taken off when it has them.
std::string plain(const std::string& in_cText)
{
    const std::string cText = trimmedText(in_cText);
    // The size test keeps a lone quote, which is both front and back, from being cut to a negative
    // length.
    if (cText.size() >= 2 && cText.front() == '"' && cText.back() == '"')
        return cText.substr(1, cText.size() - 2);
    return cText;
}

// "word(inside)": the inside; false for another form.
bool call(const std::string& in_cText, const std::string& in_cWord, std::string& out_cInside)
{
    const std::string cText = trimmedText(in_cText);
    // Empty text already fails the comparison, so back() is not reached for it.
    if (cText.compare(0, in_cWord.size() + 1, in_cWord + "(") != 0 || cText.back() != ')')
        return false;
    // The word and two parentheses are taken off: "addr(x+4)" has 9 characters, so 9 - 4 - 2 = 3
    // are kept from position 5, giving "x+4".
    out_cInside = cText.substr(in_cWord.size() + 1, cText.size() - in_cWord.size() - 2);
    return true;
}

// Splits at commas outside parentheses, so "0, f(1,2), frame(8)" gives three parts and the comma
// within f stays. Empty text gives one empty part, not none.
std::vector<std::string> splitTop(const std::string& in_cText)
{
    std::vector<std::string> cParts(1);
    int nDepth = 0;
    for (char cChar : in_cText) {
        nDepth += cChar == '(' ? 1 : cChar == ')' ? -1 : 0;
        if (cChar == ',' && nDepth == 0)
            cParts.emplace_back();
        else
            cParts.back() += cChar;
    }
    for (std::string& cPart : cParts)
        cPart = trimmedText(cPart);
    return cParts;
}

// The letter becomes the type's kind. Qualifier words have 0 because build later gives them the
// kind of the type they qualify. Members get 'm', which no directive can name.
const std::map<std::string, char> c_cTypeKinds = {
    {"basic", 'b'}, {"enum", 'e'}, {"struct", 's'}, {"union", 'u'}, {"array", 'a'},
    {"pointer", 'p'}, {"typedef", 't'}, {"const", 0}, {"volatile", 0}, {"cv", 0},
};

const std::map<std::string, Scope> c_cScopes = {
    {"global", Scope::Global},       {"static", Scope::FileStatic}, {"asm", Scope::AsmUnit},
    {"param", Scope::Parameter},     {"local", Scope::Local},       {"fstatic", Scope::FunctionStatic},
};

// These scopes carry a function operand before the name, which moves the later operands along by
// one.
bool inFunction(Scope in_nScope)
{
    return in_nScope == Scope::Parameter || in_nScope == Scope::Local || in_nScope == Scope::FunctionStatic;
}

// Operand counts of a type kind, its own word included: exact, or at least that many (enum, struct, union).
bool typeOperandsFit(const std::string& in_cKind, size_t in_nCount)
{
    if (in_cKind == "struct" || in_cKind == "union")
        return in_nCount >= 2;
    if (in_cKind == "enum")
        return in_nCount >= 3;
    return in_nCount == (in_cKind == "array" ? 4u : 3u);
}

} // namespace

// The working state of one build call. It holds references to the caller's table and callbacks, so
// it must not outlive that call.
struct VariableDirectives::Build
{
    VariableInfo& info;
    const Evaluate& evaluate;
    const Report& report;
    // Holds declared types; structure members get ids too but are not entered here, so they cannot
    // be found by name.
    std::map<std::string, uint32_t> byName;
    std::map<uint32_t, std::string> targets; // type id -> name of its target, resolved later
    // Where a type was declared, for errors found after its statement has been read. Members share
    // the place of their structure.
    std::map<uint32_t, Place> places;
    std::map<uint32_t, std::string> qualified; // type id -> qualifier word
    std::set<uint32_t> sizing;                   // types whose size is being worked out

    // The id must not be 0. The reference is lost when newType grows the vector, so don't keep one
    // across that call.
    Type& type(uint32_t in_nId) { return info.types[in_nId - 1]; }

    // The id is the position in info.types plus one, which type() depends on: entries must not be
    // removed or reordered.
    uint32_t newType(const Place& in_cPlace, char in_nKind, const std::string& in_cName)
    {
        Type cType;
        cType.id = uint32_t(info.types.size() + 1);
        cType.kind = in_nKind;
        cType.name = in_cName;
        info.types.push_back(cType);
        places[cType.id] = in_cPlace;
        return cType.id;
    }

    bool value(const Place& in_cPlace, const std::string& in_cText, int64_t& out_nValue)
    {
        return evaluate(in_cPlace, in_cText, out_nValue);
    }

    // Gives 0 after reporting an unknown name. Callers store that 0, and a type without a target
    // then counts as size 0.
    uint32_t resolve(const Place& in_cPlace, const std::string& in_cName)
    {
        auto it = byName.find(plain(in_cName));
        if (it != byName.end())
            return it->second;
        report(in_cPlace, "no type named '" + plain(in_cName) + "'");
        return 0;
    }

    // Bounded by the number of types: a structure that contains itself is reported by its layout.
    uint32_t alignment(uint32_t in_nId, size_t in_nDepth = 0)
    {
        const Type& cType = type(in_nId);
        if (in_nDepth > info.types.size())
            return 1;
        // Arrays, typedefs and members align as the type they refer to, so an array of 2-byte
        // elements aligns to 2 whatever its length.
        if (cType.kind == 'a' || cType.kind == 't' || cType.kind == 'm')
            return cType.target ? alignment(cType.target, in_nDepth + 1) : 1;
        if (cType.kind == 's' || cType.kind == 'u') {
            uint32_t nAlign = 1;
            for (uint32_t nMember : cType.members)
                nAlign = std::max(nAlign, alignment(nMember, in_nDepth + 1));
            return nAlign;
        }
        // Alignment is the size held between 1 and 4: an 8-byte basic type aligns to 4, and one of
        // size 0 to 1, which keeps layOut from dividing by zero.
        return std::max(1u, std::min(cType.size, 4u));
    }

    uint32_t size(uint32_t in_nId);
    void layOut(Type& io_cType);
    bool location(const Place& in_cPlace, const std::string& in_cText, Location& out_cLocation);
};

// Works out a size on demand and stores it in the type. Recursion goes through targets and
// members, and the sizing set ends it when a type is reached again while still in progress; the
// size known so far, usually 0, is then returned.
uint32_t VariableDirectives::Build::size(uint32_t in_nId)
{
    Type& cType = type(in_nId);
    // A pointer's size does not depend on its target, so a structure may hold a pointer to itself
    // without entering a cycle.
    if (cType.kind == 'b' || cType.kind == 'e' || cType.kind == 'p' || sizing.count(in_nId))
        return cType.size;
    // A qualified structure is a copy that shares its member ids with the original, so a size it
    // already has is taken as it is rather than laid out again.
    if (qualified.count(in_nId) && cType.size)
        return cType.size;
    sizing.insert(in_nId);
    if (cType.kind == 'a')
        cType.size = cType.target ? size(cType.target) * cType.count : 0;
    else if (cType.kind == 't' || cType.kind == 'm')
        cType.size = cType.target ? size(cType.target) : 0;
    else if (cType.kind == 's' || cType.kind == 'u')
        layOut(cType);
    sizing.erase(in_nId);
    return type(in_nId).size;
}

// Places the members in order and sets the total size. Members of 1, 4 and 2 bytes go to offsets
// 0, 4 and 8; the end at 10 is rounded up to the alignment of 4, giving 12. Union members start at
// 0 and the largest one decides the size.
void VariableDirectives::Build::layOut(Type& io_cType)
{
    const uint32_t nId = io_cType.id;
    uint32_t nOffset = 0, nSize = 0, nUnit = 0, nUnitSize = 0, nBits = 0;
    for (uint32_t nMember : std::vector<uint32_t>(io_cType.members)) {
        // The member's target is a structure whose size is still being worked out, so it encloses
        // this one or is this one.
        if (sizing.count(type(nMember).target))
            report(places[nId], "'" + type(nId).name + "' contains itself");
        const uint32_t nMemberSize = size(nMember);
        const uint32_t nAlign = alignment(nMember);
        Type& cMember = type(nMember);
        if (cMember.bitWidth) {
            // A bit-field shares the open unit while its type has the same size and the bits fit.
            // With 4-byte types, widths 5 and 30 need 35 bits, more than 32, so the second opens a
            // new unit at offset 4, bit 0.
            if (!nUnitSize || nUnitSize != nMemberSize || nBits + cMember.bitWidth > 8 * nMemberSize) {
                nOffset = (nOffset + nAlign - 1) / nAlign * nAlign;
                nUnit = nOffset;
                nUnitSize = nMemberSize;
                nBits = 0;
                // The whole unit is reserved at once, so an ordinary member after a 5-bit field of
                // a 4-byte type starts at offset 4 at the earliest.
                nOffset += nMemberSize;
            }
            cMember.offset = type(nId).kind == 'u' ? 0 : nUnit;
            cMember.bitOffset = nBits;
            nBits += cMember.bitWidth;
        } else {
            // An ordinary member closes the open unit; a bit-field after it starts a new one.
            nUnitSize = 0;
            nOffset = type(nId).kind == 'u' ? 0 : (nOffset + nAlign - 1) / nAlign * nAlign;
            cMember.offset = nOffset;
            nOffset += nMemberSize;
        }
        nSize = std::max(nSize, type(nId).kind == 'u' ? nMemberSize : nOffset);
    }
    const uint32_t nAlign = alignment(nId);
    type(nId).size = (nSize + nAlign - 1) / nAlign * nAlign;
}

// Reads one location operand. The result is reset first, so after a failure it holds the default
// location and not a half-read one.
bool VariableDirectives::Build::location(const Place& in_cPlace, const std::string& in_cText, Location& out_cLocation)
{
    std::string cInside;
    int64_t nValue = 0;
    out_cLocation = Location();
    if (trimmedText(in_cText) == "none")
        return true;
    if (call(in_cText, "addr", cInside) && value(in_cPlace, cInside, nValue)) {
        out_cLocation = {VariableInfo::Place::Address, int32_t(nValue)};
        return true;
    }
    if (call(in_cText, "frame", cInside) && value(in_cPlace, cInside, nValue)) {
        out_cLocation = {VariableInfo::Place::Frame, int32_t(nValue)};
        return true;
    }
    if (call(in_cText, "reg", cInside)) {
        const std::string cRegister = trimmedText(cInside);
        const std::map<std::string, int> cAliases = {{"fp", 12}, {"sp", 13}, {"lr", 14}};
        int nRegister = -1;
        if (cAliases.count(cRegister))
            nRegister = cAliases.at(cRegister);
        else if (cRegister.size() >= 2 && cRegister[0] == 'r' &&
                 cRegister.find_first_not_of("0123456789", 1) == std::string::npos && cRegister.size() <= 3)
            nRegister = std::stoi(cRegister.substr(1));
        if (nRegister >= 0 && nRegister < 16) {
            out_cLocation = {VariableInfo::Place::Register, nRegister};
            return true;
        }
    }
    report(in_cPlace, "'" + trimmedText(in_cText) + "' is no location (none, addr(x), frame(x), reg(rN))");
    return false;
}

bool VariableDirectives::handles(const std::string& in_cDirective)
{
    return in_cDirective == ".type" || in_cDirective == ".variable";
}

// A directive other than ".type" is treated as a variable, so handles must have accepted it
// before. A statement with an error is reported and not stored.
void VariableDirectives::add(const Place& in_cPlace, const std::string& in_cDirective,
                             const std::vector<std::string>& in_cOperands, const Report& in_cReport)
{
    const std::string cWord = in_cOperands.empty() ? std::string() : trimmedText(in_cOperands[0]);
    if (in_cDirective == ".type") {
        if (!c_cTypeKinds.count(cWord)) {
            in_cReport(in_cPlace, ".type needs a kind: basic, enum, struct, union, array, pointer, typedef, const, "
                                  "volatile or cv");
            return;
        }
        // build reads operands 1 to 3 by index without testing again, so this count check has to
        // come first.
        if (!typeOperandsFit(cWord, in_cOperands.size())) {
            in_cReport(in_cPlace, ".type " + cWord + " has the wrong number of operands");
            return;
        }
        m_cTypes.push_back({in_cPlace, in_cDirective, in_cOperands});
        return;
    }
    if (!c_cScopes.count(cWord)) {
        in_cReport(in_cPlace, ".variable needs a scope: global, static, asm, param, local or fstatic");
        return;
    }
    // Five are scope, function, name, type and location; outside a function there is no function
    // operand. Further operands are ranges, which build checks.
    if (in_cOperands.size() < (inFunction(c_cScopes.at(cWord)) ? 5u : 4u)) {
        in_cReport(in_cPlace, ".variable " + cWord + " needs " +
                                  (inFunction(c_cScopes.at(cWord)) ? "a function, " : "") + "a name, a type and a location");
        return;
    }
    m_cVariables.push_back({in_cPlace, in_cDirective, in_cOperands});
}

void VariableDirectives::setGlobalsTable(bool in_bWrite)
{
    m_bGlobalsTable = in_bWrite;
}

// Can run after all add calls, once expressions can be evaluated. Errors go to the report callback
// and do not stop the passes, so one run can show several.
void VariableDirectives::build(VariableInfo& out_cInfo, const Evaluate& in_cEvaluate, const FunctionId& in_cFunction,
                               const Report& in_cReport) const
{
    Build cBuild{out_cInfo, in_cEvaluate, in_cReport, {}, {}, {}, {}, {}};
    // Members take ids as well, so a statement's index does not give its id: a first structure
    // with two members uses 1 to 3 and the next type gets 4.
    std::vector<std::pair<uint32_t, const Statement*>> cDeclared;
    for (const Statement& cStatement : m_cTypes) {
        const std::string cKind = trimmedText(cStatement.operands[0]);
        const std::string cName = plain(cStatement.operands[1]);
        const uint32_t nId = cBuild.newType(cStatement.place, c_cTypeKinds.at(cKind), cName);
        // emplace keeps the first entry, so later uses of a doubled name mean the type declared
        // first.
        if (!cBuild.byName.emplace(cName, nId).second)
            in_cReport(cStatement.place, "a second type named '" + cName + "'");
        cDeclared.emplace_back(nId, &cStatement);
        if (cKind == "struct" || cKind == "union") {
            for (size_t n = 2; n < cStatement.operands.size(); ++n) {
                const std::string& cMember = cStatement.operands[n];
                const size_t nColon = cMember.find(':');
                // In "flags:uint:3" the colons are at 5 and 10, giving member "flags", type "uint"
                // and width "3". Without a second colon the rest of the text is the type.
                const size_t nBits = cMember.find(':', nColon == std::string::npos ? nColon : nColon + 1);
                if (nColon == std::string::npos) {
                    in_cReport(cStatement.place, "member '" + cMember + "' needs name:type[:bits]");
                    continue;
                }
                const uint32_t nMember = cBuild.newType(cStatement.place, 'm', std::string());
                cBuild.type(nMember).member = trimmedText(cMember.substr(0, nColon));
                cBuild.targets[nMember] = cMember.substr(nColon + 1, nBits == std::string::npos ? nBits : nBits - nColon - 1);
                int64_t nWidth = 0;
                if (nBits != std::string::npos && cBuild.value(cStatement.place, cMember.substr(nBits + 1), nWidth)) {
                    if (nWidth < 1 || nWidth > 32)
                        in_cReport(cStatement.place, "a bit-field is 1 to 32 bits wide");
                    // The width is clamped even after the error, because a bitWidth of 0 would
                    // mark an ordinary member and change the layout.
                    cBuild.type(nMember).bitWidth = uint32_t(std::max<int64_t>(1, std::min<int64_t>(32, nWidth)));
                }
                cBuild.type(nId).members.push_back(nMember);
            }
        }
    }
    for (const auto& cEntry : cDeclared) {
        const Statement& cStatement = *cEntry.second;
        const std::string cKind = trimmedText(cStatement.operands[0]);
        // This reference stays valid because no types are created in this pass.
        Type& cType = cBuild.type(cEntry.first);
        int64_t nValue = 0;
        if (cKind == "basic" || cKind == "enum") {
            if (cBuild.value(cStatement.place, cStatement.operands[2], nValue))
                cType.size = uint32_t(nValue);
            // The count check leaves basic types with exactly three operands, so this loop has
            // work only for enums.
            for (size_t n = 3; n < cStatement.operands.size(); ++n) {
                const std::string& cText = cStatement.operands[n];
                const size_t nEqual = cText.find('=');
                if (nEqual != std::string::npos && cBuild.value(cStatement.place, cText.substr(nEqual + 1), nValue))
                    cType.enumerators.push_back({int32_t(nValue), trimmedText(cText.substr(0, nEqual))});
                else if (nEqual == std::string::npos)
                    in_cReport(cStatement.place, "enumerator '" + cText + "' needs NAME=value");
            }
        } else if (cKind == "array") {
            cBuild.targets[cType.id] = cStatement.operands[2];
            if (cBuild.value(cStatement.place, cStatement.operands[3], nValue))
                cType.count = uint32_t(nValue);
        } else if (cKind == "pointer") {
            cType.size = 4;
            cBuild.targets[cType.id] = cStatement.operands[2];
        } else if (cKind != "struct" && cKind != "union") {
            cBuild.targets[cType.id] = cStatement.operands[2];
            if (cKind != "typedef")
                cBuild.qualified[cType.id] = cKind;
        }
    }
    // All names are known now, so forward references resolve. Targets are collected by id
    // beforehand, for members and for declared types alike.
    for (const auto& cTarget : cBuild.targets)
        cBuild.type(cTarget.first).target = cBuild.resolve(cBuild.places[cTarget.first], cTarget.second);
    for (const Type& cType : out_cInfo.types) {
        const Type* pTarget = cType.target ? &cBuild.type(cType.target) : nullptr;
        if (cType.kind == 'm' && cType.member.empty() && !cType.bitWidth && pTarget && pTarget->kind != 's' &&
            pTarget->kind != 'u')
            in_cReport(cBuild.places[cType.id], "only a bit-field, structure or union member may be nameless");
    }
    for (const auto& cQualified : cBuild.qualified) {
        // A qualified type is its target with the qualifier bits added (chains are taken in order).
        Type& cType = cBuild.type(cQualified.first);
        const uint32_t nTarget = cType.target;
        if (!nTarget)
            continue;
        if (cBuild.qualified.count(nTarget) && nTarget > cType.id)
            in_cReport(cBuild.places[cType.id], "a qualified type of a later qualified type");
        // The target needs its size before it is copied, since the copy takes that size over.
        cBuild.size(nTarget);
        // The copy takes kind, members and the target's own target, so the qualified type no
        // longer refers to the type it was made from. Its id and name are put back.
        Type cCopy = cBuild.type(nTarget);
        cCopy.id = cType.id;
        cCopy.name = cType.name;
        // Const is bit 1, volatile bit 2 and cv both. Bits add up along a chain: const of a
        // volatile type gives 2 | 1 = 3.
        cCopy.qualifiers |= cQualified.second == "const" ? 1u : cQualified.second == "volatile" ? 2u : 3u;
        cBuild.type(cType.id) = cCopy;
    }
    // Sizes that nothing has asked for yet are worked out here. A member takes its type's name;
    // its own name stays in the member field.
    for (Type& cType : out_cInfo.types) {
        cBuild.size(cType.id);
        if (cType.kind == 'm' && cType.target)
            cType.name = cBuild.type(cType.target).name;
    }

    for (const Statement& cStatement : m_cVariables) {
        VariableInfo::Variable cVariable;
        cVariable.id = uint32_t(out_cInfo.variables.size() + 1);
        cVariable.scope = c_cScopes.at(trimmedText(cStatement.operands[0]));
        // nNext walks through the operands, so the same lines read variables with and without a
        // function.
        size_t nNext = 1;
        if (inFunction(cVariable.scope)) {
            const std::string cFunction = plain(cStatement.operands[nNext++]);
            cVariable.function = in_cFunction(cStatement.place, cFunction);
            if (!cVariable.function)
                in_cReport(cStatement.place, "no function named '" + cFunction + "'");
        }
        cVariable.unit = cStatement.place.unit;
        cVariable.name = plain(cStatement.operands[nNext++]);
        cVariable.type = cBuild.resolve(cStatement.place, cStatement.operands[nNext++]);
        // A bad location is reported, but the variable is kept with the default location.
        cBuild.location(cStatement.place, cStatement.operands[nNext++], cVariable.location);
        for (; nNext < cStatement.operands.size(); ++nNext) {
            std::string cInside;
            std::vector<std::string> cParts;
            if (call(cStatement.operands[nNext], "range", cInside))
                cParts = splitTop(cInside);
            int64_t nFirst = 0, nEnd = 0;
            VariableInfo::Range cRange;
            // cParts is empty when the operand is not a range at all, so one test covers that and
            // a wrong number of parts.
            if (cParts.size() != 3) {
                in_cReport(cStatement.place, "'" + cStatement.operands[nNext] + "' is no range(first, end, location)");
            } else if (cBuild.value(cStatement.place, cParts[0], nFirst) && cBuild.value(cStatement.place, cParts[1], nEnd) &&
                       cBuild.location(cStatement.place, cParts[2], cRange.location)) {
                cRange.first = uint32_t(nFirst);
                cRange.end = uint32_t(nEnd);
                cVariable.ranges.push_back(cRange);
            }
        }
        // The list holds ids of entries in variables, in the order they were declared.
        if (cVariable.scope == Scope::Global)
            out_cInfo.globals.push_back(cVariable.id);
        out_cInfo.variables.push_back(cVariable);
    }
    out_cInfo.hasGlobalsTable = m_bGlobalsTable;
}

} // namespace Sim
