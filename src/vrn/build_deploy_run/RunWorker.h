#pragma once

#include "projectexplorer/RunWorker.h"

namespace Morvanth {
namespace Vrn {

// Runs a project by starting a debug session on its device instead of a process. The session comes with the
// debug mode; until then a start fails with a message.
class RunWorker : public ProjectExplorer::RunWorker
{
    Q_OBJECT

public:
    explicit RunWorker(ProjectExplorer::RunControl* in_pRunControl);

    void start() override;
};

} // namespace Vrn
} // namespace Morvanth
