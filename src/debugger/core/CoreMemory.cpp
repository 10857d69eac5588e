/*
 * Builds the memory view around a splitter whose children are the one record of which panes exist:
 * panes() reads them anew at each call. Splitting and closing change that child list and then let
 * updateSplitButtons() bring the first pane's buttons in line with it. A change of core passes
 * from the view to its panes, with their pending edits applied before they get the core name.
 * Resizing goes through a delayed event that picks the splitter's direction.
 */
#include "debugger/core/CoreMemory.h"

#include "debugger/core/MemoryWidget.h"
#include "widgets/MemoryBox.h"

#include <QPixmap>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace Morvanth::Debugger {

namespace {

const char g_cSplitHorizontal[] = ":/memory/res/split-horizontal.png";
const char g_cSplitVertical[] = ":/memory/res/split-vertical.png";
const char g_cClose[] = ":/memory/res/close.png";

} // namespace

CoreMemory::CoreMemory(CoreServices* in_pServices)
    : CoreWidget(in_pServices),
      m_cLayoutEvent(QStringLiteral("CoreMemory::onDelayEventRefresh()"), 500, this, &CoreMemory::onDelayEventRefresh)
{
    setContextHelpId(QStringLiteral("CoreMemory"));
}

QVBoxLayout* CoreMemory::createLayout(const CoreViewDescriptor& in_cRow, CoreWidget* in_pDuplicateOf)
{
    QVBoxLayout* pLayout = CoreWidget::createLayout(in_cRow, in_pDuplicateOf);
    auto* pSplitter = new QSplitter(Qt::Horizontal, this);
    pLayout->addWidget(pSplitter);
    setContentWidget(pSplitter);
    auto* pFirst = new MemoryWidget(m_pServices);
    pSplitter->addWidget(pFirst);
    setActionIcon(pFirst, QLatin1String(g_cSplitHorizontal));
    for (QPushButton* pButton : pFirst->actionButtons())
        connect(pButton, &QPushButton::clicked, this, &CoreMemory::onSplit, Qt::UniqueConnection);
    pFirst->setActionButtonsVisible(true);
    pFirst->updateLayout();
    // A duplicate takes its core from the other view's first pane. It starts with one pane,
    // however many the other view shows.
    if (auto* pOther = qobject_cast<CoreMemory*>(in_pDuplicateOf)) {
        const QList<MemoryWidget*> cPanes = pOther->panes();
        if (!cPanes.isEmpty())
            pFirst->setCoreNameFrom(*cPanes.first());
    }
    return pLayout;
}

QSplitter* CoreMemory::splitter() const
{
    return qobject_cast<QSplitter*>(contentWidget());
}

QList<MemoryWidget*> CoreMemory::panes() const
{
    QList<MemoryWidget*> cPanes;
    if (QSplitter* pSplitter = splitter())
        for (int i = 0; i < pSplitter->count(); ++i)
            if (auto* pPane = qobject_cast<MemoryWidget*>(pSplitter->widget(i)))
                cPanes.append(pPane);
    return cPanes;
}

void CoreMemory::setActionIcon(MemoryWidget* in_pPane, const QString& in_cIcon)
{
    const QPixmap cImage(in_cIcon);
    for (QPushButton* pButton : in_pPane->actionButtons()) {
        pButton->setIcon(QIcon(cImage));
        pButton->setIconSize(cImage.size());
    }
}

// Must run after the splitter's children have changed, because it counts them: a third pane
// disables the first pane's buttons, and closing one enables them again.
void CoreMemory::updateSplitButtons()
{
    const QList<MemoryWidget*> cPanes = panes();
    if (cPanes.isEmpty())
        return;
    for (QPushButton* pButton : cPanes.first()->actionButtons())
        pButton->setEnabled(cPanes.size() < maxPanes);
}

void CoreMemory::onSplit()
{
    QSplitter* pSplitter = splitter();
    if (!pSplitter || panes().size() >= maxPanes)
        return;
    auto* pPane = new MemoryWidget(m_pServices);
    pSplitter->addWidget(pPane);
    updateSplitButtons();
    setActionIcon(pPane, QLatin1String(g_cClose));
    pPane->setActionButtonsVisible(true);
    pPane->updateLayout();
    connect(pPane, &MemoryWidget::actionClicked, this, &CoreMemory::onClose, Qt::UniqueConnection);
    pPane->setCoreName(selectedCore().toStdString());
}

// The pane's pending edits are written before it goes.
void CoreMemory::onClose()
{
    auto* pPane = qobject_cast<MemoryWidget*>(sender());
    // Index 0 is the first pane, which stays, and -1 is a pane that has already left the splitter;
    // both are refused.
    if (!pPane || panes().indexOf(pPane) < 1)
        return;
    pPane->applyChanges();
    pPane->hide();
    // Leaving the splitter takes the pane out of panes(), so the button update below no longer
    // counts it. Deletion waits for the event loop because the pane is the sender of the signal
    // being handled.
    pPane->setParent(nullptr);
    pPane->deleteLater();
    updateSplitButtons();
}

void CoreMemory::resizeEvent(QResizeEvent* in_pEvent)
{
    CoreWidget::resizeEvent(in_pEvent);
    m_cLayoutEvent.trigger(false);
}

void CoreMemory::onDelayEventRefresh(const Helper::DelayEvent&)
{
    const QList<MemoryWidget*> cPanes = panes();
    QSplitter* pSplitter = splitter();
    if (cPanes.isEmpty() || !pSplitter)
        return;
    const int nMinimum = cPanes.first()->minimumWidth();
    // Side by side needs a view that is wider than high and has room for two panes of minimum
    // width. With a minimum of 200, a view of 390 by 300 stacks its panes and one of 400 by 300
    // puts them side by side.
    const int nOrientation = width() > height() && width() >= 2 * nMinimum ? Qt::Horizontal : Qt::Vertical;
    if (nOrientation == m_nOrientation)
        return;
    m_nOrientation = nOrientation;
    pSplitter->setOrientation(Qt::Orientation(nOrientation));
    setActionIcon(cPanes.first(),
                  QLatin1String(nOrientation == Qt::Horizontal ? g_cSplitHorizontal : g_cSplitVertical));
}

void CoreMemory::setCoreName(const QString& in_cCore)
{
    CoreWidget::setCoreName(in_cCore);
    for (MemoryWidget* pPane : panes()) {
        // The edits were made against the core shown so far, so they are applied before the pane
        // switches; the other order would aim them at the new core.
        pPane->applyChanges();
        pPane->setCoreName(in_cCore.toStdString());
    }
}

void CoreMemory::currentCoreStateChanged(int in_nState)
{
    CoreWidget::currentCoreStateChanged(in_nState);
    const std::string cCore = selectedCore().toStdString();
    bool bChanged = false;
    for (MemoryWidget* pPane : panes()) {
        // Asked before the two calls below, which settle the very differences it looks for. Once
        // one pane has set it the others are not asked, but they still get their edits applied and
        // their core set.
        bChanged = bChanged || pPane->memoryBox()->hasPendingChanges() || pPane->coreName() != cCore;
        pPane->applyChanges();
        pPane->setCoreName(cCore);
    }
    // Panes that neither wrote edits nor changed core show what they showed: painting them again now shows
    // nothing new.
    if (QSplitter* pSplitter = splitter(); pSplitter && bChanged)
        pSplitter->repaint();
}

void CoreMemory::snapshotData(const QString& in_cCore)
{
    if (in_cCore != selectedCore())
        return;
    for (MemoryWidget* pPane : panes())
        pPane->snapshot();
}

// A pane whose edits caused the update is not reloaded by it.
bool CoreMemory::updateData(QObject* in_pSender, bool in_bHighPriority, bool)
{
    if (in_bHighPriority)
        return false;
    // Nothing is painted now: the panes paint what their refresh changes.
    for (MemoryWidget* pPane : panes())
        if (pPane != in_pSender)
            pPane->refresh(true);
    return true;
}

} // namespace Morvanth::Debugger
