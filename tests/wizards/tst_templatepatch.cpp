/*
 * Runs the patch functions of ProjectWizardFactory over small tables and compares text, paths,
 * files and messages. Each *_data function fills a table, and Qt Test calls the function of the
 * same name once per row, which reads its values with QFETCH. insertPatch and patchFile are called
 * without a factory object, while findTemplateFile needs one with a loaded template, because its
 * warning names the template file. The message list keeps growing for the whole run, so the tests
 * note its size first and look at what came after.
 */
#include "TemplateFixture.h"

#include "coreplugin/MessageManager.h"

#include <QtTest>

using namespace Morvanth::Vrn::Projects::Wizards;

// Patches of existing files: where the text goes, which file a "folder~name" target means, and files that are
// left alone.
class TemplatePatchTest : public QObject
{
    Q_OBJECT

private slots:
    void insertPatch_data();
    void insertPatch();
    void findTemplateFile_data();
    void findTemplateFile();
    void patchFile_data();
    void patchFile();
};

void TemplatePatchTest::insertPatch_data()
{
    QTest::addColumn<QString>("anchor");
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("before");
    QTest::addColumn<QString>("expected");

    // The content is "a-X-b-X-c", the patch "+".
    QTest::newRow("before first") << "X" << true << true << "a-+X-b-X-c";
    QTest::newRow("after first") << "X" << true << false << "a-X+-b-X-c";
    QTest::newRow("before last") << "X" << false << true << "a-X-b-+X-c";
    QTest::newRow("after last") << "X" << false << false << "a-X-b-X+-c";
    // An empty anchor matches at the edge that the search starts from: position 0 for the first
    // match, position 9, the length of the content, for the last. The before flag makes no
    // difference for a match without length.
    QTest::newRow("empty anchor, first") << "" << true << false << "+a-X-b-X-c";
    QTest::newRow("empty anchor, last") << "" << false << true << "a-X-b-X-c+";
    QTest::newRow("missing anchor") << "Y" << true << true << "a-X-b-X-c";
    // The anchor has 11 characters and the content 9, so a search from the end has no valid start:
    // 9 - 11 is below zero. The content must come back unchanged.
    QTest::newRow("anchor longer than the content") << "a-X-b-X-c-d" << false << false << "a-X-b-X-c";
}

void TemplatePatchTest::insertPatch()
{
    QFETCH(QString, anchor);
    QFETCH(bool, first);
    QFETCH(bool, before);
    QFETCH(QString, expected);
    QCOMPARE(QString::fromStdString(ProjectWizardFactory::insertPatch("a-X-b-X-c", "+", anchor.toStdString(), first, before)),
             expected);
}

void TemplatePatchTest::findTemplateFile_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<int>("warnings");

    QTest::newRow("one") << "ROOT/b~only.h" << "ROOT/b/only.h" << 0;
    // Name order without regard to case, depth first: "A" before "b", a folder's files where it stands.
    QTest::newRow("several, warned") << "ROOT~x.h" << "ROOT/A/x.h" << 4;
    // No match gives an empty path and no message, so a caller has to test the result itself.
    QTest::newRow("none") << "ROOT~nowhere.h" << "" << 0;
    QTest::newRow("name case counts") << "ROOT~X.H" << "" << 0;
    // The link b/back leads to b again, so loop.h could also be met as b/back/loop.h. No warning
    // may come, which shows that it counts as one match.
    QTest::newRow("through a linked folder loop") << "ROOT/b~loop.h" << "ROOT/b/loop.h" << 0;
    // Only a text with exactly one '~' is a search. Other texts come back as they are, even when
    // no such file exists, as in the next row.
    QTest::newRow("no '~'") << "ROOT/b/only.h" << "ROOT/b/only.h" << 0;
    QTest::newRow("two '~'") << "ROOT~b~only.h" << "ROOT~b~only.h" << 0;
}

void TemplatePatchTest::findTemplateFile()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QFETCH(int, warnings);
    QTemporaryDir cDir;
    const QString cRoot = cDir.path();
    TemplateFixture::write(cRoot, {{"t/template.xml", TemplateFixture::templateText("", "")},
                                   {"A/x.h", ""},
                                   {"b/x.h", ""},
                                   {"b/only.h", ""},
                                   {"b/loop.h", ""},
                                   {"c/x.h", ""}});
    // A link back up the tree would make the search endless.
    QVERIFY(QFile::link(cRoot + "/b", cRoot + "/b/back"));
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cRoot), cRoot + "/t"));
    // Taken after load(), so that messages about loading the template are not counted.
    const int nMessages = Core::MessageManager::messages().size();
    // replace() changes text itself, so the warning checked below is built with the real folder
    // and not with "ROOT".
    QCOMPARE(cFactory.findTemplateFile(text.replace("ROOT", cRoot)), expected.replace("ROOT", cRoot));
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    // Three matches make four messages: the heading and one line per match.
    QCOMPARE(cMessages.size(), warnings);
    if (warnings) {
        QCOMPARE(cMessages[0], QString("WARNING: Multiple matches found for '%1' in template '%2':")
                                   .arg(text, cRoot + "/t/template.xml"));
        QCOMPARE(cMessages.mid(1), QStringList({"   -> '" + cRoot + "/A/x.h'", "   -> '" + cRoot + "/b/x.h'",
                                                "   -> '" + cRoot + "/c/x.h'"}));
    }
}

void TemplatePatchTest::patchFile_data()
{
    QTest::addColumn<QString>("file"); // empty: a file on a file system that takes no writes
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("warning");

    QTest::newRow("text") << "t.txt" << QByteArray("one\nNotes\nNotes\n") << true << QByteArray("one\nNotes+\nNotes\n")
                          << "";
    QTest::newRow("missing anchor") << "t.txt" << QByteArray("one\n") << true << QByteArray("one\n") << "";
    // The length is given because the literal holds NUL bytes; without it the array would end
    // after "N". Five characters of two bytes make 10.
    const QByteArray cUtf16("N\0o\0t\0e\0s\0", 10);
    QTest::newRow("UTF-16") << "t.txt" << cUtf16 << false << cUtf16 << "is not a text file";
    // The anchor stands before the NUL, so a check that stops at the anchor would miss it. 5 + 1 +
    // 4 characters make the length 10.
    QTest::newRow("NUL after the anchor") << "t.txt" << QByteArray("Notes\0tail", 10) << false
                                          << QByteArray("Notes\0tail", 10) << "is not a text file";
    QTest::newRow("missing file") << "" << QByteArray() << false << QByteArray() << "does not exist";
    QTest::newRow("unwritable") << "/proc/version" << QByteArray() << false << QByteArray() << "cannot be written";
}

void TemplatePatchTest::patchFile()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, result);
    QFETCH(QByteArray, expected);
    QFETCH(QString, warning);
    QTemporaryDir cDir;
    QString cPath = cDir.filePath("missing.txt");
    if (file.startsWith('/')) {
        cPath = file;
        // The text differs between machines, so the row's empty values are replaced by what the
        // file holds now.
        content = expected = TestSupport::readBytes(cPath);
        QVERIFY(!content.isEmpty());
    } else if (!file.isEmpty()) {
        cPath = cDir.filePath(file);
        TestSupport::writeBytes(cPath, content);
    }
    const int nMessages = Core::MessageManager::messages().size();
    // "Linux" occurs in /proc/version. With an anchor that is missing there, patchFile would
    // return true without trying to write, as the "missing anchor" row shows.
    const std::string cAnchor = file.startsWith('/') ? "Linux" : "Notes";
    QCOMPARE(ProjectWizardFactory::patchFile(cPath, "+", cAnchor, true, false), result);
    if (!file.isEmpty())
        QCOMPARE(TestSupport::readBytes(cPath), expected);
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    // A missing anchor is no failure: the result is true and nothing is reported.
    QCOMPARE(cMessages.size(), warning.isEmpty() ? 0 : 1);
    if (!warning.isEmpty())
        QVERIFY2(cMessages[0].startsWith("WARNING: '" + cPath + "'") && cMessages[0].contains(warning),
                 qPrintable(cMessages[0]));
    // Written in one step: nothing is left beside the file.
    if (!file.startsWith('/'))
        QCOMPARE(QDir(cDir.path()).entryList(QDir::Files | QDir::Hidden).size(), file.isEmpty() ? 0 : 1);
}

QTEST_MAIN(TemplatePatchTest)
#include "tst_templatepatch.moc"
