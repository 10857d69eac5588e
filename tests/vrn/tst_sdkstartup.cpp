#include "ShippedKit.h"
#include "SandboxKits.h"
#include "SplashRecorder.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "coreplugin/IOptionsPage.h"
#include "coreplugin/internal/OptionsDialog.h"
#include "extensionsystem/PluginManager.h"
#include "vrn/plugin/Plugin.h"
#include "vrn/plugin/SettingsPage.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using ExtensionSystem::PluginManager;
using ExtensionSystem::PluginSpec;
using Morvanth::Config::Configurations;
using Morvanth::Vrn::Plugin::Plugin;
using Morvanth::Vrn::Plugin::SettingsPage;

namespace {

QString g_cSandbox;

QString demoKit()
{
    return QDir(QString(TestSupport::shippedKit(ZELK_DEMO_KIT))).canonicalPath();
}

QString appliedKit()
{
    return g_cSandbox + QStringLiteral("/kits/applied");
}

QString secondKit()
{
    return g_cSandbox + QStringLiteral("/kits/second");
}

QStringList kitNames()
{
    QStringList cNames;
    for (const Configurations::Kit* pKit : Configurations::instance()->kits(true))
        cNames << QString::fromUtf8(pKit->info.name);
    cNames.sort();
    return cNames;
}

QTreeWidgetItem* findRow(const QTreeWidget* in_pTree, const QString& in_cName)
{
    const QList<QTreeWidgetItem*> cRows = in_pTree->findItems(in_cName, Qt::MatchExactly | Qt::MatchRecursive);
    return cRows.isEmpty() ? nullptr : cRows.first();
}

} // namespace

// The plug-in loaded by the host as the IDE loads it, with the demo kit registered in a sandbox registry. The
// functions run in order: start-up first, shut-down last.
class TestSdkStartup : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void splashMessages();
    void optionsPage();
    void optionsDialogListsDemoKit();
    void kitRegisteredByAnotherProcess();
    void shutdown();

private:
    SplashRecorder m_cSplash;
    Plugin* m_pPlugin = nullptr;
    SettingsPage* m_pPage = nullptr;
};

void TestSdkStartup::initTestCase()
{
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), demoKit()));
    for (const char* pName : {"Core", "ProjectExplorer", "CppTools", "TextEditor"})
        PluginManager::addBuiltIn(QLatin1String(pName));
    PluginManager::setPluginPaths({QStringLiteral(ZELK_IDE_PLUGIN_DIR)});
    PluginManager::loadPlugins();
    for (PluginSpec* pSpec : PluginManager::plugins()) {
        if (pSpec->name() == QLatin1String("Zelk")) {
            QVERIFY2(!pSpec->hasError(), qPrintable(pSpec->errorString()));
            m_pPlugin = qobject_cast<Plugin*>(pSpec->plugin());
        }
    }
    QVERIFY(m_pPlugin);
    QCOMPARE(Plugin::instance(), m_pPlugin);
    QTRY_VERIFY(!m_pPlugin->isLoadingKits());
    m_pPage = PluginManager::getObject<SettingsPage>();
    QVERIFY(m_pPage);
}

void TestSdkStartup::splashMessages()
{
    QCOMPARE(m_cSplash.m_cMessages, QStringList({"Adding Tarnwick fonts", "Intializing breakpad handler", "Loading SDKs",
                                                  "Adding Help", "Initialising Factories", "Adding Plugins", "Initialized.  Now starting IDE"}));
}

// The page is registered once, under "Device SDKs", and belongs to the plug-in object.
void TestSdkStartup::optionsPage()
{
    const QList<Core::IOptionsPage*> cPages = Core::IOptionsPage::allOptionsPages();
    QCOMPARE(cPages.size(), 1);
    QCOMPARE(cPages.first(), m_pPage);
    QCOMPARE(m_pPage->parent(), m_pPlugin);
    QCOMPARE(m_pPage->id().toString(), QStringLiteral("Zelk.SDK.Settings.Page"));
    QCOMPARE(m_pPage->category().toString(), QStringLiteral("DeviceSDKs"));
    QCOMPARE(m_pPage->displayCategory(), QStringLiteral("Device SDKs"));
    QCOMPARE(m_pPage->displayName(), QStringLiteral("Settings"));
    QCOMPARE(kitNames(), QStringList(QStringLiteral("Simulated Demo Kit")));
    QCOMPARE(m_pPlugin->watchedKitFolders(), QStringList(demoKit()));
}

// The dialog shows the category with its icon and the page's widget with the demo kit (saved as a picture);
// applying reloads the kits through the plug-in object; closing the dialog deletes the widget.
void TestSdkStartup::optionsDialogListsDemoKit()
{
    Core::Internal::OptionsDialog cDialog;
    cDialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cDialog));
    auto* pCategories = cDialog.findChild<QListWidget*>(QStringLiteral("OptionsCategories"));
    QCOMPARE(pCategories->count(), 1);
    QCOMPARE(pCategories->item(0)->text(), QStringLiteral("Device SDKs"));
    QVERIFY(!pCategories->item(0)->icon().isNull());
    QCOMPARE(pCategories->currentRow(), 0);

    auto* pTabs = cDialog.findChild<QTabWidget*>();
    QCOMPARE(pTabs->count(), 1);
    QCOMPARE(pTabs->tabText(0), QStringLiteral("Settings"));
    QPointer<QWidget> pWidget = pTabs->widget(0);
    QCOMPARE(pWidget.data(), m_pPage->widget());
    auto* pTree = pWidget->findChild<QTreeWidget*>(QStringLiteral("treeWidget_kits"));
    QVERIFY(pTree);
    QCOMPARE(pTree->topLevelItemCount(), 1);
    const QTreeWidgetItem* pRow = findRow(pTree, QStringLiteral("Simulated Demo Kit - demo"));
    QVERIFY(pRow);
    QCOMPARE(pRow->text(1), QDir::toNativeSeparators(demoKit()));
    QCOMPARE(pRow->text(2), QStringLiteral("amd64"));
    QCOMPARE(pRow->text(3), QStringLiteral("OK"));

    const QString cPicture = QStringLiteral(ZELK_OPTIONS_PICTURE);
    QVERIFY(cDialog.grab().save(cPicture));
    qInfo("options dialog saved as %s", qPrintable(cPicture));

    // Applying reloads the kit model at once, here with a kit registered in this process.
    QVERIFY(SandboxKits::writeKit(appliedKit(), QStringLiteral("{00000000-0000-4000-8000-0000000000B1}"),
                                  QStringLiteral("Applied Kit")));
    QCOMPARE(dk_add_kit(appliedKit().toUtf8().constData()), int(DK_OK));
    QSignalSpy cApplied(m_pPage, &SettingsPage::applySettings);
    cDialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Apply)->click();
    QCOMPARE(cApplied.count(), 1);
    QCOMPARE(kitNames(), QStringList({"Applied Kit", "Simulated Demo Kit"}));
    QVERIFY(m_pPlugin->watchedKitFolders().contains(appliedKit()));
    cDialog.reject();
    QVERIFY(pWidget.isNull());

    // The registry watch counts net changes between polls: the addition must be seen before the removal.
    QTest::qWait(Plugin::pollMs + 500);
    QCOMPARE(dk_remove_kit(appliedKit().toUtf8().constData()), int(DK_OK));
    QTRY_COMPARE_WITH_TIMEOUT(kitNames(), QStringList(QStringLiteral("Simulated Demo Kit")), TestSupport::scaledTime(3 * Plugin::pollMs));
    QCOMPARE(m_pPlugin->watchedKitFolders(), QStringList(demoKit()));
}

// A kit that another process registers while the plug-in runs is loaded at the next registry poll and its
// folder watched; its removal is followed the same way.
void TestSdkStartup::kitRegisteredByAnotherProcess()
{
    QVERIFY(SandboxKits::writeKit(secondKit(), QStringLiteral("{00000000-0000-4000-8000-0000000000B2}"),
                                  QStringLiteral("Second Kit")));
    QElapsedTimer cClock;
    cClock.start();
    QVERIFY(SandboxKits::kitreg(QStringLiteral("add"), secondKit()));
    QTRY_COMPARE_WITH_TIMEOUT(kitNames(), QStringList({"Second Kit", "Simulated Demo Kit"}), TestSupport::scaledTime(3 * Plugin::pollMs));
    qInfo("picked up after %lld ms", cClock.elapsed());
    QStringList cWatched = m_pPlugin->watchedKitFolders();
    cWatched.sort();
    QStringList cExpected{demoKit(), secondKit()};
    cExpected.sort();
    QCOMPARE(cWatched, cExpected);

    QVERIFY(SandboxKits::kitreg(QStringLiteral("remove"), secondKit()));
    QTRY_COMPARE_WITH_TIMEOUT(kitNames(), QStringList(QStringLiteral("Simulated Demo Kit")), TestSupport::scaledTime(3 * Plugin::pollMs));
    QCOMPARE(m_pPlugin->watchedKitFolders(), QStringList(demoKit()));
}

// The host's shut-down ends the registry watch, takes the page away and, with the plug-in object, the kit model.
void TestSdkStartup::shutdown()
{
    const std::intptr_t nWatch = m_pPlugin->kitWatch();
    QVERIFY(nWatch != -1);
    QVERIFY(m_pPlugin->isPollingKits());
    QPointer<Plugin> pPlugin = m_pPlugin;
    PluginManager::shutdown();
    QVERIFY(pPlugin.isNull());
    QVERIFY(!Plugin::instance());
    QCOMPARE(dk_unwatch_kits(nWatch), int(DK_NOT_FOUND));
    QVERIFY(!PluginManager::getObject<SettingsPage>());
    QVERIFY(Core::IOptionsPage::allOptionsPages().isEmpty());
    QVERIFY(!Configurations::release());
}

// The configuration folder and the registry live in a fresh sandbox.
int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    g_cSandbox = QDir(cSandbox.path()).canonicalPath();
    qputenv("ZELK_IDE_CONFIG_DIR", QFile::encodeName(g_cSandbox + QStringLiteral("/config")));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(g_cSandbox + QStringLiteral("/registry.json")));
    QApplication cApplication(argc, argv);
    TestSdkStartup cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_sdkstartup.moc"
