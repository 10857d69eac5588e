// The README's two commands in the order a new user runs them: the IDE that scripts/run-ide starts, with a debug
// session on the dual board of the kit it was given, then test programs that copy the demo kit. The IDE keeps its
// boards in its sandbox; the tests take the kit's shipped files; neither writes into the build's kit.

#include "TestSupport.h"

#include "device/DeviceControl.h"
#include "device/KitSessions.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace Morvanth::Device;

namespace {

const char* const s_pCompatibility = "{34E71291-920E-4fe0-8871-5F119C8D0E40}";

// Every file below the folder with its size and modification time, in name order.
QStringList folderState(const QString& in_cFolder)
{
    QStringList cRows;
    QDirIterator it(in_cFolder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        cRows << QStringLiteral("%1 %2 %3")
                     .arg(QDir(in_cFolder).relativeFilePath(it.filePath()))
                     .arg(it.fileInfo().size())
                     .arg(it.fileInfo().lastModified().toMSecsSinceEpoch());
    }
    cRows.sort();
    return cRows;
}

QString tail(const QByteArray& in_cOutput)
{
    return QString::fromLocal8Bit(in_cOutput.right(4000));
}

} // namespace

class TestReadmeCommands : public QObject
{
    Q_OBJECT

private slots:
    void ideSessionThenTests();

private:
    QProcessEnvironment environment(const QString& in_cSandbox) const;
};

QProcessEnvironment TestReadmeCommands::environment(const QString& in_cSandbox) const
{
    QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
    cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    cEnvironment.insert(QStringLiteral("ZELK_SANDBOX"), in_cSandbox);
    cEnvironment.insert(QStringLiteral("ZELK_BUILD_DIR"), QStringLiteral(BUILD_DIR));
    cEnvironment.insert(QStringLiteral("ZELK_NO_BUILD"), QStringLiteral("1"));
    cEnvironment.insert(QStringLiteral("ZELK_REGISTRY_FILE"), in_cSandbox + QStringLiteral("/registry.json"));
    cEnvironment.remove(QStringLiteral("ZELK_SIM_BOARDS"));
    return cEnvironment;
}

void TestReadmeCommands::ideSessionThenTests()
{
    QTemporaryDir cSandbox;
    QVERIFY(cSandbox.isValid());
    const QStringList cBuiltKit = folderState(QStringLiteral(DEMO_KIT));
    QVERIFY(!cBuiltKit.isEmpty());

    QProcess cIde;
    cIde.setProcessEnvironment(environment(cSandbox.path()));
    cIde.start(QStringLiteral(RUN_IDE), {QStringLiteral("--quit-after-start")});
    QVERIFY(cIde.waitForFinished(TestSupport::scaledTime(120000)));
    QVERIFY2(cIde.exitStatus() == QProcess::NormalExit && cIde.exitCode() == 0, qPrintable(tail(cIde.readAllStandardError())));

    // The kit the IDE was given, as its registry lists it: one entry, "name<TAB>folder".
    QProcess cList;
    cList.setProcessEnvironment(environment(cSandbox.path()));
    cList.start(QStringLiteral(KITREG_PROGRAM), {QStringLiteral("list")});
    QVERIFY(cList.waitForFinished(TestSupport::scaledTime(20000)));
    const QStringList cEntries = QString::fromUtf8(cList.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    QCOMPARE(cEntries.size(), 1);
    const QString cKit = cEntries.first().section('\t', 1);
    QVERIFY2(cKit.startsWith(cSandbox.path() + '/'), qPrintable(cKit));

    // A debug session on its dual board, as the IDE's debugger holds one: the demo on cpu0, connected, started.
    QCOMPARE(TestSupport::runTool(QStringLiteral(SIMDEPLOY_PROGRAM),
                                  {"--boards", cKit + "/boards", cKit + "/demo/demo.elf", "device://sim/dual/cpu0"}),
             0);
    const int64_t nSession = ds_open(nullptr, cKit.toUtf8().constData(), s_pCompatibility, 0, "kit://plugins/debug/system");
    QVERIFY(nSession != -1);
    DEVICE_CONTROL* pControl = nullptr;
    QCOMPARE(ds_get_device_control(nSession, "kit://plugins/debug/system/device", &pControl), 0);
    void* pHandle = nullptr;
    QCOMPARE(pControl->dc_connect("device://sim/dual", &pHandle), 0);
    QCOMPARE(pControl->dc_start_debugging(pHandle, 0), 0);

    // Then the tests, each as ctest runs it.
    for (const QString& cProgram : QStringLiteral(TEST_PROGRAMS).split('|')) {
        QProcess cTest;
        QProcessEnvironment cEnvironment = QProcessEnvironment::systemEnvironment();
        cEnvironment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        cTest.setProcessEnvironment(cEnvironment);
        cTest.setProcessChannelMode(QProcess::MergedChannels);
        cTest.start(QStringLiteral(RUN_ISOLATED), {cProgram});
        QVERIFY(cTest.waitForFinished(TestSupport::scaledTime(300000)));
        QVERIFY2(cTest.exitStatus() == QProcess::NormalExit && cTest.exitCode() == 0,
                 qPrintable(cProgram + ":\n" + tail(cTest.readAll())));
    }

    QCOMPARE(pControl->dc_disconnect(pHandle), 0);
    QVERIFY(ds_close(nSession));
    QCOMPARE(folderState(QStringLiteral(DEMO_KIT)), cBuiltKit);
}

QTEST_GUILESS_MAIN(TestReadmeCommands)
#include "tst_readmecommands.moc"
