/*
 * Owns the registered tool chains, finds them by id and carries them from one run to the next in a
 * settings file. The static functions work through the one instance pointer, which the constructor
 * sets and the destructor clears. Stored tool chains are registered before detected ones, so on a
 * clash of ids the stored one stays. Changes to the list raise a global revision, by which
 * ToolChainKitInformation tells whether its cached pointers still hold.
 */
#include "projectexplorer/ToolChainManager.h"

#include "projectexplorer/ToolChain.h"
#include "projectexplorer/ToolChainFactory.h"

#include "coreplugin/ICore.h"

#include "utils/PersistentSettings.h"
#include "utils/QtcAssert.h"

#include <QAtomicInteger>
#include <QDir>

namespace ProjectExplorer {

namespace {

ToolChainManager* g_pInstance = nullptr;
// Lives outside the manager so that the count goes on when a manager is destroyed and an old
// number does not come back. Atomic, since toolChain() lookups may read it on several threads.
QAtomicInteger<quint64> g_nRevision;

const char g_cCountKey[] = "ToolChain.Count";
const char g_cDataKey[] = "ToolChain.";

// The first factory that accepts the map decides: if its restore() gives null, no other factory is
// tried.
ToolChain* restoreToolChain(const QVariantMap& in_cMap)
{
    for (ToolChainFactory* pFactory : ToolChainFactory::allToolChainFactories()) {
        if (pFactory->canRestore(in_cMap))
            return pFactory->restore(in_cMap);
    }
    return nullptr;
}

} // namespace

ToolChainManager::ToolChainManager()
{
    g_pInstance = this;
    changed();
}

ToolChainManager::~ToolChainManager()
{
    qDeleteAll(m_cToolChains);
    g_pInstance = nullptr;
    // Makes cached pointers to the tool chains just deleted stop matching.
    changed();
}

quint64 ToolChainManager::revision()
{
    return g_nRevision;
}

void ToolChainManager::changed()
{
    ++g_nRevision;
}

ToolChainManager* ToolChainManager::instance()
{
    return g_pInstance;
}

QString ToolChainManager::fileName()
{
    return QDir(Core::ICore::userResourcePath()).filePath(QStringLiteral("toolchains.json"));
}

QList<ToolChain*> ToolChainManager::toolChains()
{
    return g_pInstance ? g_pInstance->m_cToolChains : QList<ToolChain*>();
}

ToolChain* ToolChainManager::findToolChain(const QByteArray& in_cId)
{
    for (ToolChain* pToolChain : toolChains()) {
        if (pToolChain->id() == in_cId)
            return pToolChain;
    }
    return nullptr;
}

bool ToolChainManager::registerToolChain(ToolChain* in_pToolChain)
{
    QTC_ASSERT(g_pInstance, return false);
    // Another object with an id already taken is refused too, because findToolChain() returns the
    // first match and would not reach the second.
    if (!in_pToolChain || g_pInstance->m_cToolChains.contains(in_pToolChain) || findToolChain(in_pToolChain->id()))
        return false;
    g_pInstance->m_cToolChains.append(in_pToolChain);
    changed();
    emit g_pInstance->toolChainAdded(in_pToolChain);
    return true;
}

void ToolChainManager::deregisterToolChain(ToolChain* in_pToolChain)
{
    if (!g_pInstance || !g_pInstance->m_cToolChains.removeOne(in_pToolChain))
        return;
    // The tool chain is out of the list and the revision raised before the signal, but it is
    // deleted only afterwards: directly connected slots can still read it, while lookups no longer
    // find it.
    changed();
    emit g_pInstance->toolChainRemoved(in_pToolChain);
    delete in_pToolChain;
}

bool ToolChainManager::isLoaded()
{
    return g_pInstance && g_pInstance->m_bLoaded;
}

void ToolChainManager::restoreToolChains()
{
    QString cError;
    const QVariantMap cData = Utils::PersistentSettings::load(fileName(), &m_cSaved, &cError);
    if (!cError.isEmpty())
        qWarning("%s", qPrintable(cError));
    // A missing count converts to 0: nothing is restored, but detection still runs. A count of 2
    // reads the keys "ToolChain.0" and "ToolChain.1".
    const int nCount = cData.value(QLatin1String(g_cCountKey)).toInt();
    for (int i = 0; i < nCount; ++i) {
        const QVariantMap cMap = cData.value(QLatin1String(g_cDataKey) + QString::number(i)).toMap();
        ToolChain* pToolChain = restoreToolChain(cMap);
        if (!pToolChain)
            qWarning("No factory restores the tool chain %s.", ToolChainFactory::idFromMap(cMap).constData());
        else if (!registerToolChain(pToolChain))
            delete pToolChain;
    }
    for (ToolChainFactory* pFactory : ToolChainFactory::allToolChainFactories()) {
        // Each factory is given the list as it stands by then, including what earlier factories
        // found. A refused tool chain still belongs to this loop, so it is deleted here.
        for (ToolChain* pToolChain : pFactory->autoDetect(m_cToolChains)) {
            if (!registerToolChain(pToolChain))
                delete pToolChain;
        }
    }
    m_bLoaded = true;
    emit toolChainsLoaded();
}

void ToolChainManager::saveToolChains() const
{
    QVariantMap cData;
    cData.insert(QLatin1String(g_cCountKey), m_cToolChains.size());
    for (int i = 0; i < m_cToolChains.size(); ++i)
        cData.insert(QLatin1String(g_cDataKey) + QString::number(i), m_cToolChains[i]->toMap());
    QString cError;
    if (!Utils::PersistentSettings::save(fileName(), cData, &m_cSaved, &cError))
        qWarning("%s", qPrintable(cError));
}

} // namespace ProjectExplorer
