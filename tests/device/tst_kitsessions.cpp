// Kit sessions over fixture kits that hold copies of the simulated libraries, and over the demo kit.

#include "ShippedKit.h"
#include "device/KitSessions.h"
#include "device/SessionManager.h"
#include "TestSupport.h"

#include "KitMaker.h"
#include "SimCounters.h"
#include "common/FileFunctions.h"
#include "config/DevkitFunctions.h"

#include <QtTest>

#include <dlfcn.h>

#include <atomic>
#include <set>
#include <thread>

using namespace Morvanth::Device;

namespace {

// Used on both sides: makeKit writes it into a kit unless told otherwise, and the tests pass it to
// ds_open as the value the kit has to match.
const char* const s_pCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";
// The path follows the elements of sdk.xml: plugins/debug/system/device is the text of <device> in
// <system> in <debug>.
const char* const s_pSystem = "kit://plugins/debug/system";
const char* const s_pDevice = "kit://plugins/debug/system/device";

std::string entry(const QString& in_cName)
{
    return std::string(s_pSystem) + "/" + in_cName.toStdString();
}

// The process's copy of a library file when one is loaded; never loads it.
class LoadedLibrary
{
public:
    explicit LoadedLibrary(const QString& in_cPath)
    {
        // Resolves symbolic links and gives an empty path for a file that does not exist, which
        // then counts as not loaded.
        const QString cPath = QFileInfo(in_cPath).canonicalFilePath();
        if (!cPath.isEmpty())
            m_pHandle = dlopen(QFile::encodeName(cPath).constData(), RTLD_LAZY | RTLD_NOLOAD);
    }
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so it has to be given back.
    // While such an object lives, it keeps the library loaded itself; the tests use temporaries or
    // a small scope for that reason.
    ~LoadedLibrary()
    {
        if (m_pHandle)
            dlclose(m_pHandle);
    }
    // A copy would give the same reference back twice.
    LoadedLibrary(const LoadedLibrary&) = delete;
    LoadedLibrary& operator=(const LoadedLibrary&) = delete;

    bool loaded() const { return m_pHandle != nullptr; }

    long callCount(const char* in_pFunction) const
    {
        // -1 covers both a library that is not loaded and one without this function, so it cannot
        // be mistaken for a count of 0.
        auto pCount = reinterpret_cast<long (*)(const char*)>(m_pHandle ? dlsym(m_pHandle, "sim_call_count") : nullptr);
        return pCount ? pCount(in_pFunction) : -1;
    }

    QString globalDefault(const char* in_pName) const
    {
        auto pValue = reinterpret_cast<int (*)(const char*, char*, int)>(
            m_pHandle ? dlsym(m_pHandle, "sim_global_default") : nullptr);
        char aValue[256];
        // An absent value, reported as a negative result, becomes an empty string, just like a
        // library that is not loaded.
        return pValue && pValue(in_pName, aValue, sizeof(aValue)) >= 0 ? QString::fromUtf8(aValue) : QString();
    }

private:
    void* m_pHandle = nullptr;
};

// Asks for a counter such as "simdc.loads", which lives outside the library and goes on after an
// unload. Tests therefore compare with the value read at their start.
long loads(const char* in_pLibrary)
{
    return sim_counter_get((std::string(in_pLibrary) + ".loads").c_str());
}

// A kit folder whose sdk.xml holds the given children of <plugins><debug>, with copies of the
// libraries in its lib folder.
bool makeKit(const QString& in_cFolder, const std::string& in_cDebugXml, const QStringList& in_cLibraries,
             const std::string& in_cCompatibility = s_pCompatibility)
{
    Sim::KitMaker::Identity cId;
    // Taken from the folder name, so each kit gets an identity of its own: the folder full gives
    // {session-kit-full}.
    cId.uuid = "{session-kit-" + QFileInfo(in_cFolder).fileName().toStdString() + "}";
    cId.devkit = "sim";
    cId.version = "1.0.0.0";
    cId.build = "1";
    cId.buildTime = "1700000000";
    cId.target = "amd64";
    cId.compatibility = {in_cCompatibility};
    cId.name = "Session kit";
    cId.description = "A kit for sessions";
    cId.buildText = "test";
    Sim::KitMaker::DescriptionFile cSdk;
    cSdk.identity = cId;
    cSdk.pluginsXml = "<debug>" + in_cDebugXml + "</debug>";
    if (!Sim::KitMaker::writeKit(in_cFolder.toStdString(), Sim::KitMaker::Kit{{{std::string(), {cSdk}}}, std::nullopt}))
        return false;
    // QFile::copy does not create folders, so lib has to exist first. It also refuses to
    // overwrite, so a library listed twice would make the kit fail.
    QDir().mkpath(in_cFolder + "/lib");
    // Kits hold copies, not links, so each kit has files of its own and a test can tell which
    // kit's library is loaded.
    for (const QString& cLibrary : in_cLibraries)
        if (!QFile::copy(cLibrary, in_cFolder + "/lib/" + QFileInfo(cLibrary).fileName()))
            return false;
    return true;
}

} // namespace

// The kits are made once and shared by the tests below, which open them but leave their files
// alone. The sessions live in one SessionManager, so each test has to close what it opened: the
// next one counts loads and expects the libraries to be unloaded.
class TestKitSessions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void sharedSessionLoadsOnce();
    void defaultsOncePerLoad();
    void otherSystemEntryHasOwnSession();
    void coreNamesSharingAFile();
    void lookUpResults_data();
    void lookUpResults();
    void outPointerAlreadySet();
    void unknownSession();
    void kitWithoutRoot();
    void minimalLibraries();
    void refusedKits_data();
    void refusedKits();
    void concurrentSessions();
    void demoKitVerifies();
    void demoKitDevices();

private:
    QString kit(const QString& in_cName) const { return m_cRoot.path() + "/" + in_cName; }
    QString fullLibrary() const { return kit("full") + "/lib/libsimdc.so"; }

    QTemporaryDir m_cRoot;
};

void TestKitSessions::initTestCase()
{
    QVERIFY(m_cRoot.isValid());
    // Otherwise a boards folder from the caller's environment could stand in for the one that the
    // kits name in their defaults.
    qunsetenv("ZELK_SIM_BOARDS");
    const QStringList cFull = {SIM_DC_LIBRARY, SIM_CD_LIBRARY, PARTIAL_LIBRARY};
    // Paths start at the <root> folder lib. "../lib/libsimdc.so" leaves it and returns to the same
    // file as <device>, whereas "../../outside/libsimdc.so" goes up to the temporary folder and
    // down into outside, beyond the kit. <alt> has a root but no components.
    QVERIFY(makeKit(kit("full"),
                    "<system><root>lib</root>"
                    "<device>libsimdc.so</device><device2>../lib/libsimdc.so</device2>"
                    "<cpu0>libsimcd.so</cpu0><cpu1>libsimcd.so</cpu1>"
                    "<empty></empty><gone>libgone.so</gone><junk>junk.so</junk><partial>libzelk_partial.so</partial>"
                    "<escape>../../outside/libsimdc.so</escape><escapecore>../../outside/libsimcd.so</escapecore>"
                    "<linked>linked.so</linked><inner>inner.so</inner>"
                    "<defaults><SIM_BOARDS>../boards</SIM_BOARDS><SIM_MARK>one</SIM_MARK></defaults></system>"
                    "<alt><root>lib</root></alt>",
                    cFull));
    // A file that exists but is no library, so the look-up gets as far as loading and fails there,
    // unlike the missing libgone.so.
    QFile cJunk(kit("full") + "/lib/junk.so");
    QVERIFY(cJunk.open(QIODevice::WriteOnly) && cJunk.write("not a library") > 0);
    cJunk.close();
    // The files the escaping entries point to really exist, so a refusal must come from where they
    // lie and not from their absence.
    QVERIFY(QDir().mkpath(kit("outside")) && QFile::copy(SIM_DC_LIBRARY, kit("outside") + "/libsimdc.so")
            && QFile::copy(SIM_CD_LIBRARY, kit("outside") + "/libsimcd.so"));
    // This link leads out of the kit and the next one to a neighbour in the same folder, so links
    // as such are accepted and their target decides.
    QVERIFY(QFile::link(SIM_DC_LIBRARY, kit("full") + "/lib/linked.so"));
    QVERIFY(QFile::link("libsimdc.so", kit("full") + "/lib/inner.so"));

    QVERIFY(makeKit(kit("minimal"), "<system><root>lib</root><device>libsimdc_min.so</device>"
                                    "<cpu0>libsimcd_min.so</cpu0></system>",
                    {SIM_DC_MIN_LIBRARY, SIM_CD_MIN_LIBRARY}));
    // Without <root> the text has to name the lib folder itself.
    QVERIFY(makeKit(kit("noroot"), "<system><device>lib/libsimdc.so</device></system>", {SIM_DC_LIBRARY}));
    QVERIFY(makeKit(kit("incompatible"), "<system><root>lib</root></system>", {},
                    "{00000000-0000-0000-0000-000000000000}"));
    QVERIFY(makeKit(kit("changed"), "<system><root>lib</root></system>", {}));
    // Appended after the kit was written. A trailing XML comment leaves the content as it was, so
    // only a checksum of the file can notice the edit.
    QFile cSdk(kit("changed") + "/sdk.xml");
    QVERIFY(cSdk.open(QIODevice::Append) && cSdk.write("<!-- edited -->\n") > 0);
    cSdk.close();

    QVERIFY(Morvanth::Common::File::copyDirectory(TestSupport::shippedKit(DEMO_KIT), kit("demo").toStdString(), true, {}, nullptr, nullptr) > 0);
}

// The first call destroys the manager and the second finds none. It runs last because the tests
// share that manager.
void TestKitSessions::cleanupTestCase()
{
    QVERIFY(SessionManager::destroyInstance());
    QVERIFY(!SessionManager::destroyInstance());
}

void TestKitSessions::sharedSessionLoadsOnce()
{
    const long nLoads = loads("simdc");
    const int64_t nFirst = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 1, s_pSystem);
    QVERIFY(nFirst != -1);
    // The same kit, compatibility and system entry give the same id. It still counts as a second
    // opening, which needs a close of its own.
    const int64_t nSecond = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 1, s_pSystem);
    QCOMPARE(nSecond, nFirst);

    DEVICE_CONTROL* pFirst = nullptr;
    DEVICE_CONTROL* pSecond = nullptr;
    QCOMPARE(ds_get_device_control(nFirst, s_pDevice, &pFirst), 0);
    QCOMPARE(ds_get_device_control(nSecond, s_pDevice, &pSecond), 0);
    QVERIFY(pFirst);
    QCOMPARE(pSecond, pFirst);
    // Two openings and two look-ups must cause a single load.
    QCOMPARE(loads("simdc"), nLoads + 1);

    // One of two openings is closed, so the library stays loaded and the table still works. The
    // second close unloads it, and a third finds no session.
    QVERIFY(ds_close(nFirst));
    QVERIFY(LoadedLibrary(fullLibrary()).loaded());
    const char* pVersion = nullptr;
    QCOMPARE(pSecond->dc_get_version(&pVersion), 0);
    QVERIFY(ds_close(nSecond));
    QVERIFY(!LoadedLibrary(fullLibrary()).loaded());
    QVERIFY(!ds_close(nFirst));
}

void TestKitSessions::defaultsOncePerLoad()
{
    // The second round starts after the first has unloaded the library, so it shows that the
    // defaults are passed again for a new load.
    for (int nRound = 0; nRound < 2; ++nRound) {
        const long nLoads = loads("simdc");
        const int64_t nSession = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, s_pSystem);
        QVERIFY(nSession != -1);
        DEVICE_CONTROL* pDevice = nullptr;
        DEVICE_CONTROL* pSameFile = nullptr;
        QCOMPARE(ds_get_device_control(nSession, s_pDevice, &pDevice), 0);
        QCOMPARE(ds_get_device_control(nSession, entry("device2").c_str(), &pSameFile), 0);
        // Both entries lead to the same file, so the session returns one table for the two names.
        QCOMPARE(pSameFile, pDevice);
        QCOMPARE(loads("simdc"), nLoads + 1);
        {
            const LoadedLibrary cLibrary(fullLibrary());
            // The count is kept inside the library and starts over with each load, so it is 1 in
            // both rounds, although two entries were looked up.
            QCOMPARE(cLibrary.callCount("dc_set_global_defaults"), 1L);
            // The text reaches the library as written in the kit; the session does not turn it
            // into a full path.
            QCOMPARE(cLibrary.globalDefault("SIM_BOARDS"), QStringLiteral("../boards"));
            QCOMPARE(cLibrary.globalDefault("SIM_MARK"), QStringLiteral("one"));
        }
        QVERIFY(ds_close(nSession));
    }
}

// Same kit, other system entry: a session of its own; the file's load is shared and outlives the first.
void TestKitSessions::otherSystemEntryHasOwnSession()
{
    const long nLoads = loads("simdc");
    const int64_t nFirst = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, s_pSystem);
    // <alt> names no device. The component is looked up by its full URI, so a session opened for
    // alt can still ask for the one under system.
    const int64_t nOther = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, "kit://plugins/debug/alt");
    QVERIFY(nFirst != -1 && nOther != -1);
    QVERIFY(nOther != nFirst);
    DEVICE_CONTROL* pFirst = nullptr;
    DEVICE_CONTROL* pOther = nullptr;
    QCOMPARE(ds_get_device_control(nFirst, s_pDevice, &pFirst), 0);
    QCOMPARE(ds_get_device_control(nOther, s_pDevice, &pOther), 0);
    // Each session has a table of its own, while the file below them is loaded once. Closing the
    // first must leave the other's table usable, and the last close unloads the file.
    QVERIFY(pOther != pFirst);
    QCOMPARE(loads("simdc"), nLoads + 1);

    QVERIFY(ds_close(nFirst));
    const char* pVersion = nullptr;
    QCOMPARE(pOther->dc_get_version(&pVersion), 0);
    QVERIFY(LoadedLibrary(fullLibrary()).loaded());
    QVERIFY(ds_close(nOther));
    QVERIFY(!LoadedLibrary(fullLibrary()).loaded());
}

void TestKitSessions::coreNamesSharingAFile()
{
    const long nLoads = loads("simcd");
    const int64_t nSession = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, s_pSystem);
    CORE_DEBUG* pCpu0 = nullptr;
    CORE_DEBUG* pCpu1 = nullptr;
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu0").c_str(), &pCpu0), 0);
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu1").c_str(), &pCpu1), 0);
    QVERIFY(pCpu0);
    // One file gives one table, however many core names refer to it.
    QCOMPARE(pCpu1, pCpu0);
    QCOMPARE(loads("simcd"), nLoads + 1);
    void* pHandle = nullptr;
    QCOMPARE(pCpu0->cd_open(&pHandle), 0);
    QCOMPARE(pCpu0->cd_close(pHandle), 0);
    QVERIFY(ds_close(nSession));
    QVERIFY(!LoadedLibrary(kit("full") + "/lib/libsimcd.so").loaded());
}

void TestKitSessions::lookUpResults_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");

    const int nDevice = SessionManager::DeviceControl;
    const int nCore = SessionManager::CoreDebug;
    // 1 means that the kit has no usable entry, 4 that the entry names a component which cannot be
    // used. The last column is a piece of text the error must contain; where it is empty, the
    // message is not checked.
    QTest::newRow("device control") << "device" << nDevice << 0 << QString();
    QTest::newRow("core debug") << "cpu0" << nCore << 0 << QString();
    QTest::newRow("symbolic link inside the kit") << "inner" << nDevice << 0 << QString();
    QTest::newRow("'..' staying inside the kit") << "device2" << nDevice << 0 << QString();
    QTest::newRow("no such entry") << "cpu9" << nCore << 1 << QString();
    QTest::newRow("entry without text") << "empty" << nDevice << 1 << QString();
    QTest::newRow("missing file") << "gone" << nDevice << 4 << "Unable to find component '";
    QTest::newRow("not a library") << "junk" << nCore << 4 << "junk.so";
    // The same file is tried as both kinds. The error has to name a function that is required for
    // the kind asked for.
    QTest::newRow("required functions missing, device control") << "partial" << nDevice << 4 << "dc_disconnect";
    QTest::newRow("required functions missing, core debug") << "partial" << nCore << 4 << "cd_close";
    QTest::newRow("'..' escaping the kit") << "escape" << nDevice << 4 << "lies outside the kit folder";
    QTest::newRow("'..' escaping the kit, core debug") << "escapecore" << nCore << 4 << "lies outside the kit folder";
    QTest::newRow("symbolic link out of the kit") << "linked" << nDevice << 4 << "lies outside the kit folder";
}

void TestKitSessions::lookUpResults()
{
    QFETCH(QString, component);
    QFETCH(int, kind);
    QFETCH(int, result);
    QFETCH(QString, error);

    const int64_t nSession = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, s_pSystem);
    QVERIFY(nSession != -1);
    // These rows also log a warning. It is announced before the look-up, and the test fails if the
    // message does not come.
    if (error.contains("outside"))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(error));
    const void* pTable = nullptr;
    if (kind == SessionManager::DeviceControl) {
        DEVICE_CONTROL* pDevice = nullptr;
        QCOMPARE(ds_get_device_control(nSession, entry(component).c_str(), &pDevice), result);
        pTable = pDevice;
    } else {
        CORE_DEBUG* pCore = nullptr;
        QCOMPARE(ds_get_core_debug(nSession, entry(component).c_str(), &pCore), result);
        pTable = pCore;
    }
    // On failure the out pointer must still be null, so that a caller cannot use a table by
    // mistake.
    QCOMPARE(pTable != nullptr, result == 0);
    if (!error.isEmpty())
        QVERIFY2(QString::fromStdString(SessionManager::instance().lastError()).contains(error),
                 SessionManager::instance().lastError().c_str());
    QVERIFY(ds_close(nSession));
    // The refused files must not have been loaded at all, not even briefly kept: loading a library
    // runs its code. SIM_DC_LIBRARY is the target of linked.so.
    QVERIFY(!LoadedLibrary(kit("outside") + "/libsimdc.so").loaded());
    QVERIFY(!LoadedLibrary(kit("outside") + "/libsimcd.so").loaded());
    QVERIFY(!LoadedLibrary(SIM_DC_LIBRARY).loaded());
}

void TestKitSessions::outPointerAlreadySet()
{
    // The out pointer has to be null on entry. Any other value is refused with 3 and left as it
    // is, and nothing is loaded.
    const int64_t nSession = ds_open(nullptr, kit("full").toUtf8(), s_pCompatibility, 0, s_pSystem);
    int nSet = 0;
    // The address of nSet serves as a recognisable non-null value and is never used as a table.
    DEVICE_CONTROL* pDevice = reinterpret_cast<DEVICE_CONTROL*>(&nSet);
    CORE_DEBUG* pCore = reinterpret_cast<CORE_DEBUG*>(&nSet);
    QCOMPARE(ds_get_device_control(nSession, s_pDevice, &pDevice), 3);
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu0").c_str(), &pCore), 3);
    QCOMPARE(static_cast<void*>(pDevice), static_cast<void*>(&nSet));
    QCOMPARE(static_cast<void*>(pCore), static_cast<void*>(&nSet));
    QVERIFY(!LoadedLibrary(fullLibrary()).loaded());
    QCOMPARE(ds_get_device_control(nSession, s_pDevice, nullptr), 3);
    QVERIFY(ds_close(nSession));
}

void TestKitSessions::unknownSession()
{
    DEVICE_CONTROL* pDevice = nullptr;
    CORE_DEBUG* pCore = nullptr;
    // 12345 is not an id that the test received, and -1 is what ds_open returns on failure. Both
    // are answered like an unknown entry, and the pointers stay null.
    QCOMPARE(ds_get_device_control(12345, s_pDevice, &pDevice), 1);
    QCOMPARE(ds_get_core_debug(-1, entry("cpu0").c_str(), &pCore), 1);
    QVERIFY(!pDevice && !pCore);
    QVERIFY(!ds_close(12345));
    QVERIFY(!ds_close(-1));
}

// Without <root> the component is kit folder + "//" + its text.
void TestKitSessions::kitWithoutRoot()
{
    const int64_t nSession = ds_open(nullptr, kit("noroot").toUtf8(), s_pCompatibility, 1, s_pSystem);
    QVERIFY(nSession != -1);
    DEVICE_CONTROL* pDevice = nullptr;
    QCOMPARE(ds_get_device_control(nSession, s_pDevice, &pDevice), 0);
    QVERIFY(pDevice);
    QVERIFY(ds_close(nSession));
}

void TestKitSessions::minimalLibraries()
{
    // These libraries export just the required functions. Binding must succeed, with null pointers
    // for the optional ones, so code that uses a table has to test those before calling them.
    const int64_t nSession = ds_open(nullptr, kit("minimal").toUtf8(), s_pCompatibility, 1, s_pSystem);
    DEVICE_CONTROL* pDevice = nullptr;
    CORE_DEBUG* pCore = nullptr;
    QCOMPARE(ds_get_device_control(nSession, s_pDevice, &pDevice), 0);
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu0").c_str(), &pCore), 0);
    QVERIFY(pDevice->dc_connect && pDevice->dc_list_cores);
    QVERIFY(!pDevice->dc_set_global_defaults && !pDevice->dc_set_device_filters);
    QVERIFY(!pDevice->dc_signal_debugger_ready && !pDevice->dc_signal_debugger_ready2);
    QVERIFY(!pDevice->dc_device_identifier_is_locked);
    QVERIFY(pCore->cd_open && pCore->cd_get_type_qualifiers);
    QVERIFY(!pCore->cd_get_code_location_from_frame_ex && !pCore->cd_get_call_site_location_from_frame_ex);
    QVERIFY(!pCore->cd_is_member_bitfield_ex && !pCore->cd_get_type_bitfield_properties_ex);
    QVERIFY(ds_close(nSession));
}

void TestKitSessions::refusedKits_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<int>("verify");
    QTest::addColumn<bool>("opens");

    QTest::newRow("incompatible") << "incompatible" << 0 << false;
    // The same edited kit is refused or opened depending on the verify argument, so the difference
    // comes from the checksums alone.
    QTest::newRow("edited, checksums verified") << "changed" << 1 << false;
    QTest::newRow("edited, checksums not verified") << "changed" << 0 << true;
    QTest::newRow("no kit in the folder") << "nothing" << 0 << false;
}

void TestKitSessions::refusedKits()
{
    QFETCH(QString, folder);
    QFETCH(int, verify);
    QFETCH(bool, opens);

    const int64_t nSession = ds_open(nullptr, kit(folder).toUtf8(), s_pCompatibility, verify, s_pSystem);
    QCOMPARE(nSession != -1, opens);
    // In the refused rows this closes -1, which must return false.
    QCOMPARE(ds_close(nSession), opens);
}

// Threads opening, using and closing sessions of the same kits at once; each round may load and
// unload the libraries again.
void TestKitSessions::concurrentSessions()
{
    const int nRounds =
        qEnvironmentVariableIsSet("ZELK_SESSION_ROUNDS") ? qEnvironmentVariableIntValue("ZELK_SESSION_ROUNDS") : 40;
    const QByteArray cFull = kit("full").toUtf8();
    // The threads only count failures; the QCOMPARE is made on the test thread after they were
    // joined.
    std::atomic<int> nFailures{0};
    auto useDevice = [&](const QByteArray& in_cKit) {
        for (int i = 0; i < nRounds; ++i) {
            const int64_t nSession = ds_open(nullptr, in_cKit, s_pCompatibility, 0, s_pSystem);
            DEVICE_CONTROL* pDevice = nullptr;
            const char* pVersion = nullptr;
            // The conditions run from left to right and stop at the first failure, so pDevice is
            // used only after a successful look-up.
            if (nSession == -1 || ds_get_device_control(nSession, s_pDevice, &pDevice) != 0
                || pDevice->dc_get_version(&pVersion) != 0 || !ds_close(nSession))
                ++nFailures;
        }
    };
    auto useCore = [&]() {
        for (int i = 0; i < nRounds; ++i) {
            const int64_t nSession = ds_open(nullptr, cFull, s_pCompatibility, 0, s_pSystem);
            CORE_DEBUG* pCore = nullptr;
            void* pHandle = nullptr;
            // Alternates between two names of one file: even rounds ask for cpu0, odd ones for
            // cpu1.
            if (nSession == -1 || ds_get_core_debug(nSession, entry(i % 2 ? "cpu1" : "cpu0").c_str(), &pCore) != 0
                || pCore->cd_open(&pHandle) != 0 || pCore->cd_close(pHandle) != 0 || !ds_close(nSession))
                ++nFailures;
        }
    };
    // Three threads share the full kit, so their sessions join, overlap or follow one another,
    // while the fourth works on a different kit at the same time.
    std::thread cFirst(useDevice, cFull);
    std::thread cSecond(useDevice, cFull);
    std::thread cThird(useCore);
    std::thread cFourth(useDevice, kit("minimal").toUtf8());
    // The lambdas refer to local variables, so the threads must have ended before the function
    // returns. The checks below also hold only when no session is left open.
    cFirst.join();
    cSecond.join();
    cThird.join();
    cFourth.join();
    QCOMPARE(nFailures.load(), 0);
    QVERIFY(!LoadedLibrary(fullLibrary()).loaded());
    QVERIFY(!LoadedLibrary(kit("full") + "/lib/libsimcd.so").loaded());
}

void TestKitSessions::demoKitVerifies()
{
    const QByteArray cDemo = kit("demo").toUtf8();
    QCOMPARE(dk_check_compatibility(nullptr, cDemo, s_pCompatibility, true), 0);
    QProcess cKitInfo;
    cKitInfo.start(KITINFO_PROGRAM, {kit("demo")});
    QVERIFY(cKitInfo.waitForFinished(TestSupport::scaledTime(10000)));
    const QString cOutput = QString::fromUtf8(cKitInfo.readAllStandardOutput());
    // With the multiline option ^ and $ match at line ends, so the flags value has to be VALID
    // alone; INVALID, or VALID followed by more, would not match.
    QVERIFY2(cOutput.contains(QRegularExpression("^flags: +VALID$", QRegularExpression::MultilineOption)),
             qPrintable(cOutput));
    QVERIFY2(cOutput.contains(QRegularExpression("^target: +amd64$", QRegularExpression::MultilineOption)),
             qPrintable(cOutput));
}

// The demo kit's device-control library finds the kit's own boards through its debug defaults.
void TestKitSessions::demoKitDevices()
{
    const int64_t nSession = ds_open(nullptr, kit("demo").toUtf8(), s_pCompatibility, 1, s_pSystem);
    QVERIFY(nSession != -1);
    DEVICE_CONTROL* pDevice = nullptr;
    QCOMPARE(ds_get_device_control(nSession, s_pDevice, &pDevice), 0);

    DeviceIdList cList{};
    QCOMPARE(pDevice->dc_device_list_get(&cList), 0);
    // A set, so the comparison does not depend on the order in which the library lists its boards.
    std::set<std::string> cDevices;
    for (uint32_t i = 0; i < cList.count; ++i) {
        const char* pUri = nullptr;
        QCOMPARE(pDevice->dc_device_identifier_get_uri(cList.ids[i], &pUri), 0);
        cDevices.insert(pUri);
    }
    QCOMPARE(pDevice->dc_device_list_free(&cList), 0);
    QCOMPARE(cDevices, (std::set<std::string>{"device://sim/dual", "device://sim/solo"}));

    void* pConnection = nullptr;
    QCOMPARE(pDevice->dc_connect("device://sim/dual", &pConnection), 0);
    // Needed before dc_list_cores, which refuses a connection that was not started. No options are
    // given, so the cores are not reset.
    QCOMPARE(pDevice->dc_start_debugging(pConnection, 0), 0);
    const char** pCores = nullptr;
    uint32_t nCores = 0;
    QCOMPARE(pDevice->dc_list_cores(pConnection, &pCores, &nCores), 0);
    QCOMPARE(nCores, 2u);
    // Converted to QString so that both sides of the comparison have the same type.
    QCOMPARE(QString(pCores[0]), QStringLiteral("device://sim/dual/cpu0"));
    QCOMPARE(QString(pCores[1]), QStringLiteral("device://sim/dual/cpu1"));

    CORE_DEBUG* pCpu0 = nullptr;
    CORE_DEBUG* pCpu1 = nullptr;
    // The names cpu0 and cpu1 in the kit match the last segment of the core URIs listed above, and
    // both lead to one library.
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu0").c_str(), &pCpu0), 0);
    QCOMPARE(ds_get_core_debug(nSession, entry("cpu1").c_str(), &pCpu1), 0);
    QCOMPARE(pCpu1, pCpu0);
    void* pCore = nullptr;
    QCOMPARE(pCpu0->cd_open(&pCore), 0);
    QCOMPARE(pCpu0->cd_access_set(pCore, 0), 0);
    QCOMPARE(pCpu0->cd_close(pCore), 0);

    // The connection is ended while its library is loaded; closing the session afterwards may
    // unload it and with it the table behind pDevice.
    QCOMPARE(pDevice->dc_disconnect(pConnection), 0);
    QVERIFY(ds_close(nSession));
}

QTEST_GUILESS_MAIN(TestKitSessions)
#include "tst_kitsessions.moc"
