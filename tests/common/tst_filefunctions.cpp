/*
 * Tests path helpers, folder searches and copies, and file saves that replace their target in one
 * step through a temporary file. Each row works in a new temporary folder, and init() also resets
 * two process-wide switches of AtomicFile: whether its temporaries are named from the start, and
 * which function takes its locks. The save tests use these switches to imitate other file systems,
 * and forked child processes to crash in mid-save or to compete for one file. After a save they
 * check the file's content and list the folder, since a leftover temporary counts as a failure as
 * much as wrong content does.
 */
#include "common/AtomicFile.h"
#include "common/FileFunctions.h"
#include "common/RemotePathCache.h"
#include "TestSupport.h"

#include <QSaveFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Morvanth::Common::File;

namespace {

// Makes the parent folders first, so tests can name nested files directly, and replaces existing
// content. A QVERIFY that fails in here records the failure but returns only from this helper.
void writeFile(const QString& in_cPath, const QByteArray& in_cContent = "x")
{
    QDir().mkpath(QFileInfo(in_cPath).absolutePath());
    QFile cFile(in_cPath);
    QVERIFY(cFile.open(QIODevice::WriteOnly));
    cFile.write(in_cContent);
}

// The marker text sets a file that cannot be opened apart from an empty one. It also lets a test
// compare before and after where no file exists or a folder has its name.
QByteArray readFile(const QString& in_cPath)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::ReadOnly) ? cFile.readAll() : QByteArray("<missing>");
}

// Creates the files (paths ending in '/' are folders) below a folder.
void makeTree(const QString& in_cRoot, const QStringList& in_cEntries)
{
    // Each file holds its own entry text as content, so a copy at out/a that reads "src/a" shows
    // where it came from.
    for (const QString& cEntry : in_cEntries) {
        if (cEntry.endsWith(QLatin1Char('/')))
            QDir().mkpath(in_cRoot + QLatin1Char('/') + cEntry);
        else
            writeFile(in_cRoot + QLatin1Char('/') + cEntry, cEntry.toUtf8());
    }
}

// The paths below a folder, relative to it, removing the root text from each.
QStringList relative(const std::vector<std::string>& in_cPaths, const QString& in_cRoot)
{
    // Keeps the order, which several tests check, and makes the paths independent of the temporary
    // folder's name.
    QStringList cList;
    for (const std::string& cPath : in_cPaths)
        cList.append(QString::fromStdString(cPath).replace(in_cRoot, QStringLiteral("<root>")));
    return cList;
}

// Hidden names are included to catch leftover temporaries, and system entries because Qt lists a
// link whose target is missing only with that filter.
QStringList entries(const QString& in_cFolder)
{
    return QDir(in_cFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Returns the permission bits with the set-id and sticky bits, following links; -1 for a failed
// call can equal no mode.
int modeOf(const QString& in_cPath)
{
    struct stat cStat;
    return ::stat(QFile::encodeName(in_cPath).constData(), &cStat) == 0 ? int(cStat.st_mode & 07777) : -1;
}

using TestSupport::FileSizeLimit;

// The two ways of AtomicFile: its temporary unnamed until the commit, or named from the start.
const char* const s_aPaths[] = {"unnamed", "named"};

// Sets a static switch that lasts until it is set again and that forked children inherit. Any text
// but "named" chooses the unnamed way.
void useTemporaries(const QString& in_cPath)
{
    Morvanth::Common::AtomicFile::forceNamedTemporaries(in_cPath == QLatin1String("named"));
}

// Locks as NFS emulates flock: a lock on the file's whole range, an exclusive one only on a file open for writing.
int lockAsOnNfs(int in_nHandle, int in_nOperation)
{
    // The zeroed start and length cover the file from its beginning to any end, and these lock
    // calls require the process id field to be zero.
    struct flock cRange = {};
    cRange.l_whence = SEEK_SET;
    // Unlocking is tested first, then exclusive, and what remains is shared. A write lock on a
    // handle not open for writing fails, which is the NFS behaviour wanted here.
    cRange.l_type = (in_nOperation & LOCK_UN) ? F_UNLCK : (in_nOperation & LOCK_EX) ? F_WRLCK : F_RDLCK;
    // Such a lock belongs to the open file description, as one from flock does. Ordinary fcntl
    // locks belong to the process and would not conflict between two saves in the same process, as
    // the tests below have them.
    return ::fcntl(in_nHandle, (in_nOperation & LOCK_NB) ? F_OFD_SETLK : F_OFD_SETLKW, &cRange);
}

// Refuses every lock, as a mount without a lock manager does.
int refuseLocks(int, int)
{
    // Follows the convention of flock: -1 as result and the reason in errno.
    errno = ENOLCK;
    return -1;
}

// The name with the character at the offset after the marker replaced by another hexadecimal digit.
QString changedTag(const QString& in_cName, int in_nOffset)
{
    QString cName = in_cName;
    // The marker is 12 characters long, so offset 0 is the first character behind it. The tests
    // change offset 0 for another machine and offset 8 for another boot. The name must contain the
    // marker.
    const int nAt = cName.indexOf(QLatin1String(".zelk4-save-")) + 12 + in_nOffset;
    // A 0 becomes 1 and anything else becomes 0, so the character differs in every case.
    cName[nAt] = cName.at(nAt) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    return cName;
}

// Whether the folder's file system makes files without a name.
bool makesUnnamedFiles(const QString& in_cFolder)
{
#ifdef O_TMPFILE
    // Asks the file system itself by making such a file. It has no name, so closing the handle
    // removes it without a trace.
    const int nHandle = ::open(QFile::encodeName(in_cFolder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (nHandle >= 0)
        ::close(nHandle);
    return nHandle >= 0;
#else
    Q_UNUSED(in_cFolder)
    return false;
#endif
}

// A save killed midway, in a child process that a file size limit stops with SIGXFSZ; false when it was not
// killed so, else the names it left in the file's folder.
bool crashedSave(const QString& in_cFile, QStringList& out_cLeft)
{
    // The folder is listed before the fork, so that the names added by the child can be told apart
    // afterwards. The file should exist already, or the check of its old content has nothing to
    // compare.
    const QString cFolder = QFileInfo(in_cFile).absolutePath();
    const QStringList cBefore = entries(cFolder);
    const pid_t nChild = fork();
    if (nChild == 0) {
        rlimit cLimit;
        getrlimit(RLIMIT_FSIZE, &cLimit);
        // The child writes 65,536 bytes against a limit of 4,096, so the signal comes in the
        // middle of the content, before the file is replaced.
        cLimit.rlim_cur = 4096;
        setrlimit(RLIMIT_FSIZE, &cLimit);
        const rlimit cNoCore{0, 0};
        // A core dump could land in the folder and pass for something the save left.
        setrlimit(RLIMIT_CORE, &cNoCore);
        // The child inherits the signal's handling; were it ignored, the write would return an
        // error and the save would end in an orderly way.
        std::signal(SIGXFSZ, SIG_DFL);
        writeAtomically(in_cFile, QByteArray(1 << 16, 'n'));
        // Reached only when the limit did not stop the save. Leaving by _exit skips the
        // destructors and exit handlers of the copied process, which would otherwise remove the
        // parent's temporary folder or go on with its tests.
        _exit(0);
    }
    int nStatus = 0;
    waitpid(nChild, &nStatus, 0);
    // An orderly exit or another signal is no crash of the wanted kind, and the caller's QVERIFY
    // then fails.
    if (!WIFSIGNALED(nStatus) || WTERMSIG(nStatus) != SIGXFSZ)
        return false;
    out_cLeft = entries(cFolder);
    // Taking away the earlier names leaves only new ones. A leftover that was there before and
    // survives is therefore not reported.
    for (const QString& cName : cBefore)
        out_cLeft.removeOne(cName);
    return true;
}

// Collects the calls of a progress callback and cancels at a chosen one.
struct Progress
{
    // Counted from 1. The default -1 equals no list size, so the copy is never cancelled.
    int nStopAtCall = -1;
    QStringList cCalls;

    // Static because the copy takes a plain function pointer and hands the object back as context.
    // The call is recorded before the decision: with nStopAtCall 1 the first call makes the size 1
    // and returns false, which cancels the copy.
    static bool onProgress(void* in_pContext, const std::string& in_cName, std::uint64_t in_nCount)
    {
        auto* pProgress = static_cast<Progress*>(in_pContext);
        pProgress->cCalls.append(QStringLiteral("%1:%2").arg(QString::fromStdString(in_cName)).arg(in_nCount));
        return pProgress->cCalls.size() != pProgress->nStopAtCall;
    }
};

} // namespace

// Several slots bear the names of the functions they test and hide them inside the class. Those
// tests therefore call the functions with their full namespace.
class TestFileFunctions : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void separators_data();
    void separators();
    void equalsNoCase_data();
    void equalsNoCase();
    void existenceAndLongForm();
    void findFiles();
    void findFilesRecursiveDeepestFirst();
    void listFolders();
    void countFilesSkipsHidden();
    void copyDirectory_data();
    void copyDirectory();
    void copyDirectoryOverwrite();
    void copyDirectoryProgress_data();
    void copyDirectoryProgress();
    void makePath();
    void atomicSaveRemovesItsOwnLeftovers_data();
    void atomicSaveRemovesItsOwnLeftovers();
    void atomicSaveRemovesWhatACrashedSaveLeft_data();
    void atomicSaveRemovesWhatACrashedSaveLeft();
    void atomicSaveRemovesLeftoversItCanLock_data();
    void atomicSaveRemovesLeftoversItCanLock();
    void atomicSaveWithoutLocksRemovesWhatEndedSavesLeft_data();
    void atomicSaveWithoutLocksRemovesWhatEndedSavesLeft();
    void atomicSaveKeepsPermissions_data();
    void atomicSaveKeepsPermissions();
    void atomicSaveThroughSymbolicLinks_data();
    void atomicSaveThroughSymbolicLinks();
    void atomicFileFailsAsQSaveFile_data();
    void atomicFileFailsAsQSaveFile();
    void twoProcessesSaveOneFile_data();
    void twoProcessesSaveOneFile();
    void copyKeepsTheSourceMode_data();
    void copyKeepsTheSourceMode();
    void copyReadsOnlyRegularFiles_data();
    void copyReadsOnlyRegularFiles();
    void isRemotePath_data();
    void isRemotePath();
    void remotePathAnswersHeldWhileTheCacheLives();

private:
    std::unique_ptr<QTemporaryDir> m_pTemp;
    // The path of m_pTemp's folder, set together with it in init().
    QString m_cRoot;
};

// Besides the new folder, both AtomicFile switches return to their defaults here. They are static,
// so without this a row with named temporaries or refused locks would influence the rows after it.
void TestFileFunctions::init()
{
    m_pTemp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pTemp->isValid());
    m_cRoot = m_pTemp->path();
    useTemporaries(QStringLiteral("unnamed"));
    Morvanth::Common::AtomicFile::setLockFunction(nullptr);
}

void TestFileFunctions::separators_data()
{
    QTest::addColumn<QString>("forward");
    QTest::addColumn<QString>("back");
    QTest::newRow("drive path") << "C:/a/b" << "C:\\a\\b";
    QTest::newRow("absolute") << "/opt/kit/" << "\\opt\\kit\\";
    QTest::newRow("none") << "name.xml" << "name.xml";
    // The literal is split after \xBC because a hexadecimal escape takes in all the hex digits
    // that follow, and the c of "che" is one.
    QTest::newRow("non-ASCII") << QString::fromUtf8("/K\xC3\xBC" "che/x") << QString::fromUtf8("\\K\xC3\xBC" "che\\x");
}

// Each row is used in both directions, so a row must not mix the two kinds of separator.
void TestFileFunctions::separators()
{
    QFETCH(QString, forward);
    QFETCH(QString, back);
    QCOMPARE(QString::fromStdString(toBackslashes(forward.toStdString())), back);
    QCOMPARE(QString::fromStdString(toForwardSlashes(back.toStdString())), forward);
}

void TestFileFunctions::equalsNoCase_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");
    QTest::newRow("ASCII case") << "/Kits/SDK" << "/kits/sdk" << true;
    QTest::newRow("empty") << "" << "" << true;
    QTest::newRow("other letter") << "abc" << "abd" << false;
    // A text that only begins the other is not equal, even if the rest is a mere slash.
    QTest::newRow("prefix") << "/kits" << "/kits/" << false;
    // @ and ` as well as [ and { differ by 0x20, just as capital and small letters do. Comparing
    // with that bit masked out would wrongly call them equal.
    QTest::newRow("not letters") << "@[" << "`{" << false;
    // The last bytes, 0x84 and 0xA4, also differ by 0x20, but only ASCII letters are compared
    // without regard to case.
    QTest::newRow("non-ASCII case") << QString::fromUtf8("/\xC3\x84") << QString::fromUtf8("/\xC3\xA4") << false;
}

void TestFileFunctions::equalsNoCase()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);
    QCOMPARE(Morvanth::Common::File::equalsNoCase(a.toStdString(), b.toStdString()), equal);
}

// A folder counts as existing too, and longPathName() returns its argument unchanged here, even
// where nothing exists at the path.
void TestFileFunctions::existenceAndLongForm()
{
    writeFile(m_cRoot + QStringLiteral("/f.txt"));
    const std::string cRoot = m_cRoot.toStdString();
    QVERIFY(fileExists(cRoot + "/f.txt"));
    QVERIFY(fileExists(cRoot));
    QVERIFY(!fileExists(cRoot + "/missing"));
    QCOMPARE(longPathName(cRoot + "/f.txt"), cRoot + "/f.txt");
    QCOMPARE(longPathName(cRoot + "/missing/x"), cRoot + "/missing/x");
}

void TestFileFunctions::findFiles()
{
    makeTree(m_cRoot, {"b.XML", "a.xml", "c.txt", ".h.xml", "d.xml/", "sub/e.xml"});
    // The earlier entry must survive: the search appends to the list instead of replacing it.
    std::vector<std::string> cFiles{"earlier"};
    QVERIFY(Morvanth::Common::File::findFiles(m_cRoot.toStdString(), "*.xml", cFiles));
    // The pattern matches b.XML in spite of its case. The hidden file, the folder named d.xml and
    // the file in sub are left out, and the rest is ordered by name.
    QCOMPARE(relative(cFiles, m_cRoot), (QStringList{"earlier", "<root>/a.xml", "<root>/b.XML"}));

    std::vector<std::string> cNone;
    // False means that nothing was added, whether no name matched or the folder is missing; the
    // list stays as it was.
    QVERIFY(!Morvanth::Common::File::findFiles(m_cRoot.toStdString(), "*.bin", cNone));
    QVERIFY(!Morvanth::Common::File::findFiles(m_cRoot.toStdString() + "/missing", "*", cNone));
    QVERIFY(cNone.empty());
}

void TestFileFunctions::findFilesRecursiveDeepestFirst()
{
    makeTree(m_cRoot, {"A/a.xml", "A/B/b.xml", "A/B/C/c.xml", "A/D/d.xml", "A/.git/g.xml", "A/B/n.txt"});
    std::vector<std::string> cFiles;
    QVERIFY(findFilesRecursive(m_cRoot.toStdString() + "/A", "*.xml", cFiles));
    // Sub-folders are searched before the folder's own files: C before B, then D, and a.xml of the
    // starting folder last. The file below the hidden .git is not found.
    QCOMPARE(relative(cFiles, m_cRoot),
             (QStringList{"<root>/A/B/C/c.xml", "<root>/A/B/b.xml", "<root>/A/D/d.xml", "<root>/A/a.xml"}));
}

void TestFileFunctions::listFolders()
{
    makeTree(m_cRoot, {"A/d/", "A/B/", "A/c.d/", "A/.hidden/", "A/file"});
    std::vector<std::string> cFolders;
    QVERIFY(Morvanth::Common::File::listFolders(m_cRoot.toStdString() + "/A", cFolders));
    // Hidden folders and files are left out, and a dot inside a name does not make a folder a
    // file.
    QCOMPARE(relative(cFolders, m_cRoot), (QStringList{"<root>/A/B", "<root>/A/c.d", "<root>/A/d"}));
    std::vector<std::string> cNone;
    // A folder without sub-folders gives false, as an empty file search does.
    QVERIFY(!Morvanth::Common::File::listFolders(m_cRoot.toStdString() + "/A/B", cNone));
}

void TestFileFunctions::countFilesSkipsHidden()
{
    makeTree(m_cRoot, {"T/1", "T/.2", "T/a/3", "T/a/b/4", "T/a/b/5", "T/.git/6", "T/empty/"});
    // 1, 3, 4 and 5 count; .2 is hidden, 6 lies below a hidden folder and empty folders add
    // nothing.
    QCOMPARE(countFiles(m_cRoot.toStdString() + "/T"), std::uint64_t(4));
    // A missing folder counts as zero and not as an error.
    QCOMPARE(countFiles(m_cRoot.toStdString() + "/missing"), std::uint64_t(0));
}

// An exclusion may name a path on the source or the destination side, in any case, and covers all
// that lies below it. The expected lists are sorted because the test sorts what it finds.
void TestFileFunctions::copyDirectory_data()
{
    QTest::addColumn<QStringList>("excluded");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("copied");
    const QStringList cAll{"out/a", "out/sub/b", "out/sub/deep/c", "out/zz/d"};
    QTest::newRow("everything visible") << QStringList{} << 4 << cAll;
    QTest::newRow("source folder, other case")
        << QStringList{"<root>/SRC/Sub"} << 2 << QStringList{"out/a", "out/zz/d"};
    QTest::newRow("destination folder") << QStringList{"<root>/out/zz"} << 3 << QStringList(cAll.mid(0, 3));
    // out/z must not exclude out/zz, nor src/su the folder src/sub: an exclusion has to match
    // whole path parts, not just leading characters.
    QTest::newRow("names that only begin others") << QStringList{"<root>/out/z", "<root>/src/su"} << 4 << cAll;
    QTest::newRow("one file") << QStringList{"<root>/src/sub/deep/c"} << 3
                              << QStringList{"out/a", "out/sub/b", "out/zz/d"};
}

void TestFileFunctions::copyDirectory()
{
    QFETCH(QStringList, excluded);
    QFETCH(int, count);
    QFETCH(QStringList, copied);
    makeTree(m_cRoot, {"src/a", "src/.hidden", "src/sub/b", "src/sub/deep/c", "src/zz/d", "src/.git/e"});
    // The rows cannot know the temporary folder, so its path is put in for the placeholder here.
    std::vector<std::string> cExcluded;
    for (const QString& cPrefix : excluded)
        cExcluded.push_back(QString(cPrefix).replace(QStringLiteral("<root>"), m_cRoot).toStdString());

    const std::string cRoot = m_cRoot.toStdString();
    QCOMPARE(Morvanth::Common::File::copyDirectory(cRoot + "/src", cRoot + "/out", false, cExcluded, nullptr, nullptr),
             std::uint64_t(count));
    std::vector<std::string> cFound;
    findFilesRecursive(cRoot + "/out", "*", cFound);
    // The search returns the deepest files first; the paths are shortened and sorted to compare
    // with the row.
    QStringList cCopied = relative(cFound, m_cRoot).replaceInStrings(QStringLiteral("<root>/"), QString());
    cCopied.sort();
    QCOMPARE(cCopied, copied);
    QCOMPARE(readFile(m_cRoot + QStringLiteral("/out/a")), QByteArray("src/a"));
    // Checked on its own, because findFilesRecursive() skips hidden files and would not show one
    // copied by mistake.
    QVERIFY(!QFileInfo::exists(m_cRoot + QStringLiteral("/out/.hidden")));
}

void TestFileFunctions::copyDirectoryOverwrite()
{
    makeTree(m_cRoot, {"src/a", "src/b", "src/sub/c"});
    writeFile(m_cRoot + QStringLiteral("/out/a"), "old a");
    writeFile(m_cRoot + QStringLiteral("/out/sub/c"), "old c");
    // An executable source, to show below that the copy takes over the permission as well.
    QFile::setPermissions(m_cRoot + QStringLiteral("/src/b"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const std::string cRoot = m_cRoot.toStdString();

    // Without overwriting only b is missing at the destination, so one file is copied and counted;
    // a and sub/c keep their old content.
    QCOMPARE(Morvanth::Common::File::copyDirectory(cRoot + "/src", cRoot + "/out", false, {}, nullptr, nullptr),
             std::uint64_t(1));
    QCOMPARE(readFile(m_cRoot + QStringLiteral("/out/a")), QByteArray("old a"));
    QCOMPARE(readFile(m_cRoot + QStringLiteral("/out/b")), QByteArray("src/b"));
    QVERIFY(QFileInfo(m_cRoot + QStringLiteral("/out/b")).isExecutable());

    // With overwriting all three are copied. The slash now added to the source must not change the
    // destination paths.
    QCOMPARE(Morvanth::Common::File::copyDirectory(cRoot + "/src/", cRoot + "/out", true, {}, nullptr, nullptr),
             std::uint64_t(3));
    QCOMPARE(readFile(m_cRoot + QStringLiteral("/out/a")), QByteArray("src/a"));
    QCOMPARE(readFile(m_cRoot + QStringLiteral("/out/sub/c")), QByteArray("src/sub/c"));
    // Just a and b: replacing files leaves no further visible file beside them.
    QCOMPARE(QDir(m_cRoot + QStringLiteral("/out")).entryList(QDir::Files).size(), 2);
}

void TestFileFunctions::copyDirectoryProgress_data()
{
    QTest::addColumn<QStringList>("tree");
    QTest::addColumn<int>("stopAtCall");
    QTest::addColumn<int>("count");
    QTest::addColumn<QStringList>("calls");
    QStringList cFlat;
    // Two digits with a leading zero keep the order by name equal to the order by number, f00 to
    // f24.
    for (int n = 0; n < 25; ++n)
        cFlat.append(QStringLiteral("f%1").arg(n, 2, 10, QLatin1Char('0')));
    // The callback comes after the tenth and twentieth file, with the name of that file and the
    // count so far; five more files follow without a call.
    QTest::newRow("every tenth file") << cFlat << -1 << 25 << QStringList{"f09:10", "f19:20"};
    // The tenth file is already copied when the first call cancels, so 10 and not 9 is returned.
    QTest::newRow("cancel at first call") << cFlat << 1 << 10 << QStringList{"f09:10"};
    // The empty folder is the first entry and leaves the count at 0, a multiple of ten, so the
    // callback is asked with 0; cancelling there copies nothing.
    QTest::newRow("first entry copies nothing")
        << (QStringList{"a_empty/"} + cFlat) << 1 << 0 << QStringList{"a_empty:0"};
    // sub holds twelve files, so its own loop reaches ten and asks once. With z1 and z2 the total
    // is 14.
    QStringList cNested{"z1", "z2"};
    for (int n = 0; n < 12; ++n)
        cNested.append(QStringLiteral("sub/f%1").arg(n, 2, 10, QLatin1Char('0')));
    // The sub-folder's loop is asked with its own count; a cancel there ends every level.
    QTest::newRow("cancel in sub-folder") << cNested << 1 << 10 << QStringList{"f09:10"};
    // When the loop of sub has ended, the total goes on from 12 to 14 and meets no further
    // multiple of ten, so there is just the one call.
    QTest::newRow("nested counts") << cNested << -1 << 14 << QStringList{"f09:10"};
}

void TestFileFunctions::copyDirectoryProgress()
{
    QFETCH(QStringList, tree);
    QFETCH(int, stopAtCall);
    QFETCH(int, count);
    QFETCH(QStringList, calls);
    makeTree(m_cRoot + QStringLiteral("/src"), tree);
    const std::string cRoot = m_cRoot.toStdString();
    Progress cProgress;
    cProgress.nStopAtCall = stopAtCall;
    QCOMPARE(Morvanth::Common::File::copyDirectory(cRoot + "/src", cRoot + "/out", false, {}, &Progress::onProgress,
                                                   &cProgress),
             std::uint64_t(count));
    QCOMPARE(cProgress.cCalls, calls);
    // The returned number must agree with the files really on disk, also after a cancelled copy.
    QCOMPARE(countFiles(cRoot + "/out"), std::uint64_t(count));
}

void TestFileFunctions::makePath()
{
    // Creates all missing levels and accepts a slash at the end; a folder that is already there is
    // a success too.
    QVERIFY(Morvanth::Common::File::makePath(m_cRoot + QStringLiteral("/x/y/z/")));
    QVERIFY(QFileInfo(m_cRoot + QStringLiteral("/x/y/z")).isDir());
    QVERIFY(Morvanth::Common::File::makePath(m_cRoot + QStringLiteral("/x/y")));
    QVERIFY(Morvanth::Common::File::makePath(QStringLiteral(".")));
    // A missing folder given by a bare relative name is refused, and must not appear in the
    // working directory.
    QVERIFY(!Morvanth::Common::File::makePath(QStringLiteral("zelk-missing-folder")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("zelk-missing-folder")));
}

// A leftover is recognised by the full file name, the marker and exactly twelve ASCII letters or
// digits. Rows with kept set differ from that in one point each, or are ordinary names a user
// might give, which a save must never delete.
void TestFileFunctions::atomicSaveRemovesItsOwnLeftovers_data()
{
    QTest::addColumn<QString>("entry");
    QTest::addColumn<bool>("kept");
    QTest::newRow("temporary, mixed case") << "a.x2p.zelk4-save-q8ZrT2mKx0Pa" << false;
    QTest::newRow("temporary, small letters") << "a.x2p.zelk4-save-qwertyuiopas" << false;
    QTest::newRow("temporary, capitals") << "a.x2p.zelk4-save-QWERTYUIOPAS" << false;
    QTest::newRow("temporary, capitalised") << "a.x2p.zelk4-save-Qwertyuiopas" << false;
    QTest::newRow("temporary, digits") << "a.x2p.zelk4-save-012345678901" << false;
    // Belongs to saves of a.x2p.bak, another file, although the name starts with a.x2p.
    QTest::newRow("temporary of its copy") << "a.x2p.bak.zelk4-save-q8ZrT2mKx0Pa" << true;
    QTest::newRow("temporary of another file") << "b.x2p.zelk4-save-q8ZrT2mKx0Pa" << true;
    QTest::newRow("temporary of a longer name") << "xa.x2p.zelk4-save-q8ZrT2mKx0Pa" << true;
    QTest::newRow("eleven random letters") << "a.x2p.zelk4-save-q8ZrT2mKx0P" << true;
    QTest::newRow("thirteen random letters") << "a.x2p.zelk4-save-q8ZrT2mKx0Pab" << true;
    QTest::newRow("punctuation in the random part") << "a.x2p.zelk4-save-q8ZrT2-Kx0Pa" << true;
    QTest::newRow("non-ASCII letter in the random part") << "a.x2p.zelk4-save-q8ZrT2mKx0P\u00e9" << true;
    // The slash at the end makes makeTree() create a folder; the name fits, but only files may be
    // removed.
    QTest::newRow("folder of that pattern") << "a.x2p.zelk4-save-q8ZrT2mKx0Pa/" << true;
    QTest::newRow("a word in small letters") << "a.x2p.backup" << true;
    QTest::newRow("a word in capitals") << "a.x2p.BACKUP" << true;
    QTest::newRow("a capitalised word") << "a.x2p.Backup" << true;
    QTest::newRow("a word in mixed case") << "a.x2p.BackUp" << true;
    QTest::newRow("a name in camel case") << "a.x2p.myCopy" << true;
    QTest::newRow("letters and digits") << "a.x2p.orig12" << true;
    QTest::newRow("six letters as an older save named its temporary") << "a.x2p.HDMsFd" << true;
    QTest::newRow("five letters") << "a.x2p.HDMsF" << true;
    QTest::newRow("seven letters") << "a.x2p.HDMsFdx" << true;
    QTest::newRow("non-ASCII letter") << "a.x2p.hdmsf\u00e9" << true;
    QTest::newRow("no dot") << "a.x2pHDMsFdx" << true;
}

// A save and a copy both remove what an interrupted save of the same file left; nothing else.
void TestFileFunctions::atomicSaveRemovesItsOwnLeftovers()
{
    QFETCH(QString, entry);
    QFETCH(bool, kept);
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    // The entry is made again in each pass, since the first save may have removed it, and then has
    // to survive or go in a copy as well.
    for (bool bCopy : {false, true}) {
        makeTree(m_cRoot, {entry});
        const QString cEntry = m_cRoot + QLatin1Char('/') + entry;
        const QByteArray cContent = bCopy ? QByteArray("copied") : QByteArray("written");
        if (bCopy) {
            writeFile(m_cRoot + QStringLiteral("/source"), cContent);
            QVERIFY(copyAtomically(m_cRoot + QStringLiteral("/source"), cFile));
        } else {
            QVERIFY(writeAtomically(cFile, cContent));
        }
        QCOMPARE(readFile(cFile), cContent);
        QCOMPARE(QFileInfo::exists(cEntry), kept);
    }
    // A copy without a source fails and leaves the file with the content of the last pass.
    QVERIFY(!copyAtomically(m_cRoot + QStringLiteral("/missing"), cFile));
    QCOMPARE(readFile(cFile), QByteArray("copied"));
}

void TestFileFunctions::atomicSaveRemovesWhatACrashedSaveLeft_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("form");
    // 244 bytes for the name leave no room for the marker and twelve random letters within the
    // usual 255, so the temporary's name cannot hold the file name in full. The leftover still has
    // to be recognised.
    const QString cLong = QString(240, QLatin1Char('l')) + QStringLiteral(".x2p");
    // Again 244 bytes, but only 124 characters, so a length counted in characters would be wrong
    // here.
    const QString cLongWide = QString(120, QChar(0xe9)) + QStringLiteral(".x2p");
    QTest::newRow("unnamed: nothing left") << "unnamed" << "a.x2p" << "";
    QTest::newRow("unnamed: long name, nothing left") << "unnamed" << cLong << "";
    QTest::newRow("named: as left") << "named" << "a.x2p" << "as left";
    QTest::newRow("named: last six in small letters") << "named" << "a.x2p" << "small";
    QTest::newRow("named: last six in capitals") << "named" << "a.x2p" << "capitals";
    QTest::newRow("named: last six capitalised") << "named" << "a.x2p" << "capitalised";
    QTest::newRow("named: long name, as left") << "named" << cLong << "as left";
    QTest::newRow("named: long name, capitalised") << "named" << cLong << "capitalised";
    QTest::newRow("named: long name of two-byte letters, capitals") << "named" << cLongWide << "capitals";
}

// A save killed midway leaves nothing where the temporary is unnamed until the commit. Where it is named from
// the start, what the save left, with its last six random letters in any case, goes with the next save. The
// file keeps its old content until then.
void TestFileFunctions::atomicSaveRemovesWhatACrashedSaveLeft()
{
    QFETCH(QString, path);
    QFETCH(QString, name);
    QFETCH(QString, form);
    if (path == "unnamed" && !makesUnnamedFiles(m_cRoot))
        QSKIP("the test folder's file system makes no unnamed files");
    useTemporaries(path);
    const QString cFile = m_cRoot + QLatin1Char('/') + name;
    writeFile(cFile, "old");
    QStringList cLeft;
    QVERIFY(crashedSave(cFile, cLeft));
    // The named way leaves one temporary; the unnamed one vanishes with the killed process.
    QCOMPARE(cLeft.size(), path == "named" ? 1 : 0);
    // The crash came before the file was replaced, so the old content is whole.
    QCOMPARE(readFile(cFile), QByteArray("old"));
    if (cLeft.isEmpty()) {
        QVERIFY(writeAtomically(cFile, "new"));
        QCOMPARE(readFile(cFile), QByteArray("new"));
        QCOMPARE(entries(m_cRoot), QStringList{name});
        return;
    }

    QString cLeftover = cLeft.first();
    // Only the last six characters are changed in case, while everything before them stays as the
    // save wrote it.
    QString cRandom = cLeftover.right(6);
    if (form == "small")
        cRandom = cRandom.toLower();
    else if (form == "capitals")
        cRandom = cRandom.toUpper();
    else if (form == "capitalised")
        cRandom = cRandom.left(1).toUpper() + cRandom.mid(1).toLower();
    cLeftover = cLeftover.left(cLeftover.size() - 6) + cRandom;
    // The six may be digits or already have the wanted case. The name is then unchanged, and
    // renaming a file to its own name would fail.
    if (cLeftover != cLeft.first())
        QVERIFY(QFile::rename(m_cRoot + QLatin1Char('/') + cLeft.first(), m_cRoot + QLatin1Char('/') + cLeftover));

    QVERIFY(writeAtomically(cFile, "new"));
    QCOMPARE(readFile(cFile), QByteArray("new"));
    QCOMPARE(entries(m_cRoot), QStringList{name});
}

// A leftover goes when its lock can be taken. The rows vary the two kinds of lock, the mode of the
// leftover, whether its save still runs, and what its name says of its owner.
void TestFileFunctions::atomicSaveRemovesLeftoversItCanLock_data()
{
    QTest::addColumn<bool>("nfs");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("live");
    QTest::addColumn<QString>("owner");
    QTest::addColumn<bool>("kept");
    for (bool bNfs : {false, true}) {
        const char* pLocks = bNfs ? "locks as on NFS" : "flock";
        QTest::addRow("%s: owner reads and writes", pLocks) << bNfs << 0600 << false << "" << false;
        // A file its owner may only write cannot be opened for reading, so the save has to try
        // writing as well.
        QTest::addRow("%s: owner writes only", pLocks) << bNfs << 0200 << false << "" << false;
        // An exclusive lock on NFS needs the file open for writing.
        QTest::addRow("%s: owner reads only", pLocks) << bNfs << 0400 << false << "" << bNfs;
        // The running save holds the lock on its temporary, and that alone must protect it.
        QTest::addRow("%s: the temporary of a save still open", pLocks) << bNfs << 0600 << true << "" << true;
        // Cloned machines share the identity: the other one's saves look ended by their names.
        QTest::addRow("%s: a save still open, named in another boot", pLocks)
            << bNfs << 0600 << true << "earlier boot" << true;
        QTest::addRow("%s: a save still open, named by a process that is gone", pLocks)
            << bNfs << 0600 << true << "id reused" << true;
    }
}

// What a crashed save left goes with the next save whatever its mode, as long as its lock can be taken; the
// temporary of a save still running stays, whatever its name says of its owner.
void TestFileFunctions::atomicSaveRemovesLeftoversItCanLock()
{
    QFETCH(bool, nfs);
    QFETCH(int, mode);
    QFETCH(bool, live);
    QFETCH(QString, owner);
    QFETCH(bool, kept);
    if (nfs)
        Morvanth::Common::AtomicFile::setLockFunction(&lockAsOnNfs);
    useTemporaries(QStringLiteral("named"));
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    writeFile(cFile, "old");
    // Made in every row but opened only in the live ones; until then it has no temporary.
    Morvanth::Common::AtomicFile cRunning(cFile);
    QString cLeftover = m_cRoot + QStringLiteral("/a.x2p.zelk4-save-q8ZrT2mKx0Pa");
    if (live) {
        QVERIFY(cRunning.open());
        // A named temporary exists from open() on, so the marker finds it in the folder; exactly
        // one is expected.
        const QStringList cNames = entries(m_cRoot).filter(QStringLiteral(".zelk4-save-"));
        QCOMPARE(cNames.size(), 1);
        cLeftover = m_cRoot + QLatin1Char('/') + cNames.first();
    } else {
        writeFile(cLeftover, "crashed");
    }
    const QString cOwnName = cLeftover;
    if (owner == "earlier boot")
        cLeftover = changedTag(cLeftover, 8);
    else if (owner == "id reused")
        cLeftover.replace(QRegularExpression(QStringLiteral("p([0-9]+)t[0-9]+-")), QStringLiteral("p\\1t1-"));
    if (cLeftover != cOwnName)
        QVERIFY(QFile::rename(cOwnName, cLeftover));
    // Comes after the renaming and right before the save, which has to cope with the mode.
    QCOMPARE(::chmod(QFile::encodeName(cLeftover).constData(), mode_t(mode)), 0);
    {
        // Lasts for this one save, so that the modes count for it; the checks that follow run with
        // the usual rights again.
        const TestSupport::UnprivilegedFileAccess cAccess;
        QVERIFY(writeAtomically(cFile, "new"));
    }
    QCOMPARE(readFile(cFile), QByteArray("new"));
    QCOMPARE(QFileInfo::exists(cLeftover), kept);
    // The running save knows its temporary by the name it gave it, so that name must be back
    // before commit().
    if (cLeftover != cOwnName && kept)
        QVERIFY(QFile::rename(cLeftover, cOwnName));
    // Finishing the older save shows that its temporary was neither removed nor damaged. It
    // commits last, so its content wins.
    if (live) {
        QVERIFY(cRunning.write("running"));
        QVERIFY(cRunning.commit());
        QCOMPARE(readFile(cFile), QByteArray("running"));
    }
    // Only a kept leftover of a crashed save is still there beside the file; a live temporary has
    // become the file itself by now.
    QCOMPARE(entries(m_cRoot).size(), kept && !live ? 2 : 1);
}

void TestFileFunctions::atomicSaveWithoutLocksRemovesWhatEndedSavesLeft_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::addColumn<bool>("kept");
    QTest::newRow("killed saves, one after another") << "killed" << false;
    QTest::newRow("of this machine, its process gone") << "gone" << false;
    QTest::newRow("of this machine, an earlier boot") << "earlier boot" << false;
    QTest::newRow("of this machine, its process id now another process's") << "id reused" << false;
    QTest::newRow("of another machine") << "other machine" << true;
    QTest::newRow("of a save still running") << "running" << true;
    QTest::newRow("named without its owner") << "no owner" << true;
}

// Where no lock can be taken, what a save that has ended for certain left (its name says whose it was) goes
// with the next save: killed saves leave one temporary at most. What may belong to a running save stays.
void TestFileFunctions::atomicSaveWithoutLocksRemovesWhatEndedSavesLeft()
{
    QFETCH(QString, leftover);
    QFETCH(bool, kept);
    Morvanth::Common::AtomicFile::setLockFunction(&refuseLocks);
    useTemporaries(QStringLiteral("named"));
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    writeFile(cFile, "old");
    QStringList cLeft;
    // A real crash supplies a name with this machine, this boot and a process that has ended. The
    // other rows alter one part of it.
    QVERIFY(crashedSave(cFile, cLeft));
    QCOMPARE(cLeft.size(), 1);
    QString cLeftover = cLeft.first();
    Morvanth::Common::AtomicFile cRunning(cFile);
    // Each new crash first clears away the temporary of the one before and then leaves its own, so
    // the folder stays at two entries however often it happens.
    if (leftover == "killed") {
        for (int n = 0; n < 5; ++n) {
            QVERIFY(crashedSave(cFile, cLeft));
            QCOMPARE(entries(m_cRoot).size(), 2);
        }
        // The last crash left a temporary with a new name; that is the one to follow from here.
        cLeftover = entries(m_cRoot).filter(QStringLiteral(".zelk4-save-")).first();
    } else if (leftover != "gone") {
        QString cName = cLeftover;
        if (leftover == "earlier boot") {
            // Processes of an earlier boot have all ended, so the process id need not be looked
            // at.
            cName = changedTag(cLeftover, 8);
        } else if (leftover == "other machine") {
            // Offset 0 lies in the part that tells the machine. Whether a process on another
            // machine still runs cannot be found out here, so its temporary stays.
            cName = changedTag(cLeftover, 0);
        } else if (leftover == "id reused") {
            // The id now belongs to this living test process, but the number after t is still the
            // dead one's, so a running process with that id is no reason to keep the file.
            cName.replace(QRegularExpression(QStringLiteral("p[0-9]+t")), QStringLiteral("p%1t").arg(::getpid()));
        } else if (leftover == "no owner") {
            // Without owner parts there is no way to tell whether the save has ended, so the file
            // has to stay.
            cName = QStringLiteral("a.x2p.zelk4-save-q8ZrT2mKx0Pa");
        } else if (leftover == "running") {
            // The crashed leftover goes first, so that the filter below can only find the
            // temporary of the running save.
            QVERIFY(QFile::remove(m_cRoot + QLatin1Char('/') + cLeftover));
            QVERIFY(cRunning.open());
            cName = entries(m_cRoot).filter(QStringLiteral(".zelk4-save-")).first();
        }
        // The running temporary already has its name on disk, so there is nothing to rename.
        if (cName != cLeftover && leftover != "running")
            QVERIFY(QFile::rename(m_cRoot + QLatin1Char('/') + cLeftover, m_cRoot + QLatin1Char('/') + cName));
        cLeftover = cName;
    }
    QVERIFY(writeAtomically(cFile, "new"));
    QCOMPARE(readFile(cFile), QByteArray("new"));
    QCOMPARE(QFileInfo::exists(m_cRoot + QLatin1Char('/') + cLeftover), kept);
    QCOMPARE(entries(m_cRoot).size(), kept ? 2 : 1);
    // The running save must still be able to finish, and afterwards the file stands alone.
    if (leftover == "running") {
        QVERIFY(cRunning.write("running"));
        QVERIFY(cRunning.commit());
        QCOMPARE(readFile(cFile), QByteArray("running"));
        QCOMPARE(entries(m_cRoot), QStringList{QStringLiteral("a.x2p")});
    }
}

void TestFileFunctions::atomicSaveKeepsPermissions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    // The mask can only be read by setting another one, so it is put back at once.
    const mode_t nMask = ::umask(0);
    ::umask(nMask);
    for (const char* pPath : s_aPaths) {
        QTest::addRow("%s: owner only", pPath) << pPath << 0600;
        QTest::addRow("%s: group reads", pPath) << pPath << 0640;
        QTest::addRow("%s: everyone reads", pPath) << pPath << 0644;
        QTest::addRow("%s: executable", pPath) << pPath << 0755;
        // A negative mode says that no file is there beforehand, and its amount is the mode
        // expected. With a mask of 022 that is 0666 & ~022 = 0644, stored as -0644.
        QTest::addRow("%s: missing file, as the umask leaves it", pPath) << pPath << -int(0666 & ~nMask);
    }
}

void TestFileFunctions::atomicSaveKeepsPermissions()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    useTemporaries(path);
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    if (mode > 0) {
        writeFile(cFile, "old");
        // Set explicitly, since the mode of a newly written file depends on the umask.
        QCOMPARE(::chmod(QFile::encodeName(cFile).constData(), mode_t(mode)), 0);
    }
    QVERIFY(writeAtomically(cFile, "new"));
    QCOMPARE(readFile(cFile), QByteArray("new"));
    // Compared as octal text so that a failure shows modes in their familiar form.
    QCOMPARE(QString::number(modeOf(cFile), 8), QString::number(qAbs(mode), 8));
}

void TestFileFunctions::atomicSaveThroughSymbolicLinks_data()
{
    QTest::addColumn<QString>("path");
    // Pairs of a link and the target stored in it. A relative target counts from the folder of the
    // link, so ../real/a.x2p leads from link to real.
    QTest::addColumn<QStringList>("links");
    QTest::addColumn<bool>("targetExists");
    for (const char* pPath : s_aPaths) {
        QTest::addRow("%s: link to a file in another folder", pPath)
            << pPath << QStringList{"link/a.x2p", "../real/a.x2p"} << true;
        QTest::addRow("%s: absolute link", pPath) << pPath << QStringList{"link/a.x2p", "<root>/real/a.x2p"} << true;
        // Two steps: link/a.x2p leads to link/b.x2p, and that to the file in real.
        QTest::addRow("%s: chain of links", pPath)
            << pPath << QStringList{"link/a.x2p", "b.x2p", "link/b.x2p", "../real/a.x2p"} << true;
        QTest::addRow("%s: link to a missing file", pPath) << pPath << QStringList{"link/a.x2p", "../real/a.x2p"} << false;
    }
}

// As QSaveFile: the content goes to the link's last target, its own temporaries beside it; the links stay.
void TestFileFunctions::atomicSaveThroughSymbolicLinks()
{
    QFETCH(QString, path);
    QFETCH(QStringList, links);
    QFETCH(bool, targetExists);
    useTemporaries(path);
    const QString cTarget = m_cRoot + QStringLiteral("/real/a.x2p");
    QVERIFY(QDir().mkpath(m_cRoot + QStringLiteral("/real")));
    QVERIFY(QDir().mkpath(m_cRoot + QStringLiteral("/link")));
    if (targetExists) {
        writeFile(cTarget, "old");
        // Lies beside the target and not beside the link, so it only goes if the save cleans up in
        // the target's folder.
        writeFile(cTarget + QStringLiteral(".zelk4-save-Qwertyuiopas"), "left by a crash");
    }
    // Takes two entries at a time and stops when no whole pair is left.
    for (int n = 0; n + 1 < links.size(); n += 2) {
        const QString cLink = m_cRoot + QLatin1Char('/') + links[n];
        QVERIFY(QFile::link(QString(links[n + 1]).replace(QStringLiteral("<root>"), m_cRoot), cLink));
    }
    const QString cLink = m_cRoot + QLatin1Char('/') + links.first();
    const QStringList cLinkFolder = entries(m_cRoot + QStringLiteral("/link"));

    QVERIFY(writeAtomically(cLink, "new"));
    QVERIFY(QFileInfo(cLink).isSymLink());
    QCOMPARE(readFile(cTarget), QByteArray("new"));
    QCOMPARE(entries(m_cRoot + QStringLiteral("/real")), QStringList{"a.x2p"});
    // The folder of the links is unchanged: none was replaced by a file, and no temporary was put
    // there.
    QCOMPARE(entries(m_cRoot + QStringLiteral("/link")), cLinkFolder);
}

void TestFileFunctions::atomicFileFailsAsQSaveFile_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("kind");
    for (const char* pPath : s_aPaths) {
        QTest::addRow("%s: folder in the way", pPath) << pPath << "folder";
        QTest::addRow("%s: missing folder", pPath) << pPath << "missing folder";
        QTest::addRow("%s: write fails midway", pPath) << pPath << "file size limit";
        QTest::addRow("%s: read-only file", pPath) << pPath << "read-only file";
        QTest::addRow("%s: read-only folder, missing file", pPath) << pPath << "read-only folder";
        QTest::addRow("%s: read-only folder", pPath) << pPath << "read-only folder, file";
    }
}

// A save that cannot be made says what QSaveFile says, leaves the file as it was and nothing beside it.
void TestFileFunctions::atomicFileFailsAsQSaveFile()
{
    // Runs the same save through QSaveFile and AtomicFile and compares how far each came and which
    // error it reports.
    QFETCH(QString, path);
    QFETCH(QString, kind);
    if (kind.startsWith(QLatin1String("read-only")) && geteuid() == 0)
        QSKIP("root writes where permissions forbid it");
    useTemporaries(path);
    const QString cFolder = m_cRoot + QStringLiteral("/f");
    QString cFile = cFolder + QStringLiteral("/a.x2p");
    QVERIFY(QDir().mkpath(cFolder));
    // Each kind prepares its obstacle. "read-only folder" leaves the file missing, while
    // "read-only folder, file" gets one before the folder is closed.
    if (kind == "folder")
        QVERIFY(QDir().mkpath(cFile));
    else if (kind == "missing folder")
        cFile = cFolder + QStringLiteral("/none/a.x2p");
    else if (kind != "read-only folder")
        writeFile(cFile, "old");
    if (kind == "read-only file")
        QVERIFY(QFile::setPermissions(cFile, QFile::ReadOwner));
    // Reading and searching stay allowed, so the folder can still be listed and its file opened;
    // only new entries are forbidden.
    if (kind.startsWith(QLatin1String("read-only folder")))
        QVERIFY(QFile::setPermissions(cFolder, QFile::ReadOwner | QFile::ExeOwner));
    // Taken after the set-up, so it holds what both saves must leave untouched. A missing file or
    // a folder in its place reads as the marker text of readFile().
    const QStringList cBefore = entries(cFolder);
    const QByteArray cOld = readFile(cFile);
    const QByteArray cContent(1 << 16, 'n');

    // Filled with four texts: steps and error of QSaveFile at 0 and 1, those of AtomicFile at 2
    // and 3. "1 0 0" means opened, but not written or committed.
    QStringList cResults;
    {
        QSaveFile cSave(cFile);
        // Made after cSave and therefore ended before it. Both are gone when the block closes, so
        // the checks below see neither the limit nor an abandoned temporary.
        const FileSizeLimit cLimit;
        const bool bOpened = cSave.open(QIODevice::WriteOnly);
        const bool bWritten = bOpened && cSave.write(cContent) == cContent.size();
        const bool bCommitted = bWritten && cSave.commit();
        cResults << QStringLiteral("%1 %2 %3").arg(bOpened).arg(bWritten).arg(bCommitted) << cSave.errorString();
    }
    QCOMPARE(readFile(cFile), cOld);
    QCOMPARE(entries(cFolder), cBefore);
    {
        Morvanth::Common::AtomicFile cSave(cFile);
        const FileSizeLimit cLimit;
        const bool bOpened = cSave.open();
        const bool bWritten = bOpened && cSave.write(cContent);
        // Called even after a failed open or write, unlike above, so the comparison also shows
        // that commit() then fails and replaces nothing.
        const bool bCommitted = cSave.commit();
        cResults << QStringLiteral("%1 %2 %3").arg(bOpened).arg(bWritten).arg(bCommitted) << cSave.errorString();
    }
    // Gives the folder its rights back before a failing check can return, since its content could
    // not be deleted otherwise.
    QFile::setPermissions(cFolder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(cResults[2], cResults[0]);
    // Two saves that both succeeded would compare equal as well, so success is ruled out
    // separately.
    QVERIFY(cResults[2] != QLatin1String("1 1 1"));
    // A short write is no error to QSaveFile ("Unknown error"); it is to us.
    QCOMPARE(cResults[3], kind == "file size limit" ? qt_error_string(EFBIG) : cResults[1]);
    QCOMPARE(readFile(cFile), cOld);
    QCOMPARE(entries(cFolder), cBefore);
}

void TestFileFunctions::twoProcessesSaveOneFile_data()
{
    QTest::addColumn<QString>("path");
    for (const char* pPath : s_aPaths)
        QTest::newRow(pPath) << pPath;
}

// Two processes saving one file at once: no save fails for the other's temporary, and none is left.
void TestFileFunctions::twoProcessesSaveOneFile()
{
    QFETCH(QString, path);
    if (path == "unnamed" && !makesUnnamedFiles(m_cRoot))
        QSKIP("the test folder's file system makes no unnamed files");
    useTemporaries(path);
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    // So many saves in each process make it likely that they overlap at different steps.
    constexpr int kSaves = 300;
    pid_t aChildren[2];
    for (int n = 0; n < 2; ++n) {
        aChildren[n] = fork();
        if (aChildren[n] == 0) {
            int nFailed = 0;
            // Each child writes its own letter, a or b, in blocks of one length, so a mixed file
            // would show.
            for (int nSave = 0; nSave < kSaves; ++nSave)
                nFailed += writeAtomically(cFile, QByteArray(4096, char('a' + n))) ? 0 : 1;
            // An exit status keeps only eight bits: 256 failures would read as 0, so the number is
            // capped at 100.
            _exit(std::min(nFailed, 100));
        }
        QVERIFY(aChildren[n] > 0);
    }
    // Both children have to end in an orderly way and without a failed save before the folder is
    // looked at.
    for (pid_t nChild : aChildren) {
        int nStatus = 0;
        QCOMPARE(waitpid(nChild, &nStatus, 0), nChild);
        QVERIFY(WIFEXITED(nStatus));
        QCOMPARE(WEXITSTATUS(nStatus), 0);
    }
    const QByteArray cLast = readFile(cFile);
    // Either process may come last, but the content has to be from one save as a whole.
    QVERIFY(cLast == QByteArray(4096, 'a') || cLast == QByteArray(4096, 'b'));
    QCOMPARE(entries(m_cRoot), QStringList{QStringLiteral("a.x2p")});
}

void TestFileFunctions::copyKeepsTheSourceMode_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("copyMode"); // of the copy there before; 0: none
    for (const char* pPath : s_aPaths) {
        QTest::addRow("%s: owner only, new copy", pPath) << pPath << 0600 << 0;
        QTest::addRow("%s: owner only over a copy everyone reads", pPath) << pPath << 0600 << 0644;
        QTest::addRow("%s: group reads, new copy", pPath) << pPath << 0640 << 0;
        QTest::addRow("%s: everyone reads over an owner-only copy", pPath) << pPath << 0644 << 0600;
    }
}

// A copy (a project's ".bak" or ".original") has the mode of the file it copies, whatever was there before.
void TestFileFunctions::copyKeepsTheSourceMode()
{
    QFETCH(QString, path);
    QFETCH(int, mode);
    QFETCH(int, copyMode);
    useTemporaries(path);
    const QString cFile = m_cRoot + QStringLiteral("/a.x2p");
    const QString cCopy = cFile + QStringLiteral(".bak");
    writeFile(cFile, "mine");
    // Sets the mode directly so that the umask has no say in what the copy should take over.
    QCOMPARE(::chmod(QFile::encodeName(cFile).constData(), mode_t(mode)), 0);
    if (copyMode) {
        writeFile(cCopy, "older");
        QCOMPARE(::chmod(QFile::encodeName(cCopy).constData(), mode_t(copyMode)), 0);
    }
    QVERIFY(copyAtomically(cFile, cCopy));
    QCOMPARE(readFile(cCopy), QByteArray("mine"));
    // The source's mode wins even over a copy with a wider or narrower one, while
    // writeAtomically() keeps the mode of the file it replaces.
    QCOMPARE(QString::number(modeOf(cCopy), 8), QString::number(mode, 8));
}

void TestFileFunctions::copyReadsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("named pipe") << "pipe" << "it is not a regular file";
    QTest::newRow("folder") << "folder" << "it is not a regular file";
    // For a missing source the reason is the system's own text for ENOENT.
    QTest::newRow("missing") << "missing" << qt_error_string(ENOENT);
}

// A source that is no regular file is refused at once, with the reason, and the copy there stays.
void TestFileFunctions::copyReadsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    const QString cSource = m_cRoot + QStringLiteral("/a.x2p");
    const QString cCopy = cSource + QStringLiteral(".original");
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(cSource).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkpath(cSource));
    writeFile(cCopy, "kept");
    QString cError;
    bool bCopied = false;
    {
        // Opening a named pipe for reading waits until someone opens it for writing, so a copy
        // that did so would hang the test. The object lives just as long as the call.
        const TestSupport::PipeRescue cRescue(cSource);
        bCopied = copyAtomically(cSource, cCopy, &cError);
    }
    QVERIFY(!bCopied);
    QCOMPARE(cError, reason);
    // The refusal has to come before the existing copy is replaced.
    QCOMPARE(readFile(cCopy), QByteArray("kept"));
}

void TestFileFunctions::isRemotePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("remote");
    QTest::newRow("two slashes") << "//server/share/a.elf" << true;
    // The two leading slashes are enough; neither a share nor a reachable server is needed.
    QTest::newRow("two slashes only") << "//x" << true;
    QTest::newRow("local temp folder") << "<root>/a.elf" << false;
    // A single slash is an ordinary local path, however short.
    QTest::newRow("file system root") << "/" << false;
    QTest::newRow("relative") << "a/b" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFileFunctions::isRemotePath()
{
    QFETCH(QString, path);
    QFETCH(bool, remote);
    path.replace(QStringLiteral("<root>"), m_cRoot);
    QCOMPARE(Morvanth::Common::File::isRemotePath(path.toStdString()), remote);
}

// The held answers win over the volume look-up, for the paths held only, and only while the cache lives; a
// nested cache leaves the outer one's answers in place.
void TestFileFunctions::remotePathAnswersHeldWhileTheCacheLives()
{
    using Morvanth::Common::File::isRemotePath;
    // Neither file is created; the answers are asked for paths that do not exist.
    const std::string cLocal = (m_cRoot + "/a").toStdString();
    const std::string cOther = (m_cRoot + "/b").toStdString();
    {
        // Both held answers are the reverse of what isRemotePath() gives by itself, so getting
        // them back proves that they come from the cache.
        const Morvanth::Common::RemotePathCache cCache({{cLocal, true}, {"//server/x", false}});
        QVERIFY(isRemotePath(cLocal));
        QVERIFY(!isRemotePath(cOther));
        QVERIFY(isRemotePath("//server/x"));
        {
            // Holds false for the same path, yet the outer cache's true is returned: while an
            // outer cache lives, the inner one does not replace its answers.
            const Morvanth::Common::RemotePathCache cInner({{cLocal, false}});
            QVERIFY(isRemotePath(cLocal));
        }
        // The end of the inner cache must not clear what the outer one holds.
        QVERIFY(isRemotePath(cLocal));
    }
    // With the outer cache gone the path is looked up again and is local.
    QVERIFY(!isRemotePath(cLocal));
}

// As no application object is made, the tested functions have to work without one and without an
// event loop.
QTEST_APPLESS_MAIN(TestFileFunctions)
#include "tst_filefunctions.moc"
