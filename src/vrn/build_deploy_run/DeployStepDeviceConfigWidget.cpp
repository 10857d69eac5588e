/*
 * Keeps a combo box and a summary text in step with a device deploy step. The box mirrors one bit
 * of the flags that the project stores for a build configuration: finalIndex reads it and
 * onFinalIndexChanged writes it. Changes of the active build configuration, the device URI or the
 * step's settings arrive as signals and lead to onUpdateDetails, which rebuilds the summary. The
 * step is held by a guarded pointer, so the code that runs after construction checks it first.
 */
#include "vrn/build_deploy_run/DeployStepDeviceConfigWidget.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/DeployStepDevice.h"
#include "vrn/projects/Project.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/Target.h"

#include <QComboBox>

namespace Morvanth {
namespace Vrn {

namespace {

// A single bit, so it can be set or cleared without touching the configuration's other flags.
const int g_nFinalDeploy = 32;

} // namespace

DeployStepDeviceConfigWidget::DeployStepDeviceConfigWidget(DeployStepDevice* in_pStep)
    : ProjectExplorer::BuildStepConfigWidget(in_pStep), m_pStep(in_pStep)
{
    setDisplayName(tr("Deploy", "Deploystep display name."));
    m_pFinal = Vrn::BuildStepConfigWidget::buildFinalStepForm(
        this, {"Morvanth::Vrn::DeployStepDevice", "horizontalLayout",
               QT_TRANSLATE_NOOP("Morvanth::Vrn::DeployStepDevice", "(call this after any active project is deployed)"),
               QSize(364, 23), 23, true});
    onUpdateDetails();
    ProjectExplorer::Target* pTarget = in_pStep->target();
    if (pTarget)
        connect(pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &DeployStepDeviceConfigWidget::onActiveBuildConfigurationChanged);
    Vrn::BuildStepConfigWidget::followChanges(this, in_pStep, &DeployStepDeviceConfigWidget::onUpdateSettingsOverrrideLabel,
                                              &DeployStepDeviceConfigWidget::onUpdateDetails);
    connect(in_pStep, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
            &ProjectExplorer::BuildStepConfigWidget::updateSummary);
    if (auto* pProject = qobject_cast<Projects::Project*>(in_pStep->project()))
        connect(pProject, &Projects::Project::deviceURIchanged, this, &DeployStepDeviceConfigWidget::onDeviceURIchanged);
    connect(m_pFinal, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeployStepDeviceConfigWidget::onFinalIndexChanged);
    // The slot is already connected here, so moving the box to 1 writes back the bit it was just
    // read from and leaves the flags unchanged.
    m_pFinal->setCurrentIndex(finalIndex(pTarget ? pTarget->activeBuildConfiguration() : nullptr));
}

// Gives 1 when the flag is set and 0 when it is clear, but also 0 when the step, a project of the
// expected type or the configuration is missing.
int DeployStepDeviceConfigWidget::finalIndex(ProjectExplorer::BuildConfiguration* in_pConfiguration) const
{
    auto* pProject = m_pStep ? qobject_cast<Projects::Project*>(m_pStep->project()) : nullptr;
    return pProject && in_pConfiguration && (pProject->configurationFlags(in_pConfiguration) & g_nFinalDeploy) ? 1 : 0;
}

void DeployStepDeviceConfigWidget::onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pBuildConfiguration)
{
    // Without the blocker, showing the new configuration's flag would run onFinalIndexChanged as
    // if the user had chosen it.
    const QSignalBlocker cBlocker(m_pFinal);
    m_pFinal->setCurrentIndex(finalIndex(in_pBuildConfiguration));
    onUpdateDetails();
}

void DeployStepDeviceConfigWidget::onDeviceURIchanged()
{
    onUpdateDetails();
}

void DeployStepDeviceConfigWidget::onFinalIndexChanged(int in_nIndex)
{
    if (!m_pStep)
        return;
    auto* pProject = qobject_cast<Projects::Project*>(m_pStep->project());
    ProjectExplorer::Target* pTarget = m_pStep->target();
    ProjectExplorer::BuildConfiguration* pConfiguration = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    if (!pProject || !pConfiguration)
        return;
    const int nBits = pProject->configurationFlags(pConfiguration);
    // Only the one bit changes: flags of 5 become 37 at index 1, and 37 becomes 5 again at index
    // 0. The result is narrowed to eight bits, where 32 still fits.
    pProject->setConfigurationFlags(pConfiguration, std::uint8_t(in_nIndex ? nBits | g_nFinalDeploy : nBits & ~g_nFinalDeploy));
}

void DeployStepDeviceConfigWidget::onUpdateSettingsOverrrideLabel() {}

void DeployStepDeviceConfigWidget::onUpdateDetails()
{
    if (!m_pStep)
        return;
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    // The environment is passed by address, so this call comes before summaryProgram reads the
    // same environment.
    const QString cArguments = m_pStep->commandLine(false, &cEnvironment);
    setSummaryText(Vrn::BuildStepConfigWidget::summary(tr("Using Device", "Device"), m_pStep->summaryProgram(cEnvironment),
                                                  cArguments));
}

} // namespace Vrn
} // namespace Morvanth
