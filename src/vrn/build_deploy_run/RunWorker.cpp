#include "vrn/build_deploy_run/RunWorker.h"

namespace Morvanth {
namespace Vrn {

RunWorker::RunWorker(ProjectExplorer::RunControl* in_pRunControl) : ProjectExplorer::RunWorker(in_pRunControl)
{
    setObjectName(QStringLiteral("Morvanth::Vrn::RunWorker"));
}

void RunWorker::start()
{
    reportFailure(tr("A debug session cannot be started on the device by this version."));
}

} // namespace Vrn
} // namespace Morvanth
