/*
 * Keeps one tab for each output pane in the plugin manager's object pool and carries out the
 * panes' requests to be shown or hidden. Panes already in the pool are added on construction,
 * later ones through objectAdded. m_cWidgets links a pane to its widget, and tab positions are
 * looked up through it each time because they shift when tabs go.
 */
#include "coreplugin/internal/OutputPaneArea.h"

#include "coreplugin/IOutputPane.h"

#include "extensionsystem/PluginManager.h"

#include <QTabBar>

namespace Core {
namespace Internal {

OutputPaneArea::OutputPaneArea(QWidget* in_pParent) : QTabWidget(in_pParent)
{
    setTabPosition(QTabWidget::South);
    setDocumentMode(true);
    auto* pManager = ExtensionSystem::PluginManager::instance();
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects())
        onObjectAdded(pObject);
    connect(pManager, &ExtensionSystem::PluginManager::objectAdded, this, &OutputPaneArea::onObjectAdded);
    connect(pManager, &ExtensionSystem::PluginManager::aboutToRemoveObject, this, &OutputPaneArea::onAboutToRemoveObject);
    connect(this, &QTabWidget::currentChanged, this, &OutputPaneArea::onCurrentChanged);
}

void OutputPaneArea::onObjectAdded(QObject* in_pObject)
{
    auto* pPane = qobject_cast<IOutputPane*>(in_pObject);
    if (!pPane || !pPane->outputWidget())
        return;
    QWidget* pWidget = pPane->outputWidget();
    m_cWidgets.insert(pPane, pWidget);
    addTab(pWidget, pPane->displayName());
    connect(pPane, &IOutputPane::showPageRequested, this, &OutputPaneArea::onShowPageRequested);
    connect(pPane, &IOutputPane::hidePageRequested, this, &OutputPaneArea::onHidePageRequested);
}

void OutputPaneArea::onAboutToRemoveObject(QObject* in_pObject)
{
    const int nIndex = paneIndex(in_pObject);
    if (nIndex < 0)
        return;
    // From here on the pane can no longer reach this area. Its index was determined before, as
    // paneIndex needs the entry that is taken out below.
    disconnect(in_pObject, nullptr, this, nullptr);
    m_cHidden.remove(in_pObject);
    QWidget* pWidget = m_cWidgets.take(in_pObject);
    // removeTab does not delete the page or clear its parent. TextOutputPane's destructor, for
    // one, deletes its widget only if that has no parent.
    removeTab(nIndex);
    // The widget goes back to its pane.
    pWidget->setParent(nullptr);
}

void OutputPaneArea::onShowPageRequested(int in_nFlags)
{
    const int nIndex = paneIndex(sender());
    if (nIndex < 0)
        return;
    m_cHidden.remove(sender());
    // Without ModeSwitch or WithFocus the current tab stays. If tab 0 is current and the pane of
    // tab 2 asks with Flash alone, tab 2 gets red text until it becomes current.
    if (in_nFlags & (IOutputPane::ModeSwitch | IOutputPane::WithFocus))
        setCurrentIndex(nIndex);
    if (in_nFlags & IOutputPane::WithFocus)
        widget(nIndex)->setFocus();
    if ((in_nFlags & IOutputPane::Flash) && nIndex != currentIndex())
        tabBar()->setTabTextColor(nIndex, Qt::red);
}

void OutputPaneArea::onHidePageRequested()
{
    const int nIndex = paneIndex(sender());
    if (nIndex < 0)
        return;
    // Hiding keeps the tab and only marks the pane. If it was current, the first unmarked tab from
    // the left takes over: with tab 0 marked and tab 1 being hidden, that is tab 2. If all are
    // marked, the current tab stays.
    m_cHidden.insert(sender());
    if (nIndex != currentIndex())
        return;
    for (int i = 0; i < count(); ++i) {
        const QObject* pPane = m_cWidgets.key(widget(i));
        if (pPane && !m_cHidden.contains(pPane)) {
            setCurrentIndex(i);
            return;
        }
    }
}

void OutputPaneArea::onCurrentChanged(int in_nIndex)
{
    // An invalid colour restores the tab bar's default text colour, which ends a flash. The index
    // is -1 when no tab is left.
    if (in_nIndex >= 0)
        tabBar()->setTabTextColor(in_nIndex, QColor());
}

int OutputPaneArea::paneIndex(const QObject* in_pPane) const
{
    QWidget* pWidget = m_cWidgets.value(in_pPane);
    return pWidget ? QTabWidget::indexOf(pWidget) : -1;
}

} // namespace Internal
} // namespace Core
