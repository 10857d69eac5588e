#pragma once

#include <QVector>

#include "debugger/core/CoreTable.h"

class QAction;
class QMenu;
class QTableWidgetItem;

namespace Morvanth::Debugger {

// The frames of the shown core's call stack, innermost first, with the current frame marked. A frame
// opens in a source editor, a disassembler or the memory view; "double-click for more" unwinds deeper.
// The stack is read only while the view is visible.
class CoreCallstack : public CoreTable
{
    Q_OBJECT

public:
    explicit CoreCallstack(CoreServices* in_pServices);

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void setCoreName(const QString& in_cCore) override;
    void currentCoreStateChanged(int in_nState) override;

    void unwindStack();
    void createMenu();
    void refreshIfVisible();
    void markCurrentFrame(int in_nRow);

    uint32_t depth() const { return m_nDepth; }

public slots:
    void onCopy();
    void onGotoDisassembler();
    void onGotoMemory();
    void onGotoSourceFile();
    void onItemDoubleClicked(QTableWidgetItem* in_pItem);
    void onItemSelectionChanged();
    void onShowCallSiteLocation();
    void onVisibilityChanged(bool in_bVisible);

private:
    // The frame row and its frame index; -1 for a note row or no current row.
    int currentFrameRow(uint64_t& out_nValue, int& out_nFrame) const;
    QString frameText(const std::string& in_cCore, CORE_DEBUG* in_pApi, void* in_pHandle, const void* in_pAddress,
                      uint32_t in_nFrame, int in_nDigits, uint64_t& out_nValue, bool& out_bSymbolic);
    void addNote(const QString& in_cText);
    static QFont noteFont();
    // A frame's row as unwinding fills it.
    struct FrameRow
    {
        QString text;
        qulonglong value = 0;
        int frame = 0;
        bool symbolic = false;
    };
    bool showsRows(const QVector<FrameRow>& in_cRows, bool in_bMore) const;
    void fillRows(const QVector<FrameRow>& in_cRows, bool in_bMore);
    void sizeKeptColumn(int in_nNote);
    static bool isStale(CORE_DEBUG* in_pApi, void* in_pHandle, const CallStack& in_cStack);
    bool isShownToUser() const;
    void gotoFrame(bool in_bSource);
    void report(CORE_DEBUG* in_pApi, const char* in_pContext);

    QMenu* m_pMenu = nullptr;
    uint32_t m_nDepth = 10;
    bool m_bVisible = false;
    bool m_bRefreshPending = true;
    QAction* m_pCallSiteAction = nullptr;
};

} // namespace Morvanth::Debugger
