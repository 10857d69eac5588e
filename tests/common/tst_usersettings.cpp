/*
 * Tests a settings store that keeps groups of slash-separated keys in an XML file, by what it
 * returns and by the bytes it leaves on disk. A typical test opens an object on a base path and a
 * group, changes values and destroys the object, which saves; then it reads the file directly or
 * through a fresh object. Objects open on one file see each other's changes before a save, so the
 * order of opening, changing and destroying is part of what is tested. Files that are damaged,
 * unreadable or not writable have to keep their content, with the reason told by problem() or
 * saveProblem().
 */
#include "common/UserSettings.h"
#include "TestSupport.h"

#include <QtTest/QtTest>

#include <QRandomGenerator>

#include <limits>
#include <map>
#include <memory>
#include <optional>

#include <sys/stat.h>

using Morvanth::Common::File::UserSettings;

namespace {

using TestSupport::readBytes;
using TestSupport::writeBytes;

// Not in the written form (LF, not indented), so any write shows.
const QByteArray s_existing = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><group name=\"g\">"
                              "<item name=\"a\">1</item><item name=\"b\"><item name=\"c\">2</item></item>"
                              "</group></settings>\n";

// The text of the item "a" of the group in the file; "missing" without that group or item.
QString groupValue(const QString& in_cPath, const char* in_pGroup)
{
    // Parsed with tinyxml2 and not with UserSettings, so the result is what lies on disk and not
    // what open objects hold in memory. A file that cannot be loaded counts as missing too. Only
    // items directly below the group are looked at, and the first one named "a" decides.
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(QFile::encodeName(in_cPath).constData()) != tinyxml2::XML_SUCCESS)
        return QStringLiteral("missing");
    const tinyxml2::XMLElement* pRoot = cDocument.FirstChildElement("settings");
    for (const tinyxml2::XMLElement* pGroup = pRoot ? pRoot->FirstChildElement("group") : nullptr; pGroup;
         pGroup = pGroup->NextSiblingElement("group")) {
        // With a second argument Attribute() returns null unless the attribute has that value.
        if (!pGroup->Attribute("name", in_pGroup))
            continue;
        for (const tinyxml2::XMLElement* pItem = pGroup->FirstChildElement("item"); pItem;
             pItem = pItem->NextSiblingElement("item"))
            if (pItem->Attribute("name", "a"))
                return QString::fromUtf8(pItem->GetText());
    }
    return QStringLiteral("missing");
}

} // namespace

class TestUserSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void newFile();
    void written_data();
    void written();
    void storedText_data();
    void storedText();
    void typedRead_data();
    void typedRead();
    void subItemsBeforeText();
    void childKeys_data();
    void childKeys();
    void roundTrip();
    void notOpen();
    void reopen();
    void manyItemsAgainstAPlainMap();
    void unreadableFileIsKept_data();
    void unreadableFileIsKept();
    void failedSaveIsTold_data();
    void failedSaveIsTold();
    void twoObjectsOnOneFile_data();
    void twoObjectsOnOneFile();
    void keysWithEmptyParts_data();
    void keysWithEmptyParts();
    void renameGroups_data();
    void renameGroups();
    void rewriteValues_data();
    void rewriteValues();

private:
    // The base path without extension: open() adds ".settings", so name("w") belongs to the file
    // w.settings in the test's folder.
    QByteArray name(const char* in_pName) const;

    // Replaced by init() before every test row, so no file carries over from one row to the next;
    // the old folder is deleted with its object.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

void TestUserSettings::renameGroups_data()
{
    const QByteArray cBoth = "<settings><group name=\"g\"><item name=\"a\">1</item></group>"
                             "<group name=\"h\"><item name=\"a\">9</item></group></settings>";
    // The group "h" holds a line break but no item, which has to count as empty.
    const QByteArray cEmptyNew = "<settings><group name=\"g\"><item name=\"a\">1</item></group>"
                                 "<group name=\"h\">\n</group></settings>";
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<bool>("done");
    // The groups that stay because their new name belongs to a group with items; renameGroups()
    // reports them through its last argument.
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("oldValue");
    QTest::addColumn<QString>("newValue");
    QTest::newRow("move") << s_existing << false << true << QStringList() << "missing" << "1";
    QTest::newRow("copy") << s_existing << true << true << QStringList() << "1" << "1";
    QTest::newRow("onto an empty group") << cEmptyNew << false << true << QStringList() << "missing" << "1";
    QTest::newRow("onto a group with items") << cBoth << false << true << QStringList({"g"}) << "1" << "9";
    QTest::newRow("copy onto a group with items") << cBoth << true << true << QStringList({"g"}) << "1" << "9";
    QTest::newRow("no file") << QByteArray() << false << true << QStringList() << "missing" << "missing";
    // The last 20 bytes are the two closing tags and the line break, so the items are complete and
    // only the end of the document is lost.
    QTest::newRow("damaged file") << s_existing.left(s_existing.size() - 20) << false << false << QStringList()
                                  << "missing" << "missing";
}

// Group "g" renamed "h", while another object is open on "g": the items go with the group, the open object
// writes where they went, a group that holds items keeps them, and a file that is missing or damaged is not
// written.
void TestUserSettings::renameGroups()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, copy);
    QFETCH(bool, done);
    QFETCH(QStringList, kept);
    QFETCH(QString, oldValue);
    QFETCH(QString, newValue);
    const QString cPath = m_pDir->filePath("r.settings");
    // A null array stands for no file at all, which is different from an empty file.
    if (!content.isNull())
        writeBytes(cPath, content);
    std::unique_ptr<UserSettings> pOpen;
    if (!content.isNull()) {
        pOpen = std::make_unique<UserSettings>();
        // The damaged file already fails to open here, so its row expects false from this call as
        // well as from the rename.
        QCOMPARE(pOpen->open(name("r").constData(), "g"), done);
    }
    std::vector<std::string> cKept;
    UserSettings cRenaming;
    // cRenaming has no file open: renameGroups() takes the path itself. The function is asked for
    // the new name of a group and has one for "g" alone, so "h" is not renamed in turn.
    QCOMPARE(cRenaming.renameGroups(name("r").constData(),
                                    [](const std::string& in_cGroup) { return in_cGroup == "g" ? "h" : std::string(); },
                                    copy, cKept),
             done);
    QStringList cKeptNames;
    for (const std::string& cGroup : cKept)
        cKeptNames << QString::fromStdString(cGroup);
    QCOMPARE(cKeptNames, kept);
    // Renaming in a missing file succeeds but must not create it.
    QCOMPARE(QFile::exists(cPath), !content.isNull());
    if (!done) {
        QVERIFY(!cRenaming.problem().empty());
        // The open object is destroyed before the comparison, since its destructor could write to
        // the file as well.
        pOpen.reset();
        QCOMPARE(readBytes(cPath), content);
        return;
    }
    // Read from disk while pOpen is still open, so renameGroups() has to have saved before it
    // returned.
    QCOMPARE(groupValue(cPath, "g"), oldValue);
    QCOMPARE(groupValue(cPath, "h"), newValue);
    // The content lacks the byte order mark and line ends of the written form, so equal bytes mean
    // that nothing was saved.
    if (!kept.isEmpty())
        QCOMPARE(readBytes(cPath), content);
    if (!pOpen || !kept.isEmpty())
        return;
    // After a move the object opened on "g" writes to "h"; after a copy "g" still exists and
    // remains its group. The 4 set here therefore turns up in a different group in the two cases.
    QVERIFY(pOpen->setString("d", "4"));
    pOpen.reset();
    UserSettings cRead;
    QVERIFY(cRead.open(name("r").constData(), copy ? "g" : "h"));
    std::string cValue;
    QVERIFY(cRead.getString("d", cValue));
    QCOMPARE(cValue, std::string("4"));
}

void TestUserSettings::rewriteValues_data()
{
    // Near misses stand beside the matches: the item "a" has the prefix but not one of the chosen
    // keys, "/older/x" has the key but not the prefix. The item named "" inside "b" is what the
    // key "b/" reads.
    const QByteArray cTwoGroups = "<settings><group name=\"g\"><item name=\"b\"><item name=\"c\">/old/x</item>"
                                  "</item><item name=\"a\">/old/y</item></group><group name=\"h\"><item name=\"b\">"
                                  "<item name=\"c\">/older/x</item><item name=\"\">/old/z</item></item></group>"
                                  "</settings>";
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("done");
    QTest::addColumn<bool>("written");
    // Each entry is group:key=value and is taken apart again by the test. The first one has to be
    // "b/c" of group "g", because the object left open is compared with it.
    QTest::addColumn<QStringList>("values");
    QTest::newRow("rewritten in every group")
        << cTwoGroups << true << true
        << QStringList({"g:b/c=/new/x", "g:a=/old/y", "h:b/c=/older/x", "h:b/=/new/z"});
    QTest::newRow("nothing to rewrite") << s_existing << true << false << QStringList({"g:b/c=2", "g:a=1"});
    QTest::newRow("no file") << QByteArray() << true << false << QStringList();
    // Cuts off both closing tags and the last character of the "</item>" before them.
    QTest::newRow("damaged file") << cTwoGroups.left(cTwoGroups.size() - 20) << false << false << QStringList();
}

// The values of keys "b/c" and "b/" below "/old/" are rewritten below "/new/", in every group, while another
// object is open on the file: the other values stay, the open object reads the new ones, and a file with nothing
// to rewrite, a missing one and a damaged one are not written.
void TestUserSettings::rewriteValues()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, done);
    QFETCH(bool, written);
    QFETCH(QStringList, values);
    const QString cPath = m_pDir->filePath("v.settings");
    if (!content.isNull())
        writeBytes(cPath, content);
    UserSettings cOpen;
    if (!content.isNull())
        QCOMPARE(cOpen.open(name("v").constData(), "g"), done);
    // Taken after cOpen has opened the file, so that a difference found below comes from
    // rewriteValues() and not from opening.
    const QByteArray cBefore = readBytes(cPath);
    UserSettings cRewriting;
    const bool bDone = cRewriting.rewriteValues(
        name("v").constData(), [](const std::string& in_cKey, const std::string& in_cValue) {
            // rfind() with position 0 looks at the start only, which makes it a test for the
            // prefix. substr(5) drops the 5 characters of "/old/", so "/old/x" becomes "/new/x".
            if ((in_cKey == "b/c" || in_cKey == "b/") && in_cValue.rfind("/old/", 0) == 0)
                return "/new/" + in_cValue.substr(5);
            return in_cValue;
        });
    QCOMPARE(bDone, done);
    QCOMPARE(cRewriting.problem().empty(), done);
    QCOMPARE(QFile::exists(cPath), !content.isNull());
    QCOMPARE(readBytes(cPath) != cBefore, written);
    if (!done)
        return;
    QStringList cRead;
    for (const QString& cValue : qAsConst(values)) {
        const QString cGroup = cValue.section(':', 0, 0);
        // The key ends at the first '=' behind the colon: "h:b/=/new/z" gives the group h and the
        // key "b/". The value is not taken from the row but read from the file, and the entry is
        // put together again for the comparison.
        const QString cKey = cValue.section(':', 1).section('=', 0, 0);
        UserSettings cReader;
        std::string cText;
        QVERIFY(cReader.open(name("v").constData(), cGroup.toUtf8().constData()));
        QVERIFY2(cReader.getString(cKey.toStdString(), cText), qPrintable(cValue));
        cRead << cGroup + ':' + cKey + '=' + QString::fromStdString(cText);
    }
    QCOMPARE(cRead, values);
    // cOpen was opened before the rewrite and is not reopened, so this shows whether it follows
    // the change. After a rewrite it has to read /new/x.
    std::string cOpenValue;
    if (!values.isEmpty() && cOpen.getString("b/c", cOpenValue))
        QCOMPARE(QString::fromStdString("g:b/c=" + cOpenValue), values.first());
}

QByteArray TestUserSettings::name(const char* in_pName) const
{
    return QFile::encodeName(m_pDir->filePath(in_pName));
}

void TestUserSettings::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

void TestUserSettings::newFile()
{
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(name("cfg").constData(), "default"));
        QVERIFY(cSettings.isOpen());
        QVERIFY(cSettings.setString("settings/CallSiteLocation", "1"));
    }
    // The written form in full: byte order mark, CRLF line ends and four spaces per level, with
    // one nested item for each part of the key.
    QCOMPARE(readBytes(m_pDir->filePath("cfg.settings")),
             QByteArray("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
                        "<settings>\r\n"
                        "    <group name=\"default\">\r\n"
                        "        <item name=\"settings\">\r\n"
                        "            <item name=\"CallSiteLocation\">1</item>\r\n"
                        "        </item>\r\n"
                        "    </group>\r\n"
                        "</settings>\r\n"));
}

void TestUserSettings::written_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("action"); // "set key=value", "remove key" or nothing
    QTest::addColumn<bool>("opened");
    QTest::addColumn<bool>("written");
    QTest::addColumn<QString>("check"); // "key=value" or "!key", read back in the group afterwards
    QTest::addColumn<QString>("problem"); // what open() tells of the file

    QTest::newRow("untouched") << s_existing << "g" << "" << true << false << "a=1" << "";
    // Setting the value that is already stored must leave the file alone, though setString() still
    // returns true.
    QTest::newRow("same value") << s_existing << "g" << "set a=1" << true << false << "a=1" << "";
    QTest::newRow("different value") << s_existing << "g" << "set a=2" << true << true << "a=2" << "";
    QTest::newRow("new item") << s_existing << "g" << "set d/e=5" << true << true << "d/e=5" << "";
    // Opening a group that is not in the file adds it, so the file changes although no value is
    // set; the next row does the same with a missing file.
    QTest::newRow("new group") << s_existing << "h" << "" << true << true << "!a" << "";
    QTest::newRow("missing file") << QByteArray() << "g" << "" << true << true << "!a" << "";
    QTest::newRow("empty file") << QByteArray("") << "g" << "set a=1" << true << true << "a=1" << "";
    // A file that cannot be read is the user's: it is never replaced, whatever is set.
    QTest::newRow("malformed file") << QByteArray("<settings><group") << "g" << "" << false << false << ""
                                    << "Error parsing element at line 1";
    // The cut falls inside the closing tag of item "c" on the second line, hence the line number
    // in the message.
    QTest::newRow("file cut short") << s_existing.left(s_existing.size() - 30) << "g" << "set a=2" << false << false
                                    << "" << "Error parsing element at line 2";
    QTest::newRow("lone removal") << s_existing << "g" << "remove b/c" << true << true << "!b/c" << "";
    QTest::newRow("removal of a missing key") << s_existing << "g" << "remove x" << true << false << "a=1" << "";
    // Well-formed XML but with another root element; it is refused and kept like a damaged file.
    QTest::newRow("wrong root") << QByteArray("<other><group name=\"g\"/></other>") << "g" << "set a=1" << false
                                << false << "" << "it has no \"settings\" element";
}

void TestUserSettings::written()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, group);
    QFETCH(QString, action);
    QFETCH(bool, opened);
    QFETCH(bool, written);
    QFETCH(QString, check);
    QFETCH(QString, problem);

    const QString cPath = m_pDir->filePath("w.settings");
    if (!file.isNull())
        writeBytes(cPath, file);
    {
        UserSettings cSettings;
        QCOMPARE(cSettings.open(name("w").constData(), group.toUtf8().constData()), opened);
        QCOMPARE(QString::fromStdString(cSettings.problem()), problem);
        // The path, with its extension, has to be known even when opening failed, so that a
        // message can name the file.
        QCOMPARE(QString::fromStdString(cSettings.path()), cPath);
        const QString cArgument = action.section(' ', 1);
        if (action.startsWith("set ")) {
            // "set d/e=5" is cut at the first space and then at the first '=' into the key d/e and
            // the value 5. setString() is expected to succeed wherever open() did, whether or not
            // the value differs.
            QCOMPARE(cSettings.setString(cArgument.section('=', 0, 0).toStdString(),
                                         cArgument.section('=', 1).toStdString()), opened);
        } else if (action.startsWith("remove ")) {
            // remove() tells whether there was anything to remove, which in these rows is also
            // whether the file changes.
            QCOMPARE(cSettings.remove(cArgument.toStdString()), written);
        }
    }
    QCOMPARE(readBytes(cPath) != file, written);
    if (check.isEmpty())
        return;

    UserSettings cRead;
    QVERIFY(cRead.open(name("w").constData(), group.toUtf8().constData()));
    std::string cValue;
    const bool bMissing = check.startsWith('!');
    const std::string cKey = (bMissing ? check.mid(1) : check.section('=', 0, 0)).toStdString();
    QCOMPARE(cRead.getString(cKey, cValue), !bMissing);
    if (!bMissing)
        QCOMPARE(QString::fromStdString(cValue), check.section('=', 1));
}

void TestUserSettings::storedText_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bool true") << "bool" << "1" << "true";
    QTest::newRow("bool false") << "bool" << "0" << "false";
    QTest::newRow("negative int") << "int" << "-5" << "-5";
    // This value has no positive counterpart in int, so a conversion that negates it first would
    // go wrong here.
    QTest::newRow("smallest int") << "int" << "-2147483648" << "-2147483648";
    QTest::newRow("largest uint64") << "uint64" << "18446744073709551615" << "18446744073709551615";
    // Characters with a meaning in XML have to come back exactly as they were set.
    QTest::newRow("text with markup") << "string" << "a<b>&\"c\"" << "a<b>&\"c\"";
}

void TestUserSettings::storedText()
{
    QFETCH(QString, kind);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(name("t").constData(), "g"));
        bool bSet = false;
        if (kind == "bool")
            bSet = cSettings.setBool("k", value == "1");
        else if (kind == "int")
            bSet = cSettings.setInt("k", value.toInt());
        else if (kind == "uint64")
            bSet = cSettings.setUInt64("k", value.toULongLong());
        else
            bSet = cSettings.setString("k", value.toStdString());
        QVERIFY(bSet);
    }
    UserSettings cRead;
    QVERIFY(cRead.open(name("t").constData(), "g"));
    std::string cValue;
    // Read as text, so this checks how the typed setters write a value: a bool is stored as a word
    // and not as 1 or 0.
    QVERIFY(cRead.getString("k", cValue));
    QCOMPARE(QString::fromStdString(cValue), expected);
}

void TestUserSettings::typedRead_data()
{
    QTest::addColumn<QString>("text"); // null: key missing
    QTest::addColumn<bool>("boolValue");
    // Expected from getInt() and getUInt64() alike.
    QTest::addColumn<bool>("intRead");
    QTest::addColumn<int>("intValue");
    QTest::addColumn<quint64>("uint64Value");

    const quint64 nMax = std::numeric_limits<quint64>::max();
    QTest::newRow("true") << "true" << true << true << 0 << quint64(0);
    // Only the exact text "true" reads as true; another spelling, or 1 in the next row, reads as
    // false.
    QTest::newRow("TRUE") << "TRUE" << false << true << 0 << quint64(0);
    QTest::newRow("1") << "1" << false << true << 1 << quint64(1);
    // Text that is no whole number in range counts as read and gives 0: the leading 12 is not
    // taken over here, and -5 in the next row is not wrapped around for uint64.
    QTest::newRow("12abc") << "12abc" << false << true << 0 << quint64(0);
    QTest::newRow("-5") << "-5" << false << true << -5 << quint64(0);
    // One more than the largest int, so getInt() gives 0 while getUInt64() gives the number
    // itself.
    QTest::newRow("int overflow") << "2147483648" << false << true << 0 << quint64(2147483648u);
    QTest::newRow("uint64 max") << "18446744073709551615" << false << true << 0 << nMax;
    QTest::newRow("uint64 overflow") << "18446744073709551616" << false << true << 0 << quint64(0);
    // An empty value reads like a missing key: both getters return false and leave the caller's 77
    // in place.
    QTest::newRow("empty") << "" << false << false << 77 << quint64(77);
    QTest::newRow("missing") << QString() << false << false << 77 << quint64(77);
}

void TestUserSettings::typedRead()
{
    QFETCH(QString, text);
    QFETCH(bool, boolValue);
    QFETCH(bool, intRead);
    QFETCH(int, intValue);
    QFETCH(quint64, uint64Value);

    UserSettings cSettings;
    QVERIFY(cSettings.open(name("r").constData(), "g"));
    if (!text.isNull())
        QVERIFY(cSettings.setString("k", text.toStdString()));

    QCOMPARE(cSettings.getBool("k"), boolValue);
    int nInt = 77;
    QCOMPARE(cSettings.getInt("k", nInt), intRead);
    QCOMPARE(nInt, intValue);
    std::uint64_t nUInt64 = 77;
    QCOMPARE(cSettings.getUInt64("k", nUInt64), intRead);
    QCOMPARE(quint64(nUInt64), uint64Value);
}

// Pins what happens to a key that has sub-items and is given a value as well. The text goes behind
// the sub-items, two calls leave "yy" there, and getString() reports no value. An empty value can
// be set, yet reads as if there were none.
void TestUserSettings::subItemsBeforeText()
{
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(name("s").constData(), "g"));
        QVERIFY(cSettings.setString("a/b", "x"));
        QVERIFY(cSettings.setString("a", "y"));
        QVERIFY(cSettings.setString("a", "y"));
        std::string cValue;
        QVERIFY(!cSettings.getString("a", cValue));
        QVERIFY(cSettings.setString("e", ""));
    }
    QVERIFY(readBytes(m_pDir->filePath("s.settings"))
                .contains("<item name=\"a\">\r\n            <item name=\"b\">x</item>yy</item>"));
    UserSettings cRead;
    QVERIFY(cRead.open(name("s").constData(), "g"));
    std::string cValue;
    QVERIFY(!cRead.getString("e", cValue));
}

// What follows the last slash of the key is ignored, and the names found are added as full keys:
// "a/device." lists a/x and a/y. A key without a slash names no parent, so nothing is listed.
void TestUserSettings::childKeys_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("prefilled");
    QTest::addColumn<bool>("result");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("a/") << "a/" << false << true << QStringList{"a/x", "a/y"};
    QTest::newRow("last segment ignored") << "a/device." << false << true << QStringList{"a/x", "a/y"};
    QTest::newRow("no slash") << "a" << false << false << QStringList();
    QTest::newRow("deeper") << "a/x/" << false << true << QStringList{"a/x/z"};
    QTest::newRow("no children") << "a/y/" << false << false << QStringList();
    // The result tells whether the list holds anything afterwards, not whether something was
    // added: "old" alone makes it true.
    QTest::newRow("no children, list not empty") << "a/y/" << true << true << QStringList{"old"};
    QTest::newRow("missing") << "b/" << false << false << QStringList();
    // The parent is repeated as the caller spelled it, with both slashes.
    QTest::newRow("empty segment") << "c//" << false << true << QStringList{"c//d"};
}

void TestUserSettings::childKeys()
{
    QFETCH(QString, key);
    QFETCH(bool, prefilled);
    QFETCH(bool, result);
    QFETCH(QStringList, expected);

    UserSettings cSettings;
    QVERIFY(cSettings.open(name("c").constData(), "g"));
    QVERIFY(cSettings.setString("a/x/z", "1"));
    QVERIFY(cSettings.setString("a/y", "2"));
    QVERIFY(cSettings.setString("c//d", "3"));

    std::vector<std::string> cKeys;
    if (prefilled)
        cKeys.push_back("old");
    QCOMPARE(cSettings.childKeys(key.toStdString(), cKeys), result);
    QStringList cList;
    for (const std::string& cKey : cKeys)
        cList << QString::fromStdString(cKey);
    QCOMPARE(cList, expected);
}

void TestUserSettings::roundTrip()
{
    const quint64 nMax = std::numeric_limits<quint64>::max();
    {
        UserSettings cFirst;
        QVERIFY(cFirst.open(name("rt").constData(), "one"));
        QVERIFY(cFirst.setString("watches/0/name", "x"));
        QVERIFY(cFirst.setBool("flags/on", true));
        QVERIFY(cFirst.setInt("watches/number", 3));
        QVERIFY(cFirst.setUInt64("big", nMax));
        QVERIFY(cFirst.setString("a//b", "empty segment"));
    }
    {
        UserSettings cSecond;
        QVERIFY(cSecond.open(name("rt").constData(), "one"));
        int nNumber = 0;
        QVERIFY(cSecond.getInt("watches/number", nNumber));
        QCOMPARE(nNumber, 3);
        QVERIFY(cSecond.setInt("watches/number", 4));
        // Takes the item "on" below it along, which is why "flags/on" reads as false at the end.
        QVERIFY(cSecond.remove("flags"));
        // The same object moves to another group while it has unsaved changes; the 4 set above
        // must still reach the file.
        QVERIFY(cSecond.open(name("rt").constData(), "two"));
        QVERIFY(cSecond.setString("k", "v"));
    }
    UserSettings cThird;
    QVERIFY(cThird.open(name("rt").constData(), "one"));
    std::string cValue;
    QVERIFY(cThird.getString("watches/0/name", cValue));
    QCOMPARE(cValue, std::string("x"));
    int nNumber = 0;
    QVERIFY(cThird.getInt("watches/number", nNumber));
    QCOMPARE(nNumber, 4);
    QVERIFY(!cThird.getBool("flags/on"));
    std::uint64_t nBig = 0;
    QVERIFY(cThird.getUInt64("big", nBig));
    QCOMPARE(quint64(nBig), nMax);
    QVERIFY(cThird.getString("a//b", cValue));
    QCOMPARE(cValue, std::string("empty segment"));
    QVERIFY(cThird.open(name("rt").constData(), "two"));
    QVERIFY(cThird.getString("k", cValue));
    QCOMPARE(cValue, std::string("v"));
}

// Without open() there is no group to work on, so writing, reading, removing and listing all have
// to return false.
void TestUserSettings::notOpen()
{
    UserSettings cSettings;
    std::string cValue;
    std::vector<std::string> cKeys;
    QVERIFY(!cSettings.isOpen());
    QVERIFY(!cSettings.setString("a", "1"));
    QVERIFY(!cSettings.getString("a", cValue));
    QVERIFY(!cSettings.remove("a"));
    QVERIFY(!cSettings.childKeys("a/", cKeys));
}

void TestUserSettings::reopen()
{
    writeBytes(m_pDir->filePath("bad.settings"), "<other/>");
    UserSettings cSettings;
    QVERIFY(cSettings.open(name("good").constData(), "g"));
    QVERIFY(cSettings.setString("a", "1"));
    // The group of the earlier file is gone with its tree.
    QVERIFY(!cSettings.open(name("bad").constData(), "g"));
    // isOpen() stays true after the failed open, so it does not tell whether values can be stored;
    // the false from setString() does.
    QVERIFY(cSettings.isOpen());
    QVERIFY(!cSettings.setString("a", "2"));

    // The refused 2 must not have ended up in the file that was open before.
    UserSettings cRead;
    QVERIFY(cRead.open(name("good").constData(), "g"));
    std::string cValue;
    QVERIFY(cRead.getString("a", cValue));
    QCOMPARE(cValue, std::string("1"));
}

// Many items under one key: every read, write and removal gives what a plain map of the values gives, and an item
// named twice in the file reads as its first.
void TestUserSettings::manyItemsAgainstAPlainMap()
{
    QByteArray cFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><group name=\"g\"><item name=\"list\">";
    for (int n = 0; n < 100; ++n)
        cFile += "<item name=\"" + QByteArray::number(n) + "\"><item name=\"v\">" + QByteArray::number(n) + "</item></item>";
    // A second item "7" at the end of the list, hidden by the first for as long as that one
    // exists.
    cFile += "<item name=\"7\"><item name=\"v\">second</item></item></item></group></settings>\n";
    writeBytes(m_pDir->filePath("many.settings"), cFile);
    std::map<int, std::string> cExpected;
    for (int n = 0; n < 100; ++n)
        cExpected[n] = std::to_string(n);
    UserSettings cSettings;
    QVERIFY(cSettings.open(name("many").constData(), "g"));
    // A fixed seed, so that a failure comes back with the same steps.
    QRandomGenerator cRandom(83);
    for (int nStep = 0; nStep < 3000; ++nStep) {
        // The numbers 100 to 159 are not in the file at first, so reads and removals can miss and
        // writes create items. Of the six draws below, one writes, one removes and four read.
        const int n = int(cRandom.bounded(160u));
        const std::string cKey = "list/" + std::to_string(n) + "/v";
        switch (cRandom.bounded(6u)) {
        case 0:
            QVERIFY(cSettings.setString(cKey, "s" + std::to_string(nStep)));
            cExpected[n] = "s" + std::to_string(nStep);
            break;
        case 1:
            // Removes the whole item with its "v". The comparison has to come before the erase,
            // which changes what is expected.
            QCOMPARE(cSettings.remove("list/" + std::to_string(n)), cExpected.count(n) != 0);
            cExpected.erase(n);
            // A second item of that name comes to light.
            if (n == 7 && cFile.contains("second")) {
                // With the first "7" gone the key reads "second". cFile doubles as the marker that
                // this has not happened yet; emptying it keeps later removals of 7 from bringing
                // the value back.
                cExpected[7] = "second";
                cFile.clear();
            }
            break;
        default: {
            std::string cValue;
            QCOMPARE(cSettings.getString(cKey, cValue), cExpected.count(n) != 0);
            // Asked with count() first, because cExpected[n] would add a missing entry and falsify
            // the steps after it.
            if (cExpected.count(n))
                QCOMPARE(cValue, cExpected[n]);
        }
        }
    }
}

void TestUserSettings::unreadableFileIsKept_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("problem");
    // The expected text is the system's own message for the error, so the row does not depend on
    // its wording.
    QTest::newRow("no read permission") << "mode 000" << qt_error_string(EACCES);
    QTest::newRow("named pipe") << "pipe" << "it is not a regular file";
    QTest::newRow("folder") << "folder" << "it is not a regular file";
}

// A file that cannot be read says why, is not waited on, and is never written whatever is set.
void TestUserSettings::unreadableFileIsKept()
{
    QFETCH(QString, kind);
    QFETCH(QString, problem);
    const QString cPath = m_pDir->filePath("u.settings");
    // Opening a named pipe for reading normally blocks until there is a writer, so an open() that
    // did not look at the file type would hang here.
    if (kind == "pipe")
        QCOMPARE(::mkfifo(QFile::encodeName(cPath).constData(), 0600), 0);
    else if (kind == "folder")
        QVERIFY(QDir().mkdir(cPath));
    else
        writeBytes(cPath, s_existing);
    {
        // Filled for one kind only, yet it lasts to the end of the block and so covers open() and
        // setString(). Permission bits do not stop the superuser, so the mode alone would not make
        // the read fail in a test run as root.
        std::optional<TestSupport::UnprivilegedFileAccess> cAccess;
        if (kind == "mode 000") {
            QVERIFY(QFile::setPermissions(cPath, QFileDevice::Permissions()));
            cAccess.emplace();
        }
        const TestSupport::PipeRescue cRescue(cPath);
        UserSettings cSettings;
        QVERIFY(!cSettings.open(name("u").constData(), "g"));
        QCOMPARE(QString::fromStdString(cSettings.problem()), problem);
        QVERIFY(!cSettings.setString("a", "2"));
    }
    // Looked at once cSettings is destroyed: a save that replaced the pipe or the folder would
    // have left a regular file.
    const QFileInfo cAfter(cPath);
    QCOMPARE(cAfter.isDir(), kind == "folder");
    QCOMPARE(cAfter.isFile(), kind == "mode 000");
    if (kind == "mode 000") {
        struct stat cStat;
        QCOMPARE(::stat(QFile::encodeName(cPath).constData(), &cStat), 0);
        // The mode is still 000; a new file put in its place would normally have other permission
        // bits.
        QCOMPARE(cStat.st_mode & 07777, 0u);
        QCOMPARE(readBytes(cPath), s_existing);
    }
}

void TestUserSettings::failedSaveIsTold_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("problem");
    // A write beyond the file size limit fails with EFBIG, which stands here for a failure while
    // the data is written.
    QTest::newRow("disk full") << "file size limit" << qt_error_string(EFBIG);
    // The folder is renamed while the object is open, so the path it saves to no longer exists.
    QTest::newRow("folder gone") << "folder moved" << qt_error_string(ENOENT);
}

// A save that fails says why and leaves the file as it was; the changes stay for the next save.
void TestUserSettings::failedSaveIsTold()
{
    QFETCH(QString, cause);
    QFETCH(QString, problem);
    const QString cPath = m_pDir->filePath("s.settings");
    writeBytes(cPath, s_existing);
    const std::string cValue(200, 'v');
    UserSettings cSettings;
    QVERIFY(cSettings.open(name("s").constData(), "g"));
    QVERIFY(cSettings.setString("a", cValue));
    const QString cMoved = m_pDir->path() + "-moved";
    {
        // Lasts only for the block, so that the second save further down can succeed.
        std::optional<TestSupport::FileSizeLimit> cLimit;
        if (cause == "file size limit")
            cLimit.emplace();
        else
            QVERIFY(QDir().rename(m_pDir->path(), cMoved));
        QVERIFY(!cSettings.save());
    }
    // Moved back before the comparison and the second save, which both use the old path.
    if (cause == "folder moved")
        QVERIFY(QDir().rename(cMoved, m_pDir->path()));
    QCOMPARE(QString::fromStdString(cSettings.saveProblem()), problem);
    // Still the old bytes: a failed save must not leave a shortened or half-written file.
    QCOMPARE(readBytes(cPath), s_existing);

    // No value is set again: the change is still pending, this save writes it, and the earlier
    // problem is cleared.
    QVERIFY(cSettings.save());
    QVERIFY(cSettings.saveProblem().empty());
    UserSettings cRead;
    QVERIFY(cRead.open(name("s").constData(), "g"));
    std::string cStored;
    QVERIFY(cRead.getString("a", cStored));
    QCOMPARE(cStored, cValue);
}

void TestUserSettings::twoObjectsOnOneFile_data()
{
    QTest::addColumn<QString>("secondGroup");
    QTest::addColumn<bool>("firstSavedLast");
    QTest::newRow("one group, the first saved last") << "g" << true;
    QTest::newRow("one group, the first saved first") << "g" << false;
    QTest::newRow("two groups, the first saved last") << "h" << true;
    QTest::newRow("two groups, the first saved first") << "h" << false;
}

// Two objects open on one file at once: each reads what the other changed, and the file ends with the changes
// of both, whichever is saved last.
void TestUserSettings::twoObjectsOnOneFile()
{
    QFETCH(QString, secondGroup);
    QFETCH(bool, firstSavedLast);
    writeBytes(m_pDir->filePath("t.settings"), s_existing);
    auto pFirst = std::make_unique<UserSettings>();
    QVERIFY(pFirst->open(name("t").constData(), "g"));
    QVERIFY(pFirst->setString("first/x", "1"));
    auto pSecond = std::make_unique<UserSettings>();
    QVERIFY(pSecond->open(name("t").constData(), secondGroup.toUtf8().constData()));
    std::string cValue;
    // "first/x" has not been saved yet, so the second object can only know it from state shared
    // with the first. In group "h" the key does not exist.
    QCOMPARE(pSecond->getString("first/x", cValue), secondGroup == "g");
    QVERIFY(pSecond->setString("second/y", "2"));
    // With the second object on "h" there is no "a" to remove, and the one in "g" has to stay.
    QVERIFY(pSecond->remove("a") == (secondGroup == "g"));
    QCOMPARE(pFirst->getString("second/y", cValue), secondGroup == "g");
    // Destroying an object saves it, so the order of the resets is the order of saving. The last
    // reset() does nothing if the pointer is already empty.
    if (firstSavedLast)
        pSecond.reset();
    pFirst.reset();
    pSecond.reset();

    UserSettings cFirst;
    QVERIFY(cFirst.open(name("t").constData(), "g"));
    QVERIFY(cFirst.getString("first/x", cValue));
    QCOMPARE(cValue, std::string("1"));
    QCOMPARE(cFirst.getString("a", cValue), secondGroup != "g");
    UserSettings cSecond;
    QVERIFY(cSecond.open(name("t").constData(), secondGroup.toUtf8().constData()));
    QVERIFY(cSecond.getString("second/y", cValue));
    QCOMPARE(cValue, std::string("2"));
}

void TestUserSettings::keysWithEmptyParts_data()
{
    QTest::addColumn<QByteArray>("before"); // the group's items in the file before; empty: no file
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("written"); // the group's items as written
    // Here the empty part before the leading slash is an item of its own, named "", around
    // "deploy".
    const QByteArray cLegacy = "<item name=\"\"><item name=\"deploy\"><item name=\"x\">old</item></item></item>";
    const QByteArray cDeploy = "<item name=\"deploy\">\r\n            <item name=\"x\">v</item>\r\n        </item>";
    QTest::newRow("leading slash") << QByteArray() << "/deploy/x" << cDeploy;
    QTest::newRow("two slashes") << QByteArray() << "deploy//x" << cDeploy;
    QTest::newRow("trailing slash: the item's own value")
        << QByteArray() << "deploy/x/"
        << QByteArray("<item name=\"deploy\">\r\n            <item name=\"x\">\r\n                <item name=\"\">v"
                      "</item>\r\n            </item>\r\n        </item>");
    // "/deploy/x" is first read through the item named "" and then written as deploy/x; the
    // expected group has no item named "" left.
    QTest::newRow("leading slash stored as an item named \"\" before") << cLegacy << "/deploy/x" << cDeploy;
}

// Empty parts of a key make no items named "", but for the value slot a trailing '/' names; a value stored so
// before is read, and moves where it belongs when written.
void TestUserSettings::keysWithEmptyParts()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, written);
    const QString cPath = m_pDir->filePath("k.settings");
    if (!before.isEmpty())
        writeBytes(cPath, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><group name=\"g\">" + before
                              + "</group></settings>\n");
    std::string cValue;
    {
        UserSettings cSettings;
        QVERIFY(cSettings.open(name("k").constData(), "g"));
        // In the rows without a file the group is new and empty, so the key must not be found.
        QCOMPARE(cSettings.getString(key.toStdString(), cValue), !before.isEmpty());
        if (!before.isEmpty())
            QCOMPARE(cValue, std::string("old"));
        QVERIFY(cSettings.setString(key.toStdString(), "v"));
    }
    const QByteArray cFile = readBytes(cPath);
    // Covers the group from its start tag to its end tag, so an old item left beside the new one
    // would show.
    QVERIFY2(cFile.contains("<group name=\"g\">\r\n        " + written + "\r\n    </group>"), cFile.constData());
    UserSettings cRead;
    QVERIFY(cRead.open(name("k").constData(), "g"));
    QVERIFY(cRead.getString(key.toStdString(), cValue));
    QCOMPARE(cValue, std::string("v"));
}

QTEST_APPLESS_MAIN(TestUserSettings)
#include "tst_usersettings.moc"
