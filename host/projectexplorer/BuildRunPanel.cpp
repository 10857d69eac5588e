#include "projectexplorer/BuildRunPanel.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/NamedWidget.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/RunConfiguration.h"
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
    connect(in_pTarget, &Target::activeRunConfigurationChanged, this, &BuildRunPanel::rebuild);
    rebuild();
}

void BuildRunPanel::rebuild()
{
    delete m_pContent;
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
        addStepList(tr("Build Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_BUILD));
        addStepList(tr("Clean Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_CLEAN));
    }
    if (DeployConfiguration* pDeploy = m_pTarget->activeDeployConfiguration()) {
        addStepList(tr("Deploy Steps: %1").arg(pDeploy->displayName()), pDeploy->stepList());
        addDeployPage(pDeploy);
    }
    addRunPage();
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

void BuildRunPanel::addDeployPage(DeployConfiguration* in_pConfiguration)
{
    NamedWidget* pPage = DeployConfigurationFactory::createConfigWidget(in_pConfiguration);
    if (!pPage)
        return;
    auto* pGroup = new QGroupBox(pPage->displayName());
    pGroup->setObjectName(QStringLiteral("deployPage"));
    auto* pLayout = new QVBoxLayout(pGroup);
    pLayout->addWidget(pPage);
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

// Under the page's own title when it has one.
void BuildRunPanel::addRunPage()
{
    RunConfiguration* pConfiguration = m_pTarget->activeRunConfiguration();
    QWidget* pPage = pConfiguration ? pConfiguration->createConfigurationWidget() : nullptr;
    if (!pPage)
        return;
    auto* pNamed = qobject_cast<NamedWidget*>(pPage);
    auto* pGroup = new QGroupBox(tr("Run: %1").arg(pNamed ? pNamed->displayName() : pConfiguration->displayName()));
    pGroup->setObjectName(QStringLiteral("RunPage"));
    auto* pLayout = new QVBoxLayout(pGroup);
    pLayout->addWidget(pPage);
    qobject_cast<QScrollArea*>(m_pContent)->widget()->layout()->addWidget(pGroup);
}

} // namespace ProjectExplorer
