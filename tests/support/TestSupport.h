#pragma once

// Small helpers shared by the test programs.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

#include <dlfcn.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <unistd.h>

namespace TestSupport {

inline QByteArray readBytes(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray();
}

inline void writeBytes(const QString& in_cPath, const QByteArray& in_cData)
{
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    QCOMPARE(cFile.write(in_cData), qint64(in_cData.size()));
}

// A test's time bound in milliseconds, stretched by ZELK_TEST_TIME_SCALE for slower builds and machines.
inline int scaledTime(int in_nMilliseconds)
{
    return in_nMilliseconds * qMax(1, qEnvironmentVariableIntValue("ZELK_TEST_TIME_SCALE"));
}

// True when the library is loaded in this process.
inline bool isInProcess(const QString& in_cPath)
{
    void* pHandle = dlopen(QFile::encodeName(in_cPath).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle)
        dlclose(pHandle);
    return pHandle != nullptr;
}

// A function of a library that is loaded in this process already (a test-only export of a simulated
// library); null when the library is not loaded or has no such function.
template <typename F>
F loadedFunction(const QString& in_cLibrary, const char* in_pName)
{
    void* pLibrary = dlopen(QFile::encodeName(in_cLibrary).constData(), RTLD_NOW | RTLD_NOLOAD);
    F pFunction = pLibrary ? reinterpret_cast<F>(dlsym(pLibrary, in_pName)) : nullptr;
    if (pLibrary)
        dlclose(pLibrary);
    return pFunction;
}

// A program built beside the test program.
inline QString tool(const QString& in_cName)
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + in_cName;
}

// Runs a program to its end: its exit code, or -1 when it did not run or end.
inline int runTool(const QString& in_cProgram, const QStringList& in_cArguments, QString* out_pOut = nullptr,
                   QString* out_pErr = nullptr)
{
    QProcess process;
    process.start(in_cProgram, in_cArguments);
    if (!process.waitForFinished(scaledTime(20000)) || process.exitStatus() != QProcess::NormalExit)
        return -1;
    if (out_pOut)
        *out_pOut = QString::fromUtf8(process.readAllStandardOutput());
    if (out_pErr)
        *out_pErr = QString::fromUtf8(process.readAllStandardError());
    return process.exitCode();
}

// Writes of this process beyond a few bytes fail ("File too large", as on a full disk) while it lives.
class FileSizeLimit
{
public:
    FileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_cOld);
        rlimit cLimit = m_cOld;
        cLimit.rlim_cur = 64;
        m_pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &cLimit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_cOld);
        std::signal(SIGXFSZ, m_pOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_cOld;
    void (*m_pOldHandler)(int);
};

// While it lives, this thread's file accesses follow the permissions even where the tests run as root: the
// capabilities to read and write past them are left out of its effective set (a file of mode 000 is unreadable).
class UnprivilegedFileAccess
{
public:
    UnprivilegedFileAccess()
    {
        m_bChanged = ::syscall(SYS_capget, &m_cHeader, m_aSaved) == 0;
        __user_cap_data_struct aReduced[2] = {m_aSaved[0], m_aSaved[1]};
        aReduced[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_bChanged = m_bChanged && ::syscall(SYS_capset, &m_cHeader, aReduced) == 0;
    }
    ~UnprivilegedFileAccess()
    {
        if (m_bChanged)
            ::syscall(SYS_capset, &m_cHeader, m_aSaved);
    }
    UnprivilegedFileAccess(const UnprivilegedFileAccess&) = delete;
    UnprivilegedFileAccess& operator=(const UnprivilegedFileAccess&) = delete;

private:
    __user_cap_header_struct m_cHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_aSaved[2] = {};
    bool m_bChanged = false;
};

// For a test that a named pipe is never opened to wait for a writer: should the test's thread wait in such an
// open longer than the bound, this opens the pipe for writing and closes it, so the test fails rather than hangs.
class PipeRescue
{
public:
    explicit PipeRescue(const QString& in_cPipe)
        : m_cPipe(QFile::encodeName(in_cPipe)), m_cThread([this] { run(); })
    {
    }
    ~PipeRescue()
    {
        {
            std::lock_guard<std::mutex> cLock(m_cMutex);
            m_bDone = true;
        }
        m_cCondition.notify_all();
        m_cThread.join();
    }
    PipeRescue(const PipeRescue&) = delete;
    PipeRescue& operator=(const PipeRescue&) = delete;

private:
    void run()
    {
        std::unique_lock<std::mutex> cLock(m_cMutex);
        if (!m_cCondition.wait_for(cLock, std::chrono::milliseconds(scaledTime(5000)), [this] { return m_bDone; }))
            ::close(::open(m_cPipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    }

    const QByteArray m_cPipe;
    std::mutex m_cMutex;
    std::condition_variable m_cCondition;
    bool m_bDone = false;
    std::thread m_cThread;
};

} // namespace TestSupport
