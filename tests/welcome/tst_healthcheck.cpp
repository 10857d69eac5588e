/*
 * Runs the health check on kit folders and workspace roots laid out in temporary folders and
 * compares its report, which keeps one HTML text each for errors, warnings and information. The
 * table-driven test writes the files of a row, fills a kit record by hand and compares the three
 * texts in full, so the order of the findings counts as well. Smaller tests cover a root without a
 * kit, folder links and a check with nothing to do. The last two register a kit and load it
 * through the Configurations singleton; there the registry variable comes first, then registering,
 * then configure, and release at the end.
 */
#include "ShippedKit.h"
#include "SandboxKits.h"
#include "config/Configurations.h"
#include "config/KitFiles.h"
#include "vrn/welcome/HealthCheck.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstring>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Welcome::HealthCheck;
using Morvanth::Vrn::Welcome::HealthReport;

using Files = QList<QPair<QString, QByteArray>>;
// The alias is needed here: written out, the type has a comma that the macro would take for a
// separator between two arguments.
Q_DECLARE_METATYPE(Files)

namespace {

// "@merge" stands for the kit's merged description.
const QString g_cMerge = QStringLiteral("@merge");

// One id with one uuid and one group, which draws no finding. Rows about something else use it so
// that their expected texts hold only what they are about.
const QByteArray g_cOneId = "<root><id><uuid>{A}</uuid><devkit_group>{G}</devkit_group></id></root>";

QByteArray project(const QByteArray& in_cConfigurations)
{
    return "<project><configurations>" + in_cConfigurations + "</configurations></project>";
}

// Makes a project with a single Debug configuration in the given group. The group goes into the
// XML as it stands, so a caller has to escape markup characters itself.
QByteArray group(const QByteArray& in_cGroup)
{
    return project("<configuration name=\"Debug\"><devkitGroup>" + in_cGroup + "</devkitGroup></configuration>");
}

// The target must be zeroed beforehand, as the value-initialised Kit is. At most size - 1 bytes
// are copied, and a text that long brings no terminator: with a size of 8, ten bytes of text leave
// seven and the zero already there.
void copyText(char* out_pTarget, std::size_t in_nSize, const QString& in_cText)
{
    std::strncpy(out_pTarget, in_cText.toUtf8().constData(), in_nSize - 1);
}

// "uri|value" entries.
void fill(Morvanth::Config::UriList& out_cList, const QStringList& in_cEntries)
{
    // Cut at the first bar only, so "a|b|c" gives the uri "a" and the value "b|c".
    for (const QString& cEntry : in_cEntries)
        out_cList.append(cEntry.section(QLatin1Char('|'), 0, 0).toStdString(),
                         cEntry.section(QLatin1Char('|'), 1).toStdString());
}

} // namespace

class TestHealthCheck : public QObject
{
    Q_OBJECT

private slots:
    void kitFolder_data();
    void kitFolder();
    void workspaceRoot();
    void folderLinksNotFollowed();
    void nothingToCheck();
    void demoKit();
    void shippedDemoKitIsClean();

private:
    QString writeFiles(const QTemporaryDir& in_cDir, const Files& in_cFiles);
};

// Writes the files into a "kit" folder below the temporary one, making parent folders as needed.
// It returns the folder's cleaned path, or an empty string as soon as one file can't be opened or
// is written short. An empty file list still leaves an existing, empty kit folder.
QString TestHealthCheck::writeFiles(const QTemporaryDir& in_cDir, const Files& in_cFiles)
{
    // The expected texts are built from this path, so it has to be in the cleaned form that the
    // report uses.
    const QString cRoot = QDir::cleanPath(in_cDir.path() + QStringLiteral("/kit"));
    QDir().mkpath(cRoot);
    for (const auto& cFile : in_cFiles) {
        // The merged description goes where the product code says it belongs, not to a path fixed
        // in the test, so the check has to look in the same place to find it.
        const QString cPath = cFile.first == g_cMerge
                                  ? QString::fromStdString(Morvanth::Config::mergeDumpPath(cRoot.toStdString()))
                                  : cRoot + QLatin1Char('/') + cFile.first;
        QDir().mkpath(QFileInfo(cPath).path());
        QFile cOut(cPath);
        if (!cOut.open(QIODevice::WriteOnly) || cOut.write(cFile.second) != cFile.second.size())
            return QString();
    }
    return cRoot;
}

// Each row is a kit folder with its record; "$K" in the expected texts is the kit folder, "$M" its merged
// description.
void TestHealthCheck::kitFolder_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<QStringList>("doc");
    QTest::addColumn<QStringList>("plugins");
    QTest::addColumn<QStringList>("configurations");
    QTest::addColumn<Files>("files");
    QTest::addColumn<QString>("errors");
    QTest::addColumn<QString>("warnings");
    QTest::addColumn<QString>("information");

    const QStringList cNone;
    // Names the template folder with a leading "./" and a trailing slash. The check has to
    // normalise it before it can tell which files lie inside.
    const QStringList cTemplates{QStringLiteral("kit://plugins/templates/path|./templates/")};
    // The declared template folder isn't there on disk, and that alone is no finding.
    QTest::newRow("healthy") << 1 << cNone << cTemplates << cNone << Files{{g_cMerge, g_cOneId}} << QString()
                             << QString() << QString();
    // No merged description is written here. The errors after the first show that the check goes
    // on, and also their order: merged description, map files, project files.
    QTest::newRow("no merged description, the rest still runs")
        << 1 << cNone << cNone << cNone
        << Files{{"p/a.x2p", "@@@" + group("g")}, {"plugins/debugger/x.map", "P0"}}
        << QStringLiteral("Unable to open $M for checking<hr/>"
                          "<b>Bad map file</b> found with p0 markers: $K/plugins/debugger/x.map<hr/>"
                          "<b>Bad project</b> found with @@@ markers: $K/p/a.x2p<hr/>")
        << QString() << QString();
    // Two ids with different uuids give one error, however much else the second id holds.
    QTest::newRow("two uuids, filter never given")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, "<root><id><uuid>{A}</uuid></id><id><uuid>{B}</uuid><fsprefix>x</fsprefix></id></root>"}}
        << QStringLiteral("Multiple devkit uuids are defined<hr/>") << QString() << QString();
    // The file has two root elements, one after the other, and the ids of both count. The uuid is
    // the same in each, so only the groups 1 and 2 are reported as differing.
    QTest::newRow("one uuid twice, two groups")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, "<root><id><uuid>{A}</uuid><devkit_group>1</devkit_group></id></root>"
                            "<root><id><uuid>{A}</uuid><devkit_group>2</devkit_group></id></root>"}}
        << QStringLiteral("Multiple group uuids are defined<hr/>") << QString() << QString();
    // Judged against the mappings filled in by kitFolder(). c1 has DEFINES, by way of a deeper
    // entry, and PATHS, so the other four names are listed as missing; c2 has a name but no
    // mapping and is passed over; c3 has all six.
    QTest::newRow("DEFINES and PATHS only; no mappings at all")
        << 1 << cNone << cNone
        << QStringList{QStringLiteral("kit://configurations/c1|"), QStringLiteral("kit://configurations/c2|"),
                       QStringLiteral("kit://configurations/c3|")}
        << Files{{g_cMerge, g_cOneId}} << QString()
        << QStringLiteral("<b>Missing</b> mappings: PRIVATE_DEFINES,PRIVATE_PATHS,PRE_INC,DEBUGCORE in SDK "
                          "configuration kit://configurations/c1<hr/>")
        << QString();
    // missing.qch is declared but absent. ok.qch is declared by a detour through "..", which names
    // the same file once cleaned, so it passes. other.qch is declared under "Help" with a capital,
    // which does not count as a declaration, so the file is reported as undefined.
    QTest::newRow("missing help file, stray help file, declared one spelled otherwise")
        << 1
        << QStringList{QStringLiteral("kit://doc/help|doc/missing.qch"), QStringLiteral("kit://doc/help|./doc/../doc/ok.qch"),
                       QStringLiteral("kit://doc/Help|doc/other.qch")}
        << cNone << cNone
        << Files{{g_cMerge, g_cOneId}, {"doc/ok.qch", "x"}, {"doc/other.qch", "x"}}
        << QStringLiteral("<b>Missing</b> help file: $K/doc/missing.qch<hr/>"
                          "<b>Undefined</b> help file (should be in XML): $K/doc/other.qch<hr/>")
        << QString() << QString();
    // core.map has the marker twice, in both cases, and is reported once. b.map has it too, but
    // lies outside the debugger folder.
    QTest::newRow("P0 in a map file only below plugins/debugger")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, g_cOneId}, {"plugins/debugger/a/core.map", "x = p0;\nY = P0;"}, {"maps/b.map", "P0"},
                 {"plugins/debugger/clean.map", "q1"}}
        << QStringLiteral("<b>Bad map file</b> found with p0 markers: $K/plugins/debugger/a/core.map<hr/>")
        << QString() << QString();
    // templates2 begins with the name of the template folder, so comparing plain path prefixes
    // would wrongly excuse it. Within the template folder the workspace file passes as well:
    // neither its markers nor its lack of a root file is reported.
    QTest::newRow("@@@ inside and outside the template folder")
        << 1 << cNone << cTemplates << cNone
        << Files{{g_cMerge, g_cOneId}, {"templates/t/a.x2p", "@@@" + group("g")}, {"templates/t/w.x2w", "@@@"},
                 {"templates2/b.x2p", "x@@@" + group("g")}}
        << QStringLiteral("<b>Bad project</b> found with @@@ markers: $K/templates2/b.x2p<hr/>") << QString()
        << QString();
    // ABC and abc count as one group, shown in lower case with both files under it. Groups come in
    // sorted order, and the one in angle brackets is first because that character sorts before the
    // letters; in the report it is escaped.
    QTest::newRow("groups ABC, abc and <b>")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, g_cOneId}, {"a/1.x2p", group("ABC")}, {"b/2.x2p", group("abc")},
                 {"c/3.x2p", group("&lt;b&gt;")}}
        << QStringLiteral("<b>Different</b> group uuids were defined inside different project files:"
                          "<blockquote>group uuid: &lt;b&gt; used by -><blockquote>$K/c/3.x2p<br/>"
                          "</blockquote></blockquote><hr/>"
                          "<blockquote>group uuid: abc used by -><blockquote>$K/a/1.x2p<br/>$K/b/2.x2p<br/>"
                          "</blockquote></blockquote><hr/>")
        << QString() << QString();
    // Four project files, reported in file order: a kit attribute on any element below the
    // project, XML cut short, another root element, and a project without configurations. The
    // second element in a.x2p has no name attribute, so the text leaves the place before the
    // parenthesis blank.
    QTest::newRow("kit attribute, broken project files")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, g_cOneId},
                 {"a.x2p", project("<configuration kit=\"{X}\" name=\"Debug\"/><other kit=\"&lt;k&gt;\"/>")},
                 {"b.x2p", "<project"}, {"c.x2p", "<workspace/>"}, {"d.x2p", "<project/>"}}
        << QStringLiteral("<b>Do not</b> define kit uuid attribute ({X}) in configuration Debug($K/a.x2p)<hr/>"
                          "<b>Do not</b> define kit uuid attribute (&lt;k&gt;) in configuration ($K/a.x2p)<hr/>"
                          "Unable to open project file: $K/b.x2p<hr/>"
                          "Unable to find &lt;project&gt; section: $K/c.x2p<hr/>"
                          "Unable to find &lt;pConfigurations&gt; section: $K/d.x2p<hr/>")
        << QString() << QString();
    // The name is cut at its first dot: a.b.x2w asks for a.wsroot, and the a.b.wsroot next to it
    // does not help. c.x2w finds its c.wsroot.
    QTest::newRow("a.b.x2w without a.wsroot")
        << 1 << cNone << cNone << cNone
        << Files{{g_cMerge, g_cOneId}, {"w/a.b.x2w", "<workspace/>"}, {"w/a.b.wsroot", ""}, {"v/c.x2w", "<workspace/>"},
                 {"v/c.wsroot", ""}}
        << QString() << QStringLiteral("<b>Missing</b> $K/w/a.wsroot file<hr/>") << QString();
    // Together the bits make 0x013E. Bit 0 is left out here, while the other rows set it alone and
    // expect no status text. Messages of one kind are joined by line breaks and closed by a single
    // rule.
    QTest::newRow("several status bits")
        << (0x0002 | 0x0004 | 0x0008 | 0x0010 | 0x0020 | 0x0100) << cNone << cNone << cNone
        << Files{{g_cMerge, g_cOneId}}
        << QStringLiteral("A sub-component of the SDK has issues<br/>SDK checksum is invalid<br/>"
                          "SDK cannot be opened for processing<br/>XML structure within SDK is wrong<hr/>")
        << QStringLiteral("Avt and this SDK are mismatched architectures: one is 32bit and the other 64bit (no debug "
                          "possible)<br/>Deprecated and new configuration names conflict with each other<hr/>")
        << QStringLiteral("This is a customer enhanced SDK<hr/>");
}

void TestHealthCheck::kitFolder()
{
    QFETCH(int, flags);
    QFETCH(QStringList, doc);
    QFETCH(QStringList, plugins);
    QFETCH(QStringList, configurations);
    QFETCH(Files, files);
    QFETCH(QString, errors);
    QFETCH(QString, warnings);
    QFETCH(QString, information);

    QTemporaryDir cDir;
    const QString cRoot = writeFiles(cDir, files);
    QVERIFY(!cRoot.isEmpty());
    // The braces zero the record, which copyText() relies on and which keeps fields not set here
    // from holding chance values.
    Configurations::Kit cKit{};
    // Given with a trailing slash, unlike cRoot. The expected paths have single slashes, so the
    // check must clean what the record holds.
    copyText(cKit.path, sizeof cKit.path, cDir.path() + QStringLiteral("/kit/"));
    // The record keeps the flags in 16 bits; the largest value in the table, 0x013E, fits.
    cKit.info.flags = std::uint16_t(flags);
    fill(cKit.doc, doc);
    fill(cKit.plugins, plugins);
    fill(cKit.configurations, configurations);
    // The same for every row. Only configurations that a row lists itself are judged, which is why
    // the rows listing none expect no warning about mappings.
    fill(cKit.allConfigurations,
         {QStringLiteral("kit://configurations/c1/mappings/DEFINES/x|1"), QStringLiteral("kit://configurations/c1/mappings/PATHS|1"),
          QStringLiteral("kit://configurations/c2/name|2"),
          QStringLiteral("kit://configurations/c3/mappings/DEFINES|1"), QStringLiteral("kit://configurations/c3/mappings/PATHS|1"),
          QStringLiteral("kit://configurations/c3/mappings/PRIVATE_DEFINES|1"),
          QStringLiteral("kit://configurations/c3/mappings/PRIVATE_PATHS|1"),
          QStringLiteral("kit://configurations/c3/mappings/PRE_INC|1"),
          QStringLiteral("kit://configurations/c3/mappings/DEBUGCORE|1")});

    HealthReport cReport;
    HealthCheck(&cKit, QString()).run(cReport);

    const QString cMerge = QString::fromStdString(Morvanth::Config::mergeDumpPath(cKit.path));
    // Takes its text by value because replace changes the string in place, and the fetched texts
    // are to stay as they are.
    const auto expand = [&](QString in_cText) {
        return in_cText.replace(QStringLiteral("$M"), cMerge).replace(QStringLiteral("$K"), cRoot);
    };
    QCOMPARE(cReport[HealthReport::Errors], expand(errors));
    QCOMPARE(cReport[HealthReport::Warnings], expand(warnings));
    QCOMPARE(cReport[HealthReport::Information], expand(information));
}

// A workspace root is looked over for project and workspace files only, nothing excluded; what the report
// held before stays.
void TestHealthCheck::workspaceRoot()
{
    QTemporaryDir cDir;
    // The map file and the help file would both be reported in a kit. The templates folder has no
    // special standing here, since no kit record names it.
    const QString cRoot = writeFiles(cDir, {{"templates/a.x2p", "@@@" + group("one")},
                                            {"b/b.x2p", group("Two")},
                                            {"ws/w.x2w", "<workspace/>"},
                                            {"plugins/debugger/x.map", "p0"},
                                            {"x.qch", ""}});
    HealthReport cReport;
    cReport[HealthReport::Information] = QStringLiteral("before");
    // The root is passed by way of "ws/..", yet the findings have to show the plain path.
    HealthCheck(nullptr, cRoot + QStringLiteral("/ws/..")).run(cReport);
    // The marker stands in front of the XML in a.x2p, and still its group is read and listed.
    // "Two" appears in lower case, as in the kit test.
    QCOMPARE(cReport[HealthReport::Errors],
             QStringLiteral("<b>Bad project</b> found with @@@ markers: %1/templates/a.x2p<hr/>"
                            "<b>Different</b> group uuids were defined inside different project files:"
                            "<blockquote>group uuid: one used by -><blockquote>%1/templates/a.x2p<br/>"
                            "</blockquote></blockquote><hr/>"
                            "<blockquote>group uuid: two used by -><blockquote>%1/b/b.x2p<br/>"
                            "</blockquote></blockquote><hr/>")
                 .arg(cRoot));
    QCOMPARE(cReport[HealthReport::Warnings], QStringLiteral("<b>Missing</b> %1/ws/w.wsroot file<hr/>").arg(cRoot));
    QCOMPARE(cReport[HealthReport::Information], QStringLiteral("before"));
}

// A link back to a parent folder is not walked: each finding shows once.
void TestHealthCheck::folderLinksNotFollowed()
{
    QTemporaryDir cDir;
    const QString cRoot = writeFiles(cDir, {{"b/b.x2p", "@@@" + group("one")}});
    // The link makes b/up/b/b.x2p a second path to the same project; a walk that followed it would
    // report the file again and again.
    QVERIFY(QFile::link(cRoot, cRoot + QStringLiteral("/b/up")));
    HealthReport cReport;
    HealthCheck(nullptr, cRoot).run(cReport);
    QCOMPARE(cReport[HealthReport::Errors].count(QStringLiteral("<b>Bad project</b>")), 1);
}

// With neither a kit nor a root, run adds nothing and leaves the text already in the report alone.
void TestHealthCheck::nothingToCheck()
{
    HealthReport cReport;
    cReport[HealthReport::Errors] = QStringLiteral("e");
    HealthCheck(nullptr, QString()).run(cReport);
    QCOMPARE(cReport[HealthReport::Errors], QStringLiteral("e"));
    QVERIFY(cReport[HealthReport::Warnings].isEmpty());
    QVERIFY(cReport[HealthReport::Information].isEmpty());
}

// The merged description the kit loader wrote is the one the check reads.
void TestHealthCheck::demoKit()
{
    QTemporaryDir cSandbox;
    // Has to be set before the kit is registered and the configurations are loaded, so that both
    // use the registry file in the sandbox.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cSandbox.filePath(QStringLiteral("registry.json"))));
    const QString cKit = cSandbox.filePath(QStringLiteral("demo"));
    QVERIFY(SandboxKits::writeKit(cKit, QStringLiteral("{00000000-0000-4000-8000-0000000000D1}"),
                                  QStringLiteral("Demo")));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), cKit));
    // Comes after the registration, since the kit can only be found below if the registry already
    // lists it at loading.
    Configurations::instance()->configure(cSandbox.filePath(QStringLiteral("db.xml")).toStdString(),
                                          "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    const Configurations::Kit* pKit = Configurations::instance()->findKit("kitres://{00000000-0000-4000-8000-0000000000D1}");
    QVERIFY(pKit);
    HealthReport cReport;
    HealthCheck(pKit, QString()).run(cReport);
    // Only failures to open something are ruled out. Other findings about this small kit do not
    // fail the test; the full text is printed if it does.
    QVERIFY2(!cReport[HealthReport::Errors].contains(QLatin1String("Unable to open")),
             qPrintable(cReport[HealthReport::Errors]));
    // pKit came from this instance, so release waits until its last use. The next test then
    // configures afresh.
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// The demo kit as built passes its own checks: its project files are what a kit may ship.
void TestHealthCheck::shippedDemoKitIsClean()
{
    QTemporaryDir cSandbox;
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cSandbox.filePath(QStringLiteral("registry.json"))));
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), QString(TestSupport::shippedKit(ZELK_DEMO_KIT))));
    Configurations::instance()->configure(cSandbox.filePath(QStringLiteral("db.xml")).toStdString(),
                                          "{34E71291-920E-4fe0-8871-5F119C8D0E40}", false);
    // Looked up by the folder that was registered, so the test needs no uuid of the built kit.
    const Configurations::Kit* pKit = Configurations::instance()->findKitByPath(TestSupport::shippedKit(ZELK_DEMO_KIT));
    QVERIFY(pKit);
    HealthReport cReport;
    HealthCheck(pKit, QString()).run(cReport);
    // Errors and warnings must both be empty, and the report itself is the failure message.
    // Information is not looked at, so a notice there is allowed.
    QVERIFY2(cReport[HealthReport::Errors].isEmpty(), qPrintable(cReport[HealthReport::Errors]));
    QVERIFY2(cReport[HealthReport::Warnings].isEmpty(), qPrintable(cReport[HealthReport::Warnings]));
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// The check needs no window, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestHealthCheck)
#include "tst_healthcheck.moc"
