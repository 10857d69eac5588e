/*
 * Fills a combo box with the open projects as they are when the page is made, and maps the chosen
 * entry back to a project.
 */
#include "projectexplorer/ProjectWizardPage.h"

#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectTree.h"
#include "projectexplorer/SessionManager.h"

#include <QComboBox>
#include <QFormLayout>

namespace ProjectExplorer {

ProjectWizardPage::ProjectWizardPage(QWidget* in_pParent) : QWizardPage(in_pParent), m_pProjects(new QComboBox)
{
    setTitle(tr("Project Management"));
    m_pProjects->setObjectName(QStringLiteral("projectComboBox"));
    m_pProjects->addItem(tr("<None>"));
    Project* pPreferred = ProjectTree::currentProject() ? ProjectTree::currentProject() : SessionManager::startupProject();
    for (Project* pProject : SessionManager::projects()) {
        // Appended in step with the combo box; chosenProject relies on the equal order.
        m_cProjects.append(pProject);
        m_pProjects->addItem(pProject->displayName());
        if (pProject == pPreferred)
            m_pProjects->setCurrentIndex(m_pProjects->count() - 1);
    }
    auto* pLayout = new QFormLayout(this);
    pLayout->addRow(tr("Add to &project:"), m_pProjects);
}

Project* ProjectWizardPage::chosenProject() const
{
    // Entry 0 is the none entry, so the list is one behind the combo box: index 2 gives
    // m_cProjects.at(1), index 0 gives -1 and so null.
    const int nIndex = m_pProjects->currentIndex() - 1;
    return nIndex >= 0 && nIndex < m_cProjects.size() ? m_cProjects.at(nIndex).data() : nullptr;
}

} // namespace ProjectExplorer
