/*
 * Tests that ToolPlugin loads a shared library together with the sibling libraries it needs, and
 * unloads them when destroyed. The first test shows that a plain QLibrary cannot find the
 * siblings, without which the later ones would prove little. The others load through TestPlugin,
 * call functions resolved by name, and check which libraries are in the process and that the
 * current folder stays the same.
 */
#include "common/ToolPlugin.h"
#include "TestSupport.h"

#include <QtTest>

#include <dlfcn.h>
#include <memory>

using Morvanth::Common::File::ToolPlugin;

namespace {

const QString g_cKit = QStringLiteral(ZELK_TESTLIBS_DIR);
const QString g_cMain = g_cKit + QStringLiteral("/libzelk_tl_main.so");
const QString g_cBase = g_cKit + QStringLiteral("/libzelk_tl_base.so");

// Resolves the test library's functions the way the binding classes do.
class TestPlugin : public ToolPlugin
{
public:
    explicit TestPlugin(const QString& in_cPath) : ToolPlugin(in_cPath.toStdString()) {}

    template <class F>
    F resolve(const char* in_pName)
    {
        return reinterpret_cast<F>(m_cLibrary.resolve(in_pName));
    }
};

using TestSupport::isInProcess;

} // namespace

class TestToolPlugin : public QObject
{
    Q_OBJECT

private slots:
    void siblingIsNotFoundWithoutHelp();
    void loadsWithSiblingsByAbsolutePath();
    void destroyingUnloads();
    void failures_data();
    void failures();
};

// The fixture is meaningful only if the plain loader cannot find the sibling.
void TestToolPlugin::siblingIsNotFoundWithoutHelp()
{
    QVERIFY(!isInProcess(g_cBase));
    QLibrary cPlain(g_cMain);
    QVERIFY(!cPlain.load());
    QVERIFY2(cPlain.errorString().contains(QLatin1String("libzelk_tl_mid.so")), qPrintable(cPlain.errorString()));
}

void TestToolPlugin::loadsWithSiblingsByAbsolutePath()
{
    const QString cCurrent = QDir::currentPath();
    TestPlugin cPlugin(g_cMain);
    QVERIFY2(cPlugin.isLoaded(), cPlugin.errorString().c_str());
    QCOMPARE(QDir::currentPath(), cCurrent);

    const auto pLoadFolder = cPlugin.resolve<const char* (*)()>("zelk_tl_load_folder");
    const auto pMid = cPlugin.resolve<int (*)()>("zelk_tl_mid");
    QVERIFY(pLoadFolder && pMid);
    QCOMPARE(QString::fromLocal8Bit(pLoadFolder()), cCurrent);
    // Were the test started in the library folder, the comparison above would hold even if loading
    // had changed to that folder.
    QVERIFY(cCurrent != g_cKit);
    QCOMPARE(pMid(), 101);
    QVERIFY(!cPlugin.resolve<void (*)()>("zelk_tl_not_exported"));
}

void TestToolPlugin::destroyingUnloads()
{
    auto pPlugin = std::make_unique<TestPlugin>(g_cMain);
    auto pNext = pPlugin->resolve<int (*)()>("zelk_tl_next");
    QVERIFY(pNext);
    QCOMPARE(pNext(), 1);
    QCOMPARE(pNext(), 2);
    QVERIFY(isInProcess(g_cMain) && isInProcess(g_cBase));

    // pNext points into the library and must not be called after this line until it is resolved
    // again from the new object. The count starting at 1 there shows that the library was loaded
    // anew.
    pPlugin.reset();
    QVERIFY(!isInProcess(g_cMain));
    QVERIFY(!isInProcess(g_cBase));

    TestPlugin cAgain(g_cMain);
    pNext = cAgain.resolve<int (*)()>("zelk_tl_next");
    QVERIFY(pNext);
    QCOMPARE(pNext(), 1);
}

void TestToolPlugin::failures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("named");
    QTest::newRow("missing file") << g_cKit + QStringLiteral("/libzelk_tl_missing.so") << "libzelk_tl_missing.so";
    // The message has to name the sibling that is missing, not the file asked for.
    QTest::newRow("missing sibling") << g_cKit + QStringLiteral("/libzelk_tl_orphan.so") << "libzelk_tl_gone.so";
    // This source file exists but is no shared object, so the load fails at its content and not at
    // its path.
    QTest::newRow("not a library") << QStringLiteral(__FILE__) << "tst_toolplugin.cpp";
}

void TestToolPlugin::failures()
{
    QFETCH(QString, path);
    QFETCH(QString, named);
    const QString cCurrent = QDir::currentPath();
    {
        TestPlugin cPlugin(path);
        QVERIFY(!cPlugin.isLoaded());
        const QString cError = QString::fromStdString(cPlugin.errorString());
        QVERIFY2(cError.contains(named), qPrintable(cError));
        QVERIFY(!cPlugin.resolve<void (*)()>("zelk_tl_orphan"));
    }
    QCOMPARE(QDir::currentPath(), cCurrent);
}

QTEST_APPLESS_MAIN(TestToolPlugin)
#include "tst_toolplugin.moc"
