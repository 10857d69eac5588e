#pragma once

#include "config/DevkitManager.h"

namespace Morvanth::Config {

// Gives the manager a root alias list for the life of the object, then restores the one it had.
class RootsScope
{
public:
    RootsScope(DevkitManager& in_cManager, const DK_LIST* in_pRoots)
        : m_cManager(in_cManager), m_pPrevious(in_cManager.roots())
    {
        in_cManager.setRoots(in_pRoots);
    }
    ~RootsScope() { m_cManager.setRoots(m_pPrevious); }
    RootsScope(const RootsScope&) = delete;
    RootsScope& operator=(const RootsScope&) = delete;

private:
    DevkitManager& m_cManager;
    const DK_LIST* m_pPrevious;
};

} // namespace Morvanth::Config
