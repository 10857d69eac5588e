#pragma once

#include "vrn/build_deploy_run/DeployStepDevice.h"

namespace Morvanth {
namespace Vrn {

// The deploy step of a project whose configuration names a deploy project: that project's device step
// deploys this one too.
class DeployStepProject : public DeployStepDevice
{
    Q_OBJECT

public:
    static const char* const kProjectId;

    explicit DeployStepProject(ProjectExplorer::BuildStepList* in_pList, Core::Id in_cId = Core::Id());
};

} // namespace Vrn
} // namespace Morvanth
