#pragma once

#include "projectexplorer/ProjectConfiguration.h"

namespace ProjectExplorer {

// A configuration that can be disabled (a run configuration without what it needs).
class StatefulProjectConfiguration : public ProjectConfiguration
{
    Q_OBJECT

public:
    virtual bool isEnabled() const;
    void setEnabled(bool in_bEnabled);

signals:
    void enabledChanged();

protected:
    StatefulProjectConfiguration(QObject* in_pParent, Core::Id in_cId);

private:
    bool m_bEnabled = true;
};

} // namespace ProjectExplorer
