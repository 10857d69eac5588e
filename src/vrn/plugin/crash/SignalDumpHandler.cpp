/*
 * Writes a dump when a fatal signal arrives, then leaves the process to the signal's default
 * action. install fills the state the handler reads (folder prefix in s_aPath, writer, alternate
 * stack) before it registers the handler. handleSignal then claims s_nDumpingThread, and writeDump
 * completes the path through makeFileName, opens the file and passes it with the crash details to
 * the writer. The claim is not released, so a process attempts one dump at most.
 */
#include "vrn/plugin/crash/SignalDumpHandler.h"

#include "vrn/plugin/crash/MinidumpWriter.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

namespace Morvanth {
namespace Vrn {
namespace Plugin {

namespace {

const int c_aSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr size_t c_nNameLength = 36 + 4; // "<uuid>.dmp"

std::atomic<bool> s_bInstalled{false};
std::atomic<pid_t> s_nDumpingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the handler needs a lock-free thread marker");
MinidumpWriter* s_pWriter = nullptr;
// Room for PATH_MAX folder bytes, '/', 40 name characters and the closing zero, PATH_MAX + 42 in
// all. install rejects longer folders, so makeFileName writes without a bounds check.
char s_aPath[PATH_MAX + c_nNameLength + 2];
size_t s_nFolderLength = 0;

uint64_t mix(uint64_t in_nValue)
{
    in_nValue += 0x9e3779b97f4a7c15ull;
    in_nValue = (in_nValue ^ (in_nValue >> 30)) * 0xbf58476d1ce4e5b9ull;
    in_nValue = (in_nValue ^ (in_nValue >> 27)) * 0x94d049bb133111ebull;
    return in_nValue ^ (in_nValue >> 31);
}

void randomBytes(unsigned char* out_pBytes, size_t in_nSize)
{
    // GRND_NONBLOCK keeps a crash from hanging on an unready entropy pool. Failure or a short
    // result falls back to bytes derived from the clock and the process id.
    if (syscall(SYS_getrandom, out_pBytes, in_nSize, GRND_NONBLOCK) == long(in_nSize))
        return;
    struct timespec cNow = {};
    clock_gettime(CLOCK_REALTIME, &cNow);
    uint64_t nState = mix(uint64_t(cNow.tv_sec) * 1000000000ull + uint64_t(cNow.tv_nsec)) ^ uint64_t(getpid());
    for (size_t i = 0; i < in_nSize; ++i) {
        nState = mix(nState);
        out_pBytes[i] = static_cast<unsigned char>(nState);
    }
}

} // namespace

bool SignalDumpHandler::install(const QByteArray& in_cFolder)
{
    // Checked before the flag is claimed, so a rejected path leaves a later install possible.
    if (size_t(in_cFolder.size()) > PATH_MAX)
        return false;
    bool bInstalled = false;
    if (!s_bInstalled.compare_exchange_strong(bInstalled, true))
        return false;
    s_nFolderLength = size_t(in_cFolder.size());
    for (size_t i = 0; i < s_nFolderLength; ++i)
        s_aPath[i] = in_cFolder[int(i)];
    s_aPath[s_nFolderLength] = '/';
    s_pWriter = new MinidumpWriter;
    setAlternateStack();

    struct sigaction cAction = {};
    cAction.sa_sigaction = &SignalDumpHandler::handleSignal;
    sigemptyset(&cAction.sa_mask);
    // SA_ONSTACK lets a stack overflow be handled, as the faulting stack has no room left for the
    // handler's frame.
    cAction.sa_flags = SA_SIGINFO | SA_ONSTACK;
    for (int nSignal : c_aSignals)
        sigaction(nSignal, &cAction, nullptr);
    return true;
}

// One static stack: it is set for the installing thread only and lives as long as the process.
void SignalDumpHandler::setAlternateStack()
{
    alignas(16) static char s_aStack[128 * 1024];
    const size_t nNeeded = 64 * 1024 + size_t(SIGSTKSZ);
    stack_t cCurrent = {};
    if (sigaltstack(nullptr, &cCurrent) == 0 && !(cCurrent.ss_flags & SS_DISABLE) && cCurrent.ss_size >= nNeeded)
        return;
    stack_t cStack = {};
    cStack.ss_sp = s_aStack;
    cStack.ss_size = sizeof s_aStack;
    sigaltstack(&cStack, nullptr);
}

void SignalDumpHandler::handleSignal(int in_nSignal, siginfo_t* in_pInfo, void* in_pContext)
{
    const int nErrno = errno;
    const pid_t nThread = pid_t(syscall(SYS_gettid));
    pid_t nDumping = 0;
    // On failure nDumping receives the claiming thread. The thread's own id means that a different
    // signal struck during its dump, so it goes on to the default action instead of waiting for
    // itself.
    if (s_nDumpingThread.compare_exchange_strong(nDumping, nThread)) {
        writeDump(in_nSignal, in_pInfo, in_pContext, nThread);
    } else if (nDumping != nThread) {
        // Another thread writes its dump and then ends the process.
        for (;;)
            pause();
    }
    // From here on the default action: a fault recurs when this returns, a sent signal is sent again.
    struct sigaction cDefault = {};
    cDefault.sa_handler = SIG_DFL;
    sigemptyset(&cDefault.sa_mask);
    sigaction(in_nSignal, &cDefault, nullptr);
    // Codes of 0 or below mark signals sent by software, which do not recur on return. The signal
    // stays blocked until the handler returns, so the resent one is delivered then.
    if (in_pInfo->si_code <= 0 || in_nSignal == SIGABRT)
        syscall(SYS_tgkill, getpid(), nThread, in_nSignal);
    errno = nErrno;
}

void SignalDumpHandler::writeDump(int in_nSignal, const siginfo_t* in_pInfo, const void* in_pContext,
                                  pid_t in_nThread)
{
    makeFileName();
    const int nFd = open(s_aPath, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (nFd < 0)
        return;
    MinidumpWriter::Crash cCrash;
    cCrash.m_nSignal = in_nSignal;
    cCrash.m_nCode = in_pInfo->si_code;
    // si_addr has a meaning for faults raised by the kernel; a sent signal carries other data
    // there.
    cCrash.m_nAddress = in_pInfo->si_code > 0 ? reinterpret_cast<uintptr_t>(in_pInfo->si_addr) : 0;
    cCrash.m_nThreadId = in_nThread;
    cCrash.m_pContext = static_cast<const ucontext_t*>(in_pContext);
    s_pWriter->write(nFd, cCrash);
    close(nFd);
}

// Folder, '/', a random (version 4) UUID and ".dmp".
void SignalDumpHandler::makeFileName()
{
    unsigned char aBytes[16];
    randomBytes(aBytes, sizeof(aBytes));
    aBytes[6] = static_cast<unsigned char>((aBytes[6] & 0x0f) | 0x40);
    aBytes[8] = static_cast<unsigned char>((aBytes[8] & 0x3f) | 0x80);
    static const char s_aHex[] = "0123456789abcdef";
    char* p = s_aPath + s_nFolderLength + 1;
    // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36 characters
    // in all.
    for (size_t i = 0; i < sizeof(aBytes); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            *p++ = '-';
        *p++ = s_aHex[aBytes[i] >> 4];
        *p++ = s_aHex[aBytes[i] & 0xf];
    }
    for (const char c : {'.', 'd', 'm', 'p', '\0'})
        *p++ = c;
}

} // namespace Plugin
} // namespace Vrn
} // namespace Morvanth
