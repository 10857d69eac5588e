/*
 * Turns a command line and a project file into per-core image paths and flash images, and reports
 * progress as XML records on standard output. The functions keep no state: a caller passes the
 * options and the Project that readProject filled on to the others. Sources are grouped by the
 * core in their names, and outputFolder with imagePath fixes where a core's image lies. imageOf
 * then checks such an image against a board's memory before it is written.
 */
#include "KitCommand.h"
#include "BoardStore.h"

#include "SymbolFile.h"

#include <tinyxml2.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace Sim {
namespace KitCommand {

std::map<std::string, std::string> options(int in_nArgc, char** in_pArgv)
{
    std::map<std::string, std::string> cOptions;
    for (int n = 1; n < in_nArgc; ++n) {
        const std::string cWord = in_pArgv[n];
        // A name takes the next word whatever it looks like, so "--a --b" stores "--b" under "a".
        // A "--name" that is the last word has no value and joins the loose words, dashes
        // included. A repeated option keeps its last value.
        if (cWord.rfind("--", 0) == 0 && n + 1 < in_nArgc)
            cOptions[cWord.substr(2)] = in_pArgv[++n];
        else
            cOptions[std::string()] += (cOptions[std::string()].empty() ? "" : " ") + cWord;
    }
    return cOptions;
}

std::string value(const std::map<std::string, std::string>& in_cOptions, const char* in_pName)
{
    const auto it = in_cOptions.find(in_pName);
    return it == in_cOptions.end() ? std::string() : it->second;
}

std::string localPath(std::string in_cPath)
{
    std::replace(in_cPath.begin(), in_cPath.end(), '\\', '/');
    return in_cPath;
}

bool readProject(const std::string& in_cFile, Project& out_cProject, std::string& out_cError)
{
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(in_cFile.c_str()) != tinyxml2::XML_SUCCESS || !cDocument.FirstChildElement("project")) {
        out_cError = in_cFile + ": not a project file";
        return false;
    }
    const fs::path cFile = fs::absolute(in_cFile);
    out_cProject.file = cFile.string();
    out_cProject.folder = cFile.parent_path().string();
    const std::string cName = cFile.filename().string();
    // "demo.x.y" gives "demo"; without a dot, find returns npos and substr keeps the whole name.
    out_cProject.base = cName.substr(0, cName.find('.'));
    out_cProject.assemblySources.clear();
    for (const tinyxml2::XMLElement* pFile = cDocument.FirstChildElement("project")->FirstChildElement("file"); pFile;
         pFile = pFile->NextSiblingElement("file")) {
        const char* pPath = pFile->Attribute("path");
        // The extension test is case-sensitive, and entries without a path are skipped. Joining to
        // the project's folder makes relative paths independent of the working directory.
        if (pPath && fs::path(pPath).extension() == ".asm")
            out_cProject.assemblySources.push_back((cFile.parent_path() / localPath(pPath)).lexically_normal().string());
    }
    return true;
}

std::string coreOf(const std::string& in_cSource, const std::set<std::string>& in_cCores)
{
    const std::string cStem = fs::path(in_cSource).stem().string();
    const size_t nMark = cStem.rfind('_');
    // A stem without '_' or ending in it, such as "main_", names no core.
    if (nMark == std::string::npos || nMark + 1 == cStem.size())
        return "cpu0";
    const std::string cCore = cStem.substr(nMark + 1);
    return in_cCores.empty() || in_cCores.count(cCore) ? cCore : "cpu0";
}

std::map<std::string, std::vector<std::string>> sourcesByCore(const std::vector<std::string>& in_cSources,
                                                               const std::set<std::string>& in_cCores)
{
    std::set<std::string> cNamed;
    std::vector<std::string> cUnnamed;
    std::map<std::string, std::vector<std::string>> cCores;
    for (const std::string& cSource : in_cSources) {
        const std::string cCore = coreOf(cSource, in_cCores);
        const std::string cStem = fs::path(cSource).stem().string();
        // coreOf also answers "cpu0" as its fallback, so the suffix tells the cases apart:
        // "main_cpu0" names its core, "main" does not. The size test comes first because the
        // subtraction would wrap for a stem as short as the core name.
        if (cStem.size() > cCore.size() && cStem.compare(cStem.size() - cCore.size() - 1, std::string::npos, "_" + cCore) == 0) {
            cNamed.insert(cCore);
            cCores[cCore].push_back(cSource);
        } else {
            cUnnamed.push_back(cSource);
        }
    }
    // Needs the complete first pass. With main_cpu1 and util, util goes to cpu1; once main_cpu0 is
    // added, two cores are named and util goes to cpu0.
    const std::string cProgram = cNamed.size() == 1 ? *cNamed.begin() : std::string("cpu0");
    for (const std::string& cSource : cUnnamed)
        cCores[cProgram].push_back(cSource);
    return cCores;
}

std::set<std::string> boardCores()
{
    std::string cFolder = BoardStore::locate(std::string(), std::string());
    std::error_code cError;
    // A program at /kit/bin/tool looks in /kit/boards.
    if (cFolder.empty())
        cFolder = (fs::read_symlink("/proc/self/exe", cError).parent_path() / ".." / "boards").lexically_normal().string();
    const BoardStore cStore(cFolder);
    std::set<std::string> cCores;
    for (const std::string& cName : cStore.boardNames()) {
        Board cBoard;
        // Unreadable boards are skipped. If no core remains, the empty set makes coreOf accept any
        // name.
        if (cStore.read(cName, cBoard))
            for (const auto& cCore : cBoard.cores)
                cCores.insert(cCore.name);
    }
    return cCores;
}

std::string outputFolder(const Project& in_cProject, const std::string& in_cConfiguration)
{
    std::string cName = in_cConfiguration.empty() ? "default" : in_cConfiguration;
    // Separators become '_' so that the configuration stays one folder level: "a/b" gives "a_b".
    // The names "." and ".." get a prefix, as they would otherwise mean the project's folder or
    // its parent.
    std::replace_if(cName.begin(), cName.end(), [](char c) { return c == '/' || c == '\\'; }, '_');
    if (cName == "." || cName == "..")
        cName = "_" + cName;
    return in_cProject.folder + "/" + cName;
}

std::string imagePath(const Project& in_cProject, const std::string& in_cConfiguration, const std::string& in_cCore)
{
    return outputFolder(in_cProject, in_cConfiguration) + "/" + in_cProject.base + "_" + in_cCore + ".elf";
}

bool imageOf(const std::string& in_cSymbolFile, const Board& in_cBoard, FlashImage& out_cImage, std::string& out_cError)
{
    SymbolFile cFile;
    if (!cFile.load(in_cSymbolFile, &out_cError))
        return false;
    // Sections are added one by one, so after a failure below the image may be partly filled; use
    // it only when true is returned.
    out_cImage = FlashImage();
    out_cImage.entry = cFile.entry;
    out_cImage.signature = cFile.signature;
    for (const SymbolFile::Section& cSection : cFile.sections) {
        const MemoryLayout::Region* pRegion =
            cSection.bytes.empty() ? nullptr : in_cBoard.memory.find(cSection.space, cSection.address);
        // The region's last address is inclusive, hence the + 1: from 0x1F00 to a last of 0x1FFF,
        // 0x100 bytes fit. The 64-bit arithmetic keeps a region of the full 32-bit range from
        // wrapping to 0. Empty sections need no region.
        if (!cSection.bytes.empty()
            && (!pRegion || cSection.bytes.size() > pRegion->last - uint64_t(cSection.address) + 1)) {
            out_cError = in_cSymbolFile + ": " + cSection.name + " does not lie in one memory region of the board";
            return false;
        }
        out_cImage.sections.push_back({cSection.space, cSection.address, cSection.bytes});
    }
    return true;
}

std::string escaped(const std::string& in_cText)
{
    std::string cText;
    // Going character by character keeps the '&' of an entity just added from being escaped again.
    for (char c : in_cText) {
        switch (c) {
        case '&': cText += "&amp;"; break;
        case '<': cText += "&lt;"; break;
        case '>': cText += "&gt;"; break;
        case '"': cText += "&quot;"; break;
        default: cText += c;
        }
    }
    return cText;
}

void record(const std::string& in_cId, const std::vector<std::pair<std::string, std::string>>& in_cAttributes,
            const std::vector<std::string>& in_cTexts)
{
    // Attribute names are written as given, so they must already be valid XML names; values and
    // texts are escaped.
    std::string cLine = "<buildlog id=\"" + escaped(in_cId) + "\"";
    for (const auto& cAttribute : in_cAttributes)
        cLine += " " + cAttribute.first + "=\"" + escaped(cAttribute.second) + "\"";
    cLine += ">";
    for (const std::string& cText : in_cTexts)
        cLine += "<text>" + escaped(cText) + "</text>";
    cLine += "</buildlog>";
    std::printf("%s\n", cLine.c_str());
    // Output to a pipe is usually buffered; flushing lets the reader see each record at once.
    std::fflush(stdout);
}

} // namespace KitCommand
} // namespace Sim
