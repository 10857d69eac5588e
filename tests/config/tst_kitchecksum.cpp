/*
 * Checks how checksums are stamped into kit description files and verified again, from the
 * line-end rule up to whole kits. Several tests write stamped files into a temporary folder
 * through the Maker helpers, damage the text afterwards and compare the verdict of
 * verifyFileChecksum or verifyKitChecksums with the expected one. The old digest stays in place
 * during such an edit, so a changed text no longer fits it. Tables in the _data slots supply the
 * damage and the expected verdict. The tests share no files, since each one that needs a folder
 * makes its own.
 */
#include "KitFixture.h"
#include "config/KitChecksum.h"

#include <QtTest>

using namespace Morvanth::Config;
using namespace KitFixture;

namespace {

// Opened without the Text flag, so CR LF arrives unchanged and a rewritten file differs only where
// the test edited it. A file that can't be opened gives an empty string.
std::string readFile(const QString& in_cPath)
{
    QFile file(in_cPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

// A failing QVERIFY returns from this helper only; the calling test goes on, with the failure
// already recorded.
void writeText(const QString& in_cPath, const std::string& in_cText)
{
    QVERIFY(Maker::writeFile(in_cPath.toStdString(), in_cText));
}

// Replaces the first occurrence only and returns the text unchanged if there is none. An empty
// in_cFrom would match at position 0 and insert in_cTo there, which is why fileEdits skips the
// call for an empty "from".
std::string replaced(std::string in_cText, const std::string& in_cFrom, const std::string& in_cTo)
{
    const std::size_t at = in_cText.find(in_cFrom);
    if (at != std::string::npos)
        in_cText.replace(at, in_cFrom.size(), in_cTo);
    return in_cText;
}

// Takes the text by value because stampText works in place; this lets a test stamp a literal in
// one expression.
std::string stamped(std::string in_cText)
{
    Maker::stampText(in_cText);
    return in_cText;
}

Maker::DescriptionFile withDependencies(const std::string& in_cName, std::vector<std::string> in_cDependencies)
{
    Maker::DescriptionFile description = file(in_cName);
    description.dependencies = std::move(in_cDependencies);
    return description;
}

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data is not a test
// itself: it fills the table for the slot of the same name, which then runs once per row.
class KitChecksumTest : public QObject
{
    Q_OBJECT

private slots:
    void normalizeLineEnds_data();
    void normalizeLineEnds();
    void hashedTextIsTextAroundElementWithSalt();
    void fileEdits_data();
    void fileEdits();
    void dependencies_data();
    void dependencies();
    void lockedFiles_data();
    void lockedFiles();
    void folderWithoutDescriptions();
    void definesLockedUri_data();
    void definesLockedUri();
    void stampFileKeepsLineEnds();
};

void KitChecksumTest::normalizeLineEnds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("normalized");
    QTest::newRow("empty") << QByteArray() << QByteArray();
    QTest::newRow("no CR") << QByteArray("a\nb") << QByteArray("a\nb");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << QByteArray("a\nb\n");
    QTest::newRow("lone CRs stay") << QByteArray("\ra\rb\r") << QByteArray("\ra\rb\r");
    // Only the CR directly before an LF goes, in a single pass: "\r\r\n" becomes "\r\n", and the
    // pair formed that way is not reduced again. Normalizing twice would therefore give another
    // text than normalizing once.
    QTest::newRow("CR CR LF") << QByteArray("\r\r\n\r\n") << QByteArray("\r\n\n");
    QTest::newRow("LF CR") << QByteArray("\n\r\n\r") << QByteArray("\n\n\r");
}

void KitChecksumTest::normalizeLineEnds()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, normalized);
    // The qualification is needed: inside this class the plain name finds the test slot. Both
    // variants are held to the same expectation, so they can't drift apart.
    QCOMPARE(QByteArray::fromStdString(Morvanth::Config::normalizeLineEnds(text.toStdString())), normalized);
    std::string inPlace = text.toStdString();
    normalizeLineEndsInPlace(inPlace);
    QCOMPARE(QByteArray::fromStdString(inPlace), normalized);
}

void KitChecksumTest::hashedTextIsTextAroundElementWithSalt()
{
    QTemporaryDir base;
    const std::string text = stamped("first\r\n<checksum></checksum>\r\nlast");
    // The hashed text leaves out the whole element, tags included, and has its line ends
    // normalized: "first\r\n" and "\r\nlast" join to "first\n\nlast". The salt follows at the end.
    // The file itself keeps its CR LF, as the next comparison shows.
    const QByteArray expected =
        QCryptographicHash::hash(QByteArray("first\n\nlast") + KIT_CHECKSUM_SALT, QCryptographicHash::Md5).toHex();
    QCOMPARE(QByteArray::fromStdString(text), "first\r\n<checksum>" + expected + "</checksum>\r\nlast");
    writeText(base.filePath("a.xml"), text);
    // This text is not well-formed XML, having characters outside an element, and must still
    // verify: the digest belongs to the raw text, not to a parsed tree.
    QVERIFY(verifyFileChecksum(base.path().toStdString(), base.filePath("a.xml").toStdString()));
}

void KitChecksumTest::fileEdits_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<bool>("verified");

    // "@digest" stands for the digest found in the rendered file and "@DIGEST" for its upper-case
    // form; fileEdits fills them in, as the digest is known only at run time.
    QTest::newRow("intact") << "" << "" << true;
    QTest::newRow("one character changed") << "<marker>m</marker>" << "<marker>n</marker>" << false;
    QTest::newRow("one character added") << "<marker>m</marker>" << "<marker>m </marker>" << false;
    QTest::newRow("CR LF turned into LF") << "\r\n" << "\n" << true;
    // "\r\r\n" normalizes to "\r\n", not to the "\n" that was hashed, so one CR too many breaks
    // the digest, while dropping the CR in the row above does not.
    QTest::newRow("lone CR is not a line end") << "\r\n" << "\r\r\n" << false;
    QTest::newRow("upper-case digest") << "@digest" << "@DIGEST" << false;
    QTest::newRow("empty checksum") << "@digest" << "" << false;
    QTest::newRow("blank around digest") << "@digest" << " @digest" << false;
    QTest::newRow("no checksum element") << "<checksum>" << "<sum>" << false;
    QTest::newRow("no closing tag") << "</checksum>" << "</sum>" << false;
}

void KitChecksumTest::fileEdits()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(bool, verified);
    QTemporaryDir base;
    const std::string original = Maker::render(file("a.xml", marker("m")));
    std::size_t begin = 0;
    std::size_t end = 0;
    // The two positions enclose the content of the checksum element, without its tags. Checking
    // for 32 hex digits first makes sure the digest rows really have something to replace.
    QVERIFY(locateChecksum(original, begin, end));
    const std::string digest = original.substr(begin, end - begin);
    QCOMPARE(int(digest.size()), 32);
    std::string text = original;
    // Line ends are the one edit applied throughout the file. The search resumes behind the
    // inserted text; with "\r\r\n" it would otherwise find the "\r\n" inside its own replacement
    // and never finish.
    if (from == "\r\n") {
        // every line end
        for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += to.size())
            text.replace(at, 2, to.toStdString());
    } else if (!from.isEmpty()) {
        // QString::replace is case-sensitive by default, so filling in "@digest" leaves "@DIGEST"
        // alone for the second replacement.
        const std::string upper = QString::fromStdString(digest).toUpper().toStdString();
        text = replaced(text, QString(from).replace("@digest", QString::fromStdString(digest)).toStdString(),
                        QString(to).replace("@digest", QString::fromStdString(digest))
                            .replace("@DIGEST", QString::fromStdString(upper))
                            .toStdString());
    }
    writeText(base.filePath("a.xml"), text);
    QCOMPARE(verifyFileChecksum(base.path().toStdString(), base.filePath("a.xml").toStdString()), verified);
}

void KitChecksumTest::dependencies_data()
{
    QTest::addColumn<QStringList>("broken");
    QTest::addColumn<bool>("verified");
    // sdk.xml -> ./common/base.xml -> next.xml (beside it) -> ./common/base.xml (a cycle);
    // cycle.xml <-> sdk.xml.
    QTest::newRow("chain with a cycle verifies") << QStringList{} << true;
    // sdk.xml does not name next.xml itself; it is reached through base.xml, so this row needs the
    // check to follow dependencies of dependencies.
    QTest::newRow("file beside the dependency changed") << QStringList{"common/next.xml"} << false;
    QTest::newRow("kit-relative dependency changed") << QStringList{"common/base.xml"} << false;
    // A leading "-" tells the test to delete the file instead of editing it.
    QTest::newRow("dependency missing") << QStringList{"-common/next.xml"} << false;
    QTest::newRow("file in the cycle changed") << QStringList{"cycle.xml"} << false;
}

void KitChecksumTest::dependencies()
{
    QFETCH(QStringList, broken);
    QFETCH(bool, verified);
    QTemporaryDir base;
    Maker::Kit kit;
    // The two ways of naming a file are mixed on purpose: "next.xml" in common/base.xml means the
    // file beside it, while "./common/base.xml" in common/next.xml starts at the kit folder and
    // does not mean common/common/base.xml. Both cycles must end without hanging the check.
    kit.folders.push_back({"", {withDependencies("sdk.xml", {"./common/base.xml", "cycle.xml"}),
                                withDependencies("cycle.xml", {"sdk.xml"})}});
    kit.folders.push_back({"common", {withDependencies("base.xml", {"next.xml"}),
                                      withDependencies("next.xml", {"./common/base.xml"})}});
    QVERIFY(Maker::writeKit(base.path().toStdString(), kit));
    for (const QString& name : broken) {
        if (name.startsWith('-')) {
            QVERIFY(QFile::remove(base.filePath(name.mid(1))));
            continue;
        }
        const QString path = base.filePath(name);
        // Adding an element behind the first <root> changes the hashed text but keeps it
        // well-formed and leaves the stored digest as it was.
        writeText(path, replaced(readFile(path), "<root>", "<root><x/>"));
    }
    // Only sdk.xml is passed in; damage to another file can show up solely through the
    // dependencies.
    QCOMPARE(verifyFileChecksum(base.path().toStdString(), base.filePath("sdk.xml").toStdString()), verified);
}

void KitChecksumTest::lockedFiles_data()
{
    QTest::addColumn<QString>("brokenFile");
    QTest::addColumn<bool>("withLocks");
    QTest::addColumn<bool>("ok");

    // sdk.xml declares kit://plugins/debug; zdebug.xml defines it, zcommands.xml does not;
    // acommands.xml is listed before sdk.xml.
    QTest::newRow("all intact") << "" << true << true;
    QTest::newRow("file defining the locked URI changed") << "zdebug.xml" << true << false;
    QTest::newRow("file outside the locks changed") << "zcommands.xml" << true << true;
    // acommands.xml has the same content as zcommands.xml in the row before last. Only its place
    // in the listing differs: at that point no lock has been read that could exempt it, so it is
    // tested and fails.
    QTest::newRow("file listed before the locks are known") << "acommands.xml" << true << false;
    QTest::newRow("without locks every file is tested") << "zcommands.xml" << false << false;
    QTest::newRow("custom.xml never tested") << "custom.xml" << false << true;
    QTest::newRow("unchecked file never tested") << "x.unchecked.xml" << false << true;
    QTest::newRow("unparsable file not tested") << "bad.xml" << false << true;
}

void KitChecksumTest::lockedFiles()
{
    QFETCH(QString, brokenFile);
    QFETCH(bool, withLocks);
    QFETCH(bool, ok);
    QTemporaryDir base;
    Maker::DescriptionFile sdk = file("sdk.xml");
    if (withLocks)
        sdk.locks = {{"debug", "kit://plugins/debug"}};
    Maker::DescriptionFile debug = file("zdebug.xml");
    debug.pluginsXml = "<debug><system/></debug>";
    Maker::DescriptionFile commands = file("zcommands.xml");
    commands.commands = {{"build", "", "make", "", {}, {}}};
    Maker::DescriptionFile early = commands;
    early.name = "acommands.xml";
    Maker::Kit kit{{{"", {sdk, debug, commands, early, file("x.unchecked.xml")}}}, std::string("<a/>")};
    QVERIFY(Maker::writeKit(base.path().toStdString(), kit));
    // Present in every row, with an unclosed root and a digest that can't match, so the intact row
    // also shows that such a file is passed over. The row naming bad.xml needs no further damage
    // and is left out below.
    writeText(base.filePath("bad.xml"), "<root><checksum>0</checksum>");
    if (!brokenFile.isEmpty() && brokenFile != "bad.xml") {
        const QString path = base.filePath(brokenFile);
        writeText(path, replaced(readFile(path), "<root>", "<root><x/>"));
    }
    DevkitManager::LockList locks;
    bool passed = false;
    // The return value tells whether there was something to check and the last argument carries
    // the verdict. It starts as false, so a pass has to be set by the call.
    QVERIFY(verifyKitChecksums(base.path().toStdString(), base.path().toStdString(), locks, passed));
    QCOMPARE(passed, ok);
}

void KitChecksumTest::folderWithoutDescriptions()
{
    QTemporaryDir base;
    writeText(base.filePath("readme.txt"), "x");
    DevkitManager::LockList locks;
    bool ok = false;
    QVERIFY(!verifyKitChecksums(base.path().toStdString(), base.path().toStdString(), locks, ok));
    // With no description file the call returns false yet sets ok to true, so a caller has to look
    // at both results to tell an empty folder from a good kit.
    QVERIFY(ok);
}

void KitChecksumTest::definesLockedUri_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("lock");
    QTest::addColumn<bool>("defines");
    QTest::newRow("by element names") << "<root><plugins><debug/></plugins></root>" << "kit://plugins/debug" << true;
    QTest::newRow("name attribute first") << "<root><plugins><debug name=\"dbg\"/></plugins></root>"
                                          << "kit://plugins/dbg" << true;
    QTest::newRow("name attribute hides element name")
        << "<root><plugins><debug name=\"dbg\"/></plugins></root>" << "kit://plugins/debug" << false;
    QTest::newRow("parent of a locked URI") << "<root><plugins/></root>" << "kit://plugins/debug" << false;
    QTest::newRow("case-sensitive") << "<root><Plugins/></root>" << "kit://plugins" << false;
    QTest::newRow("deep") << "<root><a><b><c/></b></a></root>" << "kit://a/b/c" << true;
}

void KitChecksumTest::definesLockedUri()
{
    QFETCH(QString, xml);
    QFETCH(QString, lock);
    QFETCH(bool, defines);
    tinyxml2::XMLDocument document;
    // Parse copies the text into the document, so the temporary UTF-8 buffer may end with this
    // statement.
    QCOMPARE(document.Parse(xml.toUtf8().constData()), tinyxml2::XML_SUCCESS);
    const DevkitManager::LockList locks{{"", lock.toStdString()}};
    QCOMPARE(DevkitManager::definesLockedUri(document.RootElement(), "kit://", locks), defines);
}

void KitChecksumTest::stampFileKeepsLineEnds()
{
    QTemporaryDir base;
    const QString path = base.filePath("a.xml");
    writeText(path, "<root>\r\n  <checksum>old</checksum>\r\n</root>\r\n");
    QVERIFY(Maker::stampFile(path.toStdString()));
    const std::string text = readFile(path);
    QVERIFY(text.find("old") == std::string::npos);
    // Three line ends went in, so three CRs must remain after stamping.
    QCOMPARE(std::count(text.begin(), text.end(), '\r'), 3);
    QVERIFY(verifyFileChecksum(base.path().toStdString(), path.toStdString()));
    // A path relative to the current folder, as the kit build passes them.
    writeText(base.filePath("c.xml"), "<root><checksum></checksum></root>");
    const QString current = QDir::currentPath();
    // The old folder is restored before the result is checked, because a failing QVERIFY returns
    // at once and would leave the process in a folder about to be deleted.
    QDir::setCurrent(base.path());
    const bool relative = Maker::stampFile("c.xml");
    QDir::setCurrent(current);
    QVERIFY(relative);
    QVERIFY(verifyFileChecksum(base.path().toStdString(), base.filePath("c.xml").toStdString()));

    // Without a checksum element there is no place for a digest: stamping must fail and give a
    // reason, not add the element.
    writeText(base.filePath("b.xml"), "<root/>");
    std::string error;
    QVERIFY(!Maker::stampFile(base.filePath("b.xml").toStdString(), &error));
    QVERIFY(!error.empty());
}

QTEST_GUILESS_MAIN(KitChecksumTest)
#include "tst_kitchecksum.moc"
