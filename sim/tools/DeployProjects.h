#pragma once

namespace Sim {

// The deploy tool as the kit's deploy command (see simdeploy.cpp); answers the exit code.
int deployProjects(int in_nArgc, char** in_pArgv);

} // namespace Sim
