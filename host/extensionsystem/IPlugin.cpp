/*
 * Defaults for plug-ins without delayed work whose shutdown is finished when aboutToShutdown
 * returns.
 */
#include "extensionsystem/IPlugin.h"

namespace ExtensionSystem {

IPlugin::IPlugin() = default;

IPlugin::~IPlugin() = default;

bool IPlugin::delayedInitialize()
{
    return false;
}

IPlugin::ShutdownFlag IPlugin::aboutToShutdown()
{
    return SynchronousShutdown;
}

} // namespace ExtensionSystem
