#pragma once

#include "coreplugin/IEditor.h"
#include "vrn/debugger/CoreLocation.h"
#include "vrn/editors/disassembler/DisassemblerLines.h"

#include <QIcon>
#include <QPointer>

#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QMenu;
class QScrollBar;

namespace TextEditor {
class DisplaySettings;
class TextDocument;
class TextMark;
} // namespace TextEditor

namespace Morvanth::Debugger {
class Breakpoint;
class CoreServices;
} // namespace Morvanth::Debugger

namespace Morvanth::Vrn::Debugger {
class DebugManager;
}

namespace Morvanth::Vrn::Editors {

class DisassemblerWidget;

// An editor that shows a window of the disassembled code of one core, moving the window when the user
// scrolls or moves the cursor past one of its ends, with the location and breakpoint marks.
class DisassemblerView : public Core::IEditor
{
    Q_OBJECT

public:
    static constexpr char id[] = "Zelk.Disassembler.Id";
    static constexpr char mimeType[] = "text/x-zelk-disasm";

    // The breakpoint may go from its list at any time: only its address and kinds, read when it was marked,
    // are used afterwards. The guard is null once the marked breakpoint is gone, also when a new breakpoint
    // was made where it lay in memory.
    struct BreakpointMark
    {
        TextEditor::TextMark* mark = nullptr;
        QIcon icon;
        QPointer<Morvanth::Debugger::Breakpoint> breakpoint;
        quint64 address = 0;
        int kind = 0;
        int resourceType = 0;
    };

    DisassemblerView();
    ~DisassemblerView() override;

    Core::IDocument* document() const override;
    void gotoLine(int in_nLine, int in_nColumn = 0, bool in_bCenterLine = true) override;
    int currentLine() const override;
    QWidget* toolBar() override;
    // Keeps the widget and watches its text's viewport for the double click of a message.
    void setWidget(QWidget* in_pWidget) override;
    bool eventFilter(QObject* in_pWatched, QEvent* in_pEvent) override;

    // Binds the view to the manager and core once, right after it was made.
    void setup(Vrn::Debugger::DebugManager* in_pManager, const std::string& in_cCore);
    // Adopts a stop location (a frame other than -1) and shows its address; a plain address only moves there.
    void setLocation(const Vrn::Debugger::CoreLocation& in_cLocation, bool in_bResetFirst);
    void refreshContent();
    void resetLines();
    void reloadAtCursor();
    // The disabled editor shows the text instead of code.
    void showMessage(const QString& in_cText);
    void addBreakpointMark(Morvanth::Debugger::Breakpoint* in_pBreakpoint, const QIcon& in_cIcon);
    void clearBreakpointMarks();
    void clearLocationMark();
    void updateTitle();
    // The commands of the cursor's line as they stand: nothing is fetched, flushed or selected.
    void updateActions();

    // The cursor or scroll position reached the line (from 1): moves the window when it is near an end.
    bool ensureLine(int in_nLine);
    // Keeps the lines next to the address and fetches the next window past it; false changes nothing.
    bool extendWindow(quint64 in_nAddress, bool in_bBackward, int in_nRows);
    int rowCount() const;

    const std::string& coreName() const { return m_cCoreName; }
    const DisassemblerLines& lines() const { return m_cDisassemblerLines; }
    const std::vector<BreakpointMark>& breakpointMarks() const { return m_cBreakpointMarks; }
    const Vrn::Debugger::CoreLocation& location() const { return m_cLocation; }
    TextEditor::TextMark* locationMark() const { return m_pLocationMark; }
    DisassemblerWidget* textWidget() const { return m_pTextWidget; }
    QScrollBar* scrollBar() const { return m_pScrollBar; }
    QComboBox* mappedRegions() const { return m_pMappedRegions; }
    QComboBox* instructionSets() const { return m_pInstructionSets; }
    QCheckBox* mixedMode() const { return m_pMixedMode; }
    QMenu* contextMenu() const;

    // The last run of 3 or more characters of 0-9, a-f and x that has one before it: decimal when that
    // reads as a number other than 0, else hexadecimal; 0 for none.
    static quint64 operandAddress(const QString& in_cText);
    // A mapped region as item data: the low 32 bits of its start over its last address.
    static quint64 regionData(quint64 in_nStart, quint32 in_nSize);
    // Disables the host's text features that make no sense for disassembly (on), or enables them again.
    static void blockTextEditorActions(bool in_bOn);

public slots:
    void onBreakData();
    void onCopy();
    void onCurrentEditorChanged(Core::IEditor* in_pEditor);
    void onCursorPositionChanged();
    void onGoTo();
    void onMappedIndexChanged(int in_nIndex);
    void onRunTo();
    void onScrollMoved(int in_nValue);
    void onSetPC();
    void onShowLocation();
    void onShowSource();
    void onSliderPressed();
    void onSliderReleased();
    void onSliderValueChanged(int in_nValue);
    void onCoreState(QString in_cName, int in_nState);
    void onDeviceDisconnected();
    void onMixedModeChanged(int in_nItem);
    void onSelectInstructionSet(int in_nItem);
    void onTriggerScroll();
    void onDisplaySettingsChanged(const TextEditor::DisplaySettings& in_cSettings);
    void onShowContextMenu(const QPoint& in_cWidgetPos);
    void onSymbolsChanged(QString in_cCoreName, bool in_bShowSymbols);
    void onEditorAboutToClose(Core::IEditor* in_pEditor);
    void onFocusIn();
    void onFocusInDelayed();

private:
    void createContextMenu();
    Morvanth::Debugger::CoreServices* services() const;
    bool isCurrent() const;
    bool coreAttached() const;
    void createWidgets();
    void connectEditorSignals(bool in_bOn);
    void fillRegions();
    // The text of the cache's lines.
    QString shownText();
    bool updateInstructionSets();
    void updateAutoLabel(int in_nSet);
    void refetchAtLocation();
    void selectMapping(quint64 in_nAddress);
    void updateActions(int in_nLine);
    void fetchWindow(quint64 in_nAddress);
    // A failure shows the library's text in place of the lines unless in_bKeepShown (the engine's log says it
    // either way).
    bool fetchDisassembler(DisassemblerLines& io_cLines, quint64 in_nAddress, bool in_bBackward, uint in_nCount,
                           bool in_bKeepShown = false);
    void placeLocationMark(quint64 in_nAddress, const QIcon& in_cIcon, bool in_bScroll);
    void selectWordsAtCursor(bool in_bAll);
    QIcon locationIcon() const;
    void showAddress(quint64 in_nAddress, int in_nOffset, int in_nRow);
    TextEditor::TextMark* addMark(int in_nLine, const QIcon& in_cIcon, bool in_bHigh, const QString& in_cToolTip);
    void removeMark(TextEditor::TextMark*& io_pMark);
    int scrollValue() const;
    void setScrollValue(int in_nValue);
    // The address of the cursor's line; false for a line without one.
    bool cursorAddress(quint64* out_pAddress) const;
    // The address the commands act on: that of the row the context menu was opened on while it is open,
    // else that of the cursor's line.
    bool commandAddress(quint64* out_pAddress) const;
    void onContextMenuHidden();

    std::vector<BreakpointMark> m_cBreakpointMarks;
    std::string m_cCoreName;
    Vrn::Debugger::CoreLocation m_cLocation;
    TextEditor::TextMark* m_pLocationMark = nullptr;
    DisassemblerLines m_cDisassemblerLines;
    // The lines and address cut the text was last built from.
    DisassemblerLines m_cShownLines;
    QString m_cShownText;
    int m_nShownCut = -1;
    Vrn::Debugger::DebugManager* m_pDebugManager = nullptr;
    TextEditor::TextDocument* m_pDocument;
    QPointer<QWidget> m_pContainer;
    QWidget* m_pToolBar = nullptr;
    DisassemblerWidget* m_pTextWidget = nullptr;
    QScrollBar* m_pScrollBar = nullptr;
    QComboBox* m_pMappedRegions = nullptr;
    QCheckBox* m_pMixedMode = nullptr;
    QComboBox* m_pInstructionSets = nullptr;
    QPointer<QMenu> m_pContextMenu;
    // The first address from the row the context menu was opened on, kept until its command ran.
    bool m_bMenuRow = false;
    quint64 m_nMenuAddress = 0;
    int m_nCurrentLine = -1;
    int m_nScrollBase = -1;
    bool m_bSliderPressed = false;
    bool m_bMixedMode = true;
    bool m_bConnected = false;
    bool m_bResetting = false;
};

} // namespace Morvanth::Vrn::Editors
