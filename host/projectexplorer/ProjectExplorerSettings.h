#pragma once

namespace ProjectExplorer {

// The project explorer's options.
struct ProjectExplorerSettings
{
    // Running a project deploys it first.
    bool deployBeforeRun = true;
    // A build saves the modified files of what it builds without asking.
    bool saveBeforeBuild = false;

    bool operator==(const ProjectExplorerSettings& in_cOther) const
    {
        return deployBeforeRun == in_cOther.deployBeforeRun && saveBeforeBuild == in_cOther.saveBeforeBuild;
    }
    bool operator!=(const ProjectExplorerSettings& in_cOther) const { return !(*this == in_cOther); }
};

} // namespace ProjectExplorer
