#include "DeployProjects.h"

#include "BoardLock.h"
#include "BoardStore.h"
#include "DeviceUri.h"
#include "KitCommand.h"

#include <tinyxml2.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Sim {

namespace {

using namespace KitCommand;

// A project to deploy and the configuration whose images go.
struct Entry
{
    std::string file;
    std::string configuration;
};

int finish(bool in_bFailed)
{
    record("deployend", {{"exit_status", in_bFailed ? "1" : "0"}}, {});
    return in_bFailed ? 1 : 0;
}

int failed(const std::string& in_cText)
{
    record("deployoutput", {}, {"error: " + in_cText});
    std::fprintf(stderr, "simdeploy: error: %s\n", in_cText.c_str());
    std::fflush(stderr);
    return finish(true);
}

bool readList(const std::string& in_cFile, std::vector<Entry>& io_cEntries, std::string& out_cError)
{
    tinyxml2::XMLDocument cDocument;
    const tinyxml2::XMLElement* pFiles = nullptr;
    if (cDocument.LoadFile(in_cFile.c_str()) != tinyxml2::XML_SUCCESS
        || !(pFiles = cDocument.FirstChildElement("files"))) {
        out_cError = in_cFile + ": not a deploy list";
        return false;
    }
    for (const tinyxml2::XMLElement* pFile = pFiles->FirstChildElement("file"); pFile;
         pFile = pFile->NextSiblingElement("file")) {
        const char* pConfiguration = pFile->Attribute("configuration");
        io_cEntries.push_back({localPath(pFile->GetText() ? pFile->GetText() : ""), pConfiguration ? pConfiguration : ""});
    }
    return true;
}

// An image to write onto a core, and the symbol file it came from.
struct Image
{
    std::string core;
    std::string file;
    FlashImage flash;
    bool shipped = false;
};

// The program a project without assembly sources ships beside its file (the kit's demo: demo.elf).
std::string prebuiltImage(const Project& in_cProject)
{
    return in_cProject.folder + "/" + in_cProject.base + ".elf";
}

// The names joined: "a", "a and b", "a, b and c".
std::string joined(const std::vector<std::string>& in_cNames)
{
    std::string cText;
    for (size_t n = 0; n < in_cNames.size(); ++n)
        cText += (n == 0 ? "" : n + 1 == in_cNames.size() ? " and " : ", ") + in_cNames[n];
    return cText;
}

// Why no image fits the board: none built, or built for cores the board does not have.
std::string noImageText(const Project& in_cProject, const std::string& in_cConfiguration, const Board& in_cBoard)
{
    const std::string cHead = in_cProject.base + " (" + in_cConfiguration + ") has no image for the board " + in_cBoard.name;
    const std::string cPrefix = in_cProject.base + "_";
    std::vector<std::string> cBuilt;
    std::error_code cError;
    for (const fs::directory_entry& cEntry : fs::directory_iterator(outputFolder(in_cProject, in_cConfiguration), cError)) {
        const std::string cName = cEntry.path().filename().string();
        if (cName.size() > cPrefix.size() + 4 && cName.rfind(cPrefix, 0) == 0 && cName.substr(cName.size() - 4) == ".elf")
            cBuilt.push_back(cName.substr(cPrefix.size(), cName.size() - cPrefix.size() - 4));
    }
    if (cBuilt.empty())
        return cHead + ": build it first";
    std::sort(cBuilt.begin(), cBuilt.end());
    std::vector<std::string> cCores;
    for (const Core& cCore : in_cBoard.cores)
        cCores.push_back(cCore.name);
    return cHead + ": its images are for the core" + (cBuilt.size() > 1 ? "s " : " ") + joined(cBuilt) + ", the board has "
           + (cCores.empty() ? std::string("no core") : (cCores.size() > 1 ? "the cores " : "the core ") + joined(cCores));
}

// Every core of the board that the project has an image for; false when it has none. A project without
// assembly sources builds nothing: its shipped program goes onto the board's first core, and without one it
// has nothing to deploy and adds a text only.
bool collectImages(const Entry& in_cEntry, const Board& in_cBoard, std::vector<Image>& io_cImages,
                   std::vector<std::string>& io_cTexts, std::string& out_cError)
{
    Project cProject;
    if (!readProject(in_cEntry.file, cProject, out_cError))
        return false;
    const std::string cShipped = prebuiltImage(cProject);
    if (cProject.assemblySources.empty() && !in_cBoard.cores.empty() && fs::exists(cShipped)) {
        const Core& cCore = in_cBoard.cores.front();
        FlashImage cImage;
        if (!imageOf(cShipped, in_cBoard, cImage, out_cError))
            return false;
        io_cImages.push_back({cCore.name, cShipped, cImage, true});
        return true;
    }
    if (cProject.assemblySources.empty()) {
        io_cTexts.push_back(cProject.base + " (" + in_cEntry.configuration + "): no assembly sources, nothing to deploy");
        return true;
    }
    size_t nFound = 0;
    for (const Core& cCore : in_cBoard.cores) {
        const std::string cPath = imagePath(cProject, in_cEntry.configuration, cCore.name);
        if (!fs::exists(cPath))
            continue;
        FlashImage cImage;
        if (!imageOf(cPath, in_cBoard, cImage, out_cError))
            return false;
        io_cImages.push_back({cCore.name, cPath, cImage});
        io_cTexts.push_back(cPath + " -> " + in_cBoard.coreUri(cCore));
        ++nFound;
    }
    if (!nFound)
        out_cError = noImageText(cProject, in_cEntry.configuration, in_cBoard);
    return nFound > 0;
}

// A core that a built image goes onto takes no shipped program as well.
void dropShippedWhereBuilt(std::vector<Image>& io_cImages)
{
    const auto built = [&io_cImages](const std::string& in_cCore) {
        return std::any_of(io_cImages.begin(), io_cImages.end(),
                           [&](const Image& in_cImage) { return !in_cImage.shipped && in_cImage.core == in_cCore; });
    };
    io_cImages.erase(std::remove_if(io_cImages.begin(), io_cImages.end(),
                                    [&](const Image& in_cImage) { return in_cImage.shipped && built(in_cImage.core); }),
                     io_cImages.end());
}

// The boards folder: ZELK_SIM_BOARDS as given; the kit's SIM_BOARDS, when relative, below the kit folder (the
// tool runs as <kit>/bin/simdeploy, in the project's folder).
std::string boardsFolder()
{
    const char* pTest = std::getenv("ZELK_SIM_BOARDS");
    const std::string cFolder = BoardStore::locate(std::string(), ".");
    if ((pTest && *pTest) || cFolder.empty() || fs::path(cFolder).is_absolute())
        return cFolder;
    std::error_code cError;
    const fs::path cProgram = fs::canonical("/proc/self/exe", cError);
    return cError ? cFolder : (cProgram.parent_path().parent_path() / cFolder).lexically_normal().string();
}

} // namespace

int deployProjects(int in_nArgc, char** in_pArgv)
{
    const std::map<std::string, std::string> cOptions = options(in_nArgc, in_pArgv);
    const std::string cDevice = value(cOptions, "device");
    if (cDevice.empty() || cDevice == "nodevice")
        return failed("no device was found for the target \"" + value(cOptions, "target") + "\"");
    const BoardStore cStore(boardsFolder());
    std::string cBoardName, cCoreName, cError;
    Board cBoard;
    if (cStore.folder().empty() || !DeviceUri::parse(cDevice, cBoardName, cCoreName) || !cStore.read(cBoardName, cBoard))
        return failed(cDevice + ": no such board");

    std::vector<Entry> cEntries{{localPath(value(cOptions, "project")), value(cOptions, "configuration")}};
    if (!value(cOptions, "list").empty() && !readList(localPath(value(cOptions, "list")), cEntries, cError))
        return failed(cError);
    std::vector<Image> cImages;
    std::vector<std::string> cTexts;
    for (const Entry& cEntry : cEntries) {
        if (!collectImages(cEntry, cBoard, cImages, cTexts, cError))
            return failed(cError);
    }
    dropShippedWhereBuilt(cImages);
    for (const Image& cImage : cImages)
        if (cImage.shipped)
            cTexts.push_back(cImage.file + " -> " + cBoard.coreUri(cBoard.cores.front()));

    const std::string cBoardFolder = cStore.folder() + "/" + cBoardName;
    BoardLock cLock(cBoardFolder + "/board.lock");
    if (!cLock.locked())
        return failed(cBoardFolder + ": the board's lock cannot be taken");
    for (const Image& cImage : cImages) {
        if (!cImage.flash.save(FlashImage::path(cBoardFolder, cImage.core), &cError))
            return failed(cError);
    }
    // The deploy step starts with an empty symbol-file list: name every symbol file now on the board.
    for (const Image& cImage : cImages)
        record("elfpath", {{"core", cImage.core}}, {cImage.file});
    cTexts.push_back("deployed onto " + cDevice + " (all steps: " + value(cOptions, "all-steps") + ")");
    // One record per line: the IDE joins the texts of one record into one line.
    for (const std::string& cText : cTexts)
        record("deployoutput", {}, {cText});
    return finish(false);
}

} // namespace Sim
