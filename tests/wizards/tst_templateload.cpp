/*
 * Checks what ProjectWizardFactory::load() makes of a template.xml: whether it is accepted,
 * whether it creates a workspace, and how its description, fields, sections and content items are
 * read. Each test writes a small template to a temporary folder, loads it and reads the result
 * from the factory; no project is generated. Condition matching, field lookup and path resolution,
 * which work on the loaded data or on values passed in, are tested directly.
 */
#include "TemplateFixture.h"

#include "coreplugin/MessageManager.h"

#include <QtTest>

using namespace Morvanth::Vrn::Projects::Wizards;

class TemplateLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void kind_data();
    void kind();
    void descriptionEscaped();
    void fieldsAndSections();
    void contentItems();
    void resolvePath_data();
    void resolvePath();
};

void TemplateLoadTest::kind_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("workspace");

    const QByteArray cOne = "<item src=\"a.x2p\" type=\"project\">a.x2p</item>";
    // An empty description makes load() fail, and so does a missing fields element in the next
    // row. Both are refused without a message.
    QTest::newRow("no description") << TemplateFixture::templateText("", cOne, "") << false << false;
    QTest::newRow("no fields") << QByteArray("<root><name>T</name><description>D</description><content/></root>")
                               << false << false;
    QTest::newRow("malformed") << QByteArray("<root><name>T</name>") << false << false;
    QTest::newRow("one project") << TemplateFixture::templateText("", cOne) << true << false;
    // Two project items outside sections make it a workspace template; a single one is appended to
    // an open workspace.
    QTest::newRow("two projects") << TemplateFixture::templateText("", cOne + cOne) << true << true;
    // A ".x2w" item is enough to make a workspace template, even without a type or any project
    // item.
    QTest::newRow("workspace file") << TemplateFixture::templateText("", "<item src=\"w.x2w\">w.x2w</item>") << true
                                    << true;
    // Projects inside a section do not count towards the two, so this stays a template to append.
    QTest::newRow("second project in a section")
        << TemplateFixture::templateText("", cOne + "<section name=\"s\">" + cOne + "</section>") << true << false;
}

void TemplateLoadTest::kind()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, loads);
    QFETCH(bool, workspace);
    QTemporaryDir cDir;
    TemplateFixture::write(cDir.path(), {{"t/template.xml", text}});
    const int nMessages = Core::MessageManager::messages().size();
    ProjectWizardFactory cFactory;
    QCOMPARE(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"), loads);
    // Only a file that does not parse is reported.
    QCOMPARE(Core::MessageManager::messages().size() - nMessages, QTest::currentDataTag() == QByteArray("malformed") ? 1 : 0);
    // A refused template has no description, id or category worth checking.
    if (!loads)
        return;
    QCOMPARE(cFactory.createsWorkspace(), workspace);
    QVERIFY(cFactory.description().startsWith("A template\n\n<b>NOTE:</b> "));
    QVERIFY(cFactory.description().contains(workspace ? "CLOSED" : "APPENDED"));
    QCOMPARE(cFactory.id().toString(), QString("Nork.Project.Tpl.kitres://{demo}"));
    QCOMPARE(cFactory.category(), QString("Nork.Project.Demo.7"));
    QCOMPARE(cFactory.displayCategory(), QString("Demo (1.2.3)"));
    // The folder name is the last part of the path given to load(), here "t", not the name in the
    // template.
    QCOMPARE(cFactory.folderName(), QString("t"));
}

// The kit's text is shown as rich text: its markup is escaped, the wizard's own note is not.
void TemplateLoadTest::descriptionEscaped()
{
    QTemporaryDir cDir;
    // The XML parser first turns the entities into plain characters, giving <img src="x"> & co.
    // Escaping then has to encode them again, quotes included, or the rich text would show an
    // image tag.
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText(
                                                                "", "<item src=\"a.x2p\">a.x2p</item>",
                                                                "&lt;img src=\"x\"&gt; &amp; co")}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));
    QVERIFY2(cFactory.description().startsWith("&lt;img src=&quot;x&quot;&gt; &amp; co\n\n<b>NOTE:</b> "),
             qPrintable(cFactory.description()));
}

void TemplateLoadTest::fieldsAndSections()
{
    QTemporaryDir cDir;
    // Covers padded names, list items lacking a value or a text, defaults that do and do not match
    // an item, an unnamed field, a foreign element and a nested section. "last" stands after the
    // section to show that it still belongs to the main fields.
    const QByteArray cFields =
        "<field name=\" kind \" type=\"list\">  Pick  <item value=\"b\">beta</item><item value=\"a\"> alpha </item>"
        "<item>novalue</item><item value=\"x\"/></field>"
        "<field name=\"mode\" type=\"list\" default=\"beta\"><item value=\"a\">alpha</item><item value=\"b\">beta</item>"
        "</field>"
        "<field name=\"odd\" type=\"list\" default=\"gamma\"><item value=\"a\">alpha</item><item value=\"b\">beta</item>"
        "</field>"
        "<field name=\"t\" type=\"Text\" default=\" d \" filter=\"*.c\">Gr\xc3\xb6\xc3\x9f" "e</field>"
        "<field>no name</field><other name=\"x\"/>"
        "<section name=\"app\" min=\"1\" max=\"3x\">Apps<field name=\"a1\" type=\"number\"/>"
        "<section name=\"inner\" max=\"2\"><field name=\"i1\" type=\"folder\"/></section>"
        "<field name=\"a2\" type=\"filename\"/></section>"
        "<field name=\"last\" type=\"text\"/>";
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText(cFields, "")}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));

    const auto& cSections = cFactory.sections();
    // Main, "app" and "inner": the nested section is not kept inside its parent but follows it in
    // one flat list.
    QCOMPARE(int(cSections.size()), 3);
    const TemplateFields& cMain = cSections[0].fields;
    QCOMPARE(cMain.size(), 5);
    QCOMPARE(cMain[0].name, QString("kind"));
    QCOMPARE(cMain[0].label, QString("Pick"));
    // The map goes from item text to item value, and both incomplete items are gone. QMap sorts by
    // key, so "alpha" comes first although the XML lists "beta" first.
    QCOMPARE(cMain[0].items, (QMap<QString, QString>{{"alpha", "a"}, {"beta", "b"}}));
    // Without a default the first item in sorted order is chosen. The field stores the item's text
    // "alpha", not its value "a".
    QCOMPARE(cMain[0].value, QString("alpha"));
    QCOMPARE(cMain[0].type, List);
    QCOMPARE(cMain[1].value, QString("beta"));
    // A default that is no item text: the combo box shows the first item, which is what generation gets.
    QCOMPARE(cMain[2].value, QString("alpha"));
    // Field types are matched with their case, so "Text" is not recognised; the "TEXT" of a
    // content item in contentItems() is.
    QCOMPARE(cMain[3].type, None);
    // The literal is split before the "e" because the hex escape would otherwise take that letter
    // as another digit.
    QCOMPARE(cMain[3].label, QString::fromUtf8("Gr\xc3\xb6\xc3\x9f" "e"));
    QCOMPARE(cMain[3].value, QString("d"));
    QCOMPARE(cMain[3].filter, QString("*.c"));
    QCOMPARE(cMain[4].name, QString("last"));

    QCOMPARE(cSections[1].name, QString("app"));
    QCOMPARE(cSections[1].label, QString("Apps"));
    QCOMPARE(cSections[1].min, std::int64_t(1));
    // The limit "3x" is read up to the first character that is no digit, which gives 3.
    QCOMPARE(cSections[1].max, std::int64_t(3));
    // "a1" and "a2" only: the inner section's field is not counted here, and "a2" returns to "app"
    // although it follows that section.
    QCOMPARE(cSections[1].fields.size(), 2);
    QCOMPARE(cSections[1].fields[1].name, QString("a2"));
    QCOMPARE(cSections[2].name, QString("inner"));
    QCOMPARE(cSections[2].max, std::int64_t(2));
    QCOMPARE(cSections[2].fields[0].type, Folder);
}

void TemplateLoadTest::contentItems()
{
    QTemporaryDir cDir;
    // Element names and item types are written in mixed case on purpose; both have to be
    // recognised regardless of it.
    const QByteArray cContent =
        "<item src=\"a\\b.c\" type=\"TEXT\" name=\"mode\" condition=\"release|debug\">  out\\ b.c  </item>"
        "<item src=\"p.x2p\" type=\"Project\">sub/@@@project@@@.x2p</item>"
        "<FILES src=\"lib\"><skip src=\"lib/skip.txt\"/><skip/>lib</FILES>"
        "<section name=\"app\"><item src=\"x\" type=\"copy\">x</item>"
        "<Patch src=\"p.txt\" find=\"//here\" where=\"before,first\" type=\"project\">@@@dep@@@</Patch>"
        "<item src=\"y\">y</item></section>"
        "<item src=\"z\">z</item>";
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText("", cContent)},
                                         {"t/lib/skip.txt", "x"}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cDir.path()), cDir.path() + "/t"));
    const auto& cGroups = cFactory.groups();
    QCOMPARE(int(cGroups.size()), 2);
    const QList<TemplateItem>& cFirst = cGroups[0].items;
    QCOMPARE(cFirst.size(), 4);
    QCOMPARE(cFirst[0].src, std::string("a/b.c"));
    // Outer blanks are trimmed and the backslash becomes a slash, but the blank after it belongs
    // to the name and stays.
    QCOMPARE(cFirst[0].text, std::string("out/ b.c"));
    QVERIFY(cFirst[0].isText && !cFirst[0].isProject);
    QCOMPARE(cFirst[0].condition, QStringList({"release", "debug"}));
    // projectText is the target of the latest project item read so far in the same group, so it is
    // empty for an item that comes before the first project.
    QCOMPARE(cFirst[0].projectText, std::string());
    QVERIFY(cFirst[1].isProject);
    QCOMPARE(cFirst[1].projectText, std::string("sub/@@@project@@@.x2p"));
    QVERIFY(cFirst[2].isFiles && !cFirst[2].isCopy);
    // The empty skip element adds nothing. The file was created above because canonicalFilePath()
    // returns an empty string for a path that does not exist.
    QCOMPARE(cFirst[2].skip, QStringList(QFileInfo(cDir.path() + "/t/lib/skip.txt").canonicalFilePath()));
    // Items after a section still belong to the enclosing group.
    QCOMPARE(cFirst[3].src, std::string("z"));
    // The project in the "app" section does not affect this item: it still gets the target from
    // its own group.
    QCOMPARE(cFirst[3].projectText, std::string("sub/@@@project@@@.x2p"));

    const QList<TemplateItem>& cApp = cGroups[1].items;
    QCOMPARE(cGroups[1].name, QString("app"));
    QVERIFY(cApp[0].isCopy);
    QVERIFY(cApp[1].isPatch && cApp[1].isProject && cApp[1].before && cApp[1].first);
    QCOMPARE(cApp[1].find, std::string("//here"));
    // The patch before this item has type "project", so its text "@@@dep@@@" is now the project
    // target for the rest of the group.
    QCOMPARE(cApp[2].projectText, std::string("@@@dep@@@"));

    const auto cItem = [](const QString& in_cName, const QStringList& in_cCondition) {
        TemplateItem cItem;
        cItem.name = in_cName;
        cItem.condition = in_cCondition;
        return cItem;
    };
    // "mode" is there twice to show that the first entry counts: "debug" meets a condition,
    // "release" alone does not.
    const TemplateFields cValues{{"mode", "", "debug", {}, "", Text}, {"empty", "", "", {}, "", Text},
                                 {"mode", "", "release", {}, "", Text}};
    QVERIFY(ProjectWizardFactory::conditionMet(cValues, cItem("", {"x"})));
    QVERIFY(ProjectWizardFactory::conditionMet(cValues, cItem("mode", {})));
    QVERIFY(ProjectWizardFactory::conditionMet(cValues, cItem("mode", {"release", "debug"})));
    QVERIFY(!ProjectWizardFactory::conditionMet(cValues, cItem("mode", {"release"})));
    QVERIFY(!ProjectWizardFactory::conditionMet(cValues, cItem("mode", {"Debug"})));
    // An empty value never meets a condition list, not even one that holds an empty string. A
    // missing field behaves the same way.
    QVERIFY(!ProjectWizardFactory::conditionMet(cValues, cItem("empty", {""})));
    QVERIFY(!ProjectWizardFactory::conditionMet(cValues, cItem("missing", {""})));
    QCOMPARE(ProjectWizardFactory::fieldIndex(cValues, "mode"), 0u);
    // The number of fields, here 3, means not found, so callers have to compare with the size
    // before using the index.
    QCOMPARE(ProjectWizardFactory::fieldIndex(cValues, "missing"), 3u);
}

void TemplateLoadTest::resolvePath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("mustExist");
    QTest::addColumn<QString>("expected");

    // KIT and BASE stand for folders known only at run time; resolvePath() puts them in. They have
    // to be at the very start of the expected text because the rest is cut off by length there.
    QTest::newRow("kit") << "sdk://lib/x.c" << false << "KIT/lib/x.c";
    QTest::newRow("kit, existing") << "sdk://there" << true << "KIT/there";
    QTest::newRow("here") << "./a/b" << true << "BASE/a/b";
    QTest::newRow("relative") << "a/b" << false << "BASE/a/b";
    QTest::newRow("relative, existing") << "file.txt" << true << "BASE/file.txt";
    // A relative path that must exist but does not is returned unchanged, while "./" is joined to
    // the base even when the target is missing.
    QTest::newRow("relative, missing, must exist") << "nothing" << true << "nothing";
    QTest::newRow("absolute, must exist") << "/etc/hostname-not-here" << true << "/etc/hostname-not-here";
    // Without mustExist even an absolute path is appended to the base, which leaves a double
    // slash.
    QTest::newRow("absolute joined") << "/x" << false << "BASE//x";
    QTest::newRow("not a property") << "%NOPROP%/a" << false << "BASE/%NOPROP%/a";
}

void TemplateLoadTest::resolvePath()
{
    QFETCH(QString, path);
    QFETCH(bool, mustExist);
    QFETCH(QString, expected);
    QTemporaryDir cDir;
    const QString cBase = cDir.path() + "/base";
    const QString cKit = cDir.path() + "/kit";
    // Only "base/file.txt" and "kit/there" are created, so the other rows resolve to paths that do
    // not exist.
    TemplateFixture::write(cDir.path(), {{"t/template.xml", TemplateFixture::templateText("", "")},
                                         {"base/file.txt", "x"}, {"kit/there", "x"}});
    ProjectWizardFactory cFactory;
    QVERIFY(cFactory.load(TemplateFixture::kit(cKit), cDir.path() + "/t"));
    const QString cCanonicalKit = QFileInfo(cKit).canonicalFilePath();
    const QString cCanonicalBase = QFileInfo(cBase).canonicalFilePath();
    QString cExpected = expected;
    // Existing targets are expected in canonical form, others below the folder as given; the two
    // differ when the temporary folder is reached through a symbolic link. For "KIT/there", mid(3)
    // leaves "/there", which exists, so the canonical kit folder is used. Where the text holds no
    // KIT, the choice has no effect.
    cExpected.replace("KIT", QFileInfo::exists(cKit + expected.mid(3)) ? cCanonicalKit : cKit);
    cExpected.replace("BASE", QFileInfo::exists(cBase + expected.mid(4)) ? cCanonicalBase : cBase);
    QCOMPARE(cFactory.resolvePath(cBase, path.toStdString(), mustExist), cExpected);
}

QTEST_MAIN(TemplateLoadTest)
#include "tst_templateload.moc"
