#pragma once

#include "coreplugin/Id.h"

namespace ProjectExplorer {

class Kit;
class ToolChain;

// The kit's tool chain per language, stored by tool chain id.
class ToolChainKitInformation
{
public:
    static Core::Id id();
    // The registered tool chain the kit names for the language; null when none.
    static ToolChain* toolChain(const Kit* in_pKit, Core::Id in_cLanguage);
    static QByteArray toolChainId(const Kit* in_pKit, Core::Id in_cLanguage);
    static void setToolChain(Kit* in_pKit, ToolChain* in_pToolChain);
    static void clearToolChain(Kit* in_pKit, Core::Id in_cLanguage);
};

} // namespace ProjectExplorer
