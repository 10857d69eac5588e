// The symbol manager on simulated cores of a copy of the demo kit, through the tests' CoreServices:
// display names, load and signatures, the source tree and its keys, remapping and the root search,
// hidden folders, shadow copies and the stored lists per device.

// The assembler first: Qt's emit macro would hide its member of that name.
#include "ShippedKit.h"
#include "Assembler.h"

#include "debugger/engine/SymbolManager.h"

#include "FlashImage.h"
#include "TestCoreServices.h"
#include "TestSupport.h"
#include "common/FileFunctions.h"
#include "common/UserSettings.h"
#include "config/Configurations.h"
#include "platform/Volume.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using Morvanth::Common::File::UserSettings;
using Morvanth::Debugger::ELF;
using Morvanth::Debugger::ELFlist;
using Morvanth::Debugger::SymbolFile;
using Morvanth::Debugger::SymbolManager;
using TestSupport::TestCoreServices;

namespace {

const char* const s_pCore = "device://sim/solo/cpu0";

// Decodes the file as UTF-8, so the expected strings can be compared with map and exclude files
// directly.
QString text(const QString& in_cPath)
{
    return QString::fromUtf8(TestSupport::readBytes(in_cPath));
}

// The path of a tree key; empty when the tree has no such key.
QString path(const SymbolFile* in_pRecord, const std::string& in_cKey)
{
    // The tree hands out a view, which need not end in a null character, so its length is passed
    // on explicitly.
    const std::string_view cPath = in_pRecord->fileTree.value(in_cKey);
    return QString::fromUtf8(cPath.data(), int(cPath.size()));
}

} // namespace

// The kit copy and the test folder live for the whole run, while the services and the manager are
// made anew for each test function and each data row. What a test leaves on disk or on the
// simulated board is therefore seen by later ones, which is why most tests work in a subfolder of
// their own.
class TestSymbolManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void displayNames_data();
    void displayNames();
    void loadBuildsTheTree();
    void signatures_data();
    void signatures();
    void rootSearchFindsMovedSources();
    void mapFileWithKitFolder();
    void remapAnswered107ReloadsTheCore();
    void remapAnnouncementMayChangeTheList();
    void hideAndShow();
    void hideAppendsToTheExcludeFile();
    void excludeFileReadPastEmptyLines();
    void folderWithoutLocalRootIsMapped();
    void emptyLocalRootSearchedAgain();
    void mapFileChangedOnDiskIsRewritten();
    void logicalPathOfAnyEntryKeepsItsKey();
    void foreignPhysicalPath();
    void physicalPathsFollowTheDisk_data();
    void physicalPathsFollowTheDisk();
    void sourceLocationNeedsThePhysicalPath();
    void minimalLibrary();
    void shadowCopies();
    void storedLists_data();
    void storedLists();
    void restoreRenumbers();
    void eachDeviceKeepsItsList();
    void lineTableAndSourceSteps();

private:
    uint64_t step(bool in_bOver, int* out_pResult = nullptr);
    bool attach(const QString& in_cKit = QString());
    // A null signature and an empty one mean different things here: null deploys with the tool,
    // empty writes a board image that carries no signature.
    QString deploy(const QString& in_cElf, const QString& in_cSignature = QString());
    QString copyDemo(const QString& in_cFolder, bool in_bSources = true);

    // Members are destroyed in reverse order, so this folder outlasts the manager and the services
    // that have files open below it.
    QTemporaryDir m_cDir;
    QString m_cKit;
    std::unique_ptr<TestCoreServices> m_pServices;
    // Declared after the services because it holds a pointer to them and must be destroyed first.
    std::unique_ptr<SymbolManager> m_pManager;
};

void TestSymbolManager::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // Set before any kit is opened, so that the run keeps its registry file in the test folder.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    // The tests write map files beside the symbol file, change the board image and add source
    // folders, so they work on a copy and leave the shipped kit alone.
    m_cKit = m_cDir.path() + "/kit";
    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), m_cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    // Puts the demo's image and signature on the board. Tests that load demo.elf or a copy of it
    // rely on this for their matching signature.
    QVERIFY(!deploy(m_cKit + "/demo/demo.elf").isEmpty());
}

// The two objects refer to each other: the manager takes the services in its constructor, and the
// services learn of the manager afterwards. Both links must be in place before a core is attached.
void TestSymbolManager::init()
{
    m_pServices.reset(new TestCoreServices);
    m_pManager.reset(new SymbolManager(m_pServices.get()));
    m_pServices->setSymbolManager(m_pManager.get());
}

void TestSymbolManager::cleanup()
{
    // Checked while the services still exist. A call they did not expect thus fails the test that
    // caused it, even if all its own comparisons passed.
    QVERIFY(m_pServices->unexpected.empty());
    // The manager goes first, since it hands its symbol lists back through the services.
    m_pManager.reset();
    m_pServices.reset();
    // This setting is global to the process. Left in place, later tests would see their folders as
    // remote and load shadow copies.
    Platform::setRemoteFoldersForTest({});
}

// The kit is opened first and the core attached only if that worked. Without an argument the
// shared kit copy is used.
bool TestSymbolManager::attach(const QString& in_cKit)
{
    return m_pServices->openKit(in_cKit.isEmpty() ? m_cKit : in_cKit) && m_pServices->attach("cpu0", s_pCore);
}

// Writes the symbol file's image onto the solo board of the kit (the board keeps in_cSignature when given).
QString TestSymbolManager::deploy(const QString& in_cElf, const QString& in_cSignature)
{
    // QString() is null and takes this branch, so the tool stores the ELF's own signature.
    // QString("") is empty but not null and goes on below.
    if (in_cSignature.isNull())
        return TestSupport::runTool(TestSupport::tool("simdeploy"),
                                    {"--boards", m_cKit + "/boards", in_cElf, "device://sim/solo"}) == 0 ? in_cElf : QString();
    Sim::SymbolFile cFile;
    if (!cFile.load(in_cElf.toStdString()))
        return QString();
    // The image is put together by hand with the ELF's entry and sections, so the program is the
    // real one and only the signature differs from what the tool would write.
    Sim::FlashImage cImage;
    cImage.entry = cFile.entry;
    cImage.signature = in_cSignature.toStdString();
    for (const Sim::SymbolFile::Section& cSection : cFile.sections)
        cImage.sections.push_back({cSection.space, cSection.address, cSection.bytes});
    return cImage.save(Sim::FlashImage::path((m_cKit + "/boards/solo").toStdString(), "cpu0")) ? in_cElf : QString();
}

// The demo's symbol file (and its sources) in a folder below the test folder; the path of the copy.
QString TestSymbolManager::copyDemo(const QString& in_cFolder, bool in_bSources)
{
    const QString cFolder = m_cDir.path() + "/" + in_cFolder;
    QDir().mkpath(cFolder);
    QStringList cFiles{"demo.elf"};
    // Only demo.c and demo.h are copied, not shapes.c. Tests on such a copy therefore look at the
    // first unit's physical path. Without the sources no physical path can be found beside the
    // symbol file.
    if (in_bSources)
        cFiles << "demo.c" << "demo.h";
    for (const QString& cFile : cFiles) {
        // QFile::copy() does not overwrite, so an older copy is removed first. That lets a test
        // call this twice on one folder, as when sources are added later.
        QFile::remove(cFolder + "/" + cFile);
        QFile::copy(m_cKit + "/demo/" + cFile, cFolder + "/" + cFile);
    }
    return cFolder + "/demo.elf";
}

void TestSymbolManager::displayNames_data()
{
    QTest::addColumn<QStringList>("added");   // "core|path"
    QTest::addColumn<QString>("removed");     // "core|path" or empty
    QTest::addColumn<QStringList>("names");

    QTest::newRow("two app.elf on one core") << QStringList{"cpu0|/a/app.elf", "cpu0|/b/app.elf"} << QString()
                                             << QStringList{"app #1", "app #2"};
    QTest::newRow("removing one gives the plain name")
        << QStringList{"cpu0|/a/app.elf", "cpu0|/b/app.elf"} << "cpu0|/a/app.elf" << QStringList{"app"};
    // The numbers follow the remaining order and are not kept: /c/app.elf starts as "app #3" and
    // becomes "app #2" once /b/app.elf is gone.
    QTest::newRow("three, the middle removed")
        << QStringList{"cpu0|/a/app.elf", "cpu0|/b/app.elf", "cpu0|/c/app.elf"} << "cpu0|/b/app.elf"
        << QStringList{"app #1", "app #2"};
    // The display name ends at the first dot, not at the last: "fw.debug.elf" gives "fw", not
    // "fw.debug".
    QTest::newRow("several dots") << QStringList{"cpu0|/a/fw.debug.elf"} << QString() << QStringList{"fw"};
    // Names are numbered within one core, so equal names on different cores both stay plain.
    QTest::newRow("one name on two cores") << QStringList{"cpu0|/a/app.elf", "cpu1|/a/app.elf"} << QString()
                                           << QStringList{"app", "app"};
}

void TestSymbolManager::displayNames()
{
    QFETCH(QStringList, added);
    QFETCH(QString, removed);
    QFETCH(QStringList, names);

    for (const QString& cEntry : added) {
        // 99 is no index these rows can reach, so it shows whether the call wrote one.
        size_t nIndex = 99;
        // No core is attached, so nothing can be loaded and the call returns false. The record is
        // entered all the same and its index reported, which makes false alone no sign of a
        // rejected file.
        QVERIFY(!m_pManager->addSymbolFile(cEntry.section('|', 0, 0).toStdString(), cEntry.section('|', 1).toStdString(),
                                           &nIndex));
        QCOMPARE(nIndex, m_pManager->symbolFileCount() - 1);
    }
    size_t nIndex = 99;
    // Core and path together identify a record. The second attempt also returns false, and only
    // the untouched index tells it from a new record that was not loaded.
    QVERIFY(!m_pManager->addSymbolFile(added[0].section('|', 0, 0).toStdString(), added[0].section('|', 1).toStdString(),
                                       &nIndex));
    QCOMPARE(nIndex, size_t(99)); // the same file again: no record, index untouched
    if (!removed.isEmpty())
        QVERIFY(m_pManager->removeSymbolFile(removed.section('|', 0, 0).toStdString(), removed.section('|', 1).toStdString()));
    QStringList cNames;
    for (size_t n = 0; n < m_pManager->symbolFileCount(); ++n)
        cNames << QString::fromStdString(m_pManager->symbolFile(n)->name);
    QCOMPARE(cNames, names);
    QCOMPARE(QString::fromStdString(m_pManager->symbolFile(0)->status), QString("Inactive"));
}

void TestSymbolManager::loadBuildsTheTree()
{
    QVERIFY(attach());
    const std::string cElf = (m_cKit + "/demo/demo.elf").toStdString();
    // Watches everything down to the unload, for which one announcement is expected in total, so
    // adding and expanding must not announce a change of their own on top.
    QSignalSpy cChanged(m_pManager.get(), &SymbolManager::symbolsChanged);
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf));
    SymbolFile* pRecord = m_pManager->symbolFile(0);
    QVERIFY(pRecord->loaded && pRecord->symbolHandle);
    QCOMPARE(QString::fromStdString(pRecord->status), QString("Active"));
    QCOMPARE(pRecord->shadowPath, QString::fromStdString(cElf)); // local: used in place, no message
    QVERIFY(m_pServices->systemInfo.empty());

    const std::string cDemo = (m_cKit + "/demo").toStdString();
    // Keys nest like folders: a compile folder, its files, and below each file the local path
    // (PHYSICAL) and the include folder (INCLUDE). The numbers are padded with spaces, as in
    // "FILE.  1", and a space sorts before a digit, so a two-digit number padded to the same width
    // would come after "  2". Comparing the whole map also proves that no header is listed before
    // it is asked for.
    const std::map<std::string, std::string> cExpected = {
        {"/demo/COMPDIR.  1", "/src/demo"},
        {"/demo/COMPDIR.  1/FILE.  1", "/src/demo/demo.c"},
        {"/demo/COMPDIR.  1/FILE.  1/PHYSICAL", cDemo + "/demo.c"},
        {"/demo/COMPDIR.  1/FILE.  1/INCLUDE", "/src/demo"},
        {"/demo/COMPDIR.  1/FILE.  2", "/src/demo/shapes.c"},
        {"/demo/COMPDIR.  1/FILE.  2/PHYSICAL", cDemo + "/shapes.c"},
        {"/demo/COMPDIR.  1/FILE.  2/INCLUDE", "/src/demo"}};
    QCOMPARE(pRecord->fileTree.toMap(), cExpected);
    // Without a kit of the engine's kit URI the kit folder counts as empty: every root is written with "sdk:/".
    QCOMPARE(text(QString::fromStdString(cElf) + ".map"), QString::fromStdString("/src/demo,sdk:/" + cDemo + "\n"));
    // These lookups take the local path, not the one recorded in the symbol file. The unit belongs
    // to one core, so the same path on cpu1 gives 0.
    QVERIFY(m_pManager->isMappedPath(cDemo + "/demo.c"));
    QVERIFY(m_pManager->compileUnitForFile("cpu0", cDemo + "/demo.c") != 0);
    QCOMPARE(m_pManager->compileUnitForFile("cpu1", cDemo + "/demo.c"), uint64_t(0));
    QCOMPARE(m_pManager->pathForKey(pRecord->symbolHandle, "/demo/COMPDIR.  1"), std::string("/src/demo"));

    // Headers are added on demand: this call fills in the files below the INCLUDE key, each with a
    // logical and a local path like the units themselves.
    QVERIFY(m_pManager->expandIncludedFiles(pRecord, "/demo/COMPDIR.  1/FILE.  1/INCLUDE"));
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/INCLUDE/FILE.  1"), QString("/src/demo/demo.h"));
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/INCLUDE/FILE.  1/PHYSICAL"), QString::fromStdString(cDemo + "/demo.h"));

    // The code address of line 30 maps back to the source file and line.
    const void* pAddress = m_pServices->createProgramAddress("cpu0", 0x0c);
    std::string cFile;
    uint32_t nLine = 0;
    QVERIFY(m_pManager->sourceLocation("cpu0", pAddress, cFile, nLine));
    QCOMPARE(cFile, cDemo + "/demo.c");
    QCOMPARE(nLine, 30u);
    QCOMPARE(m_pServices->functionName("cpu0", pAddress), std::string("main"));
    QVERIFY(m_pServices->freeAddress("cpu0", &pAddress));

    // Unloading frees every list the library handed out.
    QVERIFY(m_pManager->unloadSymbolFiles(""));
    QCOMPARE(cChanged.count(), 1);
    QVERIFY(!pRecord->loaded && pRecord->fileTree.empty());
    QCOMPARE(m_pServices->unwound, std::vector<std::string>({"cpu0"}));
    // RTLD_NOLOAD gives a handle to the library the engine has already loaded and loads nothing
    // itself, so the counters read here are the ones the engine's calls have changed.
    auto pOutstanding = reinterpret_cast<long (*)(const char*)>(
        dlsym(dlopen(QFile::encodeName(m_cKit + "/lib/libsimcd.so").constData(), RTLD_NOW | RTLD_NOLOAD), "sim_outstanding"));
    QVERIFY(pOutstanding);
    // Each count is of objects handed out and not yet freed. A sum above zero after the unload
    // means that a list or a symbol file was not returned.
    QCOMPARE(pOutstanding("compile_dir_list") + pOutstanding("unit_list") + pOutstanding("symbol_file"), 0L);
    QVERIFY(m_pManager->loadSymbolFiles("cpu0"));
    QVERIFY(m_pManager->symbolFile(0)->loaded);
    QVERIFY(!m_pManager->notifySymbolsChanged(QString("cpu0"), false)); // nothing pending any more
}

void TestSymbolManager::signatures_data()
{
    QTest::addColumn<QString>("board");  // the board's signature: null = the deployed one
    QTest::addColumn<bool>("rebuilt");   // the ELF changed after the deploy
    QTest::addColumn<QString>("status");

    QTest::newRow("deployed") << QString() << false << "Active";
    // The board keeps the signature of the old ELF while the file now has another one, so the two
    // disagree.
    QTest::newRow("rebuilt without deploy") << QString() << true << "Bad Signature";
    // An empty board signature leaves nothing to compare with, so even a rebuilt ELF counts as
    // active.
    QTest::newRow("board without a signature") << QString("") << true << "Active";
}

void TestSymbolManager::signatures()
{
    QFETCH(QString, board);
    QFETCH(bool, rebuilt);
    QFETCH(QString, status);

    const QString cElf = copyDemo("signatures");
    // The deploy comes before the rebuild, so the board holds the earlier signature, and before
    // attach(), while the board is still free.
    QVERIFY(!deploy(cElf, board).isEmpty());
    if (rebuilt) {
        Sim::Assembler cAssembler;
        // A tiny program with the demo's folder and unit names but other code, saved over the
        // deployed ELF.
        cAssembler.addSource("a.s", ".compdir \"/src/demo\"\n.unit \"/src/demo/demo.c\"\n.line 27\nnop\nhalt\n");
        Sim::SymbolFile cFile;
        QVERIFY(cAssembler.assemble(cFile));
        QVERIFY(cFile.save(cElf.toStdString()));
    }
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    QCOMPARE(QString::fromStdString(m_pManager->symbolFile(0)->status), status);
    QCOMPARE(m_pManager->symbolFile(0)->statusOk, status == "Active");
    // The manager gives its lists back before the cores close; the board is then free for the deploy.
    m_pManager.reset();
    m_pServices.reset();
    // The board is shared by all tests, so the demo's image is restored for those that follow.
    QVERIFY(!deploy(m_cKit + "/demo/demo.elf").isEmpty());
    // cleanup() reads the services after this function returns, so a fresh pair has to exist by
    // then.
    init();
}

void TestSymbolManager::rootSearchFindsMovedSources()
{
    const QString cElf = copyDemo("moved/elsewhere/demo");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    // The ELF records /src/demo/demo.c. The source is found beside the symbol file instead,
    // although nothing names that folder.
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/PHYSICAL"),
             m_cDir.path() + "/moved/elsewhere/demo/demo.c");
    // The result is kept for the recorded folder as a whole, so other files of /src/demo are
    // looked for under the same local root.
    QCOMPARE(QString::fromStdString(pRecord->remapTable.at("/src/demo")), m_cDir.path() + "/moved/elsewhere/demo");
}

void TestSymbolManager::mapFileWithKitFolder()
{
    using Morvanth::Config::Configurations;
    Configurations* pModel = Configurations::instance();
    // The model gets a database of its own in the test folder. It is a process-wide instance and
    // is released at the end of the test.
    pModel->configure(m_cDir.filePath("db.xml").toStdString(), "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    const Configurations::Kit* pKit = pModel->addKit(m_cKit.toStdString());
    QVERIFY(pKit);
    m_pServices->setKitURI(pKit->info.uri);
    // The sources lie in the kit's "src" folder; the map file names them through "sdk://".
    QDir().mkpath(m_cKit + "/src/demo");
    for (const char* pFile : {"demo.c", "demo.h"})
        QFile::copy(m_cKit + "/demo/" + pFile, m_cKit + "/src/demo/" + pFile);
    // Copied without sources, so a physical path can only come from the map file and not from the
    // search beside the ELF.
    const QString cElf = copyDemo("mapped", false);
    TestSupport::writeBytes(cElf + ".map", "/src,sdk://src\n");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    QCOMPARE(QString::fromStdString(pRecord->remapTable.at("/src")), m_cKit + "/src");
    // The mapped folder is only a leading part of the recorded one. /src becomes the kit's src
    // folder and the rest is kept, so /src/demo/demo.c ends as src/demo/demo.c in the kit.
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/PHYSICAL"), m_cKit + "/src/demo/demo.c");
    // The root is written back relative to the kit, not as the absolute path it was resolved to.
    QCOMPARE(text(cElf + ".map"), QString("/src,sdk://src\n"));
    Configurations::release();
}

void TestSymbolManager::remapAnswered107ReloadsTheCore()
{
    const QString cElf = copyDemo("remap/demo");
    const QString cOther = m_cDir.path() + "/remap/other";
    QDir().mkpath(cOther);
    QFile::copy(m_cKit + "/demo/demo.c", cOther + "/demo.c");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const uint64_t nFirst = m_pManager->symbolFile(0)->symbolHandle;
    QSignalSpy cChanged(m_pManager.get(), &SymbolManager::symbolsChanged);
    // The root search mapped /src/demo already: the library asks for the symbols again.
    QVERIFY(m_pManager->remapFile(true, nFirst, "/src/demo", cOther.toStdString()));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    QVERIFY(pRecord->loaded);
    // The reload gives the record a new handle, so callers must not go on using the one they
    // passed in.
    QVERIFY(pRecord->symbolHandle != nFirst);
    QVERIFY(cChanged.count() >= 1);
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/PHYSICAL"), cOther + "/demo.c");
    QCOMPARE(text(cElf + ".map"), "/src/demo,sdk:/" + cOther + "\n");
    QVERIFY(!m_pManager->remapFile(true, 12345, "/x", "/y")); // no such record
}

// A handler of the announcement grows the list (as a dialog's event loop may): the remap goes on with the
// record where it now is.
void TestSymbolManager::remapAnnouncementMayChangeTheList()
{
    const QString cElf = copyDemo("growing/demo");
    const QString cOther = m_cDir.path() + "/growing/other";
    QDir().mkpath(cOther);
    QFile::copy(m_cKit + "/demo/demo.c", cOther + "/demo.c");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const uint64_t nFirst = m_pManager->symbolFile(0)->symbolHandle;
    bool bGrown = false;
    // The signal is delivered directly, so the handler runs in the middle of remapFile(), while
    // the remap still has work to do on its record.
    connect(m_pManager.get(), &SymbolManager::symbolsChanged, this, [&] {
        // The signal may come more than once, and adding files may announce changes too. The flag
        // is set before the list grows, so the handler acts a single time.
        if (bGrown)
            return;
        bGrown = true;
        for (int i = 0; i < 16; ++i)
            m_pManager->addSymbolFile("cpu1", QString("/elsewhere/f%1.elf").arg(i).toStdString());
    });
    QVERIFY(m_pManager->remapFile(true, nFirst, "/src/demo", cOther.toStdString()));
    QVERIFY(bGrown);
    QCOMPARE(m_pManager->symbolFileCount(), size_t(17));
    // Fetched only after the list has grown to 1 + 16 records, because a pointer taken earlier
    // might no longer point to the record.
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    QCOMPARE(QString::fromStdString(pRecord->elfPath), cElf);
    QVERIFY(pRecord->loaded);
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/PHYSICAL"), cOther + "/demo.c");
}

void TestSymbolManager::hideAndShow()
{
    const QString cElf = copyDemo("hidden");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const uint64_t nHandle = m_pManager->symbolFile(0)->symbolHandle;
    QVERIFY(m_pManager->hideUnmappedFile(nHandle, "/src/demo"));
    // Hiding a path that is already hidden returns false and leaves the file with its single line.
    // Showing one that is not hidden does the same below.
    QVERIFY(!m_pManager->hideUnmappedFile(nHandle, "/src/demo"));
    QCOMPARE(text(cElf + ".exclude"), QString("/src/demo\n"));
    // Hiding only records the path. The tree follows when the file list is built again, and since
    // the demo has this one compile folder, nothing is left in it.
    QVERIFY(m_pManager->getFileList(*m_pManager->symbolFile(0), {}));
    QVERIFY(m_pManager->symbolFile(0)->fileTree.empty());
    QVERIFY(m_pManager->showUnmappedFile(nHandle, "/src/demo"));
    QVERIFY(!m_pManager->showUnmappedFile(nHandle, "/src/demo"));
    // The exclude file is emptied when its last path is shown again.
    QCOMPARE(text(cElf + ".exclude"), QString());
    QVERIFY(m_pManager->getFileList(*m_pManager->symbolFile(0), {}));
    QCOMPARE(m_pManager->symbolFile(0)->fileTree.count("/demo/COMPDIR.  1"), size_t(1));
}

void TestSymbolManager::hideAppendsToTheExcludeFile()
{
    const QString cElf = copyDemo("appended");
    // Reading passes the empty line; a line is added while the file is loaded, without a line break.
    TestSupport::writeBytes(cElf + ".exclude", "/kept\n\n/after\n");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    // The blank line is passed over, not stored as an empty path, and the lines after it are still
    // read.
    QCOMPARE(m_pManager->symbolFile(0)->hiddenPaths, (std::vector<std::string>{"/kept", "/after"}));
    QFile cFile(cElf + ".exclude");
    QVERIFY(cFile.open(QIODevice::Append));
    cFile.write("/outside");
    cFile.close();
    QVERIFY(m_pManager->hideUnmappedFile(m_pManager->symbolFile(0)->symbolHandle, "/src/demo"));
    // The last line on disk had no line break, so one is written before the new path. Without it
    // the two would run together as "/outside/src/demo". The blank line and the foreign entry
    // survive, because the file is extended, not written anew from memory.
    QCOMPARE(text(cElf + ".exclude"), QString("/kept\n\n/after\n/outside\n/src/demo\n"));
    // Hiding does not read the file again, so "/outside" is on disk but not in the list held in
    // memory.
    QCOMPARE(m_pManager->symbolFile(0)->hiddenPaths, (std::vector<std::string>{"/kept", "/after", "/src/demo"}));
}

// A folder hidden after an empty line stays hidden when the file is read again.
void TestSymbolManager::excludeFileReadPastEmptyLines()
{
    const QString cElf = copyDemo("gaps");
    // Covers both kinds of gap, an empty line and one made of spaces. Reading must get past both
    // to reach the folder that matters.
    TestSupport::writeBytes(cElf + ".exclude", "/elsewhere\n\n  \n/src/demo\n");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    QVERIFY(m_pManager->symbolFile(0)->loaded);
    QCOMPARE(m_pManager->symbolFile(0)->fileTree.count("/demo/COMPDIR.  1"), size_t(0));
}

// No local file of the folder was found: the folder is stored with an empty root.
void TestSymbolManager::folderWithoutLocalRootIsMapped()
{
    const QString cElf = copyDemo("unrooted/demo", false);
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    QCOMPARE(text(cElf + ".map"), QString("/src/demo,\n"));
    // The folder keeps an entry with an empty root, which differs from having no entry: it is
    // known, but no local place was found for it.
    QCOMPARE(m_pManager->symbolFile(0)->remapTable, (std::map<std::string, std::string>{{"/src/demo", ""}}));
}

// A folder stored without a local root is searched for again: sources that turn up later are found.
void TestSymbolManager::emptyLocalRootSearchedAgain()
{
    const QString cElf = copyDemo("late/demo", false);
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    QCOMPARE(text(cElf + ".map"), QString("/src/demo,\n"));
    // Adds demo.c and demo.h to the same folder after the symbol file was loaded and its empty
    // root stored.
    copyDemo("late/demo");
    const QString cFolder = QFileInfo(cElf).absolutePath();
    // The second argument names folders to search. An empty root does not count as an answer, so
    // the search runs again and the root found replaces it.
    QVERIFY(m_pManager->getFileList(*m_pManager->symbolFile(0), {cFolder}));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    QCOMPARE(path(pRecord, "/demo/COMPDIR.  1/FILE.  1/PHYSICAL"), cFolder + "/demo.c");
    QCOMPARE(QString::fromStdString(pRecord->remapTable.at("/src/demo")), cFolder);
}

// Lines after an empty line are not read: a rebuild writes the whole file again, whatever it held.
void TestSymbolManager::mapFileChangedOnDiskIsRewritten()
{
    const QString cElf = copyDemo("rewritten/demo");
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const QString cWritten = text(cElf + ".map");
    QVERIFY(!cWritten.isEmpty());
    // The added text is an empty line followed by an entry that would map /junk if it were read.
    TestSupport::writeBytes(cElf + ".map", (cWritten + "\n/junk,/nowhere\n").toUtf8());
    QVERIFY(m_pManager->getFileList(*m_pManager->symbolFile(0), {}));
    QCOMPARE(text(cElf + ".map"), cWritten);
    // A second rebuild must leave the file as it is, which shows that the first one brought it
    // into a stable form.
    QVERIFY(m_pManager->getFileList(*m_pManager->symbolFile(0), {}));
    QCOMPARE(text(cElf + ".map"), cWritten);
}

// A unit whose logical path is the value of an entry made before, of whatever kind, takes that entry's key.
void TestSymbolManager::logicalPathOfAnyEntryKeepsItsKey()
{
    QTemporaryDir cWork;
    const QString cOne = cWork.filePath("one");
    QVERIFY(QDir().mkpath(cOne));
    TestSupport::writeBytes(cOne + "/a.c", "int a;\n");
    Sim::Assembler cAssembler;
    // The first unit is named relative to its compile folder, "a.c" in one. The second, compiled
    // in two, names the same file by its full path, which equals the local path found for the
    // first.
    cAssembler.addSource("a.s", QString(".compdir \"%1\"\n.unit \"a.c\"\n.line 1\nhalt\n"
                                        ".compdir \"%2\"\n.unit \"%1/a.c\"\n.line 2\nhalt\n")
                                    .arg(cOne, cWork.filePath("two"))
                                    .toStdString());
    Sim::SymbolFile cFile;
    QVERIFY(cAssembler.assemble(cFile));
    QVERIFY(cFile.save(cWork.filePath("a.elf").toStdString()));
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cWork.filePath("a.elf").toStdString()));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    const std::string cPhysical = "/a/COMPDIR.  1/FILE.  1/PHYSICAL";
    QCOMPARE(path(pRecord, cPhysical), cOne + "/a.c");
    // The second unit gets no key under its own compile folder, because its logical path is
    // already in the tree as the first unit's PHYSICAL value.
    QCOMPARE(pRecord->fileTree.count("/a/COMPDIR.  2/FILE.  1"), size_t(0));
    QCOMPARE(pRecord->keyUnits.count(cPhysical), size_t(1));
    // Having taken that key, the second unit puts its own local path one level below it, hence
    // PHYSICAL twice.
    QCOMPARE(path(pRecord, cPhysical + "/PHYSICAL"), cOne + "/a.c");
}

void TestSymbolManager::foreignPhysicalPath()
{
    // Built on another system: the file is found in the current folder under its recorded name.
    QTemporaryDir cWork;
    const QString cCurrent = QDir::currentPath();
    // The recorded name is no absolute path on this system, so it is resolved against the current
    // folder, which must hold the file while the symbols load.
    QVERIFY(QDir::setCurrent(cWork.path()));
    // A backslash and a colon are ordinary characters here, so this makes one file named
    // "C:\build\a.c" and no folders.
    TestSupport::writeBytes("C:\\build\\a.c", "int a;\n");
    Sim::Assembler cAssembler;
    // Escaped twice, once for C++ and once for the assembler: four backslashes here end as one in
    // the recorded path.
    cAssembler.addSource("a.s", ".compdir \"C:\\\\build\"\n.unit \"C:\\\\build\\\\a.c\"\n.line 1\nhalt\n");
    Sim::SymbolFile cFile;
    QVERIFY(cAssembler.assemble(cFile));
    QVERIFY(cFile.save(cWork.filePath("a.elf").toStdString()));
    QVERIFY(attach());
    const bool bLoaded = m_pManager->addSymbolFile("cpu0", cWork.filePath("a.elf").toStdString());
    // Restored before the result is checked. A failing QVERIFY leaves the function at once and
    // would keep later tests in a folder that is about to be removed.
    QDir::setCurrent(cCurrent);
    QVERIFY(bLoaded);
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    // The drive is dropped and backslashes become slashes, so "C:\build\a.c" appears as
    // "/build/a.c" in both the tree and the path table.
    QCOMPARE(path(pRecord, "/a/COMPDIR.  1/FILE.  1/PHYSICAL"), QString("/build/a.c"));
    QCOMPARE(pRecord->pathUnits.count("/build/a.c"), size_t(1));
    QCOMPARE(int(m_pServices->systemInfo.size()), 1);
    QVERIFY(QString::fromStdString(m_pServices->systemInfo[0]).contains("disabled for source here:\n\n/build\n"));
}

void TestSymbolManager::physicalPathsFollowTheDisk_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("plain name") << "a.c";
    QTest::newRow("name outside ASCII") << "m\u00fcller \u00e9t\u00e9.c";
    QTest::newRow("name with a colon") << "x:y.c";
}

// Each load takes the physical paths as the library finds them on disk at that moment, byte for byte: a
// source removed or added between two loads is gone or there in the tree and the path table.
void TestSymbolManager::physicalPathsFollowTheDisk()
{
    QFETCH(QString, name);
    QTemporaryDir cWork;
    const QString cSource = cWork.filePath("src/" + name);
    QVERIFY(QDir().mkpath(cWork.filePath("src")));
    TestSupport::writeBytes(cSource, "int a;\n");
    Sim::Assembler cAssembler;
    // The unit is recorded under /src, but its file lies in the temporary src folder beside the
    // ELF, so the local path has to be searched for in each load.
    cAssembler.addSource("a.s", ".compdir \"/src\"\n.unit \"/src/" + name.toStdString() + "\"\n.line 1\nhalt\n");
    Sim::SymbolFile cFile;
    QVERIFY(cAssembler.assemble(cFile));
    QVERIFY(cFile.save(cWork.filePath("src/a.elf").toStdString()));
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cWork.filePath("src/a.elf").toStdString()));
    const std::string cKey = "/a/COMPDIR.  1/FILE.  1/PHYSICAL";
    const std::string cExpected = cSource.toStdString();
    // Present, removed, present again: the middle round catches a path kept from the first load,
    // the last one a failure that is remembered.
    for (const bool bPresent : {true, false, true}) {
        if (!bPresent)
            QVERIFY(QFile::remove(cSource));
        else if (!QFile::exists(cSource))
            TestSupport::writeBytes(cSource, "int a;\n");
        // A full unload and load is done in each round, because this test is about what loading
        // takes from the disk, not about rebuilding the tree.
        QVERIFY(m_pManager->unloadSymbolFiles("cpu0"));
        QVERIFY(m_pManager->loadSymbolFiles("cpu0"));
        const SymbolFile* pRecord = m_pManager->symbolFile(0);
        // A missing key reads as an empty value, which is what the round without the source
        // expects.
        QCOMPARE(std::string(pRecord->fileTree.value(cKey)), bPresent ? cExpected : std::string());
        QCOMPARE(pRecord->pathUnits.count(cExpected), size_t(bPresent ? 1 : 0));
    }
}

void TestSymbolManager::sourceLocationNeedsThePhysicalPath()
{
    const QString cElf = copyDemo("nosources/demo", false);
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const void* pAddress = m_pServices->createProgramAddress("cpu0", 0x0c);
    std::string cFile;
    uint32_t nLine = 0;
    // False here does not mean that nothing was found. File and line are filled in from the
    // symbols, and the call fails only because no local file matches.
    QVERIFY(!m_pManager->sourceLocation("cpu0", pAddress, cFile, nLine));
    QCOMPARE(cFile, std::string("/src/demo/demo.c")); // the logical path stays
    QCOMPARE(nLine, 30u);
    QVERIFY(m_pServices->freeAddress("cpu0", &pAddress));
    QVERIFY(!m_pManager->sourceLocation("cpu1", pAddress, cFile, nLine)); // no record of that core
}

void TestSymbolManager::minimalLibrary()
{
    // The library is exchanged in a second copy of the kit, so the shared one keeps the full
    // library for the other tests.
    const QString cKit = m_cDir.path() + "/minimal";
    QVERIFY(Morvanth::Common::File::copyDirectory(m_cKit.toStdString(), cKit.toStdString(), true, {}, nullptr, nullptr) > 0);
    // The old library has to go first, since QFile::copy() refuses to replace an existing file.
    QFile::remove(cKit + "/lib/libsimcd.so");
    QVERIFY(QFile::copy(SIM_CD_MIN_LIBRARY, cKit + "/lib/libsimcd.so"));
    const QString cElf = copyDemo("minimal/demo");
    QVERIFY(attach(cKit));
    QVERIFY(m_pManager->addSymbolFile("cpu0", cElf.toStdString()));
    const SymbolFile* pRecord = m_pManager->symbolFile(0);
    QCOMPARE(pRecord->fileTree.count("/demo/COMPDIR.  1/FILE.  1/PHYSICAL"), size_t(1));
    // With this library a unit still gets its local path but no INCLUDE key, so expanding that key
    // fails and the function name below comes back empty, without an error reported to the
    // services.
    QCOMPARE(pRecord->fileTree.count("/demo/COMPDIR.  1/FILE.  1/INCLUDE"), size_t(0));
    QVERIFY(!m_pManager->expandIncludedFiles(m_pManager->symbolFile(0), "/demo/COMPDIR.  1/FILE.  1/INCLUDE"));
    const void* pAddress = m_pServices->createProgramAddress("cpu0", 0x0c);
    QCOMPARE(m_pServices->functionName("cpu0", pAddress), std::string());
    QVERIFY(m_pServices->freeAddress("cpu0", &pAddress));
}

void TestSymbolManager::shadowCopies()
{
    const QString cRemote = m_cDir.path() + "/remote";
    // Both files are named demo.elf, so copies placed in one common folder under their own names
    // would collide.
    const QString cFirst = copyDemo("remote/a"), cSecond = copyDemo("remote/b");
    // Set before the files are added, because adding them loads them and decides whether a copy is
    // made.
    Platform::setRemoteFoldersForTest({cRemote});
    // A link planted where the shared temporary folder would hold a copy.
    const QString cTemp = QStandardPaths::writableLocation(QStandardPaths::TempLocation);
    const QString cPlanted = cTemp + "/demo.elf", cTarget = m_cDir.path() + "/target";
    TestSupport::writeBytes(cTarget, "untouched");
    QFile::remove(cPlanted);
    // Writing to demo.elf directly in the temporary folder would follow this link and change the
    // target. The checks further down show that both the link and the target's content stay as
    // they were.
    QVERIFY(QFile::link(cTarget, cPlanted));

    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", cFirst.toStdString()));
    QVERIFY(m_pManager->addSymbolFile("cpu0", cSecond.toStdString()));
    const QString cCopy1 = m_pManager->symbolFile(0)->shadowPath, cCopy2 = m_pManager->symbolFile(1)->shadowPath;
    QVERIFY(cCopy1 != cCopy2);
    QVERIFY(!cCopy1.startsWith(cRemote) && cCopy1.endsWith("/demo.elf"));
    QCOMPARE(TestSupport::readBytes(cCopy1), TestSupport::readBytes(cFirst));
    // The copy carries the source file's modification time, not the time of copying.
    QCOMPARE(QFileInfo(cCopy1).lastModified(), QFileInfo(cFirst).lastModified());
    // Looks two levels up from the copy, at the folder that holds the copy's own folder. Neither
    // the group nor others may read it.
    QCOMPARE(QFileInfo(QFileInfo(cCopy1).absolutePath() + "/..").permissions() & (QFile::ReadOther | QFile::ReadGroup),
             QFile::Permissions());
    QVERIFY(QFileInfo::exists(cCopy1 + ".map")); // the map file lies beside the copy
    QCOMPARE(int(m_pServices->systemInfo.size()), 2);
    QVERIFY(QString::fromStdString(m_pServices->systemInfo[0]).contains("Copied file '" + cFirst + "' to '" + cCopy1));
    QCOMPARE(TestSupport::readBytes(cTarget), QByteArray("untouched"));
    QVERIFY(QFileInfo(cPlanted).isSymLink());

    // Loaded again unchanged: no new copy.
    QVERIFY(m_pManager->unloadSymbolFiles("cpu0"));
    QVERIFY(m_pManager->loadSymbolFiles("cpu0"));
    // One message is issued for each copy made, so a count that stays at 2 shows that both
    // existing copies were used again.
    QCOMPARE(int(m_pServices->systemInfo.size()), 2);
    // The link lies in the system's temporary folder, not below the test folder, so nothing else
    // removes it.
    QFile::remove(cPlanted);
}

void TestSymbolManager::storedLists_data()
{
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("stored"); // "device.N=uri" entries before
    QTest::addColumn<QString>("key");        // the entry written
    QTest::addColumn<int>("entries");        // entries with a device URI afterwards

    QTest::newRow("first device") << "device://sim/solo" << QStringList() << "settings/devices/device.1" << 1;
    // The new number is the highest one plus one, 7 + 1 = 8. The gap after 1 is not filled, and
    // the two existing entries stay, which makes three.
    QTest::newRow("after the highest") << "device://sim/solo" << QStringList{"device.1=a", "device.7=b"}
                                       << "settings/devices/device.8" << 3;
    QTest::newRow("existing entry") << "device://sim/solo" << QStringList{"device.2=device://sim/solo"}
                                    << "settings/devices/device.2" << 1;
    // When saving, "*" is a device name like any other and takes the next number, 5. It does not
    // match the entries x and y.
    QTest::newRow("star has an entry of its own") << "*" << QStringList{"device.3=x", "device.4=y"}
                                                  << "settings/devices/device.5" << 3;
    QTest::newRow("star's own entry again") << "*" << QStringList{"device.3=x", "device.4=*"}
                                            << "settings/devices/device.4" << 2;
    QTest::newRow("star without entries") << "*" << QStringList() << "settings/devices/device.1" << 1;
}

void TestSymbolManager::storedLists()
{
    QFETCH(QString, device);
    QFETCH(QStringList, stored);
    QFETCH(QString, key);
    QFETCH(int, entries);

    // The test folder outlives the row, so each row gets a settings file named after its tag and
    // starts without the entries of the one before.
    const QString cFile = m_cDir.filePath(QString("stored-%1").arg(QTest::currentDataTag()).replace(' ', '_'));
    UserSettings cSettings;
    QVERIFY(cSettings.open(cFile.toUtf8().constData(), "project"));
    for (const QString& cEntry : stored)
        cSettings.setString("settings/devices/" + cEntry.section('=', 0, 0).toStdString() + "/uri",
                            cEntry.section('=', 1).toStdString());
    m_pManager->addSymbolFile("cpu0", "/a/app.elf");
    m_pManager->addSymbolFile("cpu0", "/b/app.elf");
    m_pManager->saveSymbolFiles(cSettings, "settings/", device.toStdString());
    std::string cValue;
    QVERIFY(cSettings.getString(key.toStdString() + "/uri", cValue));
    int nFiles = 0;
    QVERIFY(cSettings.getInt(key.toStdString() + "/symbols/files", nFiles));
    QCOMPARE(nFiles, 2);
    QVERIFY(cSettings.getString(key.toStdString() + "/symbols/1/name", cValue));
    // The plain name is stored, although the two files are shown as "app #1" and "app #2". The
    // numbers are worked out again on restoring.
    QCOMPARE(cValue, std::string("app"));
    QVERIFY(cSettings.getString(key.toStdString() + "/symbols/1/filename", cValue));
    QCOMPARE(cValue, std::string("/b/app.elf"));
    // Storing again without a change writes nothing.
    cSettings.setInt(key.toStdString() + "/symbols/files", 9);
    // The count of 9 set just before is a marker. A save that wrote the unchanged list again would
    // turn it back into 2.
    m_pManager->saveSymbolFiles(cSettings, "settings/", device.toStdString());
    QVERIFY(cSettings.getInt(key.toStdString() + "/symbols/files", nFiles));
    QCOMPARE(nFiles, 9);
    std::list<std::string> cKeys;
    uint32_t nHighest = 0;
    // In this search "*" matches every device entry, unlike in saving, so the number of keys is
    // the number of entries in the store.
    m_pManager->findDeviceKeys(cSettings, "settings/", "*", cKeys, nHighest);
    QCOMPARE(int(cKeys.size()), entries);
}

void TestSymbolManager::restoreRenumbers()
{
    UserSettings cSettings;
    QVERIFY(cSettings.open(m_cDir.filePath("restore").toUtf8().constData(), "project"));
    const std::string cBase = "settings/devices/device.1/";
    cSettings.setString(cBase + "uri", "device://sim/solo");
    // The first entry for the device holds no files and the second holds two. Restoring must not
    // stop at the first matching URI.
    cSettings.setInt(cBase + "symbols/files", 0);
    cSettings.setString("settings/devices/device.2/uri", "device://sim/solo");
    cSettings.setInt("settings/devices/device.2/symbols/files", 2);
    for (int i = 0; i < 2; ++i) {
        const std::string cItem = "settings/devices/device.2/symbols/" + std::to_string(i) + "/";
        cSettings.setString(cItem + "name", "app");
        cSettings.setString(cItem + "filename", i ? "/b/app.elf" : "/a/app.elf");
        cSettings.setString(cItem + "corename", "cpu0");
    }
    cSettings.setString("settings/devices/device.2/symbols/lastBrowse", "/a");
    QVERIFY(!m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/solo")); // not connected: none loaded
    QCOMPARE(int(m_pManager->symbolFileCount()), 2); // the entry without files is passed over
    QCOMPARE(m_pManager->symbolFile(0)->name, std::string("app #1"));
    QCOMPARE(m_pManager->symbolFile(1)->name, std::string("app #2"));
    QCOMPARE(m_pManager->lastSymbolPath(), QString("/b")); // stored "/a", then the folder of the last file added
    // The list is the device's already: nothing changes.
    m_pManager->symbolFile(0)->status = "kept";
    // The status "kept" is a marker set by hand. If the list were built again from the settings,
    // the new record would have lost it.
    QVERIFY(m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/solo"));
    QCOMPARE(m_pManager->symbolFile(0)->status, std::string("kept"));
    // A device without a stored list returns false and also clears the present one, so files of
    // the former device do not carry over.
    QVERIFY(!m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/other"));
    QCOMPARE(int(m_pManager->symbolFileCount()), 0);
    // The browse folder is not part of the cleared list: "/b" is still there to be saved. A
    // different value is then stored to show that loading really reads it.
    m_pManager->saveLastBrowse(cSettings, "settings/");
    std::string cLast;
    QVERIFY(cSettings.getString("settings/symbols/lastBrowse", cLast));
    QCOMPARE(cLast, std::string("/b"));
    cSettings.setString("settings/symbols/lastBrowse", "/x");
    m_pManager->loadLastBrowse(cSettings, "settings/");
    QCOMPARE(m_pManager->lastSymbolPath(), QString("/x"));
}

// Device A's list stored first (by an earlier session), then sessions on B and on A again, each ended as a
// disconnect does (the list saved under "*", then under the device): each device's list comes back as it
// was left; "*" reads the last list saved.
void TestSymbolManager::eachDeviceKeepsItsList()
{
    UserSettings cSettings;
    QVERIFY(cSettings.open(m_cDir.filePath("devices").toUtf8().constData(), "project"));
    m_pManager->addSymbolFile("cpu0", "/a/app.elf");
    // Saved under the device alone, without "*", so at this point only device A has an entry.
    m_pManager->saveSymbolFiles(cSettings, "settings/", "device://sim/a");
    const auto endSession = [&](const std::string& in_cDevice) {
        m_pManager->saveSymbolFiles(cSettings, "settings/", "*");
        m_pManager->saveSymbolFiles(cSettings, "settings/", in_cDevice);
    };
    const auto files = [this] {
        QStringList cFiles;
        for (size_t i = 0; i < m_pManager->symbolFileCount(); ++i)
            cFiles << QString::fromStdString(m_pManager->symbolFile(i)->elfPath);
        return cFiles;
    };
    // Device B has nothing stored yet, so the switch must empty the list. Otherwise A's file would
    // be saved as B's when the session ends.
    m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/b");
    QCOMPARE(files(), QStringList());
    m_pManager->addSymbolFile("cpu0", "/b/app.elf");
    endSession("device://sim/b");
    m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/a");
    QCOMPARE(files(), QStringList{"/a/app.elf"});
    endSession("device://sim/a");
    m_pManager->restoreSymbolFiles(cSettings, "settings/", "device://sim/b");
    QCOMPARE(files(), QStringList{"/b/app.elf"});
    // The session on A ended last, so the "*" entry holds A's list, although B's was restored in
    // between: restoring does not write to it.
    m_pManager->restoreSymbolFiles(cSettings, "settings/", "*");
    QCOMPARE(files(), QStringList{"/a/app.elf"});
}

// A source-line step of cpu0 to its end: the program counter it stopped at.
uint64_t TestSymbolManager::step(bool in_bOver, int* out_pResult)
{
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    // The step call only starts the movement, so its result says whether the step was accepted,
    // not where it ended.
    const int nResult = in_bOver ? pApi->cd_step_over_source_line(pHandle, 0) : pApi->cd_step_source_line(pHandle, 0);
    if (out_pResult)
        *out_pResult = nResult;
    // Starts as 1, the value the loop waits on, so the state is read at least once. Any other
    // value ends the loop, and 500 rounds of 5 ms bound the wait at about 2.5 seconds.
    int nState = 1;
    for (int i = 0; i < 500 && nState == 1; ++i) {
        QTest::qWait(5);
        pApi->cd_get_core_state(pHandle, &nState);
    }
    const void* pPc = nullptr;
    // Returned when the program location cannot be read. It matches none of the addresses expected
    // by the tests.
    uint64_t nPc = ~0ull;
    if (pApi->cd_get_program_location(pHandle, &pPc) == 0) {
        pApi->cd_get_logical_address_value(pPc, 0, &nPc, nullptr);
        pApi->cd_free_logical_address(pPc);
    }
    return nPc;
}

void TestSymbolManager::lineTableAndSourceSteps()
{
    QVERIFY(attach());
    QVERIFY(m_pManager->addSymbolFile("cpu0", (m_cKit + "/demo/demo.elf").toStdString()));
    auto* pApi = m_pServices->table("cpu0");
    void* pHandle = m_pServices->handle("cpu0");
    const std::string cSource = (m_cKit + "/demo/demo.c").toStdString();
    struct Case { const char* file; int line; int result; std::vector<uint64_t> addresses; };
    const Case aCases[] = {{cSource.c_str(), 28, 0, {0x00, 0x1c}}, // several addresses for one line
                           {cSource.c_str(), 27, 0, {0x00}},       // two lines at one address
                           {"/src/demo/demo.c", 22, 0, {0x50}},    // by the logical path
                           {cSource.c_str(), 26, 39, {}},          // a line without code
                           {"/nowhere/x.c", 5, 38, {}}};
    for (const Case& cCase : aCases) {
        // Starts out empty, so a failing call leaves no addresses to compare, and freeing the list
        // is still accepted with result 0.
        Morvanth::Device::LogicalAddressList cList{0, nullptr};
        QCOMPARE(pApi->cd_get_break_addresses_from_source_location(pHandle, cCase.file, cCase.line, &cList), cCase.result);
        std::vector<uint64_t> cAddresses;
        for (uint32_t n = 0; n < cList.count; ++n) {
            uint64_t nValue = 0;
            pApi->cd_get_logical_address_value(cList.items[n], 0, &nValue, nullptr);
            cAddresses.push_back(nValue);
        }
        QCOMPARE(cAddresses, cCase.addresses);
        QCOMPARE(pApi->cd_free_logical_address_list(&cList), 0);
    }

    // From main's first line: into the next line, over the call, into the call.
    QCOMPARE(step(false), uint64_t(0x04)); // line 29
    QCOMPARE(step(true), uint64_t(0x0c));  // over outer(): line 30
    // Puts the program counter back to 0x04, before the call that was just stepped over, so that
    // the same call can now be stepped into.
    const void* pAddress = m_pServices->createProgramAddress("cpu0", 0x04);
    QCOMPARE(pApi->cd_set_program_location(pHandle, pAddress), 0);
    QVERIFY(m_pServices->freeAddress("cpu0", &pAddress));
    QCOMPARE(step(false), uint64_t(0x50)); // into outer: line 22
    QCOMPARE(step(false), uint64_t(0x60)); // into middle: line 17
    // Outside every unit the library refuses with 41.
    pAddress = m_pServices->createProgramAddress("cpu0", 0x84);
    QCOMPARE(pApi->cd_set_program_location(pHandle, pAddress), 0);
    QVERIFY(m_pServices->freeAddress("cpu0", &pAddress));
    int nResult = 0;
    // Only the result is of interest here. A refused step starts no movement, so the returned
    // address is ignored.
    step(true, &nResult);
    QCOMPARE(nResult, 41);
}

QTEST_MAIN(TestSymbolManager)
#include "tst_symbolmanager.moc"
