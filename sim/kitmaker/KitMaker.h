#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Writes kit folders with stamped description files, for tests, benchmarks and the demo kit.
namespace Sim::KitMaker {

using Pairs = std::vector<std::pair<std::string, std::string>>;

enum class LineEnds { Lf, CrLf };

// <id> and <info> (or <ext_id> and <ext_info>); empty texts are left out.
struct Identity
{
    std::string uuid;
    std::string devkit;
    std::string devkitGroup;
    std::string version;
    std::string build;
    std::string buildTime;
    std::string target;
    std::string fsprefix;
    std::string filter;
    std::vector<std::string> compatibility;
    std::string name;
    std::string description;
    std::string buildText;
    bool extension = false;
};

// <command name="..." type="..."> below <commands>; options and env as <option name>/<variable name>.
struct Command
{
    std::string name;
    std::string type;
    std::string run;
    std::string path;
    Pairs options;
    Pairs env;
};

struct DescriptionFile
{
    std::string name = "sdk.xml";
    std::optional<Identity> identity;
    std::vector<std::string> dependencies;     // <root><id><dependencies><file>
    Pairs locks;                               // (name, URI) below <root><locks>
    std::vector<std::string> extensionPaths;   // <root><plugins><extensions><path>
    std::string pluginsType;                   // "type" of <plugins> and <extensions>
    std::string pluginsXml;                    // raw XML inside <plugins>, after <extensions>
    std::string commandsType;                  // "type" of <commands>
    std::vector<Command> commands;
    std::string extraXml;                      // raw XML at the end of <root>
    bool checksum = true;                      // a stamped <checksum> element before </root>
    LineEnds lineEnds = LineEnds::CrLf;
};

struct Folder
{
    std::string path;                          // relative to the kit folder; empty for the kit folder
    std::vector<DescriptionFile> files;
};

struct Kit
{
    std::vector<Folder> folders;
    std::optional<std::string> customXml;      // inner XML of custom.xml's <root>
};

// A kit whose folder holds one "sdk.xml" with this identity.
Kit simpleKit(const Identity& in_cIdentity);

// The file's text with its checksum stamped.
std::string render(const DescriptionFile& in_cFile);
// Writes every folder and file of the kit below the folder; false when a file cannot be written.
bool writeKit(const std::string& in_cFolder, const Kit& in_cKit);
bool writeFile(const std::string& in_cPath, const std::string& in_cText);

// Fills the text's <checksum> element; false when the text has none.
bool stampText(std::string& in_cText);
// Stamps a file in place, keeping its line ends; false with a reason when it cannot.
bool stampFile(const std::string& in_cPath, std::string* in_pError = nullptr);

} // namespace Sim::KitMaker
