/*
 * Keeps the live factories in the order they were made and picks the one for a run. find asks them
 * in turn with canRun, and the first that accepts wins, so an earlier factory hides a later one
 * for the same case.
 */
#include "projectexplorer/RunWorkerFactory.h"

namespace ProjectExplorer {

namespace {

// A local static, ready for factories made during static initialization.
QList<RunWorkerFactory*>& factories()
{
    static QList<RunWorkerFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

RunWorkerFactory::RunWorkerFactory()
{
    factories().append(this);
}

RunWorkerFactory::~RunWorkerFactory()
{
    factories().removeAll(this);
}

const QList<RunWorkerFactory*> RunWorkerFactory::allRunWorkerFactories()
{
    return factories();
}

RunWorkerFactory* RunWorkerFactory::find(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode)
{
    for (RunWorkerFactory* pFactory : qAsConst(factories())) {
        if (pFactory->canRun(in_pConfiguration, in_cRunMode))
            return pFactory;
    }
    return nullptr;
}

// At least one run mode must be added, since an empty list accepts none; with no constraints every
// configuration passes, otherwise all must agree.
bool RunWorkerFactory::canRun(RunConfiguration* in_pConfiguration, Core::Id in_cRunMode) const
{
    if (!m_cProducer || !m_cRunModes.contains(in_cRunMode))
        return false;
    for (const Constraint& cConstraint : m_cConstraints) {
        if (!cConstraint(in_pConfiguration))
            return false;
    }
    return true;
}

RunWorkerFactory::WorkerCreator RunWorkerFactory::producer() const
{
    return m_cProducer;
}

void RunWorkerFactory::setProducer(const WorkerCreator& in_cProducer)
{
    m_cProducer = in_cProducer;
}

void RunWorkerFactory::addSupportedRunMode(Core::Id in_cRunMode)
{
    m_cRunModes.append(in_cRunMode);
}

void RunWorkerFactory::addConstraint(const Constraint& in_cConstraint)
{
    m_cConstraints.append(in_cConstraint);
}

} // namespace ProjectExplorer
