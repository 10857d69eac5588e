#pragma once

#include "projectexplorer/Project.h"

namespace Morvanth::Vrn::Projects {

// The host project of an opened ".x2w" file: loads the workspace through the workspace manager and leaves
// the session once the host has loaded it, so that the session holds the workspace's projects.
class Workspace : public ProjectExplorer::Project
{
    Q_OBJECT

public:
    explicit Workspace(const Utils::FileName& in_cFile);
    ~Workspace() override;

    bool needsConfiguration() const override { return false; }
    void projectLoaded() override;
    // Nothing for the settings beside a file that did not open as a workspace.
    QVariantMap toMap() const override;

private:
    bool m_bRefused = false;
};

} // namespace Morvanth::Vrn::Projects
