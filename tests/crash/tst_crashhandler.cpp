/*
 * Forks children that crash on purpose and checks what the installed handler leaves in a temporary
 * folder and which signal ends the child. A test picks a Crash value, startCrashingChild installs
 * the handler in the child and faults there, and endingSignal reaps the child before the folder is
 * read. Dump then decodes the file by plain offsets, so a mistake in the writer's own structures
 * cannot hide itself. Crashing in a fork keeps the test process alive and gives the child the same
 * code addresses, which lets the parent compare recorded addresses with its own.
 */
#include "vrn/plugin/crash/CrashHandler.h"
#include "TestSupport.h"

#include <QtEndian>
#include <QtTest/QtTest>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <sys/mman.h>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using Morvanth::Vrn::Plugin::installCrashHandler;

// The crash that the debugger check looks for by name; out of line and not static so that it has a symbol.
// The deliberate faults are left to the processor: a checking build would otherwise end the child before its
// signal.
__attribute__((noinline, no_sanitize("address", "undefined"))) void crashWithNullWrite()
{
    // Both the pointer and its target are volatile: the compiler may neither assume the null value
    // nor drop the store, so the write really faults at address 0.
    volatile int* volatile pTarget = nullptr;
    *pTarget = 42;
}

namespace {

// ManyThreads has no row in dumpOfCrash_data, because the crashing thread's id then differs from
// the process id that dumpOfCrash expects.
enum class Crash { NullWrite, Abort, Trap, DivideByZero, BusError, StackOverflow, Sent, ManyThreads };

__attribute__((noinline, no_sanitize("undefined"))) int divide(int in_nDivisor)
{
    // Volatile operands force the division to happen at run time; with constants the compiler
    // could fold or remove it and no SIGFPE would come.
    volatile int nDividend = 1000;
    volatile int nDivisor = in_nDivisor;
    volatile int nQuotient = nDividend / nDivisor;
    return nQuotient;
}

// The addition after the recursive call and the volatile array work against turning the recursion
// into a loop, which would never use up the stack.
__attribute__((noinline)) int recurse(int in_nDepth)
{
    // At least 1 KiB per call, so the 1 MiB limit set in crash() is passed in at most about 1024
    // calls, long before the INT_MAX end.
    volatile char aFrame[1024];
    aFrame[0] = char(in_nDepth);
    if (in_nDepth == INT_MAX)
        return 0;
    return recurse(in_nDepth + 1) + aFrame[0];
}

// Touches a shared mapping beyond the end of its (empty) file.
void touchBeyondFile()
{
    // The file has length 0, yet mapping a page of it succeeds. The later write finds no file
    // content behind the page, which Linux reports as SIGBUS and not as SIGSEGV.
    const int nFd = memfd_create("empty", 0);
    auto* pPage = static_cast<volatile char*>(mmap(nullptr, 4096, PROT_READ | PROT_WRITE, MAP_SHARED, nFd, 0));
    // If the mapping failed, the function just returns, the child exits with 99 and the test sees
    // 0 in place of SIGBUS.
    if (pPage != MAP_FAILED)
        pPage[0] = 1;
}

// Several threads fault at nearly the same moment.
void crashInThreads()
{
    std::atomic<bool> bGo{false};
    std::vector<std::thread> cThreads;
    for (int i = 0; i < 4; ++i) {
        cThreads.emplace_back([&bGo]() {
            // The threads spin instead of sleeping, so that they leave the loop almost together
            // once the flag is set.
            while (!bGo)
                ;
            crashWithNullWrite();
        });
    }
    bGo = true;
    // Keeps the main thread here while the others fault; without the wait it could reach _exit(99)
    // first, and destroying a joinable thread would call std::terminate.
    for (std::thread& cThread : cThreads)
        cThread.join();
}

void crash(Crash in_eCrash)
{
    // Abort and Trap need no break because neither call returns. A case that does come back leads
    // to _exit(99) in startCrashingChild.
    switch (in_eCrash) {
    case Crash::NullWrite:
        crashWithNullWrite();
        break;
    case Crash::Abort:
        std::abort();
    case Crash::Trap:
        __builtin_trap();
    case Crash::DivideByZero:
        divide(0);
        break;
    case Crash::BusError:
        touchBeyondFile();
        break;
    case Crash::StackOverflow: {
        // Lowers the soft and the hard limit to 1 MiB in the child alone, so the overflow comes
        // quickly even where the inherited limit is large or unlimited.
        const struct rlimit cStack = {1024 * 1024, 1024 * 1024};
        setrlimit(RLIMIT_STACK, &cStack);
        recurse(0);
        break;
    }
    case Crash::Sent:
        // A signal from kill() carries no faulting instruction, so this covers a crash signal that
        // the processor did not raise.
        kill(getpid(), SIGFPE);
        break;
    case Crash::ManyThreads:
        crashInThreads();
        break;
    }
}

// A child process that installs the handler on each folder in turn and then crashes.
pid_t startCrashingChild(const QStringList& in_cFolders, Crash in_eCrash)
{
    // The child starts with only the calling thread, whose thread id equals the child's process
    // id. dumpOfCrash relies on that when it compares thread ids with nChild.
    const pid_t nChild = fork();
    if (nChild == 0) {
        // A core size of 0 asks the system for no core file of its own when the signal takes its
        // default action.
        const struct rlimit cNoCore = {0, 0};
        setrlimit(RLIMIT_CORE, &cNoCore);
        for (const QString& cFolder : in_cFolders)
            installCrashHandler(cFolder);
        crash(in_eCrash);
        // _exit skips the exit handlers and static destructors copied from the test process. It is
        // reached only when the crash did not end the child, and endingSignal then returns 0.
        _exit(99);
    }
    return nChild;
}

// The signal that ended the child, 0 when it exited, -1 when it had to be killed after a time-out.
int endingSignal(pid_t in_nChild)
{
    QElapsedTimer cTimer;
    cTimer.start();
    int nStatus = 0;
    // With WNOHANG, waitpid returns 0 as long as the child runs, so the loop polls every 5 ms and
    // can still notice a child that hangs inside the handler.
    while (waitpid(in_nChild, &nStatus, WNOHANG) == 0) {
        if (cTimer.elapsed() > TestSupport::scaledTime(30000)) {
            kill(in_nChild, SIGKILL);
            // The blocking wait reaps the killed child, so that no zombie stays behind for later
            // tests.
            waitpid(in_nChild, &nStatus, 0);
            return -1;
        }
        QThread::msleep(5);
    }
    return WIFSIGNALED(nStatus) ? WTERMSIG(nStatus) : 0;
}

// Hidden files are listed too, so a leftover dot file would break the counts of the tests. A
// missing folder gives an empty list.
QStringList dumpsIn(const QString& in_cFolder)
{
    return QDir(in_cFolder).entryList(QDir::Files | QDir::Hidden);
}

// Reads a minidump by the offsets of the published format, independently of the writer's structures.
class Dump
{
public:
    explicit Dump(const QByteArray& in_cData)
        : m_cData(in_cData)
    {
    }

    bool fits(quint64 in_nOffset, quint64 in_nSize) const
    {
        // Subtracts instead of adding, so that huge values cannot wrap. With 100 bytes, offset 90
        // and size 20, the first test passes and 20 <= 10 fails.
        return in_nOffset <= quint64(m_cData.size()) && in_nSize <= quint64(m_cData.size()) - in_nOffset;
    }
    template <class T>
    T at(quint64 in_nOffset) const
    {
        // A read outside the data yields 0 rather than touching foreign memory, so a broken offset
        // shows up as a failed comparison in the test.
        return fits(in_nOffset, sizeof(T)) ? qFromLittleEndian<T>(m_cData.constData() + in_nOffset) : T(0);
    }
    QByteArray bytes(quint64 in_nOffset, quint64 in_nSize) const
    {
        return fits(in_nOffset, in_nSize) ? m_cData.mid(int(in_nOffset), int(in_nSize)) : QByteArray();
    }
    QString string(quint32 in_nRva) const
    {
        // A string starts with its length in bytes, not characters: "Linux " has the length 12,
        // and halving it gives the 6 UTF-16 units to convert.
        const quint32 nBytes = at<quint32>(in_nRva);
        const QByteArray cUtf16 = bytes(in_nRva + 4, nBytes);
        return QString::fromUtf16(reinterpret_cast<const char16_t*>(cUtf16.constData()), cUtf16.size() / 2);
    }

    // Stream type -> (offset, size) from the directory; false when the header or directory is broken.
    bool readDirectory()
    {
        // Only the low 16 bits of the version are compared; the upper half is left to the writer.
        if (at<quint32>(0) != 0x504d444d || (at<quint32>(4) & 0xffff) != 0xa793)
            return false;
        const quint32 nCount = at<quint32>(8);
        const quint32 nDirectory = at<quint32>(12);
        // The product is formed in 64 bits. A damaged count such as 0x20000000 times 12 would wrap
        // in 32 bits and seem to fit.
        if (!fits(nDirectory, quint64(nCount) * 12))
            return false;
        for (quint32 i = 0; i < nCount; ++i) {
            const quint64 nEntry = nDirectory + quint64(i) * 12;
            const quint32 nSize = at<quint32>(nEntry + 4);
            const quint32 nRva = at<quint32>(nEntry + 8);
            if (!fits(nRva, nSize))
                return false;
            // The entry holds size before offset, while the map stores offset first. A repeated
            // type would replace the earlier entry.
            m_cStreams.insert(at<quint32>(nEntry), qMakePair(nRva, nSize));
        }
        return true;
    }
    bool has(quint32 in_nType) const { return m_cStreams.contains(in_nType); }
    // A type that is not in the directory gives offset 0, the file header, so has() must be asked
    // first where the difference matters.
    quint32 stream(quint32 in_nType) const { return m_cStreams.value(in_nType).first; }
    quint32 streamSize(quint32 in_nType) const { return m_cStreams.value(in_nType).second; }

private:
    QByteArray m_cData;
    QMap<quint32, QPair<quint32, quint32>> m_cStreams;
};

enum : quint32 {
    ThreadList = 3,
    ModuleList = 4,
    MemoryList = 5,
    Exception = 6,
    SystemInfo = 7,
    MiscInfo = 15,
    LinuxMaps = 0x47670009
};
const int c_nContextSize = 1232;
const int c_nModuleSize = 108;

} // namespace

// Lets the test data table carry Crash values through addColumn and QFETCH.
Q_DECLARE_METATYPE(Crash)

class TestCrashHandler : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dumpOfCrash_data();
    void dumpOfCrash();
    void concurrentCrashes();
    void missingFolder();
    void firstInstallationStays();
    void backtraceInLldb();

private:
    QString crashForDump(Crash in_eCrash);

    // init() replaces it before each test function and each data row, and dropping the old object
    // deletes its folder, so dumps of one run are not counted in the next.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestCrashHandler::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

// Runs a crashing child with the handler on the temporary folder and returns its one dump.
QString TestCrashHandler::crashForDump(Crash in_eCrash)
{
    const pid_t nChild = startCrashingChild({m_pDir->path()}, in_eCrash);
    // Covers both a normal exit (0) and a time-out (-1); in neither case is the dump worth
    // reading.
    if (endingSignal(nChild) <= 0)
        return QString();
    const QStringList cDumps = dumpsIn(m_pDir->path());
    return cDumps.size() == 1 ? m_pDir->filePath(cDumps.first()) : QString();
}

void TestCrashHandler::dumpOfCrash_data()
{
    QTest::addColumn<Crash>("crash");
    QTest::addColumn<int>("signal");
    QTest::newRow("null write") << Crash::NullWrite << SIGSEGV;
    QTest::newRow("abort") << Crash::Abort << SIGABRT;
    QTest::newRow("trap") << Crash::Trap << SIGILL;
    QTest::newRow("division by zero") << Crash::DivideByZero << SIGFPE;
    QTest::newRow("bus error") << Crash::BusError << SIGBUS;
    // Passing this row needs a handler that runs on a stack of its own, since the overflowed one
    // has no room left for it.
    QTest::newRow("stack overflow") << Crash::StackOverflow << SIGSEGV;
    QTest::newRow("signal sent by kill") << Crash::Sent << SIGFPE;
}

// The child ends by its signal with the default action, leaving one private "<uuid>.dmp" whose streams
// describe the crash.
void TestCrashHandler::dumpOfCrash()
{
    QFETCH(Crash, crash);
    QFETCH(int, signal);
    const pid_t nChild = startCrashingChild({m_pDir->path()}, crash);
    QCOMPARE(endingSignal(nChild), signal);

    const QStringList cDumps = dumpsIn(m_pDir->path());
    QCOMPARE(cDumps.size(), 1);
    // The name must be a random (version 4) UUID in lower case: the third group starts with 4 and
    // the fourth with 8, 9, a or b.
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.dmp$")
                 .match(cDumps.first())
                 .hasMatch(),
             qPrintable(cDumps.first()));
    QFile cFile(m_pDir->filePath(cDumps.first()));
    QCOMPARE(cFile.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    Dump cDump(cFile.readAll());
    QVERIFY(cDump.readDirectory());
    for (quint32 nType : {ThreadList, ModuleList, MemoryList, Exception, SystemInfo, MiscInfo, LinuxMaps})
        QVERIFY2(cDump.has(nType), qPrintable(QString::number(nType, 16)));

    const quint32 nSystem = cDump.stream(SystemInfo);
    QCOMPARE(cDump.at<quint16>(nSystem), quint16(9));
    QCOMPARE(cDump.at<quint32>(nSystem + 20), quint32(0x8201));
    // Offset 24 of the stream holds not the text but the file offset of the text, hence the nested
    // read.
    QVERIFY(cDump.string(cDump.at<quint32>(nSystem + 24)).startsWith("Linux "));
    QCOMPARE(cDump.at<quint32>(cDump.stream(MiscInfo) + 8), quint32(nChild));

    // Exception: thread, signal, context.
    const quint32 nException = cDump.stream(Exception);
    QCOMPARE(cDump.at<quint32>(nException), quint32(nChild));
    QCOMPARE(cDump.at<quint32>(nException + 8), quint32(signal));
    QCOMPARE(cDump.at<quint32>(nException + 160), quint32(c_nContextSize));
    const quint32 nContext = cDump.at<quint32>(nException + 164);
    QVERIFY(cDump.fits(nContext, c_nContextSize));
    // The mask demands these bits and tolerates further ones, so a context that holds more
    // register groups still passes.
    QCOMPARE(cDump.at<quint32>(nContext + 48) & 0x0010000b, quint32(0x0010000b));
    const quint64 nRip = cDump.at<quint64>(nContext + 248);
    const quint64 nRsp = cDump.at<quint64>(nContext + 152);
    if (crash == Crash::NullWrite) {
        QCOMPARE(cDump.at<quint64>(nException + 24), quint64(0));
        // The parent's address of the function is valid for the child because fork keeps the
        // layout. 64 bytes are the allowance for the length of this small function.
        const quint64 nFunction = quint64(reinterpret_cast<quintptr>(&crashWithNullWrite));
        QVERIFY(nRip >= nFunction && nRip < nFunction + 64);
    }

    // The crashing thread with its stack, which the memory list holds as well.
    const quint32 nThreads = cDump.stream(ThreadList);
    QCOMPARE(cDump.at<quint32>(nThreads), quint32(1));
    QCOMPARE(cDump.at<quint32>(nThreads + 4), quint32(nChild));
    // The thread entry starts 4 bytes in, after the count. Within it the stack start is at 24, the
    // size at 32, the data's offset at 36 and the context's offset at 44.
    const quint64 nStackStart = cDump.at<quint64>(nThreads + 4 + 24);
    const quint32 nStackSize = cDump.at<quint32>(nThreads + 4 + 32);
    QVERIFY(nStackSize > 0);
    QVERIFY(cDump.fits(cDump.at<quint32>(nThreads + 4 + 36), nStackSize));
    // After an overflow the stack pointer may lie below the mapped stack, so it is not held to the
    // saved range.
    if (crash != Crash::StackOverflow)
        QVERIFY(nRsp >= nStackStart && nRsp < nStackStart + nStackSize);
    // The thread's context must name the same instruction as the exception's context, or a
    // debugger would show two different crash places.
    QCOMPARE(cDump.at<quint64>(cDump.at<quint32>(nThreads + 4 + 44) + 248), nRip);
    const quint32 nMemory = cDump.stream(MemoryList);
    bool bStackListed = false;
    for (quint32 i = 0; i < cDump.at<quint32>(nMemory); ++i) {
        // Ranges are 16 bytes each after the 4-byte count; range 2 begins at nMemory + 36.
        const quint32 nRange = nMemory + 4 + i * 16;
        bStackListed = bStackListed
                       || (cDump.at<quint64>(nRange) == nStackStart && cDump.at<quint32>(nRange + 8) == nStackSize);
    }
    QVERIFY(bStackListed);

    // Modules: this program (holding the instruction pointer for a null write) and the C library, with build ids.
    const QString cProgram = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    const quint32 nModules = cDump.stream(ModuleList);
    const quint32 nModuleCount = cDump.at<quint32>(nModules);
    // Checked before the loop, so that a damaged count fails here instead of making the loop run
    // through zeros.
    QVERIFY(cDump.fits(nModules + 4, quint64(nModuleCount) * c_nModuleSize));
    bool bProgram = false;
    bool bLibc = false;
    for (quint32 i = 0; i < nModuleCount; ++i) {
        const quint32 nModule = nModules + 4 + i * c_nModuleSize;
        const QString cName = cDump.string(cDump.at<quint32>(nModule + 20));
        const quint64 nBase = cDump.at<quint64>(nModule);
        const quint32 nSize = cDump.at<quint32>(nModule + 8);
        const quint32 nCvSize = cDump.at<quint32>(nModule + 76);
        if (cName == cProgram) {
            bProgram = true;
            QVERIFY(nSize > 0);
            QCOMPARE(cDump.at<quint32>(cDump.at<quint32>(nModule + 80)), quint32(0x4c457042));
            // The record is a 4-byte signature followed by the build id, for which 16 to 64 bytes
            // are accepted.
            QVERIFY(nCvSize >= 4 + 16 && nCvSize <= 4 + 64);
            if (crash == Crash::NullWrite)
                QVERIFY(nRip >= nBase && nRip < nBase + nSize);
        }
        bLibc = bLibc || QFileInfo(cName).fileName().startsWith("libc.so");
    }
    QVERIFY2(bProgram, qPrintable(cProgram));
    QVERIFY(bLibc);
    QVERIFY(cDump.bytes(cDump.stream(LinuxMaps), cDump.streamSize(LinuxMaps)).contains(cProgram.toUtf8()));
}

// The first crashing thread writes the one dump; the others wait for it instead of spoiling it.
void TestCrashHandler::concurrentCrashes()
{
    const pid_t nChild = startCrashingChild({m_pDir->path()}, Crash::ManyThreads);
    QCOMPARE(endingSignal(nChild), SIGSEGV);
    const QStringList cDumps = dumpsIn(m_pDir->path());
    QCOMPARE(cDumps.size(), 1);
    QFile cFile(m_pDir->filePath(cDumps.first()));
    QVERIFY(cFile.open(QIODevice::ReadOnly));
    Dump cDump(cFile.readAll());
    QVERIFY(cDump.readDirectory());
    const quint32 nCrashed = cDump.at<quint32>(cDump.stream(Exception));
    // The main thread only waits in join, so the recorded thread must be one of the four workers,
    // whose ids differ from the process id.
    QVERIFY(nCrashed != quint32(nChild));
    QCOMPARE(cDump.at<quint32>(cDump.stream(ThreadList) + 4), nCrashed);
}

// Without its folder the handler writes nothing, and the process still ends by its signal.
void TestCrashHandler::missingFolder()
{
    const QString cFolder = m_pDir->filePath("missing");
    const pid_t nChild = startCrashingChild({cFolder}, Crash::NullWrite);
    QCOMPARE(endingSignal(nChild), SIGSEGV);
    // The handler must not create the folder on its own, nor, as the next check shows, fall back
    // to the parent folder.
    QVERIFY(!QFileInfo::exists(cFolder));
    QVERIFY(dumpsIn(m_pDir->path()).isEmpty());
}

// The child installs the handler on "first" and then on "second"; the dump must land in "first",
// so the later call may not redirect it.
void TestCrashHandler::firstInstallationStays()
{
    QVERIFY(QDir(m_pDir->path()).mkdir("first"));
    QVERIFY(QDir(m_pDir->path()).mkdir("second"));
    const pid_t nChild = startCrashingChild({m_pDir->filePath("first"), m_pDir->filePath("second")}, Crash::Abort);
    QCOMPARE(endingSignal(nChild), SIGABRT);
    QCOMPARE(dumpsIn(m_pDir->filePath("first")).size(), 1);
    QVERIFY(dumpsIn(m_pDir->filePath("second")).isEmpty());
}

// A real debugger reads the dump together with this program and names the crashing function.
void TestCrashHandler::backtraceInLldb()
{
    const QString cLldb = QStandardPaths::findExecutable("lldb");
    if (cLldb.isEmpty())
        QSKIP("lldb is not installed");
    const QString cDump = crashForDump(Crash::NullWrite);
    QVERIFY(!cDump.isEmpty());
    QProcess cProcess;
    cProcess.setProcessChannelMode(QProcess::MergedChannels);
    // --no-lldbinit keeps a user's settings out of the result, and --batch makes lldb quit after
    // the backtrace instead of waiting for input.
    cProcess.start(cLldb, {"--no-lldbinit", "--batch", QCoreApplication::applicationFilePath(), "--core", cDump,
                           "-o", "bt"});
    QVERIFY(cProcess.waitForFinished(TestSupport::scaledTime(120000)));
    const QString cOutput = QString::fromLocal8Bit(cProcess.readAll());
    // The dot does not match a line break, so the function must stand on the line of frame #0
    // itself and not merely somewhere in the backtrace.
    QVERIFY2(cOutput.contains(QRegularExpression("frame #0: .*crashWithNullWrite")), qPrintable(cOutput));
}

// The tests need an application object for applicationFilePath, but no display.
QTEST_GUILESS_MAIN(TestCrashHandler)

#include "tst_crashhandler.moc"
