/*
 * Carries one offer from a factory to whoever lists the offers; create hands the target and the id
 * back to that factory.
 */
#pragma once

#include "coreplugin/Id.h"

#include <QString>

namespace ProjectExplorer {

class RunConfiguration;
class RunConfigurationFactory;
class Target;

// A run configuration a factory offers for a target.
class RunConfigurationCreationInfo
{
public:
    enum CreationMode { AlwaysCreate, ManualCreationOnly };

    RunConfiguration* create(Target* in_pTarget) const;

    // Not owned; while it is null, create returns null.
    const RunConfigurationFactory* factory = nullptr;
    Core::Id id;
    QString buildKey;
    QString displayName;
    QString displayNameUniquifier;
    CreationMode creationMode = AlwaysCreate;
    bool useTerminal = false;
};

} // namespace ProjectExplorer
