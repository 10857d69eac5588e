/*
 * Shows the settings of a target's active build, deploy and run configurations as one scrolling
 * page. The page is never patched: rebuild discards it and makes a new one, with the add methods
 * appending their groups from top to bottom. Changes of the active configurations call rebuild
 * directly, while changes to step lists or to the set of build configurations call it through a
 * zero timer. The add methods share m_pContent, which must already hold the new scroll area when
 * they run.
 */
#include "projectexplorer/BuildRunPanel.h"

#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/BuildConfigurationFactory.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/DeployConfigurationFactory.h"
#include "projectexplorer/NamedWidget.h"
#include "projectexplorer/ProjectExplorerConstants.h"
#include "projectexplorer/RunConfiguration.h"
#include "projectexplorer/SessionManager.h"
#include "projectexplorer/Target.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace ProjectExplorer {

BuildRunPanel::BuildRunPanel(Target* in_pTarget) : m_pTarget(in_pTarget), m_pLayout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("BuildRunPanel"));
    // The target must not be null here, since it is connected to at once. Later it may be
    // destroyed before the panel, which is why it is kept in a QPointer and tested in rebuild.
    connect(in_pTarget, &Target::activeBuildConfigurationChanged, this, &BuildRunPanel::rebuild);
    connect(in_pTarget, &Target::activeDeployConfigurationChanged, this, &BuildRunPanel::rebuild);
    connect(in_pTarget, &Target::activeRunConfigurationChanged, this, &BuildRunPanel::rebuild);
    rebuild();
}

// An ignored event goes on to the parent widgets, up to the scroll area.
bool BuildRunPanel::eventFilter(QObject* in_pWatched, QEvent* in_pEvent)
{
    auto* pWidget = qobject_cast<QWidget*>(in_pWatched);
    // Returning true keeps the event from the combo box, which would otherwise step to another
    // entry and so switch the active configuration while the user merely scrolls past.
    if (in_pEvent->type() == QEvent::Wheel && pWidget && !pWidget->hasFocus()) {
        in_pEvent->ignore();
        return true;
    }
    return QWidget::eventFilter(in_pWatched, in_pEvent);
}

void BuildRunPanel::rebuild()
{
    // A page may be what changed the configuration: it goes once its handler has returned.
    if (m_pContent) {
        // Deletion waits for the event loop, so the old page is hidden at once to keep it from
        // showing beside the new one.
        m_pContent->hide();
        m_pContent->deleteLater();
    }
    m_pContent = new QWidget;
    // The layout is set before setWidget, as QScrollArea requires for the widget to become
    // visible.
    auto* pContentLayout = new QVBoxLayout(m_pContent);
    auto* pScroll = new QScrollArea;
    pScroll->setWidgetResizable(true);
    pScroll->setWidget(m_pContent);
    // From here on m_pContent is the scroll area, no longer the inner widget. The add methods
    // reach the inner layout through the cast to QScrollArea and its widget(), so they can be
    // called only after this line.
    m_pContent = pScroll;
    m_pLayout->addWidget(pScroll);
    // Without a target the panel keeps an empty scroll area.
    if (!m_pTarget)
        return;
    if (BuildConfiguration* pConfiguration = m_pTarget->activeBuildConfiguration()) {
        addConfigurationChooser(pConfiguration);
        addBuildConfigurationPage(pConfiguration);
        addStepList(tr("Build Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_BUILD));
        addStepList(tr("Clean Steps"), pConfiguration->stepList(Constants::BUILDSTEPS_CLEAN));
    }
    if (DeployConfiguration* pDeploy = m_pTarget->activeDeployConfiguration()) {
        addStepList(tr("Deploy Steps: %1").arg(pDeploy->displayName()), pDeploy->stepList());
        addDeployPage(pDeploy);
    }
    addRunPage();
    // The stretch goes in after the last group and takes the spare height, so the groups stay
    // packed at the top.
    pContentLayout->addStretch(1);
}

void BuildRunPanel::addStepList(const QString& in_cTitle, BuildStepList* in_pList)
{
    if (!in_pList)
        return;
    // An empty list is followed too, so that its first inserted step replaces the "No steps."
    // label.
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
        // The label is filled once by hand, because updateSummary reports only later changes. With
        // the label as context, the connection ends when the page is deleted.
        showSummary();
        connect(pWidget, &BuildStepConfigWidget::updateSummary, pSummary, showSummary);
        pLayout->addWidget(pSummary);
        pLayout->addWidget(pWidget);
    }
    qobject_cast<QScrollArea*>(m_pContent)->widget()->layout()->addWidget(pGroup);
}

void BuildRunPanel::addDeployPage(DeployConfiguration* in_pConfiguration)
{
    // A configuration without a page of its own gives null, and no empty group is shown.
    NamedWidget* pPage = DeployConfigurationFactory::createConfigWidget(in_pConfiguration);
    if (!pPage)
        return;
    auto* pGroup = new QGroupBox(pPage->displayName());
    pGroup->setObjectName(QStringLiteral("deployPage"));
    auto* pLayout = new QVBoxLayout(pGroup);
    pLayout->addWidget(pPage);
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

// Which build configuration is active, and Add: a configuration of one of the factory's builds, named by the
// user, made active.
void BuildRunPanel::addConfigurationChooser(BuildConfiguration* in_pActive)
{
    auto* pRow = new QWidget;
    auto* pLayout = new QHBoxLayout(pRow);
    pLayout->addWidget(new QLabel(tr("Build configuration:")));
    auto* pChooser = new QComboBox;
    pChooser->setObjectName(QStringLiteral("comboBox_buildConfiguration"));
    // StrongFocus leaves out focus by wheel, the combo box's default. With that default, turning
    // the wheel would focus the chooser first and the hasFocus test in eventFilter would let the
    // event through.
    pChooser->setFocusPolicy(Qt::StrongFocus);
    pChooser->installEventFilter(this);
    for (BuildConfiguration* pConfiguration : m_pTarget->buildConfigurations())
        pChooser->addItem(pConfiguration->displayName());
    // Rows are added in the order of buildConfigurations(), so a row number is also an index into
    // that list, here and in the handler below.
    pChooser->setCurrentIndex(m_pTarget->buildConfigurations().indexOf(in_pActive));
    // The signal activated comes from the user's choice alone, not from setCurrentIndex. The list
    // may have changed since the rows were filled; value() then yields null for an index past its
    // end, and nothing is switched.
    connect(pChooser, QOverload<int>::of(&QComboBox::activated), this, [this](int in_nIndex) {
        if (BuildConfiguration* pConfiguration = m_pTarget ? m_pTarget->buildConfigurations().value(in_nIndex) : nullptr)
            SessionManager::setActiveBuildConfiguration(m_pTarget, pConfiguration, SetActive::Cascade);
    });
    pLayout->addWidget(pChooser);
    auto* pAdd = new QPushButton(tr("Add"));
    pAdd->setObjectName(QStringLiteral("pushButton_addBuildConfiguration"));
    auto* pMenu = new QMenu(pAdd);
    BuildConfigurationFactory* pFactory = BuildConfigurationFactory::find(m_pTarget);
    const QList<BuildInfo> cBuilds = pFactory ? pFactory->allAvailableBuilds(m_pTarget) : QList<BuildInfo>();
    // Each entry carries its position, not the BuildInfo: the third one passes 2, and
    // addBuildConfiguration fetches the list again to find it.
    for (int nBuild = 0; nBuild < cBuilds.size(); ++nBuild)
        connect(pMenu->addAction(cBuilds[nBuild].displayName), &QAction::triggered, this,
                [this, nBuild] { addBuildConfiguration(nBuild); });
    pAdd->setMenu(pMenu);
    // With no factory for the target, or none of its builds available, the button stays visible
    // but disabled.
    pAdd->setEnabled(!cBuilds.isEmpty());
    pLayout->addWidget(pAdd);
    pLayout->addStretch(1);
    qobject_cast<QScrollArea*>(m_pContent)->widget()->layout()->addWidget(pRow);
    const auto rebuildLater = [this] { QTimer::singleShot(0, this, &BuildRunPanel::rebuild); };
    // pRow as context ends these connections with the page, so repeated rebuilds don't pile them
    // up. The timer itself is bound to the panel, so a rebuild already queued still runs after
    // pRow is gone.
    connect(m_pTarget, &Target::addedBuildConfiguration, pRow, rebuildLater);
    connect(m_pTarget, &Target::removedBuildConfiguration, pRow, rebuildLater);
}

void BuildRunPanel::addBuildConfiguration(int in_nBuild)
{
    BuildConfigurationFactory* pFactory = m_pTarget ? BuildConfigurationFactory::find(m_pTarget) : nullptr;
    // For an index out of range value() returns a default BuildInfo, and its empty display name is
    // what the next test takes as "no such build".
    BuildInfo cInfo = pFactory ? pFactory->allAvailableBuilds(m_pTarget).value(in_nBuild) : BuildInfo();
    if (!pFactory || cInfo.displayName.isEmpty())
        return;
    bool bOk = false;
    const QString cName = QInputDialog::getText(this, tr("New Configuration"), tr("New configuration name:"),
                                                QLineEdit::Normal, cInfo.displayName, &bOk).trimmed();
    // The question's loop may have closed the project: the target and its factory are looked up again.
    pFactory = m_pTarget ? BuildConfigurationFactory::find(m_pTarget) : nullptr;
    if (!bOk || cName.isEmpty() || !pFactory)
        return;
    // Names are compared without regard to case, after trimming: " debug " is refused when "Debug"
    // exists, and the message quotes the existing spelling. The user then has to start again from
    // Add.
    for (const BuildConfiguration* pOther : m_pTarget->buildConfigurations()) {
        if (pOther->displayName().compare(cName, Qt::CaseInsensitive) == 0) {
            QMessageBox::warning(this, tr("New Configuration"),
                                 tr("A build configuration named \"%1\" already exists. Choose another name.")
                                     .arg(pOther->displayName()));
            return;
        }
    }
    // Only the name is replaced; the rest of the chosen build's info goes to the factory as it
    // was. If create returns null, nothing is added and the active configuration stays.
    cInfo.displayName = cName;
    if (BuildConfiguration* pConfiguration = pFactory->create(m_pTarget, cInfo)) {
        // Added first, so that the target already has the configuration when it is made active.
        m_pTarget->addBuildConfiguration(pConfiguration);
        SessionManager::setActiveBuildConfiguration(m_pTarget, pConfiguration, SetActive::NoCascade);
    }
}

// A change of the list's steps shows the panel again, once the change is over.
void BuildRunPanel::followList(BuildStepList* in_pList)
{
    const auto rebuildLater = [this] { QTimer::singleShot(0, this, &BuildRunPanel::rebuild); };
    // m_pContent is the context so that the connections end with the page that shows this list;
    // the rebuilt page makes its own.
    connect(in_pList, &BuildStepList::stepInserted, m_pContent, rebuildLater);
    connect(in_pList, &BuildStepList::stepRemoved, m_pContent, rebuildLater);
    connect(in_pList, &BuildStepList::stepMoved, m_pContent, rebuildLater);
}

// Under the page's own title when it has one.
void BuildRunPanel::addRunPage()
{
    RunConfiguration* pConfiguration = m_pTarget->activeRunConfiguration();
    // Both a missing run configuration and one without a widget end here, leaving the panel
    // without a run group.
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
