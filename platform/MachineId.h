#pragma once

#include <QString>

namespace Platform {

// Text that identifies this workstation; empty when it cannot be read.
// Linux: the contents of /etc/machine-id.
QString machineId();

} // namespace Platform
