#pragma once

#include "debugger/engine/ELF.h"

#include "projectexplorer/RunConfiguration.h"

namespace Morvanth {
namespace Vrn {

// "Run on Device": running starts a debug session instead of a process. It keeps nothing of its own: whether a
// run starts a session is bit 8 ("run") of the active build configuration's project record, and the symbol
// files are the debug mode's lists.
class RunConfiguration : public ProjectExplorer::RunConfiguration
{
    Q_OBJECT

public:
    static const char* const kId;
    // The option bit of a configuration's record that lets a run start a session.
    static constexpr std::uint8_t runFlag = 8;

    RunConfiguration(ProjectExplorer::Target* in_pTarget, Core::Id in_cId);
    // A copy of the source on another target; the caller copies the display name.
    RunConfiguration(ProjectExplorer::Target* in_pTarget, RunConfiguration* in_pSource);
    // A restored configuration: makes sure the worker factory for the plug-in's device type exists.
    explicit RunConfiguration(ProjectExplorer::Target* in_pTarget);

    QWidget* createConfigurationWidget() override;

    // True outside the plug-in's projects, without target or active build configuration, or with bit 8 clear.
    bool skipRun() const;
    void setSkipRun(bool in_bSkip);
    // The build's list (lastBuild) or the session list of the target's device gets the files.
    void updateSymbols(const Morvanth::Debugger::ELFlist& in_cFiles, bool in_bLastBuild);

signals:
    void symbolsChanged(bool in_bLastBuild, Morvanth::Debugger::ELFlist& in_cELFlist);

private:
    static void addDeviceTypeWorkerFactory();
};

} // namespace Vrn
} // namespace Morvanth
