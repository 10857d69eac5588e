#include "projectexplorer/ProjectWindow.h"

#include "projectexplorer/BuildRunPanel.h"
#include "projectexplorer/Kit.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectPanelFactory.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/Target.h"

#include <QIcon>
#include <QLabel>
#include <QTabWidget>
#include <QVariant>
#include <QVBoxLayout>

namespace ProjectExplorer {

ProjectWindow::ProjectWindow() : m_pTitle(new QLabel), m_pPanels(new QTabWidget)
{
    setObjectName(QStringLiteral("ProjectWindow"));
    m_pTitle->setObjectName(QStringLiteral("ProjectTitle"));
    QFont cFont = m_pTitle->font();
    cFont.setBold(true);
    cFont.setPointSizeF(cFont.pointSizeF() * 1.4);
    m_pTitle->setFont(cFont);
    m_pTitle->setTextFormat(Qt::PlainText);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(m_pTitle);
    pLayout->addWidget(m_pPanels, 1);
    connect(ProjectTree::instance(), &ProjectTree::currentProjectChanged, this, [this] {
        if (isVisible())
            rebuild();
        else
            m_bBuilt = false;
    });
}

QTabWidget* ProjectWindow::panels() const
{
    return m_pPanels;
}

void ProjectWindow::showEvent(QShowEvent* in_pEvent)
{
    if (!m_bBuilt || m_pShown != ProjectTree::currentProject())
        rebuild();
    QWidget::showEvent(in_pEvent);
}

void ProjectWindow::rebuild()
{
    while (m_pPanels->count() > 0) {
        QWidget* pPanel = m_pPanels->widget(0);
        m_pPanels->removeTab(0);
        delete pPanel;
    }
    Project* pProject = ProjectTree::currentProject();
    m_pShown = pProject;
    m_bBuilt = true;
    watch(pProject);
    m_pTitle->setText(pProject ? pProject->displayName() : tr("No project is open."));
    if (!pProject)
        return;
    for (ProjectPanelFactory* pFactory : ProjectPanelFactory::factories()) {
        if (!pFactory->supports(pProject))
            continue;
        if (QWidget* pPanel = pFactory->createWidget(pProject))
            m_pPanels->addTab(pPanel, QIcon(pFactory->icon()), pFactory->displayName());
    }
    // A tab's text takes '&' for a mnemonic: the panel's name and the kit's show it doubled.
    for (Target* pTarget : pProject->targets()) {
        const QString cTitle = tr("Build & Run: %1").arg(pTarget->kit() ? pTarget->kit()->displayName() : QString());
        auto* pPanel = new BuildRunPanel(pTarget);
        pPanel->setProperty("target", QVariant::fromValue(static_cast<QObject*>(pTarget)));
        m_pPanels->addTab(pPanel, QString(cTitle).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
}

void ProjectWindow::watch(Project* in_pProject)
{
    for (const QMetaObject::Connection& cConnection : qAsConst(m_cWatches))
        disconnect(cConnection);
    m_cWatches.clear();
    if (!in_pProject)
        return;
    m_cWatches << connect(in_pProject, &Project::displayNameChanged, this,
                          [this, in_pProject] { m_pTitle->setText(in_pProject->displayName()); });
    m_cWatches << connect(in_pProject, &Project::addedTarget, this, &ProjectWindow::onProjectChanged);
    m_cWatches << connect(in_pProject, &Project::removedTarget, this, &ProjectWindow::onProjectChanged);
    m_cWatches << connect(in_pProject, &Project::parsingFinished, this, &ProjectWindow::onProjectChanged);
    m_cWatches << connect(in_pProject, &Project::aboutToRemoveTarget, this, &ProjectWindow::onAboutToRemoveTarget);
}

// Made again once the signal's sender is done: a panel may be what changed the project.
void ProjectWindow::onProjectChanged()
{
    if (!isVisible()) {
        m_bBuilt = false;
        return;
    }
    if (m_bRebuildQueued)
        return;
    m_bRebuildQueued = true;
    QMetaObject::invokeMethod(this, [this] {
        m_bRebuildQueued = false;
        if (isVisible())
            rebuild();
        else
            m_bBuilt = false;
    }, Qt::QueuedConnection);
}

// A target's panel goes before its target.
void ProjectWindow::onAboutToRemoveTarget(const QObject* in_pTarget)
{
    for (int i = m_pPanels->count() - 1; i >= 0; --i) {
        QWidget* pPanel = m_pPanels->widget(i);
        if (pPanel->property("target").value<QObject*>() != in_pTarget)
            continue;
        m_pPanels->removeTab(i);
        pPanel->hide();
        pPanel->deleteLater();
    }
}

} // namespace ProjectExplorer
