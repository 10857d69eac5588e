/*
 * Checks the tree of the About dialog against kits written to a temporary folder and registered in
 * a registry file of the test's own. The kits are written once; each test registers those it wants
 * through install, which makes a new plug-in and loads the configuration before the dialog is
 * built. cleanup undoes both, so no test sees the kits of the one before.
 */
#include "HostTestMain.h"
#include "TestProjectType.h"
#include "WelcomeKits.h"

#include "config/Configurations.h"
#include "vrn/plugin/AboutDialog.h"
#include "vrn/plugin/Plugin.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Plugin::AboutDialog;

namespace {

const char g_cCompatibility[] = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

// Column 0 of the direct children in tree order; deeper levels are left out.
QStringList names(const QTreeWidgetItem* in_pParent)
{
    QStringList cNames;
    for (int i = 0; i < in_pParent->childCount(); ++i)
        cNames.append(in_pParent->child(i)->text(0));
    return cNames;
}

} // namespace

class TestAboutDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void noKitsOnlyTheHeader();
    void kitsWithTemplatesSorted();

private:
    void install(const QStringList& in_cFolders);

    QTemporaryDir m_cSandbox;
    // Folders the running test has registered, relative to the sandbox; cleanup unregisters them.
    QStringList m_cInstalled;
    // Members go in reverse order: the plug-in before the explorer fixture, the sandbox folder
    // last.
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<Morvanth::Vrn::Plugin::Plugin> m_pPlugin;
};

// Two kits with templates, and one for another IDE.
void TestAboutDialog::initTestCase()
{
    // Set before the first kitreg call, because the tool runs as a child process and takes the
    // registry file from the inherited environment.
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cSandbox.filePath(QStringLiteral("registry.json"))));
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("zeta"), "{00000000-0000-4000-8000-0000000000A1}", "Zeta SDK",
                                  {"Zeta App", "Alpha App"}));
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("beta"), "{00000000-0000-4000-8000-0000000000B2}", "Beta SDK",
                                  {"Mid App"}));
    QVERIFY(WelcomeKits::writeKit(m_cSandbox.filePath("alien"), "{00000000-0000-4000-8000-0000000000C3}", "Alien SDK",
                                  {"Alien App"}, false));
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
}

void TestAboutDialog::cleanup()
{
    // The plug-in goes first, while the kits it loaded are still registered.
    m_pPlugin.reset();
    for (const QString& cKit : qAsConst(m_cInstalled))
        SandboxKits::kitreg(QStringLiteral("remove"), m_cSandbox.filePath(cKit));
    m_cInstalled.clear();
}

// The plug-in loads the installed kits and makes the project wizards of their templates.
void TestAboutDialog::install(const QStringList& in_cFolders)
{
    for (const QString& cFolder : in_cFolders) {
        QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), m_cSandbox.filePath(cFolder)));
        // Noted only once the add has succeeded, so cleanup removes just what was registered, even
        // when a later folder of the list fails.
        m_cInstalled.append(cFolder);
    }
    m_pPlugin = std::make_unique<Morvanth::Vrn::Plugin::Plugin>();
    // The wizards are made from the templates of the loaded kits, so the configuration is read
    // before updateProjectWizards.
    Configurations::instance()->configure(m_cSandbox.filePath("db.xml").toStdString(), g_cCompatibility, false);
    Configurations::instance()->refresh();
    m_pPlugin->updateProjectWizards();
}

void TestAboutDialog::noKitsOnlyTheHeader()
{
    install({});
    AboutDialog cDialog(nullptr);
    QCOMPARE(cDialog.treeWidget()->topLevelItemCount(), 0);
    QCOMPARE(cDialog.treeWidget()->headerItem()->text(0), QStringLiteral("Installed SDKs"));
    QVERIFY(cDialog.header()->text().contains(QStringLiteral("64bit Version: ")));
}

// Kits in name order; under each the description first, then its components and templates in name order.
// Templates show their folder; a kit with problems (here: for another IDE) shows neither components nor
// templates.
void TestAboutDialog::kitsWithTemplatesSorted()
{
    // Registered out of name order, so that the order checked below must come from the dialog.
    install({"zeta", "alien", "beta"});
    AboutDialog cDialog(nullptr);
    QTreeWidget* pTree = cDialog.treeWidget();
    QStringList cKits;
    for (int i = 0; i < pTree->topLevelItemCount(); ++i)
        cKits.append(pTree->topLevelItem(i)->text(0));
    // A wrong size ends the test here, before the indexed accesses below.
    QCOMPARE(cKits.size(), 3);
    QCOMPARE(cKits[0], QStringLiteral("Alien SDK"));
    QCOMPARE(cKits[1], QStringLiteral("Beta SDK"));
    QCOMPARE(cKits[2], QStringLiteral("Zeta SDK"));
    // One child with an empty name is the description row alone: the kit was written with "Alien
    // App", and it must not show.
    QCOMPARE(names(pTree->topLevelItem(0)), QStringList{QString()});
    QCOMPARE(pTree->topLevelItem(0)->child(0)->text(1), QStringLiteral("Simulated boards with one and two cores"));

    const QTreeWidgetItem* pZeta = pTree->topLevelItem(2);
    const QStringList cChildren = names(pZeta);
    // The description row has an empty name, and an empty string sorts before any other; so one
    // is_sorted over all children covers the description as well as the components and templates.
    QVERIFY2(cChildren.first().isEmpty() && std::is_sorted(cChildren.begin(), cChildren.end()),
             qPrintable(cChildren.join('|')));
    // "Mid App" belongs to the Beta kit; finding it here would mean that templates land under the
    // wrong kit.
    QVERIFY(cChildren.contains("Alpha App") && cChildren.contains("Zeta App") && !cChildren.contains("Mid App"));
    int nTemplates = 0;
    for (int i = 0; i < pZeta->childCount(); ++i) {
        const QTreeWidgetItem* pRow = pZeta->child(i);
        // Components and templates are siblings under the kit; column 3 tells them apart.
        if (pRow->text(3) != QLatin1String("template"))
            continue;
        ++nTemplates;
        QCOMPARE(pRow->text(4), QStringLiteral("OK"));
        QCOMPARE(pRow->foreground(4).color(), QColor(Qt::darkGreen));
        QCOMPARE(pRow->text(5), QDir::toNativeSeparators(m_cSandbox.filePath("zeta/templates/" + pRow->text(0))));
        QVERIFY(pRow->text(1).isEmpty() && pRow->text(2).isEmpty());
    }
    // Without the count the loop would also pass if it met no template row at all.
    QCOMPARE(nTemplates, 2);
    QVERIFY(pZeta->font(5).bold());
    QCOMPARE(names(pTree->topLevelItem(1)).filter("App"), QStringList{"Mid App"});
}

HOST_GUI_TEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
