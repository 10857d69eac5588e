// The kit's deploy tool: writes a symbol file's image onto the flash of a board's core.
//   simdeploy [--boards FOLDER] SYMBOLFILE URI
// URI: "device://sim/<board>/<core>", or the device URI of a board with one core. The boards folder is
// FOLDER, else ZELK_SIM_BOARDS, else SIM_BOARDS.
// As the kit's deploy command it writes the images a build made for a configuration, of the project and of
// every project of the deploy list, onto the cores of the device's board:
//   simdeploy --project FILE --configuration NAME --device URI [--target NAME] [--list FILE] [--all-steps yes|no]
// It names every symbol file it wrote in an "elfpath" record; a project without assembly sources deploys the
// program it ships beside its file (<base>.elf, onto the board's first core), else it is passed over.

#include "BoardLock.h"
#include "BoardStore.h"
#include "DeviceUri.h"
#include "FlashImage.h"
#include "DeployProjects.h"
#include "KitCommand.h"
#include "SymbolFile.h"

#include <cstdio>
#include <string>

namespace {

int failed(const std::string& in_cText)
{
    std::fprintf(stderr, "simdeploy: %s\n", in_cText.c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int n = 1; n < argc; ++n)
        if (std::string(argv[n]) == "--project")
            return Sim::deployProjects(argc, argv);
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

    Sim::FlashImage cImage;
    std::string cError;
    if (!Sim::KitCommand::imageOf(cSymbolFile, cBoard, cImage, cError))
        return failed(cError);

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
