#pragma once

#include "KitModelFixture.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

// Installed kits for the projects tests, in a registry of a temporary folder: group "{Family}" built for amd64
// and x86 with one build, its x86 build again with another build, a kit of another group, and one that is not
// compatible (so not usable). The kit model is configured with them.
namespace InstalledKits {

namespace Maker = Sim::KitMaker;

const std::string g_cFamily = "kitres://{family}";
const std::string g_cOther = "kitres://{other}";

inline void install(const QTemporaryDir& in_cDir)
{
    struct Draft
    {
        const char* folder;
        const char* uuid;
        const char* name;
        const char* target;
        const char* build;
        const char* devkit;
    };
    const Draft cDrafts[] = {
        {"a64", "{A64}", "Alpha <b>64</b>", "amd64", "77", "{Family}"},
        {"a32", "{A32}", "Alpha 32", "x86", "77", "{Family}"},
        {"old32", "{Old32}", "Alpha 32 old", "x86", "76", "{Family}"},
        {"other", "{Other}", "Other", "x86", "77", "{Other}"},
        {"alien", "{Alien}", "Alien", "amd64", "77", "{Family}"},
    };
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(in_cDir.filePath("registry.json")));
    for (const Draft& cDraft : cDrafts) {
        KitModelFixture::KitDraft cKit;
        cKit.uuid = cDraft.uuid;
        cKit.name = cDraft.name;
        cKit.target = cDraft.target;
        if (QByteArray(cDraft.folder) == "alien")
            cKit.compatibility = "{99999999-0000-4000-8000-000000000001}";
        Maker::Identity cIdentity = KitModelFixture::identity(cKit);
        cIdentity.build = cDraft.build;
        cIdentity.devkit = cDraft.devkit;
        const std::string cFolder = in_cDir.filePath(cDraft.folder).toStdString();
        QVERIFY(Maker::writeKit(cFolder, Maker::simpleKit(cIdentity)));
        QCOMPARE(dk_add_kit(cFolder.c_str()), int(DK_OK));
    }
    using Morvanth::Config::Configurations;
    QCOMPARE(Configurations::instance()->configure("db.xml", KitModelFixture::kCompatibility, true), int(DK_OK));
    QCOMPARE(Configurations::instance()->kits(false).size(), std::size_t(4));
}

inline void uninstall()
{
    Morvanth::Config::Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

} // namespace InstalledKits
