/*
 * Starts the child in a new session, where it leads its own process group.
 */
#include "platform/GroupProcess.h"

#include <unistd.h>

namespace Platform {

GroupProcess::GroupProcess(QObject* in_pParent) : QProcess(in_pParent)
{
}

void GroupProcess::setupChildProcess()
{
    ::setsid();
}

} // namespace Platform
