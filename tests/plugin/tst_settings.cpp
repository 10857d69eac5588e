#include "vrn/plugin/Settings.h"

#include "HostTestMain.h"
#include "InstalledKits.h"
#include "PluginKits.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "coreplugin/MessageManager.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"

#include <QStandardPaths>

#include <tinyxml2.h>

using Morvanth::Vrn::Settings;
using namespace ProjectExplorer;

namespace {

// The text of the item reached from the group by the names, or "missing".
QString itemText(const QString& in_cFile, const QString& in_cScope, const QStringList& in_cNames)
{
    tinyxml2::XMLDocument cDocument;
    if (cDocument.LoadFile(in_cFile.toUtf8().constData()) != tinyxml2::XML_SUCCESS)
        return QStringLiteral("missing");
    const tinyxml2::XMLElement* pElement = cDocument.FirstChildElement("settings");
    pElement = pElement ? pElement->FirstChildElement("group") : nullptr;
    while (pElement && !pElement->Attribute("name", in_cScope.toUtf8().constData()))
        pElement = pElement->NextSiblingElement("group");
    for (const QString& cName : in_cNames) {
        if (!pElement)
            break;
        pElement = pElement->FirstChildElement("item");
        while (pElement && !pElement->Attribute("name", cName.toUtf8().constData()))
            pElement = pElement->NextSiblingElement("item");
    }
    return pElement ? QString::fromUtf8(pElement->GetText() ? pElement->GetText() : "") : QStringLiteral("missing");
}

} // namespace

// The per-project store with the host's projects and a kit of the plug-in: a value written through one object
// is read through another, in the file beside the project under kit group, configuration and session.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void projectScope();
    void defaultStore();
    void damagedFileIsKept();

private:
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    QTemporaryDir m_cKitDir;
    QTemporaryDir m_cDir;
};

void TestSettings::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    InstalledKits::install(m_cKitDir);
}

void TestSettings::cleanupTestCase()
{
    SessionManager::closeAllProjects();
    InstalledKits::uninstall();
}

void TestSettings::projectScope()
{
    Kit* pKit = PluginKits::registerKit(PluginKits::firstKit());
    QVERIFY(pKit);
    Project* pProject = PluginKits::openProject(m_cDir.filePath("demo.x.tproj"));
    QVERIFY(pProject);
    const QList<Project*> cProjects = {pProject};
    Target* pTarget = PluginKits::addTarget(pProject, pKit);
    QVERIFY(pTarget);
    const QString cGroup = QString::fromStdString(Morvanth::Vrn::ToolChain::ofKit(pKit)->devkitGroup());
    QVERIFY(!cGroup.isEmpty());
    const QString cScope = cGroup + "/Debug/" + SessionManager::activeSession();
    const QString cFile = m_cDir.filePath("demo.x.settings");

    {
        Settings cSettings(cProjects[0]);
        QVERIFY(cSettings.setValue("/deploy/board 1", QString::fromUtf8("sim://b\xc3\xa4")));
        QVERIFY(cSettings.setValue("view/left", "yes"));
        QVERIFY(!QFile::exists(cFile));
    }
    QCOMPARE(itemText(cFile, cScope, {"", "deploy", "board 1"}), QString::fromUtf8("sim://b\xc3\xa4"));
    {
        Settings cSettings(pTarget);
        QCOMPARE(cSettings.value("/deploy/board 1"), QString::fromUtf8("sim://b\xc3\xa4"));
        QVERIFY(cSettings.remove("view/left"));
        QVERIFY(!cSettings.remove("view/left"));
        QCOMPARE(cSettings.value("view/left"), QString());
    }
    QCOMPARE(itemText(cFile, cScope, {"view", "left"}), QStringLiteral("missing"));

    // Another build configuration is another scope in the same file.
    SessionManager::setActiveBuildConfiguration(pTarget, pTarget->buildConfigurations().at(1), SetActive::NoCascade);
    {
        Settings cSettings(cProjects[0]);
        QCOMPARE(cSettings.value("/deploy/board 1"), QString());
        QVERIFY(cSettings.setValue("/deploy/board 1", "release"));
    }
    QCOMPARE(itemText(cFile, cGroup + "/Release/" + SessionManager::activeSession(), {"", "deploy", "board 1"}),
             QStringLiteral("release"));
    QCOMPARE(itemText(cFile, cScope, {"", "deploy", "board 1"}), QString::fromUtf8("sim://b\xc3\xa4"));
}

void TestSettings::defaultStore()
{
    const QString cFile =
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/default.settings");
    QFile::remove(cFile);
    QDir().mkpath(QFileInfo(cFile).absolutePath());
    {
        Settings cSettings(static_cast<Project*>(nullptr));
        QVERIFY(cSettings.setValue("a/b", "1"));
    }
    QCOMPARE(itemText(cFile, "default", {"a", "b"}), QStringLiteral("1"));
    // A project whose kit has no tool chain of the plug-in uses the same store.
    Project* pProject = PluginKits::openProject(m_cDir.filePath("plain.tproj"));
    QVERIFY(pProject);
    const QList<Project*> cProjects = {pProject};
    auto pKit = std::make_unique<Kit>();
    Kit* pPlain = pKit.get();
    QVERIFY(KitManager::registerKit(std::move(pKit)));
    QVERIFY(PluginKits::addTarget(cProjects[0], pPlain));
    {
        Settings cSettings(cProjects[0]);
        QCOMPARE(cSettings.value("a/b"), QStringLiteral("1"));
    }
    QVERIFY(!QFile::exists(m_cDir.filePath("plain.settings")));
    QFile::remove(cFile);
}

// A store cut short (breakpoints and watches of a project) is neither replaced nor read; General Messages names
// the file and the fault, once.
void TestSettings::damagedFileIsKept()
{
    const QString cFile =
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/default.settings");
    QDir().mkpath(QFileInfo(cFile).absolutePath());
    const QByteArray cDamaged = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><group name=\"default\">"
                                "<item name=\"breakpoints\"><item name=\"number\">2</item></item>"
                                "<item name=\"a\"><item name=\"b\">1</ite";
    TestSupport::writeBytes(cFile, cDamaged);
    const int nBefore = Core::MessageManager::messages().size();
    for (int i = 0; i < 2; ++i) {
        Settings cSettings(static_cast<Project*>(nullptr));
        QCOMPARE(cSettings.value("a/b"), QString());
        QVERIFY(!cSettings.setValue("a/b", "2"));
    }
    QCOMPARE(TestSupport::readBytes(cFile), cDamaged);
    const QStringList cMessages = Core::MessageManager::messages().mid(nBefore);
    QCOMPARE(cMessages.size(), 1);
    QVERIFY2(cMessages[0].contains("the settings file '" + QDir::toNativeSeparators(cFile) + "' cannot be read (")
                 && cMessages[0].contains("at line 2"),
             qPrintable(cMessages[0]));
    QFile::remove(cFile);
}

HOST_GUI_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
