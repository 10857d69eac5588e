/*
 * Feeds kits made in temporary folders to ProjectWizards and checks which wizard factories come
 * out, with what names and ids. The usual path is a template.xml written through TemplateFixture,
 * a location appended to the kit's plugin entries, then update() with pointers to the kits and a
 * look at factories(). The kits are owned by the test, so they stay alive for the calls that use
 * them. Two things are shared across tests: the host's message list, which is compared from a
 * remembered size on, and g_pCurrent, through which a creator registered with the host reaches the
 * list under test.
 */
#include "TemplateFixture.h"

#include "vrn/plugin/ProjectWizards.h"

#include "coreplugin/MessageManager.h"

#include <QtTest>

using namespace Morvanth;
using Vrn::Projects::Wizards::ProjectWizardFactory;

namespace {

const QByteArray g_cAppend = "<item src=\"a.x2p\" type=\"project\">a.x2p</item>";
// Two project items make a workspace template, a single one an append template; the kinds w and a
// in update_data differ in nothing else.
const QByteArray g_cWorkspace = g_cAppend + g_cAppend;

// A wizard whose run rebuilds the list, as a kit reload during a dialog would.
class RunningWizard : public Core::IWizardFactory
{
public:
    // Must be set before runWizard(): calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> cDuringRun;

protected:
    void runWizardImpl(const QString&, QWidget*) override { cDuringRun(); }
};

// The list the host's creator hands over.
Vrn::Plugin::ProjectWizards* g_pCurrent = nullptr;

QString names(const QList<Core::IWizardFactory*>& in_cFactories)
{
    QStringList cNames;
    for (const Core::IWizardFactory* pFactory : in_cFactories)
        cNames << pFactory->displayName() + " " + pFactory->id().toString();
    return cNames.join(" | ");
}

} // namespace

class ProjectWizardsTest : public QObject
{
    Q_OBJECT

private slots:
    void update_data();
    void update();
    void missingLocationReportedOnce();
    void kitFolderWithNonAsciiLetters_data();
    void kitFolderWithNonAsciiLetters();
    void unchangedWhileWizardRuns();
};

void ProjectWizardsTest::update_data()
{
    // Per kit: "location=folder:kind,folder:kind" (kind w workspace, a append, n another name, x broken).
    QTest::addColumn<QStringList>("kits");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative to the kit") << QStringList({"./tpl=one:w"}) << "Tpl Nork.Project.Tpl.kitres://{k0}";
    // The only kit here is k0 while update() makes k1 the active one, so the append template "one"
    // drops out; "two" cannot be read, and just "three" is left.
    QTest::newRow("broken and append of another kit left out")
        << QStringList({"tpl=one:a,two:x,three:n"}) << "Other Nork.Project.Other.kitres://{k0}";
    QTest::newRow("append of the active kit") << QStringList({"tpl=one:a", "tpl=two:a"})
                                             << "Tpl Nork.Project.Tpl.kitres://{k1}";
    // The result is in order of the displayed names, not of the kits: k2's "Tpl (one) (2)" comes
    // before k1's entries. The template's folder tells equal names apart, and a number is added
    // where the folder is equal too.
    QTest::newRow("same names renamed")
        << QStringList({"tpl=one:w", "tpl=two:w,three:w", "tpl=one:w"})
        << "Tpl (one) Nork.Project.Tpl.kitres://{k0}/one | Tpl (one) (2) Nork.Project.Tpl.kitres://{k2}/one/2"
           " | Tpl (three) Nork.Project.Tpl.kitres://{k1}/three | Tpl (two) Nork.Project.Tpl.kitres://{k1}/two";
}

void ProjectWizardsTest::update()
{
    QFETCH(QStringList, kits);
    QFETCH(QString, expected);
    QTemporaryDir cDir;
    std::vector<Config::Configurations::Kit> cKits;
    for (int i = 0; i < kits.size(); ++i) {
        const QString cKitFolder = cDir.path() + "/kit" + QString::number(i);
        const QString cLocation = kits[i].section('=', 0, 0);
        // The templates go to "tpl" below the kit's folder whichever way the location is spelt, so
        // "./tpl" and "tpl" must both lead there.
        for (const QString& cEntry : kits[i].section('=', 1).split(',')) {
            const QString cKind = cEntry.section(':', 1);
            const QByteArray cText = cKind == "x" ? QByteArray("<root>")
                                                  : TemplateFixture::templateText("", cKind == "a" ? g_cAppend : g_cWorkspace);
            TemplateFixture::write(cKitFolder + "/tpl/" + cEntry.section(':', 0, 0),
                                   {{"template.xml", cKind == "n" ? QByteArray(cText).replace("<name>Tpl", "<name>Other") : cText}});
        }
        Config::Configurations::Kit cKit = TemplateFixture::kit(cKitFolder);
        std::snprintf(cKit.info.uri, sizeof(cKit.info.uri), "kitres://{k%d}", i);
        cKit.plugins.append("kit://plugins/templates/path", cLocation.toStdString());
        cKits.push_back(cKit);
    }
    Config::Configurations::KitList cList;
    // Pointers are taken only once cKits is complete, since a push_back that reallocates would
    // leave earlier ones dangling.
    for (auto& cKit : cKits)
        cList.push_back(&cKit);
    Vrn::Plugin::ProjectWizards cWizards;
    QVERIFY(cWizards.update(cList, "kitres://{k1}"));
    QCOMPARE(names(cWizards.factories()), expected);
    // The count comes from the expected text: where an append template of k0 is left out, "{k0}"
    // occurs 0 times and the kit must have no wizards.
    QCOMPARE(cWizards.projectWizards("kitres://{k0}").size(), int(expected.count("{k0}")));
    // The host takes them through its creators and deletes them when cleared: they are never handed back.
    static const bool s_bRegistered = (Core::IWizardFactory::registerFactoryCreator([] {
        // The creator stays registered for the whole process while this function runs once per
        // row. It is therefore registered once, captures nothing and looks up the current row's
        // object when called.
        return g_pCurrent ? g_pCurrent->factories() : QList<Core::IWizardFactory*>();
    }), true);
    Q_UNUSED(s_bRegistered)
    g_pCurrent = &cWizards;
    QCOMPARE(Core::IWizardFactory::allWizardFactories().size(), cWizards.factories().size());
    Core::IWizardFactory::clearWizardFactories();
    // The host has deleted the factories, so the list must have let go of them; the update below
    // would otherwise work on dead pointers.
    QVERIFY(cWizards.factories().isEmpty());
    QVERIFY(cWizards.update({}, ""));
    // cWizards ends with this function, but the creator lives on and must find no list.
    g_pCurrent = nullptr;
}

void ProjectWizardsTest::missingLocationReportedOnce()
{
    QTemporaryDir cDir;
    Config::Configurations::Kit cKit = TemplateFixture::kit(cDir.path());
    cKit.plugins.append("kit://plugins/templates/path", "C:/nowhere/templates");
    // A relative location that is missing gives no message: the comparison below expects the
    // absolute one alone, and once, although update() runs twice.
    cKit.plugins.append("kit://plugins/templates/path", "missing");
    const int nMessages = Core::MessageManager::messages().size();
    Vrn::Plugin::ProjectWizards cWizards;
    QVERIFY(cWizards.update({&cKit}, ""));
    QVERIFY(cWizards.update({&cKit}, ""));
    const QStringList cMessages = Core::MessageManager::messages().mid(nMessages);
    QCOMPARE(cMessages, QStringList("WARNING: Template location 'C:/nowhere/templates' doesn't exist.  Before mapping, "
                                    "defined as: C:/nowhere/templates"));
    QVERIFY(cWizards.factories().isEmpty());
}

void ProjectWizardsTest::kitFolderWithNonAsciiLetters_data()
{
    QTest::addColumn<QString>("location");
    QTest::newRow("relative to the kit") << "./tpl";
    QTest::newRow("below the kit") << "tpl";
}

// The kit's folder is read as UTF-8, as everywhere else: its templates are found.
void ProjectWizardsTest::kitFolderWithNonAsciiLetters()
{
    QFETCH(QString, location);
    QTemporaryDir cDir;
    // The name has a blank and UTF-8 sequences of two and three bytes, written as escapes so that
    // the encoding of the source does not matter.
    const QString cKitFolder = cDir.path() + QString::fromUtf8("/K\xc3\xaft \xe6\xb8\xac");
    TemplateFixture::write(cKitFolder, {{"tpl/one/template.xml", TemplateFixture::templateText("", g_cWorkspace)}});
    Config::Configurations::Kit cKit = TemplateFixture::kit(cKitFolder);
    cKit.plugins.append("kit://plugins/templates/path", location.toStdString());
    const int nMessages = Core::MessageManager::messages().size();
    Vrn::Plugin::ProjectWizards cWizards;
    QVERIFY(cWizards.update({&cKit}, ""));
    QCOMPARE(cWizards.factories().size(), 1);
    // A folder read in the wrong encoding would show up here as a message about a missing
    // location, or above as an empty list.
    QCOMPARE(Core::MessageManager::messages().size(), nMessages);
}

void ProjectWizardsTest::unchangedWhileWizardRuns()
{
    QTemporaryDir cDir;
    TemplateFixture::write(cDir.path(), {{"tpl/one/template.xml", TemplateFixture::templateText("", g_cWorkspace)}});
    Config::Configurations::Kit cKit = TemplateFixture::kit(cDir.path());
    cKit.plugins.append("kit://plugins/templates/path", "tpl");
    Vrn::Plugin::ProjectWizards cWizards;
    QVERIFY(cWizards.update({&cKit}, ""));
    const QList<Core::IWizardFactory*> cBefore = cWizards.factories();
    QCOMPARE(cBefore.size(), 1);
    RunningWizard cRunning;
    // Starts as true so that the test also fails if the callback is not reached.
    bool bUpdated = true;
    cRunning.cDuringRun = [&] { bUpdated = cWizards.update({&cKit}, ""); };
    cRunning.runWizard(QString(), nullptr);
    QVERIFY(!bUpdated);
    // Compares pointers: the same objects must still be there, not equal ones built anew.
    QCOMPARE(cWizards.factories(), cBefore);
}

QTEST_MAIN(ProjectWizardsTest)
#include "tst_projectwizards.moc"
