/*
 * Wraps widgets in docks and turns their layout into settings and back. Each dock made here
 * carries its wanted visibility as a dynamic property, which the toggle action changes while
 * tracking is on and restoreSettings overwrites. saveSettings reads that property while tracking
 * is on, else the dock's actual state. The settings keys come from the docks' object names, so
 * these must be unique and the same in the next run.
 */
#include "utils/FancyMainWindow.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>

#include <algorithm>

namespace Utils {

namespace {

const char g_cStateKey[] = "State";
const char g_cWantedVisible[] = "fancyWantedVisible";

} // namespace

FancyMainWindow::FancyMainWindow(QWidget* in_pParent)
    : QMainWindow(in_pParent), m_pMenuSeparator1(new QAction(this)), m_pMenuSeparator2(new QAction(this)),
      m_pResetLayout(new QAction(tr("Reset to Default Layout"), this))
{
    m_pMenuSeparator1->setSeparator(true);
    m_pMenuSeparator2->setSeparator(true);
    connect(m_pResetLayout, &QAction::triggered, this, &FancyMainWindow::resetLayout);
}

FancyMainWindow::~FancyMainWindow() = default;

QDockWidget* FancyMainWindow::addDockForWidget(QWidget* in_pWidget, bool in_bImmutable)
{
    if (!in_pWidget)
        return nullptr;
    auto* pDock = new QDockWidget(in_pWidget->windowTitle(), this);
    // The name is taken once, so the widget needs its object name before this call. "Editor" gives
    // the dock "EditorDockWidget" and the key "EditorDockWidget.Visible".
    pDock->setObjectName(in_pWidget->objectName() + QStringLiteral("DockWidget"));
    pDock->setWidget(in_pWidget);
    const QDockWidget::DockWidgetFeatures cAll =
        QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable;
    pDock->setFeatures(in_bImmutable ? QDockWidget::NoDockWidgetFeatures : cAll);
    pDock->setProperty(g_cWantedVisible, true);
    QAction* pToggle = pDock->toggleViewAction();
    // Docks added after a setDockActionsVisible call follow it too.
    pToggle->setVisible(m_bDockActionsVisible);
    // The triggered signal comes from activating the action, not from its check mark following a
    // setVisible call, so visibility changed by code is not recorded as the user's choice.
    connect(pToggle, &QAction::triggered, this, [this, pDock](bool in_bChecked) { onDockToggled(pDock, in_bChecked); });
    return pDock;
}

QList<QDockWidget*> FancyMainWindow::dockWidgets() const
{
    return findChildren<QDockWidget*>();
}

void FancyMainWindow::setTrackingEnabled(bool in_bEnabled)
{
    m_bTracking = in_bEnabled;
}

bool FancyMainWindow::isTrackingEnabled() const
{
    return m_bTracking;
}

void FancyMainWindow::onDockToggled(QDockWidget* in_pDock, bool in_bVisible)
{
    if (m_bTracking)
        in_pDock->setProperty(g_cWantedVisible, in_bVisible);
}

QString FancyMainWindow::visibleKey(const QDockWidget* in_pDock)
{
    return in_pDock->objectName() + QStringLiteral(".Visible");
}

QString FancyMainWindow::floatingKey(const QDockWidget* in_pDock)
{
    return in_pDock->objectName() + QStringLiteral(".Floating");
}

// A dock's visibility is the one the user chose while tracking was on, else whether it is not hidden.
QHash<QString, QVariant> FancyMainWindow::saveSettings() const
{
    QHash<QString, QVariant> cSettings;
    cSettings.insert(QLatin1String(g_cStateKey), saveState());
    for (const QDockWidget* pDock : dockWidgets()) {
        // A dock can be not hidden and still not visible while its window isn't shown, hence
        // isHidden. A dock that lacks the property reads as false.
        const bool bVisible = m_bTracking ? pDock->property(g_cWantedVisible).toBool() : !pDock->isHidden();
        cSettings.insert(visibleKey(pDock), bVisible);
        cSettings.insert(floatingKey(pDock), pDock->isFloating());
    }
    return cSettings;
}

void FancyMainWindow::restoreSettings(const QHash<QString, QVariant>& in_cSettings)
{
    const QByteArray cState = in_cSettings.value(QLatin1String(g_cStateKey)).toByteArray();
    // This comes first because restoreState sets the docks' visibility and floating itself; the
    // values stored per dock then have the last word.
    if (!cState.isEmpty())
        restoreState(cState);
    for (QDockWidget* pDock : dockWidgets()) {
        // A dock already docked stays as it is: docking it again would only hide and show it.
        const QVariant cFloating = in_cSettings.value(floatingKey(pDock));
        if (cFloating.isValid() && (cFloating.toBool() || pDock->isFloating()))
            pDock->setFloating(cFloating.toBool());
        const QVariant cVisible = in_cSettings.value(visibleKey(pDock));
        // A dock the settings don't know keeps its property and the visibility it has at this
        // point.
        if (!cVisible.isValid())
            continue;
        // Set by hand, since setVisible does not trigger the toggle action and so never reaches
        // onDockToggled.
        pDock->setProperty(g_cWantedVisible, cVisible.toBool());
        pDock->setVisible(cVisible.toBool());
    }
}

void FancyMainWindow::setDockActionsVisible(bool in_bVisible)
{
    m_bDockActionsVisible = in_bVisible;
    for (QDockWidget* pDock : dockWidgets())
        pDock->toggleViewAction()->setVisible(in_bVisible);
}

void FancyMainWindow::addDockActionsToMenu(QMenu* in_pMenu)
{
    QList<QAction*> cActions;
    for (QDockWidget* pDock : dockWidgets()) {
        // Immutable docks are left out because their toggle could not close them, and so is a dock
        // on which the "managed_dockwidget" property is set.
        if (pDock->property("managed_dockwidget").isNull() && pDock->features() != QDockWidget::NoDockWidgetFeatures)
            cActions.append(pDock->toggleViewAction());
    }
    // QString's operator compares character codes, so upper case sorts before lower case whatever
    // the locale.
    std::sort(cActions.begin(), cActions.end(),
              [](const QAction* in_pA, const QAction* in_pB) { return in_pA->text() < in_pB->text(); });
    in_pMenu->addActions(cActions);
    // The separator and the reset action belong to this window, and each menu filled here shows
    // the same objects.
    in_pMenu->addAction(m_pMenuSeparator1);
    in_pMenu->addAction(m_pResetLayout);
}

QAction* FancyMainWindow::menuSeparator1() const
{
    return m_pMenuSeparator1;
}

QAction* FancyMainWindow::menuSeparator2() const
{
    return m_pMenuSeparator2;
}

QAction* FancyMainWindow::resetLayoutAction() const
{
    return m_pResetLayout;
}

} // namespace Utils
