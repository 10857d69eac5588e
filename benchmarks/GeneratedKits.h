/*
 * Describes kits in memory, with names and contents that follow from the numbers passed in, so the
 * same arguments give the same description. makeKit turns an identity into a base kit through
 * Maker::simpleKit, points its first file at "./ext" and appends the folders found there. Each
 * file in those folders comes from extensionFile, which ties itself to the kit by repeating the
 * kit's uuid as its devkit.
 */
#pragma once

// Kits generated for the benchmarks: a kit with "./ext" holding four folders of five extension files, each file
// with commands and configurations merged into the kit.
#include "KitMaker.h"

#include <string>

namespace GeneratedKits {

namespace Maker = Sim::KitMaker;

// One kit gets 4 * 5 = 20 extension files, which makes 20 * 6 = 120 merged commands and 20 * 10 =
// 200 merged configurations.
constexpr int kFolders = 4;
constexpr int kFilesPerFolder = 5;

inline Maker::DescriptionFile extensionFile(int in_nKit, int in_nFolder, int in_nFile)
{
    // Kit 3, folder 0, file 4 gives "3-0-4", which keeps uuids, tool names and configuration names
    // distinct across files and kits.
    const std::string id = std::to_string(in_nKit) + "-" + std::to_string(in_nFolder) + "-" + std::to_string(in_nFile);
    Maker::DescriptionFile description;
    description.name = "part" + std::to_string(in_nFile) + ".xml";
    Maker::Identity identity;
    identity.extension = true;
    identity.uuid = "{E" + id + "}";
    // Must stay the same text as the uuid set in makeKit, "{K3}" for kit 3.
    identity.devkit = "{K" + std::to_string(in_nKit) + "}";
    identity.name = "Extension " + id;
    description.identity = identity;
    description.commandsType = "merge";
    for (int c = 0; c < 6; ++c)
        description.commands.push_back({"tool" + id + "-" + std::to_string(c), "", "bin/tool", "work",
                                        {{"verbose", "-v"}, {"output", "%1/out"}}, {{"TOOL_HOME", "%kit%/tools"}}});
    std::string extra = "<configurations type=\"merge\">";
    for (int c = 0; c < 10; ++c)
        extra += "<configuration name=\"cfg" + id + "-" + std::to_string(c)
                 + "\"><mappings><DEFINES>A=1;B=2</DEFINES><PATHS>include</PATHS></mappings></configuration>";
    description.extraXml = extra + "</configurations>";
    return description;
}

// Kit number in_nKit; in_cCompatibility, when given, is its compatibility identifier.
inline Maker::Kit makeKit(int in_nKit, const std::string& in_cCompatibility = std::string())
{
    Maker::Identity identity;
    identity.uuid = "{K" + std::to_string(in_nKit) + "}";
    identity.devkitGroup = "{Family}";
    identity.version = "2.5.0.1";
    identity.build = "100";
    identity.buildTime = "1700000000";
    identity.target = "amd64";
    // With an empty argument the identity keeps its default compatibility.
    if (!in_cCompatibility.empty())
        identity.compatibility = {in_cCompatibility};
    identity.name = "Kit " + std::to_string(in_nKit);
    identity.description = "Generated kit";
    identity.buildText = "release";
    Maker::Kit kit = Maker::simpleKit(identity);
    // Relies on simpleKit returning at least one folder with one file. The path matches the
    // "ext/p0" to "ext/p3" folders added below.
    kit.folders[0].files[0].extensionPaths = {"./ext"};
    kit.folders[0].files[0].commands = {{"build", "", "bin/build", "", {}, {}}};
    for (int f = 0; f < kFolders; ++f) {
        Maker::Folder folder{"ext/p" + std::to_string(f), {}};
        for (int n = 0; n < kFilesPerFolder; ++n)
            folder.files.push_back(extensionFile(in_nKit, f, n));
        kit.folders.push_back(folder);
    }
    return kit;
}

} // namespace GeneratedKits
