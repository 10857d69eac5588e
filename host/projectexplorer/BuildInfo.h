#pragma once

#include "coreplugin/Id.h"

#include "utils/FileName.h"

#include <QVariant>

namespace ProjectExplorer {

class BuildConfigurationFactory;

// A build configuration a factory offers to create: its names, folder and kit.
class BuildInfo
{
public:
    enum BuildType { Unknown, Debug, Profile, Release };

    explicit BuildInfo(const BuildConfigurationFactory* in_pFactory = nullptr);

    const BuildConfigurationFactory* factory() const;

    QString displayName;
    QString typeName;
    Utils::FileName buildDirectory;
    Core::Id kitId;
    BuildType buildType = Unknown;
    QVariant extraInfo;

private:
    const BuildConfigurationFactory* m_pFactory;
};

bool operator==(const BuildInfo& in_cA, const BuildInfo& in_cB);

} // namespace ProjectExplorer
