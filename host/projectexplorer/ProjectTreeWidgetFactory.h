#pragma once

#include "coreplugin/INavigationWidgetFactory.h"

namespace ProjectExplorer {

// Makes the "Projects" side view.
class ProjectTreeWidgetFactory : public Core::INavigationWidgetFactory
{
    Q_OBJECT

public:
    ProjectTreeWidgetFactory();

    QWidget* createWidget() override;
};

} // namespace ProjectExplorer
