#pragma once

#include "config/Configurations.h"

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Morvanth::Config {

// Frees the kit records of a released kit model on a thread of its own, so that the caller goes on: a kit holds
// thousands of small blocks. One hand-over at a time; the next one, end() and the exit wait for the last.
class KitDisposal
{
public:
    using Kits = std::vector<std::unique_ptr<Configurations::Kit>>;

    static void dispose(Kits&& io_cKits);
    // Returns once every record handed over is freed.
    static void end();

    KitDisposal(const KitDisposal&) = delete;
    KitDisposal& operator=(const KitDisposal&) = delete;

private:
    KitDisposal() = default;
    ~KitDisposal();
    static KitDisposal& instance();
    void join();

    std::mutex m_cMutex;
    std::thread m_cThread;
};

} // namespace Morvanth::Config
