/*
 * Shows which project should deploy this one and stores the user's choice for the active build
 * configuration. onUpdateDetails refills the box from the session's open projects and rebuilds the
 * summary, while selectDeployProject moves the box to the name stored for a configuration. Both
 * change the box from code, so they take the connection to onProjectIndexChanged away first and
 * restore it afterwards; otherwise a refill could overwrite the stored name. A name can be
 * selected only once the box is filled, which sets the order in the constructor.
 */
#include "vrn/build_deploy_run/DeployStepProjectConfigWidget.h"

#include "vrn/build_deploy_run/BuildStepConfigWidget.h"
#include "vrn/build_deploy_run/ComboBox.h"
#include "vrn/build_deploy_run/DeployStepProject.h"
#include "vrn/projects/Project.h"

#include "common/StringFunctions.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <algorithm>

namespace Morvanth {
namespace Vrn {

namespace {

// Translation context for the form's texts, given by hand because it is the step's class name and
// not that of this widget.
const char g_cContext[] = "Morvanth::Vrn::DeployStepProject";

} // namespace

DeployStepProjectConfigWidget::DeployStepProjectConfigWidget(DeployStepProject* in_pStep)
    : ProjectExplorer::BuildStepConfigWidget(in_pStep), m_pStep(in_pStep)
{
    setDisplayName(in_pStep ? tr("Using Project", "Project") : tr("Deploy by Project", "Deploy using another Project."));
    buildForm();
    // Fills the box, so that selectDeployProject has entries to search.
    onUpdateDetails();
    ProjectExplorer::Target* pTarget = in_pStep->target();
    selectDeployProject(pTarget ? pTarget->activeBuildConfiguration() : nullptr);
    if (pTarget)
        connect(pTarget, &ProjectExplorer::Target::activeBuildConfigurationChanged, this,
                &DeployStepProjectConfigWidget::onActiveBuildConfigurationChanged);
    Vrn::BuildStepConfigWidget::followChanges(this, in_pStep, &DeployStepProjectConfigWidget::onUpdateSettingsOverrrideLabel,
                                              &DeployStepProjectConfigWidget::onUpdateDetails);
    connect(in_pStep, &ProjectExplorer::ProjectConfiguration::displayNameChanged, this,
            &ProjectExplorer::BuildStepConfigWidget::updateSummary);
    if (auto* pProject = qobject_cast<Projects::Project*>(in_pStep->project()))
        connect(pProject, &Projects::Project::deviceURIchanged, this, &DeployStepProjectConfigWidget::onDeviceURIchanged);
    // onUpdateDetails has already connected the box; the unique connection keeps this call from
    // adding a second one.
    connectCombo();
}

void DeployStepProjectConfigWidget::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Morvanth__Vrn__DeployStepProject"));
    resize(550, 50);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setObjectName(QStringLiteral("verticalLayout"));
    pLayout->setContentsMargins(0, 0, 0, 6);
    auto* pLabel = new QLabel(QCoreApplication::translate(
        g_cContext, "If this project is deployed WITH other projects, then the project specified below will be used for deploy:"));
    pLabel->setObjectName(QStringLiteral("label"));
    pLayout->addWidget(pLabel);
    auto* pRow = new QHBoxLayout;
    pRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    pRow->setSpacing(0);
    // The layout's own margins are kept except on the right, which becomes 0.
    const QMargins cMargins = pRow->contentsMargins();
    pRow->setContentsMargins(cMargins.left(), cMargins.top(), 0, cMargins.bottom());
    auto* pProjectLabel = new QLabel(QCoreApplication::translate(g_cContext, "<b>Project:</b>"));
    pProjectLabel->setObjectName(QStringLiteral("label_project"));
    pRow->addWidget(pProjectLabel);
    m_pProject = new ComboBox;
    m_pProject->setObjectName(QStringLiteral("comboBox_project"));
    m_pProject->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    pRow->addWidget(m_pProject);
    pRow->addItem(new QSpacerItem(23, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pLayout->addLayout(pRow);
}

// Qt::UniqueConnection makes a repeated call do nothing, so a choice reaches onProjectIndexChanged
// once, however often the box was refilled.
void DeployStepProjectConfigWidget::connectCombo()
{
    connect(m_pProject, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &DeployStepProjectConfigWidget::onProjectIndexChanged, Qt::UniqueConnection);
}

// Removes only the link to onProjectIndexChanged; other listeners of the box still hear its
// changes, which blocking its signals would prevent.
void DeployStepProjectConfigWidget::disconnectCombo()
{
    disconnect(m_pProject, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
               &DeployStepProjectConfigWidget::onProjectIndexChanged);
}

void DeployStepProjectConfigWidget::selectDeployProject(ProjectExplorer::BuildConfiguration* in_pConfiguration)
{
    auto* pProject = m_pStep ? qobject_cast<Projects::Project*>(m_pStep->project()) : nullptr;
    // With one of these missing the box keeps what it shows, as there is no stored name to look
    // up.
    if (!pProject || !m_pStep->deployConfiguration() || !m_pStep->target() || !in_pConfiguration)
        return;
    // No entry shows as chosen until the configuration names an open project.
    const int nIndex = m_pProject->findText(pProject->deployProject(in_pConfiguration), Qt::MatchExactly | Qt::MatchCaseSensitive);
    // The index is -1 when no entry matches, which empties the display; with the slot
    // disconnected, the stored name stays as it is.
    disconnectCombo();
    m_pProject->setCurrentIndex(nIndex);
    connectCombo();
}

void DeployStepProjectConfigWidget::onDeviceURIchanged()
{
    onUpdateDetails();
}

// The user's choice names the deploy project of the active build configuration only.
void DeployStepProjectConfigWidget::onProjectIndexChanged(int in_nIndex)
{
    if (!m_pStep)
        return;
    auto* pProject = qobject_cast<Projects::Project*>(m_pStep->project());
    ProjectExplorer::Target* pTarget = m_pStep->target();
    ProjectExplorer::BuildConfiguration* pConfiguration = pTarget ? pTarget->activeBuildConfiguration() : nullptr;
    // An index of -1 means that nothing is chosen and has no text, so it must not replace the
    // stored name.
    if (pProject && pConfiguration && in_nIndex >= 0)
        pProject->setDeployProject(pConfiguration, m_pProject->itemText(in_nIndex));
}

void DeployStepProjectConfigWidget::onActiveBuildConfigurationChanged(ProjectExplorer::BuildConfiguration* in_pBuildConfiguration)
{
    // Selecting comes first because onUpdateDetails reads the box's current text and restores it
    // after the refill.
    selectDeployProject(in_pBuildConfiguration);
    onUpdateDetails();
}

void DeployStepProjectConfigWidget::onUpdateSettingsOverrrideLabel() {}

void DeployStepProjectConfigWidget::onUpdateDetails()
{
    if (!m_pStep)
        return;
    // Taken before clear(), which would lose it.
    const QString cCurrent = m_pProject->currentText();
    disconnectCombo();
    m_pProject->clear();
    QStringList cNames;
    for (const ProjectExplorer::Project* pProject : ProjectExplorer::SessionManager::projects())
        cNames.append(pProject->displayName());
    // The box identifies projects by name alone, so equal names would be entries nobody could tell
    // apart.
    cNames.removeDuplicates();
    std::sort(cNames.begin(), cNames.end());
    m_pProject->addItems(cNames);
    // Filling the box shows its first entry: only the choice shown before stays shown.
    const int nIndex = m_pProject->findText(cCurrent, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // If the box showed beta and the list is now alpha, beta, gamma, index 1 is chosen. If beta
    // has been closed, findText gives -1 and the box shows nothing.
    m_pProject->setCurrentIndex(cCurrent.isEmpty() ? -1 : nIndex);
    connectCombo();
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    const QString cCommand = Helper::stripPathPrefixes(tr("%1 %2").arg(m_pStep->summaryProgram(cEnvironment),
                                                                         m_pStep->commandLine(false, &cEnvironment)),
                                                       {QStringLiteral("device://")});
    // The summary is HTML, so the name and the command are escaped; a less-than sign in either
    // could otherwise be read as the start of a tag.
    setSummaryText(tr("<b>%1</b>:<br/>Optimize deploy using the deploy step of another project when applicable.  This is "
                      "done after all device deploy steps are done in other projects.<br/><br/>If this project is "
                      "deployed WITHOUT other projects, then the deploy command below will be used:<br/><br/><b>%2</b><br/>")
                       .arg(displayName().toHtmlEscaped(), cCommand.toHtmlEscaped()));
}

} // namespace Vrn
} // namespace Morvanth
