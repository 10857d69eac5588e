/*
 * Edits the save-before-build option on a page that is built on first request and deleted in
 * finish(). The check box starts from the plug-in's settings, and only apply() hands a change
 * back, so finishing without applying leaves the settings as they were.
 */
#include "projectexplorer/ProjectExplorerSettingsPage.h"

#include "projectexplorer/ProjectExplorerPlugin.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace ProjectExplorer {

ProjectExplorerSettingsPage::ProjectExplorerSettingsPage(QObject* in_pParent) : Core::IOptionsPage(in_pParent)
{
    setId("A.ProjectExplorer.BuildAndRunOptions");
    setDisplayName(tr("General"));
    setCategory("K.BuildAndRun");
    setDisplayCategory(tr("Build & Run"));
}

QWidget* ProjectExplorerSettingsPage::widget()
{
    if (m_pWidget)
        return m_pWidget;
    m_pWidget = new QWidget;
    auto* pLayout = new QVBoxLayout(m_pWidget);
    m_pSaveBeforeBuild = new QCheckBox(tr("Save all files before build"));
    m_pSaveBeforeBuild->setObjectName(QStringLiteral("saveBeforeBuild"));
    m_pSaveBeforeBuild->setChecked(ProjectExplorerPlugin::projectExplorerSettings().saveBeforeBuild);
    pLayout->addWidget(m_pSaveBeforeBuild);
    pLayout->addStretch(1);
    return m_pWidget;
}

void ProjectExplorerSettingsPage::apply()
{
    if (!m_pWidget)
        return;
    // Starting from the current settings keeps the fields this page does not show, such as
    // deployBeforeRun.
    ProjectExplorerSettings cSettings = ProjectExplorerPlugin::projectExplorerSettings();
    cSettings.saveBeforeBuild = m_pSaveBeforeBuild->isChecked();
    ProjectExplorerPlugin::setProjectExplorerSettings(cSettings);
}

void ProjectExplorerSettingsPage::finish()
{
    // The QPointer turns null here, so a later apply() does nothing and the next widget() call
    // reads the settings afresh.
    delete m_pWidget;
}

} // namespace ProjectExplorer
