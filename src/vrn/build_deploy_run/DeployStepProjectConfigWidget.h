#pragma once

#include "projectexplorer/BuildStepConfigWidget.h"

#include <QPointer>

class QComboBox;

namespace ProjectExplorer {
class BuildConfiguration;
}

namespace Morvanth {
namespace Vrn {

class DeployStepProject;

// The project deploy step's settings: the project whose device step deploys this one when they are deployed
// together, and the command used when this project is deployed alone.
class DeployStepProjectConfigWidget : public ProjectExplorer::BuildStepConfigWidget
{
    Q_OBJECT

public:
    explicit DeployStepProjectConfigWidget(DeployStepProject* in_pStep);

    // Shows the configuration's deploy project without storing it again.
    void selectDeployProject(ProjectExplorer::BuildConfiguration* in_pConfiguration);

private slots:
    void onDeviceURIchanged();
    void onProjectIndexChanged(int in_nIndex);
    void onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pBuildConfiguration);
    void onUpdateSettingsOverrrideLabel();
    void onUpdateDetails();

private:
    void buildForm();
    void connectCombo();
    void disconnectCombo();

    QPointer<DeployStepProject> m_pStep;
    QComboBox* m_pProject = nullptr;
};

} // namespace Vrn
} // namespace Morvanth
