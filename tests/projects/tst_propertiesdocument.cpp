/*
 * Exercises PropertiesDocument with real files: a test writes definition XML into a temporary
 * folder, opens it, inspects or edits the table m_cProperties, saves or reloads, and then compares
 * the table, the bytes on disk or the error text. Functions ending in _data supply the rows that
 * the test of the same name fetches column by column. The tests share one folder but use different
 * file names, and tests that run over several rows rewrite their file for each row.
 * PropertiesDocument objects are local to a test, so no table content passes from one test to the
 * next.
 */
#include "vrn/projects/PropertiesDocument.h"

#include "TestSupport.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <optional>

#include <cerrno>

using Morvanth::Vrn::Projects::ProjectFile;
using Morvanth::Vrn::Projects::PropertiesDocument;

namespace {

// Input with the irregular cases side by side: an escaped ampersand, an empty option between two
// others, a lone option whose name is 7, a property without a name, a differently named element
// that has a name, and a second configuration. Reading it must give OPT, ONE and ALIASED: the
// nameless entry and the second configuration are left out, while the element's own tag does not
// matter.
const char g_cFile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<project>\n"
    "  <configurations>\n"
    "    <configuration>\n"
    "      <property name=\"OPT\"><description>Level &amp; more</description><default>-O2</default>\n"
    "        <options><option>-O0</option><option/><option>-O2</option></options></property>\n"
    "      <property name=\"ONE\"><options><option name=\"7\">only</option></options></property>\n"
    "      <property><default>no name</default></property>\n"
    "      <other name=\"ALIASED\"><alias>OPT</alias></other>\n"
    "    </configuration>\n"
    "    <configuration><property name=\"SECOND\"/></configuration>\n"
    "  </configurations>\n"
    "</project>\n";

// Gives the options of a property, or the single entry "missing" if the table has no such name.
// That keeps an absent property distinct from one that is present with an empty list, which a
// check for empty() relies on.
std::vector<std::string> options(const PropertiesDocument& in_cDocument, const QString& in_cName)
{
    const ProjectFile::Property* pRecord = in_cDocument.m_cProperties.find(in_cName);
    return pRecord ? pRecord->options : std::vector<std::string>{"missing"};
}

// A definition file in the written form with one property: its lines between the name and the end.
QByteArray writtenDefinitions(const QByteArray& in_cLines)
{
    // The lines passed in must end in a plain \n, because the replacement at the end turns each \n
    // into \r\n and an existing \r\n would become \r\r\n.
    QByteArray cText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<project>\n"
                       "    <configurations>\n"
                       "        <configuration>\n"
                       "            <property name=\"LEVELS\">\n" +
                       in_cLines +
                       "            </property>\n"
                       "        </configuration>\n"
                       "    </configurations>\n"
                       "</project>\n";
    return cText.replace("\n", "\r\n");
}

} // namespace

// Property definition files: read into the table, written back through another document, refreshed in place.
class TestPropertiesDocument : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs these slots in the order of declaration and calls a _data slot to fill the
    // table for its test, so the name before the suffix must match exactly.
    void readWrite();
    void unchangedWhenSaved_data();
    void unchangedWhenSaved();
    void editChangesOnlyIt();
    void reopenRefreshes();
    void failures_data();
    void failures();
    void failedSaveSaysWhy_data();
    void failedSaveSaysWhy();

private:
    // Lives as long as the test object, and its destructor removes the folder with the files in
    // it.
    QTemporaryDir m_cDir;
};

void TestPropertiesDocument::readWrite()
{
    const QString cFile = m_cDir.filePath("defs.props");
    TestSupport::writeBytes(cFile, g_cFile);
    PropertiesDocument cDocument;
    // The spy has to exist before open(), since it counts only signals emitted after it was
    // connected.
    QSignalSpy cContents(&cDocument, &Core::IDocument::contentsChanged);
    QString cError;
    QCOMPARE(cDocument.open(&cError, cFile, cFile), Core::IDocument::Success);
    QCOMPARE(cContents.count(), 1);
    QCOMPARE(cDocument.displayName(), QStringLiteral("defs.props"));
    QCOMPARE(cDocument.m_cProperties.keys(), QStringList({"OPT", "ONE", "ALIASED"}));
    const ProjectFile::Property cOpt = cDocument.m_cProperties.value("OPT");
    QCOMPARE(cOpt.description, std::string("Level & more"));
    QCOMPARE(cOpt.defaultValue, std::string("-O2"));
    // Permission 2 and state 4 do not appear in the XML, so reading must set them; kitProperty
    // likewise comes from the file's name.
    QCOMPARE(cOpt.permission, 2);
    QCOMPARE(int(cOpt.state), 4);
    QCOMPARE(cOpt.kitProperty, std::string("defs.props"));
    // The empty element keeps its place, so -O2 stays at index 2.
    QCOMPARE(options(cDocument, "OPT"), (std::vector<std::string>{"-O0", "", "-O2"}));
    // A lone option is read as two entries, the second one empty, and its name 7 does not move it
    // to another index.
    QCOMPARE(options(cDocument, "ONE"), (std::vector<std::string>{"only", ""}));
    QCOMPARE(cDocument.m_cProperties.value("ALIASED").alias, std::string("OPT"));
    // No padding happens when there are no options at all. The helper would return "missing" for
    // an absent property, so this also shows that ALIASED is in the table.
    QVERIFY(options(cDocument, "ALIASED").empty());

    // Saved with an empty name: merged into the real file given to open, one configuration left.
    cDocument.setModified();
    QVERIFY(cDocument.isModified());
    QVERIFY(cDocument.save(&cError));
    QVERIFY(!cDocument.isModified());
    QVERIFY(!TestSupport::readBytes(cFile).contains("SECOND"));
    // A new file holds the table in its order.
    const QString cCopy = m_cDir.filePath("copy.props");
    QVERIFY(cDocument.save(&cError, cCopy));
    const QByteArray cWritten = TestSupport::readBytes(cCopy);
    // Carriage returns are removed first, so this compares the text and not the line endings.
    // Options are named by their index in the table: -O2 keeps "2" although the empty entry at 1
    // is skipped, and the empty second entry of ONE is not written. Description, default, alias
    // and options appear even when they are empty.
    QCOMPARE(QString::fromUtf8(cWritten).remove('\r'),
             QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                            "<project>\n"
                            "    <configurations>\n"
                            "        <configuration>\n"
                            "            <property name=\"OPT\">\n"
                            "                <description>Level &amp; more</description>\n"
                            "                <default>-O2</default>\n"
                            "                <alias/>\n"
                            "                <options>\n"
                            "                    <option name=\"0\">-O0</option>\n"
                            "                    <option name=\"2\">-O2</option>\n"
                            "                </options>\n"
                            "            </property>\n"
                            "            <property name=\"ONE\">\n"
                            "                <description/>\n"
                            "                <default/>\n"
                            "                <alias/>\n"
                            "                <options>\n"
                            "                    <option name=\"0\">only</option>\n"
                            "                </options>\n"
                            "            </property>\n"
                            "            <property name=\"ALIASED\">\n"
                            "                <description/>\n"
                            "                <default/>\n"
                            "                <alias>OPT</alias>\n"
                            "                <options/>\n"
                            "            </property>\n"
                            "        </configuration>\n"
                            "    </configurations>\n"
                            "</project>\n"));

    // Both the merged file and the new one are read by a fresh document, to show that saving loses
    // nothing beyond the differences allowed for below.
    for (const QString& cPath : {cFile, cCopy}) {
        PropertiesDocument cOther;
        QCOMPARE(cOther.open(&cError, cPath, cPath), Core::IDocument::Success);
        QCOMPARE(cOther.m_cProperties.keys(), cDocument.m_cProperties.keys());
        for (const QString& cName : cOther.m_cProperties.keys()) {
            // The expected record is a copy adjusted to the file being read, as kitProperty
            // follows the file name. ONE needs no adjustment: its single written option is padded
            // to {"only", ""} again on reading.
            ProjectFile::Property cExpected = cDocument.m_cProperties.value(cName);
            cExpected.kitProperty = QFileInfo(cPath).fileName().toStdString();
            // The empty option between two others is not written into another file; its own file keeps it.
            if (cName == "OPT" && cPath == cCopy)
                cExpected.options = {"-O0", "-O2"};
            QVERIFY(cOther.m_cProperties.value(cName) == cExpected);
        }
    }
}

// Saved over itself with nothing edited, a file in the written form keeps every byte: its option names, the
// elements it has and has not, its empty options.
void TestPropertiesDocument::unchangedWhenSaved_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::newRow("all elements, options by index")
        << writtenDefinitions("                <description>Levels</description>\n"
                              "                <default>4</default>\n"
                              "                <alias/>\n"
                              "                <options>\n"
                              "                    <option name=\"0\">2</option>\n"
                              "                    <option name=\"1\">4</option>\n"
                              "                </options>\n");
    // Numbering by index would turn this name into "0", so the row shows that an existing name is
    // kept.
    QTest::newRow("one option, named 1")
        << writtenDefinitions("                <default>4</default>\n"
                              "                <options>\n"
                              "                    <option name=\"1\">4</option>\n"
                              "                </options>\n");
    // Guards against adding the empty alias and options elements that a new file would get.
    QTest::newRow("no alias, no options") << writtenDefinitions("                <description>Levels</description>\n"
                                                                "                <default>4</default>\n");
    // In a new file the empty option would be dropped and the other one given a name; here both
    // must stay as they are.
    QTest::newRow("empty option, options without names")
        << writtenDefinitions("                <options>\n"
                              "                    <option/>\n"
                              "                    <option>4</option>\n"
                              "                </options>\n");
}

void TestPropertiesDocument::unchangedWhenSaved()
{
    QFETCH(QByteArray, file);
    const QString cFile = m_cDir.filePath("same.props");
    TestSupport::writeBytes(cFile, file);
    PropertiesDocument cDocument;
    QString cError;
    QCOMPARE(cDocument.open(&cError, cFile, cFile), Core::IDocument::Success);
    cDocument.setModified();
    QVERIFY(cDocument.save(&cError));
    // Carriage returns are left in on both sides, so the line endings are part of the comparison.
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cFile)), QString::fromUtf8(file));
}

// A changed default changes that element only; changed options are written by their index; an element new to
// the file (an option of a new index, a description) goes after the file's elements of its level.
void TestPropertiesDocument::editChangesOnlyIt()
{
    const QString cFile = m_cDir.filePath("edit.props");
    TestSupport::writeBytes(cFile, writtenDefinitions("                <default>4</default>\n"
                                                      "                <options>\n"
                                                      "                    <option name=\"1\">4</option>\n"
                                                      "                </options>\n"));
    PropertiesDocument cDocument;
    QString cError;
    QCOMPARE(cDocument.open(&cError, cFile, cFile), Core::IDocument::Success);
    // find() gives a pointer to the record in the table, so the edit takes effect in place. No
    // setModified() follows: save() is expected to write the change regardless.
    cDocument.m_cProperties.find("LEVELS")->defaultValue = "8";
    QVERIFY(cDocument.save(&cError));
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cFile)),
             QString::fromUtf8(writtenDefinitions("                <default>8</default>\n"
                                                  "                <options>\n"
                                                  "                    <option name=\"1\">4</option>\n"
                                                  "                </options>\n")));
    // Index 0 is now "4" and index 1 is "8". The file's option named 1 therefore changes its text
    // from 4 to 8, and index 0, which has no element yet, is appended after it, so the file lists
    // 1 before 0.
    cDocument.m_cProperties.find("LEVELS")->options = {"4", "8"};
    QVERIFY(cDocument.save(&cError));
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cFile)),
             QString::fromUtf8(writtenDefinitions("                <default>8</default>\n"
                                                  "                <options>\n"
                                                  "                    <option name=\"1\">8</option>\n"
                                                  "                    <option name=\"0\">4</option>\n"
                                                  "                </options>\n")));
    // An element new to the file follows the property's elements.
    cDocument.m_cProperties.find("LEVELS")->description = "Levels";
    QVERIFY(cDocument.save(&cError));
    // A new file would have the description first; a merge leaves the existing elements where they
    // are and puts it last.
    QCOMPARE(QString::fromUtf8(TestSupport::readBytes(cFile)),
             QString::fromUtf8(writtenDefinitions("                <default>8</default>\n"
                                                  "                <options>\n"
                                                  "                    <option name=\"1\">8</option>\n"
                                                  "                    <option name=\"0\">4</option>\n"
                                                  "                </options>\n"
                                                  "                <description>Levels</description>\n")));
}

// Covers what a reload replaces and what it keeps. A came from this file and is no longer in it,
// so it goes; F names another file and U was never read from one, so both stay. B is refreshed in
// place.
void TestPropertiesDocument::reopenRefreshes()
{
    const QString cFile = m_cDir.filePath("a.props");
    TestSupport::writeBytes(cFile, "<project><configurations><configuration>"
                                   "<property name=\"A\"><default>1</default></property>"
                                   "<property name=\"B\"><options><option>x</option><option>y</option></options>"
                                   "</property></configuration></configurations></project>");
    PropertiesDocument cDocument;
    ProjectFile::Property cForeign;
    // State 4 is what reading a file sets, so F differs from this file's own records by its
    // kitProperty.
    cForeign.state = 4;
    cForeign.kitProperty = "other.props";
    cDocument.m_cProperties.insert("F", cForeign);
    cDocument.m_cProperties["U"].value = "user";
    QString cError;
    QCOMPARE(cDocument.open(&cError, cFile, cFile), Core::IDocument::Success);
    // The value is not part of the definition file, so the reload must not reset it.
    cDocument.m_cProperties["B"].value = "edited";
    TestSupport::writeBytes(cFile, "<project><configurations><configuration>"
                                   "<property name=\"B\"><default>2</default></property>"
                                   "</configuration></configurations></project>");
    // Created after open(), so the count covers the reload alone.
    QSignalSpy cFinished(&cDocument, &Core::IDocument::reloadFinished);
    QVERIFY(cDocument.reload(&cError, Core::IDocument::FlagReload, Core::IDocument::TypeContents));
    QCOMPARE(cFinished.count(), 1);
    // The entries that remain keep their order: F and U were there before the first open, and B
    // was added by it.
    QCOMPARE(cDocument.m_cProperties.keys(), QStringList({"F", "U", "B"}));
    const ProjectFile::Property cB = cDocument.m_cProperties.value("B");
    QCOMPARE(cB.defaultValue, std::string("2"));
    QCOMPARE(cB.value, std::string("edited"));
    // The new text has no options element for B, and the earlier list is kept rather than cleared.
    QCOMPARE(cB.options, (std::vector<std::string>{"x", "y"}));
}

// Result 1 stands for well-formed XML without a configuration to read and comes with no error
// text; result 2 stands for a file that cannot be parsed or found and comes with a message. The
// expected messages are only beginnings, as further details may follow them.
void TestPropertiesDocument::failures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::newRow("no configuration") << QByteArray("<project><configurations/></project>") << 1 << "";
    QTest::newRow("other top element") << QByteArray("<props/>") << 1 << "";
    QTest::newRow("not XML") << QByteArray("<project><configurations>") << 2
                             << "<b>bad.props</b>: Mismatched element found.  Possible additional information: ";
    QTest::newRow("missing") << QByteArray() << 2 << "<b>bad.props</b>: File not found.  Possible additional information: ";
}

void TestPropertiesDocument::failures()
{
    QFETCH(QByteArray, content);
    QFETCH(int, result);
    QFETCH(QString, error);
    const QString cFile = m_cDir.filePath("bad.props");
    // The rows share one file name. Without the removal, the row with empty content, which stands
    // for a missing file, would find the file of the row before it.
    QFile::remove(cFile);
    if (!content.isEmpty())
        TestSupport::writeBytes(cFile, content);
    PropertiesDocument cDocument;
    // An entry made before the failing open, to show that a failure leaves the table as it was.
    cDocument.m_cProperties["KEEP"].value = "1";
    QString cError;
    QCOMPARE(int(cDocument.open(&cError, cFile, cFile)), result);
    QVERIFY2(error.isEmpty() ? cError.isEmpty() : cError.startsWith(error), qPrintable(cError));
    QCOMPARE(cDocument.m_cProperties.keys(), QStringList({"KEEP"}));
    // A caller may pass no error string; the result must be the same as with one.
    QCOMPARE(cDocument.open(nullptr, cFile, cFile), Core::IDocument::OpenResult(result));

    cDocument.setModified();
    // The parent folders do not exist, so saving must fail and leave the modified flag set. Only
    // the start of the message is compared here; failedSaveSaysWhy() checks it whole.
    QVERIFY(!cDocument.save(&cError, m_cDir.filePath("no/such/folder/x.props")));
    QVERIFY2(cError.startsWith("Could not write '" + QDir::toNativeSeparators(m_cDir.filePath("no/such/folder/x.props"))
                               + "': "),
             qPrintable(cError));
    QVERIFY(cDocument.isModified());
}

// The cause is compared as text in the test, so a changed spelling here would select another
// branch there. The reasons are built from the error codes, which keeps them in the wording of the
// platform.
void TestPropertiesDocument::failedSaveSaysWhy_data()
{
    QTest::addColumn<QString>("cause");
    QTest::addColumn<QString>("reason");
    QTest::newRow("disk full") << "file size limit" << qt_error_string(EFBIG);
    QTest::newRow("folder missing") << "no folder" << qt_error_string(ENOENT);
}

// A save that fails names the reason, keeps the file as it was and the document modified.
void TestPropertiesDocument::failedSaveSaysWhy()
{
    QFETCH(QString, cause);
    QFETCH(QString, reason);
    // The folder "none" is not created, so in that row there is no file to write, open or compare.
    const QString cFile = m_cDir.filePath(cause == "no folder" ? "none/full.props" : "full.props");
    if (cause != "no folder")
        TestSupport::writeBytes(cFile, g_cFile);
    PropertiesDocument cDocument;
    QString cError;
    if (cause != "no folder")
        QCOMPARE(cDocument.open(&cError, cFile, cFile), Core::IDocument::OpenResult::Success);
    // Gives save() a real change to write; the comparison at the end shows that none of it reached
    // the file.
    cDocument.m_cProperties["ADDED"].description = std::string(200, 'd');
    cDocument.setModified();
    {
        // The optional lets one row set the limit while the block bounds its lifetime: it covers
        // the save and is gone before the checks below read the file.
        std::optional<TestSupport::FileSizeLimit> cLimit;
        if (cause == "file size limit")
            cLimit.emplace();
        QVERIFY(!cDocument.save(&cError, cFile));
    }
    QCOMPARE(cError, QStringLiteral("Could not write '%1': %2.").arg(QDir::toNativeSeparators(cFile), reason));
    QVERIFY(cDocument.isModified());
    // The whole original text must still be there, including the second configuration that a
    // successful save would drop; a truncated or half-written file would fail here.
    if (cause != "no folder")
        QCOMPARE(TestSupport::readBytes(cFile), QByteArray(g_cFile));
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestPropertiesDocument)
#include "tst_propertiesdocument.moc"
