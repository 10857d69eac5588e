/*
 * Runs the settings store against real projects, kits and sessions and checks the XML files it
 * leaves on disk. A Settings object writes its changes when it is destroyed, so the tests hold it
 * in an inner block or a smart pointer and look at the file afterwards. Faults are provoked with
 * damaged files, pipes, permissions and a limit on file size, and are then looked for among the
 * new messages or in the question asked at close. Projects, sessions and messages are shared by
 * the whole run, so tests use names of their own and count messages from a starting point.
 */
#include "vrn/plugin/Settings.h"
#include "vrn/plugin/SettingsRenames.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "InstalledKits.h"
#include "PluginKits.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "coreplugin/ICore.h"
#include "coreplugin/MessageManager.h"
#include "projectexplorer/BuildConfiguration.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"

#include <QMessageBox>
#include <QStandardPaths>

#include <optional>

#include <sys/stat.h>

#include <tinyxml2.h>

using Morvanth::Vrn::Settings;
using namespace ProjectExplorer;

namespace {

// The text of the item reached from the group by the names, or "missing".
QString itemText(const QString& in_cFile, const QString& in_cScope, const QStringList& in_cNames)
{
    // Walks down the XML: first the group of the given name directly under the root, then one
    // nested item for each name. Attribute() with a value returns null unless the value matches,
    // so the loops stop at the first match. A file that does not load gives "missing" too, so that
    // result alone does not prove that the file exists.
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
    // An item without text gives an empty string, which stays distinct from one that is not there.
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
    void unreadableFileIsReported_data();
    void unreadableFileIsReported();
    void failedSaveIsReported();
    void unsavedSettingsAskedAtClose_data();
    void unsavedSettingsAskedAtClose();
    void lastWritesAskedWithTheOthers();
    void renameMovesTheValues_data();
    void renameMovesTheValues();

private:
    Project* openProject(const QString& in_cName);

    // The members are destroyed in reverse order, so the project type goes before the explorer
    // fixture it was created after.
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    QTemporaryDir m_cKitDir;
    QTemporaryDir m_cDir;
    // Registered by the first openProject() and shared by the tests that use it; this class does
    // not delete it.
    Kit* m_pKit = nullptr;
    // Gives each row of the rename test its own project and session names, as those of earlier
    // rows still exist.
    int m_nRenames = 0;
};

void TestSettings::initTestCase()
{
    // Sends the standard locations to test folders. It has to come first: tests below overwrite
    // and delete default.settings in the configuration location, which would otherwise be the
    // user's own.
    QStandardPaths::setTestModeEnabled(true);
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    InstalledKits::install(m_cKitDir);
}

void TestSettings::cleanupTestCase()
{
    // Open projects have targets built on the kits, so they are closed before the kits go.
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
    // Only the last suffix is replaced: demo.x.tproj keeps its settings in demo.x.settings.
    const QString cFile = m_cDir.filePath("demo.x.settings");

    {
        Settings cSettings(cProjects[0]);
        // The path is split at the slashes and a leading one adds no level: this value ends up in
        // the item "board 1" inside "deploy". Blanks and non-ASCII text must survive the trip
        // through the file.
        QVERIFY(cSettings.setValue("/deploy/board 1", QString::fromUtf8("sim://b\xc3\xa4")));
        QVERIFY(cSettings.setValue("view/left", "yes"));
        // Nothing is written yet; the file appears when cSettings is destroyed at the end of the
        // block.
        QVERIFY(!QFile::exists(cFile));
    }
    QCOMPARE(itemText(cFile, cScope, {"deploy", "board 1"}), QString::fromUtf8("sim://b\xc3\xa4"));
    {
        // Made from the target this time, which must lead to the same scope as the project did.
        Settings cSettings(pTarget);
        QCOMPARE(cSettings.value("/deploy/board 1"), QString::fromUtf8("sim://b\xc3\xa4"));
        QVERIFY(cSettings.remove("view/left"));
        // The second removal finds nothing and says so by returning false.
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
    QCOMPARE(itemText(cFile, cGroup + "/Release/" + SessionManager::activeSession(), {"deploy", "board 1"}),
             QStringLiteral("release"));
    // Saving the Release scope must leave the Debug scope in the file as it was.
    QCOMPARE(itemText(cFile, cScope, {"deploy", "board 1"}), QString::fromUtf8("sim://b\xc3\xa4"));
}

void TestSettings::defaultStore()
{
    const QString cFile =
        QStandardPaths::writableLocation(QStandardPaths::ConfigLocation) + QStringLiteral("/default.settings");
    // A file left by an earlier run would supply values that this test did not write.
    QFile::remove(cFile);
    QDir().mkpath(QFileInfo(cFile).absolutePath());
    {
        // The cast picks the constructor for a project, since a bare nullptr would fit the one for
        // a target as well.
        Settings cSettings(static_cast<Project*>(nullptr));
        QVERIFY(cSettings.setValue("a/b", "1"));
    }
    QCOMPARE(itemText(cFile, "default", {"a", "b"}), QStringLiteral("1"));
    // A project whose kit has no tool chain of the plug-in uses the same store.
    Project* pProject = PluginKits::openProject(m_cDir.filePath("plain.tproj"));
    QVERIFY(pProject);
    const QList<Project*> cProjects = {pProject};
    auto pKit = std::make_unique<Kit>();
    // The plain pointer is taken first, because the next line moves the ownership to the kit
    // manager.
    Kit* pPlain = pKit.get();
    QVERIFY(KitManager::registerKit(std::move(pKit)));
    QVERIFY(PluginKits::addTarget(cProjects[0], pPlain));
    {
        Settings cSettings(cProjects[0]);
        // Finds the value written above without a project, which shows that both use one store.
        QCOMPARE(cSettings.value("a/b"), QStringLiteral("1"));
    }
    QVERIFY(!QFile::exists(m_cDir.filePath("plain.settings")));
    // The store is common to the run, so it is removed for the tests that follow.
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
    // The second round opens the same broken file again and must not add a second message.
    for (int i = 0; i < 2; ++i) {
        Settings cSettings(static_cast<Project*>(nullptr));
        // The item a/b with the text 1 stands before the cut, yet nothing is salvaged from the
        // readable part.
        QCOMPARE(cSettings.value("a/b"), QString());
        QVERIFY(!cSettings.setValue("a/b", "2"));
    }
    // Compared after both objects are gone, so a save on destruction would show here.
    QCOMPARE(TestSupport::readBytes(cFile), cDamaged);
    const QStringList cMessages = Core::MessageManager::messages().mid(nBefore);
    QCOMPARE(cMessages.size(), 1);
    QVERIFY2(cMessages[0].contains("the settings file '" + QDir::toNativeSeparators(cFile) + "' cannot be read (")
                 && cMessages[0].contains("at line 2"),
             qPrintable(cMessages[0]));
    QFile::remove(cFile);
}

// A project of the plug-in's first kit in the test's folder; its settings file is "<name>.settings" there.
Project* TestSettings::openProject(const QString& in_cName)
{
    // The kit is registered once, on first use. Each failing step leads to a null result, so
    // callers need just one check.
    if (!m_pKit)
        m_pKit = PluginKits::registerKit(PluginKits::firstKit());
    Project* pProject = m_pKit ? PluginKits::openProject(m_cDir.filePath(in_cName + ".tproj")) : nullptr;
    return pProject && PluginKits::addTarget(pProject, m_pKit) ? pProject : nullptr;
}

void TestSettings::unreadableFileIsReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no read permission") << "mode 000" << qt_error_string(EACCES);
    QTest::newRow("named pipe") << "pipe" << "it is not a regular file";
}

// A settings file that cannot be read (as a project's, restored with the session) is not waited on, and
// General Messages tells which file and why.
void TestSettings::unreadableFileIsReported()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // The projects stay open, so each row needs a project and a file of its own.
    const QString cName = kind == "pipe" ? QStringLiteral("piped") : QStringLiteral("locked");
    Project* pProject = openProject(cName);
    QVERIFY(pProject);
    const QString cFile = m_cDir.filePath(cName + ".settings");
    if (kind == "pipe") {
        QCOMPARE(::mkfifo(QFile::encodeName(cFile).constData(), 0600), 0);
    } else {
        // The content is well formed, which leaves the permissions as the one reason for the
        // failure.
        TestSupport::writeBytes(cFile, "<?xml version=\"1.0\"?>\n<settings/>\n");
        QVERIFY(QFile::setPermissions(cFile, QFileDevice::Permissions()));
    }
    const int nBefore = Core::MessageManager::messages().size();
    {
        // A superuser may read a file whatever its mode, so this row needs the helper for the mode
        // to count; the pipe row goes without. It lasts until the end of the block.
        std::optional<TestSupport::UnprivilegedFileAccess> cAccess;
        if (kind == "mode 000")
            cAccess.emplace();
        // Created before the settings object and so destroyed after it: it is in place for as long
        // as the pipe might be opened.
        const TestSupport::PipeRescue cRescue(cFile);
        Settings cSettings(pProject);
        QVERIFY(!cSettings.isOpen());
        QVERIFY(!cSettings.setValue("a/b", "2"));
    }
    // Read after the block, so the failed opening, the refused write and the destruction together
    // may give one message only.
    const QStringList cMessages = Core::MessageManager::messages().mid(nBefore);
    QCOMPARE(cMessages.size(), 1);
    const QString cExpected =
        "the settings file '" + QDir::toNativeSeparators(cFile) + "' cannot be read (" + reason + ")";
    QVERIFY2(cMessages[0].contains(cExpected), qPrintable(cMessages[0]));
    QFile::remove(cFile);
}

// Changes that cannot be saved (a full disk) are not lost in silence: General Messages tells which file and why,
// once while the saves keep failing.
void TestSettings::failedSaveIsReported()
{
    Project* pProject = openProject(QStringLiteral("full"));
    QVERIFY(pProject);
    const QString cFile = m_cDir.filePath("full.settings");
    const int nBefore = Core::MessageManager::messages().size();
    // Two rounds with different values, so that each has a change to save and each save fails.
    for (int i = 0; i < 2; ++i) {
        auto pSettings = std::make_unique<Settings>(pProject);
        QVERIFY(pSettings->setValue("watches/0/", QString(200, QLatin1Char('w')) + QString::number(i)));
        // Set after the value is stored and before reset(), so it meets the save in the
        // destructor. It ends with the round, which keeps messages and other files out of its
        // reach.
        const TestSupport::FileSizeLimit cLimit;
        pSettings.reset();
    }
    // A failed first save leaves no file behind, not even a partial one.
    QVERIFY(!QFile::exists(cFile));
    const QStringList cMessages = Core::MessageManager::messages().mid(nBefore);
    QCOMPARE(cMessages.size(), 1);
    // EFBIG is what the system reports when a write would pass the limit on file size.
    QVERIFY2(cMessages[0].contains("the settings file '" + QDir::toNativeSeparators(cFile) + "' could not be saved ("
                                   + qt_error_string(EFBIG) + ")"),
             qPrintable(cMessages[0]));
}

void TestSettings::unsavedSettingsAskedAtClose_data()
{
    QTest::addColumn<QString>("answer");
    // "closes" tells whether the window really goes after the question, "saved" whether the value
    // is in the file at the end.
    QTest::addColumn<bool>("closes");
    QTest::addColumn<bool>("saved");
    QTest::newRow("try again once the cause is gone saves them") << QStringLiteral("Try Again") << true << true;
    QTest::newRow("close anyway loses them") << QStringLiteral("Close Anyway") << true << false;
    // The answer alone drops nothing: as the window stays, the values are still held, the next
    // close asks again, and trying again then saves them.
    QTest::newRow("close anyway, then a later question keeps the window: kept and asked again")
        << QStringLiteral("Close Anyway") << false << true;
    QTest::newRow("nothing unsaved: no question") << QString() << true << true;
}

// Closing the IDE with settings that could not be saved asks, as for modified documents: the breakpoints and
// watches are not lost in silence, nor dropped while the window stays open.
void TestSettings::unsavedSettingsAskedAtClose()
{
    QFETCH(QString, answer);
    QFETCH(bool, closes);
    QFETCH(bool, saved);
    // The row names hold blanks, colons and commas; their hash gives a plain file name that
    // differs from row to row.
    const QString cName = QStringLiteral("closing%1").arg(qHash(QByteArray(QTest::currentDataTag())));
    Project* pProject = openProject(cName);
    QVERIFY(pProject);
    const QString cFile = m_cDir.filePath(cName + ".settings");
    // Optional, so that it can be lifted half-way, from inside the answer to the dialog.
    std::optional<TestSupport::FileSizeLimit> cLimit;
    {
        Settings cSettings(pProject);
        QVERIFY(cSettings.setValue("watches/0/", QString(200, QLatin1Char('w'))));
        // Set once the value is stored, so the save at the end of this block fails. In the row
        // without an answer that save works and nothing is left to ask about.
        if (!answer.isEmpty())
            cLimit.emplace();
    }
    {
        // Without an answer to give, a question fails the row.
        TestSupport::DialogAnswerer cAnswerer;
        if (!answer.isEmpty()) {
            cAnswerer.run([&](QWidget* in_pDialog) {
                // Of the rows that get a question, this holds just for "Try Again": the cause is
                // removed before the click, so the new attempt succeeds.
                if (saved && closes)
                    cLimit.reset();
                for (QAbstractButton* pButton : qobject_cast<QMessageBox*>(in_pDialog)->buttons()) {
                    // Button texts carry an & before their shortcut letter, which is taken out
                    // before comparing.
                    if (pButton->text().remove(QLatin1Char('&')) == answer)
                        pButton->click();
                }
            });
            cAnswerer.withText(qt_error_string(EFBIG));
        }
        // The listeners agree to the close in all rows; what differs is what becomes of the
        // values.
        QVERIFY(Core::ICore::askPreCloseListeners());
        QVERIFY2(!cAnswerer.pending(), "nothing asked");
    }
    // The signal stands for the window really closing. It is what makes "Close Anyway" final; the
    // row that leaves it out still has its values.
    if (closes)
        emit Core::ICore::instance()->windowAboutToClose();
    // Lifted in all rows: the second question can then save, and where the values were given up a
    // late save would work and be noticed below.
    cLimit.reset();
    if (!closes) {
        TestSupport::DialogAnswerer cAgain;
        cAgain.run([](QWidget* in_pDialog) {
            for (QAbstractButton* pButton : qobject_cast<QMessageBox*>(in_pDialog)->buttons()) {
                if (pButton->text().remove(QLatin1Char('&')) == QLatin1String("Try Again"))
                    pButton->click();
            }
        });
        QVERIFY(Core::ICore::askPreCloseListeners());
        QVERIFY2(!cAgain.pending(), "not asked again");
    }
    QFile cSaved(cFile);
    // A file that does not exist counts as not saved, so the row that loses its values passes
    // whether or not there is a file.
    QCOMPARE(cSaved.open(QIODevice::ReadOnly) && cSaved.readAll().contains(QByteArray(200, 'w')), saved);
    // Decided: the next close asks nothing.
    const TestSupport::DialogAnswerer cNoQuestion;
    QVERIFY(Core::ICore::askPreCloseListeners());
}

// The last writes at close (the debugger's breakpoints and watches) come before the question: one question names
// the files that failed then with those that failed earlier, and the answer holds for both.
void TestSettings::lastWritesAskedWithTheOthers()
{
    Project* pEarlier = openProject(QStringLiteral("earlier"));
    Project* pLast = openProject(QStringLiteral("lastwrites"));
    QVERIFY(pEarlier && pLast);
    std::optional<TestSupport::FileSizeLimit> cLimit(std::in_place);
    // The temporary object is destroyed at the end of the statement, so its save fails right here,
    // before the close begins.
    Settings(pEarlier).setValue("watches/0/", QString(200, QLatin1Char('e')));
    int nSaves = 0;
    // Registers work to be done at each attempt to close. Its own save runs under the same limit
    // and fails too, in time for the question.
    Settings::saveBeforeClose([&] {
        ++nSaves;
        Settings(pLast).setValue("watches/0/", QString(200, QLatin1Char('l')));
    });
    QStringList cAsked;
    {
        TestSupport::DialogAnswerer cAnswerer;
        cAnswerer.run([&](QWidget* in_pDialog) {
            auto* pBox = qobject_cast<QMessageBox*>(in_pDialog);
            // Collects the text of each dialog, so that both the number of questions and the files
            // they name can be checked.
            cAsked.append(pBox->text());
            for (QAbstractButton* pButton : pBox->buttons()) {
                if (pButton->text().remove(QLatin1Char('&')) == QLatin1String("Close Anyway"))
                    pButton->click();
            }
        });
        QVERIFY(Core::ICore::askPreCloseListeners());
        QVERIFY2(!cAnswerer.pending(), "nothing asked");
    }
    // Without this signal the answer would not be final and the earlier project would be asked
    // about again below.
    emit Core::ICore::instance()->windowAboutToClose();
    QCOMPARE(nSaves, 1);
    QCOMPARE(cAsked.size(), 1);
    for (const QString& cFile : {m_cDir.filePath("earlier.settings"), m_cDir.filePath("lastwrites.settings")})
        QVERIFY2(cAsked[0].contains(QDir::toNativeSeparators(cFile)), qPrintable(cAsked[0]));
    cLimit.reset();
    {
        const TestSupport::DialogAnswerer cNoQuestion;
        QVERIFY(Core::ICore::askPreCloseListeners());
    }
    // The registered function ran again at the second close, but with the limit gone its save
    // worked, so no question came.
    QCOMPARE(nSaves, 2);
    // The function refers to local variables of this test, so it must be taken out before they go
    // out of scope.
    Settings::saveBeforeClose({});
}

void TestSettings::renameMovesTheValues_data()
{
    QTest::addColumn<QString>("renamed");
    QTest::addColumn<bool>("occupied");
    // Five kinds of renaming, each onto a free name and onto one that already has values, make ten
    // rows; the shared configuration below is the eleventh.
    for (const char* pRenamed : {"build configuration", "active session", "stored session", "active session cloned",
                                 "stored session cloned"}) {
        QTest::addRow("%s", pRenamed) << pRenamed << false;
        QTest::addRow("%s onto a name with values", pRenamed) << pRenamed << true;
    }
    QTest::newRow("build configuration of a name another kit's target shows") << "shared build configuration" << false;
}

// A value written before a build configuration or session is renamed is read under the new name; a session's
// clone has the values too, and the original keeps them. Values the
// new name already has in the file (of a configuration or session deleted before) are not overwritten: they
// stay and are used, the renamed ones stay under the old name, and General Messages says so. A configuration
// of another kit of the same kit group that keeps the old name keeps its values too.
void TestSettings::renameMovesTheValues()
{
    QFETCH(QString, renamed);
    QFETCH(bool, occupied);
    // Nothing below calls this object: it has to exist before the renaming and stay until the
    // checks are done.
    const Morvanth::Vrn::SettingsRenames cRenames;
    const QString cSuffix = QString::number(++m_nRenames);
    const QString cOldSession = "before " + cSuffix;
    const QString cNewSession = "after " + cSuffix;
    // The kind is read from the row's text. "stored session cloned" gives bClone and bStored,
    // while "shared build configuration" counts as a configuration like the plain one.
    const bool bConfiguration = renamed.endsWith("build configuration");
    const bool bClone = renamed.endsWith("cloned");
    const bool bStored = renamed.startsWith("stored session");
    // The session is loaded before the project is opened, so that the project belongs to it and
    // its name becomes part of the old scope.
    if (!bConfiguration) {
        QVERIFY(SessionManager::createSession(cOldSession));
        QVERIFY(SessionManager::loadSession(cOldSession));
    }
    const QString cName = "renamed" + cSuffix;
    Project* pProject = openProject(cName);
    QVERIFY(pProject);
    const QString cFile = m_cDir.filePath(cName + ".settings");
    const QString cGroup = QString::fromStdString(Morvanth::Vrn::ToolChain::ofKit(m_pKit)->devkitGroup()) + '/';
    // Worked out now, while the old session is active; the rows for a stored session load another
    // one further down.
    const QString cOldScope = cGroup + "Debug/" + SessionManager::activeSession();
    // One part of the scope changes: Debug becomes Tuned for a configuration, or the session part
    // takes the new name.
    const QString cNewScope = bConfiguration ? cGroup + "Tuned/" + SessionManager::activeSession()
                                                                : cGroup + "Debug/" + cNewSession;
    {
        Settings cSettings(pProject);
        QVERIFY(cSettings.setValue("watches/0/", "counter"));
    }
    // Writes a value straight into the new scope, as if that name had been used before. The block
    // above has ended, so the file with "counter" is already there to be added to.
    if (occupied) {
        Morvanth::Common::File::UserSettings cEarlier;
        QVERIFY(cEarlier.open(Settings::storeName(m_cDir.filePath(cName + ".tproj")).toUtf8().constData(),
                              cNewScope.toUtf8().constData()));
        QVERIFY(cEarlier.setString("watches/0/", "earlier"));
    }
    if (renamed == "shared build configuration") {
        // A second kit made from the same tool kit has the same group, so its Debug configuration
        // shares the old scope with the one to be renamed.
        Kit* pSameGroup = PluginKits::registerKit(PluginKits::firstKit());
        QVERIFY(pSameGroup);
        Target* pActive = pProject->activeTarget();
        pProject->addTarget(pProject->createTarget(pSameGroup));
        // The renaming below goes through the active target, so adding a second one must not have
        // changed it.
        QCOMPARE(pProject->activeTarget(), pActive);
    }
    // With another session loaded, the old one exists only in its stored form when it is renamed
    // or cloned.
    if (bStored) {
        QVERIFY(SessionManager::createSession("elsewhere " + cSuffix));
        QVERIFY(SessionManager::loadSession("elsewhere " + cSuffix));
    }
    const int nBefore = Core::MessageManager::messages().size();
    if (bConfiguration)
        pProject->activeTarget()->activeBuildConfiguration()->setDisplayName("Tuned");
    else if (bClone)
        QVERIFY(SessionManager::cloneSession(cOldSession, cNewSession));
    else
        QVERIFY(SessionManager::renameSession(cOldSession, cNewSession));
    QCOMPARE(itemText(cFile, cNewScope, {"watches", "0", ""}), QString(occupied ? "earlier" : "counter"));
    // The old scope keeps its value in three cases: the new name was taken, the session was copied
    // and not renamed, or another target still uses the old name. Otherwise the value has moved
    // and the old item is gone.
    const bool bOldStays = occupied || bClone || renamed == "shared build configuration";
    QCOMPARE(itemText(cFile, cOldScope, {"watches", "0", ""}), bOldStays ? QString("counter") : QString("missing"));
    if (!bStored) {
        Settings cSettings(pProject);
        // After cloning, the original session is still the active one, so "counter" is read even
        // where the clone's name holds "earlier". After a renaming onto a name with values, the
        // active scope is the new one and gives "earlier".
        QCOMPARE(cSettings.value("watches/0/"), QString(occupied && !bClone ? "earlier" : "counter"));
    }
    const QStringList cMessages = Core::MessageManager::messages().mid(nBefore);
    // A move or copy that meets no older values is silent.
    QCOMPARE(cMessages.size(), occupied ? 1 : 0);
    if (occupied && bClone) {
        QVERIFY2(cMessages[0].contains(QString("the session '%1' was cloned as '%2', and the settings file '%3' already "
                                               "holds")
                                           .arg(cOldSession, cNewSession, QDir::toNativeSeparators(cFile))),
                 qPrintable(cMessages[0]));
    } else if (occupied) {
        // The message names what was renamed: the configurations Debug and Tuned, or the two
        // sessions with this row's number.
        const QString cOld = bConfiguration ? QString("Debug") : cOldSession;
        const QString cNew = bConfiguration ? QString("Tuned") : cNewSession;
        QVERIFY2(cMessages[0].contains(QString("'%1' is now named '%2', and the settings file '%3' already holds")
                                           .arg(cOld, cNew, QDir::toNativeSeparators(cFile))),
                 qPrintable(cMessages[0]));
    }
}

HOST_GUI_TEST_MAIN(TestSettings)
#include "tst_settings.moc"
