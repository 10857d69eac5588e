#pragma once

#include <QPointer>
#include <QWidget>

class QVBoxLayout;

namespace ProjectExplorer {

class BuildConfiguration;
class BuildStepList;
class Target;

// The Build & Run panel of one target in the Projects mode: the active build configuration's settings page,
// the steps of its build and clean lists and of the active deploy configuration, each with its summary and
// settings widget.
class BuildRunPanel : public QWidget
{
    Q_OBJECT

public:
    explicit BuildRunPanel(Target* in_pTarget);

private:
    void rebuild();
    void addBuildConfigurationPage(BuildConfiguration* in_pConfiguration);
    void addConfigurationChooser(BuildConfiguration* in_pActive);
    void addBuildConfiguration(int in_nBuild);
    void addStepList(const QString& in_cTitle, BuildStepList* in_pList);
    void followList(BuildStepList* in_pList);

    QPointer<Target> m_pTarget;
    QVBoxLayout* m_pLayout;
    QWidget* m_pContent = nullptr;
};

} // namespace ProjectExplorer
