/*
 * Checks what a DebugManager reports at start: the validation report on kits, and the activity log
 * it writes to a shared folder. The kit tests feed hand-made KitState lists to the static report
 * builder, then follow one such report into the message box, the message pane and the pending
 * flag. The log tests set environment variables through ActivityEnvironment, let a manager live
 * and die inside that scope, and then inspect the folder. That nesting matters, because the
 * closing record is written only when the manager is destroyed. One main window serves all tests,
 * so message counts are compared with a count taken at the start of the test.
 */
#include "vrn/debugger/DebugManager.h"
#include "vrn/plugin/IdCheck.h"

#include "DialogAnswerer.h"
#include "HostTestMain.h"

#include "coreplugin/MessageManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHostInfo>
#include <QMessageBox>

#include <memory>

using Morvanth::Vrn::Debugger::DebugManager;
using KitState = DebugManager::KitState;

// Test data columns travel through Qt's meta-type system, so addColumn and QFETCH need this list
// type declared, at global scope and before its first use.
Q_DECLARE_METATYPE(QList<KitState>)

namespace {

const char g_cChecksumHeader[] = "These SDKs do not have a valid checksum:";
const char g_cDuplicateHeader[] = "These SDKs have a UUID duplicated in another SDK:";

// Activity log settings of one test; all are taken back when it ends.
class ActivityEnvironment
{
public:
    ActivityEnvironment(const QString& in_cFolder, const QByteArray& in_cDomain, const QByteArray& in_cNetwork)
    {
        set("ZELK_ACTIVITY_FOLDER", QFile::encodeName(in_cFolder));
        set("ZELK_ACTIVITY_STATUS", "TEST");
        set("LOCALDOMAIN", in_cDomain);
        set("ZELK_NETWORK_DOMAIN", in_cNetwork);
        // Created after the variables are set, so that anything it reads while being constructed
        // is this test's setting.
        m_pIdentity = std::make_unique<Morvanth::Helper::IdCheck>();
    }
    ~ActivityEnvironment()
    {
        // Members are destroyed only after the destructor's body, so without this reset the object
        // would outlive the variables it was created under.
        m_pIdentity.reset();
        for (const QByteArray& cName : qAsConst(m_cNames))
            qunsetenv(cName.constData());
    }
    QString identity() const { return m_pIdentity->identityText(); }

private:
    void set(const char* in_pName, const QByteArray& in_cValue)
    {
        m_cNames.append(in_pName);
        qputenv(in_pName, in_cValue);
    }

    QList<QByteArray> m_cNames;
    std::unique_ptr<Morvanth::Helper::IdCheck> m_pIdentity;
};

// A file that cannot be opened gives an empty list, which the caller's line count then catches.
// Empty parts are dropped, so "a\nb\n" gives two lines, not three.
QStringList readLines(const QString& in_cFile)
{
    QFile cFile(in_cFile);
    if (!cFile.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(cFile.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class TestStartupReports : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void kitReport_data();
    void kitReport();
    void kitReportShown();
    void noReportWithoutErrors();
    void activityLog();
    void activityFileName_data();
    void activityFileName();
    void noActivityLogUnconfigured_data();
    void noActivityLogUnconfigured();

private:
    std::unique_ptr<Core::Internal::MainWindow> m_pWindow;
};

void TestStartupReports::initTestCase()
{
    m_pWindow = std::make_unique<Core::Internal::MainWindow>();
}

void TestStartupReports::cleanupTestCase()
{
    m_pWindow.reset();
}

void TestStartupReports::kitReport_data()
{
    QTest::addColumn<QList<KitState>>("kits");
    QTest::addColumn<QString>("report");
    const QString cChecksum = QLatin1String(g_cChecksumHeader);
    const QString cDuplicate = QLatin1String(g_cDuplicateHeader);
    // A kit lacking this bit goes under the checksum header, and one with 0x80 under the duplicate
    // header: 0 is listed in the first only, 0x81 in the second only, 0x80 in both.
    const quint16 nValid = 0x01;
    QTest::newRow("two without checksum, one duplicated")
        << QList<KitState>{{"A", "1.0", 0}, {"B", "2.0", nValid}, {"C", "3.0", 0}, {"D", "4.0", nValid | 0x80}}
        << cChecksum + "<pre>   A - 1.0\n   C - 3.0</pre>\n" + cDuplicate + "<pre>   D - 4.0</pre>";
    QTest::newRow("both") << QList<KitState>{{"E", "5.1", 0x80}}
                          << cChecksum + "<pre>   E - 5.1</pre>\n" + cDuplicate + "<pre>   E - 5.1</pre>";
    // 0x08 and 0x40 keep a kit out of both lists: G, with 0x40 and 0x80 set and 0x01 clear,
    // appears in neither. With nobody listed the report is empty, without headers.
    QTest::newRow("other target or incompatible")
        << QList<KitState>{{"F", "6", 0x08}, {"G", "7", 0x40 | 0x80}, {"H", "8", nValid}} << QString();
    // The newline after a closing pre tag separates two lists, so a report with a single list has
    // none.
    QTest::newRow("only duplicated") << QList<KitState>{{"I", "9", nValid | 0x80}} << cDuplicate + "<pre>   I - 9</pre>";
    QTest::newRow("no kits") << QList<KitState>() << QString();
}

void TestStartupReports::kitReport()
{
    QFETCH(QList<KitState>, kits);
    QFETCH(QString, report);
    QCOMPARE(DebugManager::kitValidationReport(kits), report);
}

// The pane gets the lists as lines; the box, unparented and modal, the same as HTML lines.
void TestStartupReports::kitReportShown()
{
    DebugManager cManager;
    QVERIFY(!cManager.kitErrorsPending());
    const QList<KitState> cKits{{"A", "1.0", 0}, {"B", "2.0", 0}, {"D", "4.0", 0x81}, {"E", "5", 0x80},
                                {"F", "6", 0x08}, {"G", "7", 0x40}};
    const int nMessages = Core::MessageManager::messages().size();
    TestSupport::DialogAnswerer cAnswers;
    // Set up before the report is shown, so that the modal box finds its answerer waiting.
    cAnswers.run([](QWidget* in_pDialog) {
        auto* pBox = qobject_cast<QMessageBox*>(in_pDialog);
        QVERIFY(pBox);
        QVERIFY(!pBox->parentWidget());
        QCOMPARE(pBox->icon(), QMessageBox::Critical);
        QCOMPARE(pBox->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
        pBox->accept();
    });
    QVERIFY(cManager.showKitValidationReport(DebugManager::kitValidationReport(cKits)));
    QVERIFY(cAnswers.wait());
    QCOMPARE(cAnswers.seen().size(), 1);
    QCOMPARE(cAnswers.seen()[0].title, QStringLiteral("Tarnwick Avt"));
    // Line breaks of the report become br tags, both between kits and between the two lists, while
    // the two newlines in the introduction stay as they are.
    QCOMPARE(cAnswers.seen()[0].text,
             QStringLiteral("<b>Critical errors</b> were discovered validating SDKs.\n\nPlease review and update your SDKs "
                            "as some have been disabled.<br/><br/>")
                 + g_cChecksumHeader + "<pre>   A - 1.0<br/>   B - 2.0<br/>   E - 5</pre><br/>" + g_cDuplicateHeader
                 + "<pre>   D - 4.0<br/>   E - 5</pre>");
    QCOMPARE(Core::MessageManager::messages().size(), nMessages + 1);
    // Both lists arrive as a single message: an opening pre tag has become a newline and the
    // closing one is gone.
    QCOMPARE(Core::MessageManager::messages().last(), QString(QLatin1String(g_cChecksumHeader) + "\n   A - 1.0\n   B - 2.0\n   E - 5\n"
                                                              + g_cDuplicateHeader + "\n   D - 4.0\n   E - 5"));
    QVERIFY(cManager.kitErrorsPending());
}

// Nothing to report: no box, no message, nothing pending; so is a start whose kit model does not verify
// checksums (the manager of this test: its kit model is not configured).
void TestStartupReports::noReportWithoutErrors()
{
    // Counted before the manager exists, so a message posted by its constructor would fail the
    // test too.
    const int nMessages = Core::MessageManager::messages().size();
    TestSupport::DialogAnswerer cAnswers;
    DebugManager cManager;
    QVERIFY(!cManager.showKitValidationReport(QString()));
    QVERIFY(!cManager.kitErrorsPending());
    QCOMPARE(Core::MessageManager::messages().size(), nMessages);
    QVERIFY(cAnswers.seen().isEmpty());
}

// Three dumps with staged times: the newest is recorded and copied, the count is recorded, and the writer
// closes the log when the manager goes.
void TestStartupReports::activityLog()
{
    QTemporaryDir cShared;
    QVERIFY(QDir(cShared.path()).mkpath(QStringLiteral("minidumps")));
    const QDir cConfig(QString::fromLocal8Bit(qgetenv("ZELK_IDE_CONFIG_DIR")));
    const QStringList cDumps{"a.dmp", "b.dmp", "c.dmp"};
    // By these times b.dmp is the newest (30), but c.dmp is created last, so choosing by
    // modification and choosing by creation give different files.
    const qint64 nModified[] = {10, 30, 20};
    for (int i = 0; i < cDumps.size(); ++i) {
        QFile cDump(cConfig.filePath(cDumps[i]));
        QVERIFY(cDump.open(QIODevice::WriteOnly));
        cDump.write(cDumps[i].toUtf8());
        QVERIFY(cDump.setFileTime(QDateTime::fromSecsSinceEpoch(nModified[i]), QFileDevice::FileModificationTime));
        cDump.close();
        // Spaces the creations out so that their birth times can differ.
        QTest::qWait(20);
    }
    // Birth times follow the order of creation where the file system keeps them.
    const bool bBirthTimes = QFileInfo(cConfig.filePath(cDumps[0])).birthTime().isValid();
    const QString cNewest = bBirthTimes ? QStringLiteral("c.dmp") : QStringLiteral("b.dmp");
    QString cFile;
    {
        ActivityEnvironment cEnvironment(cShared.path(), "corp.example", "corp");
        // The log is named after the second colon-separated part of the identity: "x:y" would give
        // "y.dat".
        cFile = cShared.filePath(cEnvironment.identity().section(QLatin1Char(':'), 1) + ".dat");
        {
            // The empty scope is the whole session: the manager must be gone before the file is
            // read, or the DONE record would be absent.
            DebugManager cManager;
        }
        QStringList cLines = readLines(cFile);
        QVERIFY2(cLines.size() == 4, qPrintable(cLines.join('\n')));
        const QString cPrefix = "TEST,EXT," + cEnvironment.identity() + ",";
        for (const QString& cLine : qAsConst(cLines)) {
            QVERIFY2(cLine.startsWith(cPrefix), qPrintable(cLine));
            QCOMPARE(cLine.section(QLatin1Char(','), 3, 3), QHostInfo::localHostName());
        }
        QStringList cRecords;
        // Fields count from 0: the prefix fills 0 to 2 and the host name is 3. Taking 6 to 7 keeps
        // the comma between them, hence "INIT," for a record with an empty detail.
        for (const QString& cLine : qAsConst(cLines))
            cRecords.append(cLine.section(QLatin1Char(','), 6, 7));
        QCOMPARE(cRecords, QStringList({"INIT,", "DUMP," + cNewest, "CRSH,3 crash dumps", "DONE,"}));
    }
    QFile cCopy(cShared.filePath("minidumps/" + cNewest));
    QVERIFY(cCopy.open(QIODevice::ReadOnly));
    // Each dump holds its own name, so the content proves which one was copied.
    QCOMPARE(cCopy.readAll(), cNewest.toUtf8());
    // The configuration folder outlasts this test, and managers created later would find the dumps
    // there.
    for (const QString& cDump : cDumps)
        QFile::remove(cConfig.filePath(cDump));
}

void TestStartupReports::activityFileName_data()
{
    QTest::addColumn<QByteArray>("domain");
    QTest::newRow("colon in the domain") << QByteArray("corp:evil");
    QTest::newRow("slash in the domain") << QByteArray("corp/../../evil");
    QTest::newRow("both") << QByteArray("corp:../x/y");
}

// The file name taken from the identity stays inside the shared folder.
void TestStartupReports::activityFileName()
{
    QFETCH(QByteArray, domain);
    QTemporaryDir cShared;
    {
        ActivityEnvironment cEnvironment(cShared.path(), domain, "corp");
        DebugManager cManager;
    }
    // Hidden files are not asked for, so on Unix a name starting with a dot would already fail the
    // count below.
    const QFileInfoList cFiles = QDir(cShared.path()).entryInfoList(QDir::Files | QDir::NoDotAndDotDot);
    QCOMPARE(cFiles.size(), 1);
    QVERIFY(cFiles[0].fileName().endsWith(".dat"));
    QVERIFY2(!cFiles[0].fileName().contains(':') && !cFiles[0].fileName().startsWith('.'),
             qPrintable(cFiles[0].fileName()));
    // A name that climbed out through ".." would leave its log beside the shared folder.
    QCOMPARE(QDir(cShared.path() + "/..").entryList({"*.dat"}, QDir::Files), QStringList());
}

void TestStartupReports::noActivityLogUnconfigured_data()
{
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QByteArray>("network");
    QTest::newRow("no folder") << false << QByteArray("corp");
    // Each row breaks one condition and keeps the other: here the folder is given, but the network
    // is not the "corp" with which activityLog gets its log for the same domain.
    QTest::newRow("other domain") << true << QByteArray("elsewhere");
}

void TestStartupReports::noActivityLogUnconfigured()
{
    QFETCH(bool, folder);
    QFETCH(QByteArray, network);
    QTemporaryDir cShared;
    {
        ActivityEnvironment cEnvironment(folder ? cShared.path() : QString(), "corp.example", network);
        DebugManager cManager;
    }
    // AllEntries covers folders as well as files, so not even an empty subfolder may appear.
    QCOMPARE(QDir(cShared.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

HOST_GUI_TEST_MAIN(TestStartupReports)
#include "tst_startupreports.moc"
