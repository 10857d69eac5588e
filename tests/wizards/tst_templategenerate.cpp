/*
 * Runs ProjectWizardFactory::generate() on templates and compares the files it returns, and the
 * messages it posts, with fixed expectations. One data-driven test pushes a single text file
 * through marker substitution; the other two check whole file lists, first for a template written
 * on the spot and then for the shipped demo kit. A factory has to load() its template folder
 * before generate() is called. Messages gather in a list shared by the whole process, so each test
 * notes its size before generating and looks only at what was added after that.
 */
#include "ShippedKit.h"
#include "TemplateFixture.h"

#include "common/Document.h"
#include "coreplugin/MessageManager.h"

#include <QtTest>

using namespace Morvanth::Vrn::Projects::Wizards;

namespace {

// "name=value;name=value" as text fields.
TemplateFields fields(const QString& in_cText)
{
    // Pairs keep their order and empty parts are dropped, so an empty text gives no fields at all.
    // A value cannot hold ';' because that ends the pair.
    TemplateFields cFields;
    for (const QString& cPair : in_cText.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        // Splits at the first '=' only, so a value may contain more of them. Without any '=' the
        // index is -1, and both name and value become the whole text.
        const int nEqual = cPair.indexOf(QLatin1Char('='));
        cFields.append(TemplateField{cPair.left(nEqual), QString(), cPair.mid(nEqual + 1), {}, QString(), Text});
    }
    return cFields;
}

// The main fields, then one "section:fields" entry per instance.
ProjectWizardValues values(const QString& in_cFolder, const QString& in_cMain, const QStringList& in_cInstances)
{
    // The nameless main section has to come first: generate() and demoTemplates() read it by
    // position, not by name.
    ProjectWizardValues cValues;
    cValues.path = in_cFolder;
    cValues.sections.append(TemplateSection{QString(), QString(), fields(in_cMain), 0, 0});
    for (const QString& cInstance : in_cInstances) {
        // Repeating a section name creates one instance per entry: "app:n=a" and "app:n=b" are two
        // "app" sections, each with its own "n". Splitting at the first ':' lets field values
        // contain colons.
        const int nColon = cInstance.indexOf(QLatin1Char(':'));
        cValues.sections.append(TemplateSection{cInstance.left(nColon), QString(), fields(cInstance.mid(nColon + 1)), 0, 0});
    }
    return cValues;
}

} // namespace

class TemplateGenerateTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this with generate() through the "_data" suffix and runs generate() once for
    // each row added here.
    void generate_data();
    void generate();
    void projectItems();
    void demoTemplates();
};

void TemplateGenerateTest::generate_data()
{
    // "file" is the template's source text and "mappings" the XML put into template.xml; "main"
    // and "instances" are passed to values(). "warnings" holds a fragment of each expected
    // message, in order, so an empty list means that the row must stay silent.
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("mappings");
    QTest::addColumn<QString>("main");
    QTest::addColumn<QStringList>("instances");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QStringList>("warnings");

    const QString cMain = "project=MyApp;src=src/main.c";
    // For src=src/main.c, ":base" gives "main", ":path" gives "src", and an unknown part such as
    // ":other" gives the whole value. "^U" and "^l" change case and can follow a part, so
    // ":base^U" gives "MAIN".
    QTest::newRow("case and modifiers")
        << QByteArray("@@@project@@@ @@@project^U@@@ @@@project^l@@@ @@@project@@@.x2p @@@src:base@@@ @@@src:path@@@ "
                      "@@@src:other@@@ @@@src:base^U@@@")
        << QByteArray() << cMain << QStringList() << "MyApp MYAPP myapp MyApp.x2p main src src/main.c MAIN" << QStringList();
    // An unknown marker stays in the text as written and the scan goes on behind it. The warning
    // comes once per occurrence, hence the same fragment twice.
    QTest::newRow("unresolved, then defined")
        << QByteArray("@@@nope@@@ @@@project@@@ @@@nope@@@") << QByteArray() << cMain << QStringList()
        << "@@@nope@@@ MyApp @@@nope@@@" << QStringList({"field 'nope'", "field 'nope'"});
    // An opening "@@@" with no closing one is plain text and gives no warning.
    QTest::newRow("unclosed marker") << QByteArray("@@@project@@@ @@@project") << QByteArray() << cMain << QStringList()
                                     << "MyApp @@@project" << QStringList();
    // "^U" raises ASCII letters only: the "x" changes while the two-byte letter before it keeps
    // its case.
    QTest::newRow("non-ASCII value") << QByteArray("[@@@project^U@@@]") << QByteArray() << QString::fromUtf8("project=\xc3\xa4x")
                                     << QStringList() << QString::fromUtf8("[\xc3\xa4X]") << QStringList();
    // The value of "p" holds a marker itself, which is resolved as well. Each 7-character marker
    // grows to 16 characters, so the text behind it must survive the shift.
    QTest::newRow("values longer than their markers")
        << QByteArray("@@@p@@@|@@@p@@@|end") << QByteArray() << "project=MyApp;p=long-@@@project@@@-value" << QStringList()
        << "long-MyApp-value|long-MyApp-value|end" << QStringList();
    // The first marker shrinks from 13 characters to 5, then each "q" grows from 7 to 12. After
    // the second "q" the output is 30 characters long with only 28 of the source consumed, so a
    // replacement done in place would overwrite unread text here.
    QTest::newRow("longer values after shorter ones")
        << QByteArray("@@@project@@@ @@@q@@@@@@q@@@@@@q@@@ tail") << QByteArray() << "project=MyApp;q=123456789012"
        << QStringList() << "MyApp 123456789012123456789012123456789012 tail" << QStringList();
    // The mark is dropped from the output instead of being kept in front of "MyApp".
    QTest::newRow("byte order mark") << QByteArray("\xef\xbb\xbf@@@project@@@") << QByteArray() << cMain << QStringList()
                                     << "MyApp" << QStringList();
    // Each undecodable byte turns into one U+FFFD, and the marker between them is still found. The
    // last byte starts a sequence that the text never finishes.
    QTest::newRow("invalid UTF-8") << QByteArray("\xff@@@project@@@\xc3") << QByteArray() << cMain << QStringList()
                                   << QString::fromUtf8("\xef\xbf\xbdMyApp\xef\xbf\xbd") << QStringList();
    // Mappings define further fields from existing ones. With mode=debug the first sets "opt" to
    // O2 and then O3, the later item winning; the second sees O3 and sets "flag" to "fast". The
    // third has no condition and must not replace that value.
    const QByteArray cMappings = "<mappings><mapping name=\"mode\" condition=\"release|debug\"><item name=\"opt\" value=\"O2\"/>"
                                 "<item name=\"opt\" value=\"O3\"/></mapping>"
                                 "<mapping name=\"opt\" condition=\"O3\"><item name=\"flag\" value=\"fast\"/></mapping>"
                                 "<mapping name=\"opt\"><item name=\"flag\" value=\"ignored\"/></mapping></mappings>";
    QTest::newRow("chained mappings") << QByteArray("@@@opt@@@ @@@flag@@@") << cMappings << "project=P;mode=debug"
                                      << QStringList() << "O3 fast" << QStringList();
    // Conditions are case-sensitive: "Debug" does not meet "release|debug", so "opt" is never
    // defined and its marker stays, with a warning.
    QTest::newRow("mapping not met") << QByteArray("@@@opt@@@") << cMappings << "project=P;mode=Debug" << QStringList()
                                     << "@@@opt@@@" << QStringList({"field 'opt'"});
    // The body between begin and end is repeated for each "app" instance. Inside it "@@@app@@@" is
    // the instance number, counted from 1, and the text after "^end=" separates the copies without
    // following the last one.
    const QByteArray cBlock = "@@@app^begin@@@<@@@app@@@>@@@app^end=,@@@";
    // The "other" entry sits between the "app" ones to show that only instances of the block's own
    // section are counted: a, b and c get 1, 2 and 3.
    const QStringList cThree{"app:n=a", "other:n=o", "app:n=b", "app:n=c"};
    QTest::newRow("block, three") << cBlock << QByteArray() << cMain << cThree << "<1>,<2>,<3>" << QStringList();
    // With no instances the whole block disappears, markers and separator included, without a
    // warning.
    QTest::newRow("block, none") << "a" + cBlock + "b" << QByteArray() << cMain << QStringList() << "ab" << QStringList();
    // Numbering starts at 1 again in the second block.
    QTest::newRow("block, twice") << cBlock + "|" + cBlock << QByteArray() << cMain << cThree << "<1>,<2>,<3>|<1>,<2>,<3>"
                                  << QStringList();
    // Each block shrinks from 41 characters to 11, with nothing between them, so a wrong resume
    // position after one block would damage the next or the tail.
    QTest::newRow("blocks, then text") << cBlock + cBlock + cBlock + "tail" << QByteArray() << cMain << cThree
                                       << "<1>,<2>,<3><1>,<2>,<3><1>,<2>,<3>tail" << QStringList();
    // The body sees the instance's own "n" as well as the main "project". Here ';' is part of the
    // body and not a separator, so it also follows the last copy.
    QTest::newRow("block, instance fields")
        << QByteArray("@@@app^begin@@@@@@n@@@@@@project@@@;@@@app^end@@@") << QByteArray() << cMain << cThree
        << "aMyApp;bMyApp;cMyApp;" << QStringList();
    // Repeating the block must not repeat or lose the text before it: one "keep" and one warning,
    // although the body is written three times.
    QTest::newRow("text before a block kept")
        << QByteArray("@@@nope@@@ keep @@@app^begin@@@x@@@app^end@@@ tail") << QByteArray() << cMain << cThree
        << "@@@nope@@@ keep xxx tail" << QStringList({"field 'nope'"});
    // A begin marker without its end is handled as an ordinary unknown field: it stays, gives a
    // warning, and the text behind it is still substituted.
    QTest::newRow("block without end") << QByteArray("x @@@app^begin@@@<@@@project@@@>") << QByteArray() << cMain << cThree
                                       << "x @@@app^begin@@@<MyApp>" << QStringList({"field 'app^begin'"});
    // A value that names itself can never be resolved, so expansion gives up with a warning and
    // leaves the marker, while "other" behind it still works. generate() also uses this value in
    // the output path, yet exactly one message is expected.
    QTest::newRow("value holding its own marker")
        << QByteArray("[@@@project@@@] @@@other@@@") << QByteArray() << "project=@@@project@@@;other=ok" << QStringList()
        << "[@@@project@@@] ok" << QStringList({"field 'project' still holds field markers after 8"});
    // Values are resolved through several levels: "a" gives x and "b", "b" gives y and "c", "c"
    // gives z.
    QTest::newRow("value through another field")
        << QByteArray("[@@@a@@@]") << QByteArray() << "project=P;a=x@@@b@@@;b=y@@@c@@@;c=z" << QStringList() << "[xyz]"
        << QStringList();
}

void TemplateGenerateTest::generate()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, mappings);
    QFETCH(QString, main);
    QFETCH(QStringList, instances);
    QFETCH(QString, expected);
    QFETCH(QStringList, warnings);
    QTemporaryDir cDir;
    const QByteArray cContent = "<item src=\"in.txt\" type=\"text\">out/@@@project@@@.txt</item>";
    // Source text ends at its first NUL byte, so "ignored" must not show up in the output. The
    // explicit length 8 is needed because QByteArray would otherwise stop at the leading NUL
    // itself.
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText("", cContent, "D", mappings)},
                                         {"t/in.txt", file + QByteArray("\0ignored", 8)}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));
    const int nMessages = Core::MessageManager::messages().size();
    const ProjectWizardValues cValues = values(cDir.path() + "/new", main, instances);
    // With false the files go below a folder named after the project inside the chosen path;
    // projectItems() covers true.
    const Core::GeneratedFiles cFiles = cFactory.generate(cValues, false);
    QCOMPARE(cFiles.size(), 1);
    const QString cName = ProjectWizardFactory::fieldValue(cValues.sections.first().fields, "project");
    QCOMPARE(cFiles[0].path(), cDir.path() + "/new/" + cName + "/out/" + cName + ".txt");
    QCOMPARE(cFiles[0].attributes(), Core::GeneratedFile::Attributes(Core::GeneratedFile::OpenEditorAttribute));
    QVERIFY(cFiles[0].isBinary());
    QCOMPARE(cFiles[0].contents(), expected);
    // The file is also written and read back, so the bytes on disk have to match the expected text
    // in UTF-8, with no mark added and no line end changed.
    QVERIFY(cFiles[0].write(nullptr));
    QCOMPARE(TestSupport::readBytes(cFiles[0].path()), expected.toUtf8());
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    // Has to come before the loop: a mismatch leaves the test here, which keeps cMessages[i]
    // within range.
    QCOMPARE(cMessages.size(), warnings.size());
    const QString cDefinedIn = " is not defined in '" + QDir::toNativeSeparators(cDir.path() + "/t/template.xml") + "'";
    for (int i = 0; i < warnings.size(); ++i) {
        QVERIFY2(cMessages[i].startsWith("WARNING: ") && cMessages[i].contains(warnings[i]), qPrintable(cMessages[i]));
        // An undefined field is named with the template file that defines the fields.
        QVERIFY2(!cMessages[i].contains(" is not defined in ") || cMessages[i].contains(cDefinedIn),
                 qPrintable(cMessages[i]));
    }
}

// The project items of a workspace template and of an append template: files, attributes, "root", the workspace.
void TemplateGenerateTest::projectItems()
{
    QTemporaryDir cDir;
    // The kit, devkitPath and defaultKit in this project are leftovers that generation has to
    // replace or remove; the checks on cText below look for that.
    const QByteArray cProject = "<?xml version=\"1.0\"?>\n<project name=\"@@@project@@@\" path=\"x\"><configurations "
                                "defaultKit=\"k\"><configuration name=\"Debug\" kit=\"old\"><devkitPath>p</devkitPath>"
                                "</configuration></configurations></project>\n";
    // With mode=debug the "release" item drops out silently. "../escape.txt" would leave the
    // output folder and is skipped with a message, while "missing.txt" is still generated, but
    // empty. The "copy" item appears neither in the returned files nor in the messages.
    const QByteArray cContent =
        "<item src=\"root.txt\">early/@@@project@@@.txt</item>"
        "<item src=\"app.x2p\" type=\"project\">sub/@@@project@@@.x2p</item>"
        "<item src=\"root.txt\" type=\"text\" name=\"mode\" condition=\"debug\">sub/root.txt</item>"
        "<item src=\"root.txt\" type=\"text\" name=\"mode\" condition=\"release\">sub/release.txt</item>"
        "<item src=\"root.txt\">../escape.txt</item>"
        "<item src=\"missing.txt\">missing.txt</item>"
        "<item src=\"lib\" type=\"copy\">lib</item>"
        "<section name=\"app\"><item src=\"app.x2p\" type=\"project\">apps/@@@name@@@/@@@name@@@.x2p</item></section>";
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText("", cContent)},
                                         {"t/app.x2p", cProject}, {"t/root.txt", "root=@@@root@@@"}, {"t/lib/a.txt", "a"}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));
    const QString cChosen = cDir.path() + "/new";
    const QString cOutput = cChosen + "/MyApp";
    const ProjectWizardValues cValues =
        values(cChosen, "project=MyApp;root=" + cChosen + ";mode=debug", {"app:name=one", "app:name=two"});

    const int nMessages = Core::MessageManager::messages().size();
    const Core::GeneratedFiles cFiles = cFactory.generate(cValues, false);
    QStringList cList;
    for (const Core::GeneratedFile& cFile : cFiles)
        cList << QString("%1 %2").arg(cFile.path().mid(cOutput.size() + 1)).arg(int(cFile.attributes()));
    // Files come in template order, then once per section instance, and the workspace last. The
    // number is the attribute flags: 4 is set on the untyped and the project items, but not on the
    // "text" item or the workspace.
    QCOMPARE(cList, QStringList({"early/MyApp.txt 5", "sub/MyApp.x2p 6", "sub/root.txt 1", "missing.txt 5",
                                 "apps/one/one.x2p 6", "apps/two/two.x2p 6", "MyApp.x2w 2"}));
    // Items before the first project keep the chosen folder; after it "root" leads back to the output folder.
    QCOMPARE(cFiles[0].contents(), "root=" + cChosen);
    // The project went to "sub", one level below the output folder, so "root" is one step up.
    QCOMPARE(cFiles[2].contents(), QString("root=.."));
    QVERIFY(cFiles[3].contents().isEmpty());
    const QString cText = cFiles[1].contents();
    QVERIFY2(cText.contains("name=\"MyApp\"") && cText.contains("kit=\"kitres://{demo}\"") && !cText.contains("devkitPath")
                 && !cText.contains("defaultKit"),
             qPrintable(cText));
    // The workspace lists the section projects, with paths relative to the output folder;
    // "sub/MyApp.x2p" is generated but not expected in it.
    QCOMPARE(cFiles.last().contents(), QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<workspace>\n"
                                               "   <project path=\"apps/one/one.x2p\"/>\n"
                                               "   <project path=\"apps/two/two.x2p\"/>\n</workspace>\n"));
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    QCOMPARE(cMessages.size(), 2);
    QVERIFY2(cMessages[0].contains("'../escape.txt'") && cMessages[0].contains("skipped"), qPrintable(cMessages[0]));
    QVERIFY2(cMessages[1].startsWith("Template reference 'missing.txt'"), qPrintable(cMessages[1]));

    // Append mode: the chosen folder is the output folder and no workspace is made.
    const Core::GeneratedFiles cAppended = cFactory.generate(cValues, true);
    // The same values now land directly below the chosen folder, without "MyApp", and the last
    // file is a project since no ".x2w" follows.
    QCOMPARE(cAppended.first().path(), cChosen + "/early/MyApp.txt");
    QCOMPARE(cAppended.last().path(), cChosen + "/apps/two/two.x2p");

    // Projects only from section groups: the workspace still opens with its declaration and element.
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText("", cContent.mid(cContent.indexOf("<section")))}});
    // Only template.xml was overwritten, so "app.x2p" from the first write is still there for the
    // section item. A new factory reads the shortened template.
    ProjectWizardFactory cSections;
    QVERIFY(cSections.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));
    const Core::GeneratedFiles cOnly = cSections.generate(cValues, false);
    // Two "app" instances give two projects, and the workspace is the third file.
    QCOMPARE(cOnly.size(), 3);
    Morvanth::XML::Document cWorkspace;
    QCOMPARE(cWorkspace.Parse(cOnly.last().contents().toUtf8().constData()), tinyxml2::XML_SUCCESS);
    const tinyxml2::XMLElement* pWorkspace = cWorkspace.FirstChildElement("workspace");
    QVERIFY(pWorkspace);
    QCOMPARE(QString(pWorkspace->FirstChildElement("project")->Attribute("path")), QString("apps/one/one.x2p"));
}

// The demo kit's workspace template for a dual board with two modules: its files, substituted and well formed.
void TemplateGenerateTest::demoTemplates()
{
    const QString cKit = QString(TestSupport::shippedKit(ZELK_DEMO_KIT));
    ProjectWizardFactory cAppend;
    QVERIFY(cAppend.load(TemplateFixture::kit(cKit), cKit + "/templates/module"));
    // The module template is meant for an existing workspace, so it must not count as one that
    // creates its own.
    QVERIFY(!cAppend.createsWorkspace());
    QCOMPARE(cAppend.dependent(), QString("App"));
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cKit), cKit + "/templates/workspace"));
    QVERIFY(cFactory.createsWorkspace());
    QTemporaryDir cDir;
    ProjectWizardValues cValues = values(cDir.path(), "project=Blinky;root=" + cDir.path() + ";author=Me",
                                         {"module:modname=alpha", "module:modname=beta"});
    // Starts from the fields the template declares, so that generation gets their real types and
    // items. Names given to values() but not declared by the template are lost when this list
    // replaces the main section.
    TemplateFields cMain = cFactory.sections().front().fields;
    for (TemplateField& cField : cMain) {
        if (cField.name == "board")
            cField.value = "dual";
        else
            cField.value = ProjectWizardFactory::fieldValue(cValues.sections[0].fields, cField.name);
    }
    cValues.sections[0].fields = cMain;

    const int nMessages = Core::MessageManager::messages().size();
    const Core::GeneratedFiles cFiles = cFactory.generate(cValues, false);
    // An unresolved marker would post a warning, so an empty list also shows that every field used
    // by these templates is defined.
    QCOMPARE(Core::MessageManager::messages().mid(nMessages), QStringList());
    const QString cOutput = cDir.path() + "/Blinky/";
    QStringList cList;
    // Keyed by relative path, so the second "Blinky.x2w" replaces the first. That is why the first
    // one is checked through cFiles.first() below.
    QHash<QString, QString> cContents;
    for (const Core::GeneratedFile& cFile : cFiles) {
        const QString cName = cFile.path().mid(cOutput.size());
        cList << cName;
        cContents.insert(cName, cFile.contents());
        if (cName.endsWith(".x2p") || cName.endsWith(".x2w")) {
            Morvanth::XML::Document cDocument;
            QVERIFY2(cDocument.Parse(cFile.contents().toUtf8().constData()) == tinyxml2::XML_SUCCESS, qPrintable(cName));
        }
    }
    QCOMPARE(cList, QStringList({"Blinky.x2w", "Blinky/Blinky.x2p", "Blinky/Blinky.c", "Blinky/Blinky.h",
                                 "Blinky/Blinky_cpu0.asm", "Blinky/Blinky_cpu1.asm", "Blinky/readme.txt", "lib/lib.x2p", "lib/lib.c",
                                 "lib/lib.h", "alpha/alpha.x2p", "alpha/alpha_cpu0.asm",
                                 "beta/beta.x2p", "beta/beta_cpu0.asm", "Blinky.x2w"}));
    QVERIFY(cFiles.first().contents().contains("<project name=\"beta\" path=\"beta/beta.x2p\" default=\"no\"/>"));
    // The second core's file and the "2 core(s)" text below both depend on board being "dual".
    QVERIFY(cContents["Blinky/Blinky.x2p"].contains("<file path=\"Blinky_cpu1.asm\"/>"));
    QVERIFY(cContents["Blinky/Blinky.c"].contains("Blinky by Me: the application, for a board with 2 core(s)"));
    QVERIFY(cContents["Blinky/Blinky.c"].contains("#include \"../lib/lib.h\""));
    QVERIFY(cContents["alpha/alpha_cpu0.asm"].contains(".global main, alpha_count"));
}

// The class is declared in a .cpp file, so its moc output has to be included after it for Q_OBJECT
// to link.
QTEST_MAIN(TemplateGenerateTest)
#include "tst_templategenerate.moc"
