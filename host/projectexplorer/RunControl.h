#pragma once

#include "coreplugin/Id.h"

#include <QObject>

namespace ProjectExplorer {

class RunConfiguration;

// One run of a run configuration in a run mode (normal, debug); its worker does the work.
class RunControl : public QObject
{
    Q_OBJECT

public:
    RunControl(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode);

    RunConfiguration* runConfiguration() const;
    Core::Id runMode() const;

private:
    RunConfiguration* m_pConfiguration;
    Core::Id m_cRunMode;
};

} // namespace ProjectExplorer
