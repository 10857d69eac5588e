/*
 * Writes small XML alias files into temporary folders, loads them with AliasTable and compares
 * paths, pairs, error texts and written-back XML with expected values. The fixture is written and
 * loaded once by initTestCase; the tests on it then share that one table and its error text and do
 * not change its aliases. Tests that need other definitions build a table of their own, so they
 * can run in any order. The functions ending in _data supply the rows, and the function of the
 * same name without that ending runs once per row.
 */
#include "vrn/projects/AliasTable.h"

#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

#include <tinyxml2.h>

using Morvanth::Vrn::Projects::AliasTable;

namespace {

// The workspace "ws/app.x2p" of the fixture: aliases through aliases defined later, an include chain that
// comes back to its start, the same file included twice, an include written as an alias, an unknown alias
// and a second alias block after other elements. Its marker moves the workspace root one folder up and
// defines an alias through "wsroot".
const char s_cApp[] = R"(<project>
  <aliases>
    <alias name="deep">lib://inc</alias>
    <alias name="lib">  ../shared/lib
    </alias>
    <include src="chain1.xml"/>
    <include src="chain1.xml"/>
    <alias name="ghost">nowhere://x</alias>
    <alias name="tools" src="tools.xml">ignored</alias>
    <other>skipped</other>
  </aliases>
  <files/>
  <aliases><alias name="second">/opt/second</alias></aliases>
</project>
)";
// The include stands before "c1", so the way back into this file is met before "c1" is read;
// loadsFixture checks that "c1" is defined all the same.
const char s_cChain1[] = R"(<root><aliases><include src="chain2.xml"/><alias name="c1">/opt/c1</alias></aliases></root>)";
const char s_cChain2[] = R"(<root><aliases><include src="chain1.xml"/><alias name="c2">wsroot://c2</alias></aliases></root>)";
// Reached through the src attribute of the alias "tools" in the main file. Its content replaces
// the text "ignored" there, and the backslashes come out as slashes: C:/tools/bin.
const char s_cTools[] = R"(<root><aliases><alias name="tools">C:\tools\bin</alias></aliases></root>)";
// The alias without a name yields no message here, unlike one in the main file or an include:
// loadsFixture compares the whole error text. The nested block is read too, which the alias "mk"
// shows.
const char s_cMarker[] =
    R"(<aliases><alias>nameless</alias><alias name="wsroot">..</alias><aliases><alias name="mk">wsroot://marked</alias></aliases></aliases>)";

// Keeps the order in which the table hands out its pairs, so that one compare checks order and
// content together, as in "b=/b1 a=/a1".
QString pairTexts(AliasTable& in_cTable)
{
    AliasTable::Pairs cPairs;
    in_cTable.pairs(cPairs);
    QStringList cTexts;
    for (const auto& cPair : cPairs)
        cTexts.append(QString::fromStdString(cPair.first + "=" + cPair.second));
    return cTexts.join(QLatin1Char(' '));
}

} // namespace

// Qt Test runs the private slots of one object, so the members below live from initTestCase to the
// last test.
class TestAliasTable : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void loadsFixture();
    void resolvePath_data();
    void resolvePath();
    void aliasPath_data();
    void aliasPath();
    void aliasPathWithoutFile_data();
    void aliasPathWithoutFile();
    void badDefinitions_data();
    void badDefinitions();
    void marker_data();
    void marker();
    void redefinitionOrder();
    void mergedProjectTable_data();
    void mergedProjectTable();
    void writesOwnBlocksBack();

private:
    // Gives an absolute path below the temporary folder: "ws/a.c" becomes that folder's path plus
    // "/ws/a.c". The argument must be relative, as QTemporaryDir::filePath does not accept
    // absolute paths.
    QString path(const QString& in_cRelative) const { return m_cDir.filePath(in_cRelative); }
    void write(const QString& in_cRelative, const QByteArray& in_cText) const;

    // Removes the folder and the fixture files when the test object is destroyed.
    QTemporaryDir m_cDir;
    // Filled once in initTestCase. A test that redefines an alias here would change what the tests
    // after it see, so redefinitions belong in a local table.
    AliasTable m_cTable;
    QString m_cErrors;
    // The result of load is kept rather than verified in initTestCase, because a failure there
    // makes Qt Test skip all test functions; this way loadsFixture reports it.
    bool m_bLoaded = false;
};

void TestAliasTable::write(const QString& in_cRelative, const QByteArray& in_cText) const
{
    // The parent folder has to exist before the file can be written; mkpath also succeeds when it
    // is already there.
    QDir().mkpath(QFileInfo(path(in_cRelative)).absolutePath());
    TestSupport::writeBytes(path(in_cRelative), in_cText);
}

void TestAliasTable::initTestCase()
{
    QVERIFY(m_cDir.isValid());
    write(QStringLiteral("ws/app.x2p"), s_cApp);
    write(QStringLiteral("ws/chain1.xml"), s_cChain1);
    write(QStringLiteral("ws/chain2.xml"), s_cChain2);
    write(QStringLiteral("ws/tools.xml"), s_cTools);
    // The marker shares the base name "app" and the folder of the main file. Like the includes, it
    // must be on disk before load runs.
    write(QStringLiteral("ws/app.wsroot"), s_cMarker);
    m_bLoaded = m_cTable.load(path(QStringLiteral("ws/app.x2p")), m_cErrors);
}

void TestAliasTable::loadsFixture()
{
    QVERIFY(m_bLoaded);
    // Messages start with the base name of the loaded file, even when the problem lies in an
    // include. The tag is escaped because the text is markup.
    const QString cRecursive = QStringLiteral("app: <b>&lt;include&gt;</b> is recursive.  Already processing '%1'.<br/>")
                                   .arg(path(QStringLiteral("ws/chain1.xml")));
    // Two messages, one for each include of chain1.xml in the main file: each pass goes chain1,
    // chain2 and back to chain1, where it stops. Including a file a second time after the first
    // pass has ended is no recursion.
    QCOMPARE(m_cErrors, cRecursive + cRecursive);
    QString cRoot;
    QVERIFY(m_cTable.findWorkspaceRoot(cRoot));
    // The marker's ".." counts from the folder "ws", which leads to the temporary folder itself.
    QCOMPARE(cRoot, m_cDir.path());
    QCOMPARE(m_cTable.lookup(QStringLiteral("tools")), QStringLiteral("C:/tools/bin"));
    QCOMPARE(m_cTable.lookup(QStringLiteral("second")), QStringLiteral("/opt/second"));
    QCOMPARE(m_cTable.lookup(QStringLiteral("c1")), QStringLiteral("/opt/c1"));
    // An unknown name gives an empty text and not an error. "nameless" is the text of the marker's
    // unnamed alias and must not have become a name.
    QVERIFY(m_cTable.lookup(QStringLiteral("x")).isEmpty());
    QVERIFY(m_cTable.lookup(QStringLiteral("nameless")).isEmpty());

    QString cUnresolved;
    // Loading accepts an alias whose location leads nowhere; only this separate check reports it.
    // "deep" is not listed, although "lib" is defined after it.
    QVERIFY(!m_cTable.checkLocations(cUnresolved));
    QCOMPARE(cUnresolved,
             QStringLiteral("app: The path <b>'nowhere://x'</b> in alias <b>'ghost'</b> cannot be resolved to a "
                            "location.<br/>"));
}

// "expected" is relative to the temporary folder, unless it starts with "=": the rest is then
// compared as it stands, so "=/abs/p" means "/abs/p".
void TestAliasTable::resolvePath_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");
    QTest::newRow("root") << "root://a/b.c" << "ws/a/b.c";
    QTest::newRow("relative") << "sub/f.c" << "ws/sub/f.c";
    QTest::newRow("relative with a dot segment") << "sub/./f.c" << "ws/sub/f.c";
    QTest::newRow("relative with a doubled separator") << "sub//f.c" << "ws/sub/f.c";
    QTest::newRow("relative going up inside") << "sub/../f.c" << "ws/f.c";
    QTest::newRow("relative ending in a separator") << "sub/" << "ws/sub";
    QTest::newRow("relative ending in a dot") << "sub/." << "ws/sub";
    QTest::newRow("relative starting with a dot") << "./f.c" << "ws/f.c";
    QTest::newRow("dot alone") << "." << "ws";
    QTest::newRow("names starting with dots kept") << "sub/.hidden/..x/f..c" << "ws/sub/.hidden/..x/f..c";
    QTest::newRow("alias") << "lib://x.h" << "shared/lib/x.h";
    QTest::newRow("alias through an alias defined later") << "deep://y.h" << "shared/lib/inc/y.h";
    QTest::newRow("workspace root") << "wsroot://ws/a.c" << "ws/a.c";
    QTest::newRow("marker alias through wsroot") << "mk://z" << "marked/z";
    QTest::newRow("included alias through wsroot") << "c2://q" << "c2/q";
    QTest::newRow("dots and backslashes") << "..\\shared\\lib\\x.h" << "shared/lib/x.h";
    // The part after the alias may leave the alias folder: shared/lib/../lib/./x.h is reduced to
    // shared/lib/x.h.
    QTest::newRow("dots after an alias") << "lib://../lib/./x.h" << "shared/lib/x.h";
    QTest::newRow("alias alone") << "lib://" << "shared/lib";
    // The alias stays in place when it cannot be resolved, but the separators are still converted.
    QTest::newRow("unknown alias") << "nowhere://x\\y" << "=nowhere://x/y";
    QTest::newRow("drive letter") << "C:\\dir\\f.c" << "=C:/dir/f.c";
    QTest::newRow("absolute") << "/abs/p" << "=/abs/p";
    QTest::newRow("alias of a drive") << "tools://x.exe" << "=C:/tools/bin/x.exe";
}

void TestAliasTable::resolvePath()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    const QString cWanted = expected.startsWith('=') ? expected.mid(1) : path(expected);
    QCOMPARE(m_cTable.resolvePath(stored), cWanted);
}

// "file" takes the same "=" mark for literal text; other values lie below the temporary folder.
// "expected" is compared as it stands.
void TestAliasTable::aliasPath_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("relativeOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below the table's folder") << "ws/src/main.c" << false << "src/main.c";
    // The folder itself is written as a dot, so the stored form is not empty.
    QTest::newRow("the table's folder") << "ws" << false << ".";
    // The file lies below "deep", "lib" and "wsroot" alike; "deep" has the longest location,
    // shared/lib/inc.
    QTest::newRow("longest location wins") << "shared/lib/inc/y.h" << false << "deep://y.h";
    QTest::newRow("alias") << "shared/lib/x.h" << false << "lib://x.h";
    QTest::newRow("location itself") << "shared/lib" << false << "lib://";
    // "shared/library" starts with the text "shared/lib", but a location matches only at a folder
    // boundary, so "lib" is passed over and "wsroot" is left.
    QTest::newRow("text prefix is no folder") << "shared/library/x.c" << false << "wsroot://shared/library/x.c";
    QTest::newRow("marker alias") << "marked/z" << false << "mk://z";
    QTest::newRow("workspace root last") << "other/q" << false << "wsroot://other/q";
    // With relativeOnly no alias is used for a file, even where "lib" fits; the path climbs out of
    // "ws" instead.
    QTest::newRow("relative only") << "shared/lib/x.h" << true << "../shared/lib/x.h";
    QTest::newRow("alias form unchanged") << "=lib://x" << false << "lib://x";
    QTest::newRow("alias form unchanged, relative only") << "=lib://x" << true << "lib://x";
}

// The stored form, which resolves back to the same file.
void TestAliasTable::aliasPath()
{
    QFETCH(QString, file);
    QFETCH(bool, relativeOnly);
    QFETCH(QString, expected);
    const QString cFile = file.startsWith('=') ? file.mid(1) : path(file);
    const QString cStored = m_cTable.aliasPath(cFile, relativeOnly);
    QCOMPARE(cStored, expected);
    if (!file.startsWith('='))
        QCOMPARE(m_cTable.resolvePath(cStored), cFile);
}

void TestAliasTable::aliasPathWithoutFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("relativeOnly");
    QTest::addColumn<QString>("expected");
    QTest::newRow("below the alias") << "/kits/one/demo/x.x2p" << false << "sdk://demo/x.x2p";
    QTest::newRow("outside the alias") << "/work/other/x.x2p" << false << "/work/other/x.x2p";
    QTest::newRow("outside, relative only") << "/work/other/x.x2p" << true << "/work/other/x.x2p";
}

// A table of no file (aliases set by hand) has no folder to be relative to: a path outside its aliases stays
// absolute, whatever the working folder.
void TestAliasTable::aliasPathWithoutFile()
{
    QFETCH(QString, file);
    QFETCH(bool, relativeOnly);
    QFETCH(QString, expected);
    AliasTable cTable;
    cTable.setAlias("sdk", "/kits/one");
    QCOMPARE(cTable.aliasPath(file, relativeOnly), expected);
}

// "result" is false when an alias lacks its name or content or the main file has no element; a
// failing include alone only adds a message. "%1" stands for the temporary folder, whose path is
// not known until the row runs.
void TestAliasTable::badDefinitions_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QString>("errors");
    const QString cCorrupt = QStringLiteral("  Your alias table is corrupt.<br/>");
    // The parser turns the entities into <img src=x>, so the message has to escape the text again
    // to show it rather than have it read as markup.
    QTest::newRow("no name, marked-up text escaped")
        << QByteArray("<p><aliases><alias>&lt;img src=x&gt;</alias></aliases></p>") << false
        << "bad: <b>&lt;img src=x&gt;</b> is a bad alias as no name defined." + cCorrupt;
    // Blank text counts as no content, just like an empty element. Both aliases are reported, so
    // reading goes on after the first bad one.
    QTest::newRow("no content") << QByteArray("<p><aliases><alias name=\"a\"> \n </alias><alias name=\"b\"/></aliases></p>")
                                << false
                                << "bad: <b>a</b> is a bad alias as no content defined." + cCorrupt +
                                       "bad: <b>b</b> is a bad alias as no content defined." + cCorrupt;
    QTest::newRow("include without src")
        << QByteArray("<p><aliases><include/><alias name=\"a\">/a</alias></aliases></p>") << true
        << "bad: <b>&lt;include&gt;</b> is missing a <b>'src'</b> attribute within the alias table.<br/>";
    QTest::newRow("include of bad XML") << QByteArray("<p><aliases><include src=\"broken.xml\"/></aliases></p>")
                                        << true << "bad: '%1/broken.xml' contains bad XML.<br/>";
    QTest::newRow("include without root")
        << QByteArray("<p><aliases><include src=\"noroot.xml\"/></aliases></p>") << true
        << "bad: <b>&lt;root&gt;</b> could not be found as top element in '%1/noroot.xml'.<br/>";
    // A bad alias counts as much in an include as in the main file: the result is false, and the
    // prefix is still "bad", not the include's name.
    QTest::newRow("bad alias in an include")
        << QByteArray("<p><aliases><include src=\"nameless.xml\"/></aliases></p>") << false
        << "bad: <b>x</b> is a bad alias as no name defined." + cCorrupt;
    // XML that parses but holds no element gets the same message as a file that cannot be opened,
    // without prefix or line break.
    QTest::newRow("no element") << QByteArray("<?xml version=\"1.0\"?><!-- nothing -->") << false
                                << "Unable to open file '%1/bad.x2p'";
}

void TestAliasTable::badDefinitions()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, result);
    QFETCH(QString, errors);
    QTemporaryDir cDir;
    TestSupport::writeBytes(cDir.filePath("bad.x2p"), xml);
    TestSupport::writeBytes(cDir.filePath("broken.xml"), "<root><aliases>");
    TestSupport::writeBytes(cDir.filePath("noroot.xml"), "<aliases/>");
    TestSupport::writeBytes(cDir.filePath("nameless.xml"), "<root><aliases><alias>x</alias></aliases></root>");
    AliasTable cTable;
    QString cErrors;
    QCOMPARE(cTable.load(cDir.filePath("bad.x2p"), cErrors), result);
    // QString::arg prints a warning when the text has no place marker, so it is called only where
    // one exists.
    QCOMPARE(cErrors, errors.contains("%1") ? errors.arg(cDir.path()) : errors);
}

// "root" is relative to the temporary folder: "w" is the folder of the loaded file and the empty
// text its parent. "fromMarker" tells whether the marker decided it.
void TestAliasTable::marker_data()
{
    QTest::addColumn<QByteArray>("marker");
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("fromMarker");
    // An empty marker text means that no marker file is written at all.
    QTest::newRow("none") << QByteArray() << "w" << false;
    QTest::newRow("empty wsroot") << QByteArray("<aliases><alias name=\"wsroot\"> </alias></aliases>") << "w" << false;
    QTest::newRow("parent") << QByteArray("<aliases><alias name=\"wsroot\">..\\</alias></aliases>") << "" << true;
    // From "w" the path goes up and back into "w". The root equals the fallback folder, so only
    // "fromMarker" tells the two cases apart.
    QTest::newRow("through root") << QByteArray("<aliases><alias name=\"wsroot\">root://../w</alias></aliases>") << "w"
                                  << true;
    // A location that cannot be resolved is dropped in favour of the file's own folder. This row
    // and the two below it leave the error text empty.
    QTest::newRow("unknown alias") << QByteArray("<aliases><alias name=\"wsroot\">nowhere://a</alias></aliases>")
                                   << "w" << false;
    QTest::newRow("other top element") << QByteArray("<root><alias name=\"wsroot\">..</alias></root>") << "w" << false;
    QTest::newRow("bad XML") << QByteArray("<aliases><alias name=\"wsroot\">..</alias>") << "w" << false;
}

void TestAliasTable::marker()
{
    QFETCH(QByteArray, marker);
    QFETCH(QString, root);
    QFETCH(bool, fromMarker);
    QTemporaryDir cDir;
    QVERIFY(QDir(cDir.path()).mkdir("w"));
    TestSupport::writeBytes(cDir.filePath("w/one.x2w"), "<workspace/>");
    if (!marker.isEmpty())
        TestSupport::writeBytes(cDir.filePath("w/one.wsroot"), marker);
    AliasTable cTable;
    QString cErrors;
    QVERIFY(cTable.load(cDir.filePath("w/one.x2w"), cErrors));
    QVERIFY(cErrors.isEmpty());
    QString cRoot;
    // The return value tells where the root came from, not whether there is one: cRoot is filled
    // in both cases when a file was loaded.
    QCOMPARE(cTable.findWorkspaceRoot(cRoot), fromMarker);
    QCOMPARE(cTable.hasWorkspaceRoot(), fromMarker);
    // For an empty "root" this gives the temporary folder; cleanPath removes any closing
    // separator, so the texts can be compared directly.
    QCOMPARE(cRoot, QDir::cleanPath(cDir.filePath(root)));
    // The alias "wsroot" exists even without a marker and then names the fallback folder.
    QCOMPARE(cTable.lookup("wsroot"), cRoot);
}

// Redefining keeps one entry per name: at its place for a location of the same length, else at the front
// of the group of the new length. A table without a file has no workspace root.
void TestAliasTable::redefinitionOrder()
{
    AliasTable cTable;
    QString cRoot;
    QVERIFY(!cTable.findWorkspaceRoot(cRoot));
    QVERIFY(cRoot.isEmpty());
    // Pairs come out with the shortest location first, and a new one goes ahead of others of its
    // length: "b" before "a" with 3 characters each, then "c" with 4.
    cTable.setAlias("a", "/a1");
    cTable.setAlias("b", "/b1");
    cTable.setAlias("c", "/c11");
    QCOMPARE(pairTexts(cTable), QString("b=/b1 a=/a1 c=/c11"));
    cTable.setAlias("a", "/a2");
    QCOMPARE(pairTexts(cTable), QString("b=/b1 a=/a2 c=/c11"));
    // The location grows from 3 to 4 characters, so "a" moves into the group of "/c11" and stands
    // before it.
    cTable.setAlias("a", "/a22");
    QCOMPARE(pairTexts(cTable), QString("b=/b1 a=/a22 c=/c11"));
    cTable.setAlias("c", "/c2");
    QCOMPARE(pairTexts(cTable), QString("c=/c2 b=/b1 a=/a22"));
    // With "e" still unknown, lookup returns the location as it was given.
    cTable.setAlias("d", "e://x");
    QCOMPARE(cTable.lookup("d"), QString("e://x"));
    // Defining "e" also settles "d", which becomes /e/x. With 4 characters it now stands at the
    // front of that group, before /a22.
    cTable.setAlias("e", "/e");
    QCOMPARE(cTable.lookup("d"), QString("/e/x"));
    QCOMPARE(pairTexts(cTable), QString("e=/e c=/c2 b=/b1 d=/e/x a=/a22"));
}

void TestAliasTable::mergedProjectTable_data()
{
    QTest::addColumn<QString>("workspace");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("stored");
    QTest::newRow("below the project") << "w/all.x2w" << "w/p/p.x2p" << "w/p/src/a.c" << "src/a.c";
    // The file is outside w/p but inside the workspace folder "w", so the workspace root is used
    // instead of a path with "..".
    QTest::newRow("beside the project, inside the workspace")
        << "w/all.x2w" << "w/p/p.x2p" << "w/other/b.c" << "wsroot://other/b.c";
    QTest::newRow("workspace folder below the project's") << "w/sub/all.x2w" << "w/p.x2p" << "w/sub/c.c"
                                                          << "root://c.c";
}

// A project table holds the workspace's entries too; whatever form it stores resolves to the same file.
void TestAliasTable::mergedProjectTable()
{
    QFETCH(QString, workspace);
    QFETCH(QString, project);
    QFETCH(QString, file);
    QFETCH(QString, stored);
    QTemporaryDir cDir;
    // Both files define "sdk" alike, so merging meets the same name twice; the load below must
    // accept this without a message.
    for (const QString& cFile : {workspace, project}) {
        QDir().mkpath(QFileInfo(cDir.filePath(cFile)).absolutePath());
        TestSupport::writeBytes(cDir.filePath(cFile), "<x><aliases><alias name=\"sdk\">/kits/one</alias></aliases></x>");
    }
    AliasTable cWorkspace;
    AliasTable cProject;
    QString cErrors;
    QVERIFY(cWorkspace.load(cDir.filePath(workspace), cErrors));
    QString cRoot;
    // The result is not needed: without a marker it is false, but cRoot still receives the
    // workspace's folder.
    cWorkspace.findWorkspaceRoot(cRoot);
    // The workspace's entries and root go in before the project file is loaded, so that load works
    // on a table that already holds them.
    cProject.merge(cWorkspace);
    cProject.setWorkspaceRoot(cRoot, false);
    QVERIFY(cProject.load(cDir.filePath(project), cErrors));
    QVERIFY(cErrors.isEmpty());

    const QString cFile = cDir.filePath(file);
    QCOMPARE(cProject.aliasPath(cFile, false), stored);
    QCOMPARE(cProject.resolvePath(stored), cFile);
    // "root://" goes through the longer of the two folders.
    const QString cWorkspaceFolder = QFileInfo(cDir.filePath(workspace)).absolutePath();
    const QString cProjectFolder = QFileInfo(cDir.filePath(project)).absolutePath();
    // In the first two rows the project folder w/p is longer than "w"; in the third the workspace
    // folder w/sub is.
    const QString cLonger = cWorkspaceFolder.size() > cProjectFolder.size() ? cWorkspaceFolder : cProjectFolder;
    QCOMPARE(cProject.resolvePath("root://x"), cLonger + "/x");
    QCOMPARE(cProject.resolvePath("sdk://x"), QString("/kits/one/x"));
}

// Only the file's own alias blocks are written, in their order, before the parent's children.
void TestAliasTable::writesOwnBlocksBack()
{
    tinyxml2::XMLDocument cTarget;
    tinyxml2::XMLElement* pParent = cTarget.NewElement("project");
    cTarget.InsertEndChild(pParent);
    // Inserted before the aliases are written, so the expected text shows that they are placed
    // ahead of existing children and not appended.
    pParent->InsertEndChild(cTarget.NewElement("files"));
    // The blocks come back as they were read: blanks around a location, the unused text "ignored"
    // and the unknown element <other> are kept, and nothing from the includes or the marker is
    // mixed in.
    m_cTable.writeAliases(cTarget, pParent);
    // Without a file the printer writes to memory. Compact mode adds no line breaks, so the one in
    // the expected text comes from the fixture.
    tinyxml2::XMLPrinter cPrinter(nullptr, true);
    cTarget.Print(&cPrinter);
    QCOMPARE(QString::fromUtf8(cPrinter.CStr()),
             QStringLiteral("<project><aliases><alias name=\"deep\">lib://inc</alias><alias name=\"lib\">  "
                            "../shared/lib\n    </alias><include src=\"chain1.xml\"/><include src=\"chain1.xml\"/>"
                            "<alias name=\"ghost\">nowhere://x</alias><alias name=\"tools\" src=\"tools.xml\">ignored"
                            "</alias><other>skipped</other></aliases><aliases><alias name=\"second\">/opt/second</alias>"
                            "</aliases><files/></project>"));
}

// No window is needed, so a core application is enough. The moc file is included below because the
// class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestAliasTable)
#include "tst_aliastable.moc"
