#include "VariableManager.h"

#include "common/UserSettings.h"
#include "debugger/engine/SymbolManager.h"

#include <QSet>

#include <algorithm>
#include <iterator>

namespace Morvanth::Debugger {

namespace {

const char* const s_pUpdateName = "VariableManager::onDelayEventUpdate()";

bool isSoftFailure(int in_nResult)
{
    return in_nResult == 0 || in_nResult == 43 || in_nResult == 54;
}

QString kindWord(int in_nKind)
{
    switch (in_nKind) {
    case 'a': return QStringLiteral("array");
    case 'b': return QStringLiteral("basic");
    case 'e': return QStringLiteral("enum");
    case 'f': return QStringLiteral("function");
    case 'm': return QStringLiteral("member");
    case 'p': return QStringLiteral("pointer");
    case 's': return QStringLiteral("struct");
    case 't': return QStringLiteral("typedef");
    case 'u': return QStringLiteral("union");
    case 'x': return QStringLiteral("param");
    default: return QString();
    }
}

// The path without its components in angle brackets.
QString plainPath(const QString& in_cPath)
{
    QString cPlain;
    for (const QString& cPiece : in_cPath.split(QStringLiteral("/<"))) {
        if (cPiece.endsWith(QLatin1Char('>')))
            continue;
        const int nClose = cPiece.indexOf(QLatin1String(">/"));
        cPlain += nClose < 0 ? cPiece : cPiece.mid(nClose + 1);
    }
    return cPlain;
}

int depthOf(const QString& in_cPath)
{
    return int(in_cPath.count(QLatin1Char('/')));
}

} // namespace

VariableManager::VariableManager(CoreServices* in_pEngine)
    : m_pEngine(in_pEngine)
{
    qRegisterMetaType<VariableId>();
    qRegisterMetaType<VariableList>();
    if (SymbolManager* pSymbols = m_pEngine->symbolManager())
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &VariableManager::onSymbolsChange);
}

VariableManager::~VariableManager() = default;

bool VariableManager::coreDebug(const QString& in_cCoreName, CORE_DEBUG** out_pApi, void** out_pHandle) const
{
    return m_pEngine->getCoreDebug(in_cCoreName.toStdString(), out_pApi, out_pHandle);
}

void VariableManager::report(CORE_DEBUG* in_pApi, const QString& in_cContext) const
{
    m_pEngine->reportError(in_pApi, in_cContext.toStdString(), nullptr);
}

// ---- Types

const TypeInfo& VariableManager::getTypeInfo(CORE_DEBUG* in_pApi, quint64 in_nType)
{
    auto itCached = m_cTypeCache.constFind(in_nType);
    if (itCached != m_cTypeCache.constEnd())
        return itCached.value();
    TypeInfo cInfo;
    const auto check = [&](int in_nResult, const char* in_pQuery, bool in_bSoft) {
        if (in_nResult == 0 || (in_bSoft && isSoftFailure(in_nResult)))
            return in_nResult == 0;
        report(in_pApi, QStringLiteral("VariableManager::getTypeInfo() - %1()").arg(QLatin1String(in_pQuery)));
        return false;
    };
    int nKind = 0;
    if (check(in_pApi->cd_get_kind_of_type(in_nType, &nKind), "cd_get_kind_of_type", false))
        cInfo.kind = nKind;
    uint32_t nValue = 0;
    if (check(in_pApi->cd_get_type_qualifiers(in_nType, &nValue), "cd_get_type_cv_qualifiers", true))
        cInfo.qualifiers = nValue;
    if (check(in_pApi->cd_get_array_type_size(in_nType, &nValue), "cd_get_array_type_size", true))
        cInfo.elementCount = nValue;
    if (check(in_pApi->cd_get_type_size(in_nType, &nValue), "cd_get_type_size", true))
        cInfo.size = nValue;
    const Device::EnumeratorDescription* pEntries = nullptr;
    uint32_t nCount = 0;
    if (check(in_pApi->cd_get_type_enumerator_descriptions(in_nType, &pEntries, &nCount),
              "cd_get_type_enumerator_descriptions", true)) {
        for (uint32_t n = 0; pEntries && n < nCount; ++n)
            cInfo.enumerators.push_back({QString::fromLatin1(pEntries[n].name), pEntries[n].value});
    }
    const char* pName = nullptr;
    check(in_pApi->cd_get_type_name(in_nType, &pName), "cd_get_type_name", false);
    cInfo.name = pName && *pName ? QString::fromLatin1(pName) : kindWord(cInfo.kind);
    bool bChildren = false;
    if (cInfo.kind != 'b') {
        Device::HandleList cChildren{0, nullptr};
        bChildren = check(in_pApi->cd_get_child_types(in_nType, &cChildren), "cd_get_child_types", true);
        if (bChildren && cChildren.handles)
            cInfo.childTypes.assign(cChildren.handles, cChildren.handles + cChildren.count);
    }
    auto it = m_cTypeCache.constFind(in_nType);
    if (it == m_cTypeCache.constEnd())
        it = m_cTypeCache.insert(in_nType, cInfo);
    if (bChildren) {
        const std::vector<quint64> cChildTypes = it.value().childTypes;
        for (quint64 nChild : cChildTypes)
            getTypeInfo(in_pApi, nChild);
    }
    return m_cTypeCache.constFind(in_nType).value();
}

QString VariableManager::typeGlyph(const TypeInfo& in_cType, int in_nLifetimeClass)
{
    QString cText;
    if (in_cType.qualifiers & 2)
        cText += QLatin1Char('v');
    if (in_cType.qualifiers & 1)
        cText += QLatin1Char('k');
    if (in_nLifetimeClass == 1 || in_nLifetimeClass == 2)
        cText += QLatin1Char('s');
    if (!cText.isEmpty())
        cText += QLatin1Char(':');
    switch (in_cType.kind) {
    case 'a':
        cText += in_cType.elementCount == 1 ? QStringLiteral("[ ]") : QStringLiteral("[%1]").arg(in_cType.elementCount);
        break;
    case 'b':
        if (in_cType.name.contains(QLatin1String("void"))) {
            cText += QLatin1String("void");
            break;
        }
        cText += in_cType.name.contains(QLatin1String("unsigned")) ? QChar('+') : QChar(0x00B1);
        if (in_cType.name.contains(QLatin1String("float")) || in_cType.name.contains(QLatin1String("double")))
            cText += QLatin1String("0.0");
        else
            cText += QString::number(quint64(in_cType.size) * 8);
        break;
    case 'e': cText += QLatin1Char('E'); break;
    case 'f': cText += QChar(0xFF46); break;
    case 'p': cText += QLatin1Char('*'); break;
    case 's': cText += QLatin1Char('S'); break;
    case 't': cText += QLatin1Char('T'); break;
    case 'u': cText += QChar(0x222A); break;
    default: break;
    }
    return cText;
}

bool VariableManager::lookupEnumerators(quint64 in_nType, bool in_bDecorate, std::vector<EnumeratorEntry>& out_cEntries) const
{
    auto it = m_cTypeCache.constFind(in_nType);
    if (it == m_cTypeCache.constEnd())
        return !out_cEntries.empty();
    out_cEntries = it.value().enumerators;
    if (in_bDecorate) {
        for (EnumeratorEntry& cEntry : out_cEntries)
            cEntry.name = QStringLiteral("%1 (%2)").arg(cEntry.name).arg(cEntry.value);
    }
    return !out_cEntries.empty();
}

bool VariableManager::isArray(const VariableId& in_cId)
{
    const quint64 nType = m_cVariables[in_cId].typeHandle;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!nType || !coreDebug(in_cId.coreName, &pApi, &pHandle))
        return false;
    return getTypeInfo(pApi, nType).kind == 'a';
}

uint VariableManager::arraySize(const VariableId& in_cId)
{
    const quint64 nType = m_cVariables[in_cId].typeHandle;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
        return 0;
    return getTypeInfo(pApi, nType).elementCount;
}

void VariableManager::releaseTypeInfo(const QString&, CORE_DEBUG*)
{
    // The descriptions are copies: nothing of the library's is freed.
    m_cTypeCache.clear();
}

// ---- Look-ups and retained lists

VariableRecord* VariableManager::findRecord(const VariableId& in_cId)
{
    auto it = m_cVariables.find(in_cId);
    if (it != m_cVariables.end())
        return &it.value();
    const QString& cPath = in_cId.path;
    const int nFirst = cPath.indexOf(QLatin1Char('/'), 1);
    for (int nSlash = nFirst < 0 ? -1 : cPath.indexOf(QLatin1Char('/'), nFirst + 1); nSlash >= 0;
         nSlash = cPath.indexOf(QLatin1Char('/'), nSlash + 1)) {
        const VariableId cAncestor(in_cId.coreName, cPath.left(nSlash));
        auto itAncestor = m_cVariables.constFind(cAncestor);
        if (itAncestor == m_cVariables.constEnd())
            break;
        if (!itAncestor.value().childrenResolved) {
            VariableList cScratch;
            expandVariable(cAncestor, cScratch);
        }
    }
    it = m_cVariables.find(in_cId);
    return it == m_cVariables.end() ? nullptr : &it.value();
}

bool VariableManager::ensureVariable(const VariableId& in_cId)
{
    if (m_cVariables.contains(in_cId))
        return true;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
        return false;
    const QString& cPath = in_cId.path;
    for (int nStart = rootPrefixLength(cPath);;) {
        const int nSlash = cPath.indexOf(QLatin1Char('/'), nStart);
        if (nSlash < 0)
            break;
        const VariableId cAncestor(in_cId.coreName, cPath.left(nSlash));
        auto itAncestor = m_cVariables.constFind(cAncestor);
        if (itAncestor == m_cVariables.constEnd())
            break;
        if (!itAncestor.value().childrenResolved) {
            VariableList cScratch;
            expand(pApi, pHandle, cAncestor, cScratch);
        }
        nStart = nSlash + 1;
    }
    return m_cVariables.contains(in_cId);
}

VariableId VariableManager::lookupVariable(const VariableId& in_cId)
{
    // Children sort before their parent, so the walk starts again after an expansion; each record is
    // expanded once at most.
    QSet<QString> cExpanded;
    for (bool bExpanded = true; bExpanded;) {
        bExpanded = false;
        for (auto it = m_cVariables.begin(); it != m_cVariables.end() && !bExpanded; ++it) {
            if (it.key().coreName != in_cId.coreName || !it.key().path.contains(QLatin1String("/<")))
                continue;
            const QString cPlain = plainPath(it.key().path);
            if (in_cId.path == cPlain)
                return it.key();
            if (in_cId.path.startsWith(cPlain) && !it.value().childrenResolved && !cExpanded.contains(it.key().path)) {
                CORE_DEBUG* pApi = nullptr;
                void* pHandle = nullptr;
                if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
                    continue;
                cExpanded.insert(it.key().path);
                VariableList cScratch;
                expand(pApi, pHandle, VariableId(it.key()), cScratch);
                bExpanded = true;
            }
        }
    }
    return in_cId;
}

VariableId VariableManager::completeName(const QString& in_cCoreName, const QString& in_cText, const QString& in_cPrefix,
                                         bool in_bForward, bool in_bDeep)
{
    const QString cReference = in_cText.endsWith(QLatin1Char('/')) ? in_cText.chopped(1) : in_cText;
    const QString& cActive = variableRoots().at(0);
    const auto isCandidate = [&](const VariableId& in_cId) {
        return in_cId.coreName == in_cCoreName && !in_cId.path.startsWith(cActive);
    };
    auto itPosition = m_cVariables.begin();
    for (; itPosition != m_cVariables.end(); ++itPosition) {
        if (isCandidate(itPosition.key()) && stripRoot(itPosition.key().path) == cReference)
            break;
    }
    if (itPosition != m_cVariables.end() && !itPosition.value().childrenResolved) {
        VariableList cScratch;
        expandVariable(itPosition.key(), cScratch);
    }
    if (in_bForward && itPosition == m_cVariables.end())
        itPosition = m_cVariables.begin();
    for (int n = m_cVariables.size(); n > 0; --n) {
        if (in_bForward) {
            if (++itPosition == m_cVariables.end())
                itPosition = m_cVariables.begin();
        } else if (itPosition == m_cVariables.begin()) {
            itPosition = m_cVariables.end();
            continue;
        } else {
            --itPosition;
        }
        if (!isCandidate(itPosition.key()))
            continue;
        const QString cName = stripRoot(itPosition.key().path);
        if (cName.startsWith(in_cPrefix) && cName != cReference &&
            (in_bDeep || cName.indexOf(QLatin1Char('/'), in_cPrefix.size()) < 0))
            return itPosition.key();
    }
    return VariableId();
}

bool VariableManager::descendantPaths(const VariableId& in_cId, QStringList& out_cPaths)
{
    out_cPaths.clear();
    auto it = m_cVariables.constFind(in_cId);
    if (it == m_cVariables.constEnd())
        return false;
    if (!it.value().childrenResolved) {
        VariableList cScratch;
        expandVariable(in_cId, cScratch);
    }
    const QString cPrefix = in_cId.path + QLatin1Char('/');
    std::map<qint64, QStringList> cByOrder;
    for (auto itRecord = m_cVariables.constBegin(); itRecord != m_cVariables.constEnd(); ++itRecord) {
        if (itRecord.key().coreName == in_cId.coreName && itRecord.key().path.startsWith(cPrefix))
            cByOrder[itRecord.value().order].append(itRecord.key().path);
    }
    for (const auto& cGroup : cByOrder)
        out_cPaths += cGroup.second;
    return !out_cPaths.isEmpty();
}

void VariableManager::retainList(const VariableId& in_cRoot, VariableHandleList in_cList)
{
    if (in_cList.count > 0) {
        m_cRetainedLists[in_cRoot].append(in_cList);
        return;
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (coreDebug(in_cRoot.coreName, &pApi, &pHandle))
        pApi->cd_free_variables(pHandle, &in_cList);
}

void VariableManager::collectFileGlobals(const QString& in_cCoreName, CORE_DEBUG* in_pApi, VariableHandleList& out_cList)
{
    const VariableId cRoot(in_cCoreName, variableRoots().at(6));
    SymbolManager* pSymbols = m_pEngine->symbolManager();
    std::vector<void*> cHandles(out_cList.handles, out_cList.handles + out_cList.count);
    for (size_t nFile = 0; pSymbols && nFile < pSymbols->symbolFileCount(); ++nFile) {
        const SymbolFile* pRecord = pSymbols->symbolFile(nFile);
        if (!pRecord)
            continue;
        for (const auto& cEntry : pRecord->unitLists) {
            for (const Device::HandleList& cUnits : cEntry.second) {
                for (uint32_t nUnit = 0; nUnit < cUnits.count; ++nUnit) {
                    VariableHandleList cList{0, nullptr};
                    if (in_pApi->cd_get_file_globals(cUnits.handles[nUnit], &cList) != 0)
                        continue;
                    retainList(cRoot, cList);
                    cHandles.insert(cHandles.end(), cList.handles, cList.handles + cList.count);
                }
            }
        }
    }
    delete[] out_cList.handles;
    out_cList.count = uint32_t(cHandles.size());
    out_cList.handles = new void*[std::max<size_t>(1, cHandles.size())];
    std::copy(cHandles.begin(), cHandles.end(), out_cList.handles);
}

// ---- Resolution

int VariableManager::defaultFormatOf(const TypeInfo& in_cType) const
{
    if (!in_cType.enumerators.empty())
        return FormatSymbolicAlt;
    if (in_cType.kind == 'b') {
        for (const char* pWord : {"char", "int", "long", "short"}) {
            if (in_cType.name.contains(QLatin1String(pWord)))
                return in_cType.name.contains(tr("unsigned")) ? FormatUnsigned : FormatSigned;
        }
    }
    return FormatHex;
}

VariableId VariableManager::resolveVariable(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                                            const QString& in_cParentPath, void* in_pVariable, quint64& io_nNameless,
                                            const QString& in_cSuffix)
{
    const char* pName = nullptr;
    in_pApi->cd_get_variable_name(in_pVariable, &pName);
    uint64_t nType = 0;
    const int nResult = in_pApi->cd_get_type_of_variable(in_pVariable, &nType);
    if (nResult != 0)
        report(in_pApi, QStringLiteral("VariableManager::resolveVariable() - cd_get_type_of_variable()"));
    QString cPath;
    int nFormat = FormatHex;
    if (nResult == Device::CD_ERR_CHILD_WITHOUT_NAME) {
        cPath = in_cParentPath.chopped(1);
        if (in_cSuffix.isEmpty() && !cPath.endsWith(QLatin1Char('*')))
            cPath += QLatin1String("/*");
        nFormat = FormatUnsigned;
    } else if (nResult == Device::CD_ERR_NAMELESS_BITFIELD) {
        cPath = in_cParentPath + tr("<nameless(%1)>").arg(io_nNameless++);
        nFormat = FormatUnsigned;
    } else if (nResult != 0) {
        report(in_pApi, QStringLiteral("VariableManager::resolveVariable() - cd_get_variable_name()"));
        return VariableId();
    } else if (pName) {
        cPath = in_cParentPath + (*pName ? QString::fromLatin1(pName) : QStringLiteral("<unassigned>"));
    } else if (nType) {
        cPath = in_cParentPath.chopped(1);
        if (in_cSuffix.isEmpty())
            cPath += tr("/<%1>").arg(getTypeInfo(in_pApi, nType).name);
    }
    int nWidth = 0;
    if (nResult == 0 && !cPath.isEmpty() && nType) {
        const TypeInfo& cType = getTypeInfo(in_pApi, nType);
        bool bBitfield = false;
        int nTest = 1;
        if (in_pApi->cd_is_member_bitfield_ex)
            nTest = in_pApi->cd_is_member_bitfield_ex(nType, &bBitfield);
        else if (cType.kind == 'm')
            nTest = in_pApi->cd_is_member_bitfield(nType, &bBitfield);
        if (nTest == 0 && bBitfield) {
            Device::BitfieldProperties cProperties{0, 0};
            const int nProperties = in_pApi->cd_get_type_bitfield_properties_ex
                                        ? in_pApi->cd_get_type_bitfield_properties_ex(nType, &cProperties)
                                        : in_pApi->cd_get_type_bitfield_properties(nType, &cProperties);
            nWidth = nProperties == 0 ? int(cProperties.width) : 0;
        }
        nFormat = defaultFormatOf(cType);
    }
    cPath += in_cSuffix;
    const VariableId cId(in_cCoreName, cPath);

    VariableRecord cRecord;
    cRecord.typeHandle = nType;
    cRecord.valueText = QStringLiteral("...");
    int nClass = 0;
    if (in_pApi->cd_get_variable_lifetime_class(in_pVariable, &nClass) == 0)
        cRecord.lifetimeClass = in_pFrame && nClass == 3 ? 0 : nClass;
    else
        cRecord.lifetimeClass = in_pFrame ? 0 : 3;
    cRecord.frameHandle = in_pFrame;
    cRecord.variableHandle = in_pVariable;
    cRecord.defaultFormat = nFormat;
    cRecord.format = m_cPreferredFormats.value(cId, nFormat);
    cRecord.order = m_nNextOrder++;
    cRecord.isBitfield = nWidth != 0;
    cRecord.bitfieldWidth = nWidth;
    cRecord.readOnly = true;
    cRecord.inRegister = false;
    cRecord.valid = true;
    cRecord.childrenResolved = false;
    m_cVariables.insert(cId, cRecord);

    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (nType && coreDebug(in_cCoreName, &pApi, &pHandle)) {
        const TypeInfo& cType = getTypeInfo(pApi, nType);
        if (cType.kind == 'a')
            m_nNextOrder += cType.elementCount;
    }
    return cId;
}

void VariableManager::resolveChildVariables(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cParent,
                                            VariableList& out_cChildren)
{
    resolveChildren(in_pApi, in_pHandle, in_cParent, out_cChildren, 0);
}

void VariableManager::resolveChildren(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cParent,
                                      VariableList& out_cChildren, int in_nDepth)
{
    const VariableRecord cParent = m_cVariables[in_cParent];
    if (!cParent.variableHandle)
        return;
    VariableHandleList cList{0, nullptr};
    const int nResult = in_pApi->cd_get_child_variables(cParent.variableHandle, &cList);
    if (nResult != 0 && nResult != Device::CD_ERR_NO_CHILDREN) {
        report(in_pApi, tr("VariableManager::resolveChildVariables() - cd_get_child_variables(%1)").arg(in_cParent.path));
        return;
    }
    quint64 nNameless = 1;
    const QString cParentPath = in_cParent.path + QLatin1Char('/');
    for (uint32_t n = 0; n < cList.count; ++n) {
        const VariableId cChild = resolveVariable(in_cParent.coreName, cParent.frameHandle, in_pApi, cParentPath,
                                                  cList.handles[n], nNameless, QString());
        if (cChild.path != in_cParent.path) {
            out_cChildren.append(cChild);
        } else if (in_nDepth + 1 < MaxSameIdDepth) {
            resolveChildren(in_pApi, in_pHandle, cChild, out_cChildren, in_nDepth + 1);
        } else {
            report(in_pApi, QStringLiteral("VariableManager::resolveChildVariables() - pointer targets of %1 nested "
                                           "deeper than %2 levels")
                                .arg(in_cParent.path)
                                .arg(MaxSameIdDepth));
        }
    }
    if (cList.count > 0)
        m_cRetainedLists[in_cParent].append(cList);
}

void VariableManager::resolveArray(CORE_DEBUG* in_pApi, const VariableId& in_cArray, uint in_nFirst, uint in_nCount,
                                   VariableList& out_cElements)
{
    const VariableRecord cArray = m_cVariables.value(in_cArray);
    VariableHandleList cList{0, nullptr};
    if (in_pApi->cd_get_variable_array_entries(cArray.variableHandle, in_nFirst, in_nCount, &cList) != 0) {
        report(in_pApi, QStringLiteral("VariableManager::resolveArray() - cd_get_variable_array_entries()"));
        return;
    }
    quint64 nNameless = 1;
    const QString cParentPath = in_cArray.path + QLatin1Char('/');
    for (uint32_t n = 0; n < cList.count; ++n)
        out_cElements.append(resolveVariable(in_cArray.coreName, cArray.frameHandle, in_pApi, cParentPath,
                                             cList.handles[n], nNameless, tr("/[%1]").arg(quint64(in_nFirst) + n)));
    if (cList.count > 0)
        m_cRetainedLists[in_cArray].append(cList);
}

bool VariableManager::resolveArrayRange(const VariableId& in_cArray, uint in_nFirst, uint in_nCount)
{
    auto it = m_cVariables.constFind(in_cArray);
    if (it == m_cVariables.constEnd())
        return false;
    const qint64 nBase = it.value().order;
    const quint64 nType = it.value().typeHandle;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cArray.coreName, &pApi, &pHandle))
        return false;
    const uint nSize = getTypeInfo(pApi, nType).elementCount;
    if (quint64(in_nFirst) + in_nCount > nSize) {
        if (nSize < in_nFirst)
            return false;
        in_nCount = nSize - in_nFirst;
    }
    if (in_nCount > 0) {
        if (!coreDebug(in_cArray.coreName, &pApi, &pHandle))
            return false;
        const qint64 nKept = m_nNextOrder;
        m_nNextOrder = nBase + in_nFirst + 2;
        VariableList cElements;
        resolveArray(pApi, in_cArray, in_nFirst, in_nCount, cElements);
        m_nNextOrder = nKept;
        for (const VariableId& cElement : cElements) {
            VariableList cScratch;
            expand(pApi, pHandle, cElement, cScratch);
        }
    }
    emit variableReload(in_cArray);
    return true;
}

void VariableManager::expand(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, VariableList& out_cChildren)
{
    auto it = m_cVariables.constFind(in_cId);
    if (it == m_cVariables.constEnd() || it.value().format == FormatRaw)
        return;
    const VariableRecord cRecord = it.value();
    const TypeInfo cType = getTypeInfo(in_pApi, cRecord.typeHandle);
    if (cType.kind == 'a') {
        const QString cPrefix = in_cId.path + QLatin1Char('/');
        uint nCount = 0;
        for (auto itKnown = m_cVariables.constBegin(); itKnown != m_cVariables.constEnd(); ++itKnown) {
            const VariableId& cKnown = itKnown.key();
            if (cKnown.coreName == in_cId.coreName && cKnown.path.startsWith(cPrefix) &&
                !cKnown.path.endsWith(QLatin1String("/<raw>")))
                ++nCount;
        }
        if (nCount < 5)
            nCount = std::min<uint>(cType.elementCount, 5);
        // Entries known at any depth below the array count; no more elements than it has are asked for.
        nCount = std::min<uint>(nCount, cType.elementCount);
        const qint64 nKept = m_nNextOrder;
        m_nNextOrder = cRecord.order + 1;
        addRawEntry(in_cId, cRecord.typeHandle, out_cChildren);
        resolveArray(in_pApi, in_cId, 0, nCount, out_cChildren);
        m_nNextOrder = nKept + nCount + 1;
    } else {
        if (cType.kind == 'p' && cType.childTypes.size() == 1 && getTypeInfo(in_pApi, cType.childTypes[0]).kind == 'b')
            addRawEntry(in_cId, cType.childTypes[0], out_cChildren);
        releaseLists(VariableId(in_cId.coreName, in_cId.path + QLatin1Char('/')), false);
        m_cVariables[in_cId].childrenResolved = false;
        VariableList cChildren;
        resolveChildVariables(in_pApi, in_pHandle, in_cId, cChildren);
        out_cChildren += cChildren;
    }
    auto itAfter = m_cVariables.find(in_cId);
    if (itAfter != m_cVariables.end())
        itAfter.value().childrenResolved = true;
}

bool VariableManager::expandVariable(const VariableId& in_cId, VariableList& out_cChildren)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
        return false;
    expand(pApi, pHandle, in_cId, out_cChildren);
    return m_cVariables[in_cId].childrenResolved;
}

void VariableManager::addRawEntry(const VariableId& in_cId, quint64 in_nType, VariableList& out_cEntries)
{
    auto it = m_cVariables.constFind(in_cId);
    if (it == m_cVariables.constEnd())
        return;
    VariableRecord cRaw = it.value();
    cRaw.order = m_nNextOrder++;
    cRaw.format = FormatRaw;
    cRaw.defaultFormat = FormatRaw;
    cRaw.childrenResolved = true;
    cRaw.typeHandle = in_nType;
    const VariableId cRawId(in_cId.coreName, tr("%1/%2").arg(in_cId.path, QStringLiteral("<raw>")));
    m_cVariables.insert(cRawId, cRaw);
    out_cEntries.append(cRawId);
}

bool VariableManager::resolveFrameVariables(const QString& in_cCoreName, void* in_pFrame, int in_nResult, int in_nRoot,
                                            VariableHandleList in_cList)
{
    retainList(VariableId(in_cCoreName, QStringLiteral("/frame/")), in_cList);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    static const int s_aAccepted[] = {0, 30, 31, 38, 41, 47, 88, 89, 91, 94};
    if (std::find(std::begin(s_aAccepted), std::end(s_aAccepted), in_nResult) == std::end(s_aAccepted)) {
        report(pApi, QStringLiteral("VariableManager::resolveFrameVariables() - variable list error"));
        return false;
    }
    resolveTopLevel(in_cCoreName, in_pFrame, pApi, variableRoots().at(in_nRoot), in_cList);
    return true;
}

void VariableManager::resolveTopLevel(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                                      const QString& in_cRoot, const VariableHandleList& in_cList)
{
    quint64 nNameless = 1;
    for (uint32_t n = 0; n < in_cList.count; ++n) {
        const VariableId cId = resolveVariable(in_cCoreName, in_pFrame, in_pApi, in_cRoot, in_cList.handles[n],
                                               nNameless, QString());
        CORE_DEBUG* pIdApi = nullptr;
        void* pIdHandle = nullptr;
        if (coreDebug(cId.coreName, &pIdApi, &pIdHandle)) {
            VariableList cScratch;
            expand(pIdApi, pIdHandle, cId, cScratch);
        }
    }
}

void VariableManager::releaseLists(const VariableId& in_cPrefix, bool in_bKeep)
{
    QList<QPair<QString, VariableHandleList>> cTaken;
    for (auto it = m_cRetainedLists.begin(); it != m_cRetainedLists.end();) {
        if (it.key().coreName != in_cPrefix.coreName || !it.key().path.startsWith(in_cPrefix.path)) {
            ++it;
            continue;
        }
        for (const VariableHandleList& cList : it.value())
            cTaken.append({it.key().coreName, cList});
        it = m_cRetainedLists.erase(it);
    }
    if (in_bKeep)
        return;
    for (auto& cEntry : cTaken) {
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (coreDebug(cEntry.first, &pApi, &pHandle))
            pApi->cd_free_variables(pHandle, &cEntry.second);
    }
}

const QStringList& VariableManager::variableRoots()
{
    static const QStringList s_cRoots = [] {
        QStringList cRoots;
        for (const char* pScope : {"active/", "asm/", "local/", "formal/", "statics/", "file/"})
            cRoots.append(QStringLiteral("/frame/") + QLatin1String(pScope));
        cRoots.append(QStringLiteral("/global/"));
        return cRoots;
    }();
    return s_cRoots;
}

int VariableManager::rootPrefixLength(const QString& in_cPath)
{
    for (const QString& cRoot : variableRoots()) {
        if (in_cPath.startsWith(cRoot))
            return cRoot.size();
    }
    return 0;
}

QString VariableManager::stripRoot(const QString& in_cPath)
{
    return in_cPath.mid(rootPrefixLength(in_cPath));
}

const std::map<int, QString>& VariableManager::formatNames()
{
    static const std::map<int, QString> s_cNames = {
        {1, QStringLiteral("binary")},      {2, QStringLiteral("octal")},
        {3, QStringLiteral("unsigned")},    {4, QStringLiteral("signed")},
        {5, QStringLiteral("hex")},         {6, QStringLiteral("symbolic")},
        {7, QStringLiteral("char")},        {8, QStringLiteral("ascii")},
        {9, QStringLiteral("scientific")},  {10, QStringLiteral("float")},
        {11, QStringLiteral("fractional Q1.x")}, {13, QStringLiteral("symbolic (alt)")},
    };
    return s_cNames;
}

int VariableManager::formatFromName(const QString& in_cName)
{
    for (const auto& cEntry : formatNames()) {
        if (cEntry.second == in_cName)
            return cEntry.first;
    }
    return FormatUnknown;
}

// ---- Lists

bool VariableManager::rebuildLists(const QString& in_cCoreName, bool in_bForce)
{
    if (m_pEngine->isCoreRunning(in_cCoreName.toStdString()))
        return false;
    const auto takesPart = [&](const VariableId& in_cId, const VariableRecord& in_cRecord) {
        return in_cId.coreName == in_cCoreName && (in_bForce || in_cRecord.frameHandle);
    };
    std::map<QString, VariableId> cBefore;
    for (auto it = m_cVariables.begin(); it != m_cVariables.end(); ++it) {
        if (!takesPart(it.key(), it.value()))
            continue;
        cBefore.emplace(it.key().path, it.key());
        it.value().valid = false;
        it.value().childrenResolved = false;
        it.value().variableHandle = nullptr;
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    bool bUpdated = false;
    if (in_bForce) {
        const bool bGlobals = updateGlobalList(in_cCoreName);
        const bool bFrame = updateFrameList(in_cCoreName);
        bUpdated = bGlobals || bFrame;
    } else {
        bUpdated = updateFrameList(in_cCoreName);
    }
    if (!bUpdated) {
        emit variablesChanged(in_cCoreName, QStringList(), false);
        return false;
    }
    for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
        if (takesPart(it.key(), it.value()))
            cBefore.emplace(it.key().path, it.key());
    }

    std::map<quint64, QStringList> cChanged;
    RemovedSet cRemoved;
    const auto changed = [&](const VariableId& in_cId) {
        const VariableRecord& cRecord = m_cVariables[in_cId];
        cChanged[quint64(cRecord.order)].append(in_cId.path);
    };
    for (const auto& cEntry : cBefore) {
        const VariableId& cId = cEntry.second;
        auto it = m_cVariables.constFind(cId);
        if (it == m_cVariables.constEnd())
            continue;
        if (it.value().valid) {
            changed(cId);
            continue;
        }
        const QString cParentPath = cId.path.left(cId.path.lastIndexOf(QLatin1Char('/')));
        const VariableId cParent(in_cCoreName, cParentPath);
        auto itParent = m_cVariables.constFind(cParent);
        if (cParentPath.lastIndexOf(QLatin1Char('/')) > 1 && itParent != m_cVariables.constEnd() && itParent.value().valid) {
            VariableList cScratch;
            if (!itParent.value().childrenResolved)
                expand(pApi, pHandle, cParent, cScratch);
            auto itAgain = m_cVariables.constFind(cId);
            if (itAgain != m_cVariables.constEnd() && !itAgain.value().valid && !itAgain.value().childrenResolved)
                expand(pApi, pHandle, cId, cScratch);
            for (const VariableId& cFound : cScratch)
                changed(cFound);
        }
        auto itNow = m_cVariables.constFind(cId);
        if (itNow != m_cVariables.constEnd() && itNow.value().valid)
            changed(cId);
        else
            collectSubtree(cId, cRemoved);
    }
    if (!cRemoved.empty()) {
        for (const auto& cCore : topmost(cRemoved))
            emit variablesRemoved(cCore.second);
        for (const auto& cEntry : cRemoved)
            m_cVariables.remove(cEntry.first);
    }
    if (!cChanged.empty()) {
        QStringList cPaths;
        for (const auto& cGroup : cChanged)
            cPaths += cGroup.second;
        emit variablesChanged(in_cCoreName, cPaths, false);
    }
    return true;
}

bool VariableManager::updateFrameList(const QString& in_cCoreName)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    const std::string cCore = in_cCoreName.toStdString();
    const CallStack* pStack = m_pEngine->callStack(cCore);
    const uint32_t nIndex = m_pEngine->currentFrame(cCore);
    if (nIndex == 0xFFFFFFFF || !pStack || pStack->frameCount == 0 || nIndex >= pStack->frameCount)
        return false;
    releaseLists(VariableId(in_cCoreName, QStringLiteral("/frame/")), false);
    void* pFrame = pStack->frames[nIndex];
    m_nNextOrder = 65536;
    using ListCall = int (*)(void*, void*, VariableHandleList*);
    const std::pair<ListCall, int> aLists[] = {{pApi->cd_get_asm_cu_variables, 1},
                                               {pApi->cd_get_locals, 2},
                                               {pApi->cd_get_formal_parameters, 3},
                                               {pApi->cd_get_file_scope_statics_by_frame, 4}};
    int nStatics = 0;
    for (const auto& cList : aLists) {
        VariableHandleList cHandles{0, nullptr};
        nStatics = cList.first(pHandle, pFrame, &cHandles);
        if (nStatics == Device::CD_ERR_EARLIER_STOP_FRAME)
            return false;
        resolveFrameVariables(in_cCoreName, pFrame, nStatics, cList.second, cHandles);
    }
    const void* pAddress = m_pEngine->frameAddress(cCore, nIndex);
    if (!pAddress)
        return false;
    std::string cFile;
    uint32_t nLine = 0;
    SymbolManager* pSymbols = m_pEngine->symbolManager();
    if (nStatics == 0 && pSymbols && pSymbols->sourceLocation(cCore, pAddress, cFile, nLine)) {
        if (const uint64_t nUnit = pSymbols->compileUnitForFile(cCore, cFile)) {
            VariableHandleList cHandles{0, nullptr};
            if (pApi->cd_get_file_globals(nUnit, &cHandles) != 0)
                report(pApi, QStringLiteral("VariableManager::updateFrameList()"));
            else
                resolveFrameVariables(in_cCoreName, pFrame, 0, 5, cHandles);
        }
    }
    pApi->cd_free_logical_address(pAddress);
    VariableHandleList cActive{0, nullptr};
    const int nResult = pApi->cd_get_active_variables(pHandle, pFrame, 1, 0, &cActive);
    if (nResult == Device::CD_ERR_EARLIER_STOP_FRAME)
        return false;
    resolveFrameVariables(in_cCoreName, pFrame, nResult, 0, cActive);
    return true;
}

bool VariableManager::updateGlobalList(const QString& in_cCoreName)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    VariableHandleList cList{0, nullptr};
    const int nResult = pApi->cd_get_globals(pHandle, &cList);
    if (nResult != 0 && nResult != 30 && nResult != 31 && nResult != Device::CD_ERR_NO_GLOBALS_ACCELERATOR) {
        report(pApi, QStringLiteral("VariableManager::updateGlobalList() - cd_get_globals()"));
        return false;
    }
    const VariableId cRoot(in_cCoreName, variableRoots().at(6));
    m_nNextOrder = 1;
    releaseLists(cRoot, false);
    const bool bOwnList = nResult == Device::CD_ERR_NO_GLOBALS_ACCELERATOR;
    if (bOwnList) {
        cList = VariableHandleList{0, nullptr};
        collectFileGlobals(in_cCoreName, pApi, cList);
    } else {
        retainList(cRoot, cList);
    }
    resolveTopLevel(in_cCoreName, nullptr, pApi, cRoot.path, cList);
    if (bOwnList)
        delete[] cList.handles;
    return true;
}

void VariableManager::collectSubtree(const VariableId& in_cId, RemovedSet& io_cRemoved) const
{
    if (io_cRemoved.count(in_cId))
        return;
    io_cRemoved[in_cId] = true;
    const QString cPrefix = in_cId.path + QLatin1Char('/');
    for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
        if (it.key().coreName == in_cId.coreName && it.key().path.startsWith(cPrefix))
            io_cRemoved[it.key()] = true;
    }
}

std::map<QString, VariableList> VariableManager::topmost(const RemovedSet& in_cRemoved) const
{
    std::map<QString, VariableList> cSelected;
    std::map<QString, int> cDepths;
    for (const auto& cEntry : in_cRemoved) {
        const VariableId& cId = cEntry.first;
        const int nDepth = depthOf(cId.path);
        auto itDepth = cDepths.find(cId.coreName);
        if (itDepth == cDepths.end() || nDepth < itDepth->second) {
            cDepths[cId.coreName] = nDepth;
            cSelected[cId.coreName] = VariableList{cId};
        } else if (nDepth == itDepth->second) {
            cSelected[cId.coreName].append(cId);
        }
    }
    return cSelected;
}

void VariableManager::reset(bool in_bSilent, bool in_bKeepHandles)
{
    for (const CoreServices::CoreInfo& cCore : m_pEngine->cores(false)) {
        const QString cName = QString::fromStdString(cCore.name);
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (coreDebug(cName, &pApi, &pHandle))
            releaseTypeInfo(cName, pApi);
        for (const VariableId& cKey : m_cRetainedLists.keys())
            releaseLists(cKey, in_bKeepHandles);
    }
    if (!in_bSilent) {
        RemovedSet cRemoved;
        for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
            if (!it.key().coreName.isEmpty() && !it.key().path.isEmpty())
                collectSubtree(it.key(), cRemoved);
        }
        for (const auto& cCore : topmost(cRemoved))
            emit variablesRemoved(cCore.second);
        for (const auto& cEntry : cRemoved)
            m_cVariables.remove(cEntry.first);
    }
    m_cVariables.clear();
}

// ---- Watches, persisted state and updates

bool VariableManager::addWatch(const QString& in_cName, bool in_bShow)
{
    if (in_cName.isEmpty())
        return false;
    const bool bNew = !m_cWatches.contains(in_cName);
    if (bNew) {
        m_cWatches.append(in_cName);
        emit watchAdded(in_cName);
    }
    if (in_bShow)
        emit watchShow(in_cName);
    return bNew;
}

void VariableManager::load(Common::File::UserSettings& in_cSettings)
{
    reset(false, false);
    for (const QString& cWatch : m_cWatches)
        emit watchRemoved(cWatch);
    m_cWatches.clear();
    m_cPreferredFormats.clear();
    const auto count = [&](const char* in_pKey) {
        int nCount = -1;
        return in_cSettings.getInt(in_pKey, nCount) ? nCount : -1;
    };
    const auto text = [&](const QString& in_cKey) {
        std::string cValue;
        return in_cSettings.getString(in_cKey.toStdString(), cValue) ? QString::fromStdString(cValue) : QString();
    };
    for (int n = 0, nCount = count("watches/number"); n < nCount; ++n) {
        const QString cWatch = text(QStringLiteral("watches/%1/").arg(n));
        if (!cWatch.isEmpty() && !m_cWatches.contains(cWatch)) {
            m_cWatches.append(cWatch);
            emit watchAdded(cWatch);
        }
    }
    for (int n = 0, nCount = count("preferredFormats/number"); n < nCount; ++n) {
        const QString cKey = QStringLiteral("preferredFormats/%1/").arg(n);
        const VariableId cId(text(cKey + QLatin1String("coreName")), text(cKey + QLatin1String("name")));
        m_cPreferredFormats[cId] = formatFromName(text(cKey + QLatin1String("format")));
    }
}

void VariableManager::scheduleUpdate(const QString& in_cCoreName)
{
    Helper::DelayEvent& cEvent = m_cUpdateEvents[in_cCoreName];
    cEvent = Helper::DelayEvent(QLatin1String(s_pUpdateName), 1000, this, &VariableManager::onDelayEventUpdate);
    cEvent.trigger(false);
}

bool VariableManager::flushUpdate(const QString& in_cCoreName)
{
    auto it = m_cUpdateEvents.find(in_cCoreName);
    if (it == m_cUpdateEvents.end() || !it.value().isActive())
        return false;
    it.value().trigger(true);
    return true;
}

void VariableManager::onDelayEventUpdate(const Helper::DelayEvent& in_cEvent)
{
    for (const QString& cCore : m_cUpdateEvents.keys()) {
        auto it = m_cUpdateEvents.constFind(cCore);
        if (it == m_cUpdateEvents.constEnd() || &it.value() != &in_cEvent)
            continue;
        const bool bForce = m_cForceRebuild.value(cCore, false);
        m_cForceRebuild[cCore] = false;
        rebuildLists(cCore, bForce);
    }
}

void VariableManager::onSymbolsChange(QString in_CoreName, bool in_bShowSymbols)
{
    if (!in_bShowSymbols)
        rebuildLists(in_CoreName, true);
    bool bKnown = false;
    for (auto it = m_cVariables.begin(); it != m_cVariables.end(); ++it) {
        if (it.key().coreName == in_CoreName) {
            it.value().valid = false;
            bKnown = true;
        }
    }
    m_cForceRebuild[in_CoreName] = !bKnown;
    if (bKnown)
        rebuildLists(in_CoreName, true);
}

} // namespace Morvanth::Debugger
