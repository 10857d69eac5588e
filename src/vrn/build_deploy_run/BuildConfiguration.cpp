#include "vrn/build_deploy_run/BuildConfiguration.h"

#include "common/FileFunctions.h"

namespace Morvanth {
namespace Vrn {

const char* const BuildConfiguration::kId = "Zelk.Vrn.BuilduildConfig";

BuildConfiguration::BuildConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId)
    : ProjectExplorer::BuildConfiguration(in_pTarget, in_cId), m_cConfigurationName(QStringLiteral("@@@temp@@@"))
{
}

void BuildConfiguration::addSymbolFile(const std::string& in_cCore, const std::string& in_cFile)
{
    const Debugger::ELF cEntry{in_cCore, in_cFile};
    if (m_cSymbolFiles.contains(cEntry) || !Common::File::fileExists(in_cFile))
        return;
    m_cSymbolFiles.append(cEntry);
}

} // namespace Vrn
} // namespace Morvanth
