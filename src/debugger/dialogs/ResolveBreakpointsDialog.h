#pragma once

#include <QDialog>

#include <string>
#include <vector>

class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace Morvanth::Debugger {

class Breakpoint;

// Modal dialog in which the user chooses which breakpoints of one resource type keep the hardware slots
// of one core, or to clear those slots first. It only collects the choice.
class ResolveBreakpointsDialog : public QDialog
{
    Q_OBJECT

public:
    // in_nResourceType: a Breakpoint::ResourceType.
    ResolveBreakpointsDialog(QWidget* in_pParent, const std::string& in_cCoreName, int in_nResourceType);

    // Lists the breakpoint, checked when it is wanted (Insufficient or Enabled), when it has the dialog's
    // resource type and lies on its core; a source breakpoint with one entry per resolved address.
    void addBreakpoint(Breakpoint* in_pBreakpoint);
    // 2 reset, 1 breakpoints, 0 neither.
    int choice() const;
    // Unchecked entries that hold a slot (Enabled).
    std::vector<Breakpoint*> breakpointsToRemove() const;
    // Checked entries that do not hold a slot.
    std::vector<Breakpoint*> breakpointsToApply() const;

private:
    bool isOnCore(Breakpoint* in_pBreakpoint) const;
    QTreeWidgetItem* addItem(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint, bool in_bCheckable);
    std::vector<Breakpoint*> entries(bool in_bChecked) const;

    std::string m_cCoreName;
    int m_nResourceType;
    QTreeWidget* m_pTree;
    QRadioButton* m_pBreakpoints;
    QRadioButton* m_pReset;
};

} // namespace Morvanth::Debugger
