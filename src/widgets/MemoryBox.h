#pragma once

#include "common/DelayEvent.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMap>
#include <QMetaObject>
#include <QPair>
#include <QSize>
#include <QString>
#include <QTextCursor>
#include <QTextFormat>
#include <QVector>
#include <QWidget>

class QScrollBar;
class QTextCharFormat;
class QTextCursor;

namespace Morvanth {
namespace Widgets {

class TextEdit;

// The hex and ASCII memory editor: an address column, a pane of hexadecimal words and an optional ASCII
// column over one region of a core's memory. It asks its owner for data with blockRequest, keeps the
// blocks it is given, and hands the user's edits back as blocks (changedBlocks, commitChanges).
class MemoryBox : public QWidget
{
    Q_OBJECT

public:
    // A range of memory as the owner read it. Owns its bytes; a copy gets 4 zero bytes behind them.
    struct DataBlock
    {
        DataBlock();
        DataBlock(const DataBlock& in_cOther);
        DataBlock& operator=(const DataBlock& in_cOther);
        virtual ~DataBlock();

        bool covers(quint64 in_nAddress) const;
        // Where the bytes of an address start in data: (address - from) times the bytes per address.
        quint64 offsetOf(quint64 in_nAddress) const;
        // Up to in_nBytes bytes at an address, the first the least significant; none past the buffer.
        quint64 read(quint64 in_nAddress, quint64 in_nBytes) const;
        void write(quint64 in_nAddress, quint64 in_nBytes, quint64 in_nValue);

        quint64 from = 0;
        quint64 to = 0;
        quint64 length = 0;
        bool error = false;
        char* data = nullptr;

    private:
        quint64 bufferSize() const;
        void copyFrom(const DataBlock& in_cOther);
    };

    explicit MemoryBox(QWidget* in_pParent);
    ~MemoryBox() override;

    void setRegion(quint64 in_nFirst, quint64 in_nLast, uchar in_nAddressBytes, uchar in_nWordBytes,
                   uchar in_nUnitBytes);
    void setWidth(uchar in_nWidth, bool in_bWordOrder);
    void setAsciiVisible(bool in_bVisible);
    virtual void setReadOnly(bool in_bReadOnly);
    void setAddress(quint64 in_nAddress);
    quint64 address() const;
    bool setBlock(const DataBlock& in_cBlock);
    void refresh(bool in_bReload);
    void refreshNow();
    bool refreshPending() const { return m_bRefreshPending; }
    void setUnavailableText(const QString& in_cText);
    void showUnavailable();
    void snapshotData();
    bool changedBlocks(QList<DataBlock>& out_cBlocks) const;
    bool hasPendingChanges() const;
    void commitChanges();
    // Commits only the pending edits inside the blocks (written ones); the others stay pending.
    void commitChanges(const QList<DataBlock>& in_cWritten);

signals:
    void addressChanged();
    void blockRequest(qulonglong in_nFrom, qulonglong in_nTo);
    void dataChanged();

public slots:
    void onAddressSelectionChanged();
    void onAsciiKeyChanged(int in_nKey, int in_nModifiers, int in_nPosition);
    void onAsciiPositionChanged();
    void onAsciiSelectionChanged();
    void onDataKeyChanged(int in_nKey, int in_nModifiers, int in_nPosition);
    void onDataMouseReleased();
    void onDataPositionChanged();
    void onDataSelectionChanged();
    void onDelayEventRefresh(const Morvanth::Helper::DelayEvent& in_cEvent);
    void onScrollAddressChanged(int in_nValue);
    void onTextEditFocusOut();
    void onTextEditMovePosition(int in_eMoveType);
    void onTextEditMoveByUnit(bool in_bNext);

protected:
    void wheelEvent(QWheelEvent* in_pEvent) override;
    void resizeEvent(QResizeEvent* in_pEvent) override;

private:
    // A word as drawn: from the pending edits or the cache.
    struct Word
    {
        bool found = false;
        quint64 value = 0;
        bool changed = false;
        bool error = false;
    };
    // One page as composed before it is shown.
    struct Page
    {
        QString addresses;
        QString data;
        QString ascii;
        bool missing = false;
        quint64 missingFrom = 0;
        quint64 missingTo = 0;
        bool error = false;
        QVector<quint64> changed;
    };
    // A page as written into the panes, with what its colours came from.
    struct Written
    {
        Page page;
        QList<quint64> pending;
        bool readOnly = false;
        QColor dataColour;
        QColor asciiColour;
    };
    // A place in the text of the page: row and group of a pane.
    struct Group
    {
        int row = -1;
        int group = -1;
    };
    // What a refresh leaves in one pane.
    struct PaneState
    {
        int anchor = 0;
        int position = 0;
        int movementX = 0;
        QList<QPair<QTextCursor, QTextFormat>> selections;
        int horizontal = 0;
        int vertical = 0;
        QSize viewport;
        QFont font;
        QTextCharFormat format;
        int cursorWidth = 0;
        int revision = 0;
        int undoSteps = 0;
        int redoSteps = 0;
        bool focus = false;
        bool operator==(const PaneState& in_cOther) const;
    };
    // What a refresh leaves in the panes and the box; equal states before the same page make equal refreshes.
    struct Settled
    {
        QVector<PaneState> panes;
        quint64 address = 0;
        int scrollValue = 0;
        int scrollMaximum = 0;
        int groupsPerRow = 0;
        int addressSelStart = -1;
        int addressSelEnd = -1;
        bool operator==(const Settled& in_cOther) const;
    };
    enum class ColourKind { Normal, Changed, Pending };
    // The blocks of the cache and of the snapshot that meet the page being composed, by their places in
    // the lists, in list order: the page's words are looked up among these alone.
    struct PageBlocks
    {
        bool active = false;
        quint64 from = 0;
        quint64 to = 0;
        QVector<int> blocks;
        QVector<int> snapshot;
    };

    // Derived sizes.
    quint64 addressesPerWord() const;
    quint64 groupsPerWord() const;
    quint64 wordsPerRow() const;
    quint64 addressesPerRow() const;
    quint64 regionAddresses() const;
    quint64 topAddress() const;
    int groupChars() const;
    int charWidth(const QWidget* in_pWidget) const;

    // Refresh and drawing.
    void scheduleRefresh(bool in_bReload);
    void suspendPanes();
    void resumePanes();
    void drawBlocks();
    int layoutPanes();
    void setScrollRange(int in_nRows);
    Page composePage(int in_nRows);
    void composeWord(Page& io_cPage, quint64 in_nAddress, QString& io_cData, QString& io_cAscii);
    void showPage(const Page& in_cPage);
    bool showsPage(const Page& in_cPage) const;
    void rewindPanes();
    void putPaneText(TextEdit* in_pPane, const QString& in_cText);
    void keepAddressOnPage(int in_nRows);
    void placeCursorOnAddress();
    void settlePanes();
    Settled settledState() const;
    Word readWord(quint64 in_nAddress);
    void indexPageBlocks(quint64 in_nFrom, quint64 in_nTo);
    const DataBlock* firstCovering(const QList<DataBlock>& in_cList, const QVector<int>& in_cPageIndex,
                                   quint64 in_nAddress) const;
    QString hexText(quint64 in_nValue, bool in_bError) const;
    QString asciiText(quint64 in_nValue, bool in_bError) const;

    // Geometry of the panes' texts.
    Group groupAt(const QTextCursor& in_cCursor, bool in_bHex, bool in_bSelectionEnd) const;
    Group groupAtPosition(TextEdit* in_pPane, int in_nPosition) const;
    quint64 wordAddress(const Group& in_cGroup) const;
    quint64 byteOffset(const Group& in_cGroup) const;
    int groupPosition(TextEdit* in_pPane, const Group& in_cGroup) const;
    int wordPosition(TextEdit* in_pPane, quint64 in_nAddress) const;
    // Characters of one group's text, and of a word's groups with the spaces between them.
    int groupText(TextEdit* in_pPane) const;
    int wordChars(TextEdit* in_pPane) const;

    // Cursors, selections and backgrounds.
    void followCursor(TextEdit* in_pPane);
    void followSelection(TextEdit* in_pPane, TextEdit* in_pOther);
    void selectAddressRows(const QTextCursor& in_cCursor);
    void selectRows(TextEdit* in_pPane, int in_nFirstRow, int in_nLastRow, bool in_bBackwards);
    void correctCursor(TextEdit* in_pPane);
    bool correctAtRowEnds(TextEdit* in_pPane, QTextCursor& io_cCursor);
    void setCursorTo(TextEdit* in_pPane, int in_nPosition);
    void placeOtherCursor(TextEdit* in_pOther, const Group& in_cGroup);
    void selectOtherGroups(TextEdit* in_pPane, TextEdit* in_pOther);
    void drawBackgrounds();
    void drawBackground(TextEdit* in_pPane);

    // Editing.
    void editWord(TextEdit* in_pPane, int in_nPosition, const std::function<bool(const QString&, quint64&)>& in_cValue);
    void replaceWordText(TextEdit* in_pPane, quint64 in_nAddress, const QString& in_cText);
    void colourWord(quint64 in_nAddress, ColourKind in_eKind);
    void colourWords(const QList<quint64>& in_cAddresses, ColourKind in_eKind);
    QTextCharFormat colourFormat(TextEdit* in_pPane, ColourKind in_eKind) const;
    void copyHexSelection();

    // Navigation.
    void moveToRowEnd(TextEdit* in_pPane, bool in_bEnd);
    void moveByUnitIn(TextEdit* in_pPane, bool in_bNext);
    bool scrollRow(bool in_bDown);
    bool scrollRowAtEnd(bool in_bDown, quint64 in_nFrom);
    void scrollPage(bool in_bDown);
    void setScrollValue(qint64 in_nValue);

    TextEdit* m_pAddressEdit = nullptr;
    TextEdit* m_pDataEdit = nullptr;
    TextEdit* m_pAsciiEdit = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    QList<DataBlock> m_cBlocks;
    QList<DataBlock> m_cSnapshot;
    PageBlocks m_cPageBlocks;
    QMap<quint64, quint64> m_cPending;
    QMap<quint64, quint64> m_cChanged;
    quint64 m_nFirst = 0;
    quint64 m_nLast = 0;
    quint64 m_nRegionBytes = 0;
    QString m_cUnavailableText;
    quint64 m_nAddress = ~quint64(0);
    quint64 m_nAddressBytes = 4;
    quint64 m_nWordBytes = 1;
    quint64 m_nUnitBytes = 4;
    quint64 m_nWidth = 1;
    Helper::DelayEvent m_cRefreshEvent;
    int m_nGroupsPerRow = 0;
    int m_nAddressSelStart = -1;
    int m_nAddressSelEnd = -1;
    bool m_bAsciiVisible = true;
    bool m_bReadOnly = false;
    bool m_bWordOrder = false;
    bool m_bRefreshPending = false;
    bool m_bReload = false;
    int m_nSuspended = 0;
    QList<QMetaObject::Connection> m_cPaneConnections;
    // What the panes were last written with; it holds while their texts and formats stay untouched.
    Written m_cWritten;
    bool m_bPageIntact = false;
    // The state the last refresh left, when no pane had the focus and no refresh followed; a refresh of the
    // same page from that very state would redo the same and is skipped.
    Settled m_cSettled;
    bool m_bSettled = false;
    bool m_bSettledFollowed = false;
    bool m_bPanesKept = false;
    int m_nFollowed = 0;
};

} // namespace Widgets
} // namespace Morvanth
