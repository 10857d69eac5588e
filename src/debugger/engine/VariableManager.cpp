/*
 * Keeps the variables of the debugged cores as a map of records by core and path, filled from the
 * core-debug library, and converts their values to and from text. A stop or a symbol change leads
 * to rebuildLists, which invalidates records, resolves the frame and global lists again and
 * removes what did not come back. Types are copied into caches, but a variable handle lives no
 * longer than the library list it came from, so lists are retained and released together with the
 * records that use them. The map sorts in descending order, children before their parent, and
 * several walks depend on that.
 */
#include "VariableManager.h"

#include "common/StringFunctions.h"
#include "common/UserSettings.h"
#include "debugger/engine/SymbolManager.h"

#include <QSet>

#include <algorithm>
#include <deque>
#include <iterator>

namespace Morvanth::Debugger {

namespace {

const char* const s_pUpdateName = "VariableManager::onDelayEventUpdate()";
// More stored watches or formats than a project can sensibly hold are not read.
constexpr int s_nMaxStoredEntries = 100000;

// Tells which results of a type query go without a report. 43 and 54 still count as no answer:
// getTypeInfo leaves the field at its default then.
bool isSoftFailure(int in_nResult)
{
    return in_nResult == 0 || in_nResult == 43 || in_nResult == 54;
}

// The fallback for a type the library gives no name. An unlisted kind gives an empty text, on
// which frameParameters leaves the parameter out.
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
    // "/global/s/<union>/x" splits at "/<" into "/global/s" and "union>/x". The second piece is
    // cut after its '>', which gives "/global/s/x". In "/global/a/<raw>" the last piece ends with
    // '>' and is dropped whole.
    QString cPlain;
    for (const QString& cPiece : in_cPath.split(QStringLiteral("/<"))) {
        if (cPiece.endsWith(QLatin1Char('>')))
            continue;
        const int nClose = cPiece.indexOf(QLatin1String(">/"));
        // The cut keeps the '/' behind the bracket, so the remaining components stay separated.
        cPlain += nClose < 0 ? cPiece : cPiece.mid(nClose + 1);
    }
    return cPlain;
}

// Counts slashes, the leading one included: "/global/s" has depth 2 and its member "/global/s/x"
// depth 3.
int depthOf(const QString& in_cPath)
{
    return int(in_cPath.count(QLatin1Char('/')));
}

// Each entry of the same core whose path begins with the entry's and a '/'. Those paths sort together just
// before the entry, from the closest up: paths with a character below '/' after the entry's come first, then
// its descendants, then those with a greater character.
template <typename Iterator, typename Visit>
void visitDescendants(Iterator in_itBegin, Iterator in_itEntry, Visit in_fVisit)
{
    const VariableKey& cKey = in_itEntry.key();
    const int nLength = cKey.path.size();
    // From "/global/a" the walk goes back over "/global/a-b", which is passed over, then
    // "/global/a/x", which is visited, and ends at "/global/a1", since '1' is greater than '/'.
    for (auto it = in_itEntry; it != in_itBegin;) {
        --it;
        const QString& cPath = it.key().path;
        // The order of the tests matters: keys are unique, so another path of the same core that
        // starts with the entry's is at least one character longer, and only then is there a
        // character at nLength to look at.
        if (!VariableKey::sameText(it.key().coreName, cKey.coreName) || !cPath.startsWith(cKey.path) ||
            cPath.at(nLength) > QLatin1Char('/'))
            break;
        if (cPath.at(nLength) == QLatin1Char('/'))
            in_fVisit(it);
    }
}

bool isNameCharacter(const QString& in_cText, int in_nIndex)
{
    // A position outside the text is no name character, so the start and the end of the text bound
    // a word as a blank does.
    if (in_nIndex < 0 || in_nIndex >= in_cText.size())
        return false;
    const QChar c = in_cText.at(in_nIndex);
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// The text holds the name as a whole word: no name character right before or after it.
bool namesWholly(const QString& in_cText, const QString& in_cName)
{
    // An empty name is found at any position, so without this test an enumerator without a name
    // could match a text that does not name it.
    if (in_cName.isEmpty())
        return false;
    // In "MODE_AB (2)" the name "MODE_A" is found at 0 but followed by 'B', so the search goes on
    // and ends without a match. "MODE_AB" is followed by a blank and matches.
    for (int i = in_cText.indexOf(in_cName); i >= 0; i = in_cText.indexOf(in_cName, i + 1))
        if (!isNameCharacter(in_cText, i - 1) && !isNameCharacter(in_cText, i + in_cName.size()))
            return true;
    return false;
}

} // namespace

VariableManager::VariableManager(CoreServices* in_pEngine)
    : m_pEngine(in_pEngine)
{
    // The signals carry these types; queued connections and QVariant need them registered with
    // Qt's type system.
    qRegisterMetaType<VariableId>();
    qRegisterMetaType<VariableList>();
    // The engine must own its symbol manager by the time this object is made. Without one the
    // manager works on, but nothing tells it of changed symbols.
    if (SymbolManager* pSymbols = m_pEngine->symbolManager())
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &VariableManager::onSymbolsChange);
}

VariableManager::~VariableManager() = default;

// Gives one common copy of a core's name, added when first asked for. Keys made from it share its
// data, so sameText and compareText settle the core part without reading characters. The reference
// points into the list: do not hold it while another name may be added.
const QString& VariableManager::sharedCoreName(const QString& in_cCoreName)
{
    if (const QString* pKnown = knownCoreName(in_cCoreName))
        return *pKnown;
    m_cCoreNames.append(in_cCoreName);
    return m_cCoreNames.constLast();
}

// The look-up for const methods: a name not yet known comes back as given and is not added. Such a
// key still compares equal by its characters, just more slowly.
QString VariableManager::keyCoreName(const QString& in_cCoreName) const
{
    const QString* pKnown = knownCoreName(in_cCoreName);
    return pKnown ? *pKnown : in_cCoreName;
}

const QString* VariableManager::knownCoreName(const QString& in_cCoreName) const
{
    for (const QString& cName : m_cCoreNames) {
        if (VariableKey::sameText(cName, in_cCoreName))
            return &cName;
    }
    return nullptr;
}

bool VariableManager::coreDebug(const QString& in_cCoreName, CORE_DEBUG** out_pApi, void** out_pHandle) const
{
    return m_pEngine->getCoreDebug(engineCoreName(in_cCoreName), out_pApi, out_pHandle);
}

// Keeps the std::string form of the last core asked for, because the engine takes std::string and
// a refresh asks for the same core many times in a row. The reference changes its text as soon as
// another core is asked for, so copy it where that can happen.
const std::string& VariableManager::engineCoreName(const QString& in_cCoreName) const
{
    if (!VariableKey::sameText(m_cEngineCoreName.first, in_cCoreName))
        m_cEngineCoreName = {in_cCoreName, in_cCoreName.toStdString()};
    return m_cEngineCoreName.second;
}

// The count lets others notice that a report was made. Reporting may run an event loop, so a
// ReadContext or a map position found before it is looked up again when m_nReports has moved on.
void VariableManager::report(CORE_DEBUG* in_pApi, const QString& in_cContext) const
{
    ++m_nReports;
    m_pEngine->reportError(in_pApi, in_cContext.toStdString(), nullptr);
}

// ---- Types

const TypeInfo& VariableManager::getTypeInfo(CORE_DEBUG* in_pApi, quint64 in_nType)
{
    // A known type is answered from the cache. Otherwise all its properties are copied, then those
    // of its child types, so later calls for any of them need no library call. The reference
    // points into the cache and ends with releaseTypeInfo; copy the description where that may
    // happen while it is in use.
    auto itCached = m_cTypeCache.constFind(in_nType);
    if (itCached != m_cTypeCache.constEnd())
        return itCached.value();
    TypeInfo cInfo;
    // True only for result 0, so a field is set only from a real answer. With in_bSoft the codes
    // of isSoftFailure pass without a report, as a query such as the array size does not suit each
    // type.
    const auto check = [&](int in_nResult, const char* in_pQuery, bool in_bSoft) {
        if (in_nResult == 0 || (in_bSoft && isSoftFailure(in_nResult)))
            return in_nResult == 0;
        report(in_pApi, QStringLiteral("VariableManager::getTypeInfo() - %1()").arg(QLatin1String(in_pQuery)));
        return false;
    };
    // If the kind cannot be read it stays 'b', and the query for child types below is left out as
    // well.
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
    // An absent or empty name gives way to the word of the kind, such as "struct" for 's'. The
    // kind must have been read before.
    const char* pName = nullptr;
    check(in_pApi->cd_get_type_name(in_nType, &pName), "cd_get_type_name", false);
    cInfo.name = pName && *pName ? QString::fromLatin1(pName) : kindWord(cInfo.kind);
    // Uses the enumerators, the kind and the name, so it comes after all three.
    cInfo.defaultFormat = defaultFormatOf(cInfo);
    bool bChildren = false;
    if (cInfo.kind != 'b') {
        Device::HandleList cChildren{0, nullptr};
        bChildren = check(in_pApi->cd_get_child_types(in_nType, &cChildren), "cd_get_child_types", true);
        if (bChildren && cChildren.handles)
            cInfo.childTypes.assign(cChildren.handles, cChildren.handles + cChildren.count);
    }
    // Looked up again because a report made by the queries above may have run an event loop in
    // which the same type was entered. That entry is then kept.
    auto it = m_cTypeCache.constFind(in_nType);
    if (it == m_cTypeCache.constEnd()) {
        it = m_cTypeCache.insert(in_nType, cInfo);
        // declarationText passes over child types that are not cached yet, so a text built earlier
        // may lack the glyph of the type just added. Such texts are built anew when next asked
        // for.
        m_cDetailedTexts.clear();
    }
    if (bChildren) {
        // The type is in the cache before its children are asked for, which ends the recursion for
        // a struct that holds a pointer to itself. The child list is copied because the calls
        // below insert into the cache and may move the entry.
        const std::vector<quint64> cChildTypes = it.value().childTypes;
        for (quint64 nChild : cChildTypes)
            getTypeInfo(in_pApi, nChild);
    }
    // Found again rather than taken from the iterator above, which the insertions for the children
    // may have outdated.
    return m_cTypeCache.constFind(in_nType).value();
}

// Builds the short sign of a type: marks for volatile, const and static, a colon if there was any
// mark, then the type itself. A static const unsigned int of 4 bytes gives "ks:+32", a plain
// signed one "±32" and a float "±0.0". An array shows its element count, but a single element
// gives "[ ]".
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

// Answers from the cache alone. For a type that is not cached the list stays as the caller passed
// it, and the result tells whether it already held entries.
bool VariableManager::lookupEnumerators(quint64 in_nType, bool in_bDecorate, std::vector<EnumeratorEntry>& out_cEntries) const
{
    auto it = m_cTypeCache.constFind(in_nType);
    if (it == m_cTypeCache.constEnd())
        return !out_cEntries.empty();
    out_cEntries = it.value().enumerators;
    // The decorated form, such as "MODE_AB (2)", is the one shownTextOf shows and setValue accepts
    // back.
    if (in_bDecorate) {
        for (EnumeratorEntry& cEntry : out_cEntries)
            cEntry.name = QStringLiteral("%1 (%2)").arg(cEntry.name).arg(cEntry.value);
    }
    return !out_cEntries.empty();
}

bool VariableManager::isArray(const VariableId& in_cId)
{
    // A record that was not resolved yet has type handle 0, and there is nothing to ask the
    // library about.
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

// The caches are keyed by type handle without the core, so the descriptions of all cores go at
// once, whichever core is named. Those still needed are fetched again by the next getTypeInfo. Any
// reference obtained from it earlier ends here.
void VariableManager::releaseTypeInfo(const QString&, CORE_DEBUG*)
{
    // The descriptions are copies: nothing of the library's is freed.
    m_cTypeCache.clear();
    m_cDetailedTexts.clear();
    m_cBitfieldWidths.clear();
}

// ---- Values and addresses

bool VariableManager::readVariable(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle,
                                   VariableRecord& io_cRecord)
{
    // The placeholder is set first so that a failed read does not leave an old value on view. The
    // result is false only for a chip access error; other failures return true with a text or
    // placeholder that describes them.
    io_cRecord.valueText = QStringLiteral("<unavailable>");
    io_cRecord.inRegister = false;
    bool bResult = true;
    // An array has no single value: its address is shown, or its first bytes in the raw format.
    if (getTypeInfo(in_pApi, io_cRecord.typeHandle).kind == 'a') {
        readArrayAddress(in_pApi, in_pHandle, io_cRecord, bResult);
        return bResult;
    }
    void* pData = nullptr;
    // nRead keeps the result of the read, which chooses the branch below. nLast moves on with the
    // conversion calls and decides whether an error is reported before the data is freed.
    int nLast = in_pApi->cd_read_variable(in_pHandle, io_cRecord.variableHandle, &pData);
    const int nRead = nLast;
    if (io_cRecord.format == FormatRaw && nRead == 0) {
        const char* pText = nullptr;
        nLast = in_pApi->cd_variable_data_to_string(FormatUnsigned, pData, &pText);
        uint32_t nSpace = 0;
        if (nLast == 0) {
            // The raw entry of a pointer shows the bytes the pointer leads to. Its value is
            // fetched as decimal text, turned back into a number and used as an address in the
            // data space: the text "4096" shows the bytes from address 4096 on.
            const quint64 nValue = QString::fromLatin1(pText).toULongLong();
            nLast = in_pApi->cd_free_string(pText);
            const void* pAddress = nullptr;
            if (in_pApi->cd_get_data_address_space_index(in_pHandle, &nSpace) == 0) {
                nLast = in_pApi->cd_create_logical_address(in_pHandle, nValue, 0, nSpace, &pAddress);
                if (nLast == 0) {
                    rawBytesText(in_pApi, in_pHandle, pAddress, io_cRecord);
                    in_pApi->cd_free_logical_address(pAddress);
                }
            }
        }
    } else if (nRead == 0) {
        convertValue(in_cCoreName, in_pApi, in_pHandle, pData, io_cRecord, nLast);
    } else {
        // A variable without a readable value is made read-only, because setValue has no place to
        // write to. An unlisted error keeps the "<unavailable>" placeholder and the former
        // readOnly flag.
        switch (nRead) {
        // The one failure passed on to the caller; the others are shown as text.
        case Device::CD_ERR_CHIP_ACCESS:
            bResult = false;
            break;
        case Device::CD_ERR_DECODE_UNSUPPORTED:
        case Device::CD_ERR_CHILD_WITHOUT_LOCATION:
            io_cRecord.valueText.clear();
            io_cRecord.readOnly = true;
            break;
        case Device::CD_ERR_NO_LOCATION:
            io_cRecord.valueText = QStringLiteral("<no location>");
            io_cRecord.readOnly = true;
            break;
        case Device::CD_ERR_NO_LOCATION_AT_PC:
            io_cRecord.valueText = QStringLiteral("<noloc@PC>");
            io_cRecord.readOnly = true;
            break;
        case Device::CD_ERR_NO_LOADER_ENTRY:
            io_cRecord.valueText = QStringLiteral("<no loader entry>");
            io_cRecord.readOnly = true;
            break;
        default:
            break;
        }
    }
    // Depends on the pointer and not on the result, so data handed out along with an error is
    // freed too.
    if (pData) {
        if (nLast != 0)
            report(in_pApi, QStringLiteral("VariableManager::readVariable() - soft-free error"));
        if (in_pApi->cd_free_variable_data(pData) != 0)
            report(in_pApi, QStringLiteral("VariableManager::readVariable() -> cd_free_variable_data()"));
    }
    return bResult;
}

// Turns data already read into the shown text, then settles whether the variable can be written.
// If the library cannot convert the data, the record keeps the placeholder set by readVariable.
// io_nLast carries the last result back to it.
void VariableManager::convertValue(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle, void* in_pData,
                                   VariableRecord& io_cRecord, int& io_nLast)
{
    const int nFormat = io_cRecord.format;
    const char* pText = nullptr;
    // The library is asked for the unsigned number in the FormatSymbolicAlt case; the enumerator's
    // name is added to it in shownTextOf.
    io_nLast = in_pApi->cd_variable_data_to_string(nFormat == FormatSymbolicAlt ? FormatUnsigned : nFormat, in_pData, &pText);
    if (io_nLast != 0) {
        report(in_pApi, QStringLiteral("VariableManager::readVariable() - cd_variable_data_to_string()"));
        return;
    }
    // readVariable described the type already: no library call, and nothing is added to the cache while the
    // reference is held.
    const TypeInfo& cType = getTypeInfo(in_pApi, io_cRecord.typeHandle);
    // A view of the library's text without a copy, so cText has to be complete before
    // cd_free_string is called.
    const QLatin1String cRaw(pText, int(qstrlen(pText)));
    QString cText;
    // shownText covers the common case with one allocation and shownTextOf the rest. Both have to
    // give the same text for the same input, so change them together.
    if (!shownText(nFormat, cType.size, cRaw, cText))
        cText = shownTextOf(nFormat, cType, cRaw);
    io_nLast = in_pApi->cd_free_string(pText);
    if (io_nLast != 0)
        report(in_pApi, QStringLiteral("VariableManager::readVariable() - cd_free_string()"));
    io_cRecord.valueText = std::move(cText);
    // A const type is read-only wherever it lies, so its location is not looked up and inRegister
    // stays false. For other types the memory region decides.
    io_cRecord.readOnly = cType.qualifiers & 1;
    if (!io_cRecord.readOnly)
        io_cRecord.readOnly = isReadOnlyLocation(in_cCoreName, in_pApi, in_pHandle, io_cRecord.variableHandle,
                                                 &io_cRecord.inRegister);
}

// The raw text "1F" of a 2-byte type becomes "0x001f" in hex: two digits for each byte, in lower
// case. Texts shorter than ShownWidth are then filled with blanks on the left, which is why
// readers such as setValue trim them.
QString VariableManager::shownTextOf(int in_nFormat, const TypeInfo& in_cType, QLatin1String in_cRaw)
{
    QString cText(in_cRaw);
    if (in_nFormat == FormatHex) {
        cText = QStringLiteral("0x%1").arg(cText.toLower(), int(in_cType.size) * 2, QLatin1Char('0'));
    } else if (in_nFormat == FormatSymbolicAlt) {
        // The unsigned text of a negative value is read back as its 32-bit pattern.
        bool bSigned = false;
        int32_t nValue = cText.toInt(&bSigned);
        // "4294967295" does not fit an int, goes through toUInt and becomes -1, so it finds the
        // enumerator of value -1. A value without an enumerator keeps its number as text.
        if (!bSigned)
            nValue = int32_t(cText.toUInt());
        for (const EnumeratorEntry& cEntry : in_cType.enumerators) {
            if (cEntry.value == nValue) {
                cText = QStringLiteral("%1 (%2)").arg(cEntry.name).arg(nValue);
                break;
            }
        }
    } else if (in_nFormat != 7 && in_nFormat != 8) {
        // Formats 7 and 8 show characters, whose case is part of the value, so they are left as
        // they are.
        cText = std::move(cText).toLower();
    }
    // ShownWidth must not exceed the number of blanks here, as an empty text takes that many from
    // this array.
    static const char s_aSpaces[] = "         ";
    if (cText.size() < ShownWidth)
        cText.insert(0, QLatin1String(s_aSpaces, ShownWidth - cText.size()));
    return cText;
}

// The quick form of shownTextOf: it computes the final length first and writes each character
// once. False means that the caller has to use shownTextOf; out_cText may then be partly written
// and must be replaced.
bool VariableManager::shownText(int in_nFormat, quint64 in_nTypeSize, QLatin1String in_cRaw, QString& out_cText)
{
    // Enumerator names, texts beyond ASCII and absurd widths take shownTextOf.
    if (in_nFormat == FormatSymbolicAlt || in_nTypeSize > 4096)
        return false;
    const bool bHex = in_nFormat == FormatHex;
    const bool bLower = in_nFormat != 7 && in_nFormat != 8;
    // For the raw text "1F" of a 4-byte type in hex, nZeros is 8 - 2 = 6 and nText is 2 + 6 + 2 =
    // 10, which gives "0x0000001f". Raw text longer than the type's digits gets no zeros and is
    // not cut.
    const int nZeros = bHex ? std::max(0, int(in_nTypeSize) * 2 - in_cRaw.size()) : 0;
    const int nText = (bHex ? 2 : 0) + nZeros + in_cRaw.size();
    // The characters start out undefined, so the blanks, prefix, zeros and raw text written below
    // have to add up to exactly this size.
    out_cText = QString(std::max(nText, int(ShownWidth)), Qt::Uninitialized);
    QChar* pOut = std::fill_n(out_cText.data(), out_cText.size() - nText, QLatin1Char(' '));
    if (bHex) {
        *pOut++ = QLatin1Char('0');
        *pOut++ = QLatin1Char('x');
        pOut = std::fill_n(pOut, nZeros, QLatin1Char('0'));
    }
    for (const char c : in_cRaw) {
        if (uchar(c) >= 0x80)
            return false;
        *pOut++ = QLatin1Char(bLower && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
    }
    return true;
}

// Gives an array its address as text, "space:hex", or its first bytes in the raw format. A chip
// access error sets io_bResult to false; any other failure leaves it true and the placeholder in
// place.
void VariableManager::readArrayAddress(CORE_DEBUG* in_pApi, void* in_pHandle, VariableRecord& io_cRecord, bool& io_bResult)
{
    const void* pAddress = nullptr;
    const int nResult = in_pApi->cd_get_address_of_variable(in_pHandle, io_cRecord.variableHandle, &pAddress);
    if (nResult != 0) {
        io_bResult = nResult != Device::CD_ERR_CHIP_ACCESS;
        return;
    }
    if (io_cRecord.format == FormatRaw) {
        rawBytesText(in_pApi, in_pHandle, pAddress, io_cRecord);
    } else {
        uint64_t nValue = 0;
        uint32_t nSpace = 0;
        in_pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace);
        const Device::AddressSpace* pSpaces = nullptr;
        uint32_t nCount = 0;
        int nWidth = 0;
        if (in_pApi->cd_address_spaces_list_get(in_pHandle, &pSpaces, &nCount) != 0 || !pSpaces || nSpace >= nCount)
            report(in_pApi, QStringLiteral("VariableManager::readVariable() - cd_address_spaces_list_get()"));
        else
            nWidth = int(pSpaces[nSpace].addressSize) * 2;
        // The hex part has exactly nWidth digits: address 0x40 in space 1 with 4-byte addresses
        // gives "1:00000040". Higher digits are cut off. Without a descriptor of the space the
        // width is 0 and nothing follows the colon.
        const QString cHex = QString::number(nValue, 16).rightJustified(nWidth, QLatin1Char('0')).right(nWidth);
        io_cRecord.valueText = QStringLiteral("%1:%2").arg(nSpace).arg(cHex);
    }
    // The address belongs to this method and is given back in both branches, after its last use.
    in_pApi->cd_free_logical_address(pAddress);
}

// Shows memory as text if it looks like one, else as hex bytes. in_pAddress remains the caller's.
// False, with an empty text, means that not even two bytes could be read.
bool VariableManager::rawBytesText(CORE_DEBUG* in_pApi, void* in_pHandle, const void* in_pAddress, VariableRecord& io_cRecord)
{
    io_cRecord.valueText.clear();
    const TypeInfo cType = getTypeInfo(in_pApi, io_cRecord.typeHandle);
    const int nBuffer = 100;
    uint8_t aBuffer[nBuffer] = {};
    qint64 nStride = 1;
    qint64 nCount = nBuffer;
    // An array reads no more than its own size and leaves at least one element of the zeroed
    // buffer unread, so a text that fills the read part still ends in a zero. 100 elements of 4
    // bytes give a stride of 4 and min(400, 96) = 96 bytes.
    if (cType.elementCount != 0) {
        nStride = cType.size / cType.elementCount;
        // An element larger than the buffer makes the difference negative; the clamp turns that
        // into 0 and no block is read.
        nCount = std::clamp<qint64>(std::min<qint64>(cType.size, nBuffer - nStride), 0, nBuffer);
    }
    if (nCount >= 2) {
        // A failed read is tried again with one byte less, so the bytes before an unreadable part
        // can still be shown. With one byte left the method gives up.
        while (in_pApi->cd_read_block8(in_pHandle, in_pAddress, aBuffer, uint32_t(nCount)) != 0) {
            if (--nCount <= 1)
                return false;
        }
    }
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    in_pApi->cd_get_logical_address_value(in_pAddress, 0, &nValue, &nSpace);
    const Device::AddressSpace* pSpaces = nullptr;
    uint32_t nSpaces = 0;
    // Without a descriptor of the space nothing is swapped.
    const bool bSwap = nStride == 2 && in_pApi->cd_address_spaces_list_get(in_pHandle, &pSpaces, &nSpaces) == 0 &&
                       pSpaces && nSpace < nSpaces && pSpaces[nSpace].byteOrder == 0;
    // Swapped pairs serve the search for text only. The hex list further down takes aBuffer, so it
    // shows the bytes in the order they were read.
    uint8_t aCopy[nBuffer];
    std::copy(std::begin(aBuffer), std::end(aBuffer), aCopy);
    if (bSwap) {
        for (int n = 0; n + 1 < nBuffer; n += 2)
            std::swap(aCopy[n], aCopy[n + 1]);
    }
    // Seen as signed, bytes from 0x80 on are negative and stop the search just as control
    // characters do. Only 0x20 to 0x7F count as text.
    const auto itStop = std::find_if(std::begin(aCopy), std::end(aCopy), [](uint8_t in_nByte) { return int8_t(in_nByte) < 32; });
    const int nStop = int(itStop - std::begin(aCopy));
    // The bytes 48 69 00 stop at 2 on a zero and give "Hi". 48 69 01 stop on something else and
    // are listed as hex, as is data that starts with a zero. A buffer without any stop is text
    // throughout.
    if (nStop == nBuffer || (nStop > 0 && aCopy[nStop] == 0)) {
        io_cRecord.valueText = QString::fromLatin1(reinterpret_cast<const char*>(aCopy), nStop);
        return true;
    }
    QStringList cBytes;
    // At most 25 bytes are listed. The dots follow in each case, also when the data is shorter.
    for (int n = 0; n < std::min<qint64>(nCount, 25); ++n)
        cBytes << QStringLiteral("%1").arg(aBuffer[n], 2, 16, QLatin1Char('0'));
    io_cRecord.valueText = cBytes.join(QLatin1Char(' ')) + QLatin1String(" ...");
    return true;
}

// Copies the core's memory map once into plain address ranges, which stay until reset drops them.
// If the map cannot be read nothing is stored, so the next call asks the library again.
bool VariableManager::loadMemoryRegions(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle)
{
    if (m_cMemoryRegions.contains(in_cCoreName))
        return true;
    Device::MemoryMap cMap{nullptr, 0};
    if (in_pApi->cd_memory_map_get(in_pHandle, &cMap) != 0)
        return false;
    // The entry is made even if no region passes the test below. The map then counts as loaded,
    // and isReadOnlyLocation finds no range for any address.
    QList<MemoryRegion>& cRegions = m_cMemoryRegions[in_cCoreName];
    for (uint32_t nBlock = 0; nBlock < cMap.count; ++nBlock) {
        const Device::MemoryMapBlock& cBlock = cMap.blocks[nBlock];
        for (uint32_t nRegion = 0; nRegion < cBlock.count; ++nRegion) {
            const Device::MemoryMapRegion& cRegion = cBlock.regions[nRegion];
            MemoryRegion cEntry{nBlock, 0, 0, cRegion.flags};
            // The number of a block is taken as the number of its address space. A region is kept
            // only if both its ends can be read and lie in that space, so later comparisons never
            // mix spaces.
            uint32_t nFirstSpace = 0;
            uint32_t nLastSpace = 0;
            if (in_pApi->cd_get_logical_address_value(cRegion.first, 0, &cEntry.first, &nFirstSpace) == 0 &&
                in_pApi->cd_get_logical_address_value(cRegion.last, 0, &cEntry.last, &nLastSpace) == 0 &&
                nFirstSpace == nBlock && nLastSpace == nBlock)
                cRegions.append(cEntry);
        }
    }
    in_pApi->cd_memory_map_free(in_pHandle, &cMap);
    return true;
}

// A location is writable only if a known region covers it and the region's flag 0x8 is clear.
// Failed queries and uncovered addresses count as read-only, so an error does not offer a value
// for editing. out_pInRegister may be null; it is written only when the variable has no address.
bool VariableManager::isReadOnlyLocation(const QString& in_cCoreName, CORE_DEBUG* in_pApi, void* in_pHandle,
                                         void* in_pVariable, bool* out_pInRegister)
{
    // The regions are found once; the library calls below do not change them.
    auto itRegions = m_cMemoryRegions.constFind(in_cCoreName);
    if (itRegions == m_cMemoryRegions.constEnd()) {
        if (!loadMemoryRegions(in_cCoreName, in_pApi, in_pHandle))
            return true;
        itRegions = m_cMemoryRegions.constFind(in_cCoreName);
    }
    const void* pAddress = nullptr;
    const int nResult = in_pApi->cd_get_address_of_variable(in_pHandle, in_pVariable, &pAddress);
    if (nResult != 0) {
        if (out_pInRegister)
            *out_pInRegister = nResult == Device::CD_ERR_REGISTER_ONLY;
        return true;
    }
    uint64_t nValue = 0;
    uint32_t nSpace = 0;
    const bool bValue = in_pApi->cd_get_logical_address_value(pAddress, 0, &nValue, &nSpace) == 0;
    in_pApi->cd_free_logical_address(pAddress);
    if (!bValue || itRegions == m_cMemoryRegions.constEnd())
        return true;
    for (const MemoryRegion& cRegion : itRegions.value()) {
        // Both ends belong to the region: with 0x1000 to 0x1FFF the address 0x1FFF is covered and
        // 0x2000 is not. The first matching region decides.
        if (cRegion.space == nSpace && cRegion.first <= nValue && nValue <= cRegion.last)
            return cRegion.flags & 0x8;
    }
    return true;
}

// Finds out by trying: the value is read and converted in the wanted format, and both results are
// freed again. The record and its shown text stay as they are, though ensureVariable may expand
// ancestors to find the variable.
bool VariableManager::canDisplay(const VariableId& in_cId, int in_nFormat)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle) || !ensureVariable(in_cId))
        return false;
    const VariableRecord cRecord = m_cVariables.value(in_cId);
    // Names can be shown only for a type with enumerators. The number behind them is converted as
    // unsigned, the way convertValue does it, so that is the format to try.
    if (in_nFormat == FormatSymbolicAlt) {
        if (getTypeInfo(pApi, cRecord.typeHandle).enumerators.empty())
            return false;
        in_nFormat = FormatUnsigned;
    }
    void* pData = nullptr;
    pApi->cd_read_variable(pHandle, cRecord.variableHandle, &pData);
    const char* pText = nullptr;
    const int nResult = pApi->cd_variable_data_to_string(in_nFormat, pData, &pText);
    if (nResult == 0 && pText)
        pApi->cd_free_string(pText);
    if (pData)
        pApi->cd_free_variable_data(pData);
    return nResult == 0;
}

// A null handle marks a record whose library list is gone or not fetched yet. A variable of a
// frame is readable only while that frame is selected; one without a frame, such as a global, is
// readable in any.
bool VariableManager::isReadable(const VariableId& in_cId, const VariableRecord& in_cRecord)
{
    if (!in_cRecord.variableHandle)
        return false;
    return !in_cRecord.frameHandle || in_cRecord.frameHandle == selectedFrame(in_cId.coreName);
}

void* VariableManager::selectedFrame(const QString& in_cCoreName)
{
    const std::string& cCore = engineCoreName(in_cCoreName);
    const uint32_t nIndex = m_pEngine->currentFrame(cCore);
    const CallStack* pStack = m_pEngine->callStack(cCore);
    // Index 0xFFFFFFFF stands for no selected frame. That, a missing stack and an index beyond its
    // end all give null, which callers must not take for the missing frame of a global.
    return nIndex == 0xFFFFFFFF || !pStack || nIndex >= pStack->frameCount ? nullptr : pStack->frames[nIndex];
}

// Reads one variable again into its record. An unknown id gives true, since there is nothing to
// refresh. When the method returns false before reading, the old text stays in the record.
bool VariableManager::refreshValue(const VariableId& in_cId)
{
    auto it = m_cVariables.find(in_cId);
    if (it == m_cVariables.end())
        return true;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!isReadable(in_cId, it.value()) || !coreDebug(in_cId.coreName, &pApi, &pHandle) ||
        (it.value().format != FormatRaw && getTypeInfo(pApi, it.value().typeHandle).size == 0))
        return false;
    return readVariable(in_cId.coreName, pApi, pHandle, it.value());
}

// All ids share one context, so the core's API, handle and selected frame are looked up once for a
// run of ids of the same core. Ids sorted by core need the fewest look-ups.
void VariableManager::refreshValues(const VariableList& in_cIds)
{
    ReadContext cContext;
    for (const VariableId& cId : in_cIds)
        refreshValue(cId, cContext);
}

void VariableManager::loadReadContext(const QString& in_cCoreName, ReadContext& io_cContext)
{
    io_cContext.coreName = in_cCoreName;
    // Notes the count of reports that the context is based on. A later report may have run an
    // event loop in which the frame or the core changed, so refreshValue loads the context again
    // once the count differs.
    io_cContext.reports = m_nReports;
    io_cContext.loaded = true;
    io_cContext.api = nullptr;
    io_cContext.handle = nullptr;
    io_cContext.available = coreDebug(in_cCoreName, &io_cContext.api, &io_cContext.handle);
    io_cContext.selectedFrame = selectedFrame(in_cCoreName);
}

// Follows the same rules as refreshValue without a context but takes the core and frame from
// io_cContext. Change both together. The context is loaded only for a record that has a handle.
bool VariableManager::refreshValue(const VariableId& in_cId, ReadContext& io_cContext)
{
    auto it = m_cVariables.find(in_cId);
    if (it == m_cVariables.end())
        return true;
    if (!it.value().variableHandle)
        return false;
    if (!io_cContext.loaded || io_cContext.reports != m_nReports ||
        !VariableKey::sameText(io_cContext.coreName, in_cId.coreName))
        loadReadContext(in_cId.coreName, io_cContext);
    // A record of a frame needs a selected frame: the null one matches none.
    if ((it.value().frameHandle && it.value().frameHandle != io_cContext.selectedFrame) || !io_cContext.available ||
        (it.value().format != FormatRaw && getTypeInfo(io_cContext.api, it.value().typeHandle).size == 0))
        return false;
    return readVariable(in_cId.coreName, io_cContext.api, io_cContext.handle, it.value());
}

// The caller owns the address and gives it back with freeAddress for the same core. Null means
// that the core is not available or the variable has no address; the latter is reported.
const void* VariableManager::address(const VariableId& in_cId)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
        return nullptr;
    const void* pAddress = nullptr;
    if (pApi->cd_get_address_of_variable(pHandle, m_cVariables[in_cId].variableHandle, &pAddress) == 0)
        return pAddress;
    report(pApi, QStringLiteral("VariableManager::address() - cd_get_address_of_variable(%1)").arg(in_cId.path));
    return nullptr;
}

// Clears the caller's pointer after freeing, so it cannot be freed twice through the same
// variable. If the core is not available, nothing is freed and the pointer stays set.
bool VariableManager::freeAddress(const QString& in_cCoreName, const void** io_pAddress)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    pApi->cd_free_logical_address(*io_pAddress);
    *io_pAddress = nullptr;
    return true;
}

// Gives the parameters of a frame as one line, such as "int n = 5, char c = 65", with the values
// padded as readVariable leaves them. The records are temporary and do not enter the map. A
// parameter whose name or type cannot be read is reported and left out.
QString VariableManager::frameParameters(const QString& in_cCoreName, void* in_pFrame)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    VariableHandleList cList{0, nullptr};
    if (!coreDebug(in_cCoreName, &pApi, &pHandle) || pApi->cd_get_formal_parameters(pHandle, in_pFrame, &cList) != 0)
        return QString();
    QString cText;
    for (uint32_t n = 0; n < cList.count; ++n) {
        VariableRecord cRecord;
        cRecord.variableHandle = cList.handles[n];
        const char* pName = nullptr;
        if (pApi->cd_get_variable_name(cRecord.variableHandle, &pName) != 0) {
            report(pApi, QStringLiteral("VariableManager::frameParameters() - cd_get_variable_name()"));
            continue;
        }
        uint64_t nType = 0;
        if (pApi->cd_get_type_of_variable(cRecord.variableHandle, &nType) != 0) {
            report(pApi, QStringLiteral("VariableManager::frameParameters() - cd_get_type_of_variable()"));
            continue;
        }
        cRecord.typeHandle = nType;
        const QString cType = getTypeInfo(pApi, nType).name;
        if (cType.isEmpty())
            continue;
        // The result is not needed: after a failure valueText holds a placeholder, which is shown
        // in place of the value.
        readVariable(in_cCoreName, pApi, pHandle, cRecord);
        if (!cText.isEmpty())
            cText += QLatin1String(", ");
        cText += cType + QLatin1Char(' ') + QString::fromLatin1(pName) + QLatin1String(" = ") + cRecord.valueText;
    }
    // The handles in the temporary records come from this list, so it is freed after the last of
    // them was read and is not retained.
    pApi->cd_free_variables(pHandle, &cList);
    return cText;
}

// ---- Look-ups and retained lists

VariableRecord* VariableManager::findRecord(const VariableId& in_cId)
{
    // A resolved record is returned at once. Otherwise the ancestors are expanded from the top
    // down, which creates or renews the records below them. The result is null if the path does
    // not turn up; the pointer holds only until the map changes.
    auto it = m_cVariables.find(in_cId);
    if (it != m_cVariables.end() && !it.value().isUnresolved())
        return &it.value();
    const QString& cPath = in_cId.path;
    // For "/global/s/x" the first slash after the leading one is at 7 and the next at 9, so the
    // first ancestor looked at is "/global/s".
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
    // Searched again because the expansions may have inserted the record or replaced it.
    it = m_cVariables.find(in_cId);
    return it == m_cVariables.end() ? nullptr : &it.value();
}

// Makes sure that a record exists, expanding its ancestors where their children are not resolved.
// The walk ends at the first ancestor missing from the map, since nothing below it can be found
// then. True means that the id is in the map, which does not promise a readable value.
bool VariableManager::ensureVariable(const VariableId& in_cId)
{
    const auto itKnown = m_cVariables.constFind(in_cId);
    if (itKnown != m_cVariables.constEnd() && !itKnown.value().isUnresolved())
        return true;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle))
        return false;
    const QString& cPath = in_cId.path;
    // The search starts behind the root: for "/frame/local/s/x" the root takes 13 characters, so
    // the first ancestor is "/frame/local/s" and not the root itself, which has no record.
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

// Finds a variable from a path written without its components in angle brackets: "/global/s/x"
// finds "/global/s/<union>/x". Records that may contain the variable are expanded on the way. If
// nothing fits, the id is returned as it was given.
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
                return VariableId(it.key());
            // A matching start of the text is enough, so a record may be expanded without
            // containing the variable. cExpanded keeps a record whose flag remains unset from
            // being expanded over and over.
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

// Steps from the variable named in_cText to the next or previous one whose name, without root,
// starts with the prefix. Forward follows the map's descending order, and both directions wrap
// around. The variables under "/frame/active/" do not take part. An empty id means that nothing
// else fits.
VariableId VariableManager::completeName(const QString& in_cCoreName, const QString& in_cText, const QString& in_cPrefix,
                                         bool in_bForward, bool in_bDeep)
{
    // "s/" and "s" stand for the same variable, so the closing slash is dropped before the names
    // are compared.
    const QString cReference = in_cText.endsWith(QLatin1Char('/')) ? in_cText.chopped(1) : in_cText;
    const QString& cActive = variableRoots().at(0);
    const auto isCandidate = [&](const VariableKey& in_cId) {
        return in_cId.coreName == in_cCoreName && !in_cId.path.startsWith(cActive);
    };
    auto itPosition = m_cVariables.begin();
    for (; itPosition != m_cVariables.end(); ++itPosition) {
        if (isCandidate(itPosition.key()) && stripRoot(itPosition.key().path) == cReference)
            break;
    }
    // Expanding the current variable brings its children into the map, so they can be offered too.
    // itPosition is used further on, which relies on insertions leaving the map's nodes in place.
    if (itPosition != m_cVariables.end() && !itPosition.value().childrenResolved) {
        VariableList cScratch;
        expandVariable(VariableId(itPosition.key()), cScratch);
    }
    if (in_bForward && itPosition == m_cVariables.end())
        itPosition = m_cVariables.begin();
    // One round at most, so the search ends when nothing matches, and an empty map is not entered.
    // Going backward, the step from the first entry to the end uses up one turn; the remaining
    // ones still reach each other entry.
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
        // Without in_bDeep a further slash behind the prefix rules a name out: the prefix "s/"
        // accepts "s/x" but not "s/x/y". The current name itself is not offered again.
        if (cName.startsWith(in_cPrefix) && cName != cReference &&
            (in_bDeep || cName.indexOf(QLatin1Char('/'), in_cPrefix.size()) < 0))
            return VariableId(itPosition.key());
    }
    return VariableId();
}

// Lists everything known below a variable, at any depth, after expanding the variable itself if
// needed. False means that the id is unknown or has nothing below it.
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
    // The paths that begin with the prefix sort together, after the prefix with its '/' raised to '0'
    // (the map's order is descending): the walk starts there and ends at the first other path.
    QString cAbove = cPrefix;
    cAbove[cAbove.size() - 1] = QLatin1Char('0');
    std::map<qint64, QStringList> cByOrder;
    for (auto itRecord = qAsConst(m_cVariables).lowerBound(VariableKey(in_cId.coreName, cAbove));
         itRecord != m_cVariables.constEnd(); ++itRecord) {
        const VariableKey& cKey = itRecord.key();
        if (cKey.coreName != in_cId.coreName)
            break;
        if (!cKey.path.startsWith(cPrefix)) {
            // For "/global/a" the start key is "/global/a0". If a variable of that name exists the
            // walk lands on it first; it is no descendant, but those follow right after it, so it
            // must not end the walk.
            if (cKey.path == cAbove)
                continue;
            break;
        }
        // Sorted by order number instead of path, which gives the order in which the variables
        // were resolved. Paths with the same number keep the order of the map.
        cByOrder[itRecord.value().order].append(cKey.path);
    }
    for (const auto& cGroup : cByOrder)
        out_cPaths += cGroup.second;
    return !out_cPaths.isEmpty();
}

// Takes over a list from the library. It has to live as long as records use its handles, so it is
// kept under in_cRoot until releaseLists frees it. From an empty list no record can come, so it is
// freed at once.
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

// Puts together the list of globals when the library has none ready, by asking for the globals of
// the compile units of the symbol files. The array in out_cList is allocated here: the caller
// frees it with delete[] and must not pass it to cd_free_variables.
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
                    // The handles copied below belong to this list, so it is retained under the
                    // global root and freed by the next updateGlobalList.
                    retainList(cRoot, cList);
                    cHandles.insert(cHandles.end(), cList.handles, cList.handles + cList.count);
                }
            }
        }
    }
    // The array passed in has to be null or made with new[], since it is replaced by the longer
    // one here.
    delete[] out_cList.handles;
    out_cList.count = uint32_t(cHandles.size());
    out_cList.handles = new void*[std::max<size_t>(1, cHandles.size())];
    std::copy(cHandles.begin(), cHandles.end(), out_cList.handles);
}

// ---- Resolution

int VariableManager::defaultFormatOf(const TypeInfo& in_cType) const
{
    // Enumerators count before the kind, so any type that has them shows names.
    if (!in_cType.enumerators.empty())
        return FormatSymbolicAlt;
    if (in_cType.kind == 'b') {
        // The words are searched for within the type's name: "unsigned char" gives unsigned and
        // "long" signed. "float" and "double" contain none of them and start in hex, as do
        // pointers and structs.
        for (const char* pWord : {"char", "int", "long", "short"}) {
            if (in_cType.name.contains(QLatin1String(pWord)))
                return in_cType.name.contains(QLatin1String("unsigned")) ? FormatUnsigned : FormatSigned;
        }
    }
    return FormatHex;
}

// Wraps resolveEntry for callers that need an id instead of a map position. An empty id means that
// the variable could not be resolved.
VariableId VariableManager::resolveVariable(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                                            const QString& in_cParentPath, void* in_pVariable, quint64& io_nNameless,
                                            const QString& in_cSuffix)
{
    const auto it = resolveEntry(in_cCoreName, in_pFrame, in_pApi, in_cParentPath, in_pVariable, io_nNameless, in_cSuffix);
    return it == m_cVariables.end() ? VariableId() : VariableId(it.key());
}

VariableManager::VariableMap::iterator VariableManager::resolveEntry(const QString& in_cCoreName, void* in_pFrame,
                                                                     CORE_DEBUG* in_pApi, const QString& in_cParentPath,
                                                                     void* in_pVariable, quint64& io_nNameless,
                                                                     const QString& in_cSuffix)
{
    // Makes the record of one library variable or replaces the one of the same path, and returns
    // its position, or the map's end if the type query fails. in_cParentPath ends with '/'.
    // in_cSuffix is empty or the index of an array element, such as "/[3]". A replaced record is
    // valid again but has neither a read value nor resolved children.
    const char* pName = nullptr;
    in_pApi->cd_get_variable_name(in_pVariable, &pName);
    uint64_t nType = 0;
    const int nResult = in_pApi->cd_get_type_of_variable(in_pVariable, &nType);
    const bool bNameless = nResult == Device::CD_ERR_CHILD_WITHOUT_NAME || nResult == Device::CD_ERR_NAMELESS_BITFIELD;
    if (nResult != 0 && !bNameless)
        report(in_pApi, QStringLiteral("VariableManager::resolveVariable() - cd_get_type_of_variable()"));
    QString cPath;
    // A named variable's path is looked up as it is made: a known one's key takes the record, without a path
    // made and dropped; an unknown one is inserted without a second look-up.
    VariableMap::iterator itKnown = m_cVariables.end();
    bool bLooked = false;
    quint64 nReports = 0;
    int nFormat = FormatHex;
    if (nResult == Device::CD_ERR_CHILD_WITHOUT_NAME) {
        cPath = in_cParentPath.chopped(1);
        if (in_cSuffix.isEmpty() && !cPath.endsWith(QLatin1Char('*')))
            cPath += QLatin1String("/*");
        nFormat = FormatUnsigned;
    } else if (nResult == Device::CD_ERR_NAMELESS_BITFIELD) {
        // The counter runs over the nameless bitfields of one parent, so the first one is
        // "/global/s/<nameless(1)>" and the paths stay distinct.
        cPath = in_cParentPath + tr("<nameless(%1)>").arg(io_nNameless++);
        nFormat = FormatUnsigned;
    } else if (nResult != 0) {
        report(in_pApi, QStringLiteral("VariableManager::resolveVariable() - cd_get_variable_name()"));
        return m_cVariables.end();
    } else if (pName) {
        const QLatin1String cName(*pName ? pName : "<unassigned>");
        itKnown = findPath(in_cCoreName, in_cParentPath, cName, in_cSuffix);
        bLooked = true;
        nReports = m_nReports;
        // findPath leaves the path it looked for in m_cPathScratch. For an unknown variable that
        // text is moved into the new key; for a known one the key's own text is shared.
        if (itKnown != m_cVariables.end())
            cPath = itKnown.key().path;
        else
            cPath = std::move(m_cPathScratch);
    } else if (nType) {
        // A member without a name but with a type, such as a union inside the struct "/global/s",
        // becomes "/global/s/<union>". The brackets let lookupVariable find its members by a path
        // without that level.
        cPath = in_cParentPath.chopped(1);
        if (in_cSuffix.isEmpty())
            cPath += tr("/<%1>").arg(getTypeInfo(in_pApi, nType).name);
    }
    int nWidth = 0;
    // No type is fetched after this look-up: the description stays where it is.
    const TypeInfo* pType = nullptr;
    // A pointer's target (no name) takes its type's format as a variable of that type does.
    if ((nResult == 0 || nResult == Device::CD_ERR_CHILD_WITHOUT_NAME) && !cPath.isEmpty() && nType) {
        pType = &getTypeInfo(in_pApi, nType);
        nWidth = bitfieldWidth(in_pApi, nType, pType->kind);
        nFormat = pType->defaultFormat;
    }
    // findPath has already put the suffix into a path that was looked up; adding it here again
    // would double it.
    if (!bLooked)
        cPath += in_cSuffix;
    const VariableKey cId(sharedCoreName(in_cCoreName), std::move(cPath));

    VariableRecord cRecord;
    cRecord.typeHandle = nType;
    cRecord.valueText = QStringLiteral("...");
    int nClass = 0;
    // Class 3 marks the variables that variablePaths still lists while the core runs. A variable
    // resolved for a frame must not be among them, so its class 3 becomes 0. If the library gives
    // no class, the frame alone decides.
    if (in_pApi->cd_get_variable_lifetime_class(in_pVariable, &nClass) == 0)
        cRecord.lifetimeClass = in_pFrame && nClass == 3 ? 0 : nClass;
    else
        cRecord.lifetimeClass = in_pFrame ? 0 : 3;
    cRecord.frameHandle = in_pFrame;
    cRecord.variableHandle = in_pVariable;
    cRecord.defaultFormat = nFormat;
    // A format chosen earlier for this path wins over the default of the type, so the choice
    // outlives the rebuilding of the records.
    cRecord.format = m_cPreferredFormats.value(cId, nFormat);
    cRecord.order = m_nNextOrder++;
    cRecord.isBitfield = nWidth != 0;
    cRecord.bitfieldWidth = nWidth;
    // Not writable until the first read has found out the type and the location.
    cRecord.readOnly = true;
    cRecord.inRegister = false;
    cRecord.valid = true;
    cRecord.childrenResolved = false;
    // A report may have run an event loop since the look-up: the record is then inserted as it would be unlooked.
    auto it = itKnown;
    if (!bLooked || nReports != m_nReports)
        it = m_cVariables.insert(cId, cRecord);
    else if (it != m_cVariables.end())
        it.value() = cRecord;
    else
        it = m_cVariables.insertNew(cId, cRecord);
    if (nType) {
        if (!pType)
            pType = &getTypeInfo(in_pApi, nType);
        // Sets numbers aside for the elements, so that they sort behind their array and before the
        // next variable. An array with number 10 and 4 elements moves the counter to 15;
        // expandEntry then gives 11 to the raw entry and 12 to 15 to the elements.
        if (pType->kind == 'a')
            m_nNextOrder += pType->elementCount;
    }
    return it;
}

VariableManager::VariableMap::iterator VariableManager::findPath(const QString& in_cCoreName, const QString& in_cParentPath,
                                                                 QLatin1String in_cName, const QString& in_cSuffix)
{
    // Reserved before it is emptied: a text moved away leaves none, which resize would allocate for.
    m_cPathScratch.reserve(in_cParentPath.size() + in_cName.size() + in_cSuffix.size());
    // Shrinking to 0 keeps the memory, so looking up a known path needs no allocation once the
    // scratch text has grown large enough.
    m_cPathScratch.resize(0);
    m_cPathScratch += in_cParentPath;
    m_cPathScratch += in_cName;
    m_cPathScratch += in_cSuffix;
    return m_cVariables.find(in_cCoreName, m_cPathScratch);
}

// Gives the width in bits, or 0 for a type that is no bitfield. The _ex functions are used where
// the library provides them; the plain test is asked for kind 'm' only. For other kinds nTest
// stays 1, which counts as no answer, so their 0 is not cached.
int VariableManager::bitfieldWidth(CORE_DEBUG* in_pApi, quint64 in_nType, int in_nKind)
{
    const auto itKnown = m_cBitfieldWidths.constFind(in_nType);
    if (itKnown != m_cBitfieldWidths.constEnd())
        return itKnown.value();
    bool bBitfield = false;
    int nTest = 1;
    if (in_pApi->cd_is_member_bitfield_ex)
        nTest = in_pApi->cd_is_member_bitfield_ex(in_nType, &bBitfield);
    else if (in_nKind == 'm')
        nTest = in_pApi->cd_is_member_bitfield(in_nType, &bBitfield);
    int nWidth = 0;
    int nProperties = 0;
    if (nTest == 0 && bBitfield) {
        Device::BitfieldProperties cProperties{0, 0};
        nProperties = in_pApi->cd_get_type_bitfield_properties_ex
                          ? in_pApi->cd_get_type_bitfield_properties_ex(in_nType, &cProperties)
                          : in_pApi->cd_get_type_bitfield_properties(in_nType, &cProperties);
        nWidth = nProperties == 0 ? int(cProperties.width) : 0;
    }
    // Only answers are kept: a failed query is asked again next time.
    if (nTest == 0 && nProperties == 0)
        m_cBitfieldWidths.insert(in_nType, nWidth);
    return nWidth;
}

void VariableManager::resolveChildVariables(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cParent,
                                            VariableList& out_cChildren)
{
    auto itParent = m_cVariables.constFind(in_cParent);
    if (itParent != m_cVariables.constEnd())
        resolveChildren(in_pApi, in_pHandle, in_cParent, itParent.value(), out_cChildren, 0);
}

// Resolves the direct children of one record into the map and appends their ids. in_nDepth counts
// the levels that share the parent's path, as with a pointer to a pointer; it bounds the recursion
// when such targets lead on without end.
void VariableManager::resolveChildren(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableKey& in_cParent,
                                      const VariableRecord& in_cParentRecord, VariableList& out_cChildren, int in_nDepth)
{
    // Copied before any child is resolved: a target with the parent's own path replaces the
    // parent's record, and in_cParentRecord refers to that very record.
    void* const pVariable = in_cParentRecord.variableHandle;
    void* const pFrame = in_cParentRecord.frameHandle;
    if (!pVariable)
        return;
    VariableHandleList cList{0, nullptr};
    const int nResult = in_pApi->cd_get_child_variables(pVariable, &cList);
    // Having no children is a normal answer for many variables and is not reported.
    if (nResult != 0 && nResult != Device::CD_ERR_NO_CHILDREN) {
        report(in_pApi, tr("VariableManager::resolveChildVariables() - cd_get_child_variables(%1)").arg(in_cParent.path));
        return;
    }
    if (cList.count == 0)
        return;
    quint64 nNameless = 1;
    const QString cParentPath = in_cParent.path + QLatin1Char('/');
    for (uint32_t n = 0; n < cList.count; ++n) {
        const auto itChild = resolveEntry(in_cParent.coreName, pFrame, in_pApi, cParentPath, cList.handles[n], nNameless,
                                          QString());
        if (itChild == m_cVariables.end()) {
            // An empty id takes the place of a child that could not be resolved, so callers have
            // to expect empty ids in the list.
            out_cChildren.append(VariableId());
        } else if (itChild.key().path != in_cParent.path) {
            out_cChildren.append(VariableId(itChild.key()));
        } else if (in_nDepth + 1 < MaxSameIdDepth) {
            // The child took over the parent's record, so it cannot be listed as a child of its
            // own. Its children are fetched instead and appear directly under the shared path.
            resolveChildren(in_pApi, in_pHandle, itChild.key(), itChild.value(), out_cChildren, in_nDepth + 1);
        } else {
            report(in_pApi, QStringLiteral("VariableManager::resolveChildVariables() - pointer targets of %1 nested "
                                           "deeper than %2 levels")
                                .arg(in_cParent.path)
                                .arg(MaxSameIdDepth));
        }
    }
    // Appended and not assigned, because levels that share one path each bring a list, and records
    // may still use handles from every one of them.
    m_cRetainedLists[in_cParent].append(cList);
}

// Resolves the elements from in_nFirst on, with paths such as "/global/a/[3]". They take their
// order numbers from m_nNextOrder, which the caller sets beforehand and restores afterwards.
void VariableManager::resolveArray(CORE_DEBUG* in_pApi, const VariableId& in_cArray, uint in_nFirst, uint in_nCount,
                                   VariableList& out_cElements)
{
    // A copy, since resolving the elements changes the map.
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

// Adds a range of elements to an array that expandEntry resolved in part, and expands each of them
// one level. False means an unknown array, an unavailable core or a start beyond the end. A start
// exactly at the end adds nothing but still counts as success.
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
    // Added in 64 bits so that a huge count cannot wrap around. With 10 elements, first 8 and
    // count 5, the sum 13 is too large and the count becomes 2.
    if (quint64(in_nFirst) + in_nCount > nSize) {
        if (nSize < in_nFirst)
            return false;
        in_nCount = nSize - in_nFirst;
    }
    if (in_nCount > 0) {
        if (!coreDebug(in_cArray.coreName, &pApi, &pHandle))
            return false;
        const qint64 nKept = m_nNextOrder;
        // Element n has the number of the array plus n + 2, as the one right behind the array is
        // for the raw entry. Elements fetched later thus sort in between those already there. The
        // global counter is put back afterwards.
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
    auto it = m_cVariables.find(in_cId);
    if (it != m_cVariables.end())
        expandEntry(in_pApi, in_pHandle, it, out_cChildren);
}

// Resolves the children of an entry and marks it as resolved. The children of arrays are a raw
// entry and the first elements; other kinds get what the library lists. The position must stay
// valid throughout, which holds as the code below inserts and replaces but erases nothing from the
// map.
void VariableManager::expandEntry(CORE_DEBUG* in_pApi, void* in_pHandle, VariableMap::iterator in_itEntry,
                                  VariableList& out_cChildren)
{
    // A raw entry shows bytes and has no children. It shares the handle of its parent, so asking
    // the library would list the parent's children a second time.
    if (in_itEntry.value().format == FormatRaw)
        return;
    const VariableKey& cKey = in_itEntry.key();
    const quint64 nType = in_itEntry.value().typeHandle;
    const qint64 nOrder = in_itEntry.value().order;
    const TypeInfo& cInfo = getTypeInfo(in_pApi, nType);
    // The values are taken out of the description here, because the getTypeInfo call for the
    // target further down may add to the cache and move it.
    const int nKind = cInfo.kind;
    const uint nElements = cInfo.elementCount;
    const quint64 nTarget = cInfo.childTypes.size() == 1 ? cInfo.childTypes[0] : 0;
    if (nKind == 'a') {
        const VariableId cId(cKey);
        // An array expanded again fetches about as many elements as it had entries before, so
        // elements loaded later are not lost at the next stop. At least 5 are asked for: 12 known
        // entries in an array of 20 give 12, none give 5, and an array of 3 gives 3.
        uint nCount = countBelow(cKey);
        if (nCount < 5)
            nCount = std::min<uint>(nElements, 5);
        // Entries known at any depth below the array count; no more elements than it has are asked for.
        nCount = std::min<uint>(nCount, nElements);
        const qint64 nKept = m_nNextOrder;
        m_nNextOrder = nOrder + 1;
        addRawEntry(cId, nType, out_cChildren);
        resolveArray(in_pApi, cId, 0, nCount, out_cChildren);
        // Behind the numbers set aside for the array, and further by what was used here, so the
        // next variable cannot get a number given to an element.
        m_nNextOrder = nKept + nCount + 1;
    } else {
        // A pointer to a basic type gets a raw entry that carries the target's type, so
        // rawBytesText takes the target's size and not the pointer's.
        if (nKind == 'p' && nTarget && getTypeInfo(in_pApi, nTarget).kind == 'b')
            addRawEntry(VariableId(cKey), nTarget, out_cChildren);
        // The lists below the entry are freed first, and the records that came from them lose
        // their handles right after. The entry's own lists stay; its direct children get new
        // handles from resolveChildren.
        releaseListsUnder(cKey.coreName, cKey.path, true, false);
        unresolveGrandchildren(in_itEntry);
        in_itEntry.value().childrenResolved = false;
        VariableList cChildren;
        resolveChildren(in_pApi, in_pHandle, cKey, in_itEntry.value(), cChildren, 0);
        out_cChildren += cChildren;
    }
    // Set last, because a pointer target with the entry's own path replaces the record and clears
    // the flag.
    in_itEntry.value().childrenResolved = true;
}

uint VariableManager::countBelow(const VariableKey& in_cId) const
{
    // Paths under the prefix are contiguous; in the descending order they start at the greatest one.
    const QString cPrefix = in_cId.path + QLatin1Char('/');
    uint nCount = 0;
    for (auto it = m_cVariables.lowerBound(VariableKey(in_cId.coreName, cPrefix + QChar(0xFFFF)));
         it != m_cVariables.constEnd() && it.key().coreName == in_cId.coreName && it.key().path.startsWith(cPrefix); ++it) {
        // The raw entry is no element and would make the array ask for one too many.
        if (!it.key().path.endsWith(QLatin1String("/<raw>")))
            ++nCount;
    }
    return nCount;
}

// The lists held below an entry were given back: the entries resolved from them (two and more levels down)
// lose their handles, so that none outlives its list. A look-up resolves them again through their parents.
void VariableManager::unresolveGrandchildren(VariableMap::iterator in_itEntry)
{
    // Without keys that deep anywhere there is nothing to visit.
    if (!m_cVariables.hasDepth(depthOf(in_itEntry.key().path) + 2))
        return;
    // With the entry "/global/s" the search for another slash starts at 10, right behind
    // "/global/s/". "/global/s/m" has none and keeps its handle; "/global/s/m/x" has one and loses
    // it.
    const int nFirst = in_itEntry.key().path.size() + 1;
    visitDescendants(m_cVariables.begin(), in_itEntry, [nFirst](VariableMap::iterator in_it) {
        if (in_it.key().path.indexOf(QLatin1Char('/'), nFirst) < 0)
            return;
        in_it.value().variableHandle = nullptr;
        in_it.value().childrenResolved = false;
    });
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

// Adds "<raw>" below an entry: a copy of its record with the same variable handle but another
// type. Both formats are raw, so resetting the format changes nothing, and the children count as
// resolved, so nothing expands it.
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
    // The list is retained before the result is looked at, so it is freed with the other frame
    // lists at the next stop, also when the method returns false.
    retainList(VariableId(in_cCoreName, QStringLiteral("/frame/")), in_cList);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(in_cCoreName, &pApi, &pHandle))
        return false;
    // Results that pass without a report. For codes other than 0 the variables in the list, if
    // any, are still resolved.
    static const int s_aAccepted[] = {0, 30, 31, 38, 41, 47, 88, 89, 91, 94};
    if (std::find(std::begin(s_aAccepted), std::end(s_aAccepted), in_nResult) == std::end(s_aAccepted)) {
        report(pApi, QStringLiteral("VariableManager::resolveFrameVariables() - variable list error"));
        return false;
    }
    resolveTopLevel(in_cCoreName, in_pFrame, pApi, variableRoots().at(in_nRoot), in_cList);
    return true;
}

// Resolves a whole list under one root and expands each variable by one level, so the members of a
// struct are in the map as soon as the struct is. Nameless entries are numbered across the list.
void VariableManager::resolveTopLevel(const QString& in_cCoreName, void* in_pFrame, CORE_DEBUG* in_pApi,
                                      const QString& in_cRoot, const VariableHandleList& in_cList)
{
    // Every id resolved here is of this core (or empty when resolution failed): its table is asked once.
    CORE_DEBUG* pIdApi = nullptr;
    void* pIdHandle = nullptr;
    const bool bAvailable = coreDebug(in_cCoreName, &pIdApi, &pIdHandle);
    const QString cCore = sharedCoreName(in_cCoreName);
    quint64 nNameless = 1;
    for (uint32_t n = 0; n < in_cList.count; ++n) {
        const auto it = resolveEntry(cCore, in_pFrame, in_pApi, in_cRoot, in_cList.handles[n], nNameless, QString());
        if (bAvailable && it != m_cVariables.end()) {
            VariableList cScratch;
            expandEntry(pIdApi, pIdHandle, it, cScratch);
        }
    }
}

void VariableManager::releaseLists(const VariableId& in_cPrefix, bool in_bKeep)
{
    releaseListsUnder(in_cPrefix.coreName, in_cPrefix.path, false, in_bKeep);
}

// Takes the lists of a core whose path starts with the prefix out of the table and frees them;
// with in_bKeep they are forgotten without a library call. With in_bBelow only real descendants
// count: for "/global/a" that is "/global/a/b", but neither "/global/ab" nor "/global/a" itself.
// Records that use the freed handles have to be cleared or resolved again by the caller.
void VariableManager::releaseListsUnder(const QString& in_cCoreName, const QString& in_cPrefix, bool in_bBelow,
                                        bool in_bKeep)
{
    const int nLength = in_cPrefix.size();
    // All lists leave the table before the first one is freed, so the table does not hold a list
    // that is already gone.
    std::vector<VariableHandleList> cTaken;
    for (auto it = m_cRetainedLists.begin(); it != m_cRetainedLists.end();) {
        const QString& cPath = it.key().path;
        if ((in_bBelow && (cPath.size() <= nLength || cPath.at(nLength) != QLatin1Char('/'))) ||
            !cPath.startsWith(in_cPrefix) || !VariableKey::sameText(it.key().coreName, in_cCoreName)) {
            ++it;
            continue;
        }
        cTaken.insert(cTaken.end(), it.value().cbegin(), it.value().cend());
        it = m_cRetainedLists.erase(it);
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (in_bKeep || cTaken.empty() || !coreDebug(in_cCoreName, &pApi, &pHandle))
        return;
    for (VariableHandleList& cList : cTaken)
        pApi->cd_free_variables(pHandle, &cList);
}

// Positions in this list are used as numbers elsewhere: 0 for the active variables, 1 to 5 for the
// other frame lists in updateFrameList and 6 for the globals. Keep the order, and append new roots
// at the end.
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

// "/frame/local/x" gives 13, the length of "/frame/local/". 0 means that the path lies under none
// of the roots.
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

// save writes these names and formatFromName reads them back, so a renamed entry makes formats
// stored under the old name load as FormatUnknown.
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
    // Brings the records in line with the stopped core: they are marked invalid, the library's
    // lists are resolved again, and what is not valid afterwards is removed. Without in_bForce
    // only variables of a frame take part and globals stay untouched. A running core changes
    // nothing.
    if (m_pEngine->isCoreRunning(engineCoreName(in_cCoreName)))
        return false;
    const QString cCore = sharedCoreName(in_cCoreName);
    const auto takesPart = [&](const VariableKey& in_cId, const VariableRecord& in_cRecord) {
        return VariableKey::sameText(in_cId.coreName, cCore) && (in_bForce || in_cRecord.frameHandle);
    };
    for (auto it = m_cVariables.begin(); it != m_cVariables.end(); ++it) {
        if (!takesPart(it.key(), it.value()))
            continue;
        // resolveEntry sets valid again for each variable it meets, so the flag later separates
        // those still there from those gone. The handle is cleared because the lists behind it are
        // about to be freed.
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
        // Both updates run before their results are combined; joined directly with ||, a
        // successful first one would leave out the second.
        const bool bGlobals = updateGlobalList(in_cCoreName);
        const bool bFrame = updateFrameList(in_cCoreName);
        bUpdated = bGlobals || bFrame;
    } else {
        bUpdated = updateFrameList(in_cCoreName);
    }
    if (!bUpdated) {
        // The empty path list tells listeners that no variables were updated. The records stay in
        // the map without handles and can be resolved by a later rebuild.
        emit variablesChanged(in_cCoreName, QStringList(), false);
        return false;
    }
    // The records that existed before the update and those that appeared (the updates only insert), in
    // ascending path order: the map's order reversed. The loop below only inserts, so its nodes stay put.
    std::vector<VariableMap::iterator> cBefore;
    cBefore.reserve(size_t(m_cVariables.size()));
    for (auto it = m_cVariables.end(); it != m_cVariables.begin();) {
        --it;
        if (takesPart(it.key(), it.value()))
            cBefore.push_back(it);
    }

    // Paths by order number, sorted stably below: those of one number keep the order they were found in. A
    // path is a map key (the loop only inserts, so the node stays put) or one an expansion found; each is copied
    // once, into the list sent.
    std::vector<std::pair<quint64, const QString*>> cChanged;
    cChanged.reserve(cBefore.size());
    std::deque<QString> cFoundPaths;
    RemovedSet cRemoved;
    const auto changed = [&](const QString& in_cPath, const VariableRecord& in_cRecord) {
        cChanged.emplace_back(quint64(in_cRecord.order), &in_cPath);
    };
    // Ascending order puts a parent before its children, so when an expansion brings back one
    // level, the next level below finds its parent valid.
    for (const auto& itEntry : cBefore) {
        const VariableKey& cId = itEntry.key();
        if (itEntry.value().valid) {
            changed(cId.path, itEntry.value());
            continue;
        }
        const QString cParentPath = cId.path.left(cId.path.lastIndexOf(QLatin1Char('/')));
        auto itParent = m_cVariables.find(VariableKey(in_cCoreName, cParentPath));
        // The position of the last slash keeps "/global" from being taken for a parent: its only
        // slash is at 0. For "/global/s/x" the parent "/global/s" has its last slash at 7 and
        // qualifies.
        if (cParentPath.lastIndexOf(QLatin1Char('/')) > 1 && itParent != m_cVariables.end() && itParent.value().valid) {
            VariableList cScratch;
            // Expanding the parent may replace the record of this entry in place, so its flags are
            // read again after it.
            if (!itParent.value().childrenResolved)
                expandEntry(pApi, pHandle, itParent, cScratch);
            if (!itEntry.value().valid && !itEntry.value().childrenResolved)
                expandEntry(pApi, pHandle, itEntry, cScratch);
            for (const VariableId& cFound : cScratch) {
                cFoundPaths.push_back(cFound.path);
                changed(cFoundPaths.back(), m_cVariables[cFound]);
            }
        }
        if (itEntry.value().valid)
            changed(cId.path, itEntry.value());
        else
            collectSubtree(cId, cRemoved);
    }
    // The list is made before removed entries leave the map: their keys may be among the paths.
    std::stable_sort(cChanged.begin(), cChanged.end(),
                     [](const auto& in_cLeft, const auto& in_cRight) { return in_cLeft.first < in_cRight.first; });
    QStringList cPaths;
    cPaths.reserve(int(cChanged.size()));
    for (const auto& cEntry : cChanged)
        cPaths.append(*cEntry.second);
    // Listeners hear of the removal while the records are still in the map and can be looked up.
    // The changed paths are sent after the records are gone.
    if (!cRemoved.empty()) {
        for (const auto& cCore : topmost(cRemoved))
            emit variablesRemoved(cCore.second);
        for (const auto& cEntry : cRemoved)
            m_cVariables.remove(cEntry.first);
    }
    if (!cPaths.isEmpty())
        emit variablesChanged(in_cCoreName, cPaths, false);
    return true;
}

// Fetches the variables of the selected frame list by list, each under its own root. It frees the
// former frame lists, so records must have lost their handles before, as rebuildLists sees to.
// False means no usable frame, no frame address, or a frame from an earlier stop.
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
    // Variables of a frame count from 65536 and globals from 1, so a listing by order shows the
    // globals first as long as their numbers stay below that.
    m_nNextOrder = 65536;
    using ListCall = int (*)(void*, void*, VariableHandleList*);
    // The number beside each call is the position of its root in variableRoots.
    const std::pair<ListCall, int> aLists[] = {{pApi->cd_get_asm_cu_variables, 1},
                                               {pApi->cd_get_locals, 2},
                                               {pApi->cd_get_formal_parameters, 3},
                                               {pApi->cd_get_file_scope_statics_by_frame, 4}};
    int nStatics = 0;
    for (const auto& cList : aLists) {
        VariableHandleList cHandles{0, nullptr};
        // After the loop nStatics holds the result of the last call, the statics of the file. The
        // globals of the file are asked for only if that was 0.
        nStatics = cList.first(pHandle, pFrame, &cHandles);
        // The frame handle is outdated, so the remaining calls would fail the same way, and the
        // update ends here.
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
    // The globals of the file need the compile unit, found from the code address of the frame by
    // way of the source file. If either step finds nothing, the list is just left out.
    if (nStatics == 0 && pSymbols && pSymbols->sourceLocation(cCore, pAddress, cFile, nLine)) {
        if (const uint64_t nUnit = pSymbols->compileUnitForFile(cCore, cFile)) {
            VariableHandleList cHandles{0, nullptr};
            if (pApi->cd_get_file_globals(nUnit, &cHandles) != 0)
                report(pApi, QStringLiteral("VariableManager::updateFrameList()"));
            else
                resolveFrameVariables(in_cCoreName, pFrame, 0, 5, cHandles);
        }
    }
    // The address from the engine is this method's to free once the source location is known.
    pApi->cd_free_logical_address(pAddress);
    VariableHandleList cActive{0, nullptr};
    const int nResult = pApi->cd_get_active_variables(pHandle, pFrame, 1, 0, &cActive);
    if (nResult == Device::CD_ERR_EARLIER_STOP_FRAME)
        return false;
    // Resolved last, so the active variables have higher order numbers than the same variables
    // under the other roots.
    resolveFrameVariables(in_cCoreName, pFrame, nResult, 0, cActive);
    return true;
}

// Resolves the global variables, either from the library's own list or, when it reports that it
// has none ready, from the compile units. Any other failure except 30 and 31 is reported and
// leaves the former lists alone.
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
    // The old lists go before the new ones are retained. Both are kept under the same root, so the
    // other order would free the handles just fetched.
    releaseLists(cRoot, false);
    const bool bOwnList = nResult == Device::CD_ERR_NO_GLOBALS_ACCELERATOR;
    if (bOwnList) {
        cList = VariableHandleList{0, nullptr};
        collectFileGlobals(in_cCoreName, pApi, cList);
    } else {
        retainList(cRoot, cList);
    }
    resolveTopLevel(in_cCoreName, nullptr, pApi, cRoot.path, cList);
    // Only the array put together by collectFileGlobals is deleted here; the lists its handles
    // came from stay retained.
    if (bOwnList)
        delete[] cList.handles;
    return true;
}

void VariableManager::collectSubtree(const VariableKey& in_cId, RemovedSet& io_cRemoved) const
{
    // An id in the set was put there together with its descendants, or as a descendant whose own
    // descendants were put there too, so there is nothing left to add.
    if (io_cRemoved.count(in_cId))
        return;
    io_cRemoved[in_cId] = true;
    const auto itEntry = m_cVariables.constFind(in_cId);
    if (itEntry != m_cVariables.constEnd()) {
        visitDescendants(m_cVariables.constBegin(), itEntry,
                         [&io_cRemoved](VariableMap::const_iterator in_it) { io_cRemoved[in_it.key()] = true; });
        return;
    }
    // Without a record there is no position to start from, so the whole map is searched for paths
    // below the id.
    const QString cPrefix = in_cId.path + QLatin1Char('/');
    for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
        if (it.key().coreName == in_cId.coreName && it.key().path.startsWith(cPrefix))
            io_cRemoved[it.key()] = true;
    }
}

// Picks for each core the removed ids with the fewest slashes. If "/global/s" and "/global/s/x"
// are removed, only "/global/s" is listed, as its removal covers what lies below it.
std::vector<std::pair<QString, VariableList>> VariableManager::topmost(const RemovedSet& in_cRemoved) const
{
    // The set is in identity order: the ids of one core follow each other, cores in the map's order.
    std::vector<std::pair<QString, VariableList>> cSelected;
    int nDepth = 0;
    for (const auto& cEntry : in_cRemoved) {
        const VariableKey& cId = cEntry.first;
        const int nIdDepth = depthOf(cId.path);
        if (cSelected.empty() || cSelected.back().first != cId.coreName) {
            cSelected.emplace_back(cId.coreName, VariableList{VariableId(cId)});
            nDepth = nIdDepth;
        } else if (nIdDepth < nDepth) {
            // A shallower id starts the list anew; deeper ones met before are dropped. Children
            // sort before their parent, so this is the usual course.
            cSelected.back().second = VariableList{VariableId(cId)};
            nDepth = nIdDepth;
        } else if (nIdDepth == nDepth) {
            cSelected.back().second.append(VariableId(cId));
        }
    }
    return cSelected;
}

// Empties the map and the caches and gives up all retained lists. in_bKeepHandles forgets the
// lists without freeing them in the library; in_bSilent leaves out the removal signals. Watches
// and preferred formats stay.
void VariableManager::reset(bool in_bSilent, bool in_bKeepHandles)
{
    for (const CoreServices::CoreInfo& cCore : m_pEngine->cores(false)) {
        const QString cName = QString::fromStdString(cCore.name);
        CORE_DEBUG* pApi = nullptr;
        void* pHandle = nullptr;
        if (coreDebug(cName, &pApi, &pHandle))
            releaseTypeInfo(cName, pApi);
        // keys() gives a copy, which is needed because releaseListsUnder erases from the table.
        // The first core in the loop already releases the lists of all cores.
        for (const VariableKey& cKey : m_cRetainedLists.keys())
            releaseListsUnder(cKey.coreName, cKey.path, false, in_bKeepHandles);
        m_cMemoryRegions.remove(cName);
    }
    if (!in_bSilent) {
        RemovedSet cRemoved;
        for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
            // Records with an empty core name or path are dropped without a signal.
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

// Forgets one core without emitting a signal. Its lists are freed, but the type caches go for all
// cores, as they are not kept apart by core. Watches and preferred formats stay for when the core
// comes back.
void VariableManager::dropCore(const std::string& in_cCoreName)
{
    const QString cCore = QString::fromStdString(in_cCoreName);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (coreDebug(cCore, &pApi, &pHandle))
        releaseTypeInfo(cCore, pApi);
    for (const VariableKey& cKey : m_cRetainedLists.keys()) {
        if (cKey.coreName == cCore)
            releaseListsUnder(cKey.coreName, cKey.path, false, false);
    }
    for (auto it = m_cVariables.begin(); it != m_cVariables.end();)
        it = it.key().coreName == cCore ? m_cVariables.erase(it) : std::next(it);
}

void VariableManager::removeWatch(const QString& in_cName)
{
    if (!in_cName.isEmpty() && m_cWatches.removeOne(in_cName))
        emit watchRemoved(in_cName);
}

// Also drops the preferred formats of all cores. Records in the map keep the format they have; the
// next time they are resolved they get their default.
void VariableManager::clearWatches()
{
    for (const QString& cWatch : m_cWatches)
        emit watchRemoved(cWatch);
    m_cWatches.clear();
    m_cPreferredFormats.clear();
}

void VariableManager::save(Common::File::UserSettings& in_cSettings)
{
    // The old group is removed first, otherwise a shorter list would leave entries of the longer
    // one behind it.
    in_cSettings.remove("watches");
    in_cSettings.setInt("watches/number", m_cWatches.size());
    for (int n = 0; n < m_cWatches.size(); ++n)
        in_cSettings.setString(tr("watches/%1/").arg(n).toStdString(), m_cWatches.at(n).toStdString());
    in_cSettings.remove("preferredFormats");
    in_cSettings.setInt("preferredFormats/number", m_cPreferredFormats.size());
    int n = 0;
    for (auto it = m_cPreferredFormats.constBegin(); it != m_cPreferredFormats.constEnd(); ++it, ++n) {
        // A number without a name is written as the number: it loads as FormatUnknown.
        const auto itName = formatNames().find(it.value());
        const QString cFormat = itName != formatNames().end() ? itName->second : QString::number(it.value());
        in_cSettings.setString(tr("preferredFormats/%1/coreName").arg(n).toStdString(), it.key().coreName.toStdString());
        in_cSettings.setString(tr("preferredFormats/%1/name").arg(n).toStdString(), it.key().path.toStdString());
        in_cSettings.setString(tr("preferredFormats/%1/format").arg(n).toStdString(), cFormat.toStdString());
    }
}

// Puts the core's variables with a chosen format back to their default. The value is read again
// before variableReload is sent, so listeners find the new text in the record.
void VariableManager::resetFormats(const QString& in_cCoreName)
{
    for (const VariableKey& cKey : m_cPreferredFormats.keys()) {
        // The loop runs over a copy of the keys, and a listener of the signals below may have
        // removed a format in the meantime, so each key is checked again.
        if (cKey.coreName != in_cCoreName || !m_cPreferredFormats.contains(cKey))
            continue;
        VariableRecord& cRecord = m_cVariables[cKey];
        cRecord.format = cRecord.defaultFormat;
        const VariableId cId(cKey);
        refreshValue(cId);
        m_cPreferredFormats.remove(cKey);
        emit variableReload(cId);
        emit preferredFormatsChanged();
    }
}

// Lists the paths of a core's variables. While the core runs, only those of lifetime class 3 are
// included. In map order the paths are added to the caller's list; by order number they replace
// it.
bool VariableManager::variablePaths(const QString& in_cCoreName, bool in_bByOrder, QStringList& out_cPaths)
{
    const bool bRunning = m_pEngine->isCoreRunning(in_cCoreName.toStdString());
    // The first identity, in map order, of each variable handle and order number.
    std::map<std::pair<void*, qint64>, VariableKey> cFirst;
    for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it)
        cFirst.emplace(std::make_pair(it.value().variableHandle, it.value().order), it.key());
    std::map<qint64, QStringList> cGroups;
    QList<VariableKey> cStale;
    for (auto it = m_cVariables.constBegin(); it != m_cVariables.constEnd(); ++it) {
        const VariableRecord& cRecord = it.value();
        // Records that share both handle and order number are shown under the path that comes
        // first in the map.
        const VariableKey& cShown = cFirst.at(std::make_pair(cRecord.variableHandle, cRecord.order));
        if (cShown.coreName != in_cCoreName || (cRecord.lifetimeClass != 3 && bRunning))
            continue;
        if (!in_bByOrder)
            out_cPaths.append(cShown.path);
        else if (cRecord.variableHandle)
            cGroups[cRecord.order].append(cShown.path);
        else
            cStale.append(cShown);
    }
    // Records without a handle are removed from the map itself, not just left out of the result,
    // and only after the walk, whose iterator a removal could outdate.
    for (const VariableKey& cKey : cStale)
        m_cVariables.remove(cKey);
    if (in_bByOrder) {
        out_cPaths.clear();
        for (const auto& cGroup : cGroups)
            out_cPaths += cGroup.second;
    }
    return true;
}

// ---- Watches, persisted state and updates

bool VariableManager::addWatch(const QString& in_cName, bool in_bShow)
{
    // The result is true only for a new watch. An existing one is not added twice but is still
    // brought to view when in_bShow is set.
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
    // The variables and the old watches are taken down with their signals before anything is read,
    // so listeners do not mix two sets.
    reset(false, false);
    for (const QString& cWatch : m_cWatches)
        emit watchRemoved(cWatch);
    m_cWatches.clear();
    m_cPreferredFormats.clear();
    // A missing number becomes -1, which differs from a stored 0.
    const auto count = [&](const char* in_pKey) {
        int nCount = -1;
        return in_cSettings.getInt(in_pKey, nCount) ? nCount : -1;
    };
    const auto text = [&](const QString& in_cKey) {
        std::string cValue;
        return in_cSettings.getString(in_cKey.toStdString(), cValue) ? QString::fromStdString(cValue) : QString();
    };
    for (const int n : in_cSettings.entryNumbers("watches", count("watches/number"), s_nMaxStoredEntries)) {
        const QString cWatch = text(QStringLiteral("watches/%1/").arg(n));
        // Empty and repeated names are skipped, so the list stays free of duplicates, as addWatch
        // keeps it.
        if (!cWatch.isEmpty() && !m_cWatches.contains(cWatch)) {
            m_cWatches.append(cWatch);
            emit watchAdded(cWatch);
        }
    }
    for (const int n : in_cSettings.entryNumbers("preferredFormats", count("preferredFormats/number"),
                                                 s_nMaxStoredEntries)) {
        const QString cKey = QStringLiteral("preferredFormats/%1/").arg(n);
        const VariableId cId(text(cKey + QLatin1String("coreName")), text(cKey + QLatin1String("name")));
        // Takes effect when resolveEntry next makes the record of that path. A name that
        // formatNames does not hold gives FormatUnknown.
        m_cPreferredFormats[cId] = formatFromName(text(cKey + QLatin1String("format")));
    }
}

void VariableManager::scheduleUpdate(const QString& in_cCoreName)
{
    // Each core has one event with a fixed place in the table, because onDelayEventUpdate
    // recognizes the core by the address of the event.
    Helper::DelayEvent& cEvent = m_cUpdateEvents[in_cCoreName];
    cEvent = Helper::DelayEvent(QLatin1String(s_pUpdateName), 1000, this, &VariableManager::onDelayEventUpdate);
    cEvent.trigger(false);
}

// Runs a pending update of the core without further delay. False means that none was scheduled or
// that it is no longer active.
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
    // rebuildLists sends signals whose listeners may schedule updates and change the table, so the
    // loop uses a copy of the keys and looks up each event again.
    for (const QString& cCore : m_cUpdateEvents.keys()) {
        auto it = m_cUpdateEvents.constFind(cCore);
        if (it == m_cUpdateEvents.constEnd() || &it.value() != &in_cEvent)
            continue;
        // The flag is taken and cleared before the rebuild, so a symbol change that arrives during
        // it can ask for another full one.
        const bool bForce = m_cForceRebuild.value(cCore, false);
        m_cForceRebuild[cCore] = false;
        rebuildLists(cCore, bForce);
    }
}

// Rebuilds everything of a core whose symbols changed, globals included. If the map holds no
// records of the core, the full rebuild is left to the next scheduled update by way of
// m_cForceRebuild.
void VariableManager::onSymbolsChange(QString in_CoreName, bool in_bShowSymbols)
{
    // Reloaded symbols may give a type handle to another type.
    m_cBitfieldWidths.clear();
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


// ---- Writing values, formats and queries

bool VariableManager::setValue(const VariableId& in_cId, const QString& in_cText)
{
    // Converts the typed text with the library, writes it to the core and reads it back. True only
    // if the write succeeded. The format of the record applies unless the text itself shows
    // another by a leading "0x" or '-'.
    auto it = m_cVariables.constFind(in_cId);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (it == m_cVariables.constEnd() || !it.value().typeHandle || !coreDebug(in_cId.coreName, &pApi, &pHandle))
        return false;
    const VariableRecord cRecord = it.value();
    // Read again when dropped (another core attached or detached since).
    const TypeInfo cType = getTypeInfo(pApi, cRecord.typeHandle);
    // Shown values are padded with blanks on the left, so text taken over from the display needs
    // trimming.
    QString cText = in_cText.trimmed();
    int nFormat = cRecord.format;
    if (nFormat == FormatSymbolicAlt) {
        // "MODE_AB" and the shown "MODE_AB (2)" name MODE_AB, not MODE_A.
        for (const EnumeratorEntry& cEntry : cType.enumerators) {
            if (namesWholly(cText, cEntry.name)) {
                // The number replaces the name. An enumerator of value -1 gives "-1", which the
                // test for '-' below then switches to signed.
                cText = tr("%1").arg(cEntry.value);
                break;
            }
        }
        nFormat = FormatUnsigned;
    }
    // "0x1F" is passed on as "1F" in hex, whatever format the variable is shown in.
    if (cText.startsWith(QLatin1String("0x"))) {
        cText.remove(0, 2);
        nFormat = FormatHex;
    } else if (cText.startsWith(QLatin1Char('-'))) {
        nFormat = FormatSigned;
    }
    bool bWritten = false;
    void* pData = nullptr;
    if (pApi->cd_variable_string_to_data(nFormat, cText.toUtf8().constData(), &pData) != 0) {
        // This message does not go through report, so the count is raised here, and a loaded
        // ReadContext is renewed after it as well.
        ++m_nReports;
        const QString cName = Helper::variablePathToName(in_cId.path, rootPrefixLength(in_cId.path));
        m_pEngine->reportSystemInfo(tr("The value '%1' typed for %2 was not written: %2 takes %3.")
                                        .arg(in_cText.trimmed(), cName,
                                             acceptedText(cRecord.format == FormatSymbolicAlt ? cRecord.format : nFormat,
                                                          cType))
                                        .toStdString());
    } else {
        bWritten = pApi->cd_write_variable(pHandle, cRecord.variableHandle, pData) == 0;
        if (!bWritten)
            report(pApi, QStringLiteral("VariableManager::setValue() - cd_write_variable()"));
        if (pApi->cd_free_variable_data(pData) != 0)
            report(pApi, QStringLiteral("VariableManager::setValue() - cd_free_variable_data()"));
    }
    // Also after a failed write, so the record shows what the core holds and not what was typed.
    refreshValue(in_cId);
    m_pEngine->requestUpdate(this, in_cId.coreName.toStdString(), false);
    return bWritten;
}

// The case numbers are those of formatNames; a format added there needs its text here, or it is
// described as decimal or hex.
QString VariableManager::acceptedText(int in_nFormat, const TypeInfo& in_cType)
{
    switch (in_nFormat) {
    case 1: return tr("binary digits");
    case 2: return tr("octal digits");
    case FormatHex: return tr("hex digits, with or without 0x");
    case 6:
    case FormatSymbolicAlt: {
        QStringList cNames;
        for (const EnumeratorEntry& cEntry : in_cType.enumerators)
            cNames << cEntry.name;
        return cNames.isEmpty() ? tr("an enumerator's name, decimal or 0x hex")
                                : tr("one of %1, decimal or 0x hex").arg(cNames.join(QStringLiteral(", ")));
    }
    case 7: return tr("a character, quoted or not, or '\\xNN'");
    case 8: return tr("characters");
    case 9:
    case 10: return tr("a decimal number such as 2.5 or -1e3");
    case 11: return tr("a fraction from -1 up to 1");
    default: return tr("decimal or 0x hex");
    }
}

// The format applies to the variable under each root it is known by, so "/frame/local/x" and
// "/frame/active/x" stay alike. It is remembered as the preferred one and survives the next
// rebuild. The value is not read again here.
bool VariableManager::setDisplayFormat(const VariableId& in_cId, int in_nFormat)
{
    if (!m_cVariables.contains(in_cId))
        return false;
    for (const VariableId& cSame : sameVariableInRoots(in_cId)) {
        m_cVariables[cSame].format = in_nFormat;
        m_cPreferredFormats[cSame] = in_nFormat;
        emit variableReload(cSame);
    }
    emit preferredFormatsChanged();
    return true;
}

// Variables match by the path behind the root alone: for "/frame/local/x" each existing x under
// the other roots is included, the given one as well. A path outside the roots, or a bare root,
// gives an empty list.
VariableList VariableManager::sameVariableInRoots(const VariableId& in_cId) const
{
    VariableList cSame;
    const int nRoot = rootPrefixLength(in_cId.path);
    const QString cRest = in_cId.path.mid(nRoot);
    if (nRoot == 0 || cRest.isEmpty())
        return cSame;
    for (const QString& cRoot : variableRoots()) {
        const VariableId cId(in_cId.coreName, cRoot + cRest);
        if (m_cVariables.contains(cId))
            cSame.append(cId);
    }
    return cSame;
}

bool VariableManager::selectVariable(const VariableId& in_cId, bool in_bRaise)
{
    if (!m_cVariables.contains(in_cId))
        return false;
    emit variableShow(in_cId, in_bRaise);
    return true;
}

QString VariableManager::typeText(const VariableId& in_cId, bool in_bDetailed)
{
    auto it = m_cVariables.constFind(in_cId);
    return it == m_cVariables.constEnd() ? QString() : typeText(in_cId.coreName, it.value(), in_bDetailed);
}

QString VariableManager::typeText(const QString& in_cCoreName, const VariableRecord& in_cRecord, bool in_bDetailed)
{
    CORE_DEBUG* pApi = nullptr;
    if (!in_cRecord.typeHandle || !coreLibrary(in_cCoreName, &pApi))
        return QString();
    return recordTypeText(pApi, in_cRecord, in_bDetailed);
}

// Answers from the cache alone: a type not described yet gives an empty text. The short form is
// the name, with "static " in front for lifetime classes 1 and 2. The detailed form joins the
// glyphs of the type and its child types: a static pointer to a 4-byte int gives "s:*:±32".
QString VariableManager::declarationText(CORE_DEBUG*, quint64 in_nType, bool in_bDetailed, int in_nLifetimeClass)
{
    auto it = m_cTypeCache.constFind(in_nType);
    if (it == m_cTypeCache.constEnd())
        return QString();
    const TypeInfo& cType = it.value();
    if (!in_bDetailed)
        return (in_nLifetimeClass == 1 || in_nLifetimeClass == 2 ? tr("static ") : QString()) + cType.name;
    // The lifetime class is part of the key because it adds the 's' to the glyph.
    const QPair<quint64, int> cKey(in_nType, in_nLifetimeClass);
    const auto itKnown = m_cDetailedTexts.constFind(cKey);
    if (itKnown != m_cDetailedTexts.constEnd())
        return itKnown.value();
    QString cText = typeGlyph(cType, in_nLifetimeClass);
    for (quint64 nChild : cType.childTypes) {
        auto itChild = m_cTypeCache.constFind(nChild);
        if (itChild == m_cTypeCache.constEnd())
            continue;
        const QString cGlyph = typeGlyph(itChild.value(), 0);
        // A glyph already contained in the text is not repeated, so a struct with two 4-byte ints
        // shows "S:±32".
        if (cGlyph.isEmpty() || cText.contains(cGlyph))
            continue;
        if (!cText.isEmpty())
            cText += QLatin1Char(':');
        cText += cGlyph;
    }
    m_cDetailedTexts.insert(cKey, cText);
    return cText;
}

int VariableManager::variableSize(const VariableId& in_cId, bool& out_bIsBitfield) const
{
    auto it = m_cVariables.constFind(in_cId);
    return it == m_cVariables.constEnd() ? 0 : variableSize(it.value(), out_bIsBitfield);
}

// Gives bits for a bitfield and bytes for anything else; out_bIsBitfield tells which. For an
// unknown type the result is 0 and the flag is not written, so the caller has to set it
// beforehand.
int VariableManager::variableSize(const VariableRecord& in_cRecord, bool& out_bIsBitfield) const
{
    const auto itType = m_cTypeCache.constFind(in_cRecord.typeHandle);
    if (itType == m_cTypeCache.constEnd())
        return 0;
    out_bIsBitfield = in_cRecord.isBitfield;
    return out_bIsBitfield ? in_cRecord.bitfieldWidth : int(itType.value().size);
}

// The text of the last read, without asking the core. A caller that must tell an unknown variable
// from a value uses findDisplayValue.
QString VariableManager::displayValue(const VariableId& in_cId) const
{
    auto it = m_cVariables.constFind(in_cId);
    return it == m_cVariables.constEnd() ? QStringLiteral("Undefined") : it.value().valueText;
}

bool VariableManager::findDisplayValue(const VariableId& in_cId, QString& out_cText) const
{
    auto it = m_cVariables.constFind(in_cId);
    if (it == m_cVariables.constEnd())
        return false;
    out_cText = it.value().valueText;
    return true;
}

// The value in the variable's own width (a pointer of a 64-bit core whole); false when it is no number.
bool VariableManager::readUnsigned(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, quint64& out_nValue)
{
    QString cText;
    bool bOk = false;
    const quint64 nValue = readText(in_pApi, in_pHandle, in_cId, FormatUnsigned, cText) ? cText.toULongLong(&bOk) : 0;
    // On failure the caller's value stays as it was; readSigned does the same.
    if (bOk)
        out_nValue = nValue;
    return bOk;
}

bool VariableManager::readSigned(const VariableId& in_cId, qint64& out_nValue)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    QString cText;
    if (!coreDebug(in_cId.coreName, &pApi, &pHandle) || !readText(pApi, pHandle, in_cId, FormatSigned, cText))
        return false;
    bool bOk = false;
    const qint64 nValue = cText.toLongLong(&bOk);
    if (bOk)
        out_nValue = nValue;
    return bOk;
}

// Reads the value from the core in a format of the caller's choice and leaves the record's format
// and shown text alone.
bool VariableManager::readText(CORE_DEBUG* in_pApi, void* in_pHandle, const VariableId& in_cId, int in_nFormat,
                               QString& out_cText)
{
    auto it = m_cVariables.constFind(in_cId);
    if (it == m_cVariables.constEnd())
        return false;
    void* pData = nullptr;
    if (in_pApi->cd_read_variable(in_pHandle, it.value().variableHandle, &pData) != 0)
        return false;
    const char* pText = nullptr;
    const bool bRead = in_pApi->cd_variable_data_to_string(in_nFormat, pData, &pText) == 0;
    if (bRead) {
        // The text is copied before cd_free_string takes it back.
        out_cText = QString::fromLatin1(pText).trimmed();
        in_pApi->cd_free_string(pText);
    }
    in_pApi->cd_free_variable_data(pData);
    return bRead;
}

// ---- Reports of nameless variables

// A nameless member or pointer target is found again at every stop: its report is given once. A pointer
// target that takes its parent's path (a pointer to a pointer) is a level of its own and reported each time.
bool VariableManager::coreLibrary(const QString& in_cCoreName, CORE_DEBUG** out_pApi) const
{
    void* pHandle = nullptr;
    return coreDebug(in_cCoreName, out_pApi, &pHandle);
}

QString VariableManager::recordTypeText(CORE_DEBUG* in_pApi, const VariableRecord& in_cRecord, bool in_bDetailed)
{
    if (!in_cRecord.typeHandle)
        return QString();
    // No library call follows: the type has to be in the cache already, which it is once the
    // variable was resolved and the cache not cleared since.
    return declarationText(in_pApi, in_cRecord.typeHandle, in_bDetailed, in_cRecord.lifetimeClass);
}

} // namespace Morvanth::Debugger
