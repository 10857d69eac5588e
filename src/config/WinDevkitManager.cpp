/*
 * Keeps one registry entry per kit and reads the entries back as pairs of name and folder.
 * Registering and unregistering both read the kit in the folder first, since its identity names
 * the entry and its target chooses the view. Reading goes through readSdkKey, which tells a
 * missing key from an unreadable store, while writing opens the key with creation. A watch joins
 * two registry watches with a snapshot of the installed folders; the map of watches is guarded by
 * m_cWatchMutex.
 */
#include "config/WinDevkitManager.h"

#include "config/ElementText.h"
#include "config/KitDescription.h"
#include "config/RootsScope.h"
#include "config/XMLdocument.h"

#include "platform/FileVersion.h"
#include "platform/NativePath.h"
#include "platform/RegistryWatch.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>

#include <cstdio>
#include <cstring>

using Platform::Registry;
using Platform::RegistryKey;

namespace Morvanth::Config {

namespace {

const QString g_cSoftware = QStringLiteral("SOFTWARE");
const QString g_cSdk = QStringLiteral("Tarnwick\\SDK");
const QString g_cInstallDir = QStringLiteral("InstallDir");
const QString g_cPlatform = QStringLiteral("Platform");
const char g_pScheme[] = "kitres://";
const int g_nMaxListedName = 127;
const int g_nMaxText = 260;

struct Library
{
    const char* relativePath;
    const char* pathName;
    const char* versionName;
};

// The win32 library is written under two pairs of names, the plain one and the one with 32. The
// relative path also ends the URI by which writeDllVersion looks up the declared version, so its
// spelling must match the name in the kit.
const Library g_cLibraries[] = {
    {"tools\\dorvex_dev\\win32\\dorvex.dll", "DorvexRelPath", "DorvexVersion"},
    {"tools\\dorvex_dev\\win32\\dorvex.dll", "Dorvex32RelPath", "Dorvex32Version"},
    {"tools\\dorvex_dev\\win64\\dorvex.dll", "Dorvex64RelPath", "Dorvex64Version"},
};

// The entry's name: the kit's identity without its scheme.
QString entryName(const DK_INFO& in_cInfo)
{
    const char* uri = in_cInfo.uri;
    if (std::strncmp(uri, g_pScheme, sizeof g_pScheme - 1) == 0)
        uri += sizeof g_pScheme - 1;
    return QString::fromUtf8(uri);
}

QString toBackslashes(const std::string& in_cPath)
{
    return QString::fromStdString(in_cPath).replace(QLatin1Char('/'), QLatin1Char('\\'));
}

} // namespace

WinDevkitManager::WinDevkitManager() = default;

// Defaulted here and not in the header, which only declares RegistryWatch: destroying the
// unique_ptrs in m_cWatches needs the complete type.
WinDevkitManager::~WinDevkitManager() = default;

WinDevkitManager& WinDevkitManager::instance()
{
    // The static pointer is initialised once even when several threads come here first. As the
    // object is not deleted, it can still be used while other statics are destroyed at exit.
    static WinDevkitManager* s_pManager = new WinDevkitManager;
    return *s_pManager;
}

RegistryKey WinDevkitManager::openViewKey(Registry::Root in_nRoot, const QString& in_cSubKey, bool in_b32BitView,
                                          bool in_bCreate)
{
    // The key is created when missing: "SOFTWARE" always exists under the roots on Windows, a fresh store
    // may not have it yet.
    if (!Platform::isNative64Bit() && !in_b32BitView) {
        std::fputs("Unable to create a 64bit key as running on 32bit Windows", stdout);
        return RegistryKey();
    }
    const Registry::View view = in_b32BitView ? Registry::View32 : Registry::View64;
    return in_bCreate ? RegistryKey::create(in_nRoot, view, in_cSubKey) : RegistryKey::open(in_nRoot, view, in_cSubKey);
}

// in_bCreate holds for both levels, so opening for reading adds neither "SOFTWARE" nor the SDK key
// to the store.
RegistryKey WinDevkitManager::openSdkKey(bool in_b32BitView, bool in_bCreate)
{
    const RegistryKey software = openViewKey(Registry::CurrentUser, g_cSoftware, in_b32BitView, in_bCreate);
    if (!software.isOpen())
        return RegistryKey();
    return in_bCreate ? software.createSubKey(g_cSdk) : software.openSubKey(g_cSdk);
}

RegistryKey WinDevkitManager::readSdkKey(bool in_b32BitView, bool& out_bReadable)
{
    const RegistryKey sdk = openSdkKey(in_b32BitView, false);
    const Registry::StoreStatus status = Registry::storeStatus(Registry::storeFile());
    // A store that does not exist yet counts as readable, so callers see no kits instead of an
    // error. A key that did not open with any other status than these two is reported as a
    // failure.
    out_bReadable = sdk.isOpen() || status == Registry::StoreOk || status == Registry::StoreMissing;
    return sdk;
}

QString WinDevkitManager::readString(const RegistryKey& in_cKey, const QString& in_cName)
{
    bool ok = false;
    const QString text = in_cKey.readString(in_cName, &ok);
    return ok && text.size() <= g_nMaxText ? text : QString();
}

// Works on values that came with the sub-key list, so the entry need not be opened. A number
// counts as missing.
QString WinDevkitManager::valueText(const QVector<RegistryKey::Value>& in_cValues, const QString& in_cName)
{
    const RegistryKey::Value* value = RegistryKey::findValue(in_cValues, in_cName);
    return value && !value->isNumber && value->text.size() <= g_nMaxText ? value->text : QString();
}

bool WinDevkitManager::writeString(const RegistryKey& in_cKey, const QString& in_cName, const QString& in_cText)
{
    return in_cKey.writeString(in_cName, in_cText);
}

bool WinDevkitManager::folderExists(const QString& in_cPath)
{
    return !in_cPath.isEmpty() && QFileInfo::exists(in_cPath);
}

bool WinDevkitManager::writeDllVersion(const RegistryKey& in_cKey, XMLdocument* in_pKit, const QString& in_cFolder,
                                       const QString& in_cRelativePath, const QString& in_cPathName,
                                       const QString& in_cVersionName)
{
    // Written before the version is looked for, so a library without a version still gets its path
    // recorded.
    writeString(in_cKey, in_cPathName, in_cRelativePath);
    const std::string uri = "kit://id/file_versions/" + in_cRelativePath.toStdString();
    const tinyxml2::XMLElement* declared = in_pKit->root() ? resolveUri(in_pKit->root(), uri) : nullptr;
    const QString library = Platform::nativePath(in_cFolder + QLatin1Char('\\') + in_cRelativePath);
    const QString version = Platform::libraryFileVersion(library, QString::fromStdString(elementText(declared)));
    return !version.isEmpty() && writeString(in_cKey, in_cVersionName, version);
}

// Appends to io_cPairs without clearing it, which installedFolders relies on to join both views.
// False means that the store or its entries could not be read; a missing SDK key in a readable
// store is an empty list.
bool WinDevkitManager::listInstalled(bool in_b32BitView, PairList& io_cPairs)
{
    bool readable = false;
    const RegistryKey sdk = readSdkKey(in_b32BitView, readable);
    if (!sdk.isOpen())
        return readable;
    bool ok = false;
    const QVector<RegistryKey::SubKey> entries = sdk.subKeys(&ok);
    if (!ok)
        return false;
    // A part of what writeEntry stores: "ext_win_32" contains "win_32". An entry without a
    // "Platform" text matches neither view.
    const QString platform = in_b32BitView ? QStringLiteral("win_32") : QStringLiteral("win_64");
    for (const RegistryKey::SubKey& entry : entries) {
        // Longer names are not listed (Windows could not even enumerate them with the listing's buffer).
        if (entry.name.size() > g_nMaxListedName || !valueText(entry.values, g_cPlatform).contains(platform))
            continue;
        // An entry whose folder is gone is left out of the list but stays in the registry until
        // prune removes it.
        const QString folder = Platform::nativePath(valueText(entry.values, g_cInstallDir));
        if (folderExists(folder))
            io_cPairs.emplace_back(entry.name.toStdString(), folder.toStdString());
    }
    return true;
}

bool WinDevkitManager::readKit(const std::string& in_cFolder, std::unique_ptr<XMLdocument>& out_pKit,
                               DK_INFO& out_cInfo)
{
    const RootsScope roots(*this, nullptr);
    LockList locks;
    // loadKit hands over the document, and out_pKit owns it from here on. The caller keeps it
    // because writeDllVersion reads the declared versions from it.
    out_pKit.reset(loadKit(*this, locks, in_cFolder));
    return out_pKit && getInfo(out_pKit.get(), true, &out_cInfo) == DK_OK && !entryName(out_cInfo).isEmpty();
}

bool WinDevkitManager::writeEntry(const RegistryKey& in_cKey, XMLdocument* in_pKit, const std::string& in_cFolder,
                                  const DK_INFO& in_cInfo, bool in_b32BitView)
{
    const QString size = in_b32BitView ? QStringLiteral("32") : QStringLiteral("64");
    // The major number is the top byte of the version and the minor number the byte below it; the
    // third part is the build. With version 0x02010000 and build 7 the text is "2.1.7".
    const QString version = QStringLiteral("%1.%2.%3")
                                .arg(in_cInfo.version >> 24)
                                .arg((in_cInfo.version >> 16) & 0xFF)
                                .arg(in_cInfo.build);
    const std::pair<const char*, QString> values[] = {
        {"BuildNum", QString::number(in_cInfo.build)},
        {"BuildType", QStringLiteral("Release")},
        {"InstallDir", toBackslashes(in_cFolder)},
        {"Name", QString::fromUtf8(in_cInfo.name)},
        {"Platform", QStringLiteral("ext_win_") + size},
        {"Size", size},
        {"Version", version},
    };
    // The first value that cannot be written ends the method, and the libraries are then not
    // tried.
    for (const auto& value : values) {
        if (!writeString(in_cKey, QString::fromLatin1(value.first), value.second))
            return false;
    }
    const QString folder = QString::fromStdString(in_cFolder);
    // The results are ignored on purpose of the return value: a kit that lacks one of these
    // libraries still counts as registered.
    for (const Library& library : g_cLibraries)
        writeDllVersion(in_cKey, in_pKit, folder, QString::fromLatin1(library.relativePath),
                        QString::fromLatin1(library.pathName), QString::fromLatin1(library.versionName));
    return true;
}

bool WinDevkitManager::registerKit(const std::string& in_cFolder)
{
    std::unique_ptr<XMLdocument> kit;
    DK_INFO info;
    if (!readKit(in_cFolder, kit, info))
        return false;
    // unregisterKit makes the same choice of view. The two must agree, or an entry would be looked
    // for in a view where it was not written.
    const bool view32 = std::strcmp(info.target, "x86") == 0;
    const RegistryKey sdk = openSdkKey(view32);
    const RegistryKey entry = sdk.isOpen() ? sdk.createSubKey(entryName(info)) : RegistryKey();
    return entry.isOpen() && writeEntry(entry, kit.get(), in_cFolder, info, view32);
}

// Needs the kit to be still readable in its folder, since the entry's name comes from it. Entries
// whose folder is gone are left to prune.
bool WinDevkitManager::unregisterKit(const std::string& in_cFolder)
{
    std::unique_ptr<XMLdocument> kit;
    DK_INFO info;
    if (!readKit(in_cFolder, kit, info))
        return false;
    const RegistryKey sdk = openSdkKey(std::strcmp(info.target, "x86") == 0);
    return sdk.isOpen() && sdk.deleteSubKey(entryName(info));
}

bool WinDevkitManager::prune()
{
    bool pruned = true;
    for (bool view32 : {false, true}) {
        bool readable = false;
        const RegistryKey sdk = readSdkKey(view32, readable);
        if (!sdk.isOpen()) {
            // No SDK key in a readable store means there is nothing to remove, which is a success;
            // the other view is handled in either case.
            pruned = pruned && readable;
            continue;
        }
        bool ok = false;
        // The names are collected before the first deletion, so deleting does not disturb the
        // enumeration.
        const QStringList names = sdk.subKeyNames(&ok);
        pruned = pruned && ok;
        for (const QString& name : names) {
            const RegistryKey entry = sdk.openSubKey(name);
            // deleteSubKey stands before the && so that it runs even after an earlier failure; the
            // other way round the first failure would stop all further removals.
            if (entry.isOpen() && !folderExists(Platform::nativePath(readString(entry, g_cInstallDir))))
                pruned = sdk.deleteSubKey(name) && pruned;
        }
    }
    return pruned;
}

WinDevkitManager::PairList WinDevkitManager::installedFolders()
{
    // The views are read in a fixed order because hasChanged compares whole lists. A view that
    // cannot be read adds no pairs.
    PairList folders;
    listInstalled(true, folders);
    listInstalled(false, folders);
    return folders;
}

std::intptr_t WinDevkitManager::watch()
{
    // Opened with creation, so that there is a key to watch even before the first kit is
    // registered.
    const RegistryKey sdk = openSdkKey(false);
    KitWatch watch{std::make_unique<Platform::RegistryWatch>(), std::make_unique<Platform::RegistryWatch>(), {}};
    if (!sdk.isOpen() || !watch.names->arm(sdk) || !watch.values->arm(sdk, true))
        return -1;
    // Read after arming: a change made in between is signalled later instead of being lost. The
    // lock is taken only for the map, once the registry work is done.
    watch.folders = installedFolders();
    const std::lock_guard<std::mutex> lock(m_cWatchMutex);
    // Handles count up from 1 and are not used again after unwatch, so a stale one finds no watch;
    // -1 stands for failure.
    const std::intptr_t handle = ++m_nLastWatch;
    m_cWatches.emplace(handle, std::move(watch));
    return handle;
}

// A kit registered again from another folder changes only its entry's values.
bool WinDevkitManager::hasChanged(std::intptr_t in_nHandle)
{
    // Held while the registry is read below, so unwatch cannot destroy the watch in use.
    // installedFolders must not take this mutex, which is not recursive.
    const std::lock_guard<std::mutex> lock(m_cWatchMutex);
    const auto it = m_cWatches.find(in_nHandle);
    if (it == m_cWatches.end())
        return false;
    KitWatch& watch = it->second;
    if (watch.names->hasChanged()) {
        // Both are armed again, because a new entry brings new values too and would otherwise be
        // reported a second time by the values watch. The folders are read afterwards, as in
        // watch.
        watch.names->rearm();
        watch.values->rearm();
        watch.folders = installedFolders();
        return true;
    }
    if (!watch.values->hasChanged())
        return false;
    watch.values->rearm();
    PairList folders = installedFolders();
    // Registering a kit again from the same folder rewrites its values but leaves this list equal,
    // so it is not reported.
    if (folders == watch.folders)
        return false;
    watch.folders = std::move(folders);
    return true;
}

// Erasing the entry destroys both of its registry watches. An unknown handle, or one given up
// before, returns false.
bool WinDevkitManager::unwatch(std::intptr_t in_nHandle)
{
    const std::lock_guard<std::mutex> lock(m_cWatchMutex);
    return m_cWatches.erase(in_nHandle) != 0;
}

} // namespace Morvanth::Config
