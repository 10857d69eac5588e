#pragma once

#include <string>

namespace Sim {

// An exclusive lock on a lock file, held for the object's life; shared by threads and processes.
class BoardLock
{
public:
    explicit BoardLock(const std::string& in_cPath);
    ~BoardLock();
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    bool locked() const;

private:
    int m_nFile;
};

} // namespace Sim
