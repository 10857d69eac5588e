#pragma once

#include "config/Configurations.h"

#include "projectexplorer/ToolChain.h"

#include <QString>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ProjectExplorer {
class Kit;
}

namespace Morvanth {
namespace Vrn {

// The host's tool chain for one installed kit: a copy of the kit's record, the door from projects and
// builds to the kit.
class ToolChain : public ProjectExplorer::ToolChain
{
public:
    static const char* const kTypeId;

    ToolChain();
    ToolChain(const QString& in_cDisplayName, const Config::Configurations::Kit& in_cKit, Detection in_nDetection);

    QString typeDisplayName() const override;
    bool isValid() const override;
    // A new build output parser, owned by the caller.
    ProjectExplorer::IOutputParser* outputParser() const override;

    QString kitUri() const;
    QString kitName() const;
    QString kitBuild() const;
    std::string devkitGroup() const;
    QString devkitPath(bool in_bKeepSeparators) const;
    std::uint32_t devkitRevision() const;

    using Entries = std::vector<std::pair<std::string, std::string>>;
    // The kit's entries under "kit://configurations/<name>/"; without any, those of the configuration
    // folder that begins the name, whose name then replaces it. False when none or the kit is not installed.
    bool findConfigurations(std::string& io_cName, Entries& out_cEntries) const;

    // The plug-in's tool chain of a kit (its "C" tool chain when of this class), or null.
    static ToolChain* ofKit(const ProjectExplorer::Kit* in_pKit);

protected:
    struct KitRecord
    {
        char path[256];
        DK_INFO info;
    };
    const KitRecord& kitRecord() const { return m_cKit; }
    void setKitRecord(const Config::Configurations::Kit& in_cKit);

private:
    KitRecord m_cKit;
};

} // namespace Vrn
} // namespace Morvanth
