#pragma once

#include "debugger/engine/CoreServices.h"
#include "debugger/engine/ELF.h"
#include "debugger/engine/SymbolFile.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Morvanth::Common::File {
class UserSettings;
}

namespace Morvanth::Debugger {

class SourceTreeIndex;

// The symbol files of the cores of the debugged device: one record per (core, file), handed to the
// core-debug library while the device is connected, with the source tree of each file, its remapped
// source roots (".map" file) and hidden compile folders (".exclude" file), and the stored lists per device.
// GUI thread only.
class SymbolManager : public QObject
{
    Q_OBJECT

public:
    using UserSettings = Common::File::UserSettings;

    explicit SymbolManager(CoreServices* in_pServices);
    ~SymbolManager() override;

    bool addSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath, size_t* out_pIndex = nullptr);
    bool removeSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath);
    // Reads the listed file again into a new record, which replaces the old one only once it is loaded; false
    // (the old record kept as it was) when the file is not listed or could not be loaded.
    bool rereadSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath);
    ELFlist setCores(const ELFlist& in_cWanted);
    bool loadSymbolFiles(const std::string& in_cCore);
    bool unloadSymbolFiles(const std::string& in_cCore);
    bool addSymbolFileToDevice(SymbolFile& io_cRecord);
    bool removeSymbolFileFromDevice(SymbolFile& io_cRecord);
    void removeSymbolFileFromDevice();
    bool hasSymbolFiles(const std::string& in_cCore, bool in_bLoaded) const;
    size_t symbolFileCount() const;
    SymbolFile* symbolFile(size_t in_nIndex);
    SymbolFile* symbolFileByHandle(uint64_t in_nHandle);
    std::map<std::string, bool> coresWithSymbolFiles() const;
    uint32_t symbolFilesHash() const;
    QString& lastSymbolPath();
    bool notifySymbolsChanged(const QString& in_cCore, bool in_bShow);
    bool notifySymbolsChanged(const QStringList& in_cCores, bool in_bShow);
    void renameSymbolFile(SymbolFile& io_cRecord, const std::string& in_cName);

    // The source tree.
    bool getFileList(SymbolFile& io_cRecord, const QStringList& in_cFolders);
    bool expandIncludedFiles(SymbolFile* io_pRecord, const std::string& in_cIncludeKey);
    bool remapFile(bool in_bFolder, uint64_t in_nSymbolHandle, const std::string& in_cFrom, const std::string& in_cTo);
    bool hideUnmappedFile(uint64_t in_nSymbolHandle, const std::string& in_cPath);
    bool showUnmappedFile(uint64_t in_nSymbolHandle, const std::string& in_cPath);
    std::string pathForKey(uint64_t in_nSymbolHandle, const std::string& in_cKey);
    bool isMappedPath(const std::string& in_cPath) const;
    uint64_t compileUnitForFile(const std::string& in_cCore, const std::string& in_cPhysicalPath) const;
    bool sourceLocation(const std::string& in_cCore, const void* in_pCodeAddress, std::string& out_cFile,
                        uint32_t& out_nLine);

    // The stored lists per device.
    int findDeviceKeys(UserSettings& in_cSettings, const std::string& in_cPrefix, const std::string& in_cDeviceURI,
                       std::list<std::string>& out_cKeys, uint32_t& io_nHighest);
    void saveSymbolFiles(UserSettings& in_cSettings, const std::string& in_cPrefix, const std::string& in_cDeviceURI);
    bool restoreSymbolFiles(UserSettings& in_cSettings, const std::string& in_cPrefix, const std::string& in_cDeviceURI);
    // The files below the folder in_cOld, and the folder last browsed, take the same paths below in_cNew: in
    // the list (false when no file did), and in the stored lists of the file in_pStore + ".settings" (false
    // when it could not be read or written: problem() or saveProblem() of io_cSettings says why).
    bool moveSymbolFiles(const std::string& in_cOld, const std::string& in_cNew);
    static bool moveStoredSymbolFiles(UserSettings& io_cSettings, const char* in_pStore, const std::string& in_cOld,
                                      const std::string& in_cNew);
    void saveLastBrowse(UserSettings& in_cSettings, const std::string& in_cPrefix);
    void loadLastBrowse(UserSettings& in_cSettings, const std::string& in_cPrefix);

    // Where the copy of an ELF that is not on a local volume goes (the ELF itself when it is local).
    static QString shadowPathOf(const std::string& in_cElfPath);

signals:
    void symbolsChanged(QString in_cCoreName, bool in_bShowSymbols);

private:
    SymbolFile newRecord(const std::string& in_cCore, const std::string& in_cElfPath) const;
    SymbolFile* findSymbolFile(const std::string& in_cCore, const std::string& in_cElfPath);
    bool updateShadowCopy(const SymbolFile& in_cRecord);
    // Reports the failed call under the context; the error text of the library's last error.
    std::string processSystemError(CORE_DEBUG* in_pApi, const std::string& in_cContext);
    bool checkSignature(SymbolFile& io_cRecord);
    void renumber();
    void markDevicesChanged();
    void freeUnitLists(SymbolFile& io_cRecord, CORE_DEBUG* in_pApi);
    std::string_view localPhysicalPath(const char* in_pText, bool& io_bWarned, std::string& io_cBuffer);
    static std::string localRoot(std::string_view in_cPhysical, const std::string& in_cLogical,
                                 const std::string& in_cFolder);
    std::string addCompileUnits(SymbolFile& io_cRecord, SourceTreeIndex& io_cKeys, CORE_DEBUG* in_pApi,
                                const std::string& in_cParentKey, const Device::HandleList& in_cUnits);
    bool resolveCompileRoots(SymbolFile& io_cRecord, const QStringList& in_cFolders);
    bool candidateVerifies(const SymbolFile& in_cRecord, CORE_DEBUG* in_pApi, const std::string& in_cRoot);
    bool readMapFile(SymbolFile& io_cRecord) const;
    bool writeMapFile(const SymbolFile& in_cRecord, const std::map<std::string, std::string>& in_cTable) const;
    std::string kitFolder() const;

    std::vector<SymbolFile> m_cSymbolFiles;
    CoreServices* m_pServices;
    QString m_cLastSymbolPath;
    QMap<std::string, bool> m_cDeviceChanged;
    bool m_bChangePending = false;
};

} // namespace Morvanth::Debugger
