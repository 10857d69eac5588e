#include "resources/Resources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE and Q_CLEANUP_RESOURCE declare the bundles' functions, so they are used outside any namespace.
static void initBundles()
{
    Q_INIT_RESOURCE(zelk_debugger_res);
    Q_INIT_RESOURCE(zelk_memory);
    Q_INIT_RESOURCE(zelk_res);
    Q_INIT_RESOURCE(zelk_vrn_debugger);
    Q_INIT_RESOURCE(zelk_images);
    Q_INIT_RESOURCE(zelk_splash);
    Q_INIT_RESOURCE(zelk_welcome);
    Q_INIT_RESOURCE(zelk_settings);
    Q_INIT_RESOURCE(zelk_build_deploy_run);
}

static void cleanupBundles()
{
    Q_CLEANUP_RESOURCE(zelk_debugger_res);
    Q_CLEANUP_RESOURCE(zelk_memory);
    Q_CLEANUP_RESOURCE(zelk_res);
    Q_CLEANUP_RESOURCE(zelk_vrn_debugger);
    Q_CLEANUP_RESOURCE(zelk_images);
    Q_CLEANUP_RESOURCE(zelk_splash);
    Q_CLEANUP_RESOURCE(zelk_welcome);
    Q_CLEANUP_RESOURCE(zelk_settings);
    Q_CLEANUP_RESOURCE(zelk_build_deploy_run);
}

namespace Morvanth {
namespace Vrn {
namespace Plugin {

void registerResources()
{
    initBundles();
}

void unregisterResources()
{
    cleanupBundles();
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
