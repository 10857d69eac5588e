#pragma once

#include "coreplugin/Id.h"

#include <QList>

#include <functional>

namespace ProjectExplorer {

class RunConfiguration;
class RunControl;
class RunWorker;

// Makes the worker that runs a run configuration in a run mode (normal, debug). A factory registers
// itself when constructed and leaves the list when destroyed.
class RunWorkerFactory
{
public:
    using WorkerCreator = std::function<RunWorker*(RunControl*)>;
    using Constraint = std::function<bool(RunConfiguration*)>;

    RunWorkerFactory();
    virtual ~RunWorkerFactory();

    static const QList<RunWorkerFactory*> allRunWorkerFactories();
    // The first factory that runs the configuration in the mode; null when none does.
    static RunWorkerFactory* find(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode);

    bool canRun(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode) const;
    WorkerCreator producer() const;

    void setProducer(const WorkerCreator& in_cProducer);
    void addSupportedRunMode(Core::Id in_cRunMode);
    void addConstraint(const Constraint& in_cConstraint);

private:
    WorkerCreator m_cProducer;
    QList<Core::Id> m_cRunModes;
    QList<Constraint> m_cConstraints;
};

} // namespace ProjectExplorer
