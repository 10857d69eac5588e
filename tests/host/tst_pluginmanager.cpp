/*
 * Tests the object pool and the check of version strings, then takes a folder of test plug-ins
 * through one load and one shut-down. loadPlugins does the loading once for the process; the
 * functions after it look plug-ins up by name and compare state, error text and metadata without
 * loading anything again. The order of the phases is read from a list in the application's
 * hostTestCalls property, which grows until the shut-down test clears it. The functions that
 * examine plug-ins therefore cannot be run alone.
 */
#include "HostTestMain.h"
#include "WarningRecorder.h"

#include "coreplugin/HelpManager.h"
#include "coreplugin/MessageManager.h"

#include "extensionsystem/PluginManager.h"

#include "utils/MimeDatabase.h"

#include <dlfcn.h>

using ExtensionSystem::PluginDependency;
using ExtensionSystem::PluginManager;
using ExtensionSystem::PluginSpec;

// Lets a State stand in a test table's column and be fetched from it; the macro has to be outside
// any namespace.
Q_DECLARE_METATYPE(PluginSpec::State)

namespace {

// Null when no plug-in has the name. Refused plug-ins are found too, as they stay in the list with
// their error.
PluginSpec* spec(const QString& in_cName)
{
    for (PluginSpec* pSpec : PluginManager::plugins()) {
        if (pSpec->name() == in_cName)
            return pSpec;
    }
    return nullptr;
}

// Entries consist of plug-in name, dot and phase, in the order of the calls. An unset property
// gives an empty list.
QStringList calls()
{
    return qApp->property("hostTestCalls").toStringList();
}

bool isMapped(const QString& in_cPath)
{
    // RTLD_NOLOAD gives a handle only for a library that is mapped already, and does not map it
    // otherwise. The handle counts as one more use, so it is closed at once; else the question
    // itself would keep the library mapped.
    void* pHandle = dlopen(QFile::encodeName(in_cPath).constData(), RTLD_LAZY | RTLD_NOLOAD);
    if (pHandle)
        dlclose(pHandle);
    return pHandle;
}

} // namespace

// The object pool, then the test plug-ins of HOST_TEST_PLUGIN_DIR through load and shut-down.
// The test functions run in order: loading happens once, shut-down last.
class TestPluginManager : public QObject
{
    Q_OBJECT

private slots:
    void objectPool();
    void versionForms_data();
    void versionForms();
    void loadPlugins();
    void builtInModules();
    void goodPluginMetadata();
    void refusedPlugins_data();
    void refusedPlugins();
    void onlyLoadableLibrariesMapped_data();
    void onlyLoadableLibrariesMapped();
    void phasesInDependencyOrder();
    void delayedInitializeLaterInTheSameOrder();
    void mimeTypesOfPluginsRegistered_data();
    void mimeTypesOfPluginsRegistered();
    void pluginUsedTheHost();
    void shutdownInReverseOrderWaitsForAsynchronous();
};

void TestPluginManager::objectPool()
{
    QObject cFirst;
    QTimer cSecond;
    QSignalSpy cAdded(PluginManager::instance(), &PluginManager::objectAdded);
    QSignalSpy cRemoving(PluginManager::instance(), &PluginManager::aboutToRemoveObject);
    PluginManager::addObject(&cFirst);
    PluginManager::addObject(&cSecond);
    // Adding cFirst again changes nothing: the pool keeps two objects in the order they first
    // came, and the signal is counted twice, not three times.
    PluginManager::addObject(&cFirst);
    QCOMPARE(PluginManager::allObjects(), QVector<QObject*>({&cFirst, &cSecond}));
    QCOMPARE(cAdded.size(), 2);
    QCOMPARE(PluginManager::getObject<QTimer>(), &cSecond);

    // The object must still be in the pool when its removal is announced, so that receivers can
    // look it up.
    connect(PluginManager::instance(), &PluginManager::aboutToRemoveObject, this, [](QObject* in_pObject) {
        QVERIFY(PluginManager::allObjects().contains(in_pObject));
    });
    PluginManager::removeObject(&cSecond);
    PluginManager::removeObject(&cSecond);
    // The test object outlives this function, so the check would otherwise run for later removals
    // too.
    disconnect(PluginManager::instance(), &PluginManager::aboutToRemoveObject, this, nullptr);
    QCOMPARE(cRemoving.size(), 1);
    QCOMPARE(cRemoving[0][0].value<QObject*>(), &cSecond);
    QVERIFY(!PluginManager::getObject<QTimer>());
    PluginManager::removeObject(&cFirst);
    QVERIFY(PluginManager::allObjects().isEmpty());
}

void TestPluginManager::versionForms_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("valid");
    QTest::newRow("three numbers") << "2.5.0" << true;
    QTest::newRow("one number") << "4" << true;
    QTest::newRow("four numbers") << "4.9.2.17" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("letter") << "1.x" << false;
    QTest::newRow("trailing dot") << "1.2." << false;
    QTest::newRow("double dot") << "1..2" << false;
    QTest::newRow("suffix") << "2.5.0-beta" << false;
    // A regular expression ended by $ would let this one through, as $ also matches before a final
    // newline.
    QTest::newRow("trailing newline") << "2.5.0\n" << false;
    QTest::newRow("leading space") << " 2.5.0" << false;
}

// Checked in every build type: an optimised build once refused every valid version.
void TestPluginManager::versionForms()
{
    QFETCH(QString, version);
    QFETCH(bool, valid);
    QCOMPARE(PluginSpec::isValidVersion(version), valid);
}

void TestPluginManager::loadPlugins()
{
    for (const char* pName : {"Core", "ProjectExplorer", "CppTools", "TextEditor"})
        PluginManager::addBuiltIn(QLatin1String(pName));
    PluginManager::setPluginPaths({QStringLiteral(HOST_TEST_PLUGIN_DIR)});
    // Read and mapped ahead, as the IDE does; the tests below check that nothing differs.
    PluginManager::preloadPlugins();
    PluginManager::loadPlugins();
    // 4 built-in modules and 12 libraries: the 2 that run and the 10 of refusedPlugins, which stay
    // listed.
    QCOMPARE(PluginManager::plugins().size(), 16);
}

void TestPluginManager::builtInModules()
{
    for (const char* pName : {"Core", "ProjectExplorer", "CppTools", "TextEditor"}) {
        const PluginSpec* pSpec = spec(QLatin1String(pName));
        QVERIFY(pSpec);
        QVERIFY(pSpec->isBuiltIn());
        QCOMPARE(pSpec->version(), QStringLiteral("4.9.2"));
        QCOMPARE(pSpec->state(), PluginSpec::Running);
        QVERIFY(pSpec->filePath().isEmpty());
    }
}

void TestPluginManager::goodPluginMetadata()
{
    const PluginSpec* pSpec = spec(QStringLiteral("HostTestGood"));
    QVERIFY(pSpec);
    QVERIFY2(!pSpec->hasError(), qPrintable(pSpec->errorString()));
    QCOMPARE(pSpec->state(), PluginSpec::Running);
    QVERIFY(pSpec->plugin());
    QVERIFY(!pSpec->isBuiltIn());
    QCOMPARE(pSpec->filePath(), QStringLiteral(HOST_TEST_PLUGIN_DIR "/libHostTestGood.so"));
    QCOMPARE(pSpec->version(), QStringLiteral("1.2.0"));
    QCOMPARE(pSpec->compatVersion(), QStringLiteral("1.0.0"));
    QCOMPARE(pSpec->vendor(), QStringLiteral("Zelk Tests"));
    QCOMPARE(pSpec->category(), QStringLiteral("Host Tests"));
    QCOMPARE(pSpec->description(), QStringLiteral("A plug-in that loads.\nIt uses the host."));
    QCOMPARE(pSpec->mimeTypes(), QStringLiteral("<?xml version='1.0'?>\n"
                                                "<mime-info xmlns='http://www.freedesktop.org/standards/shared-mime-info'>\n"
                                                "</mime-info>"));
    const QVector<PluginDependency> cDependencies = pSpec->dependencies();
    QCOMPARE(cDependencies.size(), 3);
    QCOMPARE(cDependencies[0].name, QStringLiteral("Core"));
    QCOMPARE(cDependencies[0].version, QStringLiteral("4.9.2"));
    QCOMPARE(cDependencies[0].type, PluginDependency::Required);
    QCOMPARE(cDependencies[1].type, PluginDependency::Optional);
    // No plug-in of this name is among the 16, yet HostTestGood is Running, so this missing
    // dependency did not stop it.
    QCOMPARE(cDependencies[2].name, QStringLiteral("HostTestNotThere"));
}

void TestPluginManager::refusedPlugins_data()
{
    // The state tells how far a plug-in got before it was refused: Invalid for a bad IID, version
    // or interface, Read for a dependency that is missing or too old, Resolved for a cycle or a
    // library that does not load, Loaded when initialize fails or is left out.
    QTest::addColumn<QString>("name");
    QTest::addColumn<PluginSpec::State>("state");
    QTest::addColumn<QString>("error");
    QTest::newRow("wrong IID") << "HostTestWrongIid" << PluginSpec::Invalid
                               << HOST_TEST_PLUGIN_DIR "/libHostTestWrongIid.so is not a plug-in of this IDE: its IID is "
                                  "\"org.example.SomeOtherHost\", not \"org.qt-project.Qt.QtCreatorPlugin\".";
    QTest::newRow("bad version") << "HostTestBadVersion" << PluginSpec::Invalid
                                 << "Plug-in HostTestBadVersion has an invalid \"Version\": \"1.x\".";
    QTest::newRow("missing dependency") << "HostTestMissing" << PluginSpec::Read
                                        << "Plug-in HostTestMissing needs HostTestAbsent 1.0.0, which is not installed.";
    QTest::newRow("dependency too old") << "HostTestTooOld" << PluginSpec::Read
                                        << "Plug-in HostTestTooOld needs Core 5.0.0, but only version 4.9.2 is installed.";
    QTest::newRow("cycle, first") << "HostTestCycleA" << PluginSpec::Resolved
                                  << "Plug-in HostTestCycleA is part of a dependency cycle: "
                                     "HostTestCycleA -> HostTestCycleB -> HostTestCycleA.";
    QTest::newRow("cycle, second") << "HostTestCycleB" << PluginSpec::Resolved
                                   << "Plug-in HostTestCycleB is part of a dependency cycle: "
                                      "HostTestCycleA -> HostTestCycleB -> HostTestCycleA.";
    QTest::newRow("initialize fails") << "HostTestFailing" << PluginSpec::Loaded
                                      << "Plug-in HostTestFailing failed to initialize: refused by test";
    // Loaded and not Resolved: its library is loaded before HostTestFailing's initialize is tried,
    // and its own initialize is then left out.
    QTest::newRow("needs a failed plug-in")
        << "HostTestNeedsFailing" << PluginSpec::Loaded
        << "Plug-in HostTestNeedsFailing is not loaded because HostTestFailing, which it needs, failed.";
    // The part in brackets is the dynamic loader's own message: the library needs
    // libHostTestGone.so, which does not exist.
    QTest::newRow("library fails to load")
        << "HostTestUnmappable" << PluginSpec::Resolved
        << "Plug-in HostTestUnmappable could not be loaded: Cannot load library " HOST_TEST_PLUGIN_DIR
           "/libHostTestUnmappable.so: (libHostTestGone.so: cannot open shared object file: No such file or directory)";
    QTest::newRow("no plug-in interface") << "HostTestNotAPlugin" << PluginSpec::Invalid
                                          << HOST_TEST_PLUGIN_DIR "/libHostTestNotAPlugin.so is not a Qt plug-in.";
}

void TestPluginManager::refusedPlugins()
{
    QFETCH(QString, name);
    QFETCH(PluginSpec::State, state);
    QFETCH(QString, error);
    const PluginSpec* pSpec = spec(name);
    QVERIFY(pSpec);
    QVERIFY(pSpec->hasError());
    QCOMPARE(pSpec->errorString(), error);
    QCOMPARE(pSpec->state(), state);
}

// Only the libraries that the plain load maps are mapped: no other library's code ran.
void TestPluginManager::onlyLoadableLibrariesMapped_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<bool>("mapped");
    QTest::newRow("good") << "HostTestGood" << true;
    // A plug-in has to be mapped before its initialize can fail, and the library is still mapped
    // afterwards.
    QTest::newRow("fails to initialize") << "HostTestFailing" << true;
    QTest::newRow("needs one that fails to initialize") << "HostTestNeedsFailing" << true;
    // Refused on metadata or dependencies from here on, so preloadPlugins must not have mapped
    // these either; the last but one is refused by the dynamic loader.
    QTest::newRow("wrong IID") << "HostTestWrongIid" << false;
    QTest::newRow("bad version") << "HostTestBadVersion" << false;
    QTest::newRow("missing dependency") << "HostTestMissing" << false;
    QTest::newRow("dependency too old") << "HostTestTooOld" << false;
    QTest::newRow("cycle") << "HostTestCycleA" << false;
    QTest::newRow("fails to load") << "HostTestUnmappable" << false;
    QTest::newRow("no plug-in interface") << "HostTestNotAPlugin" << false;
}

void TestPluginManager::onlyLoadableLibrariesMapped()
{
    QFETCH(QString, library);
    QFETCH(bool, mapped);
    QCOMPARE(isMapped(QStringLiteral(HOST_TEST_PLUGIN_DIR "/lib%1.so").arg(library)), mapped);
}

void TestPluginManager::phasesInDependencyOrder()
{
    // initialize goes from the needed plug-in to the one that needs it, extensionsInitialized the
    // other way. HostTestFailing has no second entry, and HostTestNeedsFailing has none at all.
    // The whole list is compared, so the delayed phase must not have begun yet.
    QCOMPARE(calls(), QStringList({"HostTestGood.initialize", "HostTestDependent.initialize",
                                   "HostTestFailing.initialize", "HostTestDependent.extensionsInitialized",
                                   "HostTestGood.extensionsInitialized"}));
    QCOMPARE(spec(QStringLiteral("HostTestDependent"))->state(), PluginSpec::Running);
}

void TestPluginManager::delayedInitializeLaterInTheSameOrder()
{
    // loadPlugins returned several functions ago, so the delayed phase has to wait for an event
    // loop, which cDone.wait() runs. Had an earlier function let that phase finish, the signal
    // would have gone unseen and the wait would time out.
    QSignalSpy cDone(PluginManager::instance(), &PluginManager::initializationDone);
    QVERIFY(cDone.wait());
    // Skips the five entries that phasesInDependencyOrder has checked.
    QCOMPARE(calls().mid(5), QStringList({"HostTestDependent.delayedInitialize", "HostTestGood.delayedInitialize"}));
}

// The declared patterns win over the system's; among them the higher weight, then the longer pattern. A name
// alone is looked up without a warning, whether or not a file has it.
void TestPluginManager::mimeTypesOfPluginsRegistered_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("type");
    QTest::newRow("higher weight") << "a.htp" << "text/x-hosttest-any";
    QTest::newRow("same weight, longer pattern") << "b.hlong" << "text/x-hosttest-long";
    QTest::newRow("declared over the system's") << "c.hpp" << "text/x-hosttest-any";
    QTest::newRow("the system's") << "d.png" << "image/png";
    QTest::newRow("no name") << "" << "application/octet-stream";
}

void TestPluginManager::mimeTypesOfPluginsRegistered()
{
    QFETCH(QString, file);
    QFETCH(QString, type);
    {
        TestSupport::WarningRecorder cRecorder;
        QCOMPARE(Utils::mimeTypeForFile(file).name(), type);
    }
    QVERIFY2(TestSupport::WarningRecorder::warnings().isEmpty(),
             qPrintable(TestSupport::WarningRecorder::warnings().join('\n')));
    // Looked up by name, to see that the full definition was taken over and not just the patterns;
    // this part does not depend on the row.
    const Utils::MimeType cProject = Utils::mimeTypeForName(QStringLiteral("text/x-hosttest-project"));
    QCOMPARE(cProject.comment(), QStringLiteral("Host Test Project"));
    QCOMPARE(cProject.preferredSuffix(), QStringLiteral("htp"));
    QVERIFY(Utils::mimeTypeForName(QStringLiteral("text/x-hosttest-any")).inherits(QStringLiteral("text/plain")));
}

void TestPluginManager::pluginUsedTheHost()
{
    const QVector<QObject*> cObjects = PluginManager::allObjects();
    // Relies on objectPool having left the pool empty.
    QCOMPARE(cObjects.size(), 1);
    QCOMPARE(cObjects[0]->objectName(), QStringLiteral("HostTestGood.object"));
    QCOMPARE(Core::MessageManager::messages(), QStringList({"HostTestGood initialized"}));
    QCOMPARE(Core::HelpManager::registeredDocumentation(),
             QStringList({QCoreApplication::applicationDirPath() + "/hosttest.qch"}));
}

void TestPluginManager::shutdownInReverseOrderWaitsForAsynchronous()
{
    // Cleared so that the list below holds the shut-down alone.
    qApp->setProperty("hostTestCalls", QStringList());
    PluginManager::shutdown();
    // Deletion runs against the load order, the needing plug-in before the needed one. It starts
    // after HostTestDependent.shutdownFinished, so shutdown waited for that. The two failed
    // plug-ins get no aboutToShutdown but are deleted, as their objects were made before
    // initialize failed.
    QCOMPARE(calls(), QStringList({"HostTestDependent.aboutToShutdown", "HostTestGood.aboutToShutdown",
                                   "HostTestDependent.shutdownFinished", "HostTestNeedsFailing.deleted",
                                   "HostTestFailing.deleted", "HostTestDependent.deleted", "HostTestGood.deleted"}));
    for (const char* pName : {"HostTestGood", "HostTestDependent", "HostTestFailing", "HostTestNeedsFailing"}) {
        QCOMPARE(spec(QLatin1String(pName))->state(), PluginSpec::Deleted);
        // The spec outlives its plug-in object, so the pointer has to be null after the deletion.
        QVERIFY(!spec(QLatin1String(pName))->plugin());
    }
    QVERIFY(PluginManager::allObjects().isEmpty());
    PluginManager::shutdown();
    // Still the 7 entries from above: a second shutdown calls nothing.
    QCOMPARE(calls().size(), 7);
}

HOST_GUI_TEST_MAIN(TestPluginManager)
#include "tst_pluginmanager.moc"
