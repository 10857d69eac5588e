#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QTabWidget;

namespace ProjectExplorer {

class Project;

// The Projects mode: the registered project panels of the project tree's current project, one tab each.
// The panels are made while the mode is shown and again when the current project changes.
class ProjectWindow : public QWidget
{
    Q_OBJECT

public:
    ProjectWindow();

    QTabWidget* panels() const;

protected:
    void showEvent(QShowEvent* in_pEvent) override;

private:
    void rebuild();
    void followTargets(Project* in_pProject);

    QLabel* m_pTitle;
    QTabWidget* m_pPanels;
    QPointer<Project> m_pShown;
    bool m_bBuilt = false;
    QList<QMetaObject::Connection> m_cTargetFollow;
};

} // namespace ProjectExplorer
