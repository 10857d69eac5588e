/*
 * Holds the steps of one list in order, owns them and reports each insertion, removal and move
 * with its position. Insertions go through insertStep, and clear goes through removeStep, so the
 * signals are sent for bulk changes too. The list is stored as a count plus one numbered entry per
 * step, and loading hands each entry to the step factories.
 */
#include "projectexplorer/BuildStepList.h"

#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepFactory.h"
#include "projectexplorer/Target.h"

namespace ProjectExplorer {

namespace {

const char g_cCountKey[] = "ProjectExplorer.BuildStepList.StepsCount";
const char g_cStepKey[] = "ProjectExplorer.BuildStepList.Step.";

} // namespace

BuildStepList::BuildStepList(QObject* in_pParent, Core::Id in_cId) : ProjectConfiguration(in_pParent, in_cId) {}

BuildStepList::~BuildStepList()
{
    // The steps are also QObject children of the list; deleting one takes it out of the child
    // list, so the base destructor does not delete it again.
    qDeleteAll(m_cSteps);
}

QList<BuildStep*> BuildStepList::steps() const
{
    return m_cSteps;
}

int BuildStepList::count() const
{
    return m_cSteps.size();
}

bool BuildStepList::isEmpty() const
{
    return m_cSteps.isEmpty();
}

BuildStep* BuildStepList::at(int in_nPosition) const
{
    // QList::value answers null for a position out of range, where operator[] would be invalid.
    return m_cSteps.value(in_nPosition);
}

void BuildStepList::insertStep(int in_nPosition, BuildStep* in_pStep)
{
    // Positions out of range are clamped: with three steps, 7 becomes 3 and -1 becomes 0. The
    // signal carries the clamped position.
    const int nPosition = qBound(0, in_nPosition, m_cSteps.size());
    // The parent is what BuildStep::stepList reads, so it must be this list before listeners hear
    // of the step.
    in_pStep->setParent(this);
    m_cSteps.insert(nPosition, in_pStep);
    emit stepInserted(nPosition);
}

void BuildStepList::appendStep(BuildStep* in_pStep)
{
    insertStep(m_cSteps.size(), in_pStep);
}

bool BuildStepList::removeStep(int in_nPosition)
{
    if (in_nPosition < 0 || in_nPosition >= m_cSteps.size())
        return false;
    // Listeners of aboutToRemoveStep still find the step at its position. At stepRemoved it has
    // left the list but is not yet deleted, so pointers to it are still valid there.
    emit aboutToRemoveStep(in_nPosition);
    BuildStep* pStep = m_cSteps.takeAt(in_nPosition);
    emit stepRemoved(in_nPosition);
    delete pStep;
    return true;
}

void BuildStepList::moveStepUp(int in_nPosition)
{
    // Position 0 has no step above it. Moving position 2 swaps it with 1 and emits stepMoved(2,
    // 1).
    if (in_nPosition <= 0 || in_nPosition >= m_cSteps.size())
        return;
    m_cSteps.swapItemsAt(in_nPosition - 1, in_nPosition);
    emit stepMoved(in_nPosition, in_nPosition - 1);
}

void BuildStepList::clear()
{
    while (!m_cSteps.isEmpty())
        removeStep(m_cSteps.size() - 1);
}

Target* BuildStepList::target() const
{
    // Climbs through every ancestor, so the target is found however deep the list sits below it.
    for (QObject* pParent = parent(); pParent; pParent = pParent->parent()) {
        if (auto* pTarget = qobject_cast<Target*>(pParent))
            return pTarget;
    }
    return nullptr;
}

Project* BuildStepList::project() const
{
    return target() ? target()->project() : nullptr;
}

bool BuildStepList::isActive() const
{
    auto* pOwner = qobject_cast<ProjectConfiguration*>(parent());
    return pOwner && pOwner->isActive();
}

QVariantMap BuildStepList::toMap() const
{
    QVariantMap cMap = ProjectConfiguration::toMap();
    cMap.insert(QLatin1String(g_cCountKey), m_cSteps.size());
    for (int i = 0; i < m_cSteps.size(); ++i)
        cMap.insert(QLatin1String(g_cStepKey) + QString::number(i), m_cSteps[i]->toMap());
    return cMap;
}

bool BuildStepList::fromMap(const QVariantMap& in_cMap)
{
    // The old steps go first, so a failure in the base class leaves an empty list.
    clear();
    if (!ProjectConfiguration::fromMap(in_cMap))
        return false;
    const int nCount = in_cMap.value(QLatin1String(g_cCountKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        const QVariantMap cStepMap = in_cMap.value(QLatin1String(g_cStepKey) + QString::number(i)).toMap();
        // Steps that follow a skipped entry move up: if entry 1 of 0 to 2 cannot be restored,
        // entries 0 and 2 end at positions 0 and 1.
        if (BuildStep* pStep = BuildStepFactory::restoreStep(this, cStepMap))
            appendStep(pStep);
        else
            qWarning("No factory restores the build step %s.", qPrintable(idFromMap(cStepMap).toString()));
    }
    return true;
}

} // namespace ProjectExplorer
