// The kit's assembler and linker: all sources of one core's image into one symbol file.
//   simasm [--program-base ADDRESS] [--data-base ADDRESS] [--no-globals-table] -o OUTPUT SOURCE...
// The bases default to 0 and 0x20000000, the standard memory layout's flash and RAM.

#include "Assembler.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Returns 2 for a wrong command line, which main passes on; failed assembly or saving gives 1.
int usage()
{
    std::fprintf(stderr, "usage: simasm [--program-base ADDRESS] [--data-base ADDRESS] [--no-globals-table] -o OUTPUT SOURCE...\n");
    return 2;
}

// Base 0 lets strtoull take decimal, 0x hexadecimal and 0-led octal text. The whole text must be a
// number that fits 32 bits and is a multiple of 4, so 0x20000002 is refused. The output is written
// even on failure, so test the result first.
bool address(const char* in_pText, uint32_t& out_nValue)
{
    char* pEnd = nullptr;
    const unsigned long long nValue = std::strtoull(in_pText, &pEnd, 0);
    out_nValue = uint32_t(nValue);
    return *in_pText && !*pEnd && nValue <= 0xffffffffull && nValue % 4 == 0;
}

} // namespace

int main(int argc, char** argv)
{
    uint32_t nProgramBase = 0;
    uint32_t nDataBase = 0x20000000;
    std::string cOutput;
    bool bGlobalsTable = true;
    std::vector<std::string> cSources;
    for (int n = 1; n < argc; ++n) {
        const std::string cArgument = argv[n];
        // An option that needs a value but comes last matches none of its branches and ends in the
        // usage message as an unknown option.
        const bool bValue = n + 1 < argc;
        if (cArgument == "--no-globals-table")
            bGlobalsTable = false;
        else if (cArgument == "-o" && bValue)
            cOutput = argv[++n];
        else if (cArgument == "--program-base" && bValue) {
            if (!address(argv[++n], nProgramBase))
                return usage();
        } else if (cArgument == "--data-base" && bValue) {
            if (!address(argv[++n], nDataBase))
                return usage();
        } else if (!cArgument.empty() && cArgument[0] == '-')
            return usage();
        else
            cSources.push_back(cArgument);
    }
    if (cOutput.empty() || cSources.empty())
        return usage();

    Sim::Assembler cAssembler(nProgramBase, nDataBase);
    cAssembler.setGlobalsTable(bGlobalsTable);
    for (const std::string& cSource : cSources)
        cAssembler.addFile(cSource);
    Sim::SymbolFile cFile;
    // Assembly starts only when the sources were added without errors. Errors of both steps are
    // printed below, before the exit code is chosen.
    const bool bAssembled = cAssembler.errors().empty() && cAssembler.assemble(cFile);
    for (const std::string& cError : cAssembler.errors())
        std::fprintf(stderr, "%s\n", cError.c_str());
    if (!bAssembled)
        return 1;
    std::string cError;
    // Reached only after successful assembly, so a failed run does not write the output here.
    if (!cFile.save(cOutput, &cError)) {
        std::fprintf(stderr, "%s\n", cError.c_str());
        return 1;
    }
    return 0;
}
