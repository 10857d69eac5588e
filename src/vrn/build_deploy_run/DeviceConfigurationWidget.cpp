/*
 * Gives the settings page its title and creates it without a parent.
 */
#include "DeviceConfigurationWidget.h"

namespace Morvanth {
namespace Vrn {

DeviceConfigurationWidget::DeviceConfigurationWidget()
    : ProjectExplorer::NamedWidget(nullptr)
{
    setDisplayName(tr("General (Properties)"));
}

} // namespace Vrn
} // namespace Morvanth
