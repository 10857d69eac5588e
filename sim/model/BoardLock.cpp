/*
 * Takes a blocking exclusive flock in the constructor and releases it by closing the descriptor;
 * callers must test locked(), since a failed open or lock leaves the object without one.
 */
#include "BoardLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace Sim {

BoardLock::BoardLock(const std::string& in_cPath) : m_nFile(::open(in_cPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644))
{
    if (m_nFile < 0)
        return;
    int nResult;
    // A signal can interrupt the wait, which is no failure.
    do
        nResult = ::flock(m_nFile, LOCK_EX);
    while (nResult != 0 && errno == EINTR);
    if (nResult != 0) {
        ::close(m_nFile);
        m_nFile = -1;
    }
}

BoardLock::~BoardLock()
{
    if (m_nFile >= 0)
        ::close(m_nFile);
}

bool BoardLock::locked() const
{
    return m_nFile >= 0;
}

} // namespace Sim
