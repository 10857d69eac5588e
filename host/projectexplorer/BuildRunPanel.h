#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace ProjectExplorer {

class BuildConfiguration;
class BuildStepList;
class DeployConfiguration;
class Target;

// The Build & Run panel of one target in the Projects mode: the active build configuration's settings page,
// the steps of its build and clean lists and of the active deploy configuration, each with its summary and
// settings widget, the deploy configuration's page, then the active run configuration's page.
class BuildRunPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BuildRunPanel(Target* in_pTarget);

protected:
    // The wheel over the configuration chooser scrolls the panel unless the chooser has focus.
    bool eventFilter(QObject* in_pWatched, QEvent* in_pEvent) override;

private:
    void rebuild();
    void addBuildConfigurationPage(BuildConfiguration* in_pConfiguration);
    void addConfigurationChooser(BuildConfiguration* in_pActive);
    void addBuildConfiguration(int in_nBuild);
    void addStepList(const QString& in_cTitle, BuildStepList* in_pList);
    void addDeployPage(DeployConfiguration* in_pConfiguration);
    void followList(BuildStepList* in_pList);
    void addRunPage();

    QPointer<Target> m_pTarget;
    QVBoxLayout* m_pLayout;
    QWidget* m_pContent = nullptr;
};

} // namespace ProjectExplorer
