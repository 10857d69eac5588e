#include "debugger/dialogs/ResolveBreakpointsDialog.h"

#include "debugger/engine/AddressBreakpoint.h"
#include "debugger/engine/DataBreakpoint.h"
#include "debugger/engine/SourceBreakpoint.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

#include <iterator>

namespace Morvanth::Debugger {

namespace {

const char* const g_pResourceNames[] = {QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Program Breakpoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Data Breakpoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "Start Tracepoint"),
                                        QT_TRANSLATE_NOOP("Morvanth::Debugger::ResolveBreakpointsDialog",
                                                          "End Tracepoint")};

Breakpoint* breakpointOf(const QTreeWidgetItem* in_pItem)
{
    return static_cast<Breakpoint*>(in_pItem->data(0, Qt::UserRole).value<void*>());
}

} // namespace

ResolveBreakpointsDialog::ResolveBreakpointsDialog(QWidget* in_pParent, const std::string& in_cCoreName,
                                                   int in_nResourceType)
    : QDialog(in_pParent), m_cCoreName(in_cCoreName), m_nResourceType(in_nResourceType),
      m_pTree(new QTreeWidget(this)), m_pBreakpoints(new QRadioButton(tr("&Breakpoints"), this)),
      m_pReset(new QRadioButton(tr("&Reset"), this))
{
    const bool bKnown = in_nResourceType >= 0 && in_nResourceType < int(std::size(g_pResourceNames));
    const QString cName = bKnown ? tr(g_pResourceNames[in_nResourceType]) : QString();
    setWindowTitle(tr("%1: Resolve %2 Conflict(s)").arg(QString::fromStdString(in_cCoreName), cName));
    m_pTree->setObjectName(QStringLiteral("treeWidget_breakpoints"));
    m_pTree->setColumnCount(3);
    m_pTree->setHeaderHidden(true);
    m_pBreakpoints->setObjectName(QStringLiteral("radioButton_breakpoints"));
    m_pReset->setObjectName(QStringLiteral("radioButton_reset"));
    m_pBreakpoints->setChecked(true);
    auto pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("buttonBox"));

    auto pLayout = new QVBoxLayout(this);
    pLayout->addWidget(
        new QLabel(tr("No hardware slots are available. Please review which %1s to apply.").arg(cName), this));
    pLayout->addWidget(m_pBreakpoints);
    pLayout->addWidget(m_pTree);
    pLayout->addWidget(m_pReset);
    pLayout->addWidget(pButtons);
    resize(690, 393);

    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void ResolveBreakpointsDialog::addBreakpoint(Breakpoint* in_pBreakpoint)
{
    if (in_pBreakpoint->resourceType() != m_nResourceType || !isOnCore(in_pBreakpoint))
        return;
    auto pSource = qobject_cast<SourceBreakpoint*>(in_pBreakpoint);
    QTreeWidgetItem* pItem = addItem(nullptr, in_pBreakpoint, !pSource);
    for (int i = 0; pSource && i < pSource->size(); ++i)
        addItem(pItem, pSource->at(i), true);
    pItem->setExpanded(true);
}

int ResolveBreakpointsDialog::choice() const
{
    return m_pReset->isChecked() ? 2 : m_pBreakpoints->isChecked() ? 1 : 0;
}

std::vector<Breakpoint*> ResolveBreakpointsDialog::breakpointsToRemove() const
{
    return entries(false);
}

std::vector<Breakpoint*> ResolveBreakpointsDialog::breakpointsToApply() const
{
    return entries(true);
}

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

QTreeWidgetItem* ResolveBreakpointsDialog::addItem(QTreeWidgetItem* in_pParent, Breakpoint* in_pBreakpoint,
                                                   bool in_bCheckable)
{
    const QStringList cColumns{in_pBreakpoint->toString(), QString(), in_pBreakpoint->kindName()};
    auto pItem = in_pParent ? new QTreeWidgetItem(in_pParent, cColumns) : new QTreeWidgetItem(m_pTree, cColumns);
    pItem->setData(0, Qt::UserRole, QVariant::fromValue<void*>(in_pBreakpoint));
    pItem->setToolTip(0, in_pBreakpoint->displayText());
    if (in_bCheckable) {
        const int nState = in_pBreakpoint->state();
        const bool bWanted = nState == Breakpoint::State::Insufficient || nState == Breakpoint::State::Enabled;
        pItem->setCheckState(0, bWanted ? Qt::Checked : Qt::Unchecked);
    }
    return pItem;
}

std::vector<Breakpoint*> ResolveBreakpointsDialog::entries(bool in_bChecked) const
{
    std::vector<Breakpoint*> cEntries;
    for (QTreeWidgetItemIterator it(m_pTree); *it; ++it) {
        const QVariant cMark = (*it)->data(0, Qt::CheckStateRole);
        if (!cMark.isValid())
            continue;
        Breakpoint* pBreakpoint = breakpointOf(*it);
        const bool bHolds = pBreakpoint->state() == Breakpoint::State::Enabled;
        if ((cMark.toInt() == Qt::Checked) == in_bChecked && bHolds != in_bChecked)
            cEntries.push_back(pBreakpoint);
    }
    return cEntries;
}

} // namespace Morvanth::Debugger
