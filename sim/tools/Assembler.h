#pragma once

#include "DebugInfo.h"
#include "SymbolFile.h"
#include "VariableDirectives.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Sim {

// Assembles and links the sources of one core's image into a symbol file. The program section of
// every source follows the one before it from in_nProgramBase on, and so does the data section from
// in_nDataBase on. Labels are local to their source unless named by .global. Errors read
// "file:line: text", in the order of the sources and lines.
class Assembler
{
public:
    // The defaults are the standard memory layout's flash and RAM.
    explicit Assembler(uint32_t in_nProgramBase = 0, uint32_t in_nDataBase = 0x20000000);

    void addSource(const std::string& in_cName, const std::string& in_cText);
    // False (and an error) when the file cannot be read.
    bool addFile(const std::string& in_cPath);
    bool assemble(SymbolFile& out_cFile);
    const std::vector<std::string>& errors() const;
    // Leaves the globals table out of the type and variable information.
    void setGlobalsTable(bool in_bWrite);

private:
    struct Definition
    {
        int section = -1; // a label's section; -1 for a value given by .equ
        uint32_t offset = 0;
        std::string expression;
        int source = 0;
        int line = 0;
        bool busy = false; // being evaluated
    };

    struct Statement
    {
        int source = 0;
        int line = 0;
        int section = 0;
        uint32_t offset = 0;
        std::string operation; // mnemonic or directive
        std::vector<std::string> operands;
        std::vector<uint8_t> bytes; // of .ascii, .asciz, .space and .align
    };

    struct Source
    {
        std::string name;
        std::vector<std::string> lines;
        std::map<std::string, Definition> symbols;
        std::vector<std::string> order; // symbols in definition order
        std::set<std::string> exported;
    };

    void readSource(int in_nSource);
    void readLine(int in_nSource, int in_nLine, std::string in_cText);
    void readDirective(Statement& io_cStatement);
    bool readModuleForm(int in_nSource, int in_nLine, const std::string& in_cText);
    void readCodeSegment(int in_nSource, int in_nLine, const std::string& in_cSegment);
    // True when the statement is a debug directive (.compdir, .unit, .include, .line, .noline, .func,
    // .endfunc), which this then handles.
    bool readDebugDirective(const Statement& in_cStatement);
    bool debugText(const Statement& in_cStatement, size_t in_nOperand, std::string& out_cText);
    uint32_t debugUnit(uint32_t in_nFolder, uint32_t in_nIncluder, const std::string& in_cPath);
    void addLine(uint32_t in_nUnit, uint32_t in_nLine);
    void endSourceLines(int in_nSource);
    void define(int in_nSource, int in_nLine, const std::string& in_cName, const Definition& in_cDefinition);
    void exportSymbols();
    void emitStatement(const Statement& in_cStatement);
    void emitData(const Statement& in_cStatement, int in_nWidth);
    void emitInstruction(const Statement& in_cStatement);
    void fillSymbols(SymbolFile& out_cFile, const std::vector<int>& in_cSectionIndex);
    void buildVariables(SymbolFile& io_cFile);

    bool evaluate(int in_nSource, const std::string& in_cText, int64_t& out_nValue, std::string& out_cError);
    bool resolve(int in_nSource, const std::string& in_cName, int64_t& out_nValue, std::string& out_cError);
    bool value(const Statement& in_cStatement, const std::string& in_cText, int64_t& out_nValue);
    bool registerOperand(const Statement& in_cStatement, const std::string& in_cText, int& out_nRegister);
    void error(int in_nSource, int in_nLine, const std::string& in_cText);

    uint32_t m_nBase[2]; // of the program and the data section
    std::vector<Source> m_cSources;
    std::vector<Statement> m_cStatements;
    std::map<std::string, int> m_cExported; // name -> source
    std::vector<uint8_t> m_cImage[2];
    std::vector<std::string> m_cErrors;
    std::vector<std::pair<int, int>> m_cErrorPlaces; // source and line of each error, in order
    std::string m_cEntry;
    int m_nEntrySource = -1;
    int m_nEntryLine = 0;
    bool m_bPlaced = false; // labels have addresses
    int m_nSection = 0;
    // Debug information; line rows and functions hold program offsets until assemble adds the base.
    DebugInfo m_cDebug;
    uint32_t m_nFolder = 0;   // of the current source
    uint32_t m_nUnit = 0;     // the current primary unit
    int m_nFunction = -1;     // index of the open .func
    int m_nFunctionLine = 0;  // source line of the open .func
    int m_nModuleLine = 0;    // source line of the open .module, 0 when none is open
    VariableDirectives m_cVariables;
};

} // namespace Sim
