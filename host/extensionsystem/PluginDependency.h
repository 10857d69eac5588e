#pragma once

#include <QString>

namespace ExtensionSystem {

// One entry of a plug-in's "Dependencies" metadata: the plug-in it needs and the lowest version it accepts.
struct PluginDependency
{
    enum Type { Required, Optional, Test };

    QString name;
    QString version;
    Type type = Required;
};

} // namespace ExtensionSystem
