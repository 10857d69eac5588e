#pragma once

#include "common/DelayEvent.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/MemoryRegion.h"
#include "debugger/engine/TypeInfo.h"
#include "debugger/engine/VariableId.h"
#include "debugger/engine/VariableKey.h"
#include "debugger/engine/VariableRecord.h"
#include "debugger/engine/VariableTable.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <utility>
#include <vector>

class TestVariableManager;

namespace Morvanth::Debugger {

// The debug engine's model of program variables: for every core the variables resolved from the
// core-debug library's handles, keyed by identity, with their types, the watches and the display
// formats the user chose.
class VariableManager : public QObject
{
    Q_OBJECT

public:
    // Display formats beside the named ones of formatNames.
    enum : int { FormatUnsigned = 3, FormatSigned = 4, FormatHex = 5, FormatSymbolicAlt = 13, FormatRaw = 14,
                 FormatUnknown = 15 };
    // Same-id child resolution (an unnamed pointer target under a path ending in '*') stops this deep.
    static const int MaxSameIdDepth = 32;

    using VariableHandleList = Device::VariableHandleList;
    // Removed identities, in identity order.
    using RemovedSet = std::map<VariableKey, bool>;

    explicit VariableManager(CoreServices* in_pEngine);
    ~VariableManager() override;

    // Replaces the watches and preferred formats by those of the settings; drops every variable.
    virtual void load(Common::File::UserSettings& in_cSettings);
    // The core's variables go back to their default formats, which stop being preferred.
    virtual void resetFormats(const QString& in_cCoreName);
    // Writes the watches and the preferred formats.
    virtual void save(Common::File::UserSettings& in_cSettings);

    // "/frame/active/", "/frame/asm/", "/frame/local/", "/frame/formal/", "/frame/statics/",
    // "/frame/file/", "/global/": look-ups take the first that matches.
    static const QStringList& variableRoots();
    // Length of the first root the path starts with; 0 for none.
    static int rootPrefixLength(const QString& in_cPath);
    static QString stripRoot(const QString& in_cPath);
    // Display format number to name, ascending.
    static const std::map<int, QString>& formatNames();
    // The number of a format name (exact text); FormatUnknown when none has it.
    static int formatFromName(const QString& in_cName);

    // Types: fetched once per type handle, children too; valid until releaseTypeInfo.
    const TypeInfo& getTypeInfo(CORE_DEBUG* in_pApi, quint64 in_nType);
    static QString typeGlyph(const TypeInfo& in_cType, int in_nLifetimeClass);
    // Of a type already described; "NAME (value)" when decorated. Whether out_cEntries is not empty.
    bool lookupEnumerators(quint64 in_nType, bool in_bDecorate, std::vector<EnumeratorEntry>& out_cEntries) const;
    bool isArray(const VariableId& in_cId);
    uint arraySize(const VariableId& in_cId);
    void releaseTypeInfo(const QString& in_cCoreName, CORE_DEBUG* in_pApi);

    // Values and addresses. readVariable is false only when the core could not be accessed (13).
    bool readVariable(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle, VariableRecord& io_cRecord);
    // The text of the memory at the address (raw format).
    bool rawBytesText(CORE_DEBUG* in_pApi, void* in_pHandle, const void* in_pAddress, VariableRecord& io_cRecord);
    bool isReadOnlyLocation(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle, void* in_pVariable,
                            bool* out_pInRegister);
    bool canDisplay(const VariableId& in_cId, int in_nFormat);
    bool refreshValue(const VariableId& in_cId);
    void refreshValues(const VariableList& in_cIds);
    // Null on failure; the caller gives it back with freeAddress.
    const void* address(const VariableId& in_cId);
    bool freeAddress(const QString& in_cCoreName, const void** io_pAddress);
    // "type name = value" of each formal parameter of the frame, separated by ", ".
    QString frameParameters(const QString& in_cCoreName, void* in_pFrame);

    // Look-ups.
    // The known core's name as the keys hold it (else the name itself): ids made with it are found without
    // a look at the core name's characters.
    QString keyCoreName(const QString& in_cCoreName) const;
    VariableRecord* findRecord(const VariableId& in_cId);
    bool ensureVariable(const VariableId& in_cId);
    // The known variable a path names when its bracketed components are left out.
    VariableId lookupVariable(const VariableId& in_cId);
    VariableId completeName(const QString& in_cCoreName, const QString& in_cText, const QString& in_cPrefix,
                            bool in_bForward, bool in_bDeep);
    bool descendantPaths(const VariableId& in_cId, QStringList& out_cPaths);
    void retainList(const VariableId& in_cRoot, VariableHandleList in_cList);
    // out_cList: an array of the manager's own (delete[]), never a library list.
    void collectFileGlobals(const QString& in_cCoreName, CORE_DEBUG* in_pApi, VariableHandleList& out_cList);

    // Resolution.
    VariableId resolveVariable(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                               const QString& in_cParentPath, void* in_pVariable, quint64& io_nNameless,
                               const QString& in_cSuffix);
    void resolveChildVariables(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cParent,
                               VariableList& out_cChildren);
    void resolveArray(CORE_DEBUG* in_pApi, const VariableId& in_cArray, uint in_nFirst, uint in_nCount,
                      VariableList& out_cElements);
    bool resolveArrayRange(const VariableId& in_cArray, uint in_nFirst, uint in_nCount);
    void expand(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, VariableList& out_cChildren);
    bool expandVariable(const VariableId& in_cId, VariableList& out_cChildren);
    void addRawEntry(const VariableId& in_cId, quint64 in_nType, VariableList& out_cEntries);
    bool resolveFrameVariables(const QString& in_cCoreName, void* in_pFrame, int in_nResult, int in_nRoot,
                               VariableHandleList in_cList);
    // Takes the retained lists under the prefix (same core, path starting with it); frees them unless kept.
    void releaseLists(const VariableId& in_cPrefix, bool in_bKeep);

    // Lists.
    bool rebuildLists(const QString& in_cCoreName, bool in_bForce);
    bool updateFrameList(const QString& in_cCoreName);
    bool updateGlobalList(const QString& in_cCoreName);
    void collectSubtree(const VariableKey& in_cId, RemovedSet& io_cRemoved) const;
    void reset(bool in_bSilent, bool in_bKeepHandles);
    // Forgets the core's variables and lists, silently.
    void dropCore(const std::string& in_cCoreName);
    void removeWatch(const QString& in_cName);
    void clearWatches();
    // The paths of the core's variables (by order: grouped by order number); always true.
    bool variablePaths(const QString& in_cCoreName, bool in_bByOrder, QStringList& out_cPaths);

    // Writing values, formats and queries. setValue is false when nothing could be written.
    bool setValue(const VariableId& in_cId, const QString& in_cText);
    bool setDisplayFormat(const VariableId& in_cId, int in_nFormat);
    // The known ids of the same root-less path under each root, in root order.
    VariableList sameVariableInRoots(const VariableId& in_cId) const;
    bool selectVariable(const VariableId& in_cId, bool in_bRaise);
    QString typeText(const VariableId& in_cId, bool in_bDetailed);
    QString declarationText(CORE_DEBUG* in_pApi, quint64 in_nType, bool in_bDetailed, int in_nLifetimeClass);
    // In bits for a bit-field, else the type's size in bytes; 0 when unknown.
    int variableSize(const VariableId& in_cId, bool& out_bIsBitfield) const;
    // typeText and variableSize of a record the caller has found already (findRecord) on that core.
    QString typeText(const QString& in_cCoreName, const VariableRecord& in_cRecord, bool in_bDetailed);
    int variableSize(const VariableRecord& in_cRecord, bool& out_bIsBitfield) const;
    QString displayValue(const VariableId& in_cId) const;
    bool findDisplayValue(const VariableId& in_cId, QString& out_cText) const;
    bool readUnsigned(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, quint64& out_nValue);
    // The variable's value as a signed number (an index); false when it reads as none.
    bool readSigned(const VariableId& in_cId, qint64& out_nValue);

    // Watches and updates.
    bool addWatch(const QString& in_cName, bool in_bShow);
    const QStringList& watches() const { return m_cWatches; }
    void scheduleUpdate(const QString& in_cCoreName);
    bool flushUpdate(const QString& in_cCoreName);

    // The core's library table as typeText finds it; false when there is none.
    bool coreLibrary(const QString& in_cCoreName, CORE_DEBUG** out_pApi) const;
    // typeText of a record of a core whose table the caller took from coreLibrary, for many rows at a time; the
    // table is not kept past a call that may run an event loop.
    QString recordTypeText(CORE_DEBUG* in_pApi, const VariableRecord& in_cRecord, bool in_bDetailed);

signals:
    void variableReload(Morvanth::Debugger::VariableId in_sId);
    void variablesRemoved(const Morvanth::Debugger::VariableList& in_cVariables);
    void variableShow(Morvanth::Debugger::VariableId in_sId, bool in_bRaise);
    void variablesChanged(QString in_cCoreName, QStringList in_cVariables, bool in_bForceUpdate);
    void watchAdded(QString in_cName);
    void watchRemoved(QString in_cName);
    void watchShow(QString in_cName);
    // A preferred format was chosen or reset: what save writes changed.
    void preferredFormatsChanged();

public slots:
    void onSymbolsChange(QString in_CoreName, bool in_bShowSymbols);

protected slots:
    void onDelayEventUpdate(const Morvanth::Helper::DelayEvent& in_cEvent);

private:
    friend class ::TestVariableManager;

    using VariableMap = VariableTable;

    bool coreDebug(const QString& in_cCoreName, CORE_DEBUG** out_pApi, void** out_pHandle) const;
    // The variable's value read now in the format, as the library writes it.
    bool readText(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, int in_nFormat, QString& out_cText);
    // The name as the engine's look-ups take it; the last one converted is kept. Only for calls that do not
    // come back to the manager.
    const std::string& engineCoreName(const QString& in_cCoreName) const;
    void report(CORE_DEBUG* in_pApi, const QString& in_cContext) const;
    // What a value typed in the format is read as, in the words of a message.
    static QString acceptedText(int in_nFormat, const TypeInfo& in_cType);
    // resolveVariable, answering the record's position (end() when resolution failed).
    VariableMap::iterator resolveEntry(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                                       const QString& in_cParentPath, void* in_pVariable, quint64& io_nNameless,
                                       const QString& in_cSuffix);
    // The record of the path the texts make (end() when unknown), looked up in m_cPathScratch, which keeps it.
    VariableMap::iterator findPath(const QString& in_cCoreName, const QString& in_cParentPath, QLatin1String in_cName,
                                   const QString& in_cSuffix);
    // expand of a known record; only insertions follow, so the position stays valid.
    void expandEntry(CORE_DEBUG* in_pApi, void* in_pHandle, VariableMap::iterator in_itEntry, VariableList& out_cChildren);
    // The parent's handles are read before its children are inserted.
    void resolveChildren(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableKey& in_cParent,
                         const VariableRecord& in_cParentRecord, VariableList& out_cChildren, int in_nDepth);
    // Each handle of a list under the root, and one level of its children.
    void resolveTopLevel(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi, const QString& in_cRoot,
                         const VariableHandleList& in_cList);
    // releaseLists; in_bBelow: the prefix is a variable's path, and only lists of paths below it are taken.
    void releaseListsUnder(const QString& in_cCoreName, const QString& in_cPrefix, bool in_bBelow, bool in_bKeep);
    // Known entries at any depth below the identity, its "<raw>" entries left out.
    uint countBelow(const VariableKey& in_cId) const;
    void unresolveGrandchildren(VariableMap::iterator in_itEntry);
    int defaultFormatOf(const TypeInfo& in_cType) const;
    // The bit-field width of a type (0: not a bit-field); the library's answers are kept per type handle.
    int bitfieldWidth(CORE_DEBUG* in_pApi, quint64 in_nType, int in_nKind);
    // The value text of a read that gave data; the last library result in io_nLast.
    void convertValue(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle, void* in_pData,
                      VariableRecord& io_cRecord, int& io_nLast);
    // Value texts are padded in front to this width.
    enum : int { ShownWidth = 9 };
    // The library's text of a value as shown in the format.
    static QString shownTextOf(int in_nFormat, const TypeInfo& in_cType, QLatin1String in_cRaw);
    // shownTextOf written in one pass, for the texts it covers: false for the others.
    static bool shownText(int in_nFormat, quint64 in_nTypeSize, QLatin1String in_cRaw, QString& out_cText);
    void readArrayAddress(CORE_DEBUG* in_pApi, void* in_pHandle, VariableRecord& io_cRecord, bool& io_bResult);
    bool loadMemoryRegions(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle);
    // A record with a handle, of no frame or of the selected one.
    bool isReadable(const VariableId& in_cId, const VariableRecord& in_cRecord);
    // The core's selected frame; null when none is.
    void* selectedFrame(const QString& in_cCoreName);
    // What refreshValues asks the engine once for a run of ids of one core: the core's table and handle and its
    // selected frame. A report, after which anything may have changed, makes it ask again.
    struct ReadContext
    {
        QString coreName;
        quint64 reports = 0;
        bool loaded = false;
        bool available = false;
        CORE_DEBUG* api = nullptr;
        void* handle = nullptr;
        void* selectedFrame = nullptr;
    };
    void loadReadContext(const QString& in_cCoreName, ReadContext& io_cContext);
    // refreshValue with the engine's answers of the context.
    bool refreshValue(const VariableId& in_cId, ReadContext& io_cContext);
    // Per core (in the map's core order), the removed identities of the smallest depth.
    std::vector<std::pair<QString, VariableList>> topmost(const RemovedSet& in_cRemoved) const;
    // The one copy of the core name that keys share, so that their core names compare without a look at the
    // characters; it stays in place until another core's name is added.
    const QString& sharedCoreName(const QString& in_cCoreName);
    const QString* knownCoreName(const QString& in_cCoreName) const;

    mutable std::pair<QString, std::string> m_cEngineCoreName;
    // Reports made so far.
    mutable quint64 m_nReports = 0;
    // findPath's text; its buffer is kept while the paths it makes are known.
    QString m_cPathScratch;
    QHash<quint64, TypeInfo> m_cTypeCache;
    // Detailed declaration texts by type and lifetime class, while the type cache stays as it is.
    QHash<QPair<quint64, int>, QString> m_cDetailedTexts;
    // Bit-field widths by type handle, dropped with the type descriptions and when symbols change.
    QHash<quint64, int> m_cBitfieldWidths;
    QStringList m_cCoreNames;
    VariableMap m_cVariables;
    QStringList m_cWatches;
    CoreServices* m_pEngine;
    qint64 m_nNextOrder = 1;
    QMap<VariableKey, QList<VariableHandleList>> m_cRetainedLists;
    QMap<QString, QList<MemoryRegion>> m_cMemoryRegions;
    QMap<QString, bool> m_cForceRebuild;
    QHash<QString, Helper::DelayEvent> m_cUpdateEvents;
    QMap<VariableKey, int> m_cPreferredFormats;
};

} // namespace Morvanth::Debugger
