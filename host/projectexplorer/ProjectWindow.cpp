/*
 * Shows the panels of the current project as tabs and makes them lazily. A change of project or
 * targets only marks them out of date while the window is hidden; showEvent then calls rebuild,
 * and a visible window rebuilds itself. m_bBuilt and m_pShown hold what the tabs stand for, and
 * followTargets moves the target connections to the project shown.
 */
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
#include <QTimer>
#include <QVBoxLayout>

namespace ProjectExplorer {

ProjectWindow::ProjectWindow() : m_pTitle(new QLabel), m_pPanels(new QTabWidget)
{
    setObjectName(QStringLiteral("ProjectWindow"));
    QFont cFont = m_pTitle->font();
    cFont.setBold(true);
    cFont.setPointSizeF(cFont.pointSizeF() * 1.4);
    m_pTitle->setFont(cFont);
    // Plain text, so that a project name with angle brackets is not read as markup.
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

// m_pShown turns null when its project is deleted, so a new project at the same address is not
// mistaken for it.
void ProjectWindow::showEvent(QShowEvent* in_pEvent)
{
    if (!m_bBuilt || m_pShown != ProjectTree::currentProject())
        rebuild();
    QWidget::showEvent(in_pEvent);
}

void ProjectWindow::rebuild()
{
    // removeTab does not delete the page, so each is deleted here; index 0 is taken until no tab
    // is left.
    while (m_pPanels->count() > 0) {
        QWidget* pPanel = m_pPanels->widget(0);
        m_pPanels->removeTab(0);
        delete pPanel;
    }
    Project* pProject = ProjectTree::currentProject();
    m_pShown = pProject;
    m_bBuilt = true;
    followTargets(pProject);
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
        m_pPanels->addTab(new BuildRunPanel(pTarget), QString(cTitle).replace(QLatin1Char('&'), QLatin1String("&&")));
    }
}

// A target added or removed (a kit came or went) shows the panels again, once the change is over.
void ProjectWindow::followTargets(Project* in_pProject)
{
    for (const QMetaObject::Connection& cConnection : qAsConst(m_cTargetFollow))
        disconnect(cConnection);
    m_cTargetFollow.clear();
    if (!in_pProject)
        return;
    // Several changes in a row cost one rebuild: the first timer sets m_bBuilt again and the later
    // ones find it set. A hidden window is left to showEvent.
    const auto again = [this] {
        m_bBuilt = false;
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !m_bBuilt)
                rebuild();
        });
    };
    m_cTargetFollow << connect(in_pProject, &Project::addedTarget, this, again)
                    << connect(in_pProject, &Project::removedTarget, this, again);
}

} // namespace ProjectExplorer
