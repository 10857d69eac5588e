/*
 * Shows a memory region as rows of addresses, hexadecimal words and characters in three text panes
 * beside one scroll bar. Changes to region, width, address or size schedule a delayed refresh,
 * which lays out the panes, composes a page from the held blocks and either writes it or emits
 * blockRequest; the owner answers through setBlock, which draws again. Typed keys turn words into
 * pending values that override the blocks until commitChanges writes them in. The code's own
 * changes to the panes run between suspendPanes and resumePanes, so that they do not come back as
 * user actions. A refresh does nothing until setRegion and setWidth have given their sizes.
 */
#include "widgets/MemoryBox.h"

#include "widgets/KeyReporting.h"
#include "widgets/TextEdit.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QWheelEvent>

#include <cstdlib>
#include <cstring>

namespace Morvanth {
namespace Widgets {

namespace {

const QColor s_cCurrentWord(210, 210, 210);
const QColor s_cHighlight(51, 153, 255);
const QColor s_cPending(0, 148, 255);

// The style hint makes Qt look for another typewriter face when the named family is absent. The
// layout counts columns in widths of the digit 0, so the font has to be fixed in pitch.
QFont paneFont()
{
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setItalic(false);
    cFont.setStyleHint(QFont::TypeWriter, QFont::PreferDefault);
    return cFont;
}

// The pane's own scroll bars stay off because a page is composed to fit and m_pScrollBar moves
// through the region. Lines are not wrapped, so that a row takes one line in every pane and the
// three stay level.
TextEdit* makePane(QWidget* in_pParent, int in_nOptions)
{
    auto* pPane = new TextEdit(in_pParent, in_nOptions);
    pPane->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pPane->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pPane->setLineWrapMode(QTextEdit::NoWrap);
    pPane->setFont(paneFont());
    pPane->setAcceptDrops(false);
    // Overwriting replaces the character under the cursor, which keeps the row's columns where
    // groupPosition expects them.
    pPane->setOverwriteMode(true);
    // The cursor stays invisible until layoutPanes gives it the width of a character.
    pPane->setCursorWidth(0);
    QPalette cPalette = pPane->palette();
    cPalette.setColor(QPalette::Highlight, s_cHighlight);
    cPalette.setColor(QPalette::HighlightedText, Qt::white);
    cPalette.setColor(QPalette::Base, Qt::white);
    pPane->setPalette(cPalette);
    return pPane;
}

// Gives a mask of the low bytes: 2 gives 0xffff, 0 gives 0. From 8 bytes up the mask is all ones
// without shifting, because shifting a 64-bit value by 64 is undefined.
quint64 byteMask(quint64 in_nBytes)
{
    return in_nBytes >= 8 ? ~quint64(0) : (quint64(1) << (8 * in_nBytes)) - 1;
}

// The start of a row's last group, which is followed by the row's trailing space.
int lastGroupStart(const QTextBlock& in_cBlock, int in_nGroupText)
{
    // The block's length counts its line separator, so 2 steps back over that and the trailing
    // space. The row " 00 11 " has length 8; with two-digit groups its last group starts at 8 - 2
    // - 2 = 4.
    return in_cBlock.position() + in_cBlock.length() - 2 - in_nGroupText;
}

// A character outside Latin-1 converts to 0 and so fails all three ranges.
bool isHexChar(QChar in_cChar)
{
    const char c = in_cChar.toLatin1();
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

} // namespace

// DataBlock.

MemoryBox::DataBlock::DataBlock() = default;

MemoryBox::DataBlock::DataBlock(const DataBlock& in_cOther)
{
    copyFrom(in_cOther);
}

MemoryBox::DataBlock& MemoryBox::DataBlock::operator=(const DataBlock& in_cOther)
{
    // On self-assignment the free below would destroy the very bytes that are to be copied.
    if (this != &in_cOther) {
        std::free(data);
        data = nullptr;
        copyFrom(in_cOther);
    }
    return *this;
}

// The block owns its buffer and releases it with free, so data must be null or come from the C
// allocator. A block that only borrows a buffer has to reset data to null first, as changedBlocks
// does.
MemoryBox::DataBlock::~DataBlock()
{
    std::free(data);
}

// Overwrites data without releasing it, so the caller must have freed the old buffer or never had
// one.
void MemoryBox::DataBlock::copyFrom(const DataBlock& in_cOther)
{
    from = in_cOther.from;
    to = in_cOther.to;
    error = in_cOther.error;
    length = in_cOther.length;
    // Rounds up to the next multiple of 4 above the length: 3 gives 4, 4 gives 8. At least one
    // zero byte thus follows the data, and even an empty block gets a buffer. If the allocation
    // fails, the copy ends up with length 0.
    data = static_cast<char*>(std::calloc((length + 4) & ~quint64(3), 1));
    if (!data)
        length = 0;
    else if (in_cOther.data && length)
        std::memcpy(data, in_cOther.data, length);
}

// Repeats the rounding of copyFrom and so holds for blocks made by copying. It is the bound for
// read and write, and 0 without a buffer.
quint64 MemoryBox::DataBlock::bufferSize() const
{
    return data ? (length + 4) & ~quint64(3) : 0;
}

bool MemoryBox::DataBlock::covers(quint64 in_nAddress) const
{
    return from <= in_nAddress && in_nAddress <= to;
}

// The bytes per address follow from the block itself: 0x100 to 0x1ff with 1024 bytes gives 4 per
// address, so 0x102 lies at offset 8. A block over the whole 64-bit range wraps the count to 0,
// which is caught before the division.
quint64 MemoryBox::DataBlock::offsetOf(quint64 in_nAddress) const
{
    const quint64 nAddresses = to - from + 1;
    return nAddresses ? (in_nAddress - from) * (length / nAddresses) : 0;
}

// Puts the first byte lowest: 78 56 34 12 reads as 0x12345678. At most 8 bytes count, and bytes
// past the buffer read as 0. The address has to be covered by the block, or the offset is
// meaningless.
quint64 MemoryBox::DataBlock::read(quint64 in_nAddress, quint64 in_nBytes) const
{
    const quint64 nOffset = offsetOf(in_nAddress);
    quint64 nValue = 0;
    for (quint64 i = 0; i < in_nBytes && i < 8 && nOffset + i < bufferSize(); ++i)
        nValue |= quint64(uchar(data[nOffset + i])) << (8 * i);
    return nValue;
}

// The inverse of read, with the same byte order and limits: bytes that would fall past the buffer
// are dropped.
void MemoryBox::DataBlock::write(quint64 in_nAddress, quint64 in_nBytes, quint64 in_nValue)
{
    const quint64 nOffset = offsetOf(in_nAddress);
    for (quint64 i = 0; i < in_nBytes && i < 8 && nOffset + i < bufferSize(); ++i)
        data[nOffset + i] = char(in_nValue >> (8 * i));
}

// Construction and settings.

MemoryBox::MemoryBox(QWidget* in_pParent)
    : QWidget(in_pParent),
      m_cRefreshEvent(tr("MemoryBox::onDelayEventRefresh()"), 1000, this, &MemoryBox::onDelayEventRefresh)
{
    m_pAddressEdit = makePane(this, HexDigitsOnly | NavigationMode);
    m_pDataEdit = makePane(this, HexDigitsOnly | NavigationMode);
    m_pAsciiEdit = makePane(this, NavigationMode);
    // Addresses can be selected but not typed over; this lock is never lifted here, unlike those
    // of the other two panes.
    m_pAddressEdit->setInputLocked(true);
    m_pAddressEdit->hide();
    m_pAsciiEdit->hide();
    QPalette cPalette = m_pAddressEdit->palette();
    cPalette.setColor(QPalette::Base, s_cCurrentWord);
    m_pAddressEdit->setPalette(cPalette);
    m_pScrollBar = new QScrollBar(Qt::Vertical, this);
    auto* pLayout = new QHBoxLayout(this);
    pLayout->setSpacing(0);
    pLayout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* pWidget : {static_cast<QWidget*>(m_pAddressEdit), static_cast<QWidget*>(m_pDataEdit),
                             static_cast<QWidget*>(m_pAsciiEdit), static_cast<QWidget*>(m_pScrollBar)})
        pLayout->addWidget(pWidget);
    // Makes the first set of pane connections; resuming with no suspension open leaves the count
    // at 0.
    resumePanes();
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit}) {
        // These connections are not in m_cPaneConnections, so movement requests still arrive while
        // the panes are suspended.
        connect(pPane, &TextEdit::movePosition, this, &MemoryBox::onTextEditMovePosition, Qt::UniqueConnection);
        connect(pPane, &TextEdit::moveByUnit, this, &MemoryBox::onTextEditMoveByUnit, Qt::UniqueConnection);
    }
    for (TextEdit* pPane : {m_pDataEdit, m_pAsciiEdit})
        connect(pPane, &TextEdit::focusOut, this, &MemoryBox::onTextEditFocusOut, Qt::UniqueConnection);
    connect(m_pDataEdit, &TextEdit::mouseReleased, this, &MemoryBox::onDataMouseReleased, Qt::UniqueConnection);
    // A document reports changes of text and of format alike, including those made by showPage
    // itself. Any of them marks the written page as no longer intact, so the next refresh writes
    // it again.
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit})
        connect(pPane->document(), &QTextDocument::contentsChange, this, [this] { m_bPageIntact = false; });
}

// The panes outlive this part of the box: their focus and selection signals must not reach it.
MemoryBox::~MemoryBox()
{
    suspendPanes();
    // suspendPanes has cut only the connections kept in its list; movement, focus and mouse
    // signals are cut here.
    for (QObject* pPane : {static_cast<QObject*>(m_pAddressEdit), static_cast<QObject*>(m_pDataEdit),
                           static_cast<QObject*>(m_pAsciiEdit), static_cast<QObject*>(m_pScrollBar)})
        disconnect(pPane, nullptr, this, nullptr);
    // The documents are senders of their own, so disconnecting the panes does not reach them.
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit})
        disconnect(pPane->document(), nullptr, this, nullptr);
}

// Both ends of the region belong to it. A call that repeats the present values changes nothing and
// keeps the held blocks.
void MemoryBox::setRegion(quint64 in_nFirst, quint64 in_nLast, uchar in_nAddressBytes, uchar in_nWordBytes,
                          uchar in_nUnitBytes)
{
    if (in_nFirst == m_nFirst && in_nLast == m_nLast && in_nAddressBytes == m_nAddressBytes
        && in_nWordBytes == m_nWordBytes && in_nUnitBytes == m_nUnitBytes)
        return;
    m_nFirst = in_nFirst;
    m_nLast = in_nLast;
    m_nAddressBytes = in_nAddressBytes;
    m_nWordBytes = in_nWordBytes;
    m_nUnitBytes = in_nUnitBytes;
    // This is tested only against 0. A word size of 0, or a range whose count wraps to 0, such as
    // first 1 and last 0, gives 0 and shows the unavailable text.
    m_nRegionBytes = (in_nLast - in_nFirst + 1) * in_nWordBytes;
    // Blocks and snapshot describe the previous region. Without a snapshot no word counts as
    // changed until readWord has taken new references.
    m_cBlocks.clear();
    m_cSnapshot.clear();
    m_nAddress = in_nFirst;
    // An empty range forces the value to 0, so topAddress starts at the region's first address;
    // layoutPanes sets the real range.
    m_pScrollBar->setRange(0, 0);
    if (!m_nRegionBytes)
        showUnavailable();
    else
        scheduleRefresh(false);
}

// The width counts the bytes in a group: with 2, a 4-byte word appears as two groups of four
// digits. The refresh asks for a reload, so the held blocks are dropped and requested anew.
void MemoryBox::setWidth(uchar in_nWidth, bool in_bWordOrder)
{
    if (in_nWidth == m_nWidth)
        return;
    m_nWidth = in_nWidth;
    m_bWordOrder = in_bWordOrder;
    scheduleRefresh(true);
}

// The character pane takes room from the data pane, so the number of groups in a row has to be
// worked out again; showPage then shows or hides the pane.
void MemoryBox::setAsciiVisible(bool in_bVisible)
{
    if (in_bVisible == m_bAsciiVisible)
        return;
    m_bAsciiVisible = in_bVisible;
    scheduleRefresh(false);
}

void MemoryBox::setReadOnly(bool in_bReadOnly)
{
    if (in_bReadOnly == m_bReadOnly)
        return;
    m_bReadOnly = in_bReadOnly;
    // Locks at once instead of waiting for the refresh. showPage sets the locks again, since an
    // erroneous page is locked as well.
    m_pAsciiEdit->setInputLocked(in_bReadOnly);
    m_pDataEdit->setInputLocked(in_bReadOnly);
    m_pDataEdit->setEnabled(true);
    scheduleRefresh(false);
}

void MemoryBox::setAddress(quint64 in_nAddress)
{
    if (!m_nUnitBytes || in_nAddress == m_nAddress)
        return;
    const quint64 nPerWord = addressesPerWord();
    // Rounds down to the start of a word: with 4 addresses per word, 0x1007 becomes 0x1004. The
    // signed comparison that follows catches addresses that were stepped below zero: 4 below a
    // region starting at 0 reads as -4 and lands on the first address. Addresses past the end land
    // on the last one.
    quint64 nAddress = in_nAddress - (nPerWord ? in_nAddress % nPerWord : 0);
    if (qint64(in_nAddress) < qint64(m_nFirst))
        nAddress = m_nFirst;
    else if (in_nAddress > m_nLast)
        nAddress = m_nLast;
    else if (!nPerWord)
        return;
    m_nAddress = nAddress;
    // The bar limits the value to its range and emits nothing when it stays the same, so the
    // refresh is requested separately; it also puts the cursor on the new address.
    setScrollValue(qint64(nAddress - m_nFirst));
    scheduleRefresh(false);
}

quint64 MemoryBox::address() const
{
    return m_nAddress;
}

// Takes a copy of the block, or returns false and changes nothing when its range and length do not
// fit together.
bool MemoryBox::setBlock(const DataBlock& in_cBlock)
{
    const quint64 nAddresses = in_cBlock.to - in_cBlock.from + 1;
    // The bytes per address must cover a unit: 256 addresses with 4-byte units need at least 1024
    // bytes.
    if (in_cBlock.length % 4 || in_cBlock.to < in_cBlock.from || !nAddresses
        || in_cBlock.length / nAddresses < m_nUnitBytes || (in_cBlock.length && !in_cBlock.data))
        return false;
    // Searches take the first block that covers an address, so the newest data goes to the front
    // and hides older blocks.
    m_cBlocks.prepend(in_cBlock);
    // The panes are suspended when the owner answers from within blockRequest. The caller that
    // suspended them resumes and settles them afterwards, so this branch only draws.
    if (m_nSuspended) {
        drawBlocks();
        return true;
    }
    // Drawing may end in another request without reaching showPage; settlePanes must then not act
    // on a flag left from an earlier page.
    m_bPanesKept = false;
    suspendPanes();
    drawBlocks();
    resumePanes();
    settlePanes();
    return true;
}

void MemoryBox::refresh(bool in_bReload)
{
    scheduleRefresh(in_bReload);
}

// Runs a waiting refresh at once and does nothing when none waits. The timer is stopped first, so
// that the same refresh does not run twice.
void MemoryBox::refreshNow()
{
    if (!m_bRefreshPending)
        return;
    m_cRefreshEvent.stop();
    onDelayEventRefresh(m_cRefreshEvent);
}

void MemoryBox::setUnavailableText(const QString& in_cText)
{
    m_cUnavailableText = in_cText;
    if (m_pDataEdit->document()->isEmpty())
        showUnavailable();
}

// Replaces the page with the message and drops everything belonging to it: blocks, snapshot,
// pending edits and change marks.
void MemoryBox::showUnavailable()
{
    m_pDataEdit->setInputLocked(true);
    m_pAddressEdit->hide();
    m_pAsciiEdit->hide();
    m_pScrollBar->hide();
    // Clearing moves the cursors and drops the selections, which must not be followed as if the
    // user had done it.
    suspendPanes();
    m_cBlocks.clear();
    m_cSnapshot.clear();
    m_cPending.clear();
    m_cChanged.clear();
    m_pDataEdit->clear();
    m_pAsciiEdit->clear();
    m_pDataEdit->setExtraSelections({});
    m_pAsciiEdit->setExtraSelections({});
    // A family that matches no installed font leaves the choice to Qt, so the message is not bound
    // to the monospaced font. layoutPanes sets paneFont again before the next page.
    QFont cFont(QStringLiteral("unexistent"));
    cFont.setStyleHint(QFont::AnyStyle, QFont::PreferDefault);
    m_pDataEdit->setFont(cFont);
    // The text is escaped, so characters such as < appear as they are instead of starting a tag.
    m_pDataEdit->setHtml(tr("<center><h2>") + m_cUnavailableText.toHtmlEscaped() + tr("</h2><center>"));
    // A disabled data pane also tells onDataMouseReleased that there are no groups to click;
    // showPage enables it again.
    m_pDataEdit->setEnabled(false);
    resumePanes();
}

// Derived sizes.

quint64 MemoryBox::addressesPerWord() const
{
    // A 4-byte word of 1-byte units spans 4 addresses, one of 4-byte units a single address.
    // Callers must expect 0 before dividing by it.
    return m_nUnitBytes ? m_nWordBytes / m_nUnitBytes : 0;
}

quint64 MemoryBox::groupsPerWord() const
{
    // Gives 0 when no width is set or a group is wider than the word; layoutPanes then draws
    // nothing.
    return m_nWidth ? m_nWordBytes / m_nWidth : 0;
}

quint64 MemoryBox::wordsPerRow() const
{
    const quint64 nGroups = groupsPerWord();
    return nGroups ? quint64(m_nGroupsPerRow) / nGroups : 0;
}

// With 16 groups in a row, 1-byte groups, 4-byte words and 1-byte units, a row holds 4 words and
// so 16 addresses.
quint64 MemoryBox::addressesPerRow() const
{
    return wordsPerRow() * addressesPerWord();
}

quint64 MemoryBox::regionAddresses() const
{
    return m_nLast - m_nFirst + 1;
}

// Every conversion between addresses and text positions starts from this address. It follows the
// scroll bar at once, while the panes hold the former page until the refresh has run.
quint64 MemoryBox::topAddress() const
{
    if (!m_nUnitBytes)
        return 0;
    const qint64 nValue = m_pScrollBar->value();
    if (nValue < 0)
        return m_nFirst;
    const quint64 nPerWord = addressesPerWord();
    // Rounds the offset down to a whole word: value 7 with 4 addresses per word gives the first
    // address plus 4.
    return m_nFirst + quint64(nValue) - (nPerWord ? quint64(nValue) % nPerWord : 0);
}

// Two digits per byte and the space between groups: 3 columns for width 1, 5 for width 2.
int MemoryBox::groupChars() const
{
    return int(2 * m_nWidth + 1);
}

int MemoryBox::charWidth(const QWidget* in_pWidget) const
{
    return QFontMetrics(in_pWidget->font()).horizontalAdvance(QLatin1Char('0'));
}

// Refresh and drawing.

void MemoryBox::scheduleRefresh(bool in_bReload)
{
    if (!m_nAddressBytes || !m_nWidth || !m_nRegionBytes)
        return;
    // Recorded before the test for a waiting refresh, so that a reload requested while a plain
    // refresh waits is not lost.
    if (in_bReload)
        m_bReload = true;
    // Requests made while a refresh waits are merged into it.
    if (m_bRefreshPending)
        return;
    m_bRefreshPending = true;
    m_cRefreshEvent.trigger(false);
}

// Calls nest and only the outermost one disconnects, so each must be matched by resumePanes on
// every path. Signals raised in between are lost, not delivered later.
void MemoryBox::suspendPanes()
{
    if (m_nSuspended++ > 0)
        return;
    for (const QMetaObject::Connection& cConnection : qAsConst(m_cPaneConnections))
        disconnect(cConnection);
    m_cPaneConnections.clear();
}

// Connects again only when the outermost suspension ends.
void MemoryBox::resumePanes()
{
    if (m_nSuspended > 0 && --m_nSuspended > 0)
        return;
    m_cPaneConnections = {
        connect(m_pAddressEdit, &QTextEdit::selectionChanged, this, &MemoryBox::onAddressSelectionChanged),
        connect(m_pAsciiEdit, &QTextEdit::selectionChanged, this, &MemoryBox::onAsciiSelectionChanged),
        connect(m_pDataEdit, &QTextEdit::selectionChanged, this, &MemoryBox::onDataSelectionChanged),
        connect(m_pAsciiEdit, &QTextEdit::cursorPositionChanged, this, &MemoryBox::onAsciiPositionChanged),
        connect(m_pDataEdit, &QTextEdit::cursorPositionChanged, this, &MemoryBox::onDataPositionChanged),
        connect(m_pScrollBar, &QScrollBar::valueChanged, this, &MemoryBox::onScrollAddressChanged),
        connect(m_pDataEdit, &TextEdit::keyPressed, this, &MemoryBox::onDataKeyChanged),
        connect(m_pAsciiEdit, &TextEdit::keyPressed, this, &MemoryBox::onAsciiKeyChanged),
    };
}

void MemoryBox::onDelayEventRefresh(const Helper::DelayEvent&)
{
    if (m_bReload) {
        m_bReload = false;
        m_cBlocks.clear();
    }
    // Cleared before drawing, so that a change made while drawing can schedule another refresh.
    m_bRefreshPending = false;
    m_bPanesKept = false;
    if (!m_nRegionBytes) {
        showUnavailable();
        return;
    }
    suspendPanes();
    // Settling puts the cursor into the data pane, so the focus moves there from the address pane.
    if (focusWidget() == m_pAddressEdit)
        m_pDataEdit->setFocus();
    drawBlocks();
    // The panes are resumed before settling because placing the cursor relies on its signal:
    // followCursor then moves the other cursor, draws the backgrounds and emits addressChanged.
    resumePanes();
    settlePanes();
}

void MemoryBox::onScrollAddressChanged(int)
{
    scheduleRefresh(false);
}

void MemoryBox::resizeEvent(QResizeEvent* in_pEvent)
{
    QWidget::resizeEvent(in_pEvent);
    scheduleRefresh(false);
}

// Draws the page when every word is known; otherwise asks for the missing ones. The owner may answer
// within the request, which draws again from setBlock.
void MemoryBox::drawBlocks()
{
    // Layout comes first because it fixes the groups per row and the scroll range, from which the
    // page's addresses are derived.
    if (!m_nRegionBytes)
        return;
    const int nRows = layoutPanes();
    if (nRows < 0)
        return;
    const Page cPage = composePage(nRows);
    if (cPage.missing) {
        // Asks for one range from the first to the last missing word, even when words between them
        // are held. Nothing is written now; the panes change once the answer completes the page.
        emit blockRequest(cPage.missingFrom, cPage.missingTo);
        return;
    }
    showPage(cPage);
    keepAddressOnPage(nRows);
}

// The groups per row and the rows that fit; -1 when nothing can be drawn.
int MemoryBox::layoutPanes()
{
    if (!m_nUnitBytes || !m_nWidth)
        return -1;
    // showUnavailable may have left another font, and all widths below are measured from this one.
    m_pDataEdit->setFont(paneFont());
    const int nCharWidth = charWidth(m_pDataEdit);
    m_pAddressEdit->show();
    m_pScrollBar->show();
    // The text " 0x", two digits per byte and a space takes 12 characters for 4-byte addresses; 14
    // are reserved.
    const int nAddressWidth = int(2 * m_nAddressBytes + 6) * charWidth(m_pAddressEdit);
    m_pAddressEdit->setFixedWidth(nAddressWidth);
    m_pAddressEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Setting a width repaints the cursor, even an unchanged one.
    for (TextEdit* pPane : {m_pDataEdit, m_pAsciiEdit})
        if (pPane->cursorWidth() != nCharWidth)
            pPane->setCursorWidth(nCharWidth);
    const int nUnit = groupChars() * nCharWidth;
    const int nPerWord = int(groupsPerWord());
    if (!nUnit || !nPerWord)
        return -1;
    const int nAvailable = width() - 2 * nCharWidth - nAddressWidth - m_pScrollBar->sizeHint().width();
    int nGroups = nAvailable / nUnit;
    // The character pane needs one column per group and 4 more, the width showPage gives it.
    // Groups are taken off until both fit: with room for 80 characters and 3 per group, 26 groups
    // shrink to 19, as 57 + 23 = 80.
    if (m_bAsciiVisible)
        do
            --nGroups;
        while (nGroups > 0 && nGroups * nUnit + (nGroups + 4) * nCharWidth > nAvailable);
    // A row holds whole words only: 19 groups at 4 per word become 16.
    nGroups = qMax(0, nGroups - nGroups % nPerWord);
    m_nGroupsPerRow = nGroups;
    if (!nGroups || !m_nWordBytes || !addressesPerWord())
        return -1;
    const int nFontHeight = QFontMetrics(m_pDataEdit->font()).height();
    // Half a line is kept free: a height of 330 with 16-pixel lines gives 322 / 16 = 20 rows.
    const int nRows = int(contentsRect().height() - nFontHeight * 0.5) / nFontHeight;
    // Has to precede composePage, because a new range can move the bar's value and with it the top
    // address.
    setScrollRange(nRows);
    return qMax(0, nRows);
}

// The largest value leaves the last page in view: 1024 addresses in 20 rows of 16 give 1024 - 320
// = 704. A region smaller than the page gives 0, so it cannot be scrolled.
void MemoryBox::setScrollRange(int in_nRows)
{
    const int nPerRow = int(addressesPerRow());
    const int nMaximum = int(qint64(regionAddresses()) - qint64(nPerRow) * in_nRows);
    m_pScrollBar->setRange(0, qMax(0, nMaximum));
    m_pScrollBar->setSingleStep(nPerRow);
    m_pScrollBar->setPageStep(nPerRow * in_nRows);
}

MemoryBox::Page MemoryBox::composePage(int in_nRows)
{
    Page cPage;
    const quint64 nTop = topAddress();
    const quint64 nEnd = nTop + regionAddresses();
    const quint64 nPerRow = addressesPerRow();
    // The end is inclusive. Counting at least one row keeps it from falling below the top when no
    // row fits.
    indexPageBlocks(nTop, nTop + quint64(qMax(in_nRows, 1)) * nPerRow - 1);
    for (int i = 0; i < in_nRows; ++i) {
        const quint64 nRow = nTop + quint64(i) * nPerRow;
        if (nRow >= nEnd)
            break;
        if (i) {
            cPage.addresses += QLatin1Char('\n');
            cPage.data += QLatin1Char('\n');
            cPage.ascii += QLatin1Char('\n');
        }
        // Addresses are padded to full size so that the column lines up: 0x1000 with 4 bytes
        // becomes " 0x00001000 ".
        cPage.addresses += tr(" 0x%1 ").arg(nRow, int(2 * m_nAddressBytes), 16, QLatin1Char('0'));
        // Each row of data and characters starts and ends with one space; the data's leading space
        // comes from composeWord. groupPosition counts from column 1, and correctAtRowEnds treats
        // the two spaces as the ways off the row.
        cPage.ascii += QLatin1Char(' ');
        for (quint64 nWord = 0; nWord < wordsPerRow(); ++nWord) {
            const quint64 nAddress = nRow + nWord * addressesPerWord();
            if (nAddress >= nEnd)
                break;
            composeWord(cPage, nAddress, cPage.data, cPage.ascii);
        }
        cPage.data += QLatin1Char(' ');
        cPage.ascii += QLatin1Char(' ');
    }
    // The index holds positions in the two lists and is valid only while this page is composed;
    // later reads search the whole lists.
    m_cPageBlocks = PageBlocks();
    return cPage;
}

void MemoryBox::composeWord(Page& io_cPage, quint64 in_nAddress, QString& io_cData, QString& io_cAscii)
{
    const Word cWord = readWord(in_nAddress);
    if (!cWord.found) {
        // Words arrive in rising address order, so the first missing one fixes the start and every
        // later one moves the end. With 4 addresses per word, gaps at 0x10 and 0x20 ask for 0x10
        // to 0x23.
        if (!io_cPage.missing)
            io_cPage.missingFrom = in_nAddress;
        io_cPage.missing = true;
        io_cPage.missingTo = in_nAddress + addressesPerWord() - 1;
        // Fills the same number of columns as known digits would.
        const QString cUnknown = QStringLiteral("????????????????").left(int(2 * m_nWidth));
        for (quint64 i = 0; i < groupsPerWord(); ++i) {
            io_cData += QLatin1Char(' ') + cUnknown;
            io_cAscii += QLatin1Char('.');
        }
        return;
    }
    // One erroneous word is enough for showPage to lock the data and character panes for the whole
    // page.
    io_cPage.error = io_cPage.error || cWord.error;
    if (cWord.changed)
        io_cPage.changed << in_nAddress;
    io_cData += QLatin1Char(' ') + hexText(cWord.value, cWord.error);
    io_cAscii += asciiText(cWord.value, cWord.error);
}

// A page equal to the one written, onto untouched panes, is not written again: the panes are only put
// back as writing leaves them.
void MemoryBox::showPage(const Page& in_cPage)
{
    const bool bSame = showsPage(in_cPage);
    // Panes left as the last refresh left them stay as they are.
    m_bPanesKept = bSame && m_bSettled && settledState() == m_cSettled;
    if (!bSame) {
        m_pDataEdit->clear();
        m_pAsciiEdit->clear();
    } else if (!m_bPanesKept) {
        rewindPanes();
    }
    // The pane's width has to agree with the room layoutPanes reserved for it.
    if (m_bAsciiVisible) {
        m_pAsciiEdit->setFixedWidth((m_nGroupsPerRow + 4) * charWidth(m_pAsciiEdit));
        m_pAsciiEdit->show();
    } else {
        m_pAsciiEdit->hide();
    }
    // Applies the new sizes now, before the texts are put in.
    layout()->activate();
    if (!bSame)
        m_pAddressEdit->setPlainText(in_cPage.addresses);
    const bool bLocked = m_bReadOnly || in_cPage.error;
    m_pAsciiEdit->setInputLocked(bLocked);
    m_pDataEdit->setInputLocked(bLocked);
    m_pDataEdit->setEnabled(true);
    if (!bSame) {
        putPaneText(m_pDataEdit, in_cPage.data);
        putPaneText(m_pAsciiEdit, in_cPage.ascii);
    }
    m_cChanged.clear();
    // Read outside the page index, so pending values and the whole block list are consulted again.
    // The map is rebuilt on each shown page, even when the texts are not written.
    for (quint64 nAddress : in_cPage.changed)
        m_cChanged.insert(nAddress, readWord(nAddress).value);
    if (bSame)
        return;
    // Pending words are coloured after changed ones, so their colour wins where a word is in both
    // maps.
    colourWords(m_cChanged.keys(), ColourKind::Changed);
    colourWords(m_cPending.keys(), ColourKind::Pending);
    m_cWritten = {in_cPage, m_cPending.keys(), m_bReadOnly, m_pDataEdit->palette().color(QPalette::WindowText),
                  m_pAsciiEdit->palette().color(QPalette::WindowText)};
    // Must come last: the writing and colouring above changed the documents, and each change
    // cleared this flag.
    m_bPageIntact = true;
}

// The texts and colours the page would be written with are those the panes hold.
bool MemoryBox::showsPage(const Page& in_cPage) const
{
    // The text colours are compared because putPaneText writes the palette's colour into the
    // characters; a new palette alone would not recolour them.
    return m_bPageIntact && in_cPage.addresses == m_cWritten.page.addresses && in_cPage.data == m_cWritten.page.data
           && in_cPage.ascii == m_cWritten.page.ascii && in_cPage.changed == m_cWritten.page.changed
           && m_cPending.keys() == m_cWritten.pending && m_bReadOnly == m_cWritten.readOnly
           && m_pDataEdit->palette().color(QPalette::WindowText) == m_cWritten.dataColour
           && m_pAsciiEdit->palette().color(QPalette::WindowText) == m_cWritten.asciiColour;
}

// What clearing and writing leave: no highlights, the cursors at the texts' ends (the address column's at
// its start), every pane scrolled to its start.
void MemoryBox::rewindPanes()
{
    for (TextEdit* pPane : {m_pDataEdit, m_pAsciiEdit}) {
        pPane->setExtraSelections({});
        QTextCursor cCursor(pPane->document());
        cCursor.movePosition(QTextCursor::End);
        pPane->setTextCursor(cCursor);
    }
    m_pAddressEdit->setTextCursor(QTextCursor(m_pAddressEdit->document()));
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit}) {
        // Done after the cursors are set, because moving a cursor can scroll its pane.
        pPane->horizontalScrollBar()->setValue(0);
        pPane->verticalScrollBar()->setValue(0);
    }
}

void MemoryBox::putPaneText(TextEdit* in_pPane, const QString& in_cText)
{
    QTextCharFormat cFormat;
    cFormat.setFontItalic(false);
    cFormat.setFontWeight(QFont::Normal);
    cFormat.setForeground(m_bReadOnly ? QColor(Qt::gray) : in_pPane->palette().color(QPalette::WindowText));
    // Characters typed at the cursor take this format as well, not only the text inserted below.
    in_pPane->setCurrentCharFormat(cFormat);
    QTextCursor cCursor(in_pPane->document());
    cCursor.insertText(in_cText, cFormat);
}

// Moves the current address into the visible page, as placeCursorOnAddress finds no position for
// an address outside it. With the top at 0x100, 20 rows of 16 addresses and 4 per word, the last
// word is at 0x23c.
void MemoryBox::keepAddressOnPage(int in_nRows)
{
    const quint64 nTop = topAddress();
    const quint64 nLastWord = nTop + quint64(in_nRows) * addressesPerRow() - addressesPerWord();
    if (m_nAddress < nTop)
        m_nAddress = nTop;
    else if (in_nRows > 0 && m_nAddress > nLastWord)
        m_nAddress = nLastWord;
}

// Puts the cursor on the address, unless the page was shown over panes as the last refresh left them.
void MemoryBox::settlePanes()
{
    // Nothing on screen changed, so the cursor stays, but addressChanged is emitted if the
    // previous full settling emitted it. Listeners thus see the same signal either way.
    if (m_bPanesKept) {
        m_bPanesKept = false;
        if (m_bSettledFollowed)
            emit addressChanged();
        return;
    }
    // followCursor raises m_nFollowed on each run, so comparing it later tells whether placing the
    // cursor caused addressChanged.
    const int nFollowed = m_nFollowed;
    const quint64 nAddress = m_nAddress;
    placeCursorOnAddress();
    m_cSettled = settledState();
    m_bSettledFollowed = m_nFollowed != nFollowed;
    // The state can be reused only if placing the cursor neither scheduled another refresh nor
    // changed the address, and if no pane has the focus.
    m_bSettled = !m_bRefreshPending && m_nAddress == nAddress;
    for (const PaneState& cPane : qAsConst(m_cSettled.panes))
        m_bSettled = m_bSettled && !cPane.focus;
}

// Records what a key, a click, a resize or a handler can alter between two refreshes. showPage
// compares it with the state of the last settling to decide whether the panes may stay untouched.
MemoryBox::Settled MemoryBox::settledState() const
{
    Settled cState;
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit}) {
        PaneState cPane;
        const QTextCursor cCursor = pPane->textCursor();
        cPane.anchor = cCursor.anchor();
        cPane.position = cCursor.position();
        // The horizontal target that the cursor keeps when it moves up and down; it can differ
        // while the position is the same.
        cPane.movementX = cCursor.verticalMovementX();
        for (const QTextEdit::ExtraSelection& cSelection : pPane->extraSelections())
            cPane.selections.append({cSelection.cursor, cSelection.format});
        cPane.horizontal = pPane->horizontalScrollBar()->value();
        cPane.vertical = pPane->verticalScrollBar()->value();
        cPane.viewport = pPane->viewport()->size();
        cPane.font = pPane->font();
        cPane.format = pPane->currentCharFormat();
        cPane.cursorWidth = pPane->cursorWidth();
        // The revision grows with each document change, so even an edit that was undone by hand
        // shows up as a difference.
        cPane.revision = pPane->document()->revision();
        cPane.undoSteps = pPane->document()->availableUndoSteps();
        cPane.redoSteps = pPane->document()->availableRedoSteps();
        cPane.focus = pPane->hasFocus();
        cState.panes.append(cPane);
    }
    cState.address = m_nAddress;
    cState.scrollValue = m_pScrollBar->value();
    cState.scrollMaximum = m_pScrollBar->maximum();
    cState.groupsPerRow = m_nGroupsPerRow;
    cState.addressSelStart = m_nAddressSelStart;
    cState.addressSelEnd = m_nAddressSelEnd;
    return cState;
}

// A field added to the struct must be compared here and filled in settledState, or a refresh may
// keep panes that differ in it.
bool MemoryBox::PaneState::operator==(const PaneState& in_cOther) const
{
    return anchor == in_cOther.anchor && position == in_cOther.position && movementX == in_cOther.movementX
           && selections == in_cOther.selections && horizontal == in_cOther.horizontal
           && vertical == in_cOther.vertical && viewport == in_cOther.viewport && font == in_cOther.font
           && format == in_cOther.format && cursorWidth == in_cOther.cursorWidth && revision == in_cOther.revision
           && undoSteps == in_cOther.undoSteps && redoSteps == in_cOther.redoSteps && focus == in_cOther.focus;
}

bool MemoryBox::Settled::operator==(const Settled& in_cOther) const
{
    return panes == in_cOther.panes && address == in_cOther.address && scrollValue == in_cOther.scrollValue
           && scrollMaximum == in_cOther.scrollMaximum && groupsPerRow == in_cOther.groupsPerRow
           && addressSelStart == in_cOther.addressSelStart && addressSelEnd == in_cOther.addressSelEnd;
}

// Setting a new position raises cursorPositionChanged, which leads to followCursor. An address off
// the page leaves the cursor alone.
void MemoryBox::placeCursorOnAddress()
{
    const int nPosition = wordPosition(m_pDataEdit, m_nAddress);
    if (nPosition < 0)
        return;
    QTextCursor cCursor = m_pDataEdit->textCursor();
    cCursor.setPosition(nPosition);
    m_pDataEdit->setTextCursor(cCursor);
}

// Looks first among the pending edits, then in the blocks. A pending word counts as neither
// changed nor erroneous, and an address without data comes back with found unset.
MemoryBox::Word MemoryBox::readWord(quint64 in_nAddress)
{
    Word cWord;
    const auto itPending = m_cPending.constFind(in_nAddress);
    if (itPending != m_cPending.constEnd()) {
        cWord.found = true;
        cWord.value = itPending.value();
        return cWord;
    }
    const DataBlock* pBlock = firstCovering(m_cBlocks, m_cPageBlocks.blocks, in_nAddress);
    if (!pBlock)
        return cWord;
    cWord.found = true;
    cWord.value = pBlock->read(in_nAddress, m_nWordBytes);
    cWord.error = pBlock->error;
    // The snapshot holds the bytes to compare with. A block without a reference becomes its own,
    // so its words appear unchanged the first time and differ only once newer data arrives.
    if (const DataBlock* pReference = firstCovering(m_cSnapshot, m_cPageBlocks.snapshot, in_nAddress)) {
        cWord.changed = pReference->read(in_nAddress, m_nWordBytes) != cWord.value;
    } else {
        m_cSnapshot.append(*pBlock);
        // While a page is composed only indexed blocks are searched, so the appended one has to
        // join the index. Appending leaves the positions already stored valid.
        if (m_cPageBlocks.active)
            m_cPageBlocks.snapshot.append(m_cSnapshot.size() - 1);
    }
    return cWord;
}

// Lists the blocks that overlap the inclusive range, in list order, so the first match in the
// index is also the first in the list. Blocks may only be appended while the index is active.
void MemoryBox::indexPageBlocks(quint64 in_nFrom, quint64 in_nTo)
{
    m_cPageBlocks = PageBlocks{true, in_nFrom, in_nTo, {}, {}};
    const auto index = [in_nFrom, in_nTo](const QList<DataBlock>& in_cList, QVector<int>& out_cIndex) {
        for (int i = 0; i < in_cList.size(); ++i)
            if (in_cList.at(i).from <= in_nTo && in_cList.at(i).to >= in_nFrom)
                out_cIndex.append(i);
    };
    index(m_cBlocks, m_cPageBlocks.blocks);
    index(m_cSnapshot, m_cPageBlocks.snapshot);
}

// The first block of the list that covers the address; inside the page being composed only the blocks
// that meet it are looked at.
const MemoryBox::DataBlock* MemoryBox::firstCovering(const QList<DataBlock>& in_cList,
                                                     const QVector<int>& in_cPageIndex, quint64 in_nAddress) const
{
    if (m_cPageBlocks.active && in_nAddress >= m_cPageBlocks.from && in_nAddress <= m_cPageBlocks.to) {
        for (int i : in_cPageIndex)
            if (in_cList.at(i).covers(in_nAddress))
                return &in_cList.at(i);
        return nullptr;
    }
    for (const DataBlock& cBlock : in_cList)
        if (cBlock.covers(in_nAddress))
            return &cBlock;
    return nullptr;
}

// The word in hexadecimal, its groups in memory order unless the word-order flag is set.
QString MemoryBox::hexText(quint64 in_nValue, bool in_bError) const
{
    const int nDigits = int(2 * m_nWordBytes);
    QString cText;
    if (in_bError) {
        cText = QString(nDigits, QLatin1Char('x'));
    } else {
        // In memory order the groups of a narrower word move to the top of 32 bits: their digits lead.
        quint64 nValue = in_nValue;
        const quint64 nLow = nValue & 0xffffffffu;
        // The bytes 78 56 34 12 are held as 0x12345678. Width 1 reverses them to 0x78563412, shown
        // as "78 56 34 12"; width 2 swaps the halves to "5678 1234". With the word-order flag the
        // value stays as it is and width 1 shows "12 34 56 78".
        const bool bMemoryOrder = !m_bWordOrder && (m_nWidth == 1 || m_nWidth == 2);
        if (bMemoryOrder && m_nWidth == 1)
            nValue = (nValue & ~quint64(0xffffffffu)) | ((nLow & 0xff) << 24) | ((nLow & 0xff00) << 8)
                     | ((nLow >> 8) & 0xff00) | (nLow >> 24);
        else if (bMemoryOrder)
            nValue = (nValue & ~quint64(0xffffffffu)) | ((nLow & 0xffff) << 16) | (nLow >> 16);
        // The reordered groups sit at the top of 32 bits, so at least 8 digits are needed. The
        // 2-byte word 0x1234 becomes 0x34120000, of which the first two groups give "34 12".
        cText = QString::number(nValue, 16).rightJustified(bMemoryOrder ? qMax(nDigits, 8) : nDigits, QLatin1Char('0'));
    }
    const int nGroupDigits = int(2 * m_nWidth);
    QString cGroups;
    for (quint64 i = 0; i < groupsPerWord(); ++i) {
        if (i)
            cGroups += QLatin1Char(' ');
        cGroups += cText.mid(int(i) * nGroupDigits, nGroupDigits);
    }
    return cGroups;
}

QString MemoryBox::asciiText(quint64 in_nValue, bool in_bError) const
{
    QString cText;
    for (quint64 i = 0; i < groupsPerWord(); ++i) {
        // Takes the groups from the low end, which is memory order: 0x44434241 with width 1 gives
        // "ABCD". The word-order flag prepends each character instead and gives "DCBA", matching
        // the order of the data pane.
        const quint64 nShift = 8 * i * m_nWidth;
        const quint64 nGroup = nShift < 64 ? (in_nValue >> nShift) & byteMask(m_nWidth) : 0;
        // Only the low byte survives this conversion, so the group itself is tested against 0xff
        // below: 0x4142 shows a dot, not a B. Spaces and control characters also show as dots.
        const QChar cChar = QChar::fromLatin1(char(nGroup));
        QChar cShown = QLatin1Char('.');
        if (in_bError)
            cShown = QLatin1Char('x');
        else if (nGroup <= 0xff && (cChar.isLetterOrNumber() || cChar.isSymbol() || cChar.isPunct()))
            cShown = cChar;
        if (m_bWordOrder)
            cText.prepend(cShown);
        else
            cText.append(cShown);
    }
    return cText;
}

// Geometry of the panes' texts.

MemoryBox::Group MemoryBox::groupAt(const QTextCursor& in_cCursor, bool in_bHex, bool in_bSelectionEnd) const
{
    // A selection's end lies just after its last character, so it steps back one to name the group
    // that is really selected.
    int nPosition = in_cCursor.position();
    if (in_bSelectionEnd && in_cCursor.hasSelection() && nPosition == in_cCursor.selectionEnd() && nPosition > 0)
        --nPosition;
    return groupAtPosition(in_bHex ? m_pDataEdit : m_pAsciiEdit, nPosition);
}

MemoryBox::Group MemoryBox::groupAtPosition(TextEdit* in_pPane, int in_nPosition) const
{
    const QTextBlock cBlock = in_pPane->document()->findBlock(in_nPosition);
    Group cGroup;
    if (!cBlock.isValid() || m_nGroupsPerRow <= 0)
        return cGroup;
    const int nColumn = in_nPosition - cBlock.position();
    cGroup.row = cBlock.blockNumber();
    // With 3 columns per group, columns 1 to 3 belong to group 0 and column 4 starts group 1. The
    // row's leading and trailing spaces are drawn to the nearest group.
    cGroup.group = qBound(0, in_pPane == m_pDataEdit ? (nColumn - 1) / groupChars() : nColumn - 1, m_nGroupsPerRow - 1);
    return cGroup;
}

// With 16 groups and 16 addresses per row and 4 of each per word, row 2 and group 5 give the top
// plus 32 plus 4.
quint64 MemoryBox::wordAddress(const Group& in_cGroup) const
{
    const quint64 nPerWord = groupsPerWord();
    return topAddress() + quint64(in_cGroup.row) * addressesPerRow()
           + (nPerWord ? quint64(in_cGroup.group) / nPerWord : 0) * addressesPerWord();
}

// The distance of the group from the word's low end. With four 1-byte groups, group 1 is at offset
// 1 in memory order and at 4 - 1 - 1 = 2 in word order.
quint64 MemoryBox::byteOffset(const Group& in_cGroup) const
{
    const quint64 nPerWord = groupsPerWord();
    const quint64 nIndex = nPerWord ? quint64(in_cGroup.group) % nPerWord : 0;
    return (m_bWordOrder ? nPerWord - 1 - nIndex : nIndex) * m_nWidth;
}

// The inverse of groupAtPosition. Returns -1 for a row that does not exist or a group past the end
// of a short last row; callers have to check for it.
int MemoryBox::groupPosition(TextEdit* in_pPane, const Group& in_cGroup) const
{
    if (in_cGroup.row < 0)
        return -1;
    const QTextBlock cBlock = in_pPane->document()->findBlockByNumber(in_cGroup.row);
    const int nColumn = 1 + in_cGroup.group * (in_pPane == m_pDataEdit ? groupChars() : 1);
    if (!cBlock.isValid() || nColumn >= cBlock.length() - 1)
        return -1;
    return cBlock.position() + nColumn;
}

int MemoryBox::wordPosition(TextEdit* in_pPane, quint64 in_nAddress) const
{
    const quint64 nTop = topAddress();
    const quint64 nPerRow = addressesPerRow();
    if (in_nAddress < nTop || !nPerRow)
        return -1;
    // Compared in 64 bits before it is narrowed to int, so a distant address cannot wrap to a
    // visible row.
    const quint64 nRow = (in_nAddress - nTop) / nPerRow;
    if (nRow > quint64(in_pPane->document()->blockCount()))
        return -1;
    Group cGroup;
    cGroup.row = int(nRow);
    cGroup.group = int(groupsPerWord() * (((in_nAddress - nTop) % nPerRow) / addressesPerWord()));
    return groupPosition(in_pPane, cGroup);
}

int MemoryBox::groupText(TextEdit* in_pPane) const
{
    return in_pPane == m_pDataEdit ? int(2 * m_nWidth) : 1;
}

// The span of a word without the spaces around it: four 1-byte groups take 3 * 4 - 1 = 11
// characters as data and 4 as text.
int MemoryBox::wordChars(TextEdit* in_pPane) const
{
    const int nGroups = int(groupsPerWord());
    return in_pPane == m_pDataEdit ? groupChars() * nGroups - 1 : nGroups;
}

// Cursors, selections and backgrounds.

void MemoryBox::onDataPositionChanged()
{
    followCursor(m_pDataEdit);
}

void MemoryBox::onAsciiPositionChanged()
{
    followCursor(m_pAsciiEdit);
}

void MemoryBox::onDataSelectionChanged()
{
    followSelection(m_pDataEdit, m_pAsciiEdit);
}

void MemoryBox::onAsciiSelectionChanged()
{
    followSelection(m_pAsciiEdit, m_pDataEdit);
}

void MemoryBox::followCursor(TextEdit* in_pPane)
{
    // Cursor signals also come from an empty pane or before any layout, when positions have no
    // address.
    if (m_nGroupsPerRow <= 0 || in_pPane->document()->isEmpty())
        return;
    suspendPanes();
    selectAddressRows(in_pPane->textCursor());
    if (!in_pPane->textCursor().hasSelection())
        correctCursor(in_pPane);
    // The cursor is fetched again because correctCursor may have moved it, and wordAddress uses
    // the top address that a scroll may have changed.
    m_nAddress = wordAddress(groupAt(in_pPane->textCursor(), in_pPane == m_pDataEdit, true));
    drawBackgrounds();
    resumePanes();
    ++m_nFollowed;
    emit addressChanged();
}

// Mirrors a selection to the other panes. While text is selected the cursor has width 0; without a
// selection it gets its full width back and is corrected like a moved one.
void MemoryBox::followSelection(TextEdit* in_pPane, TextEdit* in_pOther)
{
    if (m_nGroupsPerRow <= 0 || in_pPane->document()->isEmpty())
        return;
    suspendPanes();
    QTextCursor cCursor = in_pPane->textCursor();
    selectAddressRows(cCursor);
    if (!cCursor.hasSelection()) {
        in_pPane->setCursorWidth(charWidth(m_pDataEdit));
        correctCursor(in_pPane);
    } else {
        in_pPane->setCursorWidth(0);
        // A forward selection begun inside a group is widened to that group's first digit. Setting
        // the position drops the selection, so the old end is set again with the anchor kept.
        if (in_pPane == m_pDataEdit && cCursor.anchor() < cCursor.position()) {
            const int nPosition = cCursor.position();
            cCursor.setPosition(groupPosition(in_pPane, groupAtPosition(in_pPane, cCursor.anchor())));
            cCursor.setPosition(nPosition, QTextCursor::KeepAnchor);
            in_pPane->setTextCursor(cCursor);
        }
        selectOtherGroups(in_pPane, in_pOther);
    }
    drawBackgrounds();
    resumePanes();
}

void MemoryBox::selectAddressRows(const QTextCursor& in_cCursor)
{
    const QTextDocument* pDocument = in_cCursor.document();
    selectRows(m_pAddressEdit, pDocument->findBlock(in_cCursor.selectionStart()).blockNumber(),
               pDocument->findBlock(in_cCursor.selectionEnd()).blockNumber(), false);
}

// Whole rows, the last one with its line end when there is one.
void MemoryBox::selectRows(TextEdit* in_pPane, int in_nFirstRow, int in_nLastRow, bool in_bBackwards)
{
    const QTextBlock cFirst = in_pPane->document()->findBlockByNumber(in_nFirstRow);
    const QTextBlock cLast = in_pPane->document()->findBlockByNumber(in_nLastRow);
    if (!cFirst.isValid() || !cLast.isValid())
        return;
    const int nStart = cFirst.position();
    // A block's length includes its separator. In the last row that lies past the last valid
    // position, so one is taken off.
    const int nEnd = cLast.position() + cLast.length() - (cLast.next().isValid() ? 0 : 1);
    QTextCursor cCursor(in_pPane->document());
    cCursor.setPosition(in_bBackwards ? nEnd : nStart);
    cCursor.setPosition(in_bBackwards ? nStart : nEnd, QTextCursor::KeepAnchor);
    in_pPane->setTextCursor(cCursor);
}

void MemoryBox::correctCursor(TextEdit* in_pPane)
{
    QTextCursor cCursor = in_pPane->textCursor();
    correctAtRowEnds(in_pPane, cCursor);
    // A cursor on the space between two groups moves right to the next group's first digit. This
    // follows the row-end correction, which deals with the trailing space.
    if (in_pPane == m_pDataEdit && in_pPane->document()->characterAt(cCursor.position()) == QLatin1Char(' '))
        cCursor.setPosition(cCursor.position() + 1);
    in_pPane->setTextCursor(cCursor);
    placeOtherCursor(in_pPane == m_pDataEdit ? m_pAsciiEdit : m_pDataEdit,
                     groupAt(cCursor, in_pPane == m_pDataEdit, false));
}

// The leading space goes to the previous row's last group (or scrolls up), the trailing space to the
// next row's first group (or scrolls down).
bool MemoryBox::correctAtRowEnds(TextEdit* in_pPane, QTextCursor& io_cCursor)
{
    const QTextBlock cBlock = io_cCursor.block();
    const int nColumn = io_cCursor.positionInBlock();
    const int nLength = cBlock.length() - 1;
    const int nGroupText = groupText(in_pPane);
    // The columns that need moving are 0 and everything from the trailing space on; a row without
    // content is left alone.
    if (nLength <= 1 || (nColumn > 0 && nColumn < nLength - 1))
        return false;
    if (nColumn == 0 && cBlock.previous().isValid()) {
        io_cCursor.setPosition(lastGroupStart(cBlock.previous(), nGroupText));
    } else if (nColumn == 0) {
        // The text is still the old one after scrolling. The cursor is put where the new top row's
        // last group will be, or back on the first group when the view could not move.
        const bool bScrolled = scrollRowAtEnd(false, topAddress());
        io_cCursor.setPosition(bScrolled ? lastGroupStart(cBlock, nGroupText) : cBlock.position() + 1);
    } else if (cBlock.next().isValid()) {
        io_cCursor.setPosition(cBlock.next().position() + 1);
    } else {
        // The mirror case at the bottom: after scrolling, the cursor takes the place of the new
        // last row's first group.
        const bool bScrolled =
            scrollRowAtEnd(true, wordAddress(groupAtPosition(in_pPane, lastGroupStart(cBlock, nGroupText))));
        io_cCursor.setPosition(bScrolled ? cBlock.position() + 1 : lastGroupStart(cBlock, nGroupText));
    }
    return true;
}

// One row from the page's first or last word, when the view can move: at the region's ends the cursor
// stays where it is and nothing is redrawn.
bool MemoryBox::scrollRowAtEnd(bool in_bDown, quint64 in_nFrom)
{
    const bool bRoom = in_bDown ? m_pScrollBar->value() < m_pScrollBar->maximum() : topAddress() > m_nFirst;
    if (!bRoom)
        return false;
    // scrollRow steps from the current address, so that address is first set to the word at the
    // page's edge.
    m_nAddress = in_nFrom;
    const bool bScrolled = scrollRow(in_bDown);
    // The corrections run while the panes are suspended, when the bar's signal does not reach
    // onScrollAddressChanged; the refresh has to be requested here.
    scheduleRefresh(false);
    return bScrolled;
}

void MemoryBox::setCursorTo(TextEdit* in_pPane, int in_nPosition)
{
    QTextCursor cCursor = in_pPane->textCursor();
    // The character count includes the document's final separator, so the last valid position is
    // one less.
    cCursor.setPosition(qBound(0, in_nPosition, in_pPane->document()->characterCount() - 1));
    in_pPane->setTextCursor(cCursor);
}

void MemoryBox::placeOtherCursor(TextEdit* in_pOther, const Group& in_cGroup)
{
    const int nPosition = groupPosition(in_pOther, in_cGroup);
    if (nPosition < 0)
        return;
    QTextCursor cCursor = in_pOther->textCursor();
    cCursor.setPosition(nPosition);
    // A pane without the focus shows no cursor, so one character is selected in the character pane
    // to mark the place.
    if (in_pOther == m_pAsciiEdit && !in_pOther->hasFocus())
        cCursor.setPosition(nPosition + 1, QTextCursor::KeepAnchor);
    in_pOther->setTextCursor(cCursor);
}

void MemoryBox::selectOtherGroups(TextEdit* in_pPane, TextEdit* in_pOther)
{
    const QTextCursor cCursor = in_pPane->textCursor();
    const int nStart = groupPosition(in_pOther, groupAtPosition(in_pPane, cCursor.selectionStart()));
    // The selection's end is exclusive, so the character before it decides the last group, but
    // never one before the start.
    const int nLastGroup =
        groupPosition(in_pOther, groupAtPosition(in_pPane, qMax(cCursor.selectionStart(), cCursor.selectionEnd() - 1)));
    if (nStart < 0 || nLastGroup < 0)
        return;
    const int nEnd = nLastGroup + groupText(in_pOther);
    // Keeps the direction, so that the moving end lies on the same side in both panes.
    const bool bBackwards = cCursor.anchor() > cCursor.position();
    QTextCursor cOther(in_pOther->document());
    cOther.setPosition(bBackwards ? nEnd : nStart);
    cOther.setPosition(bBackwards ? nStart : nEnd, QTextCursor::KeepAnchor);
    in_pOther->setTextCursor(cOther);
}

void MemoryBox::drawBackgrounds()
{
    drawBackground(m_pDataEdit);
    drawBackground(m_pAsciiEdit);
}

// The current word, and the character just outside a selection at its cursor end.
void MemoryBox::drawBackground(TextEdit* in_pPane)
{
    QList<QTextEdit::ExtraSelection> cSelections;
    const bool bHex = in_pPane == m_pDataEdit;
    const int nWord = wordPosition(in_pPane, m_nAddress);
    if (nWord >= 0) {
        QTextEdit::ExtraSelection cWord;
        cWord.cursor = QTextCursor(in_pPane->document());
        // The data pane also colours the space on either side: an 11-character word at column 1
        // covers columns 0 to 12.
        cWord.cursor.setPosition(bHex ? nWord - 1 : nWord);
        cWord.cursor.setPosition(nWord + wordChars(in_pPane) + (bHex ? 1 : 0), QTextCursor::KeepAnchor);
        cWord.format.setBackground(s_cCurrentWord);
        cSelections << cWord;
    }
    const QTextCursor cCursor = in_pPane->textCursor();
    const int nSelected = cCursor.selectionEnd() - cCursor.selectionStart();
    // One selected character in the character pane is not enough, as placeOtherCursor makes such a
    // selection as its mark.
    if (in_pPane->hasFocus() && nSelected > (bHex ? 0 : 1)) {
        // With the cursor at the end, the character outside is the one at the cursor; in a
        // backward selection it is the one before it.
        const int nOutside = cCursor.position() == cCursor.selectionEnd() ? cCursor.position() : cCursor.position() - 1;
        QTextEdit::ExtraSelection cEdge;
        cEdge.cursor = QTextCursor(in_pPane->document());
        cEdge.cursor.setPosition(qMax(0, nOutside));
        cEdge.cursor.setPosition(qMax(0, nOutside) + 1, QTextCursor::KeepAnchor);
        cEdge.format.setBackground(QColor(Qt::lightGray));
        cSelections << cEdge;
    }
    in_pPane->setExtraSelections(cSelections);
}

void MemoryBox::onAddressSelectionChanged()
{
    if (!m_nWidth || !m_nUnitBytes)
        return;
    const QTextCursor cCursor = m_pAddressEdit->textCursor();
    const int nStart = cCursor.selectionStart();
    const int nEnd = cCursor.selectionEnd();
    // A selection equal to the one remembered below has been handled already. Forgetting it lets
    // the same selection take effect the next time.
    if (nStart == m_nAddressSelStart && nEnd == m_nAddressSelEnd) {
        m_nAddressSelStart = m_nAddressSelEnd = -1;
        return;
    }
    suspendPanes();
    const QTextDocument* pDocument = m_pAddressEdit->document();
    const QTextBlock cFirst = pDocument->findBlock(nStart);
    const QTextBlock cLast = pDocument->findBlock(nEnd);
    const bool bBackwards = cCursor.anchor() > cCursor.position();
    // The row at the moving end, not the first selected one, gives the current address.
    m_nAddress = topAddress() + quint64(pDocument->findBlock(cCursor.position()).blockNumber()) * addressesPerRow();
    drawBackgrounds();
    for (TextEdit* pPane : {m_pAddressEdit, m_pDataEdit, m_pAsciiEdit})
        selectRows(pPane, cFirst.blockNumber(), cLast.blockNumber(), bBackwards);
    m_nAddressSelStart = m_pAddressEdit->textCursor().selectionStart();
    m_nAddressSelEnd = m_pAddressEdit->textCursor().selectionEnd();
    resumePanes();
}

// Editing.

void MemoryBox::onDataKeyChanged(int in_nKey, int, int in_nPosition)
{
    if (in_nKey == CopyKey)
        copyHexSelection();
    if (in_nKey == CopyKey || in_nKey == PasteKey)
        return;
    // The value is read back from the pane's text, so the typed digit must be in the text before
    // keyPressed is emitted. A group that is not a hexadecimal number, such as one of x marks,
    // leaves the word unedited.
    editWord(m_pDataEdit, in_nPosition, [](const QString& in_cGroup, quint64& out_nValue) {
        bool bOk = false;
        out_nValue = in_cGroup.trimmed().toULongLong(&bOk, 16);
        return bOk;
    });
}

void MemoryBox::onAsciiKeyChanged(int in_nKey, int, int in_nPosition)
{
    if (in_nKey == CopyKey)
        copyHexSelection();
    if (in_nKey == CopyKey || in_nKey == PasteKey)
        return;
    // The key code itself is the value, and editWord's mask cuts it to the group: 0x41 in a 2-byte
    // group stores 0x0041.
    editWord(m_pAsciiEdit, in_nPosition, [in_nKey](const QString&, quint64& out_nValue) {
        out_nValue = quint64(uint(in_nKey));
        return true;
    });
}

// A click leaves the cursor on the first digit of the group under the pointer: the next key writes there.
void MemoryBox::onDataMouseReleased()
{
    // A release that ends a drag keeps its selection, and a click on the unavailable message is
    // ignored.
    const QTextCursor cCursor = m_pDataEdit->textCursor();
    if (cCursor.hasSelection() || m_nGroupsPerRow <= 0 || !m_pDataEdit->isEnabled())
        return;
    const int nStart = groupPosition(m_pDataEdit, groupAt(cCursor, true, false));
    if (nStart >= 0 && nStart != cCursor.position())
        setCursorTo(m_pDataEdit, nStart);
}

// Makes the word of the group at a position pending with that group's bytes replaced by the value the
// group's text gives.
void MemoryBox::editWord(TextEdit* in_pPane, int in_nPosition,
                         const std::function<bool(const QString&, quint64&)>& in_cValue)
{
    const Group cGroup = groupAtPosition(in_pPane, in_nPosition);
    const int nGroupStart = groupPosition(in_pPane, cGroup);
    if (nGroupStart < 0 || !groupsPerWord())
        return;
    const QTextBlock cBlock = in_pPane->document()->findBlock(nGroupStart);
    const QString cText = cBlock.text().mid(nGroupStart - cBlock.position(), groupText(in_pPane));
    quint64 nNumber = 0;
    if (!in_cValue(cText, nNumber))
        return;
    const quint64 nAddress = wordAddress(cGroup);
    // Returns the pending value if there is one, so successive edits of the same word build on
    // each other.
    const Word cWord = readWord(nAddress);
    if (!cWord.found)
        return;
    const quint64 nShift = 8 * byteOffset(cGroup);
    // Replacing group 1 of 0x44434241 with 0x7a, at width 1 in memory order, gives shift 8 and
    // mask 0xff00, so the word becomes 0x44437a41.
    const quint64 nMask = nShift < 64 ? byteMask(m_nWidth) << nShift : 0;
    const quint64 nValue = (cWord.value & ~nMask) | ((nNumber << nShift) & nMask);
    m_cPending.insert(nAddress, nValue);
    suspendPanes();
    // Only the other pane is rewritten, as the edited one already shows what was typed.
    if (in_pPane == m_pDataEdit)
        replaceWordText(m_pAsciiEdit, nAddress, asciiText(nValue, false));
    else
        replaceWordText(m_pDataEdit, nAddress, hexText(nValue, false));
    colourWord(nAddress, ColourKind::Pending);
    resumePanes();
}

void MemoryBox::replaceWordText(TextEdit* in_pPane, quint64 in_nAddress, const QString& in_cText)
{
    const int nPosition = wordPosition(in_pPane, in_nAddress);
    if (nPosition < 0)
        return;
    const QTextCursor cKept = in_pPane->textCursor();
    QTextCursor cCursor(in_pPane->document());
    cCursor.setPosition(nPosition);
    // The new text is as long as the span it replaces, so all later positions in the pane remain
    // valid.
    cCursor.setPosition(nPosition + wordChars(in_pPane), QTextCursor::KeepAnchor);
    cCursor.insertText(in_cText);
    QTextCursor cRestored(in_pPane->document());
    cRestored.setPosition(cKept.anchor());
    cRestored.setPosition(cKept.position(), QTextCursor::KeepAnchor);
    in_pPane->setTextCursor(cRestored);
}

void MemoryBox::colourWord(quint64 in_nAddress, ColourKind in_eKind)
{
    for (TextEdit* pPane : {m_pDataEdit, m_pAsciiEdit}) {
        const int nPosition = wordPosition(pPane, in_nAddress);
        if (nPosition < 0)
            continue;
        QTextCursor cCursor(pPane->document());
        cCursor.setPosition(nPosition);
        cCursor.setPosition(nPosition + wordChars(pPane), QTextCursor::KeepAnchor);
        // Only the properties set in the format are replaced. As a format change it also clears
        // m_bPageIntact.
        cCursor.mergeCharFormat(colourFormat(pPane, in_eKind));
    }
}

void MemoryBox::colourWords(const QList<quint64>& in_cAddresses, ColourKind in_eKind)
{
    for (quint64 nAddress : in_cAddresses)
        colourWord(nAddress, in_eKind);
}

QTextCharFormat MemoryBox::colourFormat(TextEdit* in_pPane, ColourKind in_eKind) const
{
    QTextCharFormat cFormat;
    cFormat.setFontItalic(in_eKind == ColourKind::Pending);
    cFormat.setFontWeight(in_eKind == ColourKind::Pending ? QFont::Bold : QFont::Normal);
    if (in_eKind == ColourKind::Pending)
        cFormat.setForeground(s_cPending);
    else if (in_eKind == ColourKind::Changed)
        cFormat.setForeground(QColor(Qt::red));
    else
        cFormat.setForeground(in_pPane->palette().color(QPalette::WindowText));
    return cFormat;
}

// Serves the character pane too, because followSelection has mirrored its selection to the data
// pane.
void MemoryBox::copyHexSelection()
{
    m_pDataEdit->copy();
}

// Collects the pending words in address order and joins neighbours whose keys differ by 1: 4-byte
// words at 0x10 and 0x11 become one block of 8 bytes. The pending words themselves stay, and false
// means there were none.
bool MemoryBox::changedBlocks(QList<DataBlock>& out_cBlocks) const
{
    if (m_cPending.isEmpty())
        return false;
    QByteArray cBytes;
    quint64 nFrom = 0;
    quint64 nPrevious = 0;
    auto flush = [&] {
        DataBlock cBlock;
        cBlock.from = nFrom;
        cBlock.to = nPrevious;
        cBlock.length = quint64(cBytes.size());
        cBlock.data = cBytes.data();
        out_cBlocks.append(cBlock);
        // The block only borrowed the byte array; the list holds a copy of its own. Without this
        // reset the destructor would free memory that belongs to the array.
        cBlock.data = nullptr;
        cBytes.clear();
    };
    for (auto it = m_cPending.constBegin(); it != m_cPending.constEnd(); ++it) {
        if (!cBytes.isEmpty() && it.key() != nPrevious + 1)
            flush();
        if (cBytes.isEmpty())
            nFrom = it.key();
        for (quint64 i = 0; i < m_nWordBytes; ++i) {
            // Lowest byte first, the order in which DataBlock::read takes them; bytes beyond the
            // eighth are 0.
            cBytes.append(char(i < 8 ? it.value() >> (8 * i) : 0));
            // A 24-bit unit is four bytes in buffers, the last one 0.
            if (m_nUnitBytes == 3 && i % 3 == 2)
                cBytes.append('\0');
        }
        nPrevious = it.key();
    }
    // The loop closes a run only when the next key does not follow on, so the last run is still
    // open here.
    flush();
    return !out_cBlocks.isEmpty();
}

bool MemoryBox::hasPendingChanges() const
{
    return !m_cPending.isEmpty();
}

void MemoryBox::commitChanges()
{
    if (m_cPending.isEmpty())
        return;
    suspendPanes();
    // Each word goes into the first block that covers it, the one readWord finds, so the display
    // stays the same once the pending value is gone. The snapshot keeps the old bytes, and the
    // word therefore counts as changed.
    for (auto it = m_cPending.constBegin(); it != m_cPending.constEnd(); ++it)
        for (DataBlock& cBlock : m_cBlocks)
            if (cBlock.covers(it.key())) {
                cBlock.write(it.key(), m_nWordBytes, it.value());
                colourWord(it.key(), ColourKind::Changed);
                m_cChanged.insert(it.key(), it.value());
                break;
            }
    m_cPending.clear();
    resumePanes();
}

void MemoryBox::commitChanges(const QList<DataBlock>& in_cWritten)
{
    // Splits the pending words: those within the written ranges go through commitChanges, the
    // others are set aside.
    const QMap<quint64, quint64> cPending = m_cPending;
    m_cPending.clear();
    QMap<quint64, quint64> cKept;
    for (auto it = cPending.constBegin(); it != cPending.constEnd(); ++it) {
        bool bWritten = false;
        for (const DataBlock& cBlock : in_cWritten)
            bWritten = bWritten || (it.key() >= cBlock.from && it.key() <= cBlock.to);
        (bWritten ? m_cPending : cKept).insert(it.key(), it.value());
    }
    commitChanges();
    // Put back only now, because commitChanges empties the pending map.
    m_cPending = cKept;
}

// Makes the present data the reference for change marks. It does nothing while a refresh waits or
// when both lists are still the same shared one. A later write to a block detaches its list and
// leaves the snapshot as it was.
void MemoryBox::snapshotData()
{
    if (!m_bRefreshPending && !m_cSnapshot.isSharedWith(m_cBlocks))
        m_cSnapshot = m_cBlocks;
}

void MemoryBox::onTextEditFocusOut()
{
    // Moving between the panes of this box is not leaving it; pending edits are reported once the
    // focus has gone elsewhere.
    const QWidget* pFocus = QApplication::focusWidget();
    if ((!pFocus || !isAncestorOf(pFocus)) && !m_cPending.isEmpty())
        emit dataChanged();
}

// Navigation.

void MemoryBox::onTextEditMovePosition(int in_eMoveType)
{
    // The slot is shared by the three panes, and the sender tells whose row to move in; it is null
    // when the slot is called directly.
    auto* pPane = qobject_cast<TextEdit*>(sender());
    switch (in_eMoveType) {
    case MoveToEndOfDocument:
        setAddress(m_nLast);
        break;
    case MoveToStartOfDocument:
        setAddress(m_nFirst);
        break;
    case MoveToEndOfLine:
    case MoveToStartOfLine:
        if (pPane)
            moveToRowEnd(pPane, in_eMoveType == MoveToEndOfLine);
        break;
    case MoveToNextLine:
    case MoveToPreviousLine:
        scrollRow(in_eMoveType == MoveToNextLine);
        break;
    case MoveToNextPage:
    case MoveToPreviousPage:
        scrollPage(in_eMoveType == MoveToNextPage);
        break;
    case CopySelection:
        copyHexSelection();
        break;
    default:
        break;
    }
}

void MemoryBox::moveToRowEnd(TextEdit* in_pPane, bool in_bEnd)
{
    const QTextBlock cBlock = in_pPane->textCursor().block();
    // Column 0 is the leading space, which correctAtRowEnds would take as a move to the previous
    // row, so the start of a row is column 1.
    if (!in_bEnd)
        setCursorTo(in_pPane, cBlock.position() + 1);
    else
        setCursorTo(in_pPane, lastGroupStart(cBlock, groupText(in_pPane)));
}

void MemoryBox::onTextEditMoveByUnit(bool in_bNext)
{
    if (auto* pPane = qobject_cast<TextEdit*>(sender()))
        moveByUnitIn(pPane, in_bNext);
}

void MemoryBox::moveByUnitIn(TextEdit* in_pPane, bool in_bNext)
{
    QTextCursor cCursor = in_pPane->textCursor();
    const QTextBlock cBlock = cCursor.block();
    if (in_pPane == m_pAddressEdit) {
        cCursor.movePosition(in_bNext ? QTextCursor::NextBlock : QTextCursor::PreviousBlock);
        in_pPane->setTextCursor(cCursor);
    } else if (in_pPane == m_pDataEdit && in_bNext) {
        // From the row's last group this lands behind the trailing space, which correctAtRowEnds
        // turns into the next row's first group or a scroll down.
        setCursorTo(in_pPane, groupPosition(in_pPane, groupAt(cCursor, true, false)) + groupChars());
    } else if (in_pPane == m_pDataEdit) {
        // Steps back until the cursor is on a digit, as the stops in between can be spaces.
        while (cCursor.movePosition(QTextCursor::PreviousWord) && cCursor.position() > 0
               && !isHexChar(in_pPane->document()->characterAt(cCursor.position()))) {
        }
        in_pPane->setTextCursor(cCursor);
    } else if (in_bNext) {
        // In the character pane a step goes to the start of the next or previous row. On the
        // page's last or first row it targets the trailing or leading space instead, which makes
        // correctAtRowEnds scroll.
        setCursorTo(in_pPane, cBlock.next().isValid() ? cBlock.next().position() + 1 : cBlock.position() + cBlock.length() - 2);
    } else {
        setCursorTo(in_pPane, cBlock.previous().isValid() ? cBlock.previous().position() + 1 : cBlock.position());
    }
}

// One row down or up; true when the top address changed.
bool MemoryBox::scrollRow(bool in_bDown)
{
    // The step is cut to what is left of the region: 8 addresses above the start, a 16-address
    // step up becomes 8.
    quint64 nStep = addressesPerRow();
    if (!in_bDown)
        nStep = m_nAddress < m_nFirst ? 0 : qMin(nStep, m_nAddress - m_nFirst);
    else if (m_nAddress > m_nLast)
        nStep = 0;
    else if (m_nLast - m_nAddress < nStep)
        nStep = m_nLast - m_nAddress;
    if (!nStep)
        return false;
    const quint64 nTop = topAddress();
    m_nAddress = in_bDown ? m_nAddress + nStep : m_nAddress - nStep;
    // Starts from the top address, which is rounded to a word, and not from the bar's raw value.
    setScrollValue(qint64(nTop - m_nFirst) + (in_bDown ? qint64(nStep) : -qint64(nStep)));
    // The top stays when the bar is at its limit or a short step rounds away. The bar may then
    // emit nothing, so a refresh is requested to put the cursor on the new address.
    if (topAddress() != nTop)
        return true;
    scheduleRefresh(false);
    return false;
}

void MemoryBox::scrollPage(bool in_bDown)
{
    // A page is the number of rows now in the address pane: 20 rows of 16 make 320 addresses. It
    // is then cut to what is left of the region, as in scrollRow.
    qint32 nPage = qint32(m_pAddressEdit->document()->blockCount()) * qint32(addressesPerRow());
    if (!in_bDown)
        nPage = m_nAddress < m_nFirst ? 0 : qMin(nPage, qint32(m_nAddress - m_nFirst));
    else if (m_nAddress > m_nLast)
        nPage = 0;
    else if (qint64(m_nLast - m_nAddress) < nPage)
        nPage = qint32(m_nLast - m_nAddress);
    if (nPage <= 0)
        return;
    const quint64 nTop = topAddress();
    m_nAddress = in_bDown ? m_nAddress + quint64(nPage) : m_nAddress - quint64(nPage);
    setScrollValue(qint64(m_pScrollBar->value()) + (in_bDown ? nPage : -nPage));
    if (topAddress() == nTop)
        scheduleRefresh(false);
}

void MemoryBox::setScrollValue(qint64 in_nValue)
{
    // The bar limits the value and signals only a real change, which schedules the refresh unless
    // the panes are suspended.
    m_pScrollBar->setValue(int(in_nValue));
}

void MemoryBox::wheelEvent(QWheelEvent* in_pEvent)
{
    // Only the sign counts: an event moves one page whatever its size, up for a positive delta and
    // down otherwise.
    scrollPage(in_pEvent->angleDelta().y() <= 0);
    in_pEvent->accept();
}

} // namespace Widgets
} // namespace Morvanth
