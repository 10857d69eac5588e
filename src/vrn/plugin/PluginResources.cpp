#include "resources/Resources.h"

namespace {

// Registers the embedded resources while the plug-in library is loaded.
struct PluginResources
{
    PluginResources() { Morvanth::Vrn::Plugin::registerResources(); }
    ~PluginResources() { Morvanth::Vrn::Plugin::unregisterResources(); }
};

const PluginResources g_cResources;

} // namespace
