#pragma once

#include "coreplugin/INavigationWidgetFactory.h"

namespace Morvanth::Vrn::Editors {

// Offers the "Find In Projects" pane to the navigation side bars.
class FindInFilesFactory : public Core::INavigationWidgetFactory
{
public:
    FindInFilesFactory();

    QWidget* createWidget() override;
};

} // namespace Morvanth::Vrn::Editors
