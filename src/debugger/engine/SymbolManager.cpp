/*
 * Manages the symbol files of a device's cores: it adds them to the core-debug library, builds a
 * tree of source paths from the library's compile folders and units, and stores the list per
 * device in the settings. A record from newRecord() gets its handle, tree and signature state in
 * addSymbolFileToDevice(), and unloadSymbolFiles() takes them back while keeping the record.
 * Changes to the list set m_bChangePending, which the next notifySymbolsChanged() turns into
 * signals. Unit handles in a record's maps come from lists the library allocated, so
 * freeUnitLists() releases lists and maps together.
 */
#include "debugger/engine/SymbolManager.h"

#include "common/AtomicFile.h"
#include "common/StringFunctions.h"
#include "common/UserSettings.h"
#include "config/Configurations.h"
#include "debugger/engine/SourcePathFiles.h"
#include "debugger/engine/SourceTreeIndex.h"
#include "platform/NativePath.h"
#include "platform/Volume.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>

#include <algorithm>
#include <cstring>

namespace Morvanth::Debugger {

namespace {

// Stands for the kit folder in a ".map" file, so that the stored path doesn't depend on where the
// kit lies. writeMapFile() puts it in and readMapFile() resolves it.
const char c_pSdkPrefix[] = "sdk://";

// "  7", " 42", "999", "1000".
std::string threeWide(size_t in_nNumber)
{
    // A blank sorts before a digit, so up to 999 the padded numbers have the same order as text
    // that they have as numbers, and the tree's keys stay in the library's order.
    std::string cText = std::to_string(in_nNumber);
    return cText.size() < 3 ? std::string(3 - cText.size(), ' ') + cText : cText;
}

bool contains(const std::vector<std::string>& in_cList, const std::string& in_cText)
{
    return std::find(in_cList.begin(), in_cList.end(), in_cText) != in_cList.end();
}

// The display name cut before its last " #".
std::string baseName(const std::string& in_cName)
{
    // "app #2" gives "app"; a name without the mark comes back whole.
    const size_t nMark = in_cName.rfind(" #");
    return in_cName.size() < 2 || nMark == std::string::npos ? in_cName : in_cName.substr(0, nMark);
}

// The path below in_cNew of a path below the folder in_cOld; empty for a path elsewhere.
std::string movedPath(const std::string& in_cPath, const std::string& in_cOld, const std::string& in_cNew)
{
    const QString cPath = QDir::cleanPath(QString::fromStdString(in_cPath));
    const QString cOld = QDir::cleanPath(QString::fromStdString(in_cOld));
    // The slash after the old folder keeps a sibling out: "/a/lib2/x.elf" is not below "/a/lib".
    // The folder itself doesn't count as below either.
    if (in_cOld.empty() || in_cNew.empty() || !cPath.startsWith(cOld + QLatin1Char('/')))
        return std::string();
    // With "/old" moved to "/new/dir", the path "/old/x/a.elf" keeps its part from position 4,
    // "/x/a.elf", and becomes "/new/dir/x/a.elf".
    return (QDir::cleanPath(QString::fromStdString(in_cNew)) + cPath.mid(cOld.size())).toStdString();
}

// A key "[prefix/]devices/device.N/symbols/i/filename", a file of a stored list, or the folder last browsed.
bool isStoredSymbolPath(const std::string& in_cKey)
{
    const QStringList cParts = QString::fromStdString(in_cKey).split(QLatin1Char('/'));
    // Parts are counted from the end, so a prefix doesn't matter. In
    // "p/devices/device.3/symbols/0/filename" n is 6: part 5 is "filename", part 4 the item
    // number, part 3 "symbols", part 2 "device.3" and part 1 "devices".
    const int n = cParts.size();
    if (n >= 2 && cParts[n - 1] == QLatin1String("lastBrowse") && cParts[n - 2] == QLatin1String("symbols"))
        return true;
    if (n < 5 || cParts[n - 1] != QLatin1String("filename") || cParts[n - 3] != QLatin1String("symbols") ||
        !cParts[n - 4].startsWith(QLatin1String("device.")) || cParts[n - 5] != QLatin1String("devices"))
        return false;
    bool bNumber = false;
    cParts[n - 2].toUInt(&bNumber);
    return bNumber;
}

// The folder that copies of symbol files from remote volumes go to: the user's own, owner-only.
QString shadowFolder()
{
    const QString cBase = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cBase.isEmpty())
        return QString();
    const QString cFolder = cBase + QStringLiteral("/Zelk/symbols");
    if (!QDir().mkpath(cFolder))
        return QString();
    // Set on each call, so a folder that existed already gets these permissions too.
    QFile::setPermissions(cFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return cFolder;
}

} // namespace

SymbolManager::SymbolManager(CoreServices* in_pServices) : m_pServices(in_pServices)
{
}

SymbolManager::~SymbolManager()
{
    // The unit lists go back to the library while their cores are still attached.
    for (SymbolFile& cRecord : m_cSymbolFiles) {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        // The count is tested first, which spares the core lookup for a record that holds no
        // lists.
        if (cRecord.compileDirs.count != 0 && m_pServices->getCoreDebug(cRecord.core, &pApi, &pHandle))
            freeUnitLists(cRecord, pApi);
    }
}

// Gives the path the library is to read: the ELF itself on a local volume, else a place in the
// shadow folder. An empty result means there is no folder for copies, and updateShadowCopy() then
// fails for the record.
QString SymbolManager::shadowPathOf(const std::string& in_cElfPath)
{
    const QString cElf = QString::fromStdString(in_cElfPath);
    if (!Platform::isOnRemoteVolume(QFileInfo(cElf).absoluteFilePath()))
        return cElf;
    const QString cFolder = shadowFolder();
    if (cFolder.isEmpty())
        return QString();
    // The hash of the absolute path gives each source folder its own subfolder, so two remote
    // files that are both called "app.elf" don't overwrite each other's copy. The same file gets
    // the same place in a later session, which lets its copy be reused.
    const QByteArray cHash = QCryptographicHash::hash(QFileInfo(cElf).absoluteFilePath().toUtf8(),
                                                      QCryptographicHash::Sha1).toHex().left(16);
    return cFolder + QLatin1Char('/') + QString::fromLatin1(cHash) + QLatin1Char('/') + QFileInfo(cElf).fileName();
}

SymbolFile SymbolManager::newRecord(const std::string& in_cCore, const std::string& in_cElfPath) const
{
    SymbolFile cRecord;
    const std::string cFileName = QFileInfo(QString::fromStdString(in_cElfPath)).fileName().toStdString();
    // "app.debug.elf" becomes "app"; a name without a dot is kept whole, as find() then gives
    // npos. The number for a repeated name is added later by renumber().
    cRecord.name = cFileName.substr(0, cFileName.find('.'));
    cRecord.core = in_cCore;
    cRecord.elfPath = in_cElfPath;
    cRecord.shadowPath = shadowPathOf(in_cElfPath);
    // Read from beside the ELF, not beside its shadow copy. Without such a file the list is simply
    // empty.
    SourcePathFiles::readLines(in_cElfPath + ".exclude", cRecord.hiddenPaths, SourcePathFiles::SkipEmptyLines);
    return cRecord;
}

// Adds a file once per core; the same ELF may be listed for several cores. A duplicate returns
// false and leaves out_pIndex alone. A file that can't be loaded now, for example without a
// connection, also returns false but stays listed, so that loadSymbolFiles() can try it later.
bool SymbolManager::addSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath, size_t* out_pIndex)
{
    for (const SymbolFile& cRecord : m_cSymbolFiles)
        if (cRecord.core == in_cCore && cRecord.elfPath == in_cElfPath)
            return false;
    SymbolFile cRecord = newRecord(in_cCore, in_cElfPath);
    const bool bLoaded = addSymbolFileToDevice(cRecord);
    if (out_pIndex)
        *out_pIndex = m_cSymbolFiles.size();
    // This may move the records in memory, so pointers from symbolFile() or findSymbolFile() don't
    // outlive it.
    m_cSymbolFiles.push_back(std::move(cRecord));
    // The tree was built under the plain name, so renumbering may have to rewrite its keys.
    renumber();
    // Nothing is announced here: the caller can add several files and then call
    // notifySymbolsChanged() once.
    m_bChangePending = true;
    markDevicesChanged();
    return bLoaded;
}

bool SymbolManager::updateShadowCopy(const SymbolFile& in_cRecord)
{
    const QString cElf = QString::fromStdString(in_cRecord.elfPath);
    const QFileInfo cSource(cElf), cShadow(in_cRecord.shadowPath);
    // Equal size and equal modification time to the millisecond count as the same content, which
    // spares reading a remote file again. A link in place of the copy doesn't count.
    const bool bSame = cShadow.exists() && !cShadow.isSymLink() && cShadow.size() == cSource.size() &&
                       cShadow.lastModified().toMSecsSinceEpoch() == cSource.lastModified().toMSecsSinceEpoch();
    if (bSame)
        return true;
    bool bCopied = false;
    QFile cInput(cElf);
    if (!in_cRecord.shadowPath.isEmpty() && QDir().mkpath(cShadow.absolutePath()) && cInput.open(QIODevice::ReadOnly)) {
        Common::AtomicFile cOutput(in_cRecord.shadowPath);
        bCopied = cOutput.open() && cOutput.write(cInput.readAll()) && cOutput.commit();
    }
    // The copy takes over the source's modification time, since the next call compares the two;
    // with its own time it would be copied again at each load. This comes after the commit, which
    // puts the new file in place. A time that can't be set makes the whole copy count as failed.
    if (bCopied) {
        QFile cCopy(in_cRecord.shadowPath);
        bCopied = cCopy.open(QIODevice::ReadWrite) &&
                  cCopy.setFileTime(cSource.lastModified(), QFileDevice::FileModificationTime);
    }
    m_pServices->reportSystemInfo(tr("%1 file '%2' to '%3' for use as a shadow file")
                                      .arg(bCopied ? tr("Copied") : tr("Failed to copy"), cElf, in_cRecord.shadowPath)
                                      .toStdString());
    return bCopied;
}

// Brings a record to the loaded state in order: library handle, source tree, signature. It may be
// repeated after a failure, as finished steps are skipped. Without a connection it only remembers
// the ELF's folder, because getFileList() then returns false.
bool SymbolManager::addSymbolFileToDevice(SymbolFile& io_cRecord)
{
    if (io_cRecord.loaded)
        return true;
    if (m_pServices->isDeviceConnected()) {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (!m_pServices->getCoreDebug(io_cRecord.core, &pApi, &pHandle))
            return false;
        // A handle can be left from an earlier attempt whose tree failed; the file isn't added to
        // the library a second time.
        if (io_cRecord.symbolHandle == 0) {
            // Different paths mean that the library reads a copy, which has to be current before
            // the library opens it.
            if (io_cRecord.shadowPath != QString::fromStdString(io_cRecord.elfPath) && !updateShadowCopy(io_cRecord))
                return false;
            const int nResult = pApi->cd_add_symbol_file(io_cRecord.shadowPath.toUtf8().constData(), pHandle,
                                                         &io_cRecord.symbolHandle);
            if (nResult != 0) {
                io_cRecord.status = processSystemError(pApi, "SymbolManager::addSymbolFileToDevice() - cd_add_symbol_file()");
                // Zero marks the file as not added, so a later attempt adds it again and no
                // removal is tried with a stale handle.
                io_cRecord.symbolHandle = 0;
                return false;
            }
        }
    }
    m_cLastSymbolPath = QFileInfo(QString::fromStdString(io_cRecord.elfPath)).absolutePath();
    // The ELF's own folder is where the search for moved sources starts.
    const bool bBuilt = getFileList(io_cRecord, QStringList{m_cLastSymbolPath});
    // The result only shows in the record's status: a file with a wrong signature still counts as
    // loaded.
    if (bBuilt)
        checkSignature(io_cRecord);
    io_cRecord.loaded = bBuilt;
    return bBuilt;
}

std::string SymbolManager::processSystemError(CORE_DEBUG* in_pApi, const std::string& in_cContext)
{
    // The services fill this in from the library's last error, so the call has to follow the
    // failed one directly.
    std::string cText;
    m_pServices->reportError(in_pApi, in_cContext, &cText);
    return cText;
}

// Compares the signature in the file with the one the device reports and sets the record's status
// from it. When the core or the signature list can't be had, it returns false and leaves the
// status as it was.
bool SymbolManager::checkSignature(SymbolFile& io_cRecord)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices->getCoreDebug(io_cRecord.core, &pApi, &pHandle))
        return false;
    Device::SessionSignatures cList{0, nullptr};
    if (pApi->cd_get_session_signatures(pHandle, &cList) != 0)
        return false;
    // Stays true when no entry can be compared, so a device that reports no signature leaves the
    // file "Active".
    bool bResult = true;
    for (uint32_t n = 0; n < cList.count; ++n) {
        const Device::SessionSignature& cEntry = cList.entries[n];
        if (cEntry.symbolHandle != io_cRecord.symbolHandle || !cEntry.fileSignature || !cEntry.deviceSignature)
            continue;
        // An empty text or "0" is taken as no signature from the device, not as a mismatch.
        if (!*cEntry.deviceSignature || std::strcmp(cEntry.deviceSignature, "0") == 0)
            continue;
        bResult = std::strcmp(cEntry.deviceSignature, cEntry.fileSignature) == 0;
        // The first comparable entry of this file decides.
        break;
    }
    // Freed after the comparison, because the compared texts are reached through the list.
    pApi->cd_free_session_signatures(&cList);
    io_cRecord.status = bResult ? "Active" : "Bad Signature";
    io_cRecord.statusOk = bResult;
    return bResult;
}

// An empty core name means all cores. Files already loaded are passed over, and a signal follows
// only when at least one file was newly loaded.
bool SymbolManager::loadSymbolFiles(const std::string& in_cCore)
{
    bool bAny = false;
    // The load stands left of the "||", so it runs for each file even after one has succeeded.
    for (SymbolFile& cRecord : m_cSymbolFiles)
        if (!cRecord.loaded && (in_cCore.empty() || cRecord.core == in_cCore))
            bAny = addSymbolFileToDevice(cRecord) || bAny;
    if (!bAny)
        return false;
    m_bChangePending = true;
    return notifySymbolsChanged(QString::fromStdString(in_cCore), false);
}

// Takes the files of one core, or of all for an empty name, off the device but keeps their
// records, so loadSymbolFiles() can bring them back.
bool SymbolManager::unloadSymbolFiles(const std::string& in_cCore)
{
    bool bAny = false;
    for (SymbolFile& cRecord : m_cSymbolFiles) {
        if (!cRecord.loaded || !(in_cCore.empty() || cRecord.core == in_cCore))
            continue;
        // Has to run before the handle is set to 0, since it does nothing for a record without
        // one.
        removeSymbolFileFromDevice(cRecord);
        cRecord.symbolHandle = 0;
        cRecord.loaded = false;
        cRecord.status = "Inactive";
        cRecord.fileTree.clear();
        // The remap table can go because loading reads it again from the ".map" file.
        cRecord.remapTable.clear();
        bAny = true;
    }
    if (!bAny)
        return false;
    m_bChangePending = true;
    return notifySymbolsChanged(QString::fromStdString(in_cCore), false);
}

// Frees the record's lists and removes the file from the library. The handle and the loaded flag
// stay set: the caller resets them, or drops or replaces the record.
bool SymbolManager::removeSymbolFileFromDevice(SymbolFile& io_cRecord)
{
    if (io_cRecord.symbolHandle == 0)
        return false;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices->getCoreDebug(io_cRecord.core, &pApi, &pHandle)) {
        io_cRecord.status = "Core Error";
        return false;
    }
    // The lists were obtained through this symbol file, so they are given back while its handle is
    // still valid.
    freeUnitLists(io_cRecord, pApi);
    const int nResult = pApi->cd_remove_symbol_file(io_cRecord.symbolHandle);
    if (nResult != 0)
        io_cRecord.status = processSystemError(pApi, "SymbolManager::removeSymbolFileFromDevice() - cd_remove_symbol_file()");
    // Runs after a failed removal too.
    m_pServices->unwindCallStack(io_cRecord.core, 0);
    return nResult == 0;
}

void SymbolManager::removeSymbolFileFromDevice()
{
    for (SymbolFile& cRecord : m_cSymbolFiles)
        if (cRecord.symbolHandle != 0)
            removeSymbolFileFromDevice(cRecord);
}

bool SymbolManager::removeSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath)
{
    std::vector<size_t> cMatches;
    for (size_t n = 0; n < m_cSymbolFiles.size(); ++n)
        if (m_cSymbolFiles[n].elfPath == in_cElfPath && m_cSymbolFiles[n].core == in_cCore)
            cMatches.push_back(n);
    if (cMatches.empty())
        return false;
    if (cMatches.size() == 1)
        removeSymbolFileFromDevice(m_cSymbolFiles[cMatches.front()]);
    m_cSymbolFiles.erase(m_cSymbolFiles.begin() + long(cMatches.front()));
    // Of "app #1" and "app #2" the one that remains becomes plain "app" again, tree keys included.
    renumber();
    m_bChangePending = true;
    markDevicesChanged();
    return true;
}

SymbolFile* SymbolManager::findSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath)
{
    for (SymbolFile& cRecord : m_cSymbolFiles)
        if (cRecord.core == in_cCore && cRecord.elfPath == in_cElfPath)
            return &cRecord;
    return nullptr;
}

// Loads the file into a fresh record first and swaps it in only on success, so a failed reread
// leaves the old record in use. Without a connection the fresh record replaces the old one
// unloaded.
bool SymbolManager::rereadSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath)
{
    if (!findSymbolFile(in_cCore, in_cElfPath))
        return false;
    SymbolFile cNew = newRecord(in_cCore, in_cElfPath);
    if (m_pServices->isDeviceConnected() && !addSymbolFileToDevice(cNew)) {
        // The library had accepted the file before the tree failed, so this second handle is given
        // back.
        if (cNew.symbolHandle != 0)
            removeSymbolFileFromDevice(cNew);
        return false;
    }
    // Looked up again: loading reports through the services, whose handlers may change the list.
    SymbolFile* pOld = findSymbolFile(in_cCore, in_cElfPath);
    if (!pOld) {
        // The old record vanished during the load; the new one is added as if it were new.
        m_cSymbolFiles.push_back(std::move(cNew));
    } else {
        if (pOld->symbolHandle != 0)
            removeSymbolFileFromDevice(*pOld);
        *pOld = std::move(cNew);
    }
    renumber();
    m_bChangePending = true;
    markDevicesChanged();
    return true;
}

// Makes the list match the wanted pairs of core and ELF as far as it can by dropping records. The
// result is the wanted pairs that have no record yet, for the caller to add.
ELFlist SymbolManager::setCores(const ELFlist& in_cWanted)
{
    ELFlist cResult = in_cWanted;
    for (size_t n = 0; n < m_cSymbolFiles.size();) {
        SymbolFile& cRecord = m_cSymbolFiles[n];
        const int nWanted = cResult.indexOf(ELF{cRecord.core, cRecord.elfPath});
        if (nWanted >= 0) {
            // Struck off because it is there already; what is left at the end is missing.
            cResult.removeAt(nWanted);
            // Does nothing for a loaded file and gives one that failed before another try.
            addSymbolFileToDevice(cRecord);
            ++n;
            continue;
        }
        // A dropped record leaves the device first.
        if (cRecord.symbolHandle != 0)
            removeSymbolFileFromDevice(cRecord);
        // The next record moves into slot n, so n doesn't advance here.
        m_cSymbolFiles.erase(m_cSymbolFiles.begin() + long(n));
        renumber();
        markDevicesChanged();
    }
    return cResult;
}

bool SymbolManager::hasSymbolFiles(const std::string& in_cCore, bool in_bLoaded) const
{
    // in_bLoaded is the state looked for: false asks whether the core has a file that isn't
    // loaded.
    return std::any_of(m_cSymbolFiles.begin(), m_cSymbolFiles.end(), [&](const SymbolFile& in_cRecord) {
        return in_cRecord.core == in_cCore && in_cRecord.loaded == in_bLoaded;
    });
}

size_t SymbolManager::symbolFileCount() const
{
    return m_cSymbolFiles.size();
}

SymbolFile* SymbolManager::symbolFile(size_t in_nIndex)
{
    // The pointer goes into the vector and holds only until the list changes.
    return in_nIndex < m_cSymbolFiles.size() ? &m_cSymbolFiles[in_nIndex] : nullptr;
}

SymbolFile* SymbolManager::symbolFileByHandle(uint64_t in_nHandle)
{
    // Searched from the end, so the record added last wins if two share a handle. Handle 0 finds
    // the last record that isn't in the library.
    for (auto it = m_cSymbolFiles.rbegin(); it != m_cSymbolFiles.rend(); ++it)
        if (it->symbolHandle == in_nHandle)
            return &*it;
    return nullptr;
}

std::map<std::string, bool> SymbolManager::coresWithSymbolFiles() const
{
    std::map<std::string, bool> cCores;
    for (const SymbolFile& cRecord : m_cSymbolFiles)
        cCores[cRecord.core] = true;
    return cCores;
}

uint32_t SymbolManager::symbolFilesHash() const
{
    uint32_t nHash = 0;
    // XOR makes the result independent of the list's order, and the fixed seed 0 keeps Qt's
    // per-process hash seed out of it. An empty list gives 0.
    for (const SymbolFile& cRecord : m_cSymbolFiles)
        nHash ^= qHash(QString::fromStdString(cRecord.elfPath), 0);
    return nHash;
}

QString& SymbolManager::lastSymbolPath()
{
    return m_cLastSymbolPath;
}

bool SymbolManager::notifySymbolsChanged(const QString& in_cCore, bool in_bShow)
{
    return notifySymbolsChanged(QStringList{in_cCore}, in_bShow);
}

// Sends one signal per core name, but only if something changed since the last time; the result
// tells whether signals went out. An empty name, as loadSymbolFiles() may pass it, stands for all
// cores.
bool SymbolManager::notifySymbolsChanged(const QStringList& in_cCores, bool in_bShow)
{
    if (!m_bChangePending)
        return false;
    // Cleared before the signals: a handler that calls this again without a further change gets
    // false, and a change that a handler makes stays pending.
    m_bChangePending = false;
    for (const QString& cCore : in_cCores)
        emit symbolsChanged(cCore, in_bShow);
    return true;
}

// The display name is part of the tree's keys, so a new name means new keys: "/app/COMPDIR.  1"
// becomes "/app #2/COMPDIR.  1". Values and unit handles stay the same.
void SymbolManager::renameSymbolFile(SymbolFile& io_cRecord, const std::string& in_cName)
{
    auto rekey = [&](auto& io_cMap) {
        std::remove_reference_t<decltype(io_cMap)> cRenamed;
        std::string cKey;
        for (const auto& cEntry : io_cMap) {
            cKey.assign(cEntry.first);
            // Only the first match is replaced, which is the name right after the leading slash.
            // An empty name would match at position 0 and is left out.
            const size_t nAt = io_cRecord.name.empty() ? std::string::npos : cKey.find(io_cRecord.name);
            if (nAt != std::string::npos)
                cKey.replace(nAt, io_cRecord.name.size(), in_cName);
            // If two old keys become equal, the first in key order keeps its entry.
            if (!cRenamed.count(cKey))
                cRenamed.insert_or_assign(cKey, cEntry.second);
        }
        io_cMap = std::move(cRenamed);
    };
    // These two maps have tree keys; pathUnits is keyed by physical path and needs no change.
    rekey(io_cRecord.fileTree);
    rekey(io_cRecord.keyUnits);
    // Set last, because rekey searches the keys for the old name.
    io_cRecord.name = in_cName;
}

// Numbers files that share a display name on one core. Old numbers are stripped first, so the
// result depends only on the current list and its order. Call it after each change to the list.
void SymbolManager::renumber()
{
    for (SymbolFile& cRecord : m_cSymbolFiles)
        if (baseName(cRecord.name) != cRecord.name)
            renameSymbolFile(cRecord, baseName(cRecord.name));
    for (size_t i = 0; i < m_cSymbolFiles.size(); ++i) {
        // The core is part of the comparison, so "app" on two cores stays unnumbered.
        const std::string cText = m_cSymbolFiles[i].core + ":" + m_cSymbolFiles[i].name;
        const std::string cName = m_cSymbolFiles[i].name;
        int nNumber = 1;
        // With three files "app" on one core, the pass for the first names the others "app #2" and
        // "app #3" and ends with nNumber 3, so the first becomes "app #1". Later passes find no
        // equal names, since the numbers now differ.
        for (size_t j = i + 1; j < m_cSymbolFiles.size(); ++j)
            if (m_cSymbolFiles[j].core + ":" + m_cSymbolFiles[j].name == cText)
                renameSymbolFile(m_cSymbolFiles[j], cName + tr(" #%1").arg(++nNumber).toStdString());
        if (nNumber > 1)
            renameSymbolFile(m_cSymbolFiles[i], cName + tr(" #%1").arg(1).toStdString());
    }
}

void SymbolManager::markDevicesChanged()
{
    // False means that a device's stored list equals the current one. A device without an entry
    // counts as changed, so the known ones are enough here.
    for (auto it = m_cDeviceChanged.begin(); it != m_cDeviceChanged.end(); ++it)
        it.value() = true;
}

// ---- The source tree

void SymbolManager::freeUnitLists(SymbolFile& io_cRecord, CORE_DEBUG* in_pApi)
{
    // No compile folders means that no lists are held, which makes a second call harmless.
    if (io_cRecord.compileDirs.count == 0)
        return;
    for (auto& cRoot : io_cRecord.unitLists)
        for (Device::HandleList& cList : cRoot.second)
            in_pApi->cd_free_compile_units(&cList);
    io_cRecord.unitLists.clear();
    // The unit lists were taken from the folder handles in this list, so it goes last.
    in_pApi->cd_free_compile_dir_list(&io_cRecord.compileDirs);
    io_cRecord.compileDirs = {0, nullptr};
    // Their handles went with the lists.
    io_cRecord.keyUnits.clear();
    io_cRecord.pathUnits.clear();
}

std::string SymbolManager::kitFolder() const
{
    const Config::Configurations::Kit* pKit = Config::Configurations::instance()->findKit(m_pServices->kitURI());
    // Empty when no kit has the services' URI.
    return pKit ? std::string(pKit->path) : std::string();
}

bool SymbolManager::readMapFile(SymbolFile& io_cRecord) const
{
    std::vector<std::string> cLines;
    // Without a ".map" file the record keeps the table it has, as clearing comes later.
    if (!SourcePathFiles::readLines(io_cRecord.shadowPath.toStdString() + ".map", cLines))
        return false;
    io_cRecord.remapTable.clear();
    const std::string cKit = kitFolder();
    for (const std::string& cLine : cLines) {
        // The line "/build/src,/home/src" maps the first path to the second. Only the first comma
        // divides, so the local path may contain more. A line without a comma maps the path to
        // itself.
        const size_t nComma = cLine.find(',');
        const std::string cFrom = cLine.substr(0, nComma);
        std::string cTo = nComma == std::string::npos ? cLine : cLine.substr(nComma + 1);
        if (cTo.compare(0, std::strlen(c_pSdkPrefix), c_pSdkPrefix) == 0)
            cTo = cKit + "/" + cTo.substr(std::strlen(c_pSdkPrefix));
        io_cRecord.remapTable[cFrom] = cTo;
    }
    return !io_cRecord.remapTable.empty();
}

bool SymbolManager::writeMapFile(const SymbolFile& in_cRecord, const std::map<std::string, std::string>& in_cTable) const
{
    const std::string cKit = kitFolder() + "/";
    std::vector<std::string> cLines;
    for (const auto& cEntry : in_cTable) {
        std::string cTo = cEntry.second;
        if (cTo.compare(0, cKit.size(), cKit) == 0)
            cTo = c_pSdkPrefix + cTo.substr(cKit.size());
        cLines.push_back(cEntry.first + "," + cTo);
    }
    return SourcePathFiles::writeLines(in_cRecord.shadowPath.toStdString() + ".map", cLines);
}

// Rebuilds a record's source tree and remap table. Stored remaps go to the library first, then
// roots that none of them covers are searched from in_cFolders, and only then are folders and
// units read. The resulting table is written back for the next read. The file must already have
// its library handle.
bool SymbolManager::getFileList(SymbolFile& io_cRecord, const QStringList& in_cFolders)
{
    if (!m_pServices->isDeviceConnected())
        return false;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices->getCoreDebug(io_cRecord.core, &pApi, &pHandle)) {
        io_cRecord.status = "Core Error";
        io_cRecord.statusOk = false;
        return false;
    }
    // Emptied before the index is made, since the index keeps iterators into the tree.
    io_cRecord.fileTree.clear();
    SourceTreeIndex cTree(io_cRecord.fileTree);
    readMapFile(io_cRecord);
    for (const auto& cEntry : io_cRecord.remapTable) {
        // A folder stored without a local root has nothing to map to.
        if (cEntry.second.empty())
            continue;
        const bool bExists = QFileInfo::exists(QString::fromStdString(cEntry.second));
        // A remap that the library refuses is reported, and the others are still passed on.
        if (pApi->cd_resolve_with_equivalent_paths(pHandle, cEntry.first.c_str(), cEntry.second.c_str(), bExists,
                                                   nullptr) != 0)
            m_pServices->reportError(pApi,
                                     tr("SymbolManager::getFileList->cd_resolve_with_equivalent_paths(...,%1,%2,...,...)")
                                         .arg(QString::fromStdString(cEntry.first), QString::fromStdString(cEntry.second))
                                         .toStdString(),
                                     nullptr);
    }
    // The old lists are freed before the next call overwrites compileDirs, which holds what is
    // needed to free them.
    freeUnitLists(io_cRecord, pApi);
    pApi->cd_get_compile_dir_list(io_cRecord.symbolHandle, &io_cRecord.compileDirs);
    // Before the units are read, so their physical paths are asked for after the library knows the
    // local folders.
    resolveCompileRoots(io_cRecord, in_cFolders);

    std::map<std::string, std::string> cRoots;
    for (uint32_t n = 0; n < io_cRecord.compileDirs.count; ++n) {
        // The first folder of "app" gets "/app/COMPDIR.  1". Hidden folders use up a number too,
        // so hiding one doesn't shift the keys of the others.
        const std::string cKey = "/" + io_cRecord.name + "/COMPDIR." + threeWide(n + 1);
        const char* pPath = nullptr;
        const uint64_t nFolder = io_cRecord.compileDirs.handles[n];
        if (pApi->cd_get_compile_dir_path(nFolder, &pPath) != 0)
            m_pServices->reportError(pApi,
                                     tr("SymbolManager::getFileList()->cd_get_compile_dir_path()->%1")
                                         .arg(QString::fromLatin1(pPath ? pPath : ""))
                                         .toStdString(),
                                     nullptr);
        const std::string cPath = pPath ? pPath : "";
        // Skipped before its units are fetched, so there is no list to free for it.
        if (contains(io_cRecord.hiddenPaths, cPath))
            continue;
        cTree.set(cKey, cPath);
        Device::HandleList cUnits{0, nullptr};
        pApi->cd_get_compile_units(nFolder, &cUnits);
        // A unit adds at most three entries: its own, "/INCLUDE" and "/PHYSICAL".
        cTree.reserve(io_cRecord.fileTree.size() + 3 * size_t(cUnits.count));
        const std::string cRoot = addCompileUnits(io_cRecord, cTree, pApi, cKey, cUnits);
        cRoots[cPath] = cRoot;
        // The list is kept because keyUnits and pathUnits hold handles out of it; freeUnitLists()
        // releases both.
        io_cRecord.unitLists[cRoot].push_back(cUnits);
    }
    Helper::collapseToParentFolders(cRoots, '/');
    Helper::collapseToParentFolders(cRoots, '/');
    for (const auto& cEntry : io_cRecord.remapTable) {
        // What was stored without a local root gives way to what this read found.
        if (cEntry.second.empty())
            continue;
        // A stored remap replaces found entries with the same local root. If this read found
        // "/build/src/a" for "/home/src" and "/build/src" is stored for it, only the stored entry
        // remains.
        for (auto it = cRoots.begin(); it != cRoots.end();)
            it = it->second == cEntry.second ? cRoots.erase(it) : std::next(it);
        cRoots[cEntry.first] = cEntry.second;
    }
    Helper::collapseToParentFolders(cRoots, '/');
    writeMapFile(io_cRecord, cRoots);
    // The record now holds what was just written, so reading the file again gives the same
    // mapping.
    io_cRecord.remapTable = cRoots;
    return true;
}

// A path as the library gave it, in the local form when it was recorded on another system (then written to
// io_cBuffer, which the result views).
std::string_view SymbolManager::localPhysicalPath(const char* in_pText, bool& io_bWarned, std::string& io_cBuffer)
{
    // Plain ASCII without a drive or a backslash is the same after the round trip through QString.
    const auto* pEnd = in_pText + std::strlen(in_pText);
    const bool bPlain = std::all_of(in_pText, pEnd, [](char c) { return c > 0 && c != '\\'; }) &&
                        !(pEnd - in_pText >= 2 && in_pText[1] == ':');
    // Views the library's own text without a copy, which spares a conversion for ordinary paths in
    // large symbol files.
    if (bPlain)
        return std::string_view(in_pText, size_t(pEnd - in_pText));
    QString cPhysical = QString::fromUtf8(in_pText);
    if (Platform::isOtherSystemPath(cPhysical)) {
        cPhysical = QFileInfo(Platform::localFromOtherSystemPath(cPhysical)).absoluteFilePath();
        // The flag belongs to one addCompileUnits() call, so a folder with many such files gives
        // one warning.
        if (!io_bWarned)
            m_pServices->reportSystemInfo(
                tr("Warning: source file locations conflict with locations in the ELF\nbecause it was built on "
                   "another operating system.  Remapping has been\ndisabled for source here:\n\n%1\n\nTo "
                   "reinstate remapping move your source files to another location.")
                    .arg(QFileInfo(cPhysical).absolutePath())
                    .toStdString());
        io_bWarned = true;
    }
    // The result views this buffer and holds until the next call that is given the same one.
    io_cBuffer = cPhysical.toStdString();
    return io_cBuffer;
}

// The local root of a folder's sources: the physical path less the trailing names it shares with the
// logical path relative to the folder.
std::string SymbolManager::localRoot(std::string_view in_cPhysical, const std::string& in_cLogical,
                                     const std::string& in_cFolder)
{
    // Example: physical "/home/me/proj/src/main.c", logical "/build/proj/src/main.c", folder
    // "/build/proj". The relative part is "/src/main.c"; "main.c" and "src" are taken off both
    // sides, which leaves the local path up to "proj".
    const std::string cRelative =
        in_cLogical.compare(0, in_cFolder.size(), in_cFolder) == 0 ? in_cLogical.substr(in_cFolder.size()) : in_cLogical;
    std::vector<std::string> cLocal = Helper::splitString(std::string(in_cPhysical), '/');
    std::vector<std::string> cRecorded = Helper::splitString(cRelative, '/');
    // A ".." on either side counts as a match, so such a step doesn't end the comparison early.
    // The loop stops at the first pair that differs or when one side runs out.
    while (!cLocal.empty() && !cRecorded.empty() &&
           (cLocal.back() == cRecorded.back() || cLocal.back() == ".." || cRecorded.back() == "..")) {
        cLocal.pop_back();
        cRecorded.pop_back();
    }
    std::string cRoot;
    for (size_t i = 0; i < cLocal.size(); ++i)
        cRoot += (i ? "/" : "") + cLocal[i];
    return cRoot;
}

// Adds the units below a parent key to the tree and both handle maps, and returns the local root
// of their sources. The parent is a compile folder, or an "/INCLUDE" entry when
// expandIncludedFiles() calls. The result is empty when no unit has a physical path.
std::string SymbolManager::addCompileUnits(SymbolFile& io_cRecord, SourceTreeIndex& io_cKeys, CORE_DEBUG* in_pApi,
                                           const std::string& in_cParentKey, const Device::HandleList& in_cUnits)
{
    // Copied out before the loop adds entries. An "/INCLUDE" entry holds its folder's path as
    // value, so this works for both kinds of parent.
    const std::string cFolder(io_cRecord.fileTree.value(in_cParentKey));
    // The library may not offer this function; then no "/INCLUDE" entries are made.
    const bool bIncludes = in_pApi->cd_get_included_files_from_primary_compilation_unit != nullptr;
    size_t nCount = 0;
    std::string cRoot;
    bool bWarned = false;
    std::string cKey, cLogical, cSubKey, cBuffer;
    for (uint32_t n = 0; n < in_cUnits.count; ++n) {
        const uint64_t nUnit = in_cUnits.handles[n];
        const char* pText = nullptr;
        cKey.clear();
        cLogical.clear();
        if (in_pApi->cd_get_logical_path(nUnit, &pText) == 0 && pText) {
            cLogical = pText;
            // A logical path already in the tree reuses that key, so a file met twice has one
            // entry. The first key in key order is the file's own even if its physical path is the
            // same text, because a key sorts before its subkeys.
            cKey = io_cKeys.firstKey(cLogical);
        }
        // New files are counted separately from n, so reused keys leave no gaps: "/app/COMPDIR.
        // 1/FILE.  1", then "FILE.  2".
        if (cKey.empty())
            cKey.append(in_cParentKey).append("/FILE.").append(threeWide(++nCount));
        io_cKeys.set(cKey, cLogical);
        io_cRecord.keyUnits.insert_or_assign(cKey, nUnit);
        // Reset so that the logical path can't pass for a physical one if the next call leaves the
        // pointer alone.
        pText = nullptr;
        const bool bPhysical = in_pApi->cd_get_physical_path(nUnit, &pText) == 0 && pText;
        // The unit's entries in key order: "INCLUDE" sorts before "PHYSICAL".
        if (bIncludes) {
            cSubKey.assign(cKey).append("/INCLUDE");
            io_cKeys.set(cSubKey, cFolder);
            io_cRecord.keyUnits.insert_or_assign(cSubKey, nUnit);
        }
        if (bPhysical) {
            const std::string_view cPath = localPhysicalPath(pText, bWarned, cBuffer);
            cSubKey.assign(cKey).append("/PHYSICAL");
            io_cKeys.set(cSubKey, cPath);
            // The first unit that yields a root speaks for the whole folder.
            if (cRoot.empty() && !cPath.empty())
                cRoot = localRoot(cPath, cLogical, cFolder);
            io_cRecord.pathUnits.insert_or_assign(cPath, nUnit);
        }
    }
    return cRoot;
}

// Tests a mapping just given to the library: it holds if at least one unit in a folder whose
// recorded path contains in_cRoot now has a physical path. in_cRoot is the recorded root, not the
// local candidate.
bool SymbolManager::candidateVerifies(const SymbolFile& in_cRecord, CORE_DEBUG* in_pApi, const std::string& in_cRoot)
{
    for (uint32_t n = 0; n < in_cRecord.compileDirs.count; ++n) {
        const char* pPath = nullptr;
        const uint64_t nFolder = in_cRecord.compileDirs.handles[n];
        in_pApi->cd_get_compile_dir_path(nFolder, &pPath);
        if (!pPath || std::string(pPath).find(in_cRoot) == std::string::npos)
            continue;
        Device::HandleList cUnits{0, nullptr};
        in_pApi->cd_get_compile_units(nFolder, &cUnits);
        int nFound = 0;
        for (uint32_t u = 0; u < cUnits.count; ++u) {
            const char* pText = nullptr;
            if (in_pApi->cd_get_physical_path(cUnits.handles[u], &pText) == 0 && pText)
                ++nFound;
        }
        // This list served only for counting, so it is freed here and not kept in the record.
        in_pApi->cd_free_compile_units(&cUnits);
        if (nFound > 0)
            return true;
    }
    return false;
}

// Looks for the local place of recorded source roots that no remap covers, by matching their
// folder names against the folders given. A find is told to the library and isn't stored here;
// getFileList() derives the table from the physical paths. A root without a match is no error:
// false comes only when the core can't be had.
bool SymbolManager::resolveCompileRoots(SymbolFile& io_cRecord, const QStringList& in_cFolders)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices->getCoreDebug(io_cRecord.core, &pApi, &pHandle)) {
        io_cRecord.status = "Core Error";
        io_cRecord.statusOk = false;
        return false;
    }
    std::map<std::string, std::string> cRoots;
    for (uint32_t n = 0; n < io_cRecord.compileDirs.count; ++n) {
        const char* pPath = nullptr;
        pApi->cd_get_compile_dir_path(io_cRecord.compileDirs.handles[n], &pPath);
        const std::string cPath = pPath ? pPath : "";
        if (!contains(io_cRecord.hiddenPaths, cPath))
            cRoots[cPath] = cPath;
    }
    // Folders below a common parent are searched for once, through that parent.
    Helper::collapseToParentFolders(cRoots, '/');
    for (const auto& cEntry : cRoots) {
        const std::string& cRoot = cEntry.first;
        // An entry without a local root is not set: the search still runs for its folder.
        const bool bCovered = std::any_of(io_cRecord.remapTable.begin(), io_cRecord.remapTable.end(), [&](const auto& in_cRemap) {
            return !in_cRemap.second.empty() && cRoot.find(in_cRemap.first) != std::string::npos;
        });
        if (bCovered)
            continue;
        bool bFound = false;
        for (const QString& cFolder : in_cFolders) {
            const std::string cSearched = cFolder.toStdString();
            std::string cTail, cRest = cRoot;
            // Example: root "/build/proj/src", searched folder "/home/me/proj/out". "src" isn't in
            // the searched path, so the tail grows to "/proj/src". "proj" is found at position 9;
            // the 8 characters before its slash, "/home/me", plus the tail give the candidate
            // "/home/me/proj/src". cRest loses a name in each pass, so the loop ends.
            for (size_t nSlash = cRest.rfind('/'); !bFound && nSlash != std::string::npos; nSlash = cRest.rfind('/')) {
                const std::string cName = cRest.substr(nSlash + 1);
                cTail = "/" + cName + cTail;
                cRest.erase(nSlash);
                // An empty name, from a trailing slash, would match anywhere and is passed over.
                const size_t nAt = cName.empty() ? std::string::npos : cSearched.rfind(cName);
                if (nAt == std::string::npos)
                    continue;
                const std::string cCandidate = (nAt == 0 ? cSearched : cSearched.substr(0, nAt - 1)) + cTail;
                if (!QFileInfo(QString::fromStdString(cCandidate)).isDir())
                    continue;
                if (pApi->cd_resolve_with_equivalent_paths(pHandle, cRoot.c_str(), cCandidate.c_str(), true, nullptr) != 0)
                    continue;
                // An existing folder of the right name may still be the wrong one, so the search
                // goes on with the next name unless a unit resolves.
                bFound = candidateVerifies(io_cRecord, pApi, cRoot);
            }
            // The first folder that fits wins, so the order of in_cFolders is a priority.
            if (bFound)
                break;
        }
    }
    return true;
}

// Adds the files a unit includes below its "/INCLUDE" entry, on demand, since getFileList() only
// makes the entry itself. False for a null record, an unknown key, or a library without the
// function.
bool SymbolManager::expandIncludedFiles(SymbolFile* io_pRecord, const std::string& in_cIncludeKey)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!io_pRecord || !m_pServices->getCoreDebug(io_pRecord->core, &pApi, &pHandle) ||
        !pApi->cd_get_included_files_from_primary_compilation_unit)
        return false;
    auto it = io_pRecord->keyUnits.find(in_cIncludeKey);
    if (it == io_pRecord->keyUnits.end() || !it->second)
        return false;
    Device::HandleList cUnits{0, nullptr};
    // An error is accepted as long as units were delivered with it.
    if (pApi->cd_get_included_files_from_primary_compilation_unit(it->second, &cUnits) != 0 && cUnits.count == 0)
        return false;
    SourceTreeIndex cTree(io_pRecord->fileTree);
    const std::string cRoot = addCompileUnits(*io_pRecord, cTree, pApi, in_cIncludeKey, cUnits);
    // Kept with the lists from getFileList(), so that freeUnitLists() releases it too.
    io_pRecord->unitLists[cRoot].push_back(cUnits);
    return true;
}

// Maps a recorded path to a local one for the file with this handle, stores the mapping and
// rebuilds the tree. Signals may go out on the way, so callers shouldn't hold on to record
// pointers across this call.
bool SymbolManager::remapFile(bool in_bFolder, uint64_t in_nSymbolHandle, const std::string& in_cFrom,
                              const std::string& in_cTo)
{
    SymbolFile* pRecord = symbolFileByHandle(in_nSymbolHandle);
    if (!pRecord)
        return false;
    pRecord->remapTable[in_cFrom] = in_cTo;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!m_pServices->getCoreDebug(pRecord->core, &pApi, &pHandle))
        return false;
    const int nResult = pApi->cd_resolve_with_equivalent_paths(pHandle, in_cFrom.c_str(), in_cTo.c_str(), in_bFolder,
                                                               nullptr);
    // CD_ERR_MAPPING_ADDED is a success that also requires the symbols to be loaded again.
    if (nResult != 0 && nResult != Device::CD_ERR_MAPPING_ADDED)
        return false;
    // Other recorded paths with the same local target give way to this one. The loop removes the
    // new entry as well, which is why it is set again afterwards.
    for (auto it = pRecord->remapTable.begin(); it != pRecord->remapTable.end();)
        it = it->second == in_cTo ? pRecord->remapTable.erase(it) : std::next(it);
    pRecord->remapTable[in_cFrom] = in_cTo;
    Helper::collapseToParentFolders(pRecord->remapTable, '/');
    // Has to be written before any reload: unloading clears the table in memory, and getFileList()
    // reads it back from this file.
    writeMapFile(*pRecord, pRecord->remapTable);
    checkSignature(*pRecord);
    // Copied to find the record again after the reload, when its handle may be another one and the
    // pointer may no longer hold.
    const std::string cCore = pRecord->core;
    const std::string cElfPath = pRecord->elfPath;
    if (nResult == Device::CD_ERR_MAPPING_ADDED) {
        // The library asks for the symbols again.
        unloadSymbolFiles(cCore);
        bool bAny = false;
        for (SymbolFile& cRecord : m_cSymbolFiles)
            if (cRecord.core == cCore && !cRecord.loaded)
                bAny = addSymbolFileToDevice(cRecord) || bAny;
        if (bAny) {
            m_bChangePending = true;
            notifySymbolsChanged(QString::fromStdString(cCore), false);
        }
        // The handlers of the announcement may have changed the list (a dialog's event loop).
        pRecord = findSymbolFile(cCore, cElfPath);
        // The file left the list meanwhile, but the mapping itself was made and stored.
        if (!pRecord)
            return true;
    }
    const QString cTo = QString::fromStdString(in_cTo);
    // The search starts at the mapped folder, or at the folder of a mapped file, and then goes to
    // the ELF's own.
    const QString cFirst = in_bFolder ? cTo : QFileInfo(cTo).absolutePath();
    getFileList(*pRecord, QStringList{cFirst, QFileInfo(QString::fromStdString(pRecord->elfPath)).absolutePath()});
    return true;
}

// Adds a path to those left out of the tree. The tree stays as it is until the next getFileList().
// False when the path is hidden already or the file can't be written.
bool SymbolManager::hideUnmappedFile(uint64_t in_nSymbolHandle, const std::string& in_cPath)
{
    SymbolFile* pRecord = symbolFileByHandle(in_nSymbolHandle);
    if (!pRecord || contains(pRecord->hiddenPaths, in_cPath))
        return false;
    // Appended: what the file holds beyond the list read (written meanwhile) stays.
    if (!SourcePathFiles::appendLine(pRecord->elfPath + ".exclude", in_cPath))
        return false;
    // Only after the file took the line, so a failed write leaves the list in memory unchanged.
    pRecord->hiddenPaths.push_back(in_cPath);
    return true;
}

bool SymbolManager::showUnmappedFile(uint64_t in_nSymbolHandle, const std::string& in_cPath)
{
    SymbolFile* pRecord = symbolFileByHandle(in_nSymbolHandle);
    if (!pRecord || !contains(pRecord->hiddenPaths, in_cPath))
        return false;
    pRecord->hiddenPaths.erase(std::find(pRecord->hiddenPaths.begin(), pRecord->hiddenPaths.end(), in_cPath));
    // Taking a line out needs the whole file written anew, unlike hiding, which appends.
    return SourcePathFiles::writeLines(pRecord->elfPath + ".exclude", pRecord->hiddenPaths);
}

std::string SymbolManager::pathForKey(uint64_t in_nSymbolHandle, const std::string& in_cKey)
{
    SymbolFile* pRecord = symbolFileByHandle(in_nSymbolHandle);
    if (!pRecord)
        return std::string();
    // Returned as a copy, since the tree's own text goes when the tree is rebuilt.
    return std::string(pRecord->fileTree.value(in_cKey));
}

bool SymbolManager::isMappedPath(const std::string& in_cPath) const
{
    // Looks through the values of all trees, so folders and logical paths count as well as
    // physical ones.
    for (const SymbolFile& cRecord : m_cSymbolFiles)
        for (const auto& cEntry : cRecord.fileTree)
            if (cEntry.second == in_cPath)
                return true;
    return false;
}

uint64_t SymbolManager::compileUnitForFile(const std::string& in_cCore, const std::string& in_cPhysicalPath) const
{
    for (const SymbolFile& cRecord : m_cSymbolFiles) {
        if (cRecord.core != in_cCore)
            continue;
        auto it = cRecord.pathUnits.find(in_cPhysicalPath);
        // A unit of 0 counts as none, so the search goes on with the core's next file.
        if (it != cRecord.pathUnits.end() && it->second)
            return it->second;
    }
    return 0;
}

// Finds file and line for a code address. True means that the physical path call succeeded; on
// false, out_cFile may still have received the logical path, and out_nLine may be set. Outputs
// whose call failed keep the caller's values.
bool SymbolManager::sourceLocation(const std::string& in_cCore, const void* in_pCodeAddress, std::string& out_cFile,
                                   uint32_t& out_nLine)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    const bool bHasRecord = std::any_of(m_cSymbolFiles.begin(), m_cSymbolFiles.end(),
                                        [&](const SymbolFile& in_cRecord) { return in_cRecord.core == in_cCore; });
    if (!m_pServices->isDeviceConnected() || !bHasRecord || !m_pServices->getCoreDebug(in_cCore, &pApi, &pHandle))
        return false;
    uint32_t nLine = 0;
    if (pApi->cd_get_source_info_for_code_address(pHandle, in_pCodeAddress, &nLine) == 0)
        out_nLine = nLine;
    const char* pFolder = nullptr;
    const char* pFile = nullptr;
    const char* pText = nullptr;
    // The logical path comes first as a fallback; the physical one replaces it when there is one.
    if (pApi->cd_get_logical_file_path_for_code_address(pHandle, in_pCodeAddress, &pFolder, &pFile, &pText) == 0 && pText)
        out_cFile = pText;
    pText = nullptr;
    const int nResult = pApi->cd_get_physical_file_path_for_code_address(pHandle, in_pCodeAddress, &pText);
    if (nResult == 0 && pText)
        out_cFile = pText;
    return nResult == 0;
}

// ---- Stored lists

int SymbolManager::findDeviceKeys(UserSettings& in_cSettings, const std::string& in_cPrefix,
                                  const std::string& in_cDeviceURI, std::list<std::string>& out_cKeys,
                                  uint32_t& io_nHighest)
{
    std::vector<std::string> cChildren;
    in_cSettings.childKeys(in_cPrefix + "devices/device.", cChildren);
    // The highest number over all entries, whatever their URI, lets saveSymbolFiles() number a new
    // entry without hitting an existing one. "device.7" counts as 7, a key without a number is
    // ignored.
    for (const std::string& cKey : cChildren) {
        const size_t nDot = cKey.find('.');
        if (nDot == std::string::npos)
            continue;
        bool bNumber = false;
        const uint32_t nNumber = QString::fromStdString(cKey.substr(nDot + 1)).toUInt(&bNumber);
        if (bNumber && nNumber > io_nHighest)
            io_nHighest = nNumber;
    }
    std::vector<std::string> cWithUri;
    for (const std::string& cKey : cChildren) {
        std::string cUri;
        // An entry without a URI can't be matched to a device, but its number was counted above.
        if (!in_cSettings.getString(cKey + "/uri", cUri))
            continue;
        cWithUri.push_back(cKey);
        if (cUri == in_cDeviceURI)
            out_cKeys.push_back(cKey);
    }
    // Any device's list stands in for "*", its own entry first.
    if (in_cDeviceURI == "*")
        for (const std::string& cKey : cWithUri)
            if (std::find(out_cKeys.begin(), out_cKeys.end(), cKey) == out_cKeys.end())
                out_cKeys.push_back(cKey);
    return int(out_cKeys.size());
}

// Writes the list to the settings for one device, unless that device's stored list is current. An
// empty URI stores nothing.
void SymbolManager::saveSymbolFiles(UserSettings& in_cSettings, const std::string& in_cPrefix,
                                    const std::string& in_cDeviceURI)
{
    if (in_cDeviceURI.empty())
        return;
    auto it = m_cDeviceChanged.find(in_cDeviceURI);
    if (it != m_cDeviceChanged.end() && !it.value())
        return;
    std::list<std::string> cKeys;
    uint32_t nHighest = 0;
    findDeviceKeys(in_cSettings, in_cPrefix, in_cDeviceURI, cKeys, nHighest);
    // Written to the entry of this URI only ("*" has one of its own): never onto another device's list.
    std::string cBase;
    for (const std::string& cKey : cKeys) {
        std::string cUri;
        if (cBase.empty() && in_cSettings.getString(cKey + "/uri", cUri) && cUri == in_cDeviceURI)
            cBase = cKey + "/";
    }
    if (cBase.empty()) {
        // With "device.4" as the highest entry the new one is "device.5".
        cBase = in_cPrefix + "devices/device." + std::to_string(nHighest + 1) + "/";
        in_cSettings.setString(cBase + "uri", in_cDeviceURI);
    }
    // Removed first, so items of a longer old list don't stay behind.
    in_cSettings.remove(cBase + "symbols");
    in_cSettings.setInt(cBase + "symbols/files", int(m_cSymbolFiles.size()));
    for (size_t i = 0; i < m_cSymbolFiles.size(); ++i) {
        const std::string cItem = cBase + "symbols/" + std::to_string(i) + "/";
        // Stored without the number, which renumber() assigns again on restoring.
        in_cSettings.setString(cItem + "name", baseName(m_cSymbolFiles[i].name));
        in_cSettings.setString(cItem + "filename", m_cSymbolFiles[i].elfPath);
        in_cSettings.setString(cItem + "corename", m_cSymbolFiles[i].core);
    }
    m_cDeviceChanged[in_cDeviceURI] = false;
}

// Replaces the whole list by the one stored for a device. If that device's list is marked as
// current, it returns true and changes nothing. Otherwise the result tells whether a file was
// loaded, so it is false without a connection even though the records are there.
bool SymbolManager::restoreSymbolFiles(UserSettings& in_cSettings, const std::string& in_cPrefix,
                                       const std::string& in_cDeviceURI)
{
    auto it = m_cDeviceChanged.find(in_cDeviceURI);
    if (it != m_cDeviceChanged.end() && !it.value())
        return true;
    // The files leave the library before their records, and with them the handles, are dropped.
    removeSymbolFileFromDevice();
    m_cSymbolFiles.clear();
    // The new list belongs to this device, so no other device may keep its mark of being current.
    m_cDeviceChanged.clear();
    std::list<std::string> cKeys;
    uint32_t nHighest = 0;
    if (findDeviceKeys(in_cSettings, in_cPrefix, in_cDeviceURI, cKeys, nHighest) == 0)
        return false;
    std::string cBase;
    int nCount = 0;
    for (const std::string& cKey : cKeys) {
        cBase = cKey + "/symbols/";
        nCount = 0;
        // Takes the first matching entry that lists any files; for "*" this can be another
        // device's.
        if (in_cSettings.getInt(cBase + "files", nCount) && nCount != 0)
            break;
    }
    std::string cLast;
    if (in_cSettings.getString(cBase + "lastBrowse", cLast))
        m_cLastSymbolPath = QString::fromStdString(cLast);
    for (int i = 0; i < nCount; ++i) {
        const std::string cItem = cBase + std::to_string(i) + "/";
        SymbolFile cRecord;
        in_cSettings.getString(cItem + "name", cRecord.name);
        in_cSettings.getString(cItem + "filename", cRecord.elfPath);
        in_cSettings.getString(cItem + "corename", cRecord.core);
        SourcePathFiles::readLines(cRecord.elfPath + ".exclude", cRecord.hiddenPaths, SourcePathFiles::SkipEmptyLines);
        cRecord.shadowPath = shadowPathOf(cRecord.elfPath);
        bool bReplaced = false;
        for (SymbolFile& cExisting : m_cSymbolFiles)
            if (cExisting.core == cRecord.core && cExisting.elfPath == cRecord.elfPath) {
                // Should a pair of core and ELF be stored twice, the later item takes the earlier
                // one's place in the list.
                cExisting = cRecord;
                bReplaced = true;
            }
        if (!bReplaced)
            m_cSymbolFiles.push_back(cRecord);
    }
    // Before loading, so the tree keys are built with the final names and needn't be rewritten.
    renumber();
    bool bAny = false;
    for (SymbolFile& cRecord : m_cSymbolFiles)
        bAny = addSymbolFileToDevice(cRecord) || bAny;
    m_bChangePending = true;
    m_cDeviceChanged[in_cDeviceURI] = false;
    return bAny;
}

// Follows a folder that was moved: ELF paths below it are changed to the new place. The result
// tells whether a symbol file was affected; a changed browse folder alone gives false.
bool SymbolManager::moveSymbolFiles(const std::string& in_cOld, const std::string& in_cNew)
{
    bool bMoved = false;
    for (SymbolFile& cRecord : m_cSymbolFiles) {
        const std::string cMoved = movedPath(cRecord.elfPath, in_cOld, in_cNew);
        if (cMoved.empty())
            continue;
        // What is kept beside the file comes from the new one.
        SymbolFile cNew = newRecord(cRecord.core, cMoved);
        // Only the paths and the hidden list are taken over. Name, handle and tree stay, so a
        // loaded file remains loaded.
        cRecord.elfPath = cNew.elfPath;
        cRecord.shadowPath = cNew.shadowPath;
        cRecord.hiddenPaths = std::move(cNew.hiddenPaths);
        bMoved = true;
    }
    const std::string cBrowsed = movedPath(m_cLastSymbolPath.toStdString(), in_cOld, in_cNew);
    if (!cBrowsed.empty())
        m_cLastSymbolPath = QString::fromStdString(cBrowsed);
    if (bMoved)
        m_bChangePending = true;
    return bMoved;
}

bool SymbolManager::moveStoredSymbolFiles(UserSettings& io_cSettings, const char* in_pStore,
                                          const std::string& in_cOld, const std::string& in_cNew)
{
    // The callback sees keys and values of the store and returns a value unchanged unless it is a
    // symbol path below the old folder, so other settings pass through as they are.
    return io_cSettings.rewriteValues(in_pStore, [&](const std::string& in_cKey, const std::string& in_cValue) {
        if (!isStoredSymbolPath(in_cKey))
            return in_cValue;
        const std::string cMoved = movedPath(in_cValue, in_cOld, in_cNew);
        return cMoved.empty() ? in_cValue : cMoved;
    });
}

void SymbolManager::saveLastBrowse(UserSettings& in_cSettings, const std::string& in_cPrefix)
{
    in_cSettings.setString(in_cPrefix + "symbols/lastBrowse", m_cLastSymbolPath.toStdString());
}

void SymbolManager::loadLastBrowse(UserSettings& in_cSettings, const std::string& in_cPrefix)
{
    std::string cText;
    // A missing key leaves the folder remembered so far.
    if (in_cSettings.getString(in_cPrefix + "symbols/lastBrowse", cText))
        m_cLastSymbolPath = QString::fromStdString(cText);
}

} // namespace Morvanth::Debugger
