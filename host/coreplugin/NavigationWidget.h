#pragma once

#include "coreplugin/Id.h"

#include <QHash>
#include <QWidget>

class QComboBox;
class QStackedWidget;

namespace Core {

class INavigationWidgetFactory;

enum class Side { Left, Right };

// The navigation side bar: one view at a time, chosen among the registered navigation factories. The
// main window shows it beside the modes. Created on first use; the main window owns it once it shows it.
class NavigationWidget : public QWidget
{
    Q_OBJECT

public:
    static NavigationWidget* instance();
    // The side bar of that side: the left one is instance(); the right one starts hidden.
    static NavigationWidget* instance(Side in_nSide);

    // Shows the side bar with the view of the factory (made on first use) and returns that view; null
    // when no factory has the id.
    static QWidget* activateSubWidget(Id in_cFactoryId, Side in_nSide);
    Id currentFactoryId() const;

protected:
    void showEvent(QShowEvent* in_pEvent) override;

private:
    friend class INavigationWidgetFactory;

    NavigationWidget();
    ~NavigationWidget() override;

    static void removeFactory(INavigationWidgetFactory* in_pFactory);
    // Lists the registered views in priority order; keeps the current one, or takes the wanted one.
    void updateFactories(Id in_cWanted = Id());
    void onCurrentIndexChanged(int in_nIndex);
    QWidget* viewOf(INavigationWidgetFactory* in_pFactory);

    QComboBox* m_pChooser;
    QStackedWidget* m_pStack;
    QHash<INavigationWidgetFactory*, QWidget*> m_cViews;
    QList<INavigationWidgetFactory*> m_cFactories; // in the chooser's order
};

} // namespace Core
