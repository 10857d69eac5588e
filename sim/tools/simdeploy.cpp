// The kit's deploy tool: writes a symbol file's image onto the flash of a board's core.
//   simdeploy [--boards FOLDER] SYMBOLFILE URI
// URI: "device://sim/<board>/<core>", or the device URI of a board with one core. The boards folder is
// FOLDER, else ZELK_SIM_BOARDS, else SIM_BOARDS.

#include "BoardLock.h"
#include "BoardStore.h"
#include "DeviceUri.h"
#include "FlashImage.h"
#include "SymbolFile.h"

#include <cstdio>
#include <string>

namespace {

int failed(const std::string& in_cText)
{
    std::fprintf(stderr, "simdeploy: %s\n", in_cText.c_str());
    return 1;
}

// The section lies in one region of its address space.
bool fits(const Sim::MemoryLayout& in_cMemory, const Sim::SymbolFile::Section& in_cSection)
{
    if (in_cSection.bytes.empty())
        return true;
    const Sim::MemoryLayout::Region* pRegion = in_cMemory.find(in_cSection.space, in_cSection.address);
    return pRegion && in_cSection.bytes.size() <= pRegion->last - uint64_t(in_cSection.address) + 1;
}

} // namespace

int main(int argc, char** argv)
{
    std::string cFolder;
    int nFirst = 1;
    if (argc > 2 && std::string(argv[1]) == "--boards") {
        cFolder = argv[2];
        nFirst = 3;
    }
    if (argc - nFirst != 2) {
        std::fprintf(stderr, "usage: simdeploy [--boards FOLDER] SYMBOLFILE URI\n");
        return 2;
    }
    const std::string cSymbolFile = argv[nFirst];
    const std::string cUri = argv[nFirst + 1];
    const Sim::BoardStore cStore(Sim::BoardStore::locate(cFolder, "."));
    if (cStore.folder().empty())
        return failed("no boards folder (--boards, ZELK_SIM_BOARDS or SIM_BOARDS)");

    std::string cBoardName, cCoreName;
    if (!Sim::DeviceUri::parse(cUri, cBoardName, cCoreName))
        return failed(cUri + ": not a simulator URI");
    Sim::Board cBoard;
    if (!cStore.read(cBoardName, cBoard))
        return failed(cUri + ": no such board in " + cStore.folder());
    if (cCoreName.empty() && cBoard.cores.size() == 1)
        cCoreName = cBoard.cores[0].name;
    const int nCore = cBoard.coreIndex(cCoreName);
    if (nCore < 0)
        return failed(cUri + ": no such core");

    Sim::SymbolFile cFile;
    std::string cError;
    if (!cFile.load(cSymbolFile, &cError))
        return failed(cError);
    Sim::FlashImage cImage;
    cImage.entry = cFile.entry;
    cImage.signature = cFile.signature;
    for (const Sim::SymbolFile::Section& cSection : cFile.sections) {
        if (!fits(cBoard.memory, cSection))
            return failed(cSymbolFile + ": " + cSection.name + " does not lie in one memory region of the board");
        cImage.sections.push_back({cSection.space, cSection.address, cSection.bytes});
    }

    const std::string cBoardFolder = cStore.folder() + "/" + cBoardName;
    Sim::BoardLock cLock(cBoardFolder + "/board.lock");
    if (!cLock.locked())
        return failed(cBoardFolder + ": the board's lock cannot be taken");
    if (!cImage.save(Sim::FlashImage::path(cBoardFolder, cCoreName), &cError))
        return failed(cError);
    std::printf("%s -> %s (signature %s)\n", cSymbolFile.c_str(), cBoard.coreUri(cBoard.cores[size_t(nCore)]).c_str(),
                cImage.signature.c_str());
    return 0;
}
