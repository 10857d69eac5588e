#pragma once

#include "common/DelayEvent.h"
#include "debugger/core/CoreWidget.h"

#include <QPointer>
#include <QStringList>
#include <QVector>

#include <map>
#include <string>

class QKeyEvent;
class QLabel;
class QMenu;
class QTreeWidgetItem;

namespace Morvanth::Debugger {

class Breakpoint;
class BreakpointContainer;
class TreeWidget;

// Every breakpoint and tracepoint of the breakpoint list, of all cores, as a tree: a source breakpoint's
// resolved address breakpoints are its children. Breakpoints are enabled and disabled by their boxes,
// created, edited and deleted, and their disassembly, source line or memory shown. Rows are keyed by the
// breakpoint they show; a row whose breakpoint is gone, or no longer listed, does nothing, also when a new
// breakpoint was made where the old one lay in memory.
class CoreBreakpoints : public CoreWidget
{
    Q_OBJECT

public:
    explicit CoreBreakpoints(CoreServices* in_pServices);
    ~CoreBreakpoints() override;

    QVBoxLayout* createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf) override;
    bool updateData(QObject* in_pSender, bool in_bHighPriority, bool in_bRefresh) override;
    void coreListUpdated(const QStringList& in_cCores) override;

    TreeWidget* tree() const { return m_pTree; }
    QLabel* tipLabel() const { return m_pTipLabel; }
    // The breakpoint a row shows, when it is still listed (or resolved from a listed one); else null.
    Breakpoint* breakpointOf(const QTreeWidgetItem* in_pItem) const;

signals:
    void refresh();

public slots:
    void onChanged(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onDelayEventToggleBreakpoint(const Helper::DelayEvent& in_cEvent);
    void onDeleteAction();
    void onDoubleClicked(QTreeWidgetItem* in_pItem, int in_nColumn);
    void onEditAction();
    void onGotoAddressAction();
    void onGotoMemory();
    void onItemSelectionChanged();
    void onKeyPressed(QKeyEvent* in_pEvent);
    void onLinkActivated(const QString& in_cLink);
    void onNewAddressAction();
    void onNewDataAction();
    void onRefresh();

private:
    void connectChanges(bool in_bConnect);
    void fillTree();
    void populate(const BreakpointContainer& in_cContainer, QTreeWidgetItem* in_pParent);
    void addRow(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint);
    void fillRow(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint);
    void buildMenu();
    void addMemoryAction(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint);
    void deleteRows(const QList<QTreeWidgetItem*>& in_cRows);
    void showLocation(QTreeWidgetItem* in_pItem);
    bool isListed(const Breakpoint* in_pBreakpoint) const;
    std::vector<std::string> coreNames();
    // The hexadecimal digits of each core's code or data addresses (0 where not known).
    std::map<std::string, int> addressDigits(bool in_bProgram);
    QString rowCore(const QTreeWidgetItem* in_pItem) const;

    Helper::DelayEvent m_cToggleDelay;
    QMenu* m_pMenu = nullptr;
    QLabel* m_pTipLabel = nullptr;
    TreeWidget* m_pTree = nullptr;
    // What a row shows of its breakpoint, rows in list order; a child's depth is its parent's plus one.
    struct ShownRow
    {
        const Breakpoint* breakpoint = nullptr;
        // Null once the breakpoint is gone: a new one at its address is another breakpoint.
        QPointer<const Breakpoint> shown;
        int depth = 0;
        QString text;
        std::string core;
        QString kind;
        qint64 icon = 0;
        QString stateText;
        int state = 0;

        bool operator==(const ShownRow& in_cOther) const;
        bool operator!=(const ShownRow& in_cOther) const { return !(*this == in_cOther); }
    };
    static void describe(const BreakpointContainer& in_cContainer, int in_nDepth, QVector<ShownRow>& io_cShown);

    // What the rows showed after the last fill; while valid and unchanged, a refresh leaves the rows alone.
    QVector<ShownRow> m_cShown;
    bool m_bShownValid = false;
};

} // namespace Morvanth::Debugger
