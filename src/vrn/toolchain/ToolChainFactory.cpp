#include "vrn/toolchain/ToolChainFactory.h"

#include "vrn/toolchain/KitRecordPass.h"
#include "vrn/toolchain/ToolChain.h"

#include "config/Configurations.h"

#include <algorithm>

namespace Morvanth {
namespace Vrn {

ToolChainFactory::ToolChainFactory()
{
    setDisplayName(tr("Zelk ToolChain"));
    setSupportedToolChainType(ToolChain::kTypeId);
    setSupportedLanguages({"C"});
}

// Kits whose tool chain is known already (restored from the settings) get no second one.
// While the kits load in the background nothing is detected: the plug-in registers the tool chains of the
// installed kits once the load has ended.
QList<ProjectExplorer::ToolChain*> ToolChainFactory::autoDetect(const QList<ProjectExplorer::ToolChain*>& in_cAlreadyKnown)
{
    QList<ProjectExplorer::ToolChain*> cToolChains;
    if (Config::Configurations::isLoading())
        return cToolChains;
    for (ToolChain* pToolChain : detectToolChains()) {
        const bool bKnown = std::any_of(in_cAlreadyKnown.begin(), in_cAlreadyKnown.end(), [pToolChain](const ProjectExplorer::ToolChain* p) {
            return *p == *pToolChain && p->displayName() == pToolChain->displayName();
        });
        if (bKnown)
            delete pToolChain;
        else
            cToolChains.append(pToolChain);
    }
    return cToolChains;
}

bool ToolChainFactory::canCreate()
{
    return false;
}

ProjectExplorer::ToolChain* ToolChainFactory::create(Core::Id)
{
    return new ToolChain;
}

// Saved ids begin with the factory's id or, as the host forms ids from the type, with the type id.
bool ToolChainFactory::canRestore(const QVariantMap& in_cMap)
{
    const QByteArray cId = idFromMap(in_cMap);
    return cId.startsWith(QByteArray(ToolChain::kFactoryId) + ':') || cId.startsWith(QByteArray(ToolChain::kTypeId) + ':');
}

ProjectExplorer::ToolChain* ToolChainFactory::restore(const QVariantMap& in_cMap)
{
    // A kit load still running reads these kits: the tool chain waits for its records instead of reading again.
    if (Config::Configurations::isLoading())
        Config::Configurations::instance();
    // The records of all kits are checked at the first tool chain, for the whole restore.
    const Config::KitRecordCache::Check::Use cChecked(KitRecordPass::check());
    auto* pToolChain = new ToolChain;
    if (pToolChain->fromMap(in_cMap))
        return pToolChain;
    delete pToolChain;
    return nullptr;
}

QList<ToolChain*> ToolChainFactory::detectToolChains()
{
    QList<ToolChain*> cToolChains;
    for (const Config::Configurations::Kit* pKit : Config::Configurations::instance()->kits(false)) {
        const QString cName = QString::fromUtf8(pKit->info.name) + tr(" - ") + QString::fromLatin1(pKit->info.build_text);
        cToolChains.append(new ToolChain(cName, *pKit, ProjectExplorer::ToolChain::AutoDetection));
    }
    return cToolChains;
}

} // namespace Vrn
} // namespace Morvanth
