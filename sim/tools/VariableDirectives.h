#pragma once

#include "VariableInfo.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Sim {

// The assembler's type and variable directives:
//   .type basic, "name", size
//   .type enum, "name", size, NAME=value, ...
//   .type struct|union, "name", member:type[:bits], ...   (":type:bits" is a nameless bit-field,
//                                                         ":type" an anonymous structure or union)
//   .type array, "name", element type, count
//   .type pointer, "name", target type
//   .type typedef|const|volatile|cv, "name", type
//   .variable global|static|asm, name, type, location, range(first, end, location)...
//   .variable param|local|fstatic, function, name, type, location, range(first, end, location)...
// Locations: none, addr(expression), frame(expression), reg(register). Types are named by their
// names and may be used before they are declared.
class VariableDirectives
{
public:
    struct Place
    {
        int source = 0;
        int line = 0;
        uint32_t unit = 0; // the unit open there; 0 none
    };
    // Evaluates an expression of a source once labels have addresses; false after reporting.
    using Evaluate = std::function<bool(const Place&, const std::string&, int64_t&)>;
    using Report = std::function<void(const Place&, const std::string&)>;
    // The id of the function a directive names, 0 when none.
    using FunctionId = std::function<uint32_t(const Place& in_cPlace, const std::string& in_cName)>;

    static bool handles(const std::string& in_cDirective);
    // Keeps the directive for build; reports operand errors at once.
    void add(const Place& in_cPlace, const std::string& in_cDirective, const std::vector<std::string>& in_cOperands,
             const Report& in_cReport);
    // Without the globals table the library answers 144 for the global list.
    void setGlobalsTable(bool in_bWrite);
    void build(VariableInfo& out_cInfo, const Evaluate& in_cEvaluate, const FunctionId& in_cFunction,
               const Report& in_cReport) const;

private:
    struct Statement
    {
        Place place;
        std::string directive;
        std::vector<std::string> operands;
    };

    struct Build;

    std::vector<Statement> m_cTypes;
    std::vector<Statement> m_cVariables;
    bool m_bGlobalsTable = true;
};

} // namespace Sim
