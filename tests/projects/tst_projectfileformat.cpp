/*
 * Checks project files on disk: what the model reads from them, which messages it gathers and
 * which bytes it writes back. The environment is started once with the shipped demo kit, and a
 * project is opened and closed around each test. A test puts a file into the project folder, gets
 * a model for it from the environment, then calls load() and often save(). When loading is
 * expected to ask something, a DialogAnswerer is prepared before load() and checked with wait()
 * after it. Data tables pair the input, as text or as the name of a data file, with the expected
 * outcome.
 */
#include "ShippedKit.h"
#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "ProjectFileFixture.h"

#include "coreplugin/DocumentManager.h"

#include <QCheckBox>
#include <QListWidget>
#include <QTextDocument>
#include <QTextDocumentFragment>

using ProjectFileFixture::Model;
using ProjectFileFixture::readFile;
using ProjectFileFixture::writeFile;
using Morvanth::Vrn::Projects::ProjectFile;
using Morvanth::Config::Configurations;

namespace {

// PROJECT_DATA has to be a string literal, as QStringLiteral accepts nothing else. roundTrip
// writes into this folder when its environment variable is set.
const QString g_cData = QStringLiteral(PROJECT_DATA);

// Answers the kit selection dialog: the fixture kit, with or without "Save in project files".
std::function<void(QWidget*)> chooseFirstKit(bool in_bSave)
{
    // The flag is captured by value because the lambda runs later, when this function has already
    // returned.
    return [in_bSave](QWidget* in_pDialog) {
        auto* pList = in_pDialog->findChild<QListWidget*>("listWidget");
        QVERIFY(pList);
        // Exactly one kit may be listed as "Fixture". If a check in this lambda fails, it returns
        // early and the dialog is not accepted.
        const QList<QListWidgetItem*> cItems = pList->findItems("Fixture", Qt::MatchExactly);
        QCOMPARE(cItems.size(), 1);
        pList->setCurrentItem(cItems[0]);
        if (auto* pSave = in_pDialog->findChild<QCheckBox*>("checkBox_save"))
            pSave->setChecked(in_bSave);
        // Accepts the dialog directly, without a button click. The cast relies on the widget
        // handed over being a QDialog.
        static_cast<QDialog*>(in_pDialog)->accept();
    };
}

} // namespace

// The project file on disk: golden round trips with side copies, reading rules, malformed input, refused saves,
// configuration migration with its messages, and property files merged into the configurations.
class TestProjectFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void roundTrip_data();
    void roundTrip();
    void unchangedWhenSaved_data();
    void unchangedWhenSaved();
    void unchangedWhileTheKitIsAway();
    void editChangesOnlyIt_data();
    void editChangesOnlyIt();
    void reading();
    void sectionsInFolders_data();
    void sectionsInFolders();
    void defaultKitNotInstalled();
    void malformed_data();
    void malformed();
    void refusedSave();
    void migration_data();
    void migration();
    void unsettledGroup();
    void propertyFiles();
    void propertyFileChanges_data();
    void propertyFileChanges();
    void sdkProject();
    void spareKitFolder_data();
    void spareKitFolder();
    // Last: a cancelled kit choice stays cancelled for the rest of the session's load.
    void cancelledKitChoice();

private:
    ProjectFileFixture::Environment m_cEnvironment;
};

void TestProjectFileFormat::initTestCase()
{
    m_cEnvironment.start(QString(TestSupport::shippedKit(ZELK_DEMO_KIT)));
}

void TestProjectFileFormat::cleanupTestCase()
{
    m_cEnvironment.stop();
}

void TestProjectFileFormat::init()
{
    m_cEnvironment.open();
}

void TestProjectFileFormat::cleanup()
{
    m_cEnvironment.close();
}

void TestProjectFileFormat::roundTrip_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("minimal") << "minimal.x2p";
    QTest::newRow("rich") << "rich.x2p";
    QTest::newRow("property files") << "props.x2p";
}

void TestProjectFileFormat::roundTrip()
{
    QFETCH(QString, name);
    const QString cFolder = m_cEnvironment.projectFolder();
    // Created before load() so that the files and patterns named by the project files have
    // something on disk to match. The content plays no part.
    for (const char* pFile : {"src/main.c", "src/util.c", "src/a.h", "gen/x/g.c", "gen/skip.c", "lib/lib.c"})
        QVERIFY(writeFile(cFolder + '/' + pFile, "x"));
    // Both property files are copied for every row, though it is the props.x2p row that needs them
    // beside it.
    m_cEnvironment.copy(g_cData + "/props.props");
    m_cEnvironment.copy(g_cData + "/extra.override");
    const QString cPath = m_cEnvironment.copy(g_cData + '/' + name);
    // Kept now because save() overwrites the file; both side copies are compared with these bytes.
    const QByteArray cInput = readFile(cPath);

    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(!pModel->isModified());
    QString cError;
    // The model is unmodified here, yet a save with an explicit path is expected to write the file
    // and its side copies.
    QVERIFY2(pModel->save(&cError, cPath), qPrintable(cError));
    const QByteArray cSaved = readFile(cPath);
    const QString cExpected = g_cData + "/expected/" + name;
    // Setting the variable renews the expected file from the current output. The comparison below
    // then compares that output with itself, so changes have to be judged from the data file.
    if (qEnvironmentVariableIsSet("ZELK_WRITE_EXPECTED"))
        writeFile(cExpected, cSaved);
    QCOMPARE(QString::fromUtf8(cSaved), QString::fromUtf8(readFile(cExpected)));
    QCOMPARE(readFile(cPath + ".bak"), cInput);
    QCOMPARE(readFile(cPath + ".original"), cInput);

    // The saved file reads back to the same file; the second save keeps the snapshot of the first.
    Model* pAgain = m_cEnvironment.model(cPath);
    QVERIFY(pAgain->load());
    QVERIFY(pAgain->save(&cError, cPath));
    QCOMPARE(readFile(cPath), cSaved);
    // .bak follows each save and now holds the output of the first one, while .original still
    // holds the very first input.
    QCOMPARE(readFile(cPath + ".bak"), cSaved);
    QCOMPARE(readFile(cPath + ".original"), cInput);
    QCOMPARE(pAgain->configurations().keys(), pModel->configurations().keys());
}

namespace {

// A project file as the writer writes it, with the fixture kit's Debug and Release: the project element's
// attributes after its name, the elements of the Release configuration after its group, files after the first.
QByteArray writtenProject(const QString& in_cAttributes, const QString& in_cRelease, const QString& in_cFiles = QString())
{
    // %3 stands before %2 in the text, but the arguments are passed in the order of their numbers.
    // The arg() call with three strings replaces them in one pass, so a percent sign inside an
    // inserted text is not taken for a placeholder.
    const QString cText =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<project name=\"Plain\"%1>\n"
                       "    <file path=\"src/main.c\"/>\n"
                       "%3"
                       "    <configurations defaultKit=\"kitres://{fix}\" default=\"Release\">\n"
                       "        <configuration name=\"Debug\" kit=\"kitres://{fix}\" options=\"clean|build|deploy|run\">\n"
                       "            <devkitConfiguration>Debug</devkitConfiguration>\n"
                       "            <devkitPath>../Fixture</devkitPath>\n"
                       "            <devkitRevision>1700000000</devkitRevision>\n"
                       "            <devkitGroup>kitres://{family}</devkitGroup>\n"
                       "            <target>board</target>\n"
                       "            <property name=\"OPT\">-O1</property>\n"
                       "        </configuration>\n"
                       "        <configuration name=\"Release\" kit=\"kitres://{fix}\" options=\"build|deploy|default\">\n"
                       "            <devkitConfiguration>Release</devkitConfiguration>\n"
                       "            <devkitPath>../Fixture</devkitPath>\n"
                       "            <devkitRevision>1700000000</devkitRevision>\n"
                       "            <devkitGroup>kitres://{family}</devkitGroup>\n"
                       "%2"
                       "            <property name=\"OPT\">-O3</property>\n"
                       "        </configuration>\n"
                       "    </configurations>\n"
                       "    <targets>\n"
                       "        <target name=\"device\"/>\n"
                       "        <target name=\"board\"/>\n"
                       "    </targets>\n"
                       "</project>\n")
            .arg(in_cAttributes, in_cRelease, in_cFiles);
    // The written form ends its lines with CR LF. Inserted texts must use a plain \n, since one
    // that already had \r\n would end up with \r\r\n.
    return cText.toUtf8().replace("\n", "\r\n");
}

} // namespace

// A file in the writer's own form is written back byte for byte when nothing was edited: attributes and empty
// elements it does not have are not added, those it has are kept.
void TestProjectFileFormat::unchangedWhenSaved_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("no tree type, no include paths") << writtenProject(QString(), "            <target>device</target>\n");
    QTest::newRow("tree type and include paths")
        << writtenProject(" type=\"tree\" path=\"inc\"", "            <target>device</target>\n");
    QTest::newRow("automatic tree type, empty include paths")
        << writtenProject(" type=\"auto\" path=\"\"", "            <target>device</target>\n");
    // This row leaves both elements out and the next one has them empty. Each must come back as it
    // was, so the model has to keep absent and empty apart.
    QTest::newRow("no deploy project or target") << writtenProject(QString(), QString());
    QTest::newRow("empty deploy project and target")
        << writtenProject(QString(), "            <deployProject/>\n            <target/>\n");
}

void TestProjectFileFormat::unchangedWhenSaved()
{
    QFETCH(QByteArray, file);
    const QString cPath = m_cEnvironment.projectFolder() + "/plain.x2p";
    QVERIFY(writeFile(cPath, file));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    // The file tree's own choice of a style is not the file's.
    pModel->setTreeType(2);
    QString cError;
    QVERIFY2(pModel->save(&cError, cPath), qPrintable(cError));
    QCOMPARE(QString::fromUtf8(readFile(cPath)), QString::fromUtf8(file));
}

// A kit that went away while its project was open (its target removed) leaves the configurations' kit folder
// and revision as the file had them.
void TestProjectFileFormat::unchangedWhileTheKitIsAway()
{
    const QString cPath = m_cEnvironment.projectFolder() + "/plain.x2p";
    const QByteArray cFile = writtenProject(QString(), "            <target>device</target>\n");
    QVERIFY(writeFile(cPath, cFile));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    // The file has no type attribute, and a style set by the tree must not add one.
    pModel->setTreeType(2);
    // Has to come after load(), so that the configurations were read while the kit's target was
    // still there.
    QVERIFY(m_cEnvironment.project()->removeTarget(m_cEnvironment.target()));
    QString cError;
    QVERIFY2(pModel->save(&cError, cPath), qPrintable(cError));
    QCOMPARE(QString::fromUtf8(readFile(cPath)), QString::fromUtf8(cFile));
}

// An edit that adds a node changes the file by that node alone; a node new to the file follows the file's nodes
// of its level, whatever its place among them in the written document.
void TestProjectFileFormat::editChangesOnlyIt_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added");
    // "before" is the text in front of which the new node is expected. A new file goes just ahead
    // of the closing project tag, not next to the file element at the top.
    QTest::newRow("file") << "file" << QByteArray("</project>\n") << QByteArray("    <file path=\"src/util.c\"/>\n");
    // "alpha" sorts before "board" and "device" yet is expected after them, which shows that new
    // nodes are appended and not sorted in.
    QTest::newRow("target") << "target" << QByteArray("    </targets>\n")
                            << QByteArray("        <target name=\"alpha\"/>\n");
    // The two closing tags together occur only after Release, the last configuration, so the
    // position cannot fall into Debug.
    QTest::newRow("property of a configuration")
        << "property" << QByteArray("        </configuration>\n    </configurations>\n")
        << QByteArray("            <property name=\"ALPHA\">1</property>\n");
    QTest::newRow("element of a configuration")
        << "deploy project" << QByteArray("        </configuration>\n    </configurations>\n")
        << QByteArray("            <deployProject>App</deployProject>\n");
}

void TestProjectFileFormat::editChangesOnlyIt()
{
    QFETCH(QString, edit);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    const QString cPath = m_cEnvironment.projectFolder() + "/plain.x2p";
    const QByteArray cFile = writtenProject(QString(), QString());
    QVERIFY(writeFile(cPath, cFile));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    // Records are keyed by kit id, a slash and the configuration name. The property and deploy
    // project rows change the record directly, past the model's setters, and rely on save() with a
    // path writing in any case.
    ProjectFile::Configuration* pRelease = pModel->table().find("kitres://{fix}/Release");
    QVERIFY(pRelease);
    QStringList cAdded;
    if (edit == "file")
        QVERIFY(pModel->addFile(m_cEnvironment.projectFolder() + "/src/util.c", false, cAdded));
    else if (edit == "target")
        QVERIFY(pModel->addTarget("alpha", "device"));
    else if (edit == "property")
        pRelease->properties["ALPHA"].value = "1";
    else
        pRelease->deployProject = "App";
    QString cError;
    QVERIFY2(pModel->save(&cError, cPath), qPrintable(cError));
    QByteArray cExpected = cFile;
    // cFile has CR LF line ends, so the searched text needs them too. The check on nAt also
    // catches the -1 for text that was not found.
    const int nAt = cExpected.indexOf(QByteArray(before).replace("\n", "\r\n"));
    QVERIFY(nAt > 0);
    cExpected.insert(nAt, QByteArray(added).replace("\n", "\r\n"));
    QCOMPARE(QString::fromUtf8(readFile(cPath)), QString::fromUtf8(cExpected));
}

void TestProjectFileFormat::reading()
{
    const QString cFolder = m_cEnvironment.projectFolder();
    for (const char* pFile : {"src/a.h", "gen/x/g.c", "gen/skip.c"})
        QVERIFY(writeFile(cFolder + '/' + pFile, "x"));
    Model* pModel = m_cEnvironment.model(m_cEnvironment.copy(g_cData + "/rich.x2p"));
    QVERIFY(pModel->load());
    QCOMPARE(pModel->displayName(), QStringLiteral("Rich"));
    QCOMPARE(m_cEnvironment.project()->displayName(), QStringLiteral("Rich"));
    // The folder element resets the tree style; its files are read as the project's.
    QCOMPARE(pModel->treeType(), 2);
    QCOMPARE(pModel->paths(), QStringList({cFolder + "/inc", cFolder + "/lib/include"}));
    // src/a.h and gen/x/g.c exist and match the patterns checked below, but files() is expected
    // not to list them.
    QCOMPARE(pModel->files(), QStringList({cFolder + "/src/main.c", cFolder + "/src/util.c", cFolder + "/lib/lib.c"}));
    // Expected as a bare name, whereas the path, file and pattern lists around it hold full paths.
    QCOMPARE(pModel->hiddenFiles(), QStringList({"notes.txt"}));
    QCOMPARE(pModel->ignoredFiles(), QStringList({cFolder + "/gen/skip.c"}));
    QCOMPARE(pModel->filePatterns(), QStringList({cFolder + "/src/*.h"}));
    QCOMPARE(pModel->recursivePatterns(), QStringList({cFolder + "/gen/*.c"}));
    QCOMPARE(pModel->targetNames(), QStringList({"device", "board"}));
    QCOMPARE(pModel->defaultKit(), QStringLiteral("kitres://{fix}"));
    // "default" among the options wins over the attribute.
    QCOMPARE(pModel->defaultConfiguration(), QStringLiteral("Release"));

    const QString cKey = QStringLiteral("kitres://{fix}/Debug");
    const ProjectFile::Configuration* pDebug = pModel->configurations().find(cKey);
    QVERIFY(pDebug);
    // 15 stands for clean, build, deploy and run together.
    QCOMPARE(int(pDebug->options), 15);
    QCOMPARE(pDebug->target, QStringLiteral("board"));
    QCOMPARE(pDebug->devkitGroup, std::string("kitres://{family}"));
    QVERIFY(pDebug->kitValid);
    QCOMPARE(pDebug->properties.value("OPT").value, std::string("-O1"));
    QCOMPARE(pDebug->properties.value("OPT").options, std::vector<std::string>({"-O0", "-O1"}));
    QCOMPARE(pDebug->properties.value("DEFINES").alias, std::string("EXTRA"));
    // A property inside groups is keyed by its groups from the outside in, each as type=name, and
    // then its own name: SIZE within mem b within core a gives "core=a/mem=b/SIZE".
    QCOMPARE(pDebug->properties.value("core=a/mem=b/SIZE").value, std::string("64"));
    QCOMPARE(pDebug->properties.value("core=a/CLOCK").value, std::string("8"));
    QVERIFY(!pDebug->properties.contains("default"));
    // LOST must turn up neither at the top level nor under a group's name.
    QVERIFY(!pDebug->properties.contains("LOST"));
    QVERIFY(!pDebug->properties.contains("untyped/LOST"));
    const ProjectFile::Configuration* pRelease = pModel->configurations().find("kitres://{fix}/Release");
    QVERIFY(pRelease);
    QCOMPARE(int(pRelease->options), 5);
    QCOMPARE(pRelease->deployProject, QStringLiteral("other"));
    // The three levels are joined because the result is empty only if the load reported nothing on
    // any of them.
    QCOMPARE(pModel->message(0) + pModel->message(1) + pModel->message(2), QString());
}

// Configurations and targets are read wherever folders hold them, in document order; each folder sets the
// tree style again; what other elements hold is not read.
void TestProjectFileFormat::sectionsInFolders_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("treeType");
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QString>("defaultConfiguration");
    // The same block is used inside a folder and inside an unknown element, so those rows differ
    // only in where it stands.
    const QByteArray cConfigurations = "<configurations defaultKit='kitres://{fix}' default='Inner'>"
                                       "<configuration name='Inner' kit='kitres://{fix}'/></configurations>";
    // The numbers tell the style that was set last: 1 for tree, 2 for list, 0 for a folder without
    // a type. Here the folder's tree replaces the project's list.
    QTest::newRow("in a folder") << "<project type='list'><folder type='tree'>" + cConfigurations +
                                        "<targets><target name='inner'/></targets></folder></project>"
                                 << 1 << QStringList{"inner"} << "Inner";
    // Folders may be nested, and a later targets section replaces an earlier one instead of adding
    // to it, so only "b" is left.
    QTest::newRow("later targets win") << QByteArray("<project><targets><target name='a'/></targets><folder><folder>"
                                                     "<targets><target name='b'/></targets></folder></folder></project>")
                                       << 0 << QStringList{"b"} << "";
    // The folder's "b" is read first and then replaced by the project's "a". The empty folder at
    // the end has no type and takes the style back to 0.
    QTest::newRow("folder before the project's own")
        << QByteArray("<project type='tree'><folder type='list'><targets><target name='b'/></targets></folder>"
                      "<targets><target name='a'/></targets><folder/></project>")
        << 0 << QStringList{"a"} << "";
    // The inner folder starts after the one around it, so its tree wins over the outer list.
    QTest::newRow("last folder sets the style")
        << QByteArray("<project><folder type='tree'/><file path='x.c'/><folder type='list'><folder type='tree'/>"
                      "</folder></project>")
        << 1 << QStringList{"device"} << "";
    // Nothing inside the unknown element counts: the project's list style stays, "no" is not read,
    // and the targets fall back to the single "device".
    QTest::newRow("inside other elements")
        << "<project type='list'><other><folder type='tree'/><targets><target name='no'/></targets>" +
               cConfigurations + "</other></project>"
        << 2 << QStringList{"device"} << "";
}

void TestProjectFileFormat::sectionsInFolders()
{
    QFETCH(QByteArray, content);
    QFETCH(int, treeType);
    QFETCH(QStringList, targets);
    QFETCH(QString, defaultConfiguration);
    const QString cPath = m_cEnvironment.projectFolder() + "/a.x2p";
    QVERIFY(writeFile(cPath, content));
    TestSupport::DialogAnswerer cDialogs;
    // Only the first row has configurations that are read, so it alone makes the load ask for a
    // kit.
    if (!defaultConfiguration.isEmpty())
        cDialogs.run(chooseFirstKit(false));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(cDialogs.wait());
    QCOMPARE(pModel->treeType(), treeType);
    QCOMPARE(pModel->targetNames(), targets);
    if (!defaultConfiguration.isEmpty()) {
        QCOMPARE(pModel->defaultConfiguration(), defaultConfiguration);
        QVERIFY(pModel->configurations().find(QStringLiteral("kitres://{fix}/Inner")));
    }
}

void TestProjectFileFormat::defaultKitNotInstalled()
{
    const QString cPath = m_cEnvironment.projectFolder() + "/gone.x2p";
    // Swaps the default kit for one that is not installed and adds a default configuration. If
    // blank.x2p did not hold the searched text, replace() would change nothing and the checks on
    // the signal would fail.
    QVERIFY(writeFile(cPath, QByteArray(readFile(g_cData + "/blank.x2p"))
                                 .replace("defaultKit=\"kitres://{fix}\"", "defaultKit=\"kitres://{gone}\" default=\"Other\"")));
    Model* pModel = m_cEnvironment.model(cPath);
    // Must be connected before load(), because the signal is sent while the file is being loaded.
    QSignalSpy cCreate(pModel, &ProjectFile::createTargets);
    QVERIFY(pModel->load());
    QCOMPARE(cCreate.count(), 1);
    // The signal is expected to name the installed fixture kit instead of {gone}, but to keep the
    // default configuration the file asks for.
    QCOMPARE(cCreate.at(0).at(0).toString(), QStringLiteral("kitres://{fix}"));
    QCOMPARE(cCreate.at(0).at(1).toString(), QStringLiteral("Other"));
}

void TestProjectFileFormat::malformed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("asks");
    QTest::newRow("not XML") << "a.x2p" << QByteArray("<project name='x'><file></project>") << false
                             << "a.x2p' is not XML at line 1: " << false;
    QTest::newRow("empty file") << "a.x2p" << QByteArray() << false << "a.x2p' is empty." << false;
    QTest::newRow("no project element") << "a.x2p" << QByteArray("<workspace/>") << false << "no project element"
                                        << false;
    QTest::newRow("other file type") << "a.txt" << QByteArray("<project/>") << false << "not a project file" << false;
    // Empty names, kits and options, elements without attributes and unknown elements must not
    // stop the load. The empty kit id still leads to the kit question.
    QTest::newRow("unknown elements and wrong types")
        << "a.x2p"
        << QByteArray("<project type='7' path=''><configurations defaultKit=''><configuration name='' kit='' "
                      "options='|||'><property/><group type=''><group/></group></configuration><configuration/>"
                      "</configurations><targets><target/><x/></targets><file/><files/><z><y/></z></project>")
        << true << "" << true;
    // 4 << 20 gives a name of 4194304 letters and 1 << 20 a path of 1048576 semicolons, so the
    // path is long but holds nothing between its separators.
    QTest::newRow("huge attribute")
        << "a.x2p" << QByteArray("<project name='" + QByteArray(4 << 20, 'n') + "' path='" + QByteArray(1 << 20, ';') + "'/>")
        << true << "" << false;
    // The 100 below only tells the two depths apart: 90 nested groups are expected to load and to
    // ask for a kit, 5000 to be refused with the same message as broken XML.
    for (int nDepth : {90, 5000}) {
        QByteArray cDeep = "<project><configurations><configuration name='D' kit='kitres://{fix}'>";
        for (int nLevel = 0; nLevel < nDepth; ++nLevel)
            cDeep += "<group type='t' name='g'>";
        for (int nLevel = 0; nLevel < nDepth; ++nLevel)
            cDeep += "</group>";
        const bool bLoads = nDepth < 100;
        QTest::addRow("groups %d deep", nDepth) << "a.x2p" << cDeep + "</configuration></configurations></project>"
                                                << bLoads << (bLoads ? "" : "a.x2p' is not XML at line 1: ") << bLoads;
    }
}

void TestProjectFileFormat::malformed()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(bool, loads);
    QFETCH(QString, error);
    QFETCH(bool, asks);
    const QString cPath = m_cEnvironment.projectFolder() + '/' + name;
    QVERIFY(writeFile(cPath, content));
    TestSupport::DialogAnswerer cDialogs;
    if (asks)
        cDialogs.run(chooseFirstKit(false));
    Model* pModel = m_cEnvironment.model(cPath);
    QCOMPARE(pModel->load(), loads);
    QVERIFY(cDialogs.wait());
    // Compares only a piece of the message, so the rest of its wording is free. Rows that load
    // have an empty piece, which any string contains.
    QVERIFY2(pModel->message(0).contains(error), qPrintable(pModel->message(0)));
    // None of the rows names a usable target, so a loaded model falls back to the single "device".
    // A refused file must leave no configurations behind.
    if (loads)
        QCOMPARE(pModel->targetNames(), QStringList({"device"}));
    else
        QVERIFY(pModel->configurations().isEmpty());
}

void TestProjectFileFormat::refusedSave()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/blank.x2p");
    const QByteArray cInput = readFile(cPath);
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    // Makes the model modified. An unmodified one would let save() without a path succeed with
    // nothing to write, and the refusal would not be reached.
    pModel->setPathsText("inc");
    QString cError;
    QVERIFY(!pModel->save(&cError));
    QCOMPARE(cError, QStringLiteral("Blank configurations found in blank.x2p.  The following items are probably "
                                    "corrupt: \nFixture/Other\n"));
    // The refusal has to come before anything on disk is touched, so the file keeps its bytes and
    // no .bak appears.
    QCOMPARE(readFile(cPath), cInput);
    QVERIFY(!QFileInfo::exists(cPath + ".bak"));
    // The edit is still offered for saving when the project closes.
    QVERIFY(pModel->isModified());
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.button("Do Not Save").withText("unsaved changes");
    // Starts as true so that the last check proves the call set it to false itself.
    bool bCancelled = true;
    QVERIFY(Core::DocumentManager::saveModifiedDocuments({pModel}, QString(), &bCancelled));
    QVERIFY(cDialogs.wait());
    QVERIFY(!bCancelled);
}

void TestProjectFileFormat::migration_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QStringList>("saved");
    QTest::addColumn<QStringList>("keys");
    // Shared by the rows in which Release ends up without settings; their keys accordingly list
    // Debug alone.
    const QString cSkipped = QStringLiteral("The configuration <b>kitres://{fix}/Release</b> has no settings and was not written.");
    // An answer of 0 prepares no dialog, 1 picks the kit and ticks the save box. The messages are
    // those of levels 0 to 2, with %ROOT% for the environment's folder, known only at run time.
    // "written" tells whether load() itself changes the file.
    QTest::newRow("missing kit, choice saved")
        << "missing-kit" << 1 << QStringList{"", cSkipped, ""} << true
        << QStringList{"kit=\"kitres://{fix}\"", "<devkitPath>../Fixture</devkitPath>"}
        << QStringList{"kitres://{fix}/Debug"};
    // Both configurations are named first and the old and new folder follow once for the two of
    // them. The file gets the new folder as a relative path.
    QTest::newRow("moved kit folder")
        << "moved-kit" << 0
        << QStringList{"", "",
                       "Debug(<b>moved-kit.x2p</b>) SDK path changed, Release(<b>moved-kit.x2p</b>) SDK path changed"
                       "<br/>SDK path has been changed in various projects.  <b>Was</b>: %ROOT%/moved -> "
                       "<b>Now</b>: %ROOT%/Fixture<br/><br/>"}
        << true << QStringList{"<devkitPath>../Fixture</devkitPath>"}
        << QStringList{"kitres://{fix}/Debug", "kitres://{fix}/Release"};
    // The base is updated in two steps, Old to Dbg and Dbg to Debug, with a message for each. Only
    // the end of the chain is written to the file.
    QTest::newRow("deprecated base, renamed twice")
        << "deprecated-base" << 0
        << QStringList{"", cSkipped,
                       "deprecated-base.x2p: Base configuration '<b>Fixture/Debug/Old</b>' has been updated to "
                       "'<b>Dbg</b>'.<br/><br/><br/>deprecated-base.x2p: Base configuration '<b>Fixture/Debug/Dbg</b>' "
                       "has been updated to '<b>Debug</b>'.<br/><br/>"}
        << true << QStringList{"<devkitConfiguration>Debug</devkitConfiguration>"}
        << QStringList{"kitres://{fix}/Debug"};
    // The alternative is the part of the name before the underscore: Debug_fast gives Debug and
    // Fast_x gives Fast. Fast is no base configuration of the kit, which adds the third message,
    // and the file stays as it was.
    QTest::newRow("no base configuration")
        << "no-base" << 0
        << QStringList{"Configuration '<b>Debug_fast</b>' in '<b>no-base.x2p</b>' does not have a base configuration "
                       "defined in its .x2p file. Using '<b>Debug</b>' as an alternative one.<br/><br/><br/>"
                       "Configuration '<b>Fast_x</b>' in '<b>no-base.x2p</b>' does not have a base configuration "
                       "defined in its .x2p file. Using '<b>Fast</b>' as an alternative one.<br/><br/><br/>"
                       "no-base.x2p: '<b>Fixture/Fast</b>' is not a defined base configuration.  Either fix the "
                       "project configuration by adding a base configuration element, renaming the configuration to "
                       "match a known SDK configuration, or adding this named configuration to the SDK.<br/><br/>",
                       "", ""}
        << false << QStringList() << QStringList{"kitres://{fix}/Debug_fast", "kitres://{fix}/Fast_x"};
    // Dropping the flag gives a warning but does not by itself rewrite the file, hence false for
    // "written".
    QTest::newRow("final deploy with deploy project")
        << "final-deploy" << 0
        << QStringList{"",
                       "kitres://{fix}/Debug(final-deploy.x2p) has been marked as a final deploy AND using deferred "
                       "project.  It must be one or the other, but never both. The final deploy flag has been turned off.",
                       ""}
        << false << QStringList() << QStringList{"kitres://{fix}/Debug"};
    // One warning text collects three findings in order: the doubled property, the unexpected item
    // and the skipped Release.
    QTest::newRow("duplicates, only configuration elements")
        << "duplicate" << 0
        << QStringList{"",
                       "Property '<b>Fixture/Debug()/OPT</b>' has duplicates in '<b>%ROOT%/proj/duplicate.x2p</b>'<br/>"
                       "Resource list contains unexpected items kitres://{fix}/Debug(duplicate.x2p)<br/>" + cSkipped,
                       ""}
        << true << QStringList{"<property name=\"DEFINES\">Y</property>"} << QStringList{"kitres://{fix}/Debug"};
}

void TestProjectFileFormat::migration()
{
    QFETCH(QString, name);
    QFETCH(int, answer);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    QFETCH(QStringList, saved);
    QFETCH(QStringList, keys);
    const QString cPath = m_cEnvironment.copy(g_cData + "/migration/" + name + ".x2p");
    const QByteArray cInput = readFile(cPath);
    TestSupport::DialogAnswerer cDialogs;
    if (answer)
        cDialogs.run(chooseFirstKit(answer == 1));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(cDialogs.wait());
    for (int nLevel = 0; nLevel < 3; ++nLevel)
        QCOMPARE(pModel->message(nLevel), QString(messages[nLevel]).replace("%ROOT%", m_cEnvironment.root()));
    QCOMPARE(pModel->configurations().keys(), keys);
    // Migration must not look like a user's edit: whether or not the load rewrote the file, the
    // model comes out unmodified.
    QVERIFY(!pModel->isModified());
    // No save() is called in this test, so any difference from the earlier bytes was written by
    // load().
    QCOMPARE(readFile(cPath) != cInput, written);
    const QString cSaved = QString::fromUtf8(readFile(cPath));
    for (const QString& cText : saved)
        QVERIFY2(cSaved.contains(cText), qPrintable(cSaved));
}

void TestProjectFileFormat::unsettledGroup()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/migration/unsettled.x2p");
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run(chooseFirstKit(false));
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(cDialogs.wait());
    QCOMPARE(pModel->message(0) + pModel->message(1) + pModel->message(2), QString());
    // The kit was chosen without ticking the save box. Debug is expected to keep its group with
    // the @@@ prefix, and the same text goes into the saved file; Release has an empty string
    // here.
    QCOMPARE(pModel->configurations().find("kitres://{fix}/Debug")->unsettledGroup,
             std::string("@@@kitres://{family}"));
    QCOMPARE(pModel->configurations().find("kitres://{fix}/Release")->unsettledGroup, std::string());
    QString cError;
    QVERIFY(pModel->save(&cError, cPath));
    // Only the unsettled configuration goes without kit references.
    const QString cSaved = QString::fromUtf8(readFile(cPath));
    // Cuts one configuration out of the saved text, from its opening tag up to its closing tag, so
    // that a check on Debug cannot be met by text from Release. A name that is not found gives an
    // empty string.
    const auto element = [&cSaved](const char* in_pName) {
        const int nStart = cSaved.indexOf(QStringLiteral("<configuration name=\"%1\"").arg(in_pName));
        return nStart < 0 ? QString() : cSaved.mid(nStart, cSaved.indexOf("</configuration>", nStart) - nStart);
    };
    const QString cDebug = element("Debug");
    const QString cRelease = element("Release");
    // This positive check comes first because the two negative ones below would also pass on an
    // empty string.
    QVERIFY2(cDebug.contains("<devkitGroup>@@@kitres://{family}</devkitGroup>"), qPrintable(cSaved));
    QVERIFY(!cDebug.contains("<devkitPath>"));
    QVERIFY(!cDebug.contains("name=\"Debug\" kit="));
    QVERIFY(cRelease.contains("kit=\"kitres://{fix}\""));
    QVERIFY(cRelease.contains("<devkitPath>../Fixture</devkitPath>"));
    QVERIFY(cSaved.contains("defaultKit=\"kitres://{fix}\""));
}

void TestProjectFileFormat::propertyFiles()
{
    // Both property files must lie beside the project before load(), which merges them while it
    // reads props.x2p.
    m_cEnvironment.copy(g_cData + "/props.props");
    m_cEnvironment.copy(g_cData + "/extra.override");
    const QString cPath = m_cEnvironment.copy(g_cData + "/props.x2p");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    const QString cFolder = m_cEnvironment.projectFolder();
    // The companion file is found and listed.
    QVERIFY(pModel->files().contains(cFolder + "/props.props"));
    QCOMPARE(pModel->watchedFiles(), QStringList({cFolder + "/extra.override", cFolder + "/props.props"}));

    // These references point into the model's table. Once copyConfiguration and
    // unmergePropertyFile have changed it, the checks look the records up again instead of using
    // them.
    const ProjectFile::Configuration& cDebug = *pModel->configurations().find("kitres://{fix}/Debug");
    const ProjectFile::Configuration& cRelease = *pModel->configurations().find("kitres://{fix}/Release");
    const ProjectFile::Property cLevel = cDebug.properties.value("LEVEL");
    QCOMPARE(cLevel.value, std::string("user"));
    QCOMPARE(cLevel.alias, std::string("DEFINES"));
    QCOMPARE(cLevel.options, std::vector<std::string>({"4", ""}));
    // 4 is the state of a property supplied by a merged file; after the file is detached below,
    // the state is 2. kitProperty holds the name of the supplying file.
    QCOMPARE(int(cLevel.state), 4);
    QCOMPARE(cLevel.permission, 2);
    QCOMPARE(cLevel.kitProperty, std::string("props.props"));
    // The same property ends differently in Release: it has the value 2 and the backup alias KEEP,
    // which gives the warning below. In Debug the alias OLD was updated to DEFINES, which is
    // reported one level lower.
    QCOMPARE(cRelease.properties.value("LEVEL").value, std::string("2"));
    QCOMPARE(cRelease.properties.value("LEVEL").alias, std::string("KEEP"));
    QCOMPARE(cRelease.properties.value("MODE").value, std::string("fast"));
    QCOMPARE(cRelease.properties.value("MODE").options, std::vector<std::string>({"fast", "slow"}));
    // The override file forces its default as a read-only value.
    QCOMPARE(cDebug.properties.value("OPT").value, std::string("-Os"));
    // 1 is the read-only permission, whereas LEVEL from the props file has 2.
    QCOMPARE(cDebug.properties.value("OPT").permission, 1);
    QCOMPARE(cRelease.properties.value("OPT").value, std::string("-Os"));
    QCOMPARE(pModel->message(1), QStringLiteral("props.x2p: Using project's <u>backup alias</u> "
                                                "'<b>Fixture/Release/LEVEL</b>' = 'KEEP'."));
    QCOMPARE(pModel->message(2), QStringLiteral("The alias kitres://{fix}/Debug/LEVEL/<b>OLD</b> has an updated to "
                                                "'LEVEL/<b>DEFINES</b>'."));
    QVERIFY(pModel->propertyDefinitions().contains("MODE"));

    // A refresh of a configuration's kit metadata keeps what the property files supply.
    QVERIFY(pModel->copyConfiguration("kitres://{fix}/Release", "kitres://{fix}/Release", true, false));
    // The copy had the same key as source and destination, so Release was refreshed in place. The
    // record is fetched anew to see the result.
    const ProjectFile::Property cMode = pModel->configurations().find("kitres://{fix}/Release")->properties.value("MODE");
    QCOMPARE(cMode.value, std::string("fast"));
    QCOMPARE(cMode.description, std::string("Mode"));
    QCOMPARE(cMode.options, std::vector<std::string>({"fast", "slow"}));
    QCOMPARE(int(cMode.state), 4);
    // Refreshing Release must leave Debug alone, including the value forced by the override file.
    QCOMPARE(pModel->configurations().find("kitres://{fix}/Debug")->properties.value("OPT").permission, 1);

    // Detached: the values stay as plain properties.
    pModel->unmergePropertyFile(cFolder + "/props.props");
    // Only the value "fast" stays. The options, the default value and the file's name are gone,
    // and the state has dropped from 4 to 2.
    const ProjectFile::Property cPlain = pModel->configurations().find("kitres://{fix}/Release")->properties.value("MODE");
    QCOMPARE(cPlain.value, std::string("fast"));
    QCOMPARE(int(cPlain.state), 2);
    QVERIFY(cPlain.options.empty());
    QCOMPARE(cPlain.defaultValue, std::string());
    QCOMPARE(cPlain.kitProperty, std::string());
}

void TestProjectFileFormat::propertyFileChanges_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("permission");
    QTest::addColumn<bool>("merged");
    // With empty texts to replace, the file stays as it was, so this row merges an unchanged file
    // a second time.
    QTest::newRow("unchanged props keep the user's value")
        << "props.props" << QByteArray() << QByteArray() << "LEVEL" << "user" << 4 << 2 << true;
    // The user has set LEVEL, so a new default in the file must not replace "user". MODE in the
    // next row was never changed and therefore follows its default from fast to slow.
    QTest::newRow("new default of a props file")
        << "props.props" << QByteArray("<default>4</default>") << QByteArray("<default>8</default>") << "LEVEL"
        << "user" << 4 << 2 << true;
    QTest::newRow("new default of a props file, value never changed")
        << "props.props" << QByteArray("<default>fast</default>") << QByteArray("<default>slow</default>") << "MODE"
        << "slow" << 4 << 2 << true;
    // An override file forces its value, so the change from -Os to -O3 takes effect at once and
    // the permission stays 1.
    QTest::newRow("new default of an override file")
        << "extra.override" << QByteArray("-Os") << QByteArray("-O3") << "OPT" << "-O3" << 4 << 1 << true;
    // Renaming the property in the file drops LEVEL from it. The merge still succeeds, and LEVEL
    // stays with the user's value as a plain property of state 2.
    QTest::newRow("property dropped from the file")
        << "props.props" << QByteArray("name=\"LEVEL\"") << QByteArray("name=\"OTHER\"") << "LEVEL" << "user" << 2
        << 2 << true;
    // Without its closing bracket the first tag is no longer valid XML. The merge has to fail, and
    // LEVEL falls back to a plain property with its value kept.
    QTest::newRow("file no longer readable")
        << "props.props" << QByteArray("<project>") << QByteArray("<project") << "LEVEL" << "user" << 2 << 2
        << false;
}

void TestProjectFileFormat::propertyFileChanges()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, property);
    QFETCH(QString, value);
    QFETCH(int, state);
    QFETCH(int, permission);
    QFETCH(bool, merged);
    m_cEnvironment.copy(g_cData + "/props.props");
    m_cEnvironment.copy(g_cData + "/extra.override");
    Model* pModel = m_cEnvironment.model(m_cEnvironment.copy(g_cData + "/props.x2p"));
    QVERIFY(pModel->load());
    const QString cFile = m_cEnvironment.projectFolder() + '/' + file;
    // The file is changed only after load() has merged it, so the next call has to read it again
    // and update records that are already there.
    QVERIFY(writeFile(cFile, readFile(cFile).replace(from, to)));
    QCOMPARE(pModel->mergePropertyFile(cFile), merged);
    const ProjectFile::Property cRecord =
        pModel->configurations().find("kitres://{fix}/Debug")->properties.value(property);
    QCOMPARE(QString::fromStdString(cRecord.value), value);
    QCOMPARE(int(cRecord.state), state);
    QCOMPARE(cRecord.permission, permission);
    // An error message is expected exactly when the merge fails.
    QCOMPARE(pModel->message(0).isEmpty(), merged);
}

void TestProjectFileFormat::sdkProject()
{
    const QString cDemo = QString(TestSupport::shippedKit(ZELK_DEMO_KIT));
    // The demo kit's folder was handed to the environment in initTestCase, so the kit must be
    // known by its path here.
    const Configurations::Kit* pDemo = Configurations::instance()->findKitByPath(cDemo.toStdString());
    QVERIFY(pDemo);
    const std::string cIdentity = pDemo->info.uri;
    // Called without a model. The text is expected to name the given kit in both configurations
    // and to leave out kit folder, revision and default kit.
    const std::string cText = ProjectFile::sdkProjectText(cDemo + "/demo/demo.x2p", "kitres://{chosen}");
    QVERIFY(!cText.empty());
    const QString cNormalised = QString::fromStdString(cText);
    // The space after the element name keeps the enclosing configurations element out of the
    // count.
    QCOMPARE(cNormalised.count("<configuration "), 2);
    QCOMPARE(cNormalised.count("kit=\"kitres://{chosen}\""), 2);
    QVERIFY(!cNormalised.contains("devkitPath"));
    QVERIFY(!cNormalised.contains("devkitRevision"));
    QVERIFY(!cNormalised.contains("defaultKit"));
    QVERIFY(!cNormalised.contains("<project name=\"Demo\" path="));
    // A project that does not exist gives an empty text.
    QVERIFY(ProjectFile::sdkProjectText(cDemo + "/demo/none.x2p", cIdentity).empty());

    // Opened through the alias: every configuration belongs to the kit holding the project, and the companion
    // property file beside it is merged.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setAlias("sdk", cDemo);
    Model* pModel = m_cEnvironment.model("sdk://demo/demo.x2p");
    QVERIFY(pModel->load());
    QVERIFY(pModel->isSdkProject());
    QCOMPARE(pModel->filePath().toString(), cDemo + "/demo/demo.x2p");
    const QString cKey = QString::fromStdString(cIdentity) + "/Debug";
    QCOMPARE(pModel->configurations().keys(), QStringList({cKey, QString::fromStdString(cIdentity) + "/Release"}));
    const ProjectFile::Property cLevels = pModel->configurations().find(cKey)->properties.value("LEVELS");
    QCOMPARE(cLevels.value, std::string("4"));
    QCOMPARE(int(cLevels.state), 4);
    QVERIFY(pModel->files().contains(cDemo + "/demo/demo.props"));
    QCOMPARE(pModel->message(0), QString());
    // The alias sits in the shared WorkspaceManager instance, which outlives this test. Without
    // this line it would still be set for the tests that follow.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setAlias("sdk", QString());

    // A missing project inside a kit loads as an empty model.
    Model* pMissing = m_cEnvironment.model("sdk://demo/none.x2p");
    // Unlike the first model, this one was made while the alias was unset; the alias only has to
    // be there when load() runs.
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setAlias("sdk", cDemo);
    QVERIFY(pMissing->load());
    QVERIFY(pMissing->configurations().isEmpty());
    Morvanth::Vrn::Projects::WorkspaceManager::instance()->setAlias("sdk", QString());
}

void TestProjectFileFormat::spareKitFolder_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<QString>("folder");
    QTest::newRow("declined") << false << "spare";
    QTest::newRow("registered") << true << "spare";
    // The name holds a tag and a literal "&amp;". If the question took it for markup, the user
    // would read a different folder from the one on disk.
    QTest::newRow("declined, markup in the folder's name") << false << "<b>s&amp;p";
}

void TestProjectFileFormat::spareKitFolder()
{
    QFETCH(bool, registered);
    QFETCH(QString, folder);
    const QString cFolder = m_cEnvironment.kitFolder(folder);
    QVERIFY(ProjectFileFixture::writeKit(cFolder, "{Spare}", "Spare", "{SpareGroup}"));
    const QString cPath = m_cEnvironment.copy(g_cData + "/migration/spare-kit.x2p");
    const QByteArray cText = ProjectFileFixture::readFile(cPath);
    // The name goes into XML and is escaped for it: "<b>s&amp;p" becomes "&lt;b&gt;s&amp;amp;p".
    // For "spare" the replacement changes nothing.
    QVERIFY(ProjectFileFixture::writeFile(cPath, QByteArray(cText).replace("../spare", "../" + folder.toHtmlEscaped().toUtf8())));
    TestSupport::DialogAnswerer cDialogs;
    // The row picks the button: Yes is to register the kit, No to leave it uninstalled.
    cDialogs.button(registered ? QMessageBox::Yes : QMessageBox::No).withText("which is not installed. Register it?");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(cDialogs.wait());
    // One question for the folder both configurations name, naming the project.
    QCOMPARE(cDialogs.seen().size(), 1);
    const QString cAsked = cDialogs.seen().value(0).text;
    // The question may be rich or plain text. Rich text is first turned into what the user reads,
    // so the folder has to appear exactly as on disk in both forms.
    QCOMPARE(Qt::mightBeRichText(cAsked) ? QTextDocumentFragment::fromHtml(cAsked).toPlainText() : cAsked,
             QStringLiteral("The project spare-kit.x2p names the kit folder '%1', which is not installed. Register it?")
                 .arg(cFolder));
    // The kit was written with the id {Spare} but is looked up in lower case, the form the
    // record's key has too.
    Configurations::Kit* pSpare = Configurations::instance()->findKit("kitres://{spare}");
    QCOMPARE(pSpare != nullptr, registered);
    // The record keeps the spare kit's key even when registering is declined; only kitValid
    // differs.
    const ProjectFile::Configuration* pRecord = pModel->configurations().find("kitres://{spare}/Debug");
    QVERIFY(pRecord);
    QCOMPARE(pRecord->kitValid, registered);
    // A registered kit stays in the shared Configurations instance, so it is removed to keep later
    // tests from finding it installed.
    if (pSpare)
        QVERIFY(Configurations::instance()->removeKit(pSpare));
}

void TestProjectFileFormat::cancelledKitChoice()
{
    const QString cPath = m_cEnvironment.copy(g_cData + "/migration/cancelled.x2p");
    TestSupport::DialogAnswerer cDialogs;
    // Answers like Cancel; the text ties the answer to a dialog that names this project.
    cDialogs.reject().withText("cancelled.x2p");
    Model* pModel = m_cEnvironment.model(cPath);
    QVERIFY(pModel->load());
    QVERIFY(cDialogs.wait());
    // Only Debug reaches the model. The kit {gone} and the configuration Late, looked for in the
    // saved file below, are not in its table.
    QCOMPARE(pModel->configurations().keys(), QStringList({"kitres://{fix}/Debug"}));
    // Saving keeps every configuration of the file, those read and those left unread.
    QString cError;
    // Writing only what is in the table would drop the unread configurations, so save() has to
    // carry them over from the file.
    QVERIFY(pModel->save(&cError, cPath));
    const QString cSaved = QString::fromUtf8(readFile(cPath));
    QVERIFY2(cSaved.contains("name=\"Debug\"") && cSaved.contains("kit=\"kitres://{gone}\"") &&
                 cSaved.contains("name=\"Late\""),
             qPrintable(cSaved));
}

HOST_GUI_TEST_MAIN(TestProjectFileFormat)
#include "tst_projectfileformat.moc"
