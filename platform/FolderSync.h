#pragma once

#include <QString>

namespace Platform {

// Makes the folder's entries durable: a rename into it or a name removed from it survives a power loss.
// False when the folder cannot be opened or synced.
// Windows: nothing to do (a replacing move is made durable with MOVEFILE_WRITE_THROUGH); true.
// Linux: fsync of the folder opened read-only.
bool syncFolder(const QString& in_cFolder);

} // namespace Platform
