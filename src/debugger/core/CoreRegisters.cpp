/*
 * Shows a core's registers as a tree, turning values read through the debug API into text and
 * edited text back into values. getRegisterList() builds the entries, reloadItems() makes rows
 * from their paths, and refreshItems() reads the plain entries in one call and hands the texts to
 * the rows. Rows and entries are tied by path through m_cByPath. showUnavailable() can drop the
 * entries and put placeholder rows in their place, so an entry pointer must not be used after it
 * has done so. A field shares its register's index and is read and written through the whole
 * register.
 */
#include "debugger/core/CoreRegisters.h"

#include "debugger/core/TreeWidget.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QAction>
#include <QSettings>
#include <QTimer>
#include <QTreeWidgetItem>

#include <cstdio>

namespace Morvanth::Debugger {

namespace {

const char g_cGroup[] = "Registers";
// Stands for a read-sensitive value not read yet and for a value the library cannot turn into
// text.
const char g_cDash[] = "-";
const int g_nSensitiveIcon = 55;

// Gives a mask of the lowest bits, so a width of 5 gives 0x1F. Widths from 64 up are handled apart
// because shifting a 64-bit value by 64 is undefined.
quint64 widthMask(int in_nWidth)
{
    return in_nWidth >= 64 ? ~quint64(0) : (quint64(1) << in_nWidth) - 1;
}

QString sensitiveTip()
{
    return CoreRegisters::tr("Read Sensitive\nDouble-click to read");
}

} // namespace

CoreRegisters::CoreRegisters(CoreServices* in_pServices) : CoreTreeValues(in_pServices, true)
{
    setContextHelpId(QStringLiteral("CoreRegisters"));
}

CoreRegisters::~CoreRegisters()
{
    // m_cEntries owns registers and fields alike; the other containers and the fields lists hold
    // the same pointers and must not delete them.
    qDeleteAll(m_cEntries);
}

QVBoxLayout* CoreRegisters::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreTreeValues::createLayout(in_cRow, in_pDuplicateOf);
    TreeWidget* pTree = tree();
    pTree->headerItem()->setText(0, tr("Register"));
    pTree->setColumnWidth(0, 230);
    pTree->setColumnWidth(1, 90);
    pTree->setColumnWidth(2, 10);
    connect(pTree, &QTreeWidget::itemExpanded, this, &CoreRegisters::onNamesShown, Qt::UniqueConnection);
    connect(pTree, &QTreeWidget::currentItemChanged, this, &CoreRegisters::onNamesShown, Qt::UniqueConnection);
    // A duplicate is filled at once. Both reload passes run before the refresh, whose ExpandFlag
    // makes refreshItems() read values even when no stop is owed a read.
    if (qobject_cast<CoreRegisters*>(in_pDuplicateOf)) {
        reloadItems(true);
        reloadItems(false);
        refreshItems(nullptr, ExpandFlag | MarkFlag | ResetFlag);
    }
    return pLayout;
}

bool CoreRegisters::updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh)
{
    const bool bResult = CoreTreeValues::updateData(in_pSender, in_bHighPriority, in_bRefresh);
    showUnavailable();
    return bResult;
}

void CoreRegisters::saveState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    io_cDockSettings.beginGroup(QLatin1String(g_cGroup));
    CoreTreeValues::saveState(io_cDockSettings, io_cTypeSettings);
    io_cDockSettings.endGroup();
}

void CoreRegisters::restoreState(QSettings& io_cDockSettings, QSettings& io_cTypeSettings)
{
    io_cDockSettings.beginGroup(QLatin1String(g_cGroup));
    CoreTreeValues::restoreState(io_cDockSettings, io_cTypeSettings);
    io_cDockSettings.endGroup();
    showUnavailable();
}

// Gives null for a null item and for a row whose path has no entry, such as a placeholder from
// showUnavailable(). Callers must check for it.
CoreRegisters::RegisterEntry* CoreRegisters::entryOf(QTreeWidgetItem* in_pItem) const
{
    return in_pItem ? m_cByPath.value(storedPath(in_pItem)) : nullptr;
}

// A field carries its register's index, and m_cRegisters maps that index to the register's entry.
// An entry that is not the one found there is therefore a field; null counts as no field.
bool CoreRegisters::isField(const RegisterEntry* in_pEntry) const
{
    return in_pEntry && m_cRegisters.value(in_pEntry->index) != in_pEntry;
}

bool CoreRegisters::isField(QTreeWidgetItem* in_pItem) const
{
    return isField(entryOf(in_pItem));
}

void CoreRegisters::forgetEntries()
{
    // The rows go before the entries, because updateValues() was handed entry pointers for them.
    // The lists and maps are emptied in the same step, since any of them would otherwise hold
    // deleted pointers.
    clear();
    qDeleteAll(m_cEntries);
    m_cEntries.clear();
    m_cRegisters.clear();
    m_cPlainEntries.clear();
    m_cSensitiveEntries.clear();
    m_cByPath.clear();
}

bool CoreRegisters::getRegisterList()
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return false;
    const Device::RegisterDescription* pItems = nullptr;
    uint32_t nCount = 0;
    // The old entries are dropped once the library has delivered the new list, so a failed call
    // leaves entries and rows as they were.
    if (pApi->cd_core_register_list_get(pHandle, &pItems, &nCount) != 0) {
        m_pServices->reportError(pApi, "CoreRegisters::getRegisterList()", nullptr);
        return false;
    }
    forgetEntries();
    for (uint32_t i = 0; i < nCount; ++i) {
        const Device::RegisterDescription& cItem = pItems[i];
        auto* pRegister = new RegisterEntry;
        pRegister->index = i;
        pRegister->path = QLatin1Char('/') + QString::fromLatin1(cItem.name);
        pRegister->readOnly = cItem.readOnly != 0;
        pRegister->readSensitive = cItem.readSensitive != 0;
        // Registers start in hexadecimal (5) and their fields in binary (1), as formatValue()
        // shows these codes.
        pRegister->format = 5;
        pRegister->width = cItem.width;
        pRegister->position = cItem.fieldCount;
        m_cEntries.append(pRegister);
        m_cRegisters.insert(i, pRegister);
        m_cByPath.insert(pRegister->path, pRegister);
        // An entry goes into one of two read lists. refreshItems() reads the plain list and leaves
        // the sensitive one unread, so fields must follow their register: reading a field reads
        // the whole register.
        QList<RegisterEntry*>& cReadList = pRegister->readSensitive ? m_cSensitiveEntries : m_cPlainEntries;
        cReadList.append(pRegister);
        for (uint16_t j = 0; cItem.fields && j < cItem.fieldCount; ++j) {
            auto* pField = new RegisterEntry;
            pField->index = i;
            pField->path = pRegister->path + QLatin1Char('/') + QString::fromLatin1(cItem.fields[j].name);
            pField->readOnly = pRegister->readOnly;
            pField->readSensitive = pRegister->readSensitive;
            pField->format = 1;
            pField->width = cItem.fields[j].width;
            pField->position = cItem.fields[j].lowestBit;
            m_cEntries.append(pField);
            pRegister->fields.append(pField);
            m_cByPath.insert(pField->path, pField);
            cReadList.append(pField);
        }
    }
    return true;
}

bool CoreRegisters::reloadItems(bool in_bHighPriority)
{
    if (!CoreTreeValues::reloadItems(in_bHighPriority))
        return false;
    if (!in_bHighPriority)
        return true;
    // On a protected core the placeholders are the finished content, so this counts as a
    // successful reload and the register list is not asked for.
    m_bUnavailable = showUnavailable();
    if (m_bUnavailable)
        return true;
    if (!getRegisterList()) {
        setReloadNeeded(HighPriorityFlag, true);
        return false;
    }
    QStringList cPaths;
    // Taken from registers alone, as fields are no wider than what holds them. It must be known
    // before the refresh below, because formatValue() pads hexadecimal texts to it.
    m_nMaxWidth = 0;
    for (const RegisterEntry* pEntry : qAsConst(m_cEntries)) {
        cPaths.append(pEntry->path);
        if (!isField(pEntry))
            m_nMaxWidth = qMax(m_nMaxWidth, int(pEntry->width));
    }
    // The expansion handler is off while rows are added and expanded again, so it does not react
    // to expansions the reload itself causes.
    disconnectItemExpanded();
    clear();
    addItems(nullptr, QString(), cPaths);
    tree()->resizeColumnToContents(0);
    restoreExpandedItems();
    connectItemExpanded();
    refreshItems(nullptr, HighPriorityFlag | ResetFlag);
    // Measured after the refresh, when the value texts are in place.
    widenToContents(0);
    widenToContents(1);
    return true;
}

// Field names are indented below their register and the current name is bold: the name column grows to
// show them whole.
// The signals come while the tree lays out its rows (expandAll): the tree is measured once that is done.
void CoreRegisters::onNamesShown()
{
    if (m_bWidenPending)
        return;
    m_bWidenPending = true;
    // A timer of 0 runs once control is back in the event loop. The flag folds a burst of signals
    // into one measurement: expanding 40 registers at once widens the column once.
    QTimer::singleShot(0, this, [this] {
        m_bWidenPending = false;
        widenToContents(0);
    });
}

void CoreRegisters::widenToContents(int in_nColumn)
{
    tree()->widenColumnToContents(in_nColumn);
}

void CoreRegisters::clearItems(bool in_bHighPriority)
{
    if (!in_bHighPriority)
        return;
    forgetEntries();
    m_nMaxWidth = 0;
}

void CoreRegisters::currentCoreStateChanged(int in_nState)
{
    // Set before the base class is told, so a refresh started from there already finds the values
    // owed.
    if (in_nState == Paused || in_nState == Unavailable || in_nState == Exception)
        m_bValuesOwed = true;
    CoreTreeValues::currentCoreStateChanged(in_nState);
}

// After a stop the first pass reads, be it the low-priority one; otherwise the high-priority passes read.
bool CoreRegisters::refreshItems(QTreeWidgetItem* in_pFrom, int in_nFlags)
{
    if (!(in_nFlags & (HighPriorityFlag | ExpandFlag)) && !m_bValuesOwed) {
        CoreTreeValues::refreshItems(in_pFrom, in_nFlags);
        return true;
    }
    if (m_bUnavailable) {
        // The state is decided anew at each refresh. When the placeholders are no longer due the
        // flag is false before reloadItems(true) runs, so the refresh made inside that reload does
        // not come back into this branch.
        m_bUnavailable = showUnavailable();
        if (m_bUnavailable)
            return true;
        reloadItems(true);
        reloadItems(false);
    }
    if (m_cPlainEntries.isEmpty() || !CoreTreeValues::refreshItems(in_pFrom, in_nFlags))
        return false;
    const BreakpointIcons* pIcons = m_pServices->breakpointIcons();
    for (RegisterEntry* pEntry : qAsConst(m_cSensitiveEntries)) {
        QTreeWidgetItem* pItem = findItem(pEntry->path, nullptr, true);
        if (!pItem)
            continue;
        // The dash fills an empty cell, so a sensitive value that was read on request stays
        // visible through later refreshes.
        if (pItem->text(1).isEmpty()) {
            pItem->setText(1, QLatin1String(g_cDash));
            pItem->setToolTip(1, sensitiveTip());
        }
        if (pIcons)
            pItem->setIcon(2, (*pIcons)[g_nSensitiveIcon]);
        pItem->setToolTip(2, sensitiveTip());
    }
    QStringList cTexts;
    // readValues() returns true with no texts when the read fails. The size check catches that:
    // the rows keep their texts and the values stay owed to the next pass.
    if (readValues(m_cPlainEntries, cTexts) && cTexts.size() == m_cPlainEntries.size()) {
        QVector<ValueUpdate> cUpdates;
        cUpdates.reserve(cTexts.size());
        for (int i = 0; i < cTexts.size(); ++i) {
            RegisterEntry* pEntry = m_cPlainEntries.at(i);
            cUpdates.append({findItem(pEntry->path, nullptr, true), cTexts.at(i),
                             QVariant(quint64(quintptr(pEntry))), pEntry->readOnly});
        }
        updateValues(cUpdates.constData(), cUpdates.size(), in_nFlags);
        // A refresh that starts at one item does not settle the debt of the whole tree.
        if (!in_pFrom)
            m_bValuesOwed = false;
    }
    return true;
}

// Reads one entry, sensitive or not, so callers decide whether a read is allowed. False means
// there is no debug connection; a failed read returns true with an empty text, which valueText()
// and valueAddress() test for.
bool CoreRegisters::readValueText(RegisterEntry* in_pEntry, QString& out_cText, int in_nFormat)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return false;
    void* pValue = nullptr;
    if (pApi->cd_read_register_set(pHandle, &in_pEntry->index, &pValue, 1) != 0) {
        out_cText.clear();
        return true;
    }
    out_cText = formatValue(in_pEntry, pValue, in_nFormat);
    pApi->cd_free_variable_data(pValue);
    return true;
}

bool CoreRegisters::readValues(const QList<RegisterEntry*>& in_cEntries, QStringList& out_cTexts)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return false;
    // One index per entry, in the order of the entries, so the results line up by position. A
    // register with three plain fields has its index in the array four times.
    QVector<uint32_t> cIndices;
    for (const RegisterEntry* pEntry : in_cEntries)
        cIndices.append(pEntry->index);
    QVector<void*> cValues(cIndices.size(), nullptr);
    if (pApi->cd_read_register_set(pHandle, cIndices.constData(), cValues.data(), uint32_t(cIndices.size())) != 0)
        return true;
    for (int i = 0; i < in_cEntries.size(); ++i) {
        RegisterEntry* pEntry = in_cEntries.at(i);
        QString cText = formatValue(pEntry, cValues.at(i), 15);
        // Formats other than hexadecimal and binary show the hexadecimal value first: an 8-bit
        // field in decimal holding 10 reads "0x0A (10)", after any padding on the left.
        if (pEntry->format != 5 && pEntry->format != 1)
            cText = tr("%1 (%2)").arg(formatValue(pEntry, cValues.at(i), 5), cText);
        out_cTexts.append(cText);
        pApi->cd_free_variable_data(cValues.at(i));
    }
    return true;
}

// Fields are cut from the register's value in its own width; signed ones read as two's complement.
QString CoreRegisters::formatValue(RegisterEntry* in_pEntry, const void* in_pValue, int in_nFormat)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return QString();
    // 15 stands for the entry's own format; another code overrides it for this one text.
    const int nFormat = in_nFormat == 15 ? in_pEntry->format : in_nFormat;
    const bool bField = isField(in_pEntry);
    const char* pText = nullptr;
    // A field needs the register as a number, so the library is asked for decimal (3) whatever the
    // format, and the field's own text is made below.
    if (pApi->cd_variable_data_to_string(bField ? 3 : nFormat, in_pValue, &pText) != 0)
        return QLatin1String(g_cDash);
    QString cText = QString::fromLatin1(pText);
    pApi->cd_free_string(pText);
    const int nWidth = in_pEntry->width;
    if (bField) {
        // With the register at 0x1234, a field at bit 4 of width 8 is 0x123 cut to 0x23, which is
        // 35.
        const quint64 nValue = (cText.toULongLong() >> (in_pEntry->position % 64)) & widthMask(nWidth);
        switch (nFormat) {
        case 1: cText = QString::number(nValue, 2); break;
        case 2: cText = QString::number(nValue, 8); break;
        case 4: {
            // The field's top bit is its sign. In a field of width 4 the bits 1101 are 13, and 13
            // - 16 gives -3. At width 64 the cast to qint64 already yields the signed value.
            const bool bNegative = nWidth < 64 && (nValue >> (nWidth - 1)) & 1;
            cText = bNegative ? QString::number(qint64(nValue) - qint64(quint64(1) << nWidth))
                              : QString::number(qint64(nValue));
            break;
        }
        case 5: cText = hexText(in_pEntry->width, nValue); break;
        case 7: cText = QString(QChar::fromLatin1(char(nValue & 0xff))); break;
        default: cText = QString::number(nValue); break;
        }
    }
    if (nFormat == 5) {
        if (!bField)
            cText = cText.rightJustified((nWidth + 7) / 8 * 2, QLatin1Char('0'));
        // Blanks on the left line the values up with the widest register: at 32 bits the texts are
        // 10 characters long, so "0x1F" gets six blanks.
        cText = tr("0x%1").arg(cText).rightJustified(m_nMaxWidth / 8 * 2 + 2, QLatin1Char(' '));
    }
    return cText;
}

QString CoreRegisters::hexText(uint16_t in_nWidth, quint64 in_nValue)
{
    // Whole bytes, two digits each: a width of 12 gives 4 digits, so 0xABC reads "0ABC".
    const int nDigits = (in_nWidth + 7) / 8 * 2;
    return QString::number(in_nValue, 16).toUpper().rightJustified(nDigits, QLatin1Char('0')).right(nDigits);
}

// Reads a single row on request. Unlike refreshItems() it does not leave out read-sensitive
// entries, so calling it for one performs the read.
void CoreRegisters::updateItem(QTreeWidgetItem* in_pItem, int in_nFlags)
{
    if (!(in_nFlags & (HighPriorityFlag | ExpandFlag)))
        return;
    // This check has replaced the rows when it returns true, so in_pItem is not used after it.
    if (showUnavailable()) {
        clearItems(in_nFlags & HighPriorityFlag);
        setReloadNeeded(in_nFlags, true);
        return;
    }
    RegisterEntry* pEntry = entryOf(in_pItem);
    QString cText;
    if (pEntry && readValueText(pEntry, cText, 15)) {
        const ValueUpdate cUpdate{in_pItem, cText, QVariant(quint64(quintptr(pEntry))), pEntry->readOnly};
        updateValues(&cUpdate, 1, in_nFlags);
    }
}

bool CoreRegisters::isReadOnly(QTreeWidgetItem* in_pItem)
{
    const RegisterEntry* pEntry = entryOf(in_pItem);
    // A row without an entry counts as read-only, so placeholders take no edits; isReadSensitive()
    // is as cautious.
    return !pEntry || pEntry->readOnly;
}

bool CoreRegisters::isReadSensitive(QTreeWidgetItem* in_pItem)
{
    const RegisterEntry* pEntry = entryOf(in_pItem);
    return !pEntry || pEntry->readSensitive;
}

bool CoreRegisters::valueText(QTreeWidgetItem* in_pItem, QString& out_cText)
{
    RegisterEntry* pEntry = entryOf(in_pItem);
    return pEntry && readValueText(pEntry, out_cText, 15) && !out_cText.isEmpty();
}

bool CoreRegisters::valueAddress(QTreeWidgetItem* in_pItem, uchar& out_nAddressSpace, quint64& out_nAddress)
{
    RegisterEntry* pEntry = entryOf(in_pItem);
    if (!pEntry)
        return false;
    out_nAddress = 0;
    QString cText;
    // Format 3 gives plain decimal digits whatever format the row shows, so the text can be
    // parsed. A value that is not an unsigned 64-bit number makes the call fail.
    if (!readValueText(pEntry, cText, 3) || cText.isEmpty())
        return false;
    bool bOk = false;
    out_nAddress = cText.toULongLong(&bOk);
    out_nAddressSpace = 0xff;
    return bOk;
}

bool CoreRegisters::registerValue(RegisterEntry* in_pRegister, quint64& out_nValue)
{
    QString cText;
    bool bOk = false;
    if (in_pRegister && readValueText(in_pRegister, cText, 3))
        out_nValue = cText.toULongLong(&bOk);
    return bOk;
}

// A field is merged into the register's current value; a register that cannot be read takes no field.
bool CoreRegisters::toData(RegisterEntry* in_pEntry, const QString& in_cText, void** out_pData)
{
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return false;
    int nFormat = in_pEntry->format;
    QString cText = in_cText;
    // A typed 0x wins over the entry's format, so "0x10" means 16 in a decimal or binary row too.
    // The prefix is removed because the text is parsed or passed on as bare digits.
    if (cText.startsWith(QLatin1String("0x"))) {
        cText = cText.mid(2);
        nFormat = 5;
    }
    // A whole register needs no merging, so the library converts the text itself. In both cases
    // the caller frees the data after success, as write() does.
    if (!isField(in_pEntry)) {
        if (pApi->cd_variable_string_to_data(nFormat, cText.toUtf8().constData(), out_pData) != 0) {
            m_pServices->reportError(pApi, "CoreRegisters::toData()", nullptr);
            return false;
        }
        return true;
    }
    quint64 nField = 0;
    switch (nFormat) {
    case 1: nField = cText.toULongLong(nullptr, 2); break;
    case 2: nField = cText.toULongLong(nullptr, 8); break;
    case 3: nField = cText.toULongLong(nullptr, 10); break;
    // A negative number keeps its two's complement bits and the mask below cuts them to the field:
    // -3 in a field of width 4 becomes 1101.
    case 4: nField = quint64(cText.toLongLong(nullptr, 10)); break;
    case 5: nField = cText.toULongLong(nullptr, 16); break;
    case 7: {
        const QByteArray cBytes = cText.toUtf8();
        nField = cBytes.isEmpty() ? 0 : quint64(qint64(cBytes.at(0)));
        break;
    }
    case 9: {
        double dValue = 0;
        if (std::sscanf(cText.toLatin1().constData(), "%le", &dValue) != 1)
            dValue = 0;
        // The fraction is dropped: "1.5e2" gives 150 and "2.9" gives 2.
        nField = quint64(qint64(dValue));
        break;
    }
    default: return false;
    }
    RegisterEntry* pRegister = m_cRegisters.value(in_pEntry->index);
    quint64 nCurrent = 0;
    if (!registerValue(pRegister, nCurrent)) {
        m_pServices->reportError(pApi, "CoreRegisters::toData() - cd_read_register_set()", nullptr);
        return false;
    }
    // For a field at bit 4 of width 3 the mask is 0x70. Writing 2 into a register holding 0xFF
    // gives 0x20 | 0x8F = 0xAF, so the neighbouring bits keep their values.
    const quint64 nMask = widthMask(in_pEntry->width) << in_pEntry->position;
    const quint64 nValue =
        (((nField << in_pEntry->position) & nMask) | (nCurrent & ~nMask)) & widthMask(pRegister->width);
    return pApi->cd_variable_string_to_data(3, QString::number(nValue).toLatin1().constData(), out_pData) == 0;
}

bool CoreRegisters::write(QTreeWidgetItem* in_pItem, const QString& in_cText)
{
    RegisterEntry* pEntry = entryOf(in_pItem);
    void* pData = nullptr;
    if (!pEntry || !toData(pEntry, in_cText.trimmed(), &pData))
        return false;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle))
        return false;
    // Taken before the write, because the refresh after a failure can delete the entry and rebuild
    // the rows. The row count is the mark by which such a rebuild is noticed.
    const bool bField = isField(pEntry);
    QTreeWidgetItem* pRegister = in_pItem->parent();
    const quint64 nRows = rowsBuilt();
    const int nResult = pApi->cd_write_register_set(pHandle, &pEntry->index, &pData, 1);
    pApi->cd_free_variable_data(pData);
    if (nResult != 0) {
        m_pServices->reportError(pApi, "CoreRegisters::write()", nullptr);
        // Reads the values again, so the rows do not go on showing a value the core refused.
        onRefresh();
    }
    // The refresh can have rebuilt the rows: the register's row is used only while they stand.
    if (bField && pRegister && rowsBuilt() == nRows)
        updateItem(pRegister, HighPriorityFlag | MarkFlag);
    // The other views read what a register holds too (variables in registers, the call stack): they read
    // anew, as after the memory pane's writes.
    if (nResult == 0)
        m_pServices->requestUpdate(this, selectedCore().toStdString(), true);
    return nResult == 0;
}

void CoreRegisters::prepareContextMenu(QTreeWidgetItem* in_pItem, QAction** out_pLastAction)
{
    // The memory actions come first and the separator ends them, with the formats below it. A row
    // without an entry gets no formats.
    QAction* pBreakpoint = nullptr;
    QList<QAction*> cMemory;
    createMemoryMenu(in_pItem, true, -1, &pBreakpoint, &cMemory);
    QAction* pSeparator = addMenuAction(this, QString());
    if (out_pLastAction)
        *out_pLastAction = pSeparator;
    RegisterEntry* pEntry = entryOf(in_pItem);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!pEntry || !coreDebug(&pApi, &pHandle))
        return;
    // One read for all formats; a read-sensitive register is not read for a menu and offers them all.
    void* pValue = nullptr;
    if (!pEntry->readSensitive && pApi->cd_read_register_set(pHandle, &pEntry->index, &pValue, 1) != 0)
        pValue = nullptr;
    for (int nFormat : formatCodes()) {
        // Binary on a field is offered without asking the library, because formatValue() makes
        // that text itself.
        bool bOffered = pEntry->readSensitive || (nFormat == 1 && isField(pEntry));
        const char* pText = nullptr;
        if (!bOffered && pValue && pApi->cd_variable_data_to_string(nFormat, pValue, &pText) == 0) {
            // The conversion is a trial: its success decides whether the format is offered, and
            // the text is freed unused.
            pApi->cd_free_string(pText);
            bOffered = true;
        }
        if (!bOffered)
            continue;
        // The format code travels in the action's data, where onFormatChanged() picks it up.
        QAction* pAction = addMenuAction(this, tr("-> %1").arg(formatName(nFormat)), nFormat);
        pAction->setCheckable(true);
        pAction->setChecked(pEntry->format == nFormat);
        connect(pAction, &QAction::triggered, this, &CoreRegisters::onFormatChanged);
    }
    if (pValue)
        pApi->cd_free_variable_data(pValue);
}

void CoreRegisters::onFormatChanged()
{
    auto* pAction = qobject_cast<QAction*>(sender());
    QTreeWidgetItem* pItem = tree() ? tree()->currentItem() : nullptr;
    RegisterEntry* pEntry = entryOf(pItem);
    if (!pAction || !pEntry)
        return;
    // The choice lives in the entry and lasts until forgetEntries() deletes it. The row is read
    // again at once to show the new format.
    pEntry->format = pAction->data().toInt();
    updateItem(pItem, HighPriorityFlag | MarkFlag);
}

// A placeholder shown marks the view unavailable: the next refresh decides again and brings the registers
// back where the core's state allows.
bool CoreRegisters::showUnavailable()
{
    const std::string cCore = selectedCore().toStdString();
    const bool bKitProtected = m_pServices->isCoreProtected(std::string());
    const bool bProtected = !cCore.empty() && m_pServices->isCoreProtected(cCore);
    bool bNoSymbols = false;
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // The program location is looked up when the core itself is not protected but the general
    // check is. If it cannot be read, bNoSymbols stays false and the registers are shown.
    if (bKitProtected && !bProtected && coreDebug(&pApi, &pHandle)) {
        const void* pLocation = nullptr;
        if (pApi->cd_get_program_location(pHandle, &pLocation) == 0) {
            bNoSymbols = !m_pServices->hasSourceFile(cCore, pLocation, false);
            pApi->cd_free_logical_address(pLocation);
        }
    }
    if (TreeWidget* pTree = tree())
        disconnect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreRegisters::onAddSymbolsByItem);
    if (!bProtected && !bNoSymbols)
        return false;
    QStringList cList;
    // Tested before protection, so a protected core that is not active shows the state message and
    // has no double-click action.
    if (!m_pServices->isCoreActive(cCore)) {
        cList = QStringList{tr("/Core Unavailable"), tr("/(state not suitable for debugging)")};
    } else if (bProtected) {
        cList = QStringList{tr("/Content Protected"), tr("/(double-click to add symbols)")};
        if (TreeWidget* pTree = tree())
            connect(pTree, &QTreeWidget::itemDoubleClicked, this, &CoreRegisters::onAddSymbolsByItem);
    } else {
        cList = QStringList{tr("/Content Unavailable"), tr("/(no symbol information for current location)")};
    }
    forgetEntries();
    m_bUnavailable = true;
    QList<QTreeWidgetItem*> cItems;
    addItems(nullptr, QString(), cList, &cItems);
    // The placeholders are paths with a leading slash, like the registers; mid(1) takes it off for
    // the tooltip.
    for (QTreeWidgetItem* pItem : qAsConst(cItems))
        pItem->setToolTip(0, cList.at(1).mid(1));
    return true;
}

void CoreRegisters::onAddSymbolsByItem(QTreeWidgetItem*, int)
{
    m_pServices->addSymbolFile(selectedCore().toStdString(), std::string());
}

void CoreRegisters::selectByName(const QString& in_cCore, const QString& in_cName)
{
    if (in_cCore != selectedCore())
        return;
    // The name can hold alternatives separated by "|", tried in order until one is found: "PC|R15"
    // looks for "pc" first.
    for (const QString& cPart : in_cName.toLower().split(QLatin1Char('|'))) {
        QList<QTreeWidgetItem*> cCandidates;
        findItemsByName(tree(), cPart, false, cCandidates);
        for (QTreeWidgetItem* pItem : qAsConst(cCandidates)) {
            // The whole name must match, without regard to case, so "r1" does not stop at "R10".
            if (pItem->text(0).toLower() == cPart) {
                showSearchHit(cPart);
                return;
            }
        }
    }
}

} // namespace Morvanth::Debugger
