#pragma once

#include "coreplugin/Id.h"

#include "utils/FileName.h"

namespace ProjectExplorer {

class Kit;

// The folder the kit's compiler takes as the root of its system headers and libraries.
class SysRootKitInformation
{
public:
    static Core::Id id();
    static Utils::FileName sysRoot(const Kit* in_pKit);
    static void setSysRoot(Kit* in_pKit, const Utils::FileName& in_cFolder);
};

} // namespace ProjectExplorer
