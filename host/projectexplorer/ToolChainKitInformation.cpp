/*
 * Keeps in each kit one map from language to tool chain id, and resolves such an id to the
 * registered tool chain. The setters read the whole map, change one entry and write it back.
 * toolChain() puts two caches before the lookup; both compare the kit's and the manager's
 * revision, so a change makes old answers stop matching and nobody has to clear them.
 */
#include "projectexplorer/ToolChainKitInformation.h"

#include "projectexplorer/Kit.h"
#include "projectexplorer/ToolChain.h"
#include "projectexplorer/ToolChainManager.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

namespace ProjectExplorer {

namespace {

// An answer with the two revisions it was found under, valid only while both still match. The
// pointer may be null: a failed lookup is kept as well.
struct CachedToolChain
{
    quint64 nKit;
    quint64 nToolChains;
    ToolChain* pToolChain;
};

} // namespace

Core::Id ToolChainKitInformation::id()
{
    return "PE.Profile.ToolChainsV3";
}

QByteArray ToolChainKitInformation::toolChainId(const Kit* in_pKit, Core::Id in_cLanguage)
{
    if (!in_pKit)
        return {};
    return in_pKit->value(id()).toMap().value(in_cLanguage.toString()).toString().toUtf8();
}

// Asked often with the same answer: kept per kit and language until the kit or the tool chains change, and
// the last answer once more by each thread, without the lock.
ToolChain* ToolChainKitInformation::toolChain(const Kit* in_pKit, Core::Id in_cLanguage)
{
    if (!in_pKit)
        return nullptr;
    static QMutex s_cMutex;
    static QHash<QPair<const Kit*, Core::Id>, CachedToolChain> s_cCache;
    struct Last
    {
        const Kit* pKit = nullptr;
        Core::Id cLanguage;
        CachedToolChain cAnswer{0, 0, nullptr};
    };
    thread_local Last s_cLast;
    // Both revisions are read before the lookup. A change that comes in between leaves the answer
    // stored under an old number, so the next call looks again.
    const CachedToolChain cNow{in_pKit->revision(), ToolChainManager::revision(), nullptr};
    if (s_cLast.pKit == in_pKit && s_cLast.cLanguage == in_cLanguage && s_cLast.cAnswer.nKit == cNow.nKit
        && s_cLast.cAnswer.nToolChains == cNow.nToolChains)
        return s_cLast.cAnswer.pToolChain;
    const QPair<const Kit*, Core::Id> cKey(in_pKit, in_cLanguage);
    {
        // The lock is released before the lookup. Two threads that miss together both search, and
        // the later insert replaces the earlier one.
        QMutexLocker cLock(&s_cMutex);
        const auto it = s_cCache.constFind(cKey);
        if (it != s_cCache.cend() && it->nKit == cNow.nKit && it->nToolChains == cNow.nToolChains) {
            s_cLast = {in_pKit, in_cLanguage, *it};
            return it->pToolChain;
        }
    }
    const QByteArray cId = toolChainId(in_pKit, in_cLanguage);
    ToolChain* pToolChain = cId.isEmpty() ? nullptr : ToolChainManager::findToolChain(cId);
    QMutexLocker cLock(&s_cMutex);
    // Emptying the cache costs only repeated lookups.
    if (s_cCache.size() >= 1024) // kits come and go: entries of old ones are never asked for again
        s_cCache.clear();
    s_cCache.insert(cKey, {cNow.nKit, cNow.nToolChains, pToolChain});
    s_cLast = {in_pKit, in_cLanguage, {cNow.nKit, cNow.nToolChains, pToolChain}};
    return pToolChain;
}

void ToolChainKitInformation::setToolChain(Kit* in_pKit, ToolChain* in_pToolChain)
{
    if (!in_pKit || !in_pToolChain)
        return;
    QVariantMap cMap = in_pKit->value(id()).toMap();
    cMap.insert(in_pToolChain->language().toString(), QString::fromUtf8(in_pToolChain->id()));
    in_pKit->setValue(id(), cMap);
}

void ToolChainKitInformation::clearToolChain(Kit* in_pKit, Core::Id in_cLanguage)
{
    if (!in_pKit)
        return;
    QVariantMap cMap = in_pKit->value(id()).toMap();
    cMap.remove(in_cLanguage.toString());
    in_pKit->setValue(id(), cMap);
}

} // namespace ProjectExplorer
