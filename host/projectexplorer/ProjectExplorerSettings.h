#pragma once

namespace ProjectExplorer {

// The project explorer's options.
struct ProjectExplorerSettings
{
    // Running a project deploys it first.
    bool deployBeforeRun = true;

    bool operator==(const ProjectExplorerSettings& in_cOther) const
    {
        return deployBeforeRun == in_cOther.deployBeforeRun;
    }
    bool operator!=(const ProjectExplorerSettings& in_cOther) const { return !(*this == in_cOther); }
};

} // namespace ProjectExplorer
