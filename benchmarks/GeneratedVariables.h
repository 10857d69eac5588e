#pragma once

// A program for the variable benchmarks: N globals g0.. and a function main with N locals l0.. (each also an
// active variable of its frame), all int, in data room for c_nRoom of each.

// Before Qt's headers: the assembler has a member named emit.
#include "ShippedKit.h"
#include "Assembler.h"
#include "SymbolFile.h"

#include "debugger/engine/SymbolManager.h"

#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"

#include <QTemporaryDir>

#include <map>
#include <string>
#include <vector>

namespace GeneratedVariables {

const int c_nLargest = 1000;
const int c_nRoom = 5000;

inline std::string program(int in_nCount)
{
    std::string cText = "        .compdir \"/bench\"\n        .unit \"/bench/gen.c\"\n        .type basic, int, 4\n"
                        "        .text\n        .entry main\nmain:   .func main, 1\n        .line 1\n        nop\n"
                        "        .line 2\n        b main\n        .endfunc\n        .data\n        .align 4\n";
    cText += "g:      .space " + std::to_string(4 * c_nRoom) + "\nl:      .space " + std::to_string(4 * c_nRoom) + "\n";
    for (int n = 0; n < in_nCount; ++n) {
        cText += "        .variable global, g" + std::to_string(n) + ", int, addr(g + " + std::to_string(4 * n) + ")\n";
        cText += "        .variable local, main, l" + std::to_string(n) + ", int, addr(l + " + std::to_string(4 * n) + ")\n";
    }
    return cText;
}

// A copy of the demo kit with a program for each count written and the largest deployed onto the solo board's
// core, attached through the test services.
struct Fixture
{
    QTemporaryDir folder;
    std::map<int, std::string> elfs;
    int loaded = 0;
    TestSupport::TestCoreServices services;
    Morvanth::Debugger::SymbolManager symbols{&services};
    bool ready = false;

    explicit Fixture(const std::vector<int>& in_cCounts = {250, c_nLargest})
    {
        const QString cKit = folder.path() + "/kit";
        Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), cKit.toStdString(), true, {}, nullptr, nullptr);
        for (int nCount : in_cCounts) {
            Sim::Assembler cAssembler;
            cAssembler.addSource("gen.s", program(nCount));
            Sim::SymbolFile cFile;
            if (!cAssembler.assemble(cFile))
                return;
            elfs[nCount] = (folder.path() + "/gen" + QString::number(nCount) + ".elf").toStdString();
            if (!cFile.save(elfs[nCount]))
                return;
        }
        ready = TestSupport::runTool(TestSupport::tool("simdeploy"),
                                     {"--boards", cKit + "/boards", QString::fromStdString(elfs.rbegin()->second),
                                      "device://sim/solo"}) == 0 &&
                services.openKit(cKit) && services.attach("cpu0", "device://sim/solo/cpu0");
        services.setSymbolManager(&symbols);
    }

    // The symbol file of that many variables, and the call stack.
    bool load(int in_nCount)
    {
        if (!ready)
            return false;
        if (loaded != in_nCount) {
            if (loaded)
                symbols.removeSymbolFile("cpu0", elfs[loaded]);
            loaded = 0;
            if (!symbols.addSymbolFile("cpu0", elfs[in_nCount]))
                return false;
            loaded = in_nCount;
        }
        services.unwindCallStack("cpu0", 8);
        return services.callStack("cpu0")->frameCount > 0;
    }
};

} // namespace GeneratedVariables
