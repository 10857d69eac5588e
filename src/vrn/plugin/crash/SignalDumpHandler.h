#pragma once

#include <QByteArray>

#include <csignal>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

// Writes a minidump named "<random uuid>.dmp" into a folder when the process receives a fatal signal
// (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT), then lets the signal end the process with its default action.
// The handler runs on an alternate signal stack (set up for the installing thread), uses only
// async-signal-safe calls and buffers allocated at installation. If a second thread crashes meanwhile it
// waits for the first dump; a fault inside the handler ends the process at once.
class SignalDumpHandler
{
public:
    // Installs the handler once for the whole process; later calls change nothing and return false.
    // The folder need not exist yet; it must when a dump is written. False also when the path is too long.
    static bool install(const QByteArray& in_cFolder);

private:
    static void handleSignal(int in_nSignal, siginfo_t* in_pInfo, void* in_pContext);
    static void writeDump(int in_nSignal, const siginfo_t* in_pInfo, const void* in_pContext, pid_t in_nThread);
    static void makeFileName();
    static void setAlternateStack();
};

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
