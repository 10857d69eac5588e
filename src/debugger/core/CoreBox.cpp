/*
 * Shows the cores in a combo box, one row per core with its state as the item data. While the box
 * follows the current core, row 0 is an extra entry whose data is not a state but the row of the
 * core it stands for, or -1. Adding, removing and sorting move rows, so that number is found again
 * by core name after each such step. A box that would be empty gets a placeholder row instead. A
 * timer blinks the icons of running cores and renews the tool tip after m_nLastIndex was reset.
 */
#include "debugger/core/CoreBox.h"

#include "debugger/core/CoreColors.h"
#include "debugger/core/CoreComboBoxItemDelegate.h"
#include "debugger/engine/CoreServices.h"
#include "vrn/debugger/BreakpointIcons.h"

#include <QPainter>
#include <QSignalBlocker>
#include <QTimer>

namespace Morvanth::Debugger {

namespace {

const int g_nDisconnectedIcon = 54;
const int g_nRunningIcon = 29;
const int g_nRunningAltIcon = 30;

QString unavailableText()
{
    return CoreBox::tr(" [unavailable]");
}

} // namespace

CoreBox::CoreBox(CoreServices* in_pServices, bool in_bActiveOnly)
    : m_pServices(in_pServices), m_bActiveOnly(in_bActiveOnly), m_pTimer(new QTimer(this))
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setItemDelegate(new CoreComboBoxItemDelegate(this));
    QStringList cNames;
    // Without services the list stays empty and setCoreList puts in the placeholder.
    if (m_pServices) {
        for (const CoreServices::CoreInfo& cInfo : m_pServices->cores(false))
            cNames << QString::fromStdString(cInfo.name);
    }
    setCoreList(cNames);
    m_pTimer->setInterval(1000);
    connect(m_pTimer, &QTimer::timeout, this, &CoreBox::onUpdateStatus);
    m_pTimer->start();
}

CoreBox::CoreBox(const CoreBox& in_cOther)
    : QComboBox(), m_pServices(in_cOther.m_pServices), m_cCurrentCore(in_cOther.m_cCurrentCore),
      m_bFollowing(in_cOther.m_bFollowing), m_bActiveOnly(in_cOther.m_bActiveOnly)
{
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
    setItemDelegate(new CoreComboBoxItemDelegate(this));
    // The rows are copied in the same order, so the row number held by a following entry stays
    // right.
    for (int i = 0; i < in_cOther.count(); ++i)
        addItem(in_cOther.itemIcon(i), in_cOther.itemText(i), in_cOther.itemData(i));
    // Without a timer running cores keep the plain running icon.
    for (int i = 0; i < count(); ++i) {
        // For the following entry this is the row of its core, so the entry gets the same icon.
        // Row 0 is ruled out as a target because its data is a row number, not a state.
        const int nCore = coreItem(i);
        if (nCore >= 0 && !(m_bFollowing && nCore == 0) && itemData(nCore).toInt() == Running)
            setItemIcon(i, icon(g_nRunningIcon));
    }
    if (in_cOther.currentIndex() != -1) {
        setCurrentIndex(in_cOther.currentIndex());
        setToolTip(in_cOther.toolTip());
    }
    m_nLastIndex = currentIndex();
    setEnabled(in_cOther.isEnabled());
}

// Gives the row whose data is the selected core's state: with the following entry selected and its
// data 3 the result is 3, with row 2 selected it is 2. A placeholder, or an entry without a core,
// gives -1.
int CoreBox::currentCoreIndex() const
{
    const int nIndex = currentIndex();
    if (nIndex < 0)
        return -1;
    if (m_bFollowing && nIndex == 0)
        return itemData(0).toInt();
    return isPlaceholder(nIndex) ? -1 : nIndex;
}

int CoreBox::currentCoreState() const
{
    const int nIndex = currentCoreIndex();
    return nIndex < 0 || nIndex >= count() ? -1 : itemData(nIndex).toInt();
}

QString CoreBox::currentCoreName(bool* out_pFollowsCurrent) const
{
    const int nIndex = currentCoreIndex();
    const bool bValid = nIndex >= 0 && nIndex < count() && !(m_bFollowing && nIndex == 0);
    // Set to true only together with a name: a following entry that stands for no core reports
    // false.
    if (out_pFollowsCurrent)
        *out_pFollowsCurrent = bValid && isCurrentEntrySelected();
    return bValid ? itemText(nIndex) : QString();
}

QString CoreBox::coreName(int in_nItem) const
{
    const int nItem = coreItem(in_nItem);
    if (nItem < 0 || nItem >= count() || (m_bFollowing && nItem == 0) || isPlaceholder(nItem))
        return QString();
    return itemText(nItem);
}

void CoreBox::addCoreItem(const QIcon& in_cIcon, const QString& in_cText, const QVariant& in_cData)
{
    addItem(in_cIcon, in_cText, in_cData);
    QString cPointed;
    if (m_bFollowing && count() > 0) {
        // The name is taken before the sort, which may move the core to another row. With no name
        // the entry keeps the -1.
        cPointed = coreName(0);
        setItemData(0, -1);
    }
    // The following entry's texts begin with a space, which sorts before letters and digits and so
    // keeps it in row 0.
    model()->sort(0);
    if (!cPointed.isEmpty())
        setItemData(0, findCore(cPointed));
}

void CoreBox::setCoreList(const QStringList& in_cCores)
{
    // Read before clear, as the selection can be restored only by name once the rows are made
    // anew.
    const QString cRemembered = currentCoreName();
    // Signals raised while the rows are replaced are dropped, so listeners do not see the
    // selections in between.
    const QSignalBlocker cBlocker(this);
    clear();
    if (m_bFollowing) {
        addItem(icon(g_nDisconnectedIcon), unavailableText(), -1);
        setCurrentIndex(0);
        setEnabled(false);
    }
    for (const QString& cName : in_cCores) {
        const std::string cCore = cName.toStdString();
        // With m_bActiveOnly and no services no core is listed.
        if (m_bActiveOnly && !(m_pServices && m_pServices->isCoreActive(cCore)))
            continue;
        const int nState = m_pServices ? m_pServices->coreState(cCore) : Unknown;
        addItem(stateIcon(nState), cName, nState);
    }
    model()->sort(0);
    const int nFound = findCore(cRemembered);
    if (nFound >= 0) {
        if (m_bFollowing) {
            // The entry stands for the IDE's current core when that is listed.
            const int nCurrent = findCore(m_cCurrentCore);
            setItemData(0, nCurrent >= 0 ? nCurrent : nFound);
            setCurrentIndex(0);
        } else {
            setCurrentIndex(nFound);
        }
    }
    // Happens only when not following, since the following entry itself counts as a row.
    if (count() == 0) {
        addPlaceholder();
        setCurrentIndex(0);
    }
    updateCurrentEntry();
    // Comes after updateCurrentEntry, which may enable the box, and has the last word: without a
    // selected core the box is disabled.
    setEnabled(currentCoreIndex() != -1);
    // No selected row equals -1, so the next onUpdateStatus sets the tool tip again.
    m_nLastIndex = -1;
}

bool CoreBox::updateCoreState(const QString& in_cCore, int in_nState)
{
    const int nSelected = currentCoreIndex();
    const int nItem = findCore(in_cCore);
    if (nItem < 0)
        return false;
    setItemIcon(nItem, stateIcon(in_nState));
    // nSelected is already resolved through the following entry, so the tool tip also changes when
    // that entry is selected and stands for this core.
    if (nItem == nSelected)
        setToolTip(stateText(in_nState));
    setItemData(nItem, in_nState);
    // Must follow setItemData, because it reads the state back from the core's row.
    updateCurrentEntry();
    return true;
}

// Unpowered and suspended cores leave the list, while the states of the second branch update a
// core or add it. Other states change no core's row. The result is true only when a row was added
// or removed, not when just a state changed.
bool CoreBox::setCoreState(const QString& in_cCore, int in_nState)
{
    bool bChanged = false;
    if (in_nState == Unpowered || in_nState == Suspended) {
        bChanged = removeCore(in_cCore);
    } else if ((in_nState >= Running && in_nState <= Unavailable) || in_nState == Exception) {
        if (findCore(in_cCore) >= 0) {
            updateCoreState(in_cCore, in_nState);
        } else {
            // The placeholder makes way for the first real core.
            if (!m_bFollowing && count() > 0 && isPlaceholder(0))
                removeItem(0);
            // A following entry without a core is not pointed at the new one; setCurrentCore or
            // setCoreList does that.
            addCoreItem(stateIcon(in_nState), in_cCore, in_nState);
            setEnabled(true);
            bChanged = true;
        }
    }
    updateCurrentEntry();
    m_nLastIndex = -1;
    return bChanged;
}

bool CoreBox::removeCore(const QString& in_cCore)
{
    const int nItem = findCore(in_cCore);
    if (nItem < 0)
        return false;
    // The following entry keeps pointing at its core (or at none when that core goes).
    const QString cPointed = m_bFollowing ? coreName(0) : QString();
    removeItem(nItem);
    if (m_bFollowing && count() > 0) {
        // Rows behind the removed one moved up: an entry pointing at row 3 must point at row 2
        // after row 1 is gone.
        setItemData(0, cPointed == in_cCore ? -1 : findCore(cPointed));
        if (cPointed == in_cCore) {
            setItemText(0, unavailableText());
            setItemIcon(0, icon(g_nDisconnectedIcon));
        }
    }
    if (count() == 0) {
        addPlaceholder();
        setCurrentIndex(0);
        // Only the following entry is left, so it is set back to standing for no core and the box
        // is disabled.
        setEnabled(false);
    } else if (m_bFollowing && count() == 1) {
        setItemText(0, unavailableText());
        setItemData(0, -1);
        setItemIcon(0, icon(g_nDisconnectedIcon));
        setCurrentIndex(0);
        setEnabled(false);
    }
    m_nLastIndex = -1;
    return true;
}

void CoreBox::setCurrentCore(const QString& in_cCore)
{
    // Remembered even when not following, so that setFollowCurrent can use it later.
    m_cCurrentCore = in_cCore;
    if (!m_bFollowing)
        return;
    if (count() <= 1) {
        setEnabled(false);
        return;
    }
    const int nItem = findCore(in_cCore);
    // A core that is not listed leaves the entry on the core it stood for before.
    if (nItem < 0)
        return;
    setItemData(0, nItem);
    updateCurrentEntry();
}

void CoreBox::setFollowCurrent(bool in_bOn)
{
    if (in_bOn == m_bFollowing)
        return;
    if (!in_bOn) {
        // Read while m_bFollowing is still set; afterwards the row number in row 0 would be taken
        // for a state.
        m_cCurrentCore = currentCoreName();
        m_bFollowing = false;
        removeItem(0);
        return;
    }
    // Set before setCurrentCore is called, which otherwise returns without touching the entry.
    m_bFollowing = true;
    insertItem(0, QIcon(), unavailableText(), -1);
    // Items behind the entry moved by one.
    setCurrentIndex(0);
    setCurrentCore(m_cCurrentCore);
}

// An empty name selects the following entry. A name that no row has leaves the selection of a box
// that is not editable as it is.
void CoreBox::selectCore(const QString& in_cCore)
{
    if (in_cCore.isEmpty() && m_bFollowing)
        setCurrentIndex(0);
    else
        setCurrentText(in_cCore);
}

int CoreBox::indexOfState(int in_nState) const
{
    // Row 0 is skipped when following, because its row number could equal the state by chance.
    for (int i = m_bFollowing ? 1 : 0; i < count(); ++i) {
        if (!isPlaceholder(i) && itemData(i).toInt() == in_nState)
            return i;
    }
    return -1;
}

bool CoreBox::noCoreSelected() const
{
    // Data of -1 in row 0 covers both the placeholder and a following entry without a core.
    return count() == 0 || (currentIndex() == 0 && itemData(0).toInt() == -1);
}

bool CoreBox::isCurrentEntrySelected() const
{
    return m_bFollowing && currentIndex() == 0;
}

// Maps a row to the one that holds its core's state. Only the following entry maps to another row,
// or to -1 when it has no core.
int CoreBox::coreItem(int in_nItem) const
{
    if (in_nItem < 0 || in_nItem >= count())
        return -1;
    if (in_nItem == 0 && m_bFollowing)
        return itemData(0).toInt();
    return in_nItem;
}

// The numbers are positions in the list that icon reads. A state without a case of its own, such
// as Unknown, gets 59.
int CoreBox::stateIconIndex(int in_nState)
{
    switch (in_nState) {
    case Unpowered:
        return 54;
    case Powered:
        return 53;
    case Running:
        return g_nRunningIcon;
    case Sleeping:
        return 31;
    case Paused:
        return 32;
    case Unavailable:
    case Suspended:
    case Exception:
        return 33;
    default:
        return 59;
    }
}

QIcon CoreBox::stateIcon(int in_nState) const
{
    return icon(stateIconIndex(in_nState));
}

QString CoreBox::stateText(int in_nState)
{
    switch (in_nState) {
    case Unknown:
        return tr("Unknown");
    case Unpowered:
        return tr("Unpowered");
    case Powered:
        return tr("Powered but not debuggable");
    case Running:
        return tr("Running");
    case Sleeping:
        return tr("Sleeping");
    case Paused:
        return tr("Paused");
    case Unavailable:
        return tr("Core control unavailable (no run, pause, step)");
    case Suspended:
        return tr("Core usage has been suspended");
    case Exception:
        return tr("A known exception has occured");
    default:
        return QString();
    }
}

void CoreBox::onUpdateStatus()
{
    m_bBlinkPhase = !m_bBlinkPhase;
    for (int i = 0; i < count(); ++i) {
        // The state is read from the core's row but the icon is set on row i, so the following
        // entry and its core blink in step.
        const int nCore = coreItem(i);
        if (nCore < 0 || (m_bFollowing && nCore == 0) || isPlaceholder(nCore))
            continue;
        if (itemData(nCore).toInt() == Running)
            setItemIcon(i, icon(m_bBlinkPhase ? g_nRunningAltIcon : g_nRunningIcon));
    }
    // A changed state of the selected core needs no work here, since updateCoreState sets the tool
    // tip itself.
    if (currentIndex() == m_nLastIndex)
        return;
    m_nLastIndex = currentIndex();
    const int nState = currentCoreState();
    setToolTip(currentCoreIndex() < 0 || nState == Unknown ? tr("No Cores Available") : stateText(nState));
}

void CoreBox::paintEvent(QPaintEvent* in_pEvent)
{
    QComboBox::paintEvent(in_pEvent);
    const int nIndex = currentIndex();
    // Without a core there is no colour to show, and the plain combo box painted above remains.
    if (nIndex < 0 || (isCurrentEntrySelected() && itemData(0).toInt() == -1) || isPlaceholder(nIndex))
        return;
    // For the following entry this is the colour of the core it stands for, while the text drawn
    // below is the entry's own. The first colour fills the box and the second is for the text.
    const QColor* pColors = coreColors(coreName(nIndex));
    QPainter cPainter(this);
    cPainter.setRenderHint(QPainter::Antialiasing);
    cPainter.setBrush(pColors[0]);
    cPainter.setPen(Qt::white);
    // Leaves 24 pixels at each side: in a box 200 wide the shape is 152 wide and starts at 24.
    cPainter.drawRoundedRect(QRect(24, 2, width() - 48, height() - 4), 10, 10);
    cPainter.setFont(font());
    cPainter.setPen(isEnabled() ? pColors[1] : palette().color(QPalette::Disabled, QPalette::WindowText));
    cPainter.drawText(QRect(23, 0, width() - 48, height() - 2), Qt::AlignCenter | Qt::TextSingleLine,
                      itemText(nIndex));
}

void CoreBox::updateCurrentEntry()
{
    if (!m_bFollowing || count() == 0)
        return;
    const int nItem = itemData(0).toInt();
    // Row 0 is the entry itself and cannot be its own core; -1 means that it has none.
    if (nItem <= 0 || nItem >= count())
        return;
    const int nState = itemData(nItem).toInt();
    // A core in this state leaves the entry's text and icon unchanged and does not enable the box.
    if (nState == Unknown)
        return;
    setItemText(0, tr(" [current] - %1").arg(itemText(nItem)));
    setItemIcon(0, stateIcon(nState));
    if (currentIndex() == 0)
        setToolTip(stateText(nState));
    setEnabled(true);
}

// Both the data and the text must match, and the following entry is excluded because it carries
// the same two while it has no core.
bool CoreBox::isPlaceholder(int in_nItem) const
{
    return !(m_bFollowing && in_nItem == 0) && in_nItem >= 0 && in_nItem < count() &&
           itemData(in_nItem).toInt() == -1 && itemText(in_nItem) == unavailableText();
}

// Compares the whole text, case included, and leaves out the following entry and the placeholder.
// An empty name finds nothing, which callers use when no core was remembered.
int CoreBox::findCore(const QString& in_cCore) const
{
    if (in_cCore.isEmpty())
        return -1;
    for (int i = m_bFollowing ? 1 : 0; i < count(); ++i) {
        if (itemText(i) == in_cCore && !isPlaceholder(i))
            return i;
    }
    return -1;
}

void CoreBox::addPlaceholder()
{
    addCoreItem(icon(g_nDisconnectedIcon), unavailableText(), -1);
}

// An empty icon stands in when there are no services, no icon list or no such position, so the box
// works without them.
QIcon CoreBox::icon(int in_nIndex) const
{
    const BreakpointIcons* pIcons = m_pServices ? m_pServices->breakpointIcons() : nullptr;
    return pIcons && in_nIndex >= 0 && in_nIndex < int(pIcons->size()) ? (*pIcons)[size_t(in_nIndex)] : QIcon();
}

} // namespace Morvanth::Debugger
