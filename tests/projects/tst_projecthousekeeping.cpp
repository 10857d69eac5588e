/*
 * Drives a project file document (Model) against a host project, a kit and files on disk, and
 * checks what it holds, what it writes and what it reports. One environment is started for the
 * whole run and opened and closed around each test. The tests put a .x2p file into the
 * environment's project folder, load it through a model, change the host side, the document or the
 * disk, and compare the outcome. File watcher changes arrive through the event loop, so tests that
 * depend on them wait for the result instead of reading it at once.
 */
#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "ProjectFileFixture.h"

#include "cpptools/CppModelManager.h"
#include "cpptools/CppToolsPlugin.h"
#include "projectexplorer/BuildStep.h"
#include "projectexplorer/BuildStepList.h"
#include "projectexplorer/DeployConfiguration.h"
#include "projectexplorer/Target.h"

#include <sys/stat.h>

using ProjectFileFixture::Model;
using ProjectFileFixture::readFile;
using ProjectFileFixture::writeFile;
using Morvanth::Vrn::Projects::ProjectFile;
using namespace ProjectExplorer;

namespace {

const QString g_cData = QStringLiteral(PROJECT_DATA);
// Key of the Debug configuration in the model's table: the kit id, a slash and the configuration
// name.
const QString g_cDebug = QStringLiteral("kitres://{fix}/Debug");

// Stands for an entry in a step list and nothing more: doRun() does nothing and reports no end, so
// a build that really runs must not contain it.
class Step : public BuildStep
{
public:
    explicit Step(BuildStepList* in_pList) : BuildStep(in_pList, "ZelkTest.Step") {}
    bool init() override { return true; }

protected:
    void doRun() override {}
};

} // namespace

// What the project file document keeps in step with the host and the disk: option bits from step lists,
// removed configurations and targets, file lists, rename, snapshot and revert, messages, and the code-model inputs.
class TestProjectHousekeeping : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void stepBits();
    void removedConfigurations();
    void removedTarget();
    void fileLists();
    void propertyWatcher();
    void addedPropertyFile_data();
    void addedPropertyFile();
    void rename_data();
    void rename();
    void snapshotAndRevert();
    void failedSnapshotKeepsTheLastOne();
    void copiesKeepTheMode();
    void messages();
    void outsideChange();
    void includePaths_data();
    void includePaths();
    void definesText_data();
    void definesText();
    void preIncludeFiles();
    void codeModel();

private:
    Model* loadProps();
    Model* loadWith(const QByteArray& in_cProperties);

    ProjectFileFixture::Environment m_cEnvironment;
};

void TestProjectHousekeeping::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
}

void TestProjectHousekeeping::cleanupTestCase()
{
    m_cEnvironment.stop();
}

// Qt Test calls init() and cleanup() around each data row as well, so a row of rename(), for one,
// gets an environment opened for it alone.
void TestProjectHousekeeping::init()
{
    m_cEnvironment.open();
}

void TestProjectHousekeeping::cleanup()
{
    m_cEnvironment.close();
}

// The two property files are copied before the model loads, since the project draws on them.
// Returns null when loading fails, so callers check the pointer first.
Model* TestProjectHousekeeping::loadProps()
{
    m_cEnvironment.copy(g_cData + "/props.props");
    m_cEnvironment.copy(g_cData + "/extra.override");
    Model* pModel = m_cEnvironment.model(m_cEnvironment.copy(g_cData + "/props.x2p"));
    return pModel->load() ? pModel : nullptr;
}

// A project whose Debug configuration holds the properties given as XML.
Model* TestProjectHousekeeping::loadWith(const QByteArray& in_cProperties)
{
    // The file name is fixed, so a second call in the same test, as in preIncludeFiles(), writes
    // over the file of the first model. The properties are pasted in as they are: the caller has
    // to pass well-formed, already escaped XML.
    const QString cPath = m_cEnvironment.projectFolder() + "/roles.x2p";
    const QByteArray cText = "<project name='roles' path='own;x y;a/*.h b'><configurations defaultKit='kitres://{fix}' "
                             "default='Debug'><configuration name='Debug' kit='kitres://{fix}'><devkitConfiguration>Debug"
                             "</devkitConfiguration><devkitGroup>kitres://{family}</devkitGroup>" +
                             in_cProperties + "</configuration></configurations></project>";
    if (!writeFile(cPath, cText))
        return nullptr;
    Model* pModel = m_cEnvironment.model(cPath);
    return pModel->load() ? pModel : nullptr;
}

void TestProjectHousekeeping::stepBits()
{
    Model* pModel = loadProps();
    QVERIFY(pModel);
    Target* pTarget = m_cEnvironment.target();
    pModel->onAddedTarget(pTarget);
    BuildConfiguration* pDebug = pTarget->activeBuildConfiguration();
    QCOMPARE(pDebug->displayName(), QStringLiteral("Debug"));
    DeployConfiguration* pDeploy = pTarget->activeDeployConfiguration();
    QVERIFY(pDeploy);
    pModel->connectStepLists(nullptr, pDeploy);
    ProjectFile::Configuration* pRecord = pModel->table().find(g_cDebug);
    // 127 sets the seven lowest bits, so that a cleared bit shows. With the clean and deploy lists
    // empty, bits 2 and 4 go: 127 - 2 - 4 = 121. A deploy step brings its bit back: 121 + 4 = 125.
    pRecord->options = 127;
    pRecord->deployProject = "other";
    pRecord->target = "board";
    // The table is shared with its saved copy until changed: read it anew after each change.
    const auto options = [pModel] { return int(pModel->configurations().find(g_cDebug)->options); };

    // Inserting into the build list keeps bit 1 and clears clean and deploy, whose lists are empty.
    BuildStepList* pBuild = pDebug->stepList("ProjectExplorer.BuildSteps.Build");
    pBuild->insertStep(0, new Step(pBuild));
    QCOMPARE(options(), 121);
    QVERIFY(pModel->configurations().find(g_cDebug)->deployProject.isEmpty());
    QVERIFY(pModel->configurations().find(g_cDebug)->target.isEmpty());
    QVERIFY(pModel->isModified());
    pModel->setModified(false);

    BuildStepList* pDeploySteps = pDeploy->stepList();
    pDeploySteps->insertStep(0, new Step(pDeploySteps));
    QCOMPARE(options(), 125);
    pBuild->insertStep(1, new Step(pBuild));
    pModel->setModified(false);
    // A move makes no list empty or filled, so the bits stay at 125, yet the order of steps counts
    // as a change and marks the document.
    pBuild->moveStepUp(1);
    QCOMPARE(options(), 125);
    QVERIFY(pModel->isModified());
    // Index 0 twice, because the second step moves up after the first removal. With both lists
    // empty, bits 1 and 4 go: 125 - 1 - 4 = 120, the four higher bits that step lists do not
    // touch.
    pBuild->removeStep(0);
    pBuild->removeStep(0);
    pDeploySteps->removeStep(0);
    QCOMPARE(options(), 120);
}

void TestProjectHousekeeping::removedConfigurations()
{
    Model* pModel = loadProps();
    QVERIFY(pModel);
    Target* pTarget = m_cEnvironment.target();
    pModel->onAddedTarget(pTarget);
    BuildConfiguration* pRelease = pTarget->buildConfigurations().at(1);
    // With the keep flag on, a configuration removed in the host stays in the document's table.
    // The same call with the flag off takes it out, without marking the document as changed.
    pModel->setKeepConfigurations(true);
    pModel->onRemovedBuildConfiguration(pRelease);
    QVERIFY(pModel->configurations().contains("kitres://{fix}/Release"));
    pModel->setKeepConfigurations(false);
    pModel->onRemovedBuildConfiguration(pRelease);
    QCOMPARE(pModel->configurations().keys(), QStringList({g_cDebug}));
    QVERIFY(!pModel->isModified());
}

void TestProjectHousekeeping::removedTarget()
{
    Model* pModel = loadProps();
    QVERIFY(pModel);
    Project* pOther = PluginKits::openProject(m_cEnvironment.projectFolder() + "/other.tproj");
    QVERIFY(pOther);
    PluginKits::addTarget(pOther, m_cEnvironment.kit());
    QCOMPARE(pOther->targets().size(), 1);

    // While the loading flag is set, the handler leaves the other project alone; without it, that
    // project loses its target for the same kit. The host project keeps its own target, because
    // the handler is called directly and does not remove the target it is told about.
    pModel->setLoading(true);
    pModel->onRemovedTarget(m_cEnvironment.target());
    QCOMPARE(pOther->targets().size(), 1);
    pModel->setLoading(false);
    pModel->onRemovedTarget(m_cEnvironment.target());
    QCOMPARE(pOther->targets().size(), 0);
    QCOMPARE(m_cEnvironment.project()->targets().size(), 1);
}

void TestProjectHousekeeping::fileLists()
{
    const QString cFolder = m_cEnvironment.projectFolder();
    for (const char* pFile : {"src/main.c", "src/util.c", "src/a.h", "gen/x/g.c", "gen/skip.c", "lib/lib.c"})
        QVERIFY(writeFile(cFolder + '/' + pFile, "x"));
    const QString cPath = m_cEnvironment.copy(g_cData + "/rich.x2p");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QCOMPARE(pModel->allFiles(), QStringList({cFolder + "/src/main.c", cFolder + "/src/util.c", cFolder + "/lib/lib.c",
                                              cFolder + "/src/a.h", cFolder + "/gen/x/g.c"}));
    QVERIFY(!pModel->removeFile(cFolder + "/none.c"));
    QVERIFY(!pModel->isModified());
    // A file of a recursive pattern is ignored from then on, also after saving and reading again.
    QVERIFY(pModel->removeFile(cFolder + "/gen/x/g.c"));
    QVERIFY(pModel->removeFile(cFolder + "/src/main.c"));
    QVERIFY(pModel->isModified());
    // src/main.c is not listed here although it was removed too: its own entry is simply gone,
    // whereas a file found by a pattern would be found again without an ignore entry.
    QCOMPARE(pModel->ignoredFilesToWrite(), QStringList({cFolder + "/gen/skip.c", cFolder + "/gen/x/g.c"}));
    QString cError;
    QVERIFY(pModel->save(&cError));
    QVERIFY(readFile(cPath).contains("<file ignore=\"yes\" path=\"gen/x/g.c\"/>"));
    Model* pAgain = m_cEnvironment.model(cPath);
    QVERIFY(pAgain->load());
    QStringList cFiles = pAgain->allFiles();
    cFiles.sort();
    QCOMPARE(cFiles, QStringList({cFolder + "/lib/lib.c", cFolder + "/src/a.h", cFolder + "/src/util.c"}));

    // The project's own property file is left out of the written list; one of that name elsewhere is kept.
    const ProjectFile::WrittenPaths cPairs =
        pAgain->pathsForWriting({cFolder + "/rich.props", cFolder + "/sub/rich.props", cFolder + "/b.c"}, true);
    // Three paths go in and two come out. b.c is first although it was passed last, and the second
    // member of each pair is the path relative to the project folder.
    QCOMPARE(cPairs.size(), 2);
    QCOMPARE(cPairs[0].second, QStringLiteral("b.c"));
    QCOMPARE(cPairs[1].second, QStringLiteral("sub/rich.props"));
}

void TestProjectHousekeeping::propertyWatcher()
{
    Model* pModel = loadProps();
    QVERIFY(pModel);
    const QString cProps = m_cEnvironment.projectFolder() + "/props.props";
    const QString cOverride = m_cEnvironment.projectFolder() + "/extra.override";
    // The write bypasses the model, so the new value reaches the Debug configuration through the
    // file watcher and the event loop, and marks the document.
    QVERIFY(writeFile(cOverride, readFile(cOverride).replace("-Os", "-O3")));
    QTRY_VERIFY(pModel->isModified());
    QCOMPARE(pModel->configurations().find(g_cDebug)->properties.value("OPT").value, std::string("-O3"));

    // A file that can no longer be read is detached and reported.
    pModel->setModified(false);
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.accept().withText("Updating Properties");
    // The text breaks off inside a tag and cannot be parsed. The answerer is set up before the
    // write, so that it is ready when the message box opens.
    QVERIFY(writeFile(cProps, "<project"));
    QVERIFY(cDialogs.wait());
    QVERIFY(!pModel->isModified());
    QCOMPARE(int(pModel->configurations().find(g_cDebug)->properties.value("LEVEL").state), 2);
    // The file stays watched after it was detached, so a later write to it can still be noticed.
    QVERIFY(pModel->watchedFiles().contains(cProps));
}

void TestProjectHousekeeping::addedPropertyFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("override") << "extra.override";
    QTest::newRow("props") << "more.props";
}

// A property file added to a loaded project reaches its configurations at once and is watched from then on.
void TestProjectHousekeeping::addedPropertyFile()
{
    QFETCH(QString, name);
    const QString cFolder = m_cEnvironment.projectFolder();
    const QString cPath = cFolder + "/props.x2p";
    // The project text is taken without its entry for the override file. The description is
    // therefore empty after loading, and what is found later must come from the file added below.
    QVERIFY(writeFile(cPath, readFile(g_cData + "/props.x2p").replace("<file path=\"extra.override\"/>", "")));
    const QString cFile = cFolder + '/' + name;
    QVERIFY(writeFile(cFile, readFile(g_cData + "/extra.override")));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    const auto description = [pModel] {
        return QString::fromStdString(pModel->configurations().find(g_cDebug)->properties.value("OPT").description);
    };
    QCOMPARE(description(), QString());
    QStringList cAdded;
    QVERIFY(pModel->addFile(cFile, false, cAdded));
    QCOMPARE(description(), QStringLiteral("Forced optimisation"));
    QVERIFY(pModel->watchedFiles().contains(cFile));
    QVERIFY(writeFile(cFile, readFile(cFile).replace("Forced", "Changed")));
    QTRY_COMPARE(description(), QStringLiteral("Changed optimisation"));
}

void TestProjectHousekeeping::rename_data()
{
    QTest::addColumn<QString>("newBase");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<bool>("renamed");
    // A rename takes the project file and its companions along or changes nothing: one taken name,
    // be it c.x2p or c.settings, is enough to refuse it. The current name as the new one is
    // refused too.
    QTest::newRow("all companions") << "c" << "" << true;
    QTest::newRow("project file taken") << "c" << "c.x2p" << false;
    QTest::newRow("companion taken") << "c" << "c.settings" << false;
    QTest::newRow("same name") << "a.b" << "" << false;
}

void TestProjectHousekeeping::rename()
{
    QFETCH(QString, newBase);
    QFETCH(QString, existing);
    QFETCH(bool, renamed);
    const QString cFolder = m_cEnvironment.projectFolder();
    // The base name contains a dot, so just the .x2p suffix may be cut off; cutting at the first
    // dot would turn a.b into a.
    const QString cPath = m_cEnvironment.copy(g_cData + "/minimal.x2p", "a.b.x2p");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    const QStringList cSuffixes = {".x2p.bak", ".x2p.original", ".x2p.user", ".settings"};
    for (const QString& cSuffix : cSuffixes)
        QVERIFY(writeFile(cFolder + "/a.b" + cSuffix, cSuffix.toUtf8()));
    if (!existing.isEmpty())
        QVERIFY(writeFile(cFolder + '/' + existing, "taken"));
    pModel->setPathsText("inc");

    QCOMPARE(pModel->rename(newBase), renamed);
    const QString cBase = renamed ? newBase : QStringLiteral("a.b");
    // The companions keep their contents, with one exception: a successful rename saves the edit
    // made above, and that save puts the previous project text, the sample file, into .x2p.bak.
    // After a refusal the old names still hold what was written to them.
    for (const QString& cSuffix : cSuffixes)
        QCOMPARE(readFile(cFolder + '/' + cBase + cSuffix),
                 renamed && cSuffix == ".x2p.bak" ? readFile(g_cData + "/minimal.x2p") : cSuffix.toUtf8());
    if (!existing.isEmpty())
        QCOMPARE(readFile(cFolder + '/' + existing), QByteArray("taken"));
    QCOMPARE(pModel->filePath().toString(), cFolder + '/' + cBase + ".x2p");
    QCOMPARE(pModel->isModified(), !renamed);
    if (renamed) {
        QVERIFY(!QFileInfo::exists(cPath));
        QVERIFY(readFile(cFolder + "/c.x2p").contains("path=\"inc\""));
        QCOMPARE(pModel->displayName(), newBase);
    } else {
        QVERIFY(!readFile(cPath).contains("path=\"inc\""));
    }
}

void TestProjectHousekeeping::snapshotAndRevert()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/minimal.x2p");
    const QString cSnapshot = cPath + ".original";
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());

    // Without a snapshot the edits keep their mark and the file stays.
    pModel->setPathsText("inc");
    QVERIFY(!pModel->revert());
    QVERIFY(pModel->isModified());
    QCOMPARE(readFile(cPath), readFile(g_cData + "/minimal.x2p"));

    // snapshot(false) makes a snapshot just when there is none. It copies the file on disk, not
    // the unsaved edit, so both files hold the sample text here.
    QVERIFY(pModel->snapshot(false));
    QCOMPARE(readFile(cSnapshot), readFile(cPath));
    QString cError;
    QVERIFY(pModel->save(&cError));
    const QByteArray cSaved = readFile(cPath);
    QVERIFY(!pModel->snapshot(false));
    QCOMPARE(readFile(cSnapshot), readFile(g_cData + "/minimal.x2p"));
    QVERIFY(pModel->snapshot(true));
    QCOMPARE(readFile(cSnapshot), cSaved);

    // Neither the file nor the model has this text, so the comparison after revert() holds just
    // when the snapshot was copied back. The pending edit is dropped and the snapshot stays for
    // another revert.
    QVERIFY(writeFile(cSnapshot, "<project name='old'/>"));
    pModel->setPathsText("src");
    QVERIFY(pModel->revert());
    QVERIFY(!pModel->isModified());
    QCOMPARE(readFile(cPath), QByteArray("<project name='old'/>"));
    QVERIFY(QFileInfo::exists(cSnapshot));

    // A file its owner may not write is neither snapshot nor reverted.
    QFile::setPermissions(cPath, QFileDevice::ReadOwner);
    QVERIFY(!pModel->snapshot(true));
    QVERIFY(!pModel->revert());
    QFile::setPermissions(cPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// The revert point is replaced in one step: a snapshot that cannot be written (a full disk) says why and leaves
// the last one.
void TestProjectHousekeeping::failedSnapshotKeepsTheLastOne()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/minimal.x2p");
    const QString cSnapshot = cPath + ".original";
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(writeFile(cSnapshot, "<project name='last'/>"));
    QString cError;
    {
        // The limit lasts as long as this object. The braces end it before the second snapshot,
        // which has to succeed.
        const TestSupport::FileSizeLimit cLimit;
        QVERIFY(!pModel->snapshot(true, &cError));
    }
    QCOMPARE(cError, qt_error_string(EFBIG));
    QCOMPARE(readFile(cSnapshot), QByteArray("<project name='last'/>"));
    QVERIFY(pModel->snapshot(true, &cError));
    QCOMPARE(readFile(cSnapshot), readFile(cPath));
}

// The copies made beside a project file at a save have its mode, whatever the umask.
void TestProjectHousekeeping::copiesKeepTheMode()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/minimal.x2p");
    QFile::remove(cPath + ".original");
    QFile::remove(cPath + ".bak");
    QVERIFY(QFile::setPermissions(cPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    pModel->setPathsText("inc");
    // Under umask 022 a file created with the usual 0666 comes out as 644, while the project file
    // has 600. Copies with 600 therefore took their mode from the project file.
    const mode_t nMask = ::umask(022);
    QString cError;
    // The result is held back until the umask is restored: QVERIFY2 returns from the test on
    // failure, and the umask belongs to the whole process.
    const bool bSaved = pModel->save(&cError);
    ::umask(nMask);
    QVERIFY2(bSaved, qPrintable(cError));
    for (const char* pCopy : {".original", ".bak"}) {
        struct stat cStat;
        QCOMPARE(::stat(QFile::encodeName(cPath + pCopy).constData(), &cStat), 0);
        QCOMPARE(QString::number(cStat.st_mode & 07777, 8), QStringLiteral("600"));
    }
}

void TestProjectHousekeeping::messages()
{
    Model* pModel = m_cEnvironment.model(m_cEnvironment.copy(g_cData + "/minimal.x2p"));
    QVERIFY(pModel->load());
    // Indexes 3 and -1 lie outside the range and are dropped; reading index 3 gives an empty text.
    pModel->addMessage(3, "ignored");
    pModel->addMessage(-1, "ignored");
    pModel->addMessage(1, "a");
    pModel->addMessage(1, "b");
    QCOMPARE(pModel->message(1), QStringLiteral("a<br/>b"));
    QCOMPARE(pModel->message(0) + pModel->message(2) + pModel->message(3), QString());
}

void TestProjectHousekeeping::outsideChange()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/minimal.x2p");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QSignalSpy cTree(pModel, &ProjectFile::buildFileNodeTree);
    // Our own save is no outside change; another program's write is read again.
    QString cError;
    QVERIFY(pModel->save(&cError, cPath));
    // The wait gives a late watcher notice time to arrive. Checking the count at once would pass
    // even if the save were taken for an outside change.
    QTest::qWait(200);
    QCOMPARE(cTree.count(), 0);
    QVERIFY(writeFile(cPath, QByteArray(readFile(g_cData + "/minimal.x2p")).replace("Minimal", "Changed")));
    QTRY_COMPARE(pModel->displayName(), QStringLiteral("Changed"));
    QCOMPARE(cTree.count(), 1);
}

void TestProjectHousekeeping::includePaths_data()
{
    QTest::addColumn<QByteArray>("paths");
    QTest::addColumn<QStringList>("expected");
    const QString cFolder = QStringLiteral("%F");
    QTest::newRow("quoted and plain") << QByteArray("\"inc\" src") << QStringList{"%F/inc", "%F/src"};
    // The text is cut at the blank inside the quotes, and as neither piece is quoted on both
    // sides, each keeps its mark. In the row above, inc is quoted at both ends and loses them.
    QTest::newRow("quotes cannot hold blanks")
        << QByteArray("\"in c\" src") << QStringList{"%F/\"in", "%F/c\"", "%F/src"};
    QTest::newRow("header patterns, one-character paths dropped but the last")
        << QByteArray("ab/*.h cd e f") << QStringList{"%F/ab", "%F/cd", "%F/f"};
    QTest::newRow("line breaks and entries")
        << QByteArray("one\r\n two/*.h;three") << QStringList{"%F/one", "%F/two", "%F/three"};
}

void TestProjectHousekeeping::includePaths()
{
    QFETCH(QByteArray, paths);
    QFETCH(QStringList, expected);
    Model* pModel = loadWith("<property name='PATHS'>" + QString::fromUtf8(paths).toHtmlEscaped().toUtf8() + "</property>");
    QVERIFY(pModel);
    pModel->addIncludeDirectories({"/tree/a", m_cEnvironment.projectFolder() + "/own"});
    // The own paths: an entry with a blank is two paths, a header pattern leaves its folder.
    const QStringList cOwn = QStringList{"%F/own", "%F/x", "%F/y", "%F/a/", "%F/b"}.replaceInStrings(
        "%F", m_cEnvironment.projectFolder());
    expected.replaceInStrings("%F", m_cEnvironment.projectFolder());
    // The order is checked too: own paths, then the PATHS property, then added directories. The
    // added own folder is already in the list and is not repeated, so just /tree/a follows. With
    // false, the own paths alone remain.
    QCOMPARE(pModel->includePaths(true).join('|'), (cOwn + expected + QStringList{"/tree/a"}).join('|'));
    QCOMPARE(pModel->includePaths(false).join('|'), cOwn.join('|'));
    QCOMPARE(pModel->pathsText(false), QStringLiteral("own;x;y;a/;b"));
}

void TestProjectHousekeeping::definesText_data()
{
    QTest::addColumn<QByteArray>("defines");
    QTest::addColumn<QByteArray>("privateDefines");
    QTest::addColumn<QByteArray>("expected");
    // C=2=3 is cut at each equals sign and the first two pieces are used, so C becomes 2 and the 3
    // is dropped. DEFINES come before PRIVATE_DEFINES.
    QTest::newRow("values, plain names, extra pieces")
        << QByteArray("A=1 B") << QByteArray("C=2=3") << QByteArray("#define A 1\n#define B\n#define C 2\n");
    // Empty pieces are skipped: =X has its name after the sign, Y= has no value, and the double
    // blank adds no define.
    QTest::newRow("leading equals sign") << QByteArray("=X  Y=") << QByteArray() << QByteArray("#define X\n#define Y\n");
    QTest::newRow("kit folder") << QByteArray("INC=sdk://inc") << QByteArray() << QByteArray("#define INC %K/inc\n");
    QTest::newRow("nothing") << QByteArray() << QByteArray() << QByteArray();
}

void TestProjectHousekeeping::definesText()
{
    QFETCH(QByteArray, defines);
    QFETCH(QByteArray, privateDefines);
    QFETCH(QByteArray, expected);
    Model* pModel = loadWith("<property name='DEFINES'>" + defines + "</property><property name='PRIVATE_DEFINES'>" +
                             privateDefines + "</property>");
    QVERIFY(pModel);
    QCOMPARE(pModel->definesText(), QByteArray(expected).replace("%K", m_cEnvironment.kitFolder("Fixture").toUtf8()));
}

void TestProjectHousekeeping::preIncludeFiles()
{
    const QString cFolder = m_cEnvironment.projectFolder();
    QVERIFY(writeFile(cFolder + "/x/one.h", "1"));
    QVERIFY(writeFile(cFolder + "/x/two.h", "2"));
    QVERIFY(writeFile(cFolder + "/x/three.c", "3"));
    Model* pModel = loadWith(("<property name='PRE'>" + cFolder + "/x/*.h;y.h</property>").toUtf8());
    QVERIFY(pModel);
    QStringList cFiles = pModel->preIncludeFiles();
    // The plain name comes first although the pattern was given first. The matches are sorted
    // below, so the test does not rest on the order in which a folder is listed; three.c does not
    // match.
    QCOMPARE(cFiles.value(0), QStringLiteral("y.h"));
    cFiles.removeFirst();
    cFiles.sort();
    QCOMPARE(cFiles, QStringList({cFolder + "/x/one.h", cFolder + "/x/two.h"}));
    // Blanks separate entries here, two in a row count as one, and a pattern without a match adds
    // nothing.
    Model* pBlanks = loadWith(("<property name='PRE'>a.h  b.h " + cFolder + "/x/*.none</property>").toUtf8());
    QVERIFY(pBlanks);
    QCOMPARE(pBlanks->preIncludeFiles(), QStringList({"a.h", "b.h"}));
}

void TestProjectHousekeeping::codeModel()
{
    CppTools::CppToolsPlugin cPlugin;
    QString cError;
    QVERIFY(cPlugin.initialize({}, &cError));
    CppTools::CppModelManager* pCodeModel = CppTools::CppModelManager::instance();
    QVERIFY(pCodeModel);
    const QString cFolder = m_cEnvironment.projectFolder();
    Project* pOther = PluginKits::openProject(cFolder + "/other.tproj");
    QVERIFY(pOther);
    new Model(pOther, cFolder + "/other.x2p");
    TestProjects::writeTestProject(cFolder + "/other.tproj", {"o.c", "o.h", "o.cpp"});
    static_cast<TestProjects::TestProject*>(pOther)->parse();
    TestProjects::writeTestProject(cFolder + "/host.tproj", {"main.c", "main.h", "notes.txt"});
    static_cast<TestProjects::TestProject*>(m_cEnvironment.project())->parse();
    Model* pModel = loadWith("<property name='DEFINES'>B A=1 B</property><property name='PATHS'>inc</property>");
    QVERIFY(pModel);

    // Only the start-up project reaches the code model.
    SessionManager::setStartupProject(pOther);
    pModel->updateCodeModel();
    QVERIFY(!pCodeModel->projectInfo(m_cEnvironment.project()).isValid());
    SessionManager::setStartupProject(m_cEnvironment.project());
    pModel->updateCodeModel();
    // The update runs in the background, so the project info is read after it has finished.
    pModel->codeModelUpdate().waitForFinished();
    const CppTools::ProjectInfo cInfo = pCodeModel->projectInfo(m_cEnvironment.project());
    QVERIFY(cInfo.isValid());
    QCOMPARE(cInfo.projectParts().size(), 1);
    const CppTools::ProjectPart& cPart = *cInfo.projectParts().at(0);
    QCOMPARE(cPart.languageVersion, CppTools::ProjectPart::C11);
    QCOMPARE(cPart.qtVersion, CppTools::ProjectPart::NoQt);
    QCOMPARE(cPart.projectFile, cFolder + "/host.tproj");
    QStringList cFiles;
    for (const CppTools::ProjectFile& cFile : cPart.files)
        cFiles.append(QStringLiteral("%1:%2").arg(QFileInfo(cFile.path).fileName()).arg(int(cFile.kind)));
    // Each entry is a file name and its kind as a number. Files of both projects land in one part;
    // main.h of the start-up project is among them, o.h of the other project is not.
    QCOMPARE(cFiles, QStringList({"host.tproj:0", "main.c:4", "main.h:3", "notes.txt:0", "o.c:4", "o.cpp:6",
                                  "other.tproj:0"}));
    QVERIFY(cPart.headerPaths.contains(HeaderPath(cFolder + "/inc", HeaderPathType::BuiltIn)));
    QVERIFY(cPart.headerPaths.contains(HeaderPath(cFolder + "/own", HeaderPathType::BuiltIn)));
    QStringList cMacros;
    for (const Macro& cMacro : cPart.projectMacros)
        cMacros.append(QString::fromUtf8(cMacro.toByteArray()));
    // B is given twice and appears once, and A comes before B although it was given after it.
    QCOMPARE(cMacros.join('|'), QStringLiteral("#define A 1|#define B|#define C 2"));
}

HOST_GUI_TEST_MAIN(TestProjectHousekeeping)
#include "tst_projecthousekeeping.moc"
