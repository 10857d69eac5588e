/*
 * Exercises a tinyxml2-based document class by feeding it small XML texts and comparing what it
 * prints, writes, loads or reports. Qt Test runs a test slot once for each row its _data slot
 * adds, with init() before each run, so files left by one row cannot reach the next. The saving
 * tests put an older file at the target path, parse a document, call SaveFile and read the result
 * back, either byte for byte or through compactFile(), which ignores layout. Without the overwrite
 * flag, SaveFile merges the document into the older file, so most rows describe how nodes of the
 * two are matched.
 */
#include "common/Document.h"
#include "common/SortedVisitor.h"
#include "TestSupport.h"

#include <QtTest/QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using Morvanth::XML::Document;
using tinyxml2::XMLError;

// QFETCH moves row values through QVariant, so the XMLError column of load_data() needs this
// registration. It has to stand at global scope and before the first use of the type in a column.
Q_DECLARE_METATYPE(tinyxml2::XMLError)

namespace {

// The key lists are arrays closed by a null pointer, so an empty list still needs its terminator.
// The first list given to Document holds element names, the second attribute names.
const char* const s_empty[] = {nullptr};
const char* const s_name[] = {"name", nullptr};
const char* const s_project[] = {"project", nullptr};
const char* const s_namePath[] = {"name", "path", nullptr};

// The data rows cast these to int because the column is declared as int; makeDocument() turns the
// number back into key lists.
enum Keys { NoKeys, NameKey, ProjectNamePath };

// Returns a pointer because a tinyxml2 document cannot be copied. NoKeys, and any unknown number,
// takes the default branch with null in place of both lists. The sort flag reaches the document
// for NoKeys and NameKey.
std::unique_ptr<Document> makeDocument(int in_nKeys, bool in_bSorted = false)
{
    switch (in_nKeys) {
    case NameKey: return std::make_unique<Document>(s_empty, s_name, true, tinyxml2::PRESERVE_WHITESPACE, in_bSorted);
    case ProjectNamePath: return std::make_unique<Document>(s_project, s_namePath);
    default: return std::make_unique<Document>(nullptr, nullptr, true, tinyxml2::PRESERVE_WHITESPACE, in_bSorted);
    }
}

using TestSupport::readBytes;
using TestSupport::writeBytes;

// Prints into memory without line breaks or indentation, so two documents compare equal when their
// nodes and order do. The printer emits a byte order mark when the document has its mark flag set;
// it is cut off here so that expected texts need not mention it.
QString compact(const tinyxml2::XMLDocument& in_cDocument)
{
    tinyxml2::XMLPrinter cPrinter(nullptr, true);
    in_cDocument.Print(&cPrinter);
    QString cText = QString::fromUtf8(cPrinter.CStr());
    return cText.startsWith(QChar(0xFEFF)) ? cText.mid(1) : cText;
}

// Reads the file back with a plain tinyxml2 document, so the check does not rest on the class
// under test. Blank text between elements is dropped in parsing, which makes CR LF and indentation
// disappear. A file that does not parse gives a text that no expected XML can equal.
QString compactFile(const QString& in_cPath)
{
    tinyxml2::XMLDocument cDocument;
    if (cDocument.Parse(readBytes(in_cPath).constData()) != tinyxml2::XML_SUCCESS)
        return "<not well-formed>";
    return compact(cDocument);
}

} // namespace

// Qt Test finds the tests through the private slots that Q_OBJECT exposes: a slot named like
// another plus _data supplies its rows, and init() is run before each row rather than once for the
// class.
class TestDocument : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void merge_data();
    void merge();
    void writtenForm_data();
    void writtenForm();
    void byteOrderMark_data();
    void byteOrderMark();
    void unwritableTarget_data();
    void unwritableTarget();
    void sortedPrinting_data();
    void sortedPrinting();
    void sortedSave();
    void load_data();
    void load();
    void errorText_data();
    void errorText();
    void errorTextOfABadFile_data();
    void errorTextOfABadFile();
    void fileNames_data();
    void fileNames();

private:
    QString path(const QString& in_cName) const;

    // Owns the folder of the current row. Replacing the pointer deletes the previous folder with
    // its content.
    std::unique_ptr<QTemporaryDir> m_pDir;
};

QString TestDocument::path(const QString& in_cName) const
{
    return m_pDir->filePath(in_cName);
}

// A fresh folder for each row is what lets the rows marked "no file" find no file, although all
// rows of a test use the same file name. A failed check here keeps the row's test from running.
void TestDocument::init()
{
    m_pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_pDir->isValid());
}

// Each row gives the older file, the document saved over it and the compact result. Nodes found in
// both keep the file's place, nodes only in the file go, and nodes only in the document are added.
// What counts as the same node depends on the key lists, and most rows pin down one such case.
void TestDocument::merge_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<int>("keys");
    QTest::addColumn<bool>("overwrite");
    QTest::addColumn<QString>("expected");

    QTest::newRow("no file") << QByteArray() << QByteArray("<s><g name=\"a\"/></s>") << int(NameKey) << false
                             << "<s><g name=\"a\"/></s>";
    // QByteArray("") is empty but not null, so merge() writes a file of zero bytes, unlike in the
    // row before. Nothing can be merged from it, and the document is written as it is.
    QTest::newRow("empty file") << QByteArray("") << QByteArray("<s><g name=\"a\"/></s>") << int(NameKey) << false
                                << "<s><g name=\"a\"/></s>";
    // The older file lacks its closing tags. It cannot be parsed, yet the save still succeeds and
    // writes the document alone.
    QTest::newRow("malformed file") << QByteArray("<s><g name=\"x\">") << QByteArray("<s><g name=\"a\"/></s>")
                                    << int(NameKey) << false << "<s><g name=\"a\"/></s>";
    // a is missing from the document and goes, b is in both and stays, c is new and comes last.
    QTest::newRow("file order kept, new appended")
        << QByteArray("<settings><group name=\"a\"/><group name=\"b\"/></settings>")
        << QByteArray("<settings><group name=\"b\"/><group name=\"c\"/></settings>") << int(NameKey) << false
        << "<settings><group name=\"b\"/><group name=\"c\"/></settings>";
    // The document puts c ahead of b, but b is known from the file and holds its place; the new c
    // goes behind it.
    QTest::newRow("document order ignored for known nodes")
        << QByteArray("<settings><group name=\"a\"/><group name=\"b\"/></settings>")
        << QByteArray("<settings><group name=\"c\"/><group name=\"b\"/></settings>") << int(NameKey) << false
        << "<settings><group name=\"b\"/><group name=\"c\"/></settings>";
    // With name as the key, a changed name means another item, not an update: a is removed, and x
    // is added behind z although the document has it first.
    QTest::newRow("key attribute changed") << QByteArray("<r><item name=\"a\"/><item name=\"z\"/></r>")
                                           << QByteArray("<r><item name=\"x\"/><item name=\"z\"/></r>") << int(NameKey)
                                           << false << "<r><item name=\"z\"/><item name=\"x\"/></r>";
    QTest::newRow("comment only in file removed") << QByteArray("<r><!--note--><a/></r>") << QByteArray("<r><a/></r>")
                                                  << int(NameKey) << false << "<r><a/></r>";
    // A comment is matched by its text, so it stays ahead of a as in the file, not behind it as in
    // the document.
    QTest::newRow("comment in both keeps its place") << QByteArray("<r><!--c--><a/></r>")
                                                     << QByteArray("<r><a/><!--c--></r>") << int(NameKey) << false
                                                     << "<r><!--c--><a/></r>";
    // On a matched element p changes from 1 to 9 in place, q goes because the document lacks it, s
    // stays where it was, and t is added at the end.
    QTest::newRow("attributes merged") << QByteArray("<r><e name=\"k\" p=\"1\" q=\"2\" s=\"3\"/></r>")
                                       << QByteArray("<r><e s=\"3\" name=\"k\" p=\"9\" t=\"4\"/></r>") << int(NameKey)
                                       << false << "<r><e name=\"k\" p=\"9\" s=\"3\" t=\"4\"/></r>";
    // Attributes are matched by their names; an equal value does not make b the same attribute as
    // a.
    QTest::newRow("attribute renamed, same value") << QByteArray("<r><e a=\"1\"/></r>") << QByteArray("<r><e b=\"1\"/></r>")
                                                   << int(NameKey) << false << "<r><e b=\"1\"/></r>";
    // Text has its content as identity. "old" is not in the document and goes, b is kept, and
    // "new" counts as a new node, so it lands behind b.
    QTest::newRow("changed text appended") << QByteArray("<r><a>old<b/></a></r>") << QByteArray("<r><a>new<b/></a></r>")
                                           << int(NameKey) << false << "<r><a><b/>new</a></r>";
    // The kind of node is part of the identity: the text "a" must not match the element a, or the
    // file would keep the element.
    QTest::newRow("text and element with the same key") << QByteArray("<r><a/></r>") << QByteArray("<r>a</r>")
                                                        << int(NameKey) << false << "<r>a</r>";
    QTest::newRow("children of an emptied element removed") << QByteArray("<r><a><b/>t</a></r>")
                                                            << QByteArray("<r><a/></r>") << int(NameKey) << false
                                                            << "<r><a/></r>";
    // Matching is repeated inside matched elements: g is found in both, then its items 1, 2 and 3
    // are removed, kept and appended by the same rules.
    QTest::newRow("nested merge")
        << QByteArray("<s><g name=\"x\"><i name=\"1\">a</i><i name=\"2\">b</i></g></s>")
        << QByteArray("<s><g name=\"x\"><i name=\"2\">b</i><i name=\"3\">c</i></g></s>") << int(NameKey) << false
        << "<s><g name=\"x\"><i name=\"2\">b</i><i name=\"3\">c</i></g></s>";
    // Inside a new subtree nothing is matched, so the two items with the same key both survive.
    QTest::newRow("new subtree copied whole")
        << QByteArray("<s/>") << QByteArray("<s><g name=\"x\"><i name=\"1\">a<!--c--></i><i name=\"1\">b</i></g></s>")
        << int(NameKey) << false << "<s><g name=\"x\"><i name=\"1\">a<!--c--></i><i name=\"1\">b</i></g></s>";
    // XML allows a declaration only at the very start, so a new one goes ahead of the root instead
    // of being appended.
    QTest::newRow("new declaration first") << QByteArray("<r/>")
                                           << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>") << int(NameKey)
                                           << false << "<?xml version=\"1.0\" encoding=\"UTF-8\"?><r/>";
    // At the top level a new node takes its place from the document: here between the declaration
    // and the comment, both already in the file.
    QTest::newRow("new instruction before the root")
        << QByteArray("<?xml version=\"1.0\"?><!--c--><r/>")
        << QByteArray("<?xml version=\"1.0\"?><?xml-stylesheet href=\"a.css\"?><!--c--><r/>") << int(NameKey) << false
        << "<?xml version=\"1.0\"?><?xml-stylesheet href=\"a.css\"?><!--c--><r/>";
    QTest::newRow("new comment before the root") << QByteArray("<r/>") << QByteArray("<!--c--><r/>") << int(NameKey)
                                                 << false << "<!--c--><r/>";
    // Siblings with equal keys are paired in order: a with a, then b with c, whose text is
    // replaced, and d has no partner left and is appended.
    QTest::newRow("repeated siblings kept") << QByteArray("<r><file>a</file><file>b</file></r>")
                                            << QByteArray("<r><file>a</file><file>c</file><file>d</file></r>")
                                            << int(NoKeys) << false << "<r><file>a</file><file>c</file><file>d</file></r>";
    // The third f finds no partner in the document and is removed, so the number of repeated
    // siblings follows the document.
    QTest::newRow("repeated siblings, fewer in document") << QByteArray("<r><f>1</f><f>2</f><f>3</f></r>")
                                                          << QByteArray("<r><f>1</f><f>2</f></r>") << int(NoKeys) << false
                                                          << "<r><f>1</f><f>2</f></r>";
    // Pairing in order also holds for equal keyed siblings: the first g meets the first, and the
    // second is added with its own child y.
    QTest::newRow("repeated keyed siblings kept")
        << QByteArray("<s><g name=\"a\"><x/></g></s>") << QByteArray("<s><g name=\"a\"><x/></g><g name=\"a\"><y/></g></s>")
        << int(NameKey) << false << "<s><g name=\"a\"><x/></g><g name=\"a\"><y/></g></s>";
    // Without key lists the element name alone decides. The two e elements match although their
    // name attributes differ, so e keeps the first place and takes the value b.
    QTest::newRow("no key lists: name alone") << QByteArray("<r><e name=\"a\" v=\"1\"/><o/></r>")
                                              << QByteArray("<r><o/><e name=\"b\" v=\"1\"/></r>") << int(NoKeys) << false
                                              << "<r><e name=\"b\" v=\"1\"/><o/></r>";
    // project stands in the element list and is matched by its element name alone, although name
    // is also a key attribute. The change from x to y therefore happens in place, ahead of other.
    QTest::newRow("key element") << QByteArray("<r><project name=\"x\" a=\"1\"/><other/></r>")
                                 << QByteArray("<r><other/><project name=\"y\" a=\"1\"/></r>") << int(ProjectNamePath)
                                 << false << "<r><project name=\"y\" a=\"1\"/><other/></r>";
    // The key is built from the list's order, name then path, so the document's reversed
    // attributes still give the same item; it stays first and gains v.
    QTest::newRow("key attributes in list order") << QByteArray("<r><item name=\"a\" path=\"p\"/><z/></r>")
                                                  << QByteArray("<r><z/><item path=\"p\" name=\"a\" v=\"1\"/></r>")
                                                  << int(ProjectNamePath) << false
                                                  << "<r><item name=\"a\" path=\"p\" v=\"1\"/><z/></r>";
    // Every key attribute of the list counts: path differs, so the item is a new one and moves
    // behind z.
    QTest::newRow("second key attribute changed") << QByteArray("<r><item name=\"a\" path=\"p\"/><z/></r>")
                                                  << QByteArray("<r><item name=\"a\" path=\"q\"/><z/></r>")
                                                  << int(ProjectNamePath) << false
                                                  << "<r><z/><item name=\"a\" path=\"q\"/></r>";
    QTest::newRow("merge keeps file order") << QByteArray("<r><b/><a/><!--c--></r>") << QByteArray("<r><a/><b/></r>")
                                            << int(NameKey) << false << "<r><b/><a/></r>";
    // The same two inputs as in the row before, now with the flag set: the file's order no longer
    // matters and the document's a, b is written.
    QTest::newRow("overwrite") << QByteArray("<r><b/><a/><!--c--></r>") << QByteArray("<r><a/><b/></r>") << int(NameKey)
                               << true << "<r><a/><b/></r>";
}

// Writes the older file if there is one, saves the parsed document over it and compares the file's
// compact form.
void TestDocument::merge()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, document);
    QFETCH(int, keys);
    QFETCH(bool, overwrite);
    QFETCH(QString, expected);

    const QString cPath = path("merge.xml");
    // A null array means that the file must not exist at all; writing an empty one would test
    // another row's case.
    if (!file.isNull())
        writeBytes(cPath, file);
    std::unique_ptr<Document> pDocument = makeDocument(keys);
    QCOMPARE(pDocument->Parse(document.constData()), tinyxml2::XML_SUCCESS);
    // Taken before the save and compared after it: merging must work on other nodes than the
    // document's own, which stays usable and unchanged in memory.
    const QString cBefore = compact(*pDocument);

    QCOMPARE(pDocument->SaveFile(cPath.toUtf8().constData(), overwrite), tinyxml2::XML_SUCCESS);
    QCOMPARE(compactFile(cPath), expected);
    QCOMPARE(compact(*pDocument), cBefore);
}

// Four ways to the same bytes: the line ends of an older file must not show in the saved one.
void TestDocument::writtenForm_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("overwrite");

    // Has the same nodes in the same order as the document in writtenForm(), so the merge has
    // nothing to change and any difference in the result comes from the layout.
    const QByteArray cLf = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<r>\n    <b/>\n    <a name=\"x\">t</a>\n</r>\n";
    QByteArray cCrLf = cLf;
    cCrLf.replace("\n", "\r\n");
    QTest::newRow("overwrite") << QByteArray() << true;
    QTest::newRow("merge, no file") << QByteArray() << false;
    QTest::newRow("merge over LF file") << cLf << false;
    QTest::newRow("merge over CR LF file") << cCrLf << false;
}

void TestDocument::writtenForm()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, overwrite);

    const QString cPath = path("form.xml");
    if (!file.isNull())
        writeBytes(cPath, file);
    Document cDocument(s_empty, s_name);
    // The text has no line breaks or indentation, so those in the saved file come from the
    // writing.
    cDocument.Parse("<?xml version=\"1.0\" encoding=\"UTF-8\"?><r><b/><a name=\"x\">t</a></r>");

    QCOMPARE(cDocument.SaveFile(cPath.toUtf8().constData(), overwrite), tinyxml2::XML_SUCCESS);
    // Compared as raw bytes, since parsing would hide what is checked: CR LF after each line, the
    // last one included, and four blanks of indentation.
    QCOMPARE(readBytes(cPath), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<r>\r\n    <b/>\r\n"
                                          "    <a name=\"x\">t</a>\r\n</r>\r\n"));
}

// The older file decides about the byte order mark; the document's own flag counts only when there
// is no file. The first two rows set the two against each other.
void TestDocument::byteOrderMark_data()
{
    QTest::addColumn<int>("file"); // -1: no file, 0: without mark, 1: with mark
    QTest::addColumn<bool>("documentMark");
    QTest::addColumn<bool>("expected");

    QTest::newRow("file with mark, document without") << 1 << false << true;
    QTest::newRow("file without mark, document with") << 0 << true << false;
    QTest::newRow("no file, document with mark") << -1 << true << true;
    QTest::newRow("no file, document without mark") << -1 << false << false;
}

void TestDocument::byteOrderMark()
{
    QFETCH(int, file);
    QFETCH(bool, documentMark);
    QFETCH(bool, expected);

    const QByteArray cMark("\xEF\xBB\xBF");
    const QString cPath = path("bom.xml");
    // Both 0 and 1 write a file, and only 1 puts the mark in front; -1 leaves the folder empty.
    if (file >= 0)
        writeBytes(cPath, (file ? cMark : QByteArray()) + "<r><a/></r>");
    Document cDocument(s_empty, s_name);
    cDocument.Parse("<r><b/></r>");
    // Has to follow Parse, which sets the flag anew from the text it reads, here to false.
    cDocument.SetBOM(documentMark);

    QCOMPARE(cDocument.SaveFile(cPath.toUtf8().constData()), tinyxml2::XML_SUCCESS);
    const QByteArray cWritten = readBytes(cPath);
    QCOMPARE(cWritten.startsWith(cMark), expected);
    // The mark is stripped by compact(), so one expected text serves all rows.
    QCOMPARE(compactFile(cPath), QString("<r><b/></r>"));
}

void TestDocument::unwritableTarget_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("missing folder") << "missing folder";
    QTest::newRow("folder in the way") << "folder";
    QTest::newRow("read-only file") << "read-only";
    QTest::newRow("write fails midway") << "file size limit";
}

// For each kind of failure, SaveFile must return the same error code, leave the old file's bytes
// alone and leave no further file in the folder, with and without the overwrite flag.
void TestDocument::unwritableTarget()
{
    QFETCH(QString, kind);

    QString cPath = path("target.xml");
    const QByteArray cOld("<r><old name=\"1\"/></r>");
    if (kind == "missing folder")
        cPath = path("none/target.xml");
    else if (kind == "folder")
        QVERIFY(QDir(m_pDir->path()).mkdir("target.xml"));
    else
        writeBytes(cPath, cOld);
    if (kind == "read-only") {
        // Permissions do not bind root, so the save would succeed and the row would prove nothing.
        if (geteuid() == 0)
            QSKIP("root writes read-only files");
        QVERIFY(QFile::setPermissions(cPath, QFile::ReadOwner));
    }
    // Hidden names are listed too, so that a temporary file left behind would be noticed.
    const QStringList cBefore = QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);

    Document cDocument(s_empty, s_name);
    // A thousand children of at least 21 bytes each, blanks and line end included, give more than
    // 20,000 bytes, far beyond the 64 allowed below.
    tinyxml2::XMLElement* pRoot = cDocument.NewElement("r");
    cDocument.InsertEndChild(pRoot);
    for (int n = 0; n < 1000; ++n)
        pRoot->InsertNewChildElement("new")->SetAttribute("name", n);

    for (bool bOverwrite : {false, true}) {
        XMLError nResult;
        if (kind == "file size limit") {
            // A full disk: writes beyond a few bytes fail.
            rlimit cOldLimit;
            getrlimit(RLIMIT_FSIZE, &cOldLimit);
            rlimit cLimit = cOldLimit;
            // Only the soft limit is lowered, so the process may raise it again afterwards without
            // special rights.
            cLimit.rlim_cur = 64;
            // Exceeding the limit raises SIGXFSZ, which ends the process by default. Ignored, it
            // lets the write fail with an error that SaveFile can return.
            auto pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
            setrlimit(RLIMIT_FSIZE, &cLimit);
            nResult = cDocument.SaveFile(cPath.toUtf8().constData(), bOverwrite);
            // Limit and handler are restored before the comparisons, because a failing QCOMPARE
            // returns at once and would leave the whole test process limited.
            setrlimit(RLIMIT_FSIZE, &cOldLimit);
            std::signal(SIGXFSZ, pOldHandler);
        } else {
            nResult = cDocument.SaveFile(cPath.toUtf8().constData(), bOverwrite);
        }
        QCOMPARE(nResult, tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED);
        // Skips the missing target and the folder in its place, which have no content to compare.
        if (QFileInfo(cPath).isFile())
            QCOMPARE(readBytes(cPath), cOld);
        QCOMPARE(QDir(m_pDir->path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), cBefore);
    }
    QCOMPARE(QFileInfo(cPath).exists(), kind != "missing folder");
}

// Rows for the sort order of siblings: texts and comments first, then elements by name and, for
// equal names, by the value of their first attribute.
void TestDocument::sortedPrinting_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<QString>("expected");

    // The text moves to the front, the two a elements tie by name and are ordered by 1 and 2, and
    // b comes last.
    QTest::newRow("texts first, then by first attribute")
        << QByteArray("<r><b/><a n=\"2\"/><a n=\"1\"/>text</r>") << true << "<r>text<a n=\"1\"/><a n=\"2\"/><b/></r>";
    QTest::newRow("flag off") << QByteArray("<r><b/><a n=\"2\"/><a n=\"1\"/>text</r>") << false
                              << "<r><b/><a n=\"2\"/><a n=\"1\"/>text</r>";
    QTest::newRow("every level") << QByteArray("<r><z><y/><x/></z><a/></r>") << true << "<r><a/><z><x/><y/></z></r>";
    QTest::newRow("first attribute value, whatever its name") << QByteArray("<r><a n=\"b\"/><a m=\"a\"/></r>") << true
                                                              << "<r><a m=\"a\"/><a n=\"b\"/></r>";
    QTest::newRow("comments first") << QByteArray("<r><b/><!--c--><a/></r>") << true << "<r><!--c--><a/><b/></r>";
    // Byte order puts B (0x42) before a (0x61); ignoring case would give a, b, B or a, B, b.
    QTest::newRow("case significant") << QByteArray("<r><b/><B/><a/></r>") << true << "<r><B/><a/><b/></r>";
    QTest::newRow("prefix first") << QByteArray("<r><ab/><a/></r>") << true << "<r><a/><ab/></r>";
    // The name starts with the byte 0xC3. Compared as a signed char it would be negative and sort
    // before z (0x7A).
    QTest::newRow("bytes unsigned") << QByteArray("<r><\xC3\xA9/><z/></r>") << true
                                    << QString::fromUtf8("<r><z/><\xC3\xA9/></r>");
    QTest::newRow("attributes keep their order") << QByteArray("<r><a z=\"1\" b=\"2\"/></r>") << true
                                                 << "<r><a z=\"1\" b=\"2\"/></r>";
}

// compact() takes the tinyxml2 base type and an ordinary printer, so the sorting has to take
// effect within the document's own Print call, not in a special printer.
void TestDocument::sortedPrinting()
{
    QFETCH(QByteArray, xml);
    QFETCH(bool, sorted);
    QFETCH(QString, expected);

    std::unique_ptr<Document> pDocument = makeDocument(NoKeys, sorted);
    QCOMPARE(pDocument->Parse(xml.constData()), tinyxml2::XML_SUCCESS);
    QCOMPARE(compact(*pDocument), expected);
}

void TestDocument::sortedSave()
{
    const QString cPath = path("sorted.xml");
    std::unique_ptr<Document> pDocument = makeDocument(NoKeys, true);
    pDocument->Parse("<r><b/><a n=\"2\"/><a n=\"1\"/>text</r>");

    QCOMPARE(pDocument->SaveFile(cPath.toUtf8().constData(), true), tinyxml2::XML_SUCCESS);
    // Sorting brings the text to the front of r, and the printer adds no line breaks inside an
    // element once it has printed text there. So everything stands on one line, with a single CR
    // LF at the end.
    QCOMPARE(readBytes(cPath), QByteArray("<r>text<a n=\"1\"/><a n=\"2\"/><b/></r>\r\n"));
}

void TestDocument::load_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<XMLError>("expected");

    QTest::newRow("missing") << QByteArray() << tinyxml2::XML_ERROR_FILE_NOT_FOUND;
    QTest::newRow("empty") << QByteArray("") << tinyxml2::XML_ERROR_EMPTY_DOCUMENT;
    QTest::newRow("mismatched") << QByteArray("<a></b>") << tinyxml2::XML_ERROR_MISMATCHED_ELEMENT;
    QTest::newRow("LF") << QByteArray("<r>\n<a>x\ny</a>\n</r>\n") << tinyxml2::XML_SUCCESS;
    // Both line end rows expect the text "x\ny", since tinyxml2 turns CR LF into LF while parsing.
    QTest::newRow("CR LF") << QByteArray("<r>\r\n<a>x\r\ny</a>\r\n</r>\r\n") << tinyxml2::XML_SUCCESS;
}

void TestDocument::load()
{
    QFETCH(QByteArray, file);
    QFETCH(XMLError, expected);

    const QString cPath = path("load.xml");
    if (!file.isNull())
        writeBytes(cPath, file);
    Document cDocument(s_empty, s_name);
    // Gives the document content beforehand, so the check for no first child shows that a failed
    // load also drops what was there.
    cDocument.Parse("<old/>");

    QCOMPARE(cDocument.LoadFile(cPath.toUtf8().constData()), expected);
    QCOMPARE(cDocument.ErrorID(), expected);
    if (expected == tinyxml2::XML_SUCCESS) {
        QCOMPARE(QString(cDocument.RootElement()->FirstChildElement("a")->GetText()), QString("x\ny"));
    } else {
        QVERIFY(!cDocument.FirstChild());
    }
    // For a missing file the error string must name the file.
    if (expected == tinyxml2::XML_ERROR_FILE_NOT_FOUND)
        QVERIFY(QString(cDocument.ErrorStr()).contains("load.xml"));
}

// The codes travel as int, so a row can also hold a number that is no named code. Several codes
// share the fallback text "Parsing content", success among them.
void TestDocument::errorText_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    QTest::newRow("file not found") << int(tinyxml2::XML_ERROR_FILE_NOT_FOUND) << "File not found";
    QTest::newRow("not opened") << int(tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED) << "Could not be opened";
    QTest::newRow("read error") << int(tinyxml2::XML_ERROR_FILE_READ_ERROR) << "Read error";
    QTest::newRow("element") << int(tinyxml2::XML_ERROR_PARSING_ELEMENT) << "Error parsing element";
    QTest::newRow("attribute") << int(tinyxml2::XML_ERROR_PARSING_ATTRIBUTE) << "Error parsing attribute";
    QTest::newRow("text") << int(tinyxml2::XML_ERROR_PARSING_TEXT) << "Error parsing text";
    QTest::newRow("cdata") << int(tinyxml2::XML_ERROR_PARSING_CDATA) << "Error parsing cdata";
    QTest::newRow("comment") << int(tinyxml2::XML_ERROR_PARSING_COMMENT) << "Error parsing comment";
    QTest::newRow("declaration") << int(tinyxml2::XML_ERROR_PARSING_DECLARATION) << "Error parsing declaration";
    QTest::newRow("unknown") << int(tinyxml2::XML_ERROR_PARSING_UNKNOWN) << "Unknown parsing error";
    QTest::newRow("empty") << int(tinyxml2::XML_ERROR_EMPTY_DOCUMENT) << "File is empty";
    QTest::newRow("mismatched") << int(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT) << "Mismatched element found";
    QTest::newRow("parsing") << int(tinyxml2::XML_ERROR_PARSING) << "Error parsing file";
    QTest::newRow("success") << int(tinyxml2::XML_SUCCESS) << "Parsing content";
    QTest::newRow("no attribute") << int(tinyxml2::XML_NO_ATTRIBUTE) << "Parsing content";
    QTest::newRow("depth exceeded") << int(tinyxml2::XML_ELEMENT_DEPTH_EXCEEDED) << "Parsing content";
    QTest::newRow("out of range") << 99 << "Parsing content";
}

void TestDocument::errorText()
{
    QFETCH(int, code);
    QFETCH(QString, text);

    QCOMPARE(QString::fromStdString(Document::errorText(static_cast<XMLError>(code))), text);
}

void TestDocument::errorTextOfABadFile_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file
    QTest::addColumn<QString>("text");
    QTest::newRow("missing") << QByteArray() << "File not found";
    QTest::newRow("empty") << QByteArray("") << "File is empty";
    // Blanks and a line break hold no node, so tinyxml2 reports the same error as for a file of
    // zero bytes.
    QTest::newRow("blanks only") << QByteArray(" \n") << "File is empty";
    QTest::newRow("mismatched") << QByteArray("<a></b>") << "Mismatched element found";
    QTest::newRow("attribute without quotes") << QByteArray("<a x=1/>") << "Error parsing attribute";
    // The root element is complete, but the unclosed comment behind it still makes the load fail.
    QTest::newRow("open comment") << QByteArray("<a/><!-- x") << "Error parsing comment";
}

// What the user reads about a file that does not load.
void TestDocument::errorTextOfABadFile()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    const QString cPath = path("bad.xml");
    QFile::remove(cPath);
    if (!file.isNull())
        writeBytes(cPath, file);
    Document cDocument(s_empty, s_name);
    // The return value is not needed: the code is read from ErrorID() and turned into text by
    // errorText(), a static call that knows nothing of the file.
    cDocument.LoadFile(cPath.toUtf8().constData());
    QCOMPARE(QString::fromStdString(Document::errorText(cDocument.ErrorID())), text);
}

void TestDocument::fileNames_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("valid");

    QTest::newRow("non-ASCII") << QByteArray("\xC3\x9Cml\xC3\xA4ut \xE2\x82\xAC \xE6\x97\xA5.xml") << true;
    // The byte 0xFF occurs in no valid UTF-8 text, so this name cannot be decoded and the save has
    // to be refused.
    QTest::newRow("not UTF-8") << QByteArray("bad\xFF.xml") << false;
}

void TestDocument::fileNames()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, valid);

    // Joined as bytes, because a QString could not carry the invalid 0xFF through unchanged.
    const QByteArray cPath = QFile::encodeName(m_pDir->path()) + "/" + name;
    Document cDocument(s_empty, s_name);
    cDocument.Parse("<r><a name=\"1\"/></r>");
    const XMLError nExpected = valid ? tinyxml2::XML_SUCCESS : tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED;
    QCOMPARE(cDocument.SaveFile(cPath.constData(), true), nExpected);
    if (!valid)
        return;
    QVERIFY(QFileInfo::exists(QString::fromUtf8(cPath)));
    // Changes the document so that the second save, a merge, has to open the existing file by the
    // same name; the load below then covers reading. One name thus passes through writing, merging
    // and loading.
    cDocument.RootElement()->InsertNewChildElement("b");
    QCOMPARE(cDocument.SaveFile(cPath.constData()), tinyxml2::XML_SUCCESS);

    Document cLoaded(s_empty, s_name);
    QCOMPARE(cLoaded.LoadFile(cPath.constData()), tinyxml2::XML_SUCCESS);
    QCOMPARE(compact(cLoaded), QString("<r><a name=\"1\"/><b/></r>"));
}

// Runs the tests without an application object, so nothing tested here may depend on an event
// loop. The moc file is included below because the class with Q_OBJECT lives in a source file.
QTEST_APPLESS_MAIN(TestDocument)
#include "tst_document.moc"
