/*
 * Keeps the list of living navigation factories, in order of construction and not sorted by
 * priority, and each factory's id, name and priority.
 */
#include "coreplugin/INavigationWidgetFactory.h"

#include "coreplugin/NavigationWidget.h"

namespace Core {

namespace {

// The static is built on first use, so a factory constructed during static initialisation finds
// the list ready.
QList<INavigationWidgetFactory*>& factories()
{
    static QList<INavigationWidgetFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

INavigationWidgetFactory::INavigationWidgetFactory()
{
    factories().append(this);
}

INavigationWidgetFactory::~INavigationWidgetFactory()
{
    // Off the list first, so that the factory is no longer found there while the side bar lets go
    // of it.
    factories().removeAll(this);
    NavigationWidget::removeFactory(this);
}

const QList<INavigationWidgetFactory*> INavigationWidgetFactory::allNavigationFactories()
{
    return factories();
}

Id INavigationWidgetFactory::id() const
{
    return m_cId;
}

void INavigationWidgetFactory::setId(Id in_cId)
{
    m_cId = in_cId;
}

QString INavigationWidgetFactory::displayName() const
{
    return m_cDisplayName;
}

void INavigationWidgetFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

int INavigationWidgetFactory::priority() const
{
    return m_nPriority;
}

void INavigationWidgetFactory::setPriority(int in_nPriority)
{
    m_nPriority = in_nPriority;
}

} // namespace Core
