// The kit's menu tool: reports how it was started and changes the list of simulated boards.
//   simtool [--boards FOLDER] [--device URI] [--print-env NAME]... [--add-board NAME] [--remove-board NAME] [ARGUMENT]...
// Writes every argument it was given, one line each ("argument: TEXT"), then "NAME=VALUE" for each
// environment variable asked for ("NAME unset" when it is not set), and the boards after the change
// ("boards: a b ..."), with --device URI what the board of that address is, and "simtool: N arguments". Lines end with CR LF, as the kit's tools write them. Only a
// failure goes to the error output (with exit code 1). The boards folder is FOLDER, else ZELK_SIM_BOARDS,
// else SIM_BOARDS.

#include "BoardStore.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

void line(const std::string& in_cText)
{
    std::printf("%s\r\n", in_cText.c_str());
}

int failed(const std::string& in_cText)
{
    std::fprintf(stderr, "simtool: %s\r\n", in_cText.c_str());
    return 1;
}

// The board at the device address: its description, cores and lock.
void describeDevice(const Sim::BoardStore& in_cStore, const std::string& in_cUri)
{
    for (const std::string& cName : in_cStore.boardNames()) {
        Sim::Board cBoard;
        if (!in_cStore.read(cName, cBoard) || cBoard.deviceUri() != in_cUri)
            continue;
        std::string cCores;
        for (const Sim::Core& cCore : cBoard.cores)
            cCores += " " + cCore.name;
        line("device " + in_cUri + ": board " + cBoard.name + " (" + cBoard.description + ")");
        line("cores:" + cCores);
        line(std::string("locked: ") + (cBoard.locked ? "yes" : "no"));
        return;
    }
    line("device " + in_cUri + ": no board of the kit has this address");
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> cEnvironment;
    std::string cAdd;
    std::string cRemove;
    std::string cFolder;
    std::string cDevice;
    for (int i = 1; i < argc; ++i) {
        const std::string cArgument = argv[i];
        line("argument: " + cArgument);
        if (i + 1 >= argc)
            continue;
        if (cArgument == "--print-env")
            cEnvironment.push_back(argv[i + 1]);
        else if (cArgument == "--add-board")
            cAdd = argv[i + 1];
        else if (cArgument == "--remove-board")
            cRemove = argv[i + 1];
        else if (cArgument == "--boards")
            cFolder = argv[i + 1];
        else if (cArgument == "--device")
            cDevice = argv[i + 1];
    }
    for (const std::string& cName : cEnvironment) {
        const char* pValue = std::getenv(cName.c_str());
        line(pValue ? cName + "=" + pValue : cName + " unset");
    }

    const Sim::BoardStore cStore(Sim::BoardStore::locate(cFolder, "."));
    if (cStore.folder().empty())
        return failed("no boards folder (ZELK_SIM_BOARDS or SIM_BOARDS)");
    if (!cAdd.empty()) {
        Sim::Board cBoard;
        cBoard.name = cAdd;
        cBoard.description = "Board added by simtool";
        cBoard.cores.push_back(Sim::Core{"cpu0"});
        if (!cStore.create(cBoard))
            return failed("cannot add board " + cAdd + " in " + cStore.folder());
    }
    if (!cRemove.empty()) {
        std::error_code cError;
        if (std::filesystem::remove_all(std::filesystem::path(cStore.folder()) / cRemove, cError) == 0 || cError)
            return failed("no board " + cRemove + " in " + cStore.folder());
    }
    std::string cBoards = "boards:";
    for (const std::string& cName : cStore.boardNames())
        cBoards += " " + cName;
    line(cBoards);
    if (!cDevice.empty())
        describeDevice(cStore, cDevice);
    line("simtool: " + std::to_string(argc - 1) + " arguments");
    return 0;
}
