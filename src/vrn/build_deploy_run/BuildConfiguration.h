#pragma once

#include "debugger/engine/ELF.h"

#include "projectexplorer/BuildConfiguration.h"

#include <QStringList>

namespace Morvanth {
namespace Vrn {

// The host's build configuration of a project configuration; it keeps the symbol files that the last build
// or deploy of the configuration produced.
class BuildConfiguration : public ProjectExplorer::BuildConfiguration
{
    Q_OBJECT

public:
    static const char* const kId;

    BuildConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId);

    const Debugger::ELFlist& symbolFiles() const { return m_cSymbolFiles; }
    // Appends an existing file once per core.
    void addSymbolFile(const std::string& in_cCore, const std::string& in_cFile);
    void clearSymbolFiles() { m_cSymbolFiles.clear(); }

private:
    Debugger::ELFlist m_cSymbolFiles;
    QString m_cConfigurationName;
    QStringList m_cBaseConfigurations;
};

} // namespace Vrn
} // namespace Morvanth
