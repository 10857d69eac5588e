/*
 * Lets the user settle which breakpoints of one resource type get the hardware slots of one core.
 * The caller passes candidates to addBreakpoint, which filters them, lists them in a tree and
 * counts the slots they hold already; that count is the budget for the check marks. Changed marks
 * run through onItemChanged, which keeps parents and children in step, and updateSlots, which
 * blocks OK while the budget is exceeded. Afterwards choice tells which way was picked, and the
 * remove and apply lists give the differences between marks and slots held.
 */
#include "debugger/dialogs/ResolveBreakpointsDialog.h"

#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include "ui_resolvebreakpointsdialog.h"

#include <QPointer>
#include <QPushButton>
#include <QTextDocument>

#include <iterator>

namespace Morvanth::Debugger {

namespace {

// Indexed by the resource type, so the order must follow its values. The macro just marks the
// texts for translation; the constructor looks them up with tr().
const char* const g_pResourceNames[] = {QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Program Breakpoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Data Breakpoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Start Tracepoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "End Tracepoint")};

// Column 0 keeps the breakpoint's address as its identity under the user role, and beside it the guarded
// pointer through which the dialog reads it.
const int s_nGuardRole = Qt::UserRole + 1;

// Null once the breakpoint has been destroyed while its row is still listed, so callers that can
// run later have to test it.
Breakpoint* breakpointOf(const QTreeWidgetItem* in_pItem)
{
    return in_pItem->data(0, s_nGuardRole).value<QPointer<Breakpoint>>();
}

// The resolved addresses of a disabled source breakpoint may carry the state of an equal breakpoint; they
// are neither wanted nor hold a slot of their own.
bool underDisabled(const QTreeWidgetItem* in_pItem)
{
    const QTreeWidgetItem* pParent = in_pItem->parent();
    const Breakpoint* pSource = pParent ? breakpointOf(pParent) : nullptr;
    return pSource && pSource->state() == Breakpoint::State::Disabled;
}

// Gives the first mark of a row. An insufficient breakpoint is wanted although it holds no slot,
// which is how the marks can start out above the budget.
bool isWanted(const Breakpoint* in_pBreakpoint)
{
    const int nState = in_pBreakpoint->state();
    return nState == Breakpoint::State::Insufficient || nState == Breakpoint::State::Enabled;
}

// Needs the item as well as the breakpoint, because the parent row decides whether an enabled
// address counts.
bool holdsSlot(const QTreeWidgetItem* in_pItem, const Breakpoint* in_pBreakpoint)
{
    return in_pBreakpoint->state() == Breakpoint::State::Enabled && !underDisabled(in_pItem);
}

Qt::CheckState markOf(bool in_bWanted)
{
    return in_bWanted ? Qt::Checked : Qt::Unchecked;
}

// Checked when every child is, unchecked when none is, partly checked otherwise.
Qt::CheckState markOfChildren(int in_nChecked, int in_nChildren)
{
    // The test for zero comes first, so 0 of 0 gives unchecked; 1 of 3 gives partly checked and 3
    // of 3 checked.
    return in_nChecked == 0 ? Qt::Unchecked : in_nChecked == in_nChildren ? Qt::Checked : Qt::PartiallyChecked;
}

// A partly checked item counts as not checked.
bool isChecked(const QTreeWidgetItem* in_pItem)
{
    return in_pItem->checkState(0) == Qt::Checked;
}

// The entries that stand for one breakpoint each: a top-level item, or the children of one with several.
template <typename F>
void forEachEntry(const QTreeWidget* in_pTree, F in_fVisit)
{
    for (int i = 0; i < in_pTree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* pItem = in_pTree->topLevelItem(i);
        // A source breakpoint with a single address is visited as its top-level item, never as its
        // child, which has no mark.
        if (pItem->childCount() < 2)
            in_fVisit(pItem);
        for (int j = 0; pItem->childCount() >= 2 && j < pItem->childCount(); ++j)
            in_fVisit(pItem->child(j));
    }
}

} // namespace

ResolveBreakpointsDialog::ResolveBreakpointsDialog(QWidget* in_pParent, const std::string& in_cCoreName,
                                                   int in_nResourceType)
    : QDialog(in_pParent), m_pForm(new Ui::ResolveBreakpointsDialog), m_cCoreName(in_cCoreName),
      m_nResourceType(in_nResourceType), m_nSlotsHeld(0)
{
    m_pForm->setupUi(this);
    // A type outside the table leaves the name empty rather than reading past its end.
    const bool bKnown = in_nResourceType >= 0 && in_nResourceType < int(std::size(g_pResourceNames));
    const QString cName = bKnown ? tr(g_pResourceNames[in_nResourceType]) : QString();
    setWindowTitle(tr("%1: Resolve %2 Conflict(s)").arg(QString::fromStdString(in_cCoreName), cName));
    m_pForm->label_reason->setTextFormat(Qt::PlainText);
    m_pForm->label_reason->setText(tr("No hardware slots are available. Please review which %1s to apply.").arg(cName));
    m_pForm->radioButton_breakpoints->setChecked(true);
    QTreeWidget* pTree = m_pForm->treeWidget_breakpoints;
    pTree->setColumnWidth(0, 450);
    pTree->setColumnWidth(1, 80);
    pTree->setColumnWidth(2, 80);
    connect(m_pForm->radioButton_breakpoints, &QRadioButton::clicked, this,
            &ResolveBreakpointsDialog::onRadioBreakpointsClicked);
    connect(m_pForm->radioButton_reset, &QRadioButton::clicked, this, &ResolveBreakpointsDialog::onRadioResetClicked);
    watchMarks(true);
    updateSlots();
}

ResolveBreakpointsDialog::~ResolveBreakpointsDialog()
{
    delete m_pForm;
}

// Ignores breakpoints of another resource type or core. Marks are not watched while the rows are
// built, since each setData or setCheckState would otherwise run onItemChanged on a half-filled
// tree.
void ResolveBreakpointsDialog::addBreakpoint(Breakpoint* in_pBreakpoint)
{
    if (in_pBreakpoint->resourceType() != m_nResourceType || !isOnCore(in_pBreakpoint))
        return;
    watchMarks(false);
    QTreeWidgetItem* pItem = addItem(nullptr, in_pBreakpoint);
    // A source breakpoint holds no slot itself, a source tracepoint neither: its addresses do.
    const bool bSource = in_pBreakpoint->kind() == Breakpoint::Kind::Source;
    // Counts breakpoints that occupy a slot themselves; for a source breakpoint addSourceItems
    // adds its enabled addresses instead.
    if (!bSource && in_pBreakpoint->state() == Breakpoint::State::Enabled)
        ++m_nSlotsHeld;
    if (bSource)
        addSourceItems(pItem, in_pBreakpoint);
    else
        pItem->setCheckState(0, markOf(isWanted(in_pBreakpoint)));
    m_pForm->treeWidget_breakpoints->sortItems(0, Qt::AscendingOrder);
    watchMarks(true);
    updateSlots();
}

// 2 stands for reset, 1 for applying the marked breakpoints, 0 for neither button checked.
int ResolveBreakpointsDialog::choice() const
{
    return m_pForm->radioButton_reset->isChecked() ? 2 : m_pForm->radioButton_breakpoints->isChecked() ? 1 : 0;
}

// Unchecked entries that hold a slot now, which are the ones whose slots get freed.
std::vector<Breakpoint*> ResolveBreakpointsDialog::breakpointsToRemove() const
{
    return entries(false);
}

// Checked entries that hold no slot yet; those that already hold one are left out.
std::vector<Breakpoint*> ResolveBreakpointsDialog::breakpointsToApply() const
{
    return entries(true);
}

void ResolveBreakpointsDialog::onItemChanged(QTreeWidgetItem* in_pItem, int in_eColumn)
{
    if (in_eColumn != 0)
        return;
    // The marks set below emit itemChanged as well; with the signal still connected, a parent's
    // update would call back into this slot for each child.
    watchMarks(false);
    if (QTreeWidgetItem* pParent = in_pItem->parent()) {
        int nChecked = 0;
        // A change in a child recomputes the parent's mark from all siblings, while a change in a
        // parent with several children is copied down to them.
        for (int i = 0; i < pParent->childCount(); ++i)
            nChecked += isChecked(pParent->child(i));
        pParent->setCheckState(0, markOfChildren(nChecked, pParent->childCount()));
    } else if (in_pItem->childCount() > 1) {
        for (int i = 0; i < in_pItem->childCount(); ++i)
            in_pItem->child(i)->setCheckState(0, markOf(isChecked(in_pItem)));
    }
    watchMarks(true);
    updateSlots();
}

void ResolveBreakpointsDialog::onRadioBreakpointsClicked(bool in_bEnabled)
{
    if (in_bEnabled)
        updateSlots();
}

void ResolveBreakpointsDialog::onRadioResetClicked(bool in_bEnabled)
{
    if (in_bEnabled)
        updateSlots();
}

// A source breakpoint is on the core as soon as one of its addresses is, found by recursion.
// Without resolved addresses the answer is false, so addBreakpoint leaves it out.
bool ResolveBreakpointsDialog::isOnCore(Breakpoint* in_pBreakpoint) const
{
    if (auto pAddress = qobject_cast<AddressBreakpoint*>(in_pBreakpoint))
        return pAddress->coreName() == m_cCoreName;
    if (auto pData = qobject_cast<DataBreakpoint*>(in_pBreakpoint))
        return pData->coreName() == m_cCoreName;
    auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint);
    for (int i = 0; pSource && i < pSource->size(); ++i) {
        if (isOnCore(pSource->at(i)))
            return true;
    }
    return false;
}

// Without a parent item the row goes to the top level. The tree owns the rows, but not the
// breakpoints they refer to.
QTreeWidgetItem* ResolveBreakpointsDialog::addItem(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint)
{
    const QStringList cColumns{in_pBreakpoint->toString(), QString(), in_pBreakpoint->kindName()};
    auto pItem = in_pParent ? new QTreeWidgetItem(in_pParent, cColumns)
                            : new QTreeWidgetItem(m_pForm->treeWidget_breakpoints, cColumns);
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<void*>(in_pBreakpoint));
    pItem->setData(0, s_nGuardRole, QVariant::fromValue(QPointer<Breakpoint>(in_pBreakpoint)));
    // Source lines come from files: shown as they stand.
    pItem->setToolTip(0, Qt::convertFromPlainText(in_pBreakpoint->displayText(), Qt::WhiteSpacePre));
    QFont cFont(QStringLiteral("Monospace"));
    cFont.setStyleHint(QFont::TypeWriter);
    pItem->setFont(0, cFont);
    pItem->setTextAlignment(0, Qt::AlignLeft | Qt::AlignVCenter);
    pItem->setTextAlignment(1, Qt::AlignCenter);
    pItem->setTextAlignment(2, Qt::AlignCenter);
    return pItem;
}

// One child per resolved address; with a single one the top item stands for it and the child shows no mark.
void ResolveBreakpointsDialog::addSourceItems(QTreeWidgetItem* in_pItem, Breakpoint* in_pBreakpoint)
{
    auto pSource = static_cast<SourceBreakpoint*>(in_pBreakpoint);
    int nWanted = 0;
    for (int i = 0; i < pSource->size(); ++i) {
        Breakpoint* pChild = pSource->at(i);
        QTreeWidgetItem* pChildItem = addItem(in_pItem, pChild);
        // The child must already be attached to its parent here, because holdsSlot looks at the
        // parent's breakpoint to leave out addresses of a disabled source.
        m_nSlotsHeld += holdsSlot(pChildItem, pChild);
        const bool bWanted = isWanted(pChild) && !underDisabled(pChildItem);
        nWanted += bWanted;
        if (pSource->size() > 1)
            pChildItem->setCheckState(0, markOf(bWanted));
    }
    in_pItem->setCheckState(0, markOfChildren(nWanted, pSource->size()));
    in_pItem->setExpanded(pSource->size() > 1);
}

// Turning it on twice is harmless: the unique connection keeps onItemChanged from running twice
// per change.
void ResolveBreakpointsDialog::watchMarks(bool in_bWatch)
{
    if (in_bWatch)
        connect(m_pForm->treeWidget_breakpoints, &QTreeWidget::itemChanged, this,
                &ResolveBreakpointsDialog::onItemChanged, Qt::UniqueConnection);
    else
        disconnect(m_pForm->treeWidget_breakpoints, &QTreeWidget::itemChanged, this,
                   &ResolveBreakpointsDialog::onItemChanged);
}

void ResolveBreakpointsDialog::updateSlots()
{
    int nChecked = 0;
    forEachEntry(m_pForm->treeWidget_breakpoints,
                 [&nChecked](const QTreeWidgetItem* in_pItem) { nChecked += isChecked(in_pItem); });
    // The slots held when the breakpoints were added serve as the budget. With 4 held and 5
    // entries checked the label shows -1 and OK is disabled until one mark is cleared.
    const int nFree = m_nSlotsHeld - nChecked;
    m_pForm->label_slots_free->setText(QString::number(nFree));
    const bool bBreakpoints = m_pForm->radioButton_breakpoints->isChecked();
    const bool bReset = m_pForm->radioButton_reset->isChecked();
    // Reset does not depend on the marks, so it enables OK even with a negative count. With
    // neither button checked OK stays as it was.
    if (bBreakpoints || bReset)
        m_pForm->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(bReset || nFree >= 0);
}

// Compares the marks with the slots held. Checked without a slot goes to the apply list, unchecked
// with a slot to the remove list, and entries where both agree to neither. A source breakpoint
// with one address is returned itself; with several, its addresses are returned one by one.
std::vector<Breakpoint*> ResolveBreakpointsDialog::entries(bool in_bApply) const
{
    std::vector<Breakpoint*> cEntries;
    forEachEntry(m_pForm->treeWidget_breakpoints, [&cEntries, in_bApply](const QTreeWidgetItem* in_pItem) {
        Breakpoint* pBreakpoint = breakpointOf(in_pItem);
        // The breakpoint may have been destroyed since its row was added.
        if (!pBreakpoint)
            return;
        const bool bHolds = holdsSlot(in_pItem, pBreakpoint);
        if (isChecked(in_pItem) == in_bApply && bHolds != in_bApply)
            cEntries.push_back(pBreakpoint);
    });
    return cEntries;
}

} // namespace Morvanth::Debugger
