/*
 * Keeps a process-wide list of the living factories and supplies the defaults that concrete
 * factories override. The base constructor and destructor maintain the list, so a loop over it
 * reaches whatever factories exist at that moment. By default nothing is detected, created or
 * restored; a subclass names its type through the protected setters, and canRestore() compares
 * stored maps with it.
 */
#include "projectexplorer/ToolChainFactory.h"

#include "projectexplorer/ToolChain.h"

namespace ProjectExplorer {

namespace {

QList<ToolChainFactory*>& factories()
{
    // Local to the function so that the list exists before the first factory registers, even one
    // constructed during static initialisation.
    static QList<ToolChainFactory*> s_cFactories;
    return s_cFactories;
}

} // namespace

ToolChainFactory::ToolChainFactory()
{
    factories().append(this);
}

ToolChainFactory::~ToolChainFactory()
{
    factories().removeAll(this);
}

const QList<ToolChainFactory*> ToolChainFactory::allToolChainFactories()
{
    return factories();
}

QString ToolChainFactory::displayName() const
{
    return m_cDisplayName;
}

Core::Id ToolChainFactory::supportedToolChainType() const
{
    return m_cType;
}

QList<Core::Id> ToolChainFactory::supportedLanguages() const
{
    return m_cLanguages;
}

QList<ToolChain*> ToolChainFactory::autoDetect(const QList<ToolChain*>&)
{
    return {};
}

bool ToolChainFactory::canCreate()
{
    return false;
}

ToolChain* ToolChainFactory::create(Core::Id)
{
    return nullptr;
}

bool ToolChainFactory::canRestore(const QVariantMap& in_cMap)
{
    // A factory that has set no type accepts no map; without the first test, a map lacking a type
    // could match the unset one.
    return m_cType.isValid() && typeIdFromMap(in_cMap) == m_cType;
}

ToolChain* ToolChainFactory::restore(const QVariantMap&)
{
    return nullptr;
}

QByteArray ToolChainFactory::idFromMap(const QVariantMap& in_cMap)
{
    return in_cMap.value(QStringLiteral("ProjectExplorer.ToolChain.Id")).toString().toUtf8();
}

Core::Id ToolChainFactory::typeIdFromMap(const QVariantMap& in_cMap)
{
    return ToolChain::typeIdFromMap(in_cMap);
}

void ToolChainFactory::setDisplayName(const QString& in_cName)
{
    m_cDisplayName = in_cName;
}

void ToolChainFactory::setSupportedToolChainType(Core::Id in_cType)
{
    m_cType = in_cType;
}

void ToolChainFactory::setSupportedLanguages(const QList<Core::Id>& in_cLanguages)
{
    m_cLanguages = in_cLanguages;
}

} // namespace ProjectExplorer
