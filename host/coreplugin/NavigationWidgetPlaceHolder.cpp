/*
 * Connects the left side bar to ModePlaceHolder and moves it back into the main window's splitter
 * through returnToDefault(). Without a splitter, both the move and the visibility update do
 * nothing.
 */
#include "coreplugin/NavigationWidgetPlaceHolder.h"

#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/NavigationWidget.h"

#include <QSplitter>

namespace Core {

QPointer<QSplitter> NavigationWidgetPlaceHolder::s_pSplitter;

NavigationWidgetPlaceHolder::NavigationWidgetPlaceHolder(Id in_cMode, QWidget* in_pParent)
    : ModePlaceHolder(in_cMode, [] { return static_cast<QWidget*>(NavigationWidget::instance()); },
                      &NavigationWidgetPlaceHolder::returnToDefault, in_pParent)
{
}

void NavigationWidgetPlaceHolder::setDefaultPlace(QSplitter* in_pSplitter)
{
    s_pSplitter = in_pSplitter;
}

void NavigationWidgetPlaceHolder::returnToDefault(QWidget* in_pNavigation)
{
    if (!s_pSplitter)
        return;
    // Inserting makes the splitter the bar's parent, which updateDefaultPlace() checks, so this
    // comes first.
    s_pSplitter->insertWidget(0, in_pNavigation);
    updateDefaultPlace();
}

// In its default place the side bar shows only while the current mode asks for it.
void NavigationWidgetPlaceHolder::updateDefaultPlace()
{
    QWidget* pNavigation = NavigationWidget::instance();
    // A bar that sits in a mode's own place is left as it is.
    if (!s_pSplitter || pNavigation->parentWidget() != s_pSplitter)
        return;
    IMode* pMode = ModeManager::currentMode();
    pNavigation->setVisible(pMode && pMode->hasNavigationSideBar());
}

} // namespace Core
