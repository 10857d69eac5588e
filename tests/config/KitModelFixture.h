/*
 * Produces the input that kit tests read, namely description files in a folder and registry
 * entries that point at such folders. A test fills a KitDraft, which is turned into the kit
 * maker's own form and written to disk; registering the folder is a separate step. Lists of kits
 * can then be flattened into one text for comparing. The helpers that write return false on
 * failure, so a caller has to check the result.
 */
#pragma once

#include "KitMaker.h"
#include "config/Configurations.h"

#include "platform/Registry.h"
#include "platform/RegistryKey.h"

#include <QDir>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <string>

// Kit folders and a registry of installed kits in a temporary folder, for the kit model and its widget.
namespace KitModelFixture {

namespace Maker = Sim::KitMaker;

const std::string kCompatibility = "{5A1E0C2D-0000-4000-8000-000000000001}";

// The uuid has no default, so a test that needs to tell kits apart sets it for each one.
struct KitDraft
{
    std::string uuid;
    std::string name = "Kit";
    std::string target = "amd64";
    std::string compatibility = kCompatibility;
    std::string pluginsXml;
    std::string extraXml;
    std::vector<Maker::Command> commands;
    std::vector<std::string> extensionPaths;
};

inline Maker::Identity identity(const KitDraft& in_cDraft)
{
    Maker::Identity id;
    id.uuid = in_cDraft.uuid;
    id.devkit = "{Family}";
    id.version = "1.2.3.4";
    id.build = "77";
    id.buildTime = "1700000000";
    id.target = in_cDraft.target;
    id.compatibility = {in_cDraft.compatibility};
    id.name = in_cDraft.name;
    id.description = "A kit";
    id.buildText = "release";
    return id;
}

inline bool writeKit(const std::string& in_cFolder, const KitDraft& in_cDraft)
{
    Maker::Kit kit = Maker::simpleKit(identity(in_cDraft));
    // This has to be a reference: the edits below must land in the kit that is written, not in a
    // copy of its description file.
    Maker::DescriptionFile& sdk = kit.folders[0].files[0];
    sdk.pluginsXml = in_cDraft.pluginsXml;
    sdk.extraXml = in_cDraft.extraXml;
    sdk.commands = in_cDraft.commands;
    sdk.extensionPaths = in_cDraft.extensionPaths;
    return Maker::writeKit(in_cFolder, kit);
}

// An extension folder below a kit: one description file whose ext_id names the kit's family.
inline bool writeExtension(const std::string& in_cFolder, const std::string& in_cName, const std::string& in_cXml)
{
    Maker::DescriptionFile file;
    file.name = "part.xml";
    Maker::Identity id;
    id.extension = true;
    // A name of "Trace" gives the uuid "{Ext-Trace}", so extensions with different names get
    // different uuids.
    id.uuid = "{Ext-" + in_cName + "}";
    // Must stay the same text as in identity(), or the extension would name another family than
    // the kits written here.
    id.devkit = "{Family}";
    id.name = in_cName;
    file.identity = id;
    file.extraXml = in_cXml;
    return Maker::writeKit(in_cFolder, Maker::Kit{{Maker::Folder{std::string(), {file}}}, std::nullopt});
}

// A registry entry under any key name, as an installer would write it.
inline bool registerEntry(const QString& in_cKey, const std::string& in_cFolder, bool in_b32Bit = false)
{
    // The 64-bit view is used for 32-bit entries too; in_b32Bit changes the Platform value and
    // nothing else.
    const Platform::RegistryKey sdk = Platform::RegistryKey::create(
        Platform::Registry::CurrentUser, Platform::Registry::View64, QStringLiteral("SOFTWARE\\Tarnwick\\SDK"));
    const Platform::RegistryKey entry = sdk.createSubKey(in_cKey);
    // The chain stops at the first failure, so nothing is written through a key that did not open.
    // InstallDir gets backslashes: "C:/kits/a" is stored as "C:\kits\a".
    return entry.isOpen()
           && entry.writeString(QStringLiteral("InstallDir"),
                                QString::fromStdString(in_cFolder).replace(QLatin1Char('/'), QLatin1Char('\\')))
           && entry.writeString(QStringLiteral("Platform"),
                                in_b32Bit ? QStringLiteral("ext_win_32") : QStringLiteral("ext_win_64"));
}

// Keeps the order of the list, so a comparison also checks sorting; an empty list gives an empty
// text.
inline QString identities(const Morvanth::Config::Configurations::KitList& in_cKits)
{
    QStringList texts;
    for (const auto* kit : in_cKits)
        texts << QString::fromUtf8(kit->info.uri);
    return texts.join(QLatin1Char(' '));
}

} // namespace KitModelFixture
