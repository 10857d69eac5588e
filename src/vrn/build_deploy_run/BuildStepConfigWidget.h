#pragma once

#include "vrn/projects/ProjectFile.h"

#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepConfigWidget.h"
#include "projectexplorer/Project.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/Target.h"

#include <QPointer>
#include <QSize>

class QComboBox;

namespace Morvanth {
namespace Vrn {

class BuildStep;

// The build or clean step's settings: "Final Step:" (option bit 16 of the configuration) and the summary of
// the command the step runs.
class BuildStepConfigWidget : public ProjectExplorer::BuildStepConfigWidget
{
    Q_OBJECT

public:
    explicit BuildStepConfigWidget(BuildStep* in_pStep);

    // The summary of a command: the display name in bold over the command with its folders left out (except
    // "device://" words), both escaped.
    static QString summary(const QString& in_cName, const QString& in_cProgram, const QString& in_cArguments);

    // The "Final Step:" form of a step widget: label, "No"/"Yes" combo box, description and spacer in a row,
    // texts translated in the context; answers the combo box.
    struct FinalStepForm
    {
        const char* context;
        const char* layoutName;
        const char* description;
        QSize size;
        int spacerWidth;
        bool keepRightMargin;
    };
    static QComboBox* buildFinalStepForm(QWidget* in_pWidget, const FinalStepForm& in_cForm);

    // The widget hides at once and goes from the event loop when the object it shows is destroyed (a kit
    // removal takes a target with its configurations and steps): none of its slots runs on that object again.
    static void retireWith(QWidget* in_pWidget, QObject* in_pShown);

    // Calls the widget's label slot on changes of the IDE's settings, the target's kit and the project's name,
    // and its details slot on changes of the settings, the project's name and its project file; the widget
    // retires with the step.
    template <typename Widget>
    static void followChanges(Widget* in_pWidget, ProjectExplorer::BuildStep* in_pStep, void (Widget::*in_pLabel)(),
                              void (Widget::*in_pDetails)())
    {
        for (auto pSlot : {in_pLabel, in_pDetails}) {
            if (auto* pPlugin = ProjectExplorer::ProjectExplorerPlugin::instance())
                connect(pPlugin, &ProjectExplorer::ProjectExplorerPlugin::settingsChanged, in_pWidget, pSlot);
            if (ProjectExplorer::Project* pProject = in_pStep->project())
                connect(pProject, &ProjectExplorer::Project::displayNameChanged, in_pWidget, pSlot);
        }
        if (ProjectExplorer::Target* pTarget = in_pStep->target())
            connect(pTarget, &ProjectExplorer::Target::kitChanged, in_pWidget, in_pLabel);
        // A property edited on the build settings page changes the command at once.
        if (Projects::ProjectFile* pFile = Projects::ProjectFile::ofProject(in_pStep->project()))
            connect(pFile, &Projects::ProjectFile::projectFileChanged, in_pWidget, in_pDetails);
        retireWith(in_pWidget, in_pStep);
    }

private slots:
    void onFinalIndexChanged(int in_nIndex);
    void onUpdateSettingsOverrrideLabel();
    void onUpdateDetails();

private:
    QPointer<BuildStep> m_pStep;
    QComboBox* m_pFinal = nullptr;
};

} // namespace Vrn
} // namespace Morvanth
