#pragma once

#include "projectexplorer/NamedWidget.h"

#include <string>

namespace Morvanth {
namespace Vrn {

// The base of the settings pages that show a device: the page's title and the device URI of the page's
// project for its target.
class DeviceConfigurationWidget : public ProjectExplorer::NamedWidget
{
    Q_OBJECT

public:
    DeviceConfigurationWidget();

    virtual std::string deviceURI() = 0;
};

} // namespace Vrn
} // namespace Morvanth
