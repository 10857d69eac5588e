#pragma once

// What the kit's build and deploy commands share: arguments as the IDE hands them over, the project's
// sources and images, and the XML build-log records they print on standard output.

#include "Board.h"
#include "FlashImage.h"

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace Sim {
namespace KitCommand {

// "--name value" pairs; a word without a leading "--" is kept under the empty name.
std::map<std::string, std::string> options(int in_nArgc, char** in_pArgv);
// The value of an option; empty when it was not given.
std::string value(const std::map<std::string, std::string>& in_cOptions, const char* in_pName);
// A path as the IDE hands it over (backslashes) in the form of this system.
std::string localPath(std::string in_cPath);

struct Project
{
    std::string file;
    std::string folder;
    std::string base; // the file name up to its first '.'
    std::vector<std::string> assemblySources; // ".asm" files, absolute
};
bool readProject(const std::string& in_cFile, Project& out_cProject, std::string& out_cError);
// The core a source is built for: the name after the base name's last '_' ("main_cpu1.asm") when it names
// one of in_cCores (any name when that is empty), else "cpu0".
std::string coreOf(const std::string& in_cSource, const std::set<std::string>& in_cCores = {});
// The sources per core: a source whose name names no core joins the project's program when its other
// sources name exactly one core, else goes to "cpu0".
std::map<std::string, std::vector<std::string>> sourcesByCore(const std::vector<std::string>& in_cSources,
                                                               const std::set<std::string>& in_cCores = {});
// The core names of the kit's boards (the boards folder of the environment, else the kit's own); empty when
// none can be read.
std::set<std::string> boardCores();
// Where the image of one core of a configuration goes: <folder>/<configuration>/<base>_<core>.elf.
std::string imagePath(const Project& in_cProject, const std::string& in_cConfiguration, const std::string& in_cCore);
std::string outputFolder(const Project& in_cProject, const std::string& in_cConfiguration);

// The flash image of a symbol file for a board; false with a message when a section does not fit.
bool imageOf(const std::string& in_cSymbolFile, const Board& in_cBoard, FlashImage& out_cImage, std::string& out_cError);

// One build-log record on standard output: its id, attributes and text lines.
void record(const std::string& in_cId, const std::vector<std::pair<std::string, std::string>>& in_cAttributes,
            const std::vector<std::string>& in_cTexts);
std::string escaped(const std::string& in_cText);

} // namespace KitCommand
} // namespace Sim
