#pragma once

#include "projectexplorer/BuildStepConfigWidget.h"

#include <QPointer>

class QComboBox;

namespace ProjectExplorer {
class BuildConfiguration;
}

namespace Morvanth {
namespace Vrn {

class DeployStepDevice;

// The device deploy step's settings: "Final Step:" (option bit 32 of the active build configuration) and the
// summary of the deploy command with its device.
class DeployStepDeviceConfigWidget : public ProjectExplorer::BuildStepConfigWidget
{
    Q_OBJECT

public:
    explicit DeployStepDeviceConfigWidget(DeployStepDevice* in_pStep);

private slots:
    void onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pBuildConfiguration);
    void onDeviceURIchanged();
    void onFinalIndexChanged(int in_nIndex);
    void onUpdateSettingsOverrrideLabel();
    void onUpdateDetails();

private:
    int finalIndex(ProjectExplorer::BuildConfiguration* in_pConfiguration) const;

    QPointer<DeployStepDevice> m_pStep;
    QComboBox* m_pFinal = nullptr;
};

} // namespace Vrn
} // namespace Morvanth
