/*
 * Reads and writes a kit's system root as a string value under one id; a null kit reads as an
 * empty file name and ignores writes.
 */
#include "projectexplorer/SysRootKitInformation.h"

#include "projectexplorer/Kit.h"

namespace ProjectExplorer {

Core::Id SysRootKitInformation::id()
{
    return "PE.Profile.SysRoot";
}

Utils::FileName SysRootKitInformation::sysRoot(const Kit* in_pKit)
{
    return in_pKit ? Utils::FileName::fromString(in_pKit->value(id()).toString()) : Utils::FileName();
}

void SysRootKitInformation::setSysRoot(Kit* in_pKit, const Utils::FileName& in_cFolder)
{
    if (in_pKit)
        in_pKit->setValue(id(), in_cFolder.toString());
}

} // namespace ProjectExplorer
