/*
 * Checks how a kit folder is loaded into one XML tree: which files are read, how extension files
 * are merged into it, which locks are collected and how the merged result is dumped to disk. Tests
 * write small description files into a temporary folder, load them through the local load helper
 * or loadKit, and look at the markers or the compact text of the tree. The dump tests go further
 * and follow file times, inodes and an extended attribute to see whether a load rewrote the dump.
 * They depend on real waiting time and on the process-wide MergeDumpMemo, whose entries are told
 * apart by dump path.
 */
#include "KitFixture.h"
#include "config/KitDescription.h"
#include "config/KitFileCache.h"
#include "config/KitFiles.h"
#include "config/MergeDumpMemo.h"
#include "config/RootsScope.h"
#include "config/WinDevkitManager.h"
#include "config/XMLdocument.h"

#include <QtTest>

#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>

using namespace Morvanth::Config;
using namespace KitFixture;

namespace {

// Takes ownership of the raw pointer that loadKit returns; the result is null when the load fails.
// The collected locks are dropped here, so a test that needs them calls loadKit directly.
std::unique_ptr<DevkitManager::XMLdocument> load(DevkitManager& in_cManager, const QString& in_cFolder)
{
    DevkitManager::LockList locks;
    return std::unique_ptr<DevkitManager::XMLdocument>(loadKit(in_cManager, locks, in_cFolder.toStdString()));
}

// Writes "folder/name.xml:marker[:extension path,...[:type of plugins]]" below the base folder; marker "!" writes a
// file that does not parse.
void writeEntry(const QString& in_cBase, const QString& in_cEntry)
{
    const QStringList parts = in_cEntry.split(QLatin1Char(':'));
    const std::string path = (in_cBase + QLatin1Char('/') + parts.at(0)).toStdString();
    if (parts.at(1) == QLatin1String("!")) {
        QVERIFY(Maker::writeFile(path, "<root><unclosed></root>"));
        return;
    }
    Maker::DescriptionFile description = file("", marker(parts.at(1).toStdString()));
    if (parts.size() > 2)
        for (const QString& extension : parts.at(2).split(QLatin1Char(',')))
            description.extensionPaths.push_back(extension.toStdString());
    if (parts.size() > 3)
        description.pluginsType = parts.at(3).toStdString();
    QVERIFY(Maker::writeFile(path, Maker::render(description)));
}

// A file that can't be opened reads as empty, which then fails the comparison with the expected
// text.
QByteArray readAll(const QString& in_cPath)
{
    QFile file(in_cPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Overwrites the first occurrence of a text with another one of the same length, in place.
bool replaceInPlace(const QString& in_cPath, const QByteArray& in_cOld, const QByteArray& in_cNew)
{
    QFile file(in_cPath);
    // Equal lengths keep the file size, and writing into the open file keeps its inode, so a load
    // can't notice the edit by either of them.
    if (in_cOld.size() != in_cNew.size() || !file.open(QIODevice::ReadWrite))
        return false;
    // readAll leaves the position at the end of the file, hence the seek before writing. Buffered
    // bytes reach the file when it is closed on return, so the caller can read it or set its time
    // straight away.
    const int at = file.readAll().indexOf(in_cOld);
    return at >= 0 && file.seek(at) && file.write(in_cNew) == in_cNew.size();
}

struct timespec modified(const QString& in_cPath, ino_t& out_nInode)
{
    // Zeroed first, so a failed stat yields inode 0 and time 0 instead of leftover memory.
    struct stat status{};
    ::stat(QFile::encodeName(in_cPath).constData(), &status);
    out_nInode = status.st_ino;
    return status.st_mtim;
}

bool setModified(const QString& in_cPath, const struct timespec& in_cTime)
{
    // The first entry is the access time, which UTIME_OMIT leaves alone; only the modification
    // time is set, to the nanosecond.
    const struct timespec times[2] = {{0, UTIME_OMIT}, in_cTime};
    return ::utimensat(AT_FDCWD, QFile::encodeName(in_cPath).constData(), times, 0) == 0;
}

// Tries a real attribute, because support depends on the file system below the temporary folder.
// The probe file is removed again so that it doesn't appear in the listing of the folder under
// test.
bool hasAttributes(const QString& in_cFolder)
{
    const QString probe = in_cFolder + "/probe";
    const QByteArray name = QFile::encodeName(probe);
    const bool ok = Maker::writeFile(probe.toStdString(), "x") && ::setxattr(name.constData(), "user.probe", "1", 1, 0) == 0;
    QFile::remove(probe);
    return ok;
}

} // namespace

// As usual in Qt Test, a _data slot fills the table for the test of the same name. Each test makes
// its own temporary folder, so dump paths, and with them the memo entries, don't collide between
// tests.
class KitDescriptionTest : public QObject
{
    Q_OBJECT

private slots:
    void mergeExtension_data();
    void mergeExtension();
    void extensionFileMergedIntoKit();
    void custom_data();
    void custom();
    void extensionFolders_data();
    void extensionFolders();
    void withoutSdkFirstFileIsTree();
    void firstDocumentWithoutRootFails();
    void emptyFolderGivesNothing();
    void mergeDumpWritten();
    void mergeDumpMemo();
    void mergeDumpStamp();
    void cachedFileAsLoaded_data();
    void cachedFileAsLoaded();
    void locksCollectedWhileLoading();
};

void KitDescriptionTest::mergeExtension_data()
{
    QTest::addColumn<QString>("destination");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("merged");

    const QString kit = "<root><commands><command name=\"build\"><run>a</run></command></commands></root>";
    // Both levels carry type="merge" and equal attributes, so only <path> is new. The type
    // attribute steers the merge and does not appear in the result.
    QTest::newRow("merge into equal element")
        << kit
        << "<root><commands type=\"merge\"><command type=\"merge\" name=\"build\"><path>x</path></command></commands></root>"
        << "<root><commands><command name=\"build\"><run>a</run><path>x</path></command></commands></root>";
    // Without a type the topmost element is added as a whole, even though an equal one exists;
    // nothing below it is compared.
    QTest::newRow("no type adds a second element")
        << kit << "<root><commands><command name=\"build\"><path>x</path></command></commands></root>"
        << "<root><commands><command name=\"build\"><run>a</run></command></commands>"
           "<commands><command name=\"build\"><path>x</path></command></commands></root>";
    QTest::newRow("other attribute value is added")
        << kit
        << "<root><commands type=\"merge\"><command type=\"merge\" name=\"clean\"><path>x</path></command></commands></root>"
        << "<root><commands><command name=\"build\"><run>a</run></command>"
           "<command name=\"clean\"><path>x</path></command></commands></root>";
    // The old element is removed and the new one appended, so <a> ends up behind <b/>. Code that
    // depends on the order of siblings sees this change.
    QTest::newRow("replace moves the element to the end")
        << "<root><a name=\"1\"><x/></a><b/></root>" << "<root><a type=\"replace\" name=\"1\"><y/></a></root>"
        << "<root><b/><a name=\"1\"><y/></a></root>";
    QTest::newRow("replace without match adds")
        << "<root><a name=\"1\"/></root>" << "<root><a type=\"replace\" name=\"2\"/></root>"
        << "<root><a name=\"1\"/><a name=\"2\"/></root>";
    QTest::newRow("move and overwrite merge, any case")
        << "<root><a><b/></a></root>" << "<root><a type=\"MOVE\"><c/></a><a type=\"Overwrite\"><d/></a></root>"
        << "<root><a><b/><c/><d/></a></root>";
    // The text is added as a further node behind the old one, so "old" and "new" print as
    // "oldnew". Despite its name, overwrite merges; replace is the type that discards the old
    // content.
    QTest::newRow("overwrite appends text after the old one")
        << "<root><v>old</v></root>" << "<root><v type=\"overwrite\">new</v></root>"
        << "<root><v>oldnew</v></root>";
    // Only the values are compared, so x="1" matches y="1". The target keeps its own attribute and
    // the source's y is lost.
    QTest::newRow("attribute names are not compared")
        << "<root><a x=\"1\"/></root>" << "<root><a type=\"merge\" y=\"1\"><c/></a></root>"
        << "<root><a x=\"1\"><c/></a></root>";
    // The type attribute is not counted: the source has one attribute to compare against two in
    // the target, so the elements don't match and the source is added.
    QTest::newRow("attribute count must match")
        << "<root><a x=\"1\" y=\"2\"/></root>" << "<root><a type=\"merge\" x=\"1\"><c/></a></root>"
        << "<root><a x=\"1\" y=\"2\"/><a x=\"1\"><c/></a></root>";
    QTest::newRow("type removed below an added element")
        << "<root/>" << "<root><p><q type=\"merge\" name=\"n\"/></p></root>" << "<root><p><q name=\"n\"/></p></root>";
    QTest::newRow("unknown type adds")
        << "<root><a/></root>" << "<root><a type=\"append\"/></root>" << "<root><a/><a/></root>";
    // <a> is handled first and moves to the end, then <b> is merged where it stands, which gives
    // the order b, a.
    QTest::newRow("types in mixed case")
        << "<root><a name=\"1\"><x/></a><b name=\"2\"><y/></b></root>"
        << "<root><a type=\"rEpLaCe\" name=\"1\"><z/></a><b type=\"MeRgE\" name=\"2\"><w/></b></root>"
        << "<root><b name=\"2\"><y/><w/></b><a name=\"1\"><z/></a></root>";
    // The type has to match in full, apart from case; "replacE " with its trailing blank counts as
    // unknown. Four added elements and the existing one make five.
    QTest::newRow("longer, shorter or empty type adds")
        << "<root><a/></root>" << "<root><a type=\"merged\"/><a type=\"merg\"/><a type=\"\"/><a type=\"replacE \"/></root>"
        << "<root><a/><a/><a/><a/><a/></root>";
    QTest::newRow("type after other attributes")
        << "<root><a x=\"1\" y=\"2\"><b/></a></root>" << "<root><a x=\"1\" y=\"2\" type=\"merge\"><c/></a></root>"
        << "<root><a x=\"1\" y=\"2\"><b/><c/></a></root>";
    QTest::newRow("type between other attributes")
        << "<root><a x=\"1\" y=\"2\"><b/></a></root>" << "<root><a x=\"1\" type=\"replace\" y=\"2\"><c/></a></root>"
        << "<root><a x=\"1\" y=\"2\"><c/></a></root>";
    // Inside <r>, replace drops the old <s> and appends the new one after <t/>. <u> finds no
    // partner and is added, losing its type on the way.
    QTest::newRow("merge and replace at depth")
        << "<root><p><q name=\"1\"><r><s>old</s><t/></r></q></p></root>"
        << "<root><p type=\"merge\"><q type=\"merge\" name=\"1\"><r type=\"merge\"><s type=\"replace\">new</s>"
           "<u type=\"merge\" k=\"v\"/></r></q></p></root>"
        << "<root><p><q name=\"1\"><r><t/><s>new</s><u k=\"v\"/></r></q></p></root>";
    QTest::newRow("comments and text are copied")
        << "<root/>" << "<root><!--c-->t<a/></root>" << "<root><!--c-->t<a/></root>";
}

void KitDescriptionTest::mergeExtension()
{
    QFETCH(QString, destination);
    QFETCH(QString, source);
    QFETCH(QString, merged);
    tinyxml2::XMLDocument target;
    tinyxml2::XMLDocument extension;
    QCOMPARE(target.Parse(destination.toUtf8().constData()), tinyxml2::XML_SUCCESS);
    QCOMPARE(extension.Parse(source.toUtf8().constData()), tinyxml2::XML_SUCCESS);
    // Qualified because the test slot has the same name. The source root comes before the target
    // root. The two trees belong to separate tinyxml2 documents, which own their nodes, so merged
    // nodes have to be copies.
    Morvanth::Config::mergeExtension(target, extension.RootElement(), target.RootElement());
    QCOMPARE(compact(target.RootElement()), merged);
}

void KitDescriptionTest::extensionFileMergedIntoKit()
{
    QTemporaryDir base;
    Maker::Kit kit = Maker::simpleKit(identity("{K}"));
    kit.folders[0].files[0].commands = {{"build", "", "a", "", {}, {}}};
    kit.folders[0].files[0].extensionPaths = {"./ext"};
    Maker::DescriptionFile extension = file("e.xml");
    extension.commandsType = "merge";
    // The command has a merge type of its own besides commandsType: without it, a second "build"
    // command would be added inside the merged <commands>.
    extension.commands = {{"build", "merge", "", "x", {}, {}}};
    kit.folders.push_back({"ext", {extension}});
    QVERIFY(Maker::writeKit(base.path().toStdString(), kit));

    WinDevkitManager manager;
    const auto tree = load(manager, base.path());
    QVERIFY(tree);
    QCOMPARE(compact(tree->root()->FirstChildElement("commands")),
             QString("<commands><command name=\"build\"><run>a</run><path>x</path></command></commands>"));
    // A second <commands> would mean that the extension had been added beside the kit's element
    // instead of merged into it.
    QVERIFY(!tree->root()->FirstChildElement("commands")->NextSiblingElement("commands"));
}

void KitDescriptionTest::custom_data()
{
    QTest::addColumn<QString>("custom");
    QTest::addColumn<QString>("lastChild");
    QTest::newRow("children of root") << "<root><info><name>X</name></info></root>"
                                      << "<custom><info><name>X</name></info></custom>";
    // A custom.xml without <root> doesn't fail the load; it leaves an empty <custom/> at the end
    // of the tree.
    QTest::newRow("no root") << "<other><a/></other>" << "<custom/>";
}

void KitDescriptionTest::custom()
{
    QFETCH(QString, custom);
    QFETCH(QString, lastChild);
    QTemporaryDir base;
    QVERIFY(Maker::writeKit(base.path().toStdString(), Maker::simpleKit(identity("{K}"))));
    QVERIFY(Maker::writeFile(base.filePath("custom.xml").toStdString(), custom.toStdString()));
    WinDevkitManager manager;
    const auto tree = load(manager, base.path());
    QVERIFY(tree);
    QCOMPARE(compact(tree->root()->LastChildElement()), lastChild);
}

void KitDescriptionTest::extensionFolders_data()
{
    QTest::addColumn<QStringList>("extensionPaths");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("expected");

    // The folder and its direct sub-folders are read, but not kit/ext/sub/deep, so e3 is missing.
    QTest::newRow("./ with its sub-folders, one level")
        << QStringList{"./ext"} << QStringList{"kit/ext/a.xml:e1", "kit/ext/sub/b.xml:e2", "kit/ext/sub/deep/c.xml:e3"}
        << QStringList{"e1", "e2", "sdk"};
    QTest::newRow("alias") << QStringList{"pack://x"} << QStringList{"packs/x/a.xml:p1"} << QStringList{"p1", "sdk"};
    // kit/x/a.xml exists to show that an unknown alias is dropped, not looked up below the kit
    // folder instead.
    QTest::newRow("unknown alias dropped")
        << QStringList{"other://x"} << QStringList{"kit/x/a.xml:x1"} << QStringList{"sdk"};
    // ./ext already brings in ext/sub as a sub-folder; naming it again must not merge b.xml a
    // second time.
    QTest::newRow("folder named twice is read once")
        << QStringList{"./ext", "./ext/sub"} << QStringList{"kit/ext/a.xml:e1", "kit/ext/sub/b.xml:e2"}
        << QStringList{"e1", "e2", "sdk"};
    QTest::newRow("folder named with and without a closing slash is read once")
        << QStringList{"./ext", "./ext/"} << QStringList{"kit/ext/a.xml:e1", "kit/ext/sub/b.xml:e2"}
        << QStringList{"e1", "e2", "sdk"};
    // B.XML is read, so the file extension is compared without regard to case, and the file that
    // doesn't parse is skipped without failing the load.
    QTest::newRow("unchecked, hidden and unparsable files skipped")
        << QStringList{"./ext"}
        << QStringList{"kit/ext/a.xml:e1", "kit/ext/a.unchecked.xml:u", "kit/ext/.h.xml:h", "kit/ext/bad.xml:!",
                       "kit/ext/B.XML:e2", "kit/ext/c.txt:t"}
        << QStringList{"e1", "e2", "sdk"};
    QTest::newRow("other kit-folder file not read") << QStringList{} << QStringList{"kit/other.xml:o"}
                                                    << QStringList{"sdk"};
    // Naming the kit folder reads its other files, but sdk.xml, which lies there too, must not be
    // merged into itself: its marker appears once.
    QTest::newRow("kit folder named as extension")
        << QStringList{"./"} << QStringList{"kit/other.xml:o"} << QStringList{"o", "sdk"};
    // The merge type puts ./more into the plugins element already in the tree, so the list of
    // folders grows while it is being worked through.
    QTest::newRow("extension merges a further folder into the list")
        << QStringList{"./ext"} << QStringList{"kit/ext/a.xml:e1:./more:merge", "kit/more/m.xml:m1"}
        << QStringList{"e1", "m1", "sdk"};
    // Without the merge type the path lands in a second plugins element, which is not searched for
    // folders, so m1 stays out.
    QTest::newRow("extension adding a second plugins element")
        << QStringList{"./ext"} << QStringList{"kit/ext/a.xml:e1:./more", "kit/more/m.xml:m1"}
        << QStringList{"e1", "sdk"};
    QTest::newRow("plain relative path below the kit")
        << QStringList{"plain"} << QStringList{"kit/plain/a.xml:p"} << QStringList{"p", "sdk"};
    QTest::newRow("path leaving the kit to an existing folder")
        << QStringList{"../outside"} << QStringList{"outside/a.xml:out"} << QStringList{"out", "sdk"};
    QTest::newRow("absolute path") << QStringList{"$BASE/abs"} << QStringList{"abs/a.xml:abs"}
                                   << QStringList{"abs", "sdk"};
    QTest::newRow("missing folder contributes nothing")
        << QStringList{"./none", "../none"} << QStringList{} << QStringList{"sdk"};
}

void KitDescriptionTest::extensionFolders()
{
    QFETCH(QStringList, extensionPaths);
    QFETCH(QStringList, files);
    QFETCH(QStringList, expected);
    QTemporaryDir base;
    Maker::DescriptionFile sdk = file("sdk.xml", marker("sdk"));
    // "$BASE" is filled in here because the temporary folder's path is not known when the table is
    // built.
    for (const QString& path : extensionPaths)
        sdk.extensionPaths.push_back(QString(path).replace("$BASE", base.path()).toStdString());
    QVERIFY(Maker::writeKit(base.filePath("kit").toStdString(), Maker::Kit{{{"", {sdk}}}, std::nullopt}));
    for (const QString& entry : files)
        writeEntry(base.path(), entry);

    // Declared before the manager and so destroyed after it: the root list must outlive the
    // manager that is given roots.list().
    const RootList roots({{"pack", base.filePath("packs").toStdString()}});
    WinDevkitManager manager;
    manager.setRoots(roots.list());
    const auto tree = load(manager, base.filePath("kit"));
    QVERIFY(tree);
    QStringList read = markers(tree->root());
    // Rows list their markers alphabetically, so this test checks which files are read, not the
    // order of merging.
    read.sort();
    QCOMPARE(read, expected);
}

void KitDescriptionTest::withoutSdkFirstFileIsTree()
{
    QTemporaryDir base;
    // Written in reverse order, so that a.xml can become the tree only through its name and not
    // through being created first.
    writeEntry(base.path(), "b.xml:b");
    writeEntry(base.path(), "a.xml:a");
    WinDevkitManager manager;
    const auto tree = load(manager, base.path());
    QVERIFY(tree);
    QCOMPARE(QString::fromStdString(tree->path()), base.filePath("a.xml"));
    QCOMPARE(markers(tree->root()), QStringList({"a", "b"}));
}

void KitDescriptionTest::firstDocumentWithoutRootFails()
{
    QTemporaryDir base;
    QVERIFY(Maker::writeFile(base.filePath("a.xml").toStdString(), "<other/>"));
    writeEntry(base.path(), "b.xml:b");
    WinDevkitManager manager;
    QVERIFY(!load(manager, base.path()));
    // The load returns nothing because <other/> has no <root>, although b.xml is fine; even so,
    // the dump is left on disk.
    QVERIFY(QFile::exists(QString::fromStdString(mergeDumpPath(base.path().toStdString()))));
}

void KitDescriptionTest::emptyFolderGivesNothing()
{
    QTemporaryDir base;
    WinDevkitManager manager;
    QVERIFY(!load(manager, base.path()));
    QVERIFY(!load(manager, base.filePath("missing")));
    // A load that finds no description files must not leave a dump behind either.
    QCOMPARE(QDir(base.path()).entryList(QDir::Files).size(), 0);
}

void KitDescriptionTest::mergeDumpWritten()
{
    QTemporaryDir base;
    QVERIFY(Maker::writeKit(base.path().toStdString(), Maker::simpleKit(identity("{K}"))));
    WinDevkitManager manager;
    // The closing slash must not change the dump's name or place: it is compared with
    // mergeDumpPath for the folder without one.
    const auto tree = load(manager, base.path() + "/");
    QVERIFY(tree);
    const QString dump = base.filePath(QCoreApplication::applicationName() + ".merge.chk");
    QCOMPARE(QString::fromStdString(mergeDumpPath(base.path().toStdString())), dump);
    // Byte for byte what the document's own save writes.
    const QString saved = base.filePath("saved.chk");
    QCOMPARE(tree->SaveFile(saved.toUtf8().constData(), true), tinyxml2::XML_SUCCESS);
    QFile dumpFile(dump);
    QFile savedFile(saved);
    QVERIFY(dumpFile.open(QIODevice::ReadOnly) && savedFile.open(QIODevice::ReadOnly));
    const QByteArray written = dumpFile.readAll();
    QCOMPARE(written, savedFile.readAll());
    QVERIFY(written.contains("\r\n"));
    dumpFile.close();

    // Loading again leaves an equal dump alone and replaces one that differs.
    const QDateTime old = QDateTime::currentDateTime().addSecs(-3600);
    // Moving the time an hour back makes a rewrite visible: it would bring the time back to the
    // present. Whole seconds are compared, so the file system's finer resolution doesn't matter.
    QVERIFY(dumpFile.open(QIODevice::ReadWrite) && dumpFile.setFileTime(old, QFileDevice::FileModificationTime));
    dumpFile.close();
    QVERIFY(load(manager, base.path()));
    QCOMPARE(QFileInfo(dump).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
    QVERIFY(Maker::writeFile(dump.toStdString(), "stale"));
    QVERIFY(load(manager, base.path()));
    QVERIFY(dumpFile.open(QIODevice::ReadOnly));
    QCOMPARE(dumpFile.readAll(), written);
    // The description file, the dump and saved.chk make three. Hidden files are counted as well,
    // so a temporary file left by writing the dump would show up.
    QCOMPARE(QDir(base.path()).entryList(QDir::Files | QDir::Hidden).size(), 3);
}

// A load remembers a dump whose inputs and file are older than the memo's margin, and leaves it alone
// while nothing changes; a dump or input changed in place (same size) is still noticed.
void KitDescriptionTest::mergeDumpMemo()
{
    QTemporaryDir base;
    const QString kitA = base.filePath("a");
    const QString kitB = base.filePath("b");
    // Two kits with equal content show that the memo keeps its entries apart by path and that a
    // change in one doesn't carry over to the other.
    for (const QString& kit : {kitA, kitB}) {
        QVERIFY(QDir().mkpath(kit));
        writeEntry(kit, "a.xml:one");
        writeEntry(kit, "x.xml:two");
    }
    const QString dumpA = QString::fromStdString(mergeDumpPath(kitA.toStdString()));
    const QString dumpB = QString::fromStdString(mergeDumpPath(kitB.toStdString()));
    MergeDumpMemo& memo = MergeDumpMemo::shared();
    WinDevkitManager manager;
    QVERIFY(load(manager, kitA) && load(manager, kitB) && load(manager, kitA));
    // Even the repeated load of kit a is not remembered, because its files are still too young: a
    // change within the same tick of the clock could go unnoticed.
    QVERIFY(!memo.knows(dumpA.toStdString()));
    const QByteArray writtenA = readAll(dumpA);
    const QByteArray writtenB = readAll(dumpB);
    QVERIFY(writtenA.contains("<marker>two</marker>"));

    // Waits until the files written above are older than the memo's margin; a shorter wait would
    // make the knows() checks below fail.
    QTest::qSleep(2600);
    QVERIFY(load(manager, kitA) && load(manager, kitB));
    QVERIFY(memo.knows(dumpA.toStdString()) && memo.knows(dumpB.toStdString()));

    ino_t inode = 0;
    ino_t inodeAfter = 0;
    const struct timespec before = modified(dumpA, inode);
    QVERIFY(load(manager, kitA));
    const struct timespec after = modified(dumpA, inodeAfter);
    // An unchanged inode rules out that the dump was replaced by a new file, and the unchanged
    // time to the nanosecond that it was rewritten in place.
    QCOMPARE(inodeAfter, inode);
    QVERIFY(after.tv_sec == before.tv_sec && after.tv_nsec == before.tv_nsec);
    QVERIFY(memo.knows(dumpA.toStdString()));

    // The size stays the same, so the memo has to notice the edit by something else; the load must
    // then restore the original text.
    QVERIFY(replaceInPlace(dumpA, "<marker>two</marker>", "<marker>TWO</marker>"));
    QVERIFY(load(manager, kitA));
    QCOMPARE(readAll(dumpA), writtenA);

    // x.xml keeps the checksum it was written with, and the load takes in the changed text all the
    // same: verifying checksums is a separate step from loading.
    QVERIFY(replaceInPlace(kitB + "/x.xml", "<marker>two</marker>", "<marker>owt</marker>"));
    const auto tree = load(manager, kitB);
    QVERIFY(tree);
    QCOMPARE(markers(tree->root()), QStringList({"one", "owt"}));
    QByteArray expected = writtenB;
    expected.replace("<marker>two</marker>", "<marker>owt</marker>");
    QCOMPARE(readAll(dumpB), expected);
}

// A later process (here: with the memo forgotten) trusts the stamp that a stamping load kept with a dump that
// nothing changed since, and prints the dump again once an input file, the listing of a folder or the dump itself
// changes. Other loads store no stamp.
void KitDescriptionTest::mergeDumpStamp()
{
    QTemporaryDir base;
    if (!hasAttributes(base.path()))
        QSKIP("no extended attributes here");
    const auto stamped = [](const QString& in_cDump) {
        // With a null buffer of size 0, getxattr returns the size of the value without copying it,
        // or -1 if the attribute is missing.
        return ::getxattr(QFile::encodeName(in_cDump).constData(), "user.zelk.merge-inputs", nullptr, 0) > 0;
    };
    const QString kit = base.filePath("kit");
    QVERIFY(QDir().mkpath(kit));
    writeEntry(kit, "a.xml:one");
    writeEntry(kit, "x.xml:two");
    const QString dump = QString::fromStdString(mergeDumpPath(kit.toStdString()));
    MergeDumpMemo& memo = MergeDumpMemo::shared();
    WinDevkitManager manager;
    QVERIFY(load(manager, kit));
    const QByteArray written = readAll(dump);
    QTest::qSleep(2600);
    QVERIFY(load(manager, kit));
    // This load remembers the dump but stores no stamp, as no stamping scope exists yet.
    QVERIFY(memo.knows(dump.toStdString()) && !stamped(dump));
    // Forgetting the entry stands in for a new process. It is repeated before the later checks,
    // because a remembered dump would let the memo answer in place of the stamp.
    memo.forget(dump.toStdString());
    const RootsScope noRoots(manager, nullptr);
    // Both scope objects live until the end of the test, so the loads from here on run with
    // stamping.
    const KitLoadScope stamping(true);
    QVERIFY(load(manager, kit));
    QVERIFY(memo.knows(dump.toStdString()) && stamped(dump));

    // Changed in place with its time put back: only the stamp can make a load leave it so.
    ino_t inode = 0;
    const struct timespec time = modified(dump, inode);
    // The order matters: writing moves the modification time, so it is put back last, after
    // replaceInPlace has closed the file. Size, inode and modification time then look untouched.
    QVERIFY(replaceInPlace(dump, "<marker>two</marker>", "<marker>TWO</marker>") && setModified(dump, time));
    memo.forget(dump.toStdString());
    QVERIFY(load(manager, kit));
    // TWO surviving shows that the load relied on the stamp and did not compare the dump with the
    // merged text. The dump is also known to the memo again afterwards.
    QVERIFY(readAll(dump).contains("<marker>TWO</marker>"));
    QVERIFY(memo.knows(dump.toStdString()));

    QVERIFY(replaceInPlace(kit + "/x.xml", "<marker>two</marker>", "<marker>owt</marker>"));
    memo.forget(dump.toStdString());
    QVERIFY(load(manager, kit));
    QByteArray expected = written;
    expected.replace("<marker>two</marker>", "<marker>owt</marker>");
    // Built from the first dump, so the comparison also shows that the TWO put in by hand is gone:
    // a changed input makes the load print the whole dump again.
    QCOMPARE(readAll(dump), expected);

    // No existing input changes here; the new name in the folder's listing alone must make the
    // stamp outdated.
    writeEntry(kit, "y.xml:three");
    memo.forget(dump.toStdString());
    QVERIFY(load(manager, kit));
    QVERIFY(readAll(dump).contains("<marker>three</marker>"));
    const QByteArray withThree = readAll(dump);

    // Lets y.xml and the fresh dump pass the age margin, so that the next load deals with a
    // settled state before the dump is spoilt.
    QTest::qSleep(2600);
    QVERIFY(load(manager, kit));
    QVERIFY(Maker::writeFile(dump.toStdString(), "stale"));
    memo.forget(dump.toStdString());
    QVERIFY(load(manager, kit));
    QCOMPARE(readAll(dump), withThree);
}

void KitDescriptionTest::cachedFileAsLoaded_data()
{
    QTest::addColumn<QByteArray>("text");
    // Holds what a second way of reading could treat differently: a lock, entities in an attribute
    // and in text, blanks around text, a comment and an empty element.
    const QByteArray body = "<root>\n  <locks><lock name=\"a\">kit://x</lock></locks>\n  <x a=\"1 &amp; 2\">  t &lt; u  "
                            "</x>\n  <!-- note -->\n  <y/>\n</root>\n";
    QByteArray crlf = body;
    crlf.replace("\n", "\r\n");
    QTest::newRow("plain") << body;
    QTest::newRow("CR LF") << crlf;
    QTest::newRow("byte order mark") << QByteArray("\xEF\xBB\xBF") + body;
    QTest::newRow("both") << QByteArray("\xEF\xBB\xBF") + crlf;
    // Both ways must still return a document here; a missing <root> is not a reason for loadFile
    // to give nothing.
    QTest::newRow("no root") << QByteArray("<other>x</other>");
}

// A description file taken from the files read for a load is the document that loading the file gives.
void KitDescriptionTest::cachedFileAsLoaded()
{
    QFETCH(QByteArray, text);
    QTemporaryDir base;
    const std::string path = base.filePath("sdk.xml").toStdString();
    QVERIFY(Maker::writeFile(path, text.toStdString()));
    DevkitManager::LockList directLocks;
    DevkitManager::LockList cachedLocks;
    KitFileCache cache;
    const std::unique_ptr<DevkitManager::XMLdocument> direct(DevkitManager::loadFile(path, directLocks));
    // The cache is empty up to this call, so the file's text has to be read through it first. Both
    // pointers are owned by the test.
    const std::unique_ptr<DevkitManager::XMLdocument> cached(DevkitManager::loadFile(path, cachedLocks, &cache));
    QVERIFY(direct && cached);
    QCOMPARE(cached->path(), path);
    QVERIFY(cached->isLoaded());
    // The byte order mark is compared separately, so that a mismatch is reported as such and not
    // as a difference in the printed text.
    QCOMPARE(cached->HasBOM(), direct->HasBOM());
    tinyxml2::XMLPrinter directText;
    tinyxml2::XMLPrinter cachedText;
    // tinyxml2 documents are compared here by printing both in the same way, which covers
    // structure, attributes, text and comments together.
    direct->Print(&directText);
    cached->Print(&cachedText);
    QCOMPARE(QByteArray(cachedText.CStr()), QByteArray(directText.CStr()));
    QCOMPARE(cachedLocks, directLocks);
}

void KitDescriptionTest::locksCollectedWhileLoading()
{
    QTemporaryDir base;
    Maker::Kit kit = Maker::simpleKit(identity("{K}"));
    kit.folders[0].files[0].locks = {{"a", "kit://x"}};
    kit.folders[0].files[0].extensionPaths = {"./ext"};
    Maker::DescriptionFile extension = file("e.xml", "<locks><lock>   </lock></locks>");
    // Each entry tests one rule: the first repeats a lock of sdk.xml and must be listed once, the
    // second has no name but a URI and is kept, the third has a name but no URI and is dropped.
    // The blank-only lock written as raw XML above is dropped as well.
    extension.locks = {{"a", "kit://x"}, {"", "kit://y"}, {"b", ""}};
    kit.folders.push_back({"ext", {extension}});
    QVERIFY(Maker::writeKit(base.path().toStdString(), kit));
    WinDevkitManager manager;
    DevkitManager::LockList locks;
    std::unique_ptr<DevkitManager::XMLdocument> tree(loadKit(manager, locks, base.path().toStdString()));
    QVERIFY(tree);
    const DevkitManager::LockList expected{{"a", "kit://x"}, {"", "kit://y"}};
    QVERIFY(locks == expected);
}

// Creates a QCoreApplication without a GUI; mergeDumpWritten needs its application name, which is
// part of the dump's file name.
QTEST_GUILESS_MAIN(KitDescriptionTest)
#include "tst_kitdescription.moc"
