#include "projectexplorer/ToolChainKitInformation.h"

#include "projectexplorer/Kit.h"
#include "projectexplorer/ToolChain.h"
#include "projectexplorer/ToolChainManager.h"

namespace ProjectExplorer {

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

ToolChain* ToolChainKitInformation::toolChain(const Kit* in_pKit, Core::Id in_cLanguage)
{
    const QByteArray cId = toolChainId(in_pKit, in_cLanguage);
    return cId.isEmpty() ? nullptr : ToolChainManager::findToolChain(cId);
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
