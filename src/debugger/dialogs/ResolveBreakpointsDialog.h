#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QTreeWidgetItem;

namespace Morvanth::Debugger {

class Breakpoint;

namespace Ui {
class ResolveBreakpointsDialog;
}

// Modal dialog in which the user chooses which breakpoints of one resource type keep the hardware slots
// of one core, or to clear those slots first. It only collects the choice. Breakpoints deleted while it
// runs are left out of both result lists.
class ResolveBreakpointsDialog : public QDialog
{
    Q_OBJECT

public:
    // in_nResourceType: a Breakpoint::ResourceType.
    ResolveBreakpointsDialog(QWidget* in_pParent, const std::string& in_cCoreName, int in_nResourceType);
    ~ResolveBreakpointsDialog() override;

    // Lists the breakpoint, checked when it is wanted (Insufficient or Enabled), when it has the dialog's
    // resource type and lies on its core; a source breakpoint with one entry per resolved address. The
    // Enabled ones count as the slots held; the addresses of a Disabled source breakpoint count as neither.
    void addBreakpoint(Breakpoint* in_pBreakpoint);
    // 2 reset, 1 breakpoints, 0 neither.
    int choice() const;
    // Unchecked entries that hold a slot (Enabled).
    std::vector<Breakpoint*> breakpointsToRemove() const;
    // Checked entries that do not hold a slot.
    std::vector<Breakpoint*> breakpointsToApply() const;

public slots:
    void onItemChanged(QTreeWidgetItem* in_pItem, int in_eColumn);
    void onRadioBreakpointsClicked(bool in_bEnabled);
    void onRadioResetClicked(bool in_bEnabled);

private:
    bool isOnCore(Breakpoint* in_pBreakpoint) const;
    QTreeWidgetItem* addItem(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint);
    void addSourceItems(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint);
    void watchMarks(bool in_bWatch);
    // Shows the slots held less the checked entries; OK needs no more under "Breakpoints".
    void updateSlots();
    std::vector<Breakpoint*> entries(bool in_bApply) const;

    Ui::ResolveBreakpointsDialog* m_pForm;
    std::string m_cCoreName;
    int m_nResourceType;
    int m_nSlotsHeld;
};

} // namespace Morvanth::Debugger
