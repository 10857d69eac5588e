#include "projectexplorer/RunControl.h"

namespace ProjectExplorer {

RunControl::RunControl(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode)
    : m_pConfiguration(in_pConfiguration), m_cRunMode(in_cRunMode)
{
}

RunConfiguration* RunControl::runConfiguration() const
{
    return m_pConfiguration;
}

Core::Id RunControl::runMode() const
{
    return m_cRunMode;
}

} // namespace ProjectExplorer
