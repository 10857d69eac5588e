/*
 * Builds up to two side bars, left and right, each a chooser above a stack of views.
 * updateFactories() fills the chooser from the registered factories, a change of its index runs
 * onCurrentIndexChanged(), and viewOf() makes the factory's view once and keeps it in m_cViews.
 * Each lookup goes from the chooser's index to m_cFactories, so the two must hold the same entries
 * in the same order.
 */
#include "coreplugin/NavigationWidget.h"

#include "coreplugin/INavigationWidgetFactory.h"

#include <QComboBox>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {

namespace {

// These turn null when a parent deletes the side bar; the next instance() call then makes a new
// one.
QPointer<NavigationWidget> g_pInstance;
QPointer<NavigationWidget> g_pRight;

} // namespace

NavigationWidget::NavigationWidget() : m_pChooser(new QComboBox), m_pStack(new QStackedWidget)
{
    setObjectName(QStringLiteral("NavigationWidget"));
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    pLayout->setSpacing(0);
    pLayout->addWidget(m_pChooser);
    pLayout->addWidget(m_pStack);
    connect(m_pChooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NavigationWidget::onCurrentIndexChanged);
    updateFactories();
}

NavigationWidget::~NavigationWidget() = default;

NavigationWidget* NavigationWidget::instance()
{
    if (!g_pInstance)
        g_pInstance = new NavigationWidget;
    return g_pInstance;
}

NavigationWidget* NavigationWidget::instance(Side in_nSide)
{
    if (in_nSide == Side::Left)
        return instance();
    if (!g_pRight) {
        g_pRight = new NavigationWidget;
        g_pRight->setObjectName(QStringLiteral("RightNavigationWidget"));
        g_pRight->hide();
    }
    return g_pRight;
}

void NavigationWidget::updateFactories(Id in_cWanted)
{
    QList<INavigationWidgetFactory*> cFactories = INavigationWidgetFactory::allNavigationFactories();
    // A stable sort keeps factories of equal priority in their listed order, so the comparison
    // below sees a difference only when the list really changed.
    std::stable_sort(cFactories.begin(), cFactories.end(), [](INavigationWidgetFactory* a, INavigationWidgetFactory* b) {
        return a->priority() < b->priority();
    });
    // An unchanged list leaves in_cWanted unused; activateSubWidget() sets the index itself
    // afterwards.
    if (cFactories == m_cFactories)
        return;
    // Read before the list and the chooser are replaced, because currentFactoryId() needs the old
    // index with the old list.
    const Id cCurrent = in_cWanted.isValid() ? in_cWanted : currentFactoryId();
    // clear() and addItem() move the index; unblocked, they would make views for entries nobody
    // chose. The call at the end does the switch once.
    const QSignalBlocker cBlocker(m_pChooser);
    m_cFactories = cFactories;
    m_pChooser->clear();
    for (INavigationWidgetFactory* pFactory : qAsConst(m_cFactories))
        m_pChooser->addItem(pFactory->displayName());
    // When the current factory is gone, the first entry is taken.
    int nIndex = 0;
    for (int i = 0; i < m_cFactories.size(); ++i) {
        if (m_cFactories[i]->id() == cCurrent)
            nIndex = i;
    }
    m_pChooser->setCurrentIndex(m_cFactories.isEmpty() ? -1 : nIndex);
    onCurrentIndexChanged(m_pChooser->currentIndex());
}

void NavigationWidget::removeFactory(INavigationWidgetFactory* in_pFactory)
{
    for (NavigationWidget* pSide : {g_pInstance.data(), g_pRight.data()}) {
        if (!pSide)
            continue;
        // take() gives null for a view never made, which delete accepts.
        delete pSide->m_cViews.take(in_pFactory);
        pSide->updateFactories();
    }
}

QWidget* NavigationWidget::viewOf(INavigationWidgetFactory* in_pFactory)
{
    QWidget*& pView = m_cViews[in_pFactory];
    if (!pView) {
        pView = in_pFactory->createWidget();
        m_pStack->addWidget(pView);
    }
    return pView;
}

// A hidden side bar makes the view when it is shown.
void NavigationWidget::onCurrentIndexChanged(int in_nIndex)
{
    if (in_nIndex >= 0 && in_nIndex < m_cFactories.size() && (isVisible() || m_cViews.contains(m_cFactories[in_nIndex])))
        m_pStack->setCurrentWidget(viewOf(m_cFactories[in_nIndex]));
}

void NavigationWidget::showEvent(QShowEvent* in_pEvent)
{
    updateFactories();
    // Needed even when updateFactories() returned early: this makes the view that was put off
    // while the bar was hidden.
    onCurrentIndexChanged(m_pChooser->currentIndex());
    QWidget::showEvent(in_pEvent);
}

Id NavigationWidget::currentFactoryId() const
{
    const int nIndex = m_pChooser->currentIndex();
    return nIndex >= 0 && nIndex < m_cFactories.size() ? m_cFactories[nIndex]->id() : Id();
}

QWidget* NavigationWidget::activateSubWidget(Id in_cFactoryId, Side in_nSide)
{
    NavigationWidget* pWidget = instance(in_nSide);
    pWidget->updateFactories(in_cFactoryId);
    for (int i = 0; i < pWidget->m_cFactories.size(); ++i) {
        if (pWidget->m_cFactories[i]->id() != in_cFactoryId)
            continue;
        pWidget->m_pChooser->setCurrentIndex(i);
        // Asked for directly, since setCurrentIndex() signals nothing for an unchanged index and a
        // hidden bar makes no view.
        QWidget* pView = pWidget->viewOf(pWidget->m_cFactories[i]);
        pWidget->m_pStack->setCurrentWidget(pView);
        pWidget->show();
        return pView;
    }
    return nullptr;
}

} // namespace Core
