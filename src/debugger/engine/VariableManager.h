#pragma once

#include "common/DelayEvent.h"
#include "debugger/engine/CoreServices.h"
#include "debugger/engine/TypeInfo.h"
#include "debugger/engine/VariableId.h"
#include "debugger/engine/VariableRecord.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <map>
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
    using RemovedSet = std::map<VariableId, bool>;

    explicit VariableManager(CoreServices* in_pEngine);
    ~VariableManager() override;

    // Replaces the watches and preferred formats by those of the settings; drops every variable.
    virtual void load(Common::File::UserSettings& in_cSettings);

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

    // Look-ups.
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
    void collectSubtree(const VariableId& in_cId, RemovedSet& io_cRemoved) const;
    void reset(bool in_bSilent, bool in_bKeepHandles);

    // Watches and updates.
    bool addWatch(const QString& in_cName, bool in_bShow);
    void scheduleUpdate(const QString& in_cCoreName);
    bool flushUpdate(const QString& in_cCoreName);

signals:
    void variableReload(Morvanth::Debugger::VariableId in_sId);
    void variablesRemoved(const Morvanth::Debugger::VariableList& in_cVariables);
    void variableShow(Morvanth::Debugger::VariableId in_sId, bool in_bRaise);
    void variablesChanged(QString in_cCoreName, QStringList in_cVariables, bool in_bForceUpdate);
    void watchAdded(QString in_cName);
    void watchRemoved(QString in_cName);
    void watchShow(QString in_cName);

public slots:
    void onSymbolsChange(QString in_CoreName, bool in_bShowSymbols);

protected slots:
    void onDelayEventUpdate(const Morvanth::Helper::DelayEvent& in_cEvent);

private:
    friend class ::TestVariableManager;

    bool coreDebug(const QString& in_cCoreName, CORE_DEBUG** out_pApi, void** out_pHandle) const;
    void report(CORE_DEBUG* in_pApi, const QString& in_cContext) const;
    void resolveChildren(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cParent,
                         VariableList& out_cChildren, int in_nDepth);
    // Each handle of a list under the root, and one level of its children.
    void resolveTopLevel(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi, const QString& in_cRoot,
                         const VariableHandleList& in_cList);
    int defaultFormatOf(const TypeInfo& in_cType) const;
    // Per core, the removed identities of the smallest depth.
    std::map<QString, VariableList> topmost(const RemovedSet& in_cRemoved) const;

    QHash<quint64, TypeInfo> m_cTypeCache;
    QMap<VariableId, VariableRecord> m_cVariables;
    QStringList m_cWatches;
    CoreServices* m_pEngine;
    qint64 m_nNextOrder = 1;
    QMap<VariableId, QList<VariableHandleList>> m_cRetainedLists;
    QMap<QString, bool> m_cForceRebuild;
    QHash<QString, Helper::DelayEvent> m_cUpdateEvents;
    QMap<VariableId, int> m_cPreferredFormats;
};

} // namespace Morvanth::Debugger
