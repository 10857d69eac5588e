/*
 * Holds the enabled flag of a configuration and emits enabledChanged only when setEnabled changes
 * the stored flag, so setting the same value again stays silent.
 */
#include "projectexplorer/StatefulProjectConfiguration.h"

namespace ProjectExplorer {

StatefulProjectConfiguration::StatefulProjectConfiguration(QObject* in_pParent, Core::Id in_cId)
    : ProjectConfiguration(in_pParent, in_cId)
{
}

bool StatefulProjectConfiguration::isEnabled() const
{
    return m_bEnabled;
}

void StatefulProjectConfiguration::setEnabled(bool in_bEnabled)
{
    if (m_bEnabled == in_bEnabled)
        return;
    m_bEnabled = in_bEnabled;
    emit enabledChanged();
}

} // namespace ProjectExplorer
