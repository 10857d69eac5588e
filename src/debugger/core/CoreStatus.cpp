/*
 * Fills a table with one row per core and keeps the name, run state and symbol count of each row
 * current. coreListUpdated drops all rows and makes them anew, runs each through coreStateChanged
 * and ends with onSymbolsChange, so a full refill and a single later report share the same code.
 * The name column keeps the plain core name under Qt::UserRole, which rowCore reads back for the
 * double-click actions, since the shown text may carry a '*'. The state column keeps the state
 * number there, and the one-second timer reads it to blink the icon of running cores.
 */
#include "debugger/core/CoreStatus.h"

#include "debugger/core/CoreTableItemDelegate.h"
#include "debugger/core/TableWidget.h"
#include "debugger/engine/SymbolFile.h"
#include "debugger/engine/SymbolManager.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

namespace {

// The values are the table's column indexes. setUsable loops from the first to the last, so a
// column added after SymbolsColumn also changes the end of that loop and the column count in
// createLayout.
enum Column { CoreColumn, StateColumn, SymbolsColumn };

// onUpdateStatus swaps this icon with 29, the one stateLook gives to Running.
const int s_nBlinkIcon = 30;

// What a core state looks like in the table.
struct StateLook
{
    const char* text;
    int icon;
    // False adds '*' to the core name and disables the cells of the row, which then take neither a
    // selection nor a double-click.
    bool usable;
    const char* stateTip; // null: no tool tips at all
};

// QT_TRANSLATE_NOOP only marks the literals for the translation files. coreStateChanged passes
// them through tr() later, so the context given here must stay that of the CoreStatus class.
StateLook stateLook(int in_nState)
{
    switch (in_nState) {
    case Unpowered:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Unpowered"), 54, false, nullptr};
    case Powered:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Powered"), 53, false, nullptr};
    case Running:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Running"), 29, true,
                QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "double-click to pause core")};
    case Sleeping:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Sleeping"), 31, true,
                QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "double-click to pause core")};
    case Paused:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Paused"), 32, true,
                QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "double-click to run core")};
    case Unavailable:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Halted"), 33, true,
                QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "core control unavailable (no run, pause, step)")};
    case Suspended:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Suspended"), 54, false, nullptr};
    case Exception:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Exception!"), 33, true,
                QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "double-click to run core")};
    case Unknown:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Unknown"), 54, false, nullptr};
    // State numbers without a case of their own read "Unknown" too, but with icon 59 instead of
    // 54.
    default:
        return {QT_TRANSLATE_NOOP("Morvanth::Debugger::CoreStatus", "Unknown"), 59, false, nullptr};
    }
}

void setBold(QTableWidgetItem* in_pItem, bool in_bBold)
{
    QFont cFont = in_pItem->font();
    cFont.setBold(in_bBold);
    in_pItem->setFont(cFont);
}

// Setting flags repaints the cell even when they are the same: only differing ones are set.
void setUsable(QTableWidget* in_pTable, int in_nRow, bool in_bUsable)
{
    const Qt::ItemFlags nFlags = in_bUsable ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
    for (int nColumn = CoreColumn; nColumn <= SymbolsColumn; ++nColumn) {
        // The row must already hold an item in all three columns, as item() gives null for a cell
        // without one. coreListUpdated therefore places the items before its first call.
        QTableWidgetItem* pItem = in_pTable->item(in_nRow, nColumn);
        if (pItem->flags() != nFlags)
            pItem->setFlags(nFlags);
    }
}

} // namespace

CoreStatus::CoreStatus(CoreServices* in_pServices) : CoreTable(in_pServices), m_pTimer(new QTimer(this))
{
    setContextHelpId(QStringLiteral("CoreStatus"));
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CoreStatus::onUpdateStatus);
    m_pTimer->start();
}

QVBoxLayout* CoreStatus::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreTable::createLayout(in_cRow, in_pDuplicateOf);
    TableWidget* pTable = table();
    pTable->setAlternatingRowColors(true);
    pTable->setSelectionMode(QAbstractItemView::SingleSelection);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setItemDelegateForColumn(CoreColumn, new CoreTableItemDelegate(pTable, CoreColumn));
    // The column count comes first, because setHorizontalHeaderLabels fills only columns that
    // exist.
    pTable->setColumnCount(3);
    pTable->setHorizontalHeaderLabels({tr("Core"), tr("State"), tr("Symbols")});
    pTable->horizontalHeader()->show();
    pTable->horizontalHeader()->setHighlightSections(false);
    pTable->verticalHeader()->setHighlightSections(false);
    pTable->setColumnWidth(CoreColumn, 100);
    pTable->setColumnWidth(StateColumn, 100);
    pTable->setColumnWidth(SymbolsColumn, 90);
    auto* pLegend = new QLabel(tr("*Denotes no debug support"), this);
    pLegend->setAlignment(Qt::AlignCenter);
    pLegend->setStyleSheet(QStringLiteral(
        "color: white; background-image: url(:/morvanth/debugger/res/background.png);"));
    pLegend->setFixedHeight(s_nRowHeight);
    pLayout->addWidget(pLegend);
    // The unique connection keeps a second call on the same table from connecting twice; one
    // double-click would then toggle the core's state two times.
    connect(pTable, &QTableWidget::cellDoubleClicked, this, &CoreStatus::onDoubleClicked, Qt::UniqueConnection);
    if (SymbolManager* pSymbols = m_pServices->symbolManager())
        connect(pSymbols, &SymbolManager::symbolsChanged, this, &CoreStatus::onSymbolsChange, Qt::UniqueConnection);
    return pLayout;
}

void CoreStatus::coreListUpdated(const QStringList& in_cCores)
{
    CoreTable::coreListUpdated(in_cCores);
    const QString cCurrent = selectedCore();
    removeAllRows();
    TableWidget* pTable = table();
    for (const QString& cCore : in_cCores) {
        const bool bAttached = m_pServices->isCoreAttached(cCore.toStdString());
        const int nRow = pTable->rowCount();
        pTable->insertRow(nRow);
        pTable->setRowHeight(nRow, s_nRowHeight);
        pTable->setVerticalHeaderItem(nRow, new QTableWidgetItem(QString::number(nRow + 1)));
        auto* pCore = new QTableWidgetItem(bAttached ? cCore : cCore + QLatin1Char('*'));
        // coreStateChanged, called below, finds the row by this stored name, so it has to be set
        // before.
        pCore->setData(Qt::UserRole, cCore);
        pCore->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setBold(pCore, cCore == cCurrent);
        auto* pState = new QTableWidgetItem(icon(54), tr("Unpowered"));
        pState->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        auto* pSymbols = new QTableWidgetItem(tr("None"));
        pSymbols->setTextAlignment(Qt::AlignCenter);
        pTable->setItem(nRow, CoreColumn, pCore);
        pTable->setItem(nRow, StateColumn, pState);
        pTable->setItem(nRow, SymbolsColumn, pSymbols);
        if (!bAttached)
            setUsable(pTable, nRow, false);
        // The reported state now replaces the text, icon, '*' and flags given above, which serve
        // only as a start.
        coreStateChanged(cCore, m_pServices->coreState(cCore.toStdString()));
    }
    // The slot ignores both arguments and fills the symbol column of all the new rows in one go.
    onSymbolsChange(QString(), false);
}

// The row is the one whose stored core name is the core, so that a report for "core1" leaves "core10" alone.
void CoreStatus::coreStateChanged(const QString& in_cCore, int in_nState)
{
    CoreTable::coreStateChanged(in_cCore, in_nState);
    TableWidget* pTable = table();
    int nRow = -1;
    // The search stops at the first match. A core without a row, for instance after a disconnect
    // has emptied the table, is ignored.
    for (int i = 0; i < pTable->rowCount() && nRow == -1; ++i)
        if (rowCore(i) == in_cCore)
            nRow = i;
    if (nRow == -1)
        return;
    const StateLook cLook = stateLook(in_nState);
    // For example, Paused on "core1" without a memory map gives "Paused / No Map" with icon 32 and
    // the plain name, while Suspended would show the name as "core1*".
    QString cText = tr(cLook.text);
    if (!m_pServices->hasMemoryMap(in_cCore.toStdString()))
        cText += tr(" / No Map");
    QTableWidgetItem* pCore = pTable->item(nRow, CoreColumn);
    QTableWidgetItem* pState = pTable->item(nRow, StateColumn);
    pCore->setToolTip(cLook.stateTip ? tr("double-click to make current core") : QString());
    pCore->setText(cLook.usable ? in_cCore : in_cCore + QLatin1Char('*'));
    pState->setText(cText);
    pState->setData(Qt::UserRole, in_nState);
    pState->setIcon(icon(cLook.icon));
    pState->setToolTip(cLook.stateTip ? tr(cLook.stateTip) : QString());
    setUsable(pTable, nRow, cLook.usable);
    setBold(pCore, in_cCore == selectedCore());
}

void CoreStatus::setConnected(bool in_bConnected)
{
    CoreTable::setConnected(in_bConnected);
    if (!in_bConnected)
        removeAllRows();
}

void CoreStatus::setCurrentCore(const QString& in_cCore)
{
    CoreTable::setCurrentCore(in_cCore);
    markCore(in_cCore);
}

bool CoreStatus::updateData(QObject*, bool, bool)
{
    return true;
}

void CoreStatus::setCoreName(const QString& in_cCore)
{
    markCore(in_cCore);
}

// Goes by the state the services report now, not by the number kept in the cell. Running and
// Sleeping cores are paused, Paused and Exception cores are run. Other states do nothing,
// Unavailable included, although its row is usable.
void CoreStatus::toggleState(int in_nRow)
{
    const std::string cCore = rowCore(in_nRow).toStdString();
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle, cCore))
        return;
    switch (m_pServices->coreState(cCore)) {
    case Running:
    case Sleeping:
        // Both debug calls return 0 on success. Only a core that did pause is asked to become the
        // current one.
        if (pApi->cd_pause(pHandle) == 0)
            m_pServices->requestCoreSelect(cCore);
        else
            m_pServices->reportError(pApi, "CoreCallstack::toggleState() - cd_pause()", nullptr);
        break;
    case Paused:
    case Exception:
        // Frame 0 is selected before the core is let go; where selectFrame returns false, a
        // snapshot is requested instead.
        if (!m_pServices->selectFrame(cCore, 0, false))
            m_pServices->requestSnapshot(cCore);
        if (pApi->cd_run(pHandle) != 0)
            m_pServices->reportError(pApi, "CoreCallstack::toggleState() - cd_run()", nullptr);
        break;
    default:
        break;
    }
}

void CoreStatus::selectSymbolFile(int in_nRow)
{
    // The name is copied before the dialog opens: its event loop may let the rows be rebuilt, and
    // in_nRow could then stand for another core.
    const std::string cCore = rowCore(in_nRow).toStdString();
    SymbolManager* pSymbols = m_pServices->symbolManager();
    QString cFolder = pSymbols->lastSymbolPath();
    // The folder of the first loaded symbol file wins, whichever core it belongs to:
    // "/work/out/app.elf" opens the dialog in "/work/out".
    if (const SymbolFile* pFirst = pSymbols->symbolFile(0))
        cFolder = QFileInfo(QString::fromStdString(pFirst->elfPath)).absolutePath();
    const QString cFile = QFileDialog::getOpenFileName(this, tr("Select Symbol File"), cFolder,
                                                       tr("Symbols (*.elf);; All Files (*.*)"), nullptr,
                                                       QFileDialog::DontUseNativeDialog);
    if (cFile.isEmpty())
        return;
    // The dialog's nested loop may have replaced the engine's manager.
    pSymbols = m_pServices->symbolManager();
    if (pSymbols && pSymbols->addSymbolFile(cCore, cFile.toStdString()))
        pSymbols->notifySymbolsChanged(QString::fromStdString(cCore), true);
}

void CoreStatus::onDoubleClicked(int in_nRow, int in_nColumn)
{
    if (in_nRow < 0 || in_nRow >= table()->rowCount())
        return;
    switch (in_nColumn) {
    case CoreColumn:
        m_pServices->requestCoreSelect(rowCore(in_nRow).toStdString());
        break;
    case StateColumn:
        toggleState(in_nRow);
        break;
    case SymbolsColumn:
        selectSymbolFile(in_nRow);
        break;
    default:
        break;
    }
}

// Recounts every row, whatever core the signal names. Without a symbol manager the cells keep what
// they show.
void CoreStatus::onSymbolsChange(const QString&, bool)
{
    SymbolManager* pSymbols = m_pServices->symbolManager();
    TableWidget* pTable = table();
    if (!pSymbols || !pTable)
        return;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const std::string cCore = rowCore(nRow).toStdString();
        QString cTip;
        int nCount = 0;
        // Each file of this core adds one line to the tip. Two files give two lines, a blank line,
        // the double-click hint and the cell text "2 Loaded".
        for (size_t i = 0; i < pSymbols->symbolFileCount(); ++i) {
            const SymbolFile* pFile = pSymbols->symbolFile(i);
            if (pFile->core != cCore)
                continue;
            ++nCount;
            cTip += QStringLiteral("%1: %2\n")
                        .arg(QString::fromStdString(pFile->name),
                             QDir::toNativeSeparators(QString::fromStdString(pFile->elfPath)));
        }
        if (nCount > 0)
            cTip += QLatin1Char('\n');
        QTableWidgetItem* pItem = pTable->item(nRow, SymbolsColumn);
        pItem->setToolTip(cTip + tr("double-click to add symbol files"));
        pItem->setText(nCount > 0 ? tr("%1 Loaded").arg(nCount) : tr("None"));
    }
}

void CoreStatus::onUpdateStatus()
{
    // Flipped once per tick and outside the loop, so all running cores blink in step, each icon
    // showing for about a second.
    m_bBlink = !m_bBlink;
    TableWidget* pTable = table();
    if (!pTable)
        return;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem* pState = pTable->item(nRow, StateColumn);
        // The stored number decides, not the text, which is translated and may end in " / No Map".
        // When a core leaves Running, coreStateChanged replaces number and icon together, so no
        // blink icon stays behind.
        if (pState && pState->data(Qt::UserRole).toInt() == Running)
            pState->setIcon(icon(m_bBlink ? 29 : s_nBlinkIcon));
    }
}

// Gives the name without '*', or an empty string where the row has no item.
QString CoreStatus::rowCore(int in_nRow) const
{
    const QTableWidgetItem* pItem = table()->item(in_nRow, CoreColumn);
    return pItem ? pItem->data(Qt::UserRole).toString() : QString();
}

// Bold on the row whose shown text (with '*' on a core without debug support) is the core.
void CoreStatus::markCore(const QString& in_cCore)
{
    TableWidget* pTable = table();
    if (!pTable)
        return;
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem* pItem = pTable->item(nRow, CoreColumn);
        setBold(pItem, pItem->text() == in_cCore);
    }
}

QIcon CoreStatus::icon(int in_nIndex)
{
    const BreakpointIcons* pIcons = m_pServices->breakpointIcons();
    // A missing icon set or an index outside it gives an empty icon, and the cell still shows its
    // text. The lower bound is tested before the cast to size_t, which would turn a negative index
    // into a huge one.
    return pIcons && in_nIndex >= 0 && in_nIndex < int(pIcons->size()) ? (*pIcons)[size_t(in_nIndex)] : QIcon();
}

} // namespace Morvanth::Debugger
