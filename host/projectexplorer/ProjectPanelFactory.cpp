/*
 * Holds the factories of project pages in one list that stays sorted by priority as they are
 * registered. A factory itself is a set of values plus two optional functions, one deciding which
 * projects it suits and one making the page. Its destructor takes it off the list, so the list
 * keeps no pointer to a deleted factory.
 */
#include "projectexplorer/ProjectPanelFactory.h"

#include <algorithm>

namespace ProjectExplorer {

namespace {

QList<ProjectPanelFactory*>& registered()
{
    static QList<ProjectPanelFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

ProjectPanelFactory::ProjectPanelFactory() = default;

ProjectPanelFactory::~ProjectPanelFactory()
{
    registered().removeAll(this);
}

void ProjectPanelFactory::registerFactory(ProjectPanelFactory* in_pFactory)
{
    QList<ProjectPanelFactory*>& cFactories = registered();
    // Finds the place after all entries of equal priority, so equals keep their order of
    // registration: with 10, 20, 20 listed, a new 20 goes to index 3 and a new 10 to index 1.
    auto it = std::upper_bound(cFactories.begin(), cFactories.end(), in_pFactory,
                               [](ProjectPanelFactory* a, ProjectPanelFactory* b) { return a->priority() < b->priority(); });
    cFactories.insert(it, in_pFactory);
}

QList<ProjectPanelFactory*> ProjectPanelFactory::factories()
{
    return registered();
}

void ProjectPanelFactory::destroyFactories()
{
    const QList<ProjectPanelFactory*> cFactories = registered();
    // Emptied before the deletion, because each destructor also removes its factory from this
    // list; qDeleteAll() walks the copy.
    registered().clear();
    qDeleteAll(cFactories);
}

int ProjectPanelFactory::priority() const
{
    return m_nPriority;
}

void ProjectPanelFactory::setPriority(int in_nPriority)
{
    // A factory already listed is not moved, so set the priority before registerFactory().
    m_nPriority = in_nPriority;
}

QString ProjectPanelFactory::displayName() const
{
    return m_cDisplayName;
}

void ProjectPanelFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

QString ProjectPanelFactory::icon() const
{
    return m_cIcon;
}

void ProjectPanelFactory::setIcon(const QString& in_cIcon)
{
    m_cIcon = in_cIcon;
}

void ProjectPanelFactory::setCreateWidgetFunction(const WidgetCreator& in_cCreator)
{
    m_cCreator = in_cCreator;
}

void ProjectPanelFactory::setSupportsFunction(const SupportsFunction& in_cSupports)
{
    m_cSupports = in_cSupports;
}

bool ProjectPanelFactory::supports(Project* in_pProject) const
{
    // A factory without this function suits every project.
    return !m_cSupports || m_cSupports(in_pProject);
}

QWidget* ProjectPanelFactory::createWidget(Project* in_pProject) const
{
    return m_cCreator ? m_cCreator(in_pProject) : nullptr;
}

} // namespace ProjectExplorer
