// The kit's build command: assembles the ".asm" sources of a project into one symbol file per core, or with
// --clean removes what a build made.
//   simbuild --project FILE --configuration NAME [--workspace FILE] [--defines TEXT] [--all-steps yes|no] [-Ox]
//   simbuild --clean FILE --configuration NAME
// Output: "buildoutput" texts, an "elfpath" record per image and a "buildend" record on standard output;
// assembler errors on standard error as "file:line: message".

#include "Assembler.h"
#include "KitCommand.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace fs = std::filesystem;
using namespace Sim::KitCommand;

namespace {

int finish(bool in_bFailed)
{
    record("buildend", {{"exit_status", in_bFailed ? "1" : "0"}}, {});
    return in_bFailed ? 1 : 0;
}

int failed(const std::string& in_cText)
{
    std::fprintf(stderr, "simbuild: error: %s\n", in_cText.c_str());
    return finish(true);
}

int clean(const Project& in_cProject, const std::string& in_cConfiguration)
{
    const fs::path cFolder = outputFolder(in_cProject, in_cConfiguration);
    std::error_code cError;
    std::vector<std::string> cRemoved;
    for (const fs::directory_entry& cEntry : fs::directory_iterator(cFolder, cError)) {
        const std::string cName = cEntry.path().filename().string();
        if (cEntry.is_regular_file() && cName.rfind(in_cProject.base + "_", 0) == 0 && cEntry.path().extension() == ".elf"
            && fs::remove(cEntry.path(), cError))
            cRemoved.push_back("removed " + cEntry.path().string());
    }
    fs::remove(cFolder, cError); // only when empty
    cRemoved.push_back("clean of " + in_cProject.base + " (" + in_cConfiguration + ") done");
    // One record per line: the IDE joins the texts of one record into one line.
    for (const std::string& cText : cRemoved)
        record("buildoutput", {}, {cText});
    return finish(false);
}

// The images an earlier build left for cores the project no longer builds: the deploy would write them.
// False when one stays.
bool removeStaleImages(const Project& in_cProject, const std::string& in_cConfiguration,
                       const std::map<std::string, std::vector<std::string>>& in_cCores)
{
    const std::string cPrefix = in_cProject.base + "_";
    std::error_code cError;
    std::vector<fs::path> cStale;
    for (const fs::directory_entry& cEntry : fs::directory_iterator(outputFolder(in_cProject, in_cConfiguration), cError)) {
        const std::string cName = cEntry.path().filename().string();
        if (cName.size() <= cPrefix.size() + 4 || cName.rfind(cPrefix, 0) != 0 || cEntry.path().extension() != ".elf")
            continue;
        const std::string cCore = cName.substr(cPrefix.size(), cName.size() - cPrefix.size() - 4);
        if (cCore.find('_') == std::string::npos && !in_cCores.count(cCore) && cEntry.is_regular_file(cError))
            cStale.push_back(cEntry.path());
    }
    std::sort(cStale.begin(), cStale.end());
    bool bRemoved = true;
    for (const fs::path& cPath : cStale) {
        const std::string cCore = cPath.stem().string().substr(cPrefix.size());
        if (fs::remove(cPath, cError)) {
            record("buildoutput", {}, {"removed " + cPath.string() + ": " + in_cProject.base + " builds no program for "
                                           + cCore + " now"});
            continue;
        }
        std::fprintf(stderr, "simbuild: error: %s cannot be removed: %s\n", cPath.string().c_str(), cError.message().c_str());
        bRemoved = false;
    }
    return bRemoved;
}

int build(const Project& in_cProject, const std::string& in_cConfiguration)
{
    const std::map<std::string, std::vector<std::string>> cCores =
        sourcesByCore(in_cProject.assemblySources, boardCores());
    record("buildoutput", {}, {"building " + in_cProject.base + " (" + in_cConfiguration + "): "
                                   + std::to_string(in_cProject.assemblySources.size()) + " assembly sources"});
    bool bFailed = !removeStaleImages(in_cProject, in_cConfiguration, cCores);
    for (const auto& cCore : cCores) {
        Sim::Assembler cAssembler;
        for (const std::string& cSource : cCore.second)
            cAssembler.addFile(cSource);
        Sim::SymbolFile cFile;
        const bool bAssembled = cAssembler.errors().empty() && cAssembler.assemble(cFile);
        for (const std::string& cError : cAssembler.errors())
            std::fprintf(stderr, "%s\n", cError.c_str());
        std::fflush(stderr);
        const std::string cPath = imagePath(in_cProject, in_cConfiguration, cCore.first);
        std::error_code cFolderError;
        fs::create_directories(fs::path(cPath).parent_path(), cFolderError);
        std::string cError;
        if (!bAssembled || !cFile.save(cPath, &cError)) {
            if (!cError.empty())
                std::fprintf(stderr, "simbuild: error: %s\n", cError.c_str());
            bFailed = true;
            continue;
        }
        record("elfpath", {{"core", cCore.first}}, {cPath});
        record("buildoutput", {}, {cCore.first + ": " + cPath});
    }
    return finish(bFailed);
}

} // namespace

int main(int argc, char** argv)
{
    const std::map<std::string, std::string> cOptions = options(argc, argv);
    const bool bClean = cOptions.count("clean") > 0;
    const std::string cFile = localPath(value(cOptions, bClean ? "clean" : "project"));
    if (cFile.empty())
        return failed("no project file given (--project or --clean)");
    Project cProject;
    std::string cError;
    if (!readProject(cFile, cProject, cError))
        return failed(cError);
    return bClean ? clean(cProject, value(cOptions, "configuration")) : build(cProject, value(cOptions, "configuration"));
}
