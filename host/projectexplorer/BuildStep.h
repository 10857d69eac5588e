#pragma once

#include "projectexplorer/ProjectConfiguration.h"
#include "projectexplorer/Task.h"

#include <QList>
#include <QStringList>

#include <cstddef>

namespace ProjectExplorer {

class BuildConfiguration;
class BuildStepConfigWidget;
class BuildStepList;
class DeployConfiguration;

// One step of a build, clean or deploy step list. A build first calls init on every step it queued, then
// finalizeSteps on every step for each finalize stage (0 up to the largest finalizeStageCount), all with the
// same lists, which the steps may reorder; then it runs the steps of the final list in order.
class BuildStep : public ProjectConfiguration
{
    Q_OBJECT

public:
    enum class OutputFormat { Stdout, Stderr, NormalMessage, ErrorMessage };
    enum OutputNewlineSetting { DoAppendNewline, DontAppendNewline };

    virtual bool init() = 0;
    // The word the IDE shows for what the step does ("Building", "Cleaning", "Deploying").
    virtual QString activityText() const;
    virtual size_t finalizeStageCount() const;
    virtual void finalizeSteps(size_t in_nStage, const QList<const BuildStep*>& in_cAllSteps, QList<BuildStep*>& io_cSteps,
                               QStringList& io_cNames);

    // The step's settings widget for the Build & Run panel; the caller owns it.
    virtual BuildStepConfigWidget* createConfigWidget();

    // Runs the step; it reports its end with finished.
    void run();
    void cancel();

    bool enabled() const;
    void setEnabled(bool in_bEnabled);

    BuildStepList* stepList() const;
    ProjectConfiguration* projectConfiguration() const;
    BuildConfiguration* buildConfiguration() const;
    DeployConfiguration* deployConfiguration() const;
    Target* target() const;
    Project* project() const override;
    bool isActive() const override;

    QVariantMap toMap() const override;
    bool fromMap(const QVariantMap& in_cMap) override;

signals:
    void addTask(const ProjectExplorer::Task& in_cTask, int in_nLinkedOutputLines = 0, int in_nSkipLines = 0);
    void addOutput(const QString& in_cText, ProjectExplorer::BuildStep::OutputFormat in_nFormat,
                   ProjectExplorer::BuildStep::OutputNewlineSetting in_nNewline = DoAppendNewline);
    void enabledChanged();
    void finished(bool in_bSuccess);

protected:
    BuildStep(BuildStepList* in_pStepList, Core::Id in_cId);

    virtual void doRun() = 0;
    virtual void doCancel();

private:
    bool m_bEnabled = true;
};

} // namespace ProjectExplorer

Q_DECLARE_METATYPE(ProjectExplorer::BuildStep::OutputFormat)
