/*
 * Shows the call stack of one core as table rows and lets the user go from a frame to its source,
 * disassembly or memory. Updates and state changes lead to refreshIfVisible(), which either
 * unwinds at once or leaves a pending mark that onVisibilityChanged() acts on later. unwindStack()
 * takes the stack from the core services, turns its frames into FrameRow values and hands them to
 * fillRows(), after which markCurrentFrame() sets the icon in the row header. The rows carry the
 * address value, frame index and symbolic flag, which the menu and the handlers read back; a row
 * without an address value is a note.
 */
#include "debugger/core/CoreCallstack.h"

#include "debugger/core/TableWidget.h"
#include "debugger/engine/VariableManager.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

namespace {

// Column-0 data of a frame row besides its code address value.
const int s_nFrameRole = Qt::UserRole + 1;
// Used both for the depth asked for at construction and for the step by which a double-click on
// the note deepens the stack.
const uint32_t s_nMoreFrames = 10;

// The values are indexes into BreakpointIcons, so they must stay in step with the order of the
// icons there.
enum FrameIcon { CurrentLocationIcon = 46, CallSiteIcon = 50, ReturnLocationIcon = 51 };

} // namespace

CoreCallstack::CoreCallstack(CoreServices* in_pServices) : CoreTable(in_pServices)
{
    setContextHelpId(QStringLiteral("CoreCallstack"));
    m_nDepth = m_pServices->raiseCallStackDepth(s_nMoreFrames);
}

QVBoxLayout* CoreCallstack::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    // The base class has to run first: table() is configured and given its menu right below. The
    // unique connections keep a repeated call from making a handler run twice.
    QVBoxLayout* pLayout = CoreTable::createLayout(in_cRow, in_pDuplicateOf);
    TableWidget* pTable = table();
    pTable->setContextMenuPolicy(Qt::ActionsContextMenu);
    pTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    pTable->setSelectionMode(QAbstractItemView::ExtendedSelection);
    createMenu();
    connect(pTable, &QTableWidget::itemDoubleClicked, this, &CoreCallstack::onItemDoubleClicked, Qt::UniqueConnection);
    connect(pTable, &QTableWidget::itemSelectionChanged, this, &CoreCallstack::onItemSelectionChanged,
            Qt::UniqueConnection);
    return pLayout;
}

// A deeper stack asked for by "double-click for more" lasts until the next such update.
bool CoreCallstack::updateData(QObject*, bool in_bHighPriority, bool in_bRefresh)
{
    // Only a normal-priority update that asks for a refresh gets through. The result is true even
    // if the view is hidden and the unwinding is merely put off.
    if (in_bHighPriority || !in_bRefresh)
        return false;
    m_nDepth = m_pServices->callStackDepth();
    refreshIfVisible();
    return true;
}

void CoreCallstack::setCoreName(const QString& in_cCore)
{
    // The name goes to the base class before anything else, because the menu and the unwinding
    // both work on the selected core.
    CoreTable::setCoreName(in_cCore);
    createMenu();
    // This pair of flags is the one updateData() accepts, so changing the core also drops a deeper
    // stack asked for on the previous one.
    updateData(this, false, true);
}

void CoreCallstack::currentCoreStateChanged(int)
{
    // The mark is set before the visibility is looked at, so a hidden view catches up once it is
    // shown. Unlike updateData(), this leaves m_nDepth alone, and a deeper stack survives the
    // state change.
    m_bRefreshPending = true;
    if (m_bVisible)
        refreshIfVisible();
}

// The visibility is taken when asked: the dock may have been shown before it was followed.
void CoreCallstack::refreshIfVisible()
{
    // The parent is looked up on each refresh since the view may be put into a dock after
    // construction; the unique connection makes the repetition harmless.
    if (auto* pDock = qobject_cast<QDockWidget*>(parentWidget()))
        connect(pDock, &QDockWidget::visibilityChanged, this, &CoreCallstack::onVisibilityChanged,
                Qt::UniqueConnection);
    m_bVisible = isShownToUser();
    if (!m_bVisible) {
        m_bRefreshPending = true;
        return;
    }
    // Cleared before unwinding, not after: a state change that comes in meanwhile can set the mark
    // again without it being lost.
    m_bRefreshPending = false;
    unwindStack();
}

void CoreCallstack::onVisibilityChanged(bool in_bVisible)
{
    const bool bWasVisible = m_bVisible;
    m_bVisible = in_bVisible && isShownToUser();
    // Only the step from hidden to shown counts, and only with a refresh outstanding. Showing an
    // up-to-date view again therefore does not read the stack.
    if (m_bVisible && !bWasVisible && m_bRefreshPending)
        refreshIfVisible();
}

// A docked view behind another tab counts as hidden.
bool CoreCallstack::isShownToUser() const
{
    auto* pDock = qobject_cast<QDockWidget*>(parentWidget());
    // isVisible() alone is not enough, as the region test is what finds a covered tab. A floating
    // dock is exempt from that test, and a view without a dock parent needs isVisible() only.
    return isVisible() && !(pDock && !pDock->isFloating() && visibleRegion().isEmpty());
}

void CoreCallstack::createMenu()
{
    TableWidget* pTable = table();
    // The table shows its own actions as the context menu, so the old ones must be taken off
    // before new ones are added. actions() returns a copy of the list, which makes removal inside
    // the loop valid.
    for (QAction* pAction : pTable->actions())
        pTable->removeAction(pAction);
    delete m_pMenu;
    m_pMenu = new QMenu(pTable);
    // The old action went with the old menu; the pointer must not outlive it.
    m_pCallSiteAction = nullptr;
    QAction* pCopy = addMenuAction(m_pMenu, tr("&Copy"));
    pCopy->setShortcut(QKeySequence::Copy);
    // Limits the shortcut to the table having the focus, so that it does not compete with the copy
    // shortcut of other views.
    pCopy->setShortcutContext(Qt::WidgetShortcut);
    connect(pCopy, &QAction::triggered, this, &CoreCallstack::onCopy, Qt::UniqueConnection);
    m_pCallSiteAction = addMenuAction(m_pMenu, tr("Show Call Site Location"));
    m_pCallSiteAction->setCheckable(true);
    m_pCallSiteAction->setChecked(m_pServices->showCallSiteLocation());
    connect(m_pCallSiteAction, &QAction::triggered, this, &CoreCallstack::onShowCallSiteLocation,
            Qt::UniqueConnection);
    // The source entry depends on the current row: it is offered only if unwinding found a
    // function name for that frame. This is why a selection change rebuilds the whole menu.
    const QTableWidgetItem* pHeader = pTable->currentRow() < 0 ? nullptr : pTable->verticalHeaderItem(pTable->currentRow());
    if (pHeader && pHeader->data(Qt::UserRole).toBool())
        connect(addMenuAction(m_pMenu, tr("Source File")), &QAction::triggered, this,
                &CoreCallstack::onGotoSourceFile, Qt::UniqueConnection);
    connect(addMenuAction(m_pMenu, tr("Disassembler")), &QAction::triggered, this,
            &CoreCallstack::onGotoDisassembler, Qt::UniqueConnection);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    // The memory entry below needs the debug interface to name the program address space. Without
    // it the menu stays usable with the entries added so far.
    if (!coreDebug(&pApi, &pHandle))
        return;
    const Device::AddressSpace* pSpaces = nullptr;
    uint32_t nCount = 0;
    uint32_t nIndex = 0;
    if (pApi->cd_address_spaces_list_get(pHandle, &pSpaces, &nCount) != 0)
        return report(pApi, "CoreCallstack::createMenu() - cd_address_spaces_list_get()");
    if (pApi->cd_get_program_address_space_index(pHandle, &nIndex) != 0)
        return report(pApi, "CoreCallstack::createMenu() - cd_get_program_address_space_index()");
    if (!pSpaces || nIndex >= nCount || !pSpaces[nIndex].name)
        return;
    connect(addMenuAction(m_pMenu, QString::fromLatin1(pSpaces[nIndex].name), nIndex), &QAction::triggered, this,
            &CoreCallstack::onGotoMemory, Qt::UniqueConnection);
}

void CoreCallstack::unwindStack()
{
    TableWidget* pTable = table();
    const std::string cCore = selectedCore().toStdString();
    // A running core has no stack to read, so old rows are replaced by a note. The note carries no
    // address value, and no depth or stale check is made.
    if (m_pServices->isCoreRunning(cCore)) {
        removeAllRows();
        addNote(tr("Callstack unavailable - core is probably running/sleeping - a callstack is only available when a "
                   "core is paused / uncontrolled"));
        pTable->resizeColumnsToContents();
        return;
    }
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    if (!coreDebug(&pApi, &pHandle, cCore)) {
        removeAllRows();
        return;
    }
    const int nDigits = m_pServices->addressPadding(cCore, true);
    const CallStack* pStack = m_pServices->callStack(cCore);
    const uint32_t nHeld = pStack ? pStack->frameCount : 0;
    // Unwinds anew if too few frames are held or the stack is stale. With both depths at 10, a
    // held stack of 10 frames is reused unless stale, while one of 6 is unwound each time, since 6
    // < 10 also holds for a stack that is simply short. The nHeld > 0 test must come before
    // isStale(), which reads frames[0].
    if (nHeld < m_pServices->callStackDepth() || nHeld < m_nDepth || (nHeld > 0 && isStale(pApi, pHandle, *pStack))) {
        m_pServices->unwindCallStack(cCore, m_nDepth);
        m_pServices->requestUpdate(this, cCore, false);
        // Fetched again because the pointer taken before the unwinding may no longer describe the
        // current stack.
        pStack = m_pServices->callStack(cCore);
    }
    const uint32_t nFrames = pStack ? pStack->frameCount : 0;
    QVector<FrameRow> cRows;
    for (uint32_t i = 0; i < nFrames; ++i) {
        const void* pAddress = m_pServices->frameAddress(cCore, i);
        if (!pAddress) {
            report(pApi, "CoreCallstack::unwindStack() - frameAddress()");
            // A skipped frame makes row and frame numbers differ: if frame 2 has no address, row 2
            // shows frame 3. Hence the frame index is stored with the row.
            continue;
        }
        FrameRow cRow;
        cRow.frame = int(i);
        uint64_t nValue = 0;
        cRow.text = frameText(cCore, pApi, pHandle, pAddress, i, nDigits, nValue, cRow.symbolic);
        cRow.value = qulonglong(nValue);
        cRows.append(cRow);
        // Each address is released within its own pass, after the text and value have been taken
        // from it; the row keeps only the number.
        m_pServices->freeAddress(cCore, &pAddress);
    }
    // A stack that exactly fills the asked depth may go on, so it gets the note: 10 frames at
    // depth 10 do, 7 frames do not.
    fillRows(cRows, nFrames == m_nDepth);
    markCurrentFrame(int(m_pServices->currentFrame(cCore)));
}

// Rows equal to those shown are kept when filling them anew would leave the table as it is: nothing
// selected or current, nothing scrolled. The column is sized without the note, as when it is added last.
void CoreCallstack::fillRows(const QVector<FrameRow>& in_cRows, bool in_bMore)
{
    TableWidget* pTable = table();
    const bool bKeep = showsRows(in_cRows, in_bMore);
    if (!bKeep) {
        removeAllRows();
        for (const FrameRow& cRow : in_cRows) {
            QTableWidgetItem* pItem = addRow(cRow.text);
            // These three values are what the handlers and showsRows() rely on. The symbolic flag
            // sits on the row header, the other two on the cell.
            pItem->setData(Qt::UserRole, cRow.value);
            pItem->setData(s_nFrameRole, cRow.frame);
            pTable->verticalHeaderItem(pItem->row())->setData(Qt::UserRole, cRow.symbolic);
        }
    }
    if (bKeep) {
        // The note, if there is one, follows the last frame, so its row index equals the number of
        // frames; -1 stands for no note.
        sizeKeptColumn(in_bMore ? in_cRows.size() : -1);
        return;
    }
    // The column is at least as wide as the table: contents of 320 in a table of 400 give 400,
    // contents of 500 give 500.
    pTable->setColumnWidth(0, qMax(pTable->contentsWidth(0), pTable->width()));
    if (in_bMore)
        addNote(tr("double-click for more"));
}

// Kept rows are measured with the headers quiet (the note row hidden meanwhile) and the column put back:
// only a width that differs is set again, so an unchanged one repaints nothing.
void CoreCallstack::sizeKeptColumn(int in_nNote)
{
    TableWidget* pTable = table();
    const int nBefore = pTable->columnWidth(0);
    int nWidth = nBefore;
    {
        // Hiding and showing the note row would otherwise make the headers signal a change. Both
        // blockers end with this block, so the setColumnWidth() after it is announced normally.
        const QSignalBlocker cColumns(pTable->horizontalHeader());
        const QSignalBlocker cRows(pTable->verticalHeader());
        if (in_nNote >= 0)
            pTable->setRowHidden(in_nNote, true);
        nWidth = qMax(pTable->contentsWidth(0), pTable->width());
        if (in_nNote >= 0)
            pTable->setRowHidden(in_nNote, false);
    }
    if (nWidth != nBefore)
        pTable->setColumnWidth(0, nWidth);
}

bool CoreCallstack::showsRows(const QVector<FrameRow>& in_cRows, bool in_bMore) const
{
    const TableWidget* pTable = table();
    // A current cell, a selection or a scrolled bar would be lost by refilling, so each of them
    // rules out keeping the rows, as does a row count that differs once the note is included.
    if (pTable->rowCount() != in_cRows.size() + (in_bMore ? 1 : 0) || pTable->currentIndex().isValid()
        || pTable->selectionModel()->hasSelection() || pTable->verticalScrollBar()->value() != 0
        || pTable->horizontalScrollBar()->value() != 0)
        return false;
    const QFont cFont = rowFont();
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const QTableWidgetItem* pItem = pTable->item(nRow, 0);
        const QTableWidgetItem* pHeader = pTable->verticalHeaderItem(nRow);
        if (!pItem || !pHeader || !pHeader->text().isEmpty() || pTable->rowHeight(nRow) != s_nRowHeight || pTable->isRowHidden(nRow))
            return false;
        // This index is reached only when a note is expected, and it is the last row, so its
        // result settles the whole comparison. A note must have no address value and no symbolic
        // flag.
        if (nRow == in_cRows.size()) {
            return pItem->text() == tr("double-click for more") && pItem->font() == noteFont()
                   && !pItem->data(Qt::UserRole).isValid() && !pHeader->data(Qt::UserRole).isValid();
        }
        const FrameRow& cRow = in_cRows.at(nRow);
        if (pItem->text() != cRow.text || pItem->font() != cFont || pItem->data(Qt::UserRole) != QVariant(cRow.value)
            || pItem->data(s_nFrameRole) != QVariant(cRow.frame) || pHeader->data(Qt::UserRole) != QVariant(cRow.symbolic))
            return false;
    }
    return true;
}

// The library can have stopped again before the engine hears of it: the kept stack is then of the stop before.
bool CoreCallstack::isStale(CORE_DEBUG* in_pApi, void* in_pHandle, const CallStack& in_cStack)
{
    const void* pAddress = nullptr;
    // Only the result code matters here; the address is a by-product. The extended call is used
    // where the library provides it, and any error other than the earlier-stop one counts as not
    // stale.
    const int nResult = in_pApi->cd_get_code_location_from_frame_ex
                            ? in_pApi->cd_get_code_location_from_frame_ex(in_pHandle, in_cStack.frames[0], &pAddress)
                            : in_pApi->cd_get_code_location_from_frame(in_cStack.frames[0], &pAddress);
    // The earlier-stop result can deliver an address as well, so it is freed in that case too.
    if (pAddress && (nResult == 0 || nResult == Device::CD_ERR_EARLIER_STOP_FRAME))
        in_pApi->cd_free_logical_address(pAddress);
    return nResult == Device::CD_ERR_EARLIER_STOP_FRAME;
}

QString CoreCallstack::frameText(const std::string& in_cCore, CORE_DEBUG* in_pApi, void* in_pHandle,
                                 const void* in_pAddress, uint32_t in_nFrame, int in_nDigits, uint64_t& out_nValue,
                                 bool& out_bSymbolic)
{
    uint32_t nSpace = 0;
    in_pApi->cd_get_logical_address_value(in_pAddress, 0, &out_nValue, &nSpace);
    QString cText = QStringLiteral("0x%1!").arg(out_nValue, in_nDigits, 16, QLatin1Char('0'));
    const QString cName = QString::fromStdString(m_pServices->functionName(in_cCore, in_pAddress));
    out_bSymbolic = !cName.isEmpty();
    if (out_bSymbolic) {
        // Parameters need the frame handle, not the address, so the stack is looked up again and
        // the index checked against it. Whatever is missing on the way ends in the "..."
        // placeholder.
        const CallStack* pStack = m_pServices->callStack(in_cCore);
        VariableManager* pVariables = m_pServices->variableManager();
        QString cParameters = pVariables && pStack && in_nFrame < pStack->frameCount
                                  ? pVariables->frameParameters(QString::fromStdString(in_cCore), pStack->frames[in_nFrame])
                                  : QString();
        if (cParameters.isEmpty())
            cParameters = QStringLiteral("...");
        cText += cName + QStringLiteral("(%1)").arg(cParameters);
    } else {
        cText += tr("[symbolic information unavailable]");
    }
    const char* pFolder = nullptr;
    const char* pPath = nullptr;
    const char* pAlternative = nullptr;
    // The file and line parts are independent and each is left out if its query fails. The
    // alternative path is used only when there is no regular one.
    if (in_pApi->cd_get_logical_file_path_for_code_address(in_pHandle, in_pAddress, &pFolder, &pPath, &pAlternative) == 0
        && (pPath || pAlternative))
        cText += QLatin1Char('!') + QString::fromUtf8(pPath ? pPath : pAlternative);
    uint32_t nLine = 0;
    if (in_pApi->cd_get_source_info_for_code_address(in_pHandle, in_pAddress, &nLine) == 0)
        cText += QStringLiteral("[%1]").arg(nLine);
    return cText;
}

void CoreCallstack::addNote(const QString& in_cText)
{
    // No address value is set, and that absence is what marks the row as a note for the other
    // methods.
    addRow(in_cText)->setFont(noteFont());
}

QFont CoreCallstack::noteFont()
{
    // Built on the row font each time, so showsRows() notices when a note was drawn with a
    // different font.
    QFont cFont = rowFont();
    cFont.setBold(true);
    cFont.setItalic(true);
    return cFont;
}

// The icon goes on the row of that frame: rows skip frames whose address could not be had.
void CoreCallstack::markCurrentFrame(int in_nFrame)
{
    TableWidget* pTable = table();
    const BreakpointIcons* pIcons = m_pServices->breakpointIcons();
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        QTableWidgetItem* pHeader = pTable->verticalHeaderItem(nRow);
        const QTableWidgetItem* pItem = pTable->item(nRow, 0);
        if (!pHeader)
            continue;
        const QVariant cFrame = pItem ? pItem->data(s_nFrameRole) : QVariant();
        // Rows that do not match have their icon cleared, which removes the mark from the
        // previously current frame. Notes have no frame index and end up here as well.
        if (!cFrame.isValid() || cFrame.toInt() != in_nFrame || !pIcons) {
            pHeader->setIcon(QIcon());
            continue;
        }
        // Frame 0 is where the core stopped and has its own icon whatever the setting. For frame 3
        // the setting decides: icon 50 with call sites shown, 51 otherwise.
        const int nIcon = in_nFrame == 0 ? CurrentLocationIcon
                          : m_pServices->showCallSiteLocation() ? CallSiteIcon
                                                                : ReturnLocationIcon;
        pHeader->setIcon((*pIcons)[size_t(nIcon)]);
    }
}

void CoreCallstack::onItemDoubleClicked(QTableWidgetItem* in_pItem)
{
    const std::string cCore = selectedCore().toStdString();
    // The test for a running core has to come first: its note also lacks an address value and
    // would be taken below for a request for more frames.
    if (!in_pItem || m_pServices->isCoreRunning(cCore))
        return;
    const QVariant cValue = in_pItem->data(Qt::UserRole);
    if (!cValue.isValid()) {
        // Going from 10 to 20 is enough to force a new unwinding, because unwindStack() then finds
        // fewer frames held than m_nDepth.
        m_nDepth += s_nMoreFrames;
        unwindStack();
        return;
    }
    // Everything is read off the row first: selecting a frame can rebuild the table.
    const int nFrame = in_pItem->data(s_nFrameRole).toInt();
    const QTableWidgetItem* pHeader = table()->verticalHeaderItem(in_pItem->row());
    const bool bSymbolic = pHeader && pHeader->data(Qt::UserRole).toBool();
    markCurrentFrame(nFrame);
    CORE_DEBUG* pApi = nullptr;
    void* pHandle = nullptr;
    uint32_t nSpace = 0;
    const void* pAddress = nullptr;
    // The order matters, as each call needs what the one before it filled in: the interface and
    // handle first, then the program space index, then the address.
    if (!coreDebug(&pApi, &pHandle, cCore) || pApi->cd_get_program_address_space_index(pHandle, &nSpace) != 0
        || pApi->cd_create_logical_address(pHandle, cValue.toULongLong(), 0, nSpace, &pAddress) != 0)
        return;
    m_pServices->selectFrame(cCore, uint32_t(nFrame), false);
    if (bSymbolic)
        m_pServices->requestSourceFileByAddress(cCore, pAddress, true);
    else
        m_pServices->requestDisassembler(cCore, pAddress, false);
    // The address was created here and is released only after the request that uses it has been
    // made.
    m_pServices->freeAddress(cCore, &pAddress);
}

void CoreCallstack::onItemSelectionChanged()
{
    createMenu();
}

int CoreCallstack::currentFrameRow(uint64_t& out_nValue, int& out_nFrame) const
{
    const TableWidget* pTable = table();
    const QTableWidgetItem* pItem = pTable->currentRow() < 0 ? nullptr : pTable->item(pTable->currentRow(), 0);
    // On -1 the two output values are left untouched, so callers must test the result before using
    // them.
    if (!pItem || !pItem->data(Qt::UserRole).isValid())
        return -1;
    out_nValue = pItem->data(Qt::UserRole).toULongLong();
    out_nFrame = pItem->data(s_nFrameRole).toInt();
    return pItem->row();
}

// Shared by the source and disassembler actions. It works from the current row and copies value
// and frame index out of it before selectFrame(), which can rebuild the table.
void CoreCallstack::gotoFrame(bool in_bSource)
{
    uint64_t nValue = 0;
    int nFrame = 0;
    if (currentFrameRow(nValue, nFrame) < 0)
        return;
    const std::string cCore = selectedCore().toStdString();
    const void* pAddress = m_pServices->createProgramAddress(cCore, nValue);
    markCurrentFrame(nFrame);
    m_pServices->selectFrame(cCore, uint32_t(nFrame), false);
    if (in_bSource)
        m_pServices->requestSourceFileByAddress(cCore, pAddress, true);
    else
        m_pServices->requestDisassembler(cCore, pAddress, false);
    m_pServices->freeAddress(cCore, &pAddress);
}

void CoreCallstack::onGotoSourceFile()
{
    gotoFrame(true);
}

void CoreCallstack::onGotoDisassembler()
{
    gotoFrame(false);
}

void CoreCallstack::onGotoMemory()
{
    uint64_t nValue = 0;
    int nFrame = 0;
    // Works only when triggered through an action. Unlike gotoFrame(), it leaves the selected
    // frame and the mark as they are.
    if (!qobject_cast<QAction*>(sender()) || currentFrameRow(nValue, nFrame) < 0)
        return;
    const std::string cCore = selectedCore().toStdString();
    const void* pAddress = m_pServices->createProgramAddress(cCore, nValue);
    m_pServices->requestMemory(cCore, pAddress);
    m_pServices->freeAddress(cCore, &pAddress);
}

void CoreCallstack::onShowCallSiteLocation()
{
    // The new state is derived from the shared setting, not from the check mark, which is then set
    // to match. setChecked() does not emit triggered, so this does not call itself.
    const bool bShow = !m_pServices->showCallSiteLocation();
    m_pServices->setShowCallSiteLocation(bShow);
    if (m_pCallSiteAction)
        m_pCallSiteAction->setChecked(bShow);
    // The setting changes which icon an outer frame gets, so the mark is drawn again without
    // unwinding.
    markCurrentFrame(int(m_pServices->currentFrame(selectedCore().toStdString())));
}

void CoreCallstack::onCopy()
{
    QString cText;
    for (const QTableWidgetItem* pItem : table()->selectedItems())
        cText += pItem->text() + QLatin1Char('\n');
    QApplication::clipboard()->setText(cText, QClipboard::Clipboard);
}

void CoreCallstack::report(CORE_DEBUG* in_pApi, const char* in_pContext)
{
    m_pServices->reportError(in_pApi, in_pContext, nullptr);
}

} // namespace Morvanth::Debugger
