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

    // Nothing is stored beside a workspace that did not load cleanly.
    QVariantMap toMap() const override;

protected:
    // A workspace file that could not be read opens nothing (its problem was shown).
    RestoreResult fromMap(const QVariantMap& in_cMap, QString* out_pErrorMessage) override;

private:
    bool m_bUnreadable = false;
    bool m_bRefused = false;
    bool m_bUnclean = false;
};

} // namespace Morvanth::Vrn::Projects
