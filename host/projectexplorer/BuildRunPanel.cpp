#include "projectexplorer/BuildRunPanel.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/NamedWidget.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/Target.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ProjectExplorer {

BuildRunPanel::BuildRunPanel(Target* in_pTarget) : m_pTarget(in_pTarget), m_pLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("BuildRunPanel"));
    connect(in_pTarget, &Target::activeBuildConfigurationChanged, this, &BuildRunPanel::rebuild);
    connect(in_pTarget, &Target::activeDeployConfigurationChanged, this, &BuildRunPanel::rebuild);
    rebuild();
}

void BuildRunPanel::rebuild()
{
    // A page may be what changed the configuration: it goes once its handler has returned.
    if (m_pContent) {
        m_pContent->hide();
        m_pContent->deleteLater();
    }
    m_pContent = new QWidget;
    auto* pContentLayout = new QVBoxLayout(m_pContent);
    auto* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(m_pContent);
    m_pContent = pScroll;
    m_pLayout->addWidget(pScroll);
    if (!m_pTarget)
        return;
    if (BuildConfiguration* pConfiguration = m_pTarget->activeBuildConfiguration()) {
        addBuildConfigurationPage(pConfiguration);
        addStepList(tr("Build Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_BUILD));
        addStepList(tr("Clean Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_CLEAN));
    }
    if (DeployConfiguration* pDeploy = m_pTarget->activeDeployConfiguration())
        addStepList(tr("Deploy Steps: %1").arg(pDeploy->displayName()), pDeploy->stepList());
    pContentLayout->addStretch(1);
}

void BuildRunPanel::addStepList(const QString& in_cTitle, BuildStepList* in_pList)
{
    if (!in_pList)
        return;
    followList(in_pList);
    auto* pGroup = new QGroupBox(in_cTitle);
    auto* pLayout = new QVBoxLayout(pGroup);
    if (in_pList->isEmpty())
        pLayout->addWidget(new QLabel(tr("No steps.")));
    for (BuildStep* pStep : in_pList->steps()) {
        auto* pSummary = new QLabel;
        pSummary->setTextFormat(Qt::RichText);
        pSummary->setWordWrap(true);
        BuildStepConfigWidget* pWidget = pStep->createConfigWidget();
        const auto showSummary = [pSummary, pWidget] { pSummary->setText(pWidget->summaryText()); };
        showSummary();
        connect(pWidget, &BuildStepConfigWidget::updateSummary, pSummary, showSummary);
        pLayout->addWidget(pSummary);
        pLayout->addWidget(pWidget);
    }
    qobject_cast<QScrollArea*>(m_pContent)->widget()->layout()->addWidget(pGroup);
}

void BuildRunPanel::addBuildConfigurationPage(BuildConfiguration* in_pConfiguration)
{
    NamedWidget* pPage = in_pConfiguration->createConfigWidget();
    if (!pPage)
        return;
    auto* pGroup = new QGroupBox(pPage->displayName().isEmpty() ? tr("Build Settings") : pPage->displayName());
    pGroup->setObjectName(QStringLiteral("BuildSettingsPage"));
    (new QVBoxLayout(pGroup))->addWidget(pPage);
    qobject_cast<QScrollArea*>(m_pContent)->widget()->layout()->addWidget(pGroup);
}

// A change of the list's steps shows the panel again, once the change is over.
void BuildRunPanel::followList(BuildStepList* in_pList)
{
    const auto rebuildLater = [this] { QTimer::singleShot(0, this, &BuildRunPanel::rebuild); };
    connect(in_pList, &BuildStepList::stepInserted, m_pContent, rebuildLater);
    connect(in_pList, &BuildStepList::stepRemoved, m_pContent, rebuildLater);
    connect(in_pList, &BuildStepList::stepMoved, m_pContent, rebuildLater);
}

} // namespace ProjectExplorer
