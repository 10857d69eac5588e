#pragma once

#include "extensionsystem/IPlugin.h"

namespace Morvanth::Helper {
class IdCheck;
}

namespace Morvanth::Vrn::Plugin {

// The plug-in object that the IDE creates from this library and drives through its start-up and
// shut-down. There is one current instance per library.
class Plugin : public ExtensionSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID "org.qt-project.Qt.QtCreatorPlugin" FILE "Zelk4.json")

public:
    Plugin();
    ~Plugin() override;

    // The current plug-in object; null before the first one is made and after the current one is deleted.
    static Plugin* instance();

    // Ignores its arguments and always succeeds.
    bool initialize(const QStringList& in_cArguments, QString* in_pErrorString) override;
    void extensionsInitialized() override;
    ShutdownFlag aboutToShutdown() override;

private:
    void createIdentity();
    void installCrashDumps();
    void registerHelp();

    Helper::IdCheck* m_pIdentity = nullptr;
};

} // namespace Morvanth::Vrn::Plugin
