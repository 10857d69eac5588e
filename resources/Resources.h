#pragma once

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// Registers the plug-in's embedded resource bundles (icons, fonts, images, welcome page texts, a form) with
// Qt's resource system. Called when the plug-in library loads; registering twice is harmless.
void registerResources();
// Withdraws the bundles again; called when the library unloads.
void unregisterResources();

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
