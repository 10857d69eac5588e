/*
 * Tests the league tables of the projects pane, its notice of a new version, the background reader
 * behind both, and the decorations in the footer. Each test has a window and pane of its own.
 * Records are either passed straight to onUserDataAvailable or come from files that environment
 * variables point to and refresh has read. Widgets are found by object name, so those names are
 * part of what is tested. Reading goes on in the background, so tests wait for its results, and
 * cleanup clears the variables for the next test.
 */
#include "BlockingFifo.h"
#include "HostTestMain.h"
#include "TestProjectType.h"
#include "TestSupport.h"

#include "vrn/plugin/Awards.h"
#include "vrn/plugin/IdCheck.h"
#include "vrn/welcome/ProjectsPane.h"

#include <QBoxLayout>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Morvanth::Helper::Awards;
using Morvanth::Helper::IdCheck;
using Morvanth::Vrn::Welcome::ActivityRecord;
using Morvanth::Vrn::Welcome::ActivityRecords;
using Morvanth::Vrn::Welcome::ProjectsPane;

namespace {

// The two day fields count back from today, so a larger number is further in the past. in_bOld
// sets the flag and the older version text together. The build number is independent of that text
// and turns up in the tool tip.
ActivityRecord record(const char* in_pHost, quint64 in_nBuild, qint64 in_nLast, qint64 in_nFirst,
                      bool in_bUnofficial = false, bool in_bOld = false)
{
    ActivityRecord cRecord;
    cRecord.hostName = QLatin1String(in_pHost);
    cRecord.versionText = in_bOld ? QStringLiteral("2.3.0.115") : QStringLiteral("2.4.1.4");
    cRecord.buildNumber = in_nBuild;
    cRecord.lastUsedDays = in_nLast;
    cRecord.firstUsedDays = in_nFirst;
    cRecord.isUnofficial = in_bUnofficial;
    cRecord.isOld = in_bOld;
    return cRecord;
}

// Turns the same count of days as record() takes into the date text expected in the pane, so the
// tests hold on any day they run.
QString used(qint64 in_nDays, const char* in_pFormat)
{
    return QDate::currentDate().addDays(-in_nDays).toString(QLatin1String(in_pFormat));
}

bool writeFile(const QString& in_cPath, const QByteArray& in_cContent)
{
    QFile cFile(in_cPath);
    return cFile.open(QIODevice::WriteOnly) && cFile.write(in_cContent) == in_cContent.size();
}

// Writes a heading line and then one line per name. The heading is no decoration: startAwards()
// waits for exactly as many decorations as there are names. Font, glyph and style are the same on
// each line and come back in the checks of decorations().
QByteArray decorationFile(const QStringList& in_cNames)
{
    QByteArray cLines("header\n");
    for (const QString& cName : in_cNames)
        cLines += "0:0,," + cName.toUtf8() + ",,Serif,,12,,'*',,8,,red,,color: red;\n";
    return cLines;
}

} // namespace

class TestLeague : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void leagueTables();
    void leagueWidgetsAtFirstData_data();
    void leagueWidgetsAtFirstData();
    void allLatestNoBottomTable();
    void copiedText();
    void newVersionNotice();
    void readerOnlyInTheDomain();
    void destroyedWhileReaderBlocks();
    void decorations_data();
    void decorations();
    void decorationsFollowTheFile();

private:
    // Gives null while no table of that name exists. The tables are there from the first
    // onUserDataAvailable on, so tests call that first.
    QTableWidget* table(const char* in_pName) const { return m_pPane->findChild<QTableWidget*>(QLatin1String(in_pName)); }
    QStringList column(const char* in_pTable, int in_nColumn) const;
    QStringList footerTitles() const;
    std::unique_ptr<QTemporaryDir> startAwards(const QStringList& in_cNames);

    // Made once, before the first pane, and kept for all tests, while window, pane and share are
    // renewed for each.
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<QWidget> m_pWindow;
    // Owned by m_pWindow, so it dangles once the window is reset, until init() makes a new pane.
    ProjectsPane* m_pPane = nullptr;
    // Holds the files that a test lets the pane read. It is replaced only by the next init(), so
    // it outlives the pane that reads from it.
    std::unique_ptr<QTemporaryDir> m_pShare;
};

void TestLeague::initTestCase()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
}

void TestLeague::init()
{
    m_pShare = std::make_unique<QTemporaryDir>();
    m_pWindow = std::make_unique<QWidget>();
    m_pPane = new ProjectsPane(m_pWindow.get());
    // A child counts as visible only while its window is shown; without this the isVisible checks
    // would fail throughout.
    m_pWindow->show();
}

void TestLeague::cleanup()
{
    // The pane goes first, while the awards it shows still exist. The delete after it frees the
    // instance that startAwards() made with new, which nothing else in these tests does.
    m_pWindow.reset();
    delete Awards::instance();
    for (const char* pName : {"ZELK_LATEST_VERSION_FILE", "ZELK_ACTIVITY_FOLDER", "ZELK_NETWORK_DOMAIN",
                              "ZELK_DECORATIONS_FOLDER"})
        qunsetenv(pName);
}

// The texts of a column in the order shown, the rank column's icons as "icon".
QStringList TestLeague::column(const char* in_pTable, int in_nColumn) const
{
    QStringList cTexts;
    QTableWidget* pTable = table(in_pTable);
    for (int nRow = 0; nRow < pTable->rowCount(); ++nRow) {
        const QTableWidgetItem* pItem = pTable->item(nRow, in_nColumn);
        // An icon takes the place of the rank number, so the word stands in for a text that the
        // cell shows no other way.
        cTexts.append(pItem->icon().isNull() ? pItem->text() : QStringLiteral("icon"));
    }
    return cTexts;
}

// Ranks follow the whole list: the bottom table continues the top one's numbering, its last-ranked
// record first; the sort column is hidden; unofficial builds are marked.
void TestLeague::leagueTables()
{
    // a to d are current and go to the top table, where ranks 1 to 3 have icons and d shows 4. e
    // and f are old and have ranks 5 and 6; the bottom table starts with f, whose last rank is an
    // icon, and then shows e with 5.
    m_pPane->onUserDataAvailable({record("a", 9, 1, 2), record("b", 8, 1, 500), record("c", 7, 1, 2),
                                  record("d", 6, 400, 400), record("e", 5, 1, 2, false, true),
                                  record("f", 4, 1, 2, true, true)});
    QVERIFY(m_pPane->findChild<QScrollArea*>("scrollArea_league")->isVisible());
    QVERIFY(m_pPane->findChild<QLabel*>("label_leagueTop")->isVisible());
    QVERIFY(m_pPane->findChild<QLabel*>("label_leagueBottom")->isVisible());
    QCOMPARE(column("tableWidget_leagueTop", 2), QStringList({"a", "b", "c", "d"}));
    QCOMPARE(column("tableWidget_leagueTop", 1), QStringList({"icon", "icon", "icon", "4"}));
    // Padded to four digits so that sorting by text gives numeric order: "0009" comes before
    // "0010", while a bare 9 would come after 10.
    QCOMPARE(column("tableWidget_leagueTop", 0), QStringList({"0000", "0001", "0002", "0003"}));
    QVERIFY(table("tableWidget_leagueTop")->isColumnHidden(0));
    QCOMPARE(column("tableWidget_leagueBottom", 2), QStringList({"f", "e"}));
    QCOMPARE(column("tableWidget_leagueBottom", 1), QStringList({"icon", "5"}));
    // A recent date has no year, one 400 days back does. The same format applies to the first use
    // in column 5, where b has 500 days.
    QCOMPARE(column("tableWidget_leagueTop", 4),
             QStringList({used(1, "d MMM") + " (1 days)", used(1, "d MMM") + " (1 days)",
                          used(1, "d MMM") + " (1 days)", used(400, "d MMM yy") + " (400 days)"}));
    QCOMPARE(table("tableWidget_leagueTop")->item(1, 5)->text(), used(500, "d MMM yy") + " (500 days)");

    const QTableWidgetItem* pLatest = table("tableWidget_leagueTop")->item(0, 3);
    // Row 1, not 0: the old official build e stands below the unofficial f.
    const QTableWidgetItem* pOld = table("tableWidget_leagueBottom")->item(1, 3);
    const QTableWidgetItem* pUnofficial = table("tableWidget_leagueBottom")->item(0, 3);
    QCOMPARE(pLatest->toolTip(), QStringLiteral("Latest Revision: 9"));
    QCOMPARE(pOld->toolTip(), QStringLiteral("Old Revision: 5"));
    QCOMPARE(pUnofficial->toolTip(), QStringLiteral("Unoffical Revision: 4"));
    QVERIFY(pUnofficial->font().bold() && !pOld->font().bold());
    QCOMPARE(pUnofficial->foreground().color(), QColor(Qt::darkRed));
}

void TestLeague::leagueWidgetsAtFirstData_data()
{
    QTest::addColumn<ActivityRecords>("records");
    // Even an empty answer has to create the tables, just without rows.
    QTest::newRow("no record") << ActivityRecords();
    QTest::newRow("records") << ActivityRecords{record("a", 9, 1, 2), record("e", 5, 1, 2, false, true)};
}

// The league's tables are there from the reader's first answer on, named and placed as the form places them
// and reached by Tab between the league area and the SDK area.
void TestLeague::leagueWidgetsAtFirstData()
{
    QFETCH(ActivityRecords, records);
    auto* pLeague = m_pPane->findChild<QScrollArea*>("scrollArea_league");
    // isHidden looks at the area's own state, so it holds whether or not the window is shown.
    QVERIFY(pLeague && pLeague->isHidden());
    m_pPane->onUserDataAvailable(records);
    QWidget* pContents = pLeague->widget();
    QVERIFY(pContents);
    for (const char* pName : {"label_leagueTop", "label_leagueBottom"}) {
        auto* pLabel = m_pPane->findChild<QLabel*>(QLatin1String(pName));
        QVERIFY2(pLabel && pLabel->parentWidget() == pContents, pName);
        QCOMPARE(pLabel->font().pointSize(), 14);
    }
    for (const char* pName : {"tableWidget_leagueTop", "tableWidget_leagueBottom"}) {
        QTableWidget* pTable = table(pName);
        QVERIFY2(pTable && pTable->parentWidget() == pContents, pName);
        QCOMPARE(pTable->columnCount(), 6);
        QCOMPARE(pTable->contextMenuPolicy(), Qt::CustomContextMenu);
    }
    QStringList cTabStops;
    const QStringList cExpected{"pushButton_whatsNew", "scrollArea_league", "tableWidget_leagueTop",
                                "tableWidget_leagueBottom", "scrollArea_devKits", "treeWidget_devKits"};
    QWidget* pWidget = m_pPane->findChild<QWidget*>("pushButton_whatsNew");
    // The focus chain is a ring, so the steps are limited in case a name never turns up. Widgets
    // that Tab passes by or that have no name are skipped, and the walk ends once six names are
    // collected, beginning with the button itself.
    for (int nStep = 0; nStep < 500 && cTabStops.size() < cExpected.size(); ++nStep, pWidget = pWidget->nextInFocusChain()) {
        if ((pWidget->focusPolicy() & Qt::TabFocus) && !pWidget->objectName().isEmpty())
            cTabStops << pWidget->objectName();
    }
    QCOMPARE(cTabStops, cExpected);
    // A second answer must fill the same two tables and not add another pair.
    m_pPane->onUserDataAvailable(records);
    QCOMPARE(m_pPane->findChildren<QTableWidget*>().size(), 2);
}

void TestLeague::allLatestNoBottomTable()
{
    m_pPane->onUserDataAvailable({record("a", 9, 1, 2), record("b", 8, 1, 2)});
    QVERIFY(table("tableWidget_leagueTop")->isVisible());
    QVERIFY(!table("tableWidget_leagueBottom")->isVisible());
    QVERIFY(!m_pPane->findChild<QLabel*>("label_leagueBottom")->isVisible());
    QCOMPARE(table("tableWidget_leagueBottom")->rowCount(), 0);
    // An empty answer after a filled one hides the whole area again.
    m_pPane->onUserDataAvailable({});
    QVERIFY(!m_pPane->findChild<QScrollArea*>("scrollArea_league")->isVisible());
}

// The league menu's Copy puts every record on the clipboard, in rank order.
void TestLeague::copiedText()
{
    m_pPane->onUserDataAvailable({record("a", 9, 1, 2), record("f", 4, 3, 400, true, true)});
    QMenu* pMenu = nullptr;
    // The menu has no name to look for, so it is known by its first action.
    for (QMenu* pCandidate : m_pPane->findChildren<QMenu*>()) {
        if (!pCandidate->actions().isEmpty() && pCandidate->actions().first()->text() == QLatin1String("&Copy"))
            pMenu = pCandidate;
    }
    QVERIFY(pMenu);
    pMenu->actions().first()->trigger();
    // Rank, host, version, last use and first use, separated by tabs. f is second although it
    // stands in the bottom table, and here each date has its year, even yesterday's.
    QCOMPARE(QGuiApplication::clipboard()->text(),
             "1\ta\t2.4.1.4\t" + used(1, "dd MMM yy") + "\t" + used(2, "dd MMM yy") + "\n" + "2\tf\t2.3.0.115\t"
                 + used(3, "dd MMM yy") + "\t" + used(400, "dd MMM yy") + "\n");
}

// The notice names the link escaped; following it shows the installer in the file manager, the folder
// as the one argument of the program started (no shell).
void TestLeague::newVersionNotice()
{
    // A space, quoting characters of the shell and markup in one name: it would come out changed
    // if it passed through a shell or into the label unescaped.
    const QString cFolder = m_pShare->filePath("new $(x); <b>");
    QVERIFY(QDir().mkpath(cFolder));
    QVERIFY(writeFile(cFolder + "/setup.msi", "MZ"));
    // The line ends in a carriage return and a line feed, and neither may end up in the path, as
    // the link is compared with the exact file name.
    QVERIFY(writeFile(m_pShare->filePath("latest.txt"), "3477074," + QFile::encodeName(cFolder) + "/setup.msi\r\n"));
    const QString cBin = m_pShare->filePath("bin");
    const QString cLog = m_pShare->filePath("xdg-open.log");
    QVERIFY(QDir().mkpath(cBin));
    // Stands in for the desktop's opener and logs each argument on a line of its own. A path split
    // at its space would leave two lines, so the log proves there was a single argument.
    QVERIFY(writeFile(cBin + "/xdg-open",
                      "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + QFile::encodeName(cLog) + "\"\n"));
    QVERIFY(QFile::setPermissions(cBin + "/xdg-open", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    qputenv("ZELK_LATEST_VERSION_FILE", QFile::encodeName(m_pShare->filePath("latest.txt")));

    auto* pNotice = m_pPane->findChild<QLabel*>("label_versionAvailable");
    QVERIFY(!pNotice->isVisible());
    m_pPane->refresh();
    QTRY_VERIFY(pNotice->isVisible());
    QVERIFY(pNotice->text().contains("href=\"" + (cFolder + "/setup.msi").toHtmlEscaped() + "\""));
    QVERIFY(pNotice->text().contains(">New Version Available<"));

    const QByteArray cPath = qgetenv("PATH");
    // Put in front of the old path so that the script is found before any real opener, yet the
    // shell tools stay within reach. The old value is put back once the log has been written.
    qputenv("PATH", QFile::encodeName(cBin) + ':' + cPath);
    // The signal carries a different path from the one in the notice. What opens must still be the
    // installer's folder, so the text of the link has no say in it.
    emit pNotice->linkActivated(QStringLiteral("/etc"));
    // The script runs as a process of its own, so the log appears some time after the signal.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(cLog).size() > 0, TestSupport::scaledTime(5000));
    qputenv("PATH", cPath);
    QFile cIn(cLog);
    QVERIFY(cIn.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(cIn.readAll()), cFolder + "\n");
}

// The reader runs only on a machine whose identity holds the configured domain.
void TestLeague::readerOnlyInTheDomain()
{
    IdCheck cId;
    // One record as the reader gets it: the host is the second field, version and build are joined
    // by a dot, and the dates of last and first use follow.
    QVERIFY(writeFile(m_pShare->filePath("A_IDE_ACTIVITY_LATEST.CSV"),
                      "s,host,2.4.1.4.9," + QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ","
                          + QDateTime::currentDateTime().addDays(-3).toString(Qt::ISODate).toUtf8() + "\n"));
    qputenv("ZELK_ACTIVITY_FOLDER", QFile::encodeName(m_pShare->path()));
    auto* pLeague = m_pPane->findChild<QScrollArea*>("scrollArea_league");
    // Names ending in .invalid are reserved and belong to no network, so this can't match the
    // machine by chance.
    qputenv("ZELK_NETWORK_DOMAIN", "no-such-domain.invalid");
    m_pPane->refresh();
    // There is no signal for a reader that does not run, so the test allows a fixed time in which
    // the league could have appeared.
    QTest::qWait(300);
    QVERIFY(!pLeague->isVisible());
    // Takes the machine's own domain, the part of its identity before the colon: "corp" in
    // "corp:1a2b". The file has not changed since, so only the domain can make the league appear.
    qputenv("ZELK_NETWORK_DOMAIN", cId.identityText().section(QLatin1Char(':'), 0, 0).toUtf8());
    m_pPane->refresh();
    QTRY_VERIFY(pLeague->isVisible());
    QCOMPARE(column("tableWidget_leagueTop", 2), QStringList{"host"});
}

// A share that never answers holds up the pane's destruction by the reader's wait at most.
void TestLeague::destroyedWhileReaderBlocks()
{
    // A named pipe takes the place of the version file, so the reader hangs on it until the test
    // lets it go.
    BlockingFifo cFifo(m_pShare->filePath("latest.txt"), BlockingFifo::Side::ReadEnd);
    QVERIFY(cFifo.isValid());
    qputenv("ZELK_LATEST_VERSION_FILE", QFile::encodeName(m_pShare->filePath("latest.txt")));
    m_pPane->refresh();
    // Time for the reader to start and get stuck; if the window went earlier, there might be
    // nothing to wait for.
    QTest::qWait(100);
    QElapsedTimer cTimer;
    cTimer.start();
    m_pWindow.reset();
    // The upper bound leaves a margin for slow machines. The lower one below shows that the
    // destructor did wait, and so that the reader was in fact blocked.
    QVERIFY2(cTimer.elapsed() < ProjectsPane::readerWaitMs + TestSupport::scaledTime(1000),
             qPrintable(QString::number(cTimer.elapsed())));
    QVERIFY(cTimer.elapsed() >= ProjectsPane::readerWaitMs - 100);
    // The reader gets its line only after the pane is gone, and the pause lets it finish then: a
    // late answer must do no harm.
    cFifo.release("3477090,/\n");
    QTest::qWait(200);
    QVERIFY(!cFifo.watchdogFired());
}

// Writes the decorations file and starts an Awards object that reads it. The caller must hold on
// to the returned folder, because its destructor deletes the file. Null means that the file was
// not written or the decorations did not arrive in time.
std::unique_ptr<QTemporaryDir> TestLeague::startAwards(const QStringList& in_cNames)
{
    auto pFolder = std::make_unique<QTemporaryDir>();
    if (!writeFile(pFolder->filePath("1a2b.dat"), decorationFile(in_cNames)))
        return nullptr;
    qputenv("ZELK_DECORATIONS_FOLDER", QFile::encodeName(pFolder->path()));
    // The part after the colon is the name of the data file, 1a2b.dat. The object registers itself
    // as the instance, and cleanup() deletes it.
    auto* pAwards = new Awards("corp:1a2b");
    const int nCount = in_cNames.size();
    return QTest::qWaitFor([pAwards, nCount] { return pAwards->decorations().size() == nCount; }, TestSupport::scaledTime(2000))
               ? std::move(pFolder)
               : nullptr;
}

// The titles of the decoration columns at the end of the footer.
QStringList TestLeague::footerTitles() const
{
    QStringList cTitles;
    // The footer is the row layout that holds the banner. Its entries that are layouts themselves
    // are the decoration columns, each with its title as the first widget; plain widgets such as
    // the banner are passed over.
    for (QHBoxLayout* pLayout : m_pPane->findChildren<QHBoxLayout*>()) {
        if (pLayout->indexOf(m_pPane->findChild<QWidget*>("widget_banner")) < 0)
            continue;
        for (int i = 0; i < pLayout->count(); ++i) {
            if (QLayout* pColumn = pLayout->itemAt(i)->layout())
                cTitles.append(qobject_cast<QLabel*>(pColumn->itemAt(0)->widget())->text());
        }
    }
    return cTitles;
}

void TestLeague::decorations_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<bool>("banner");
    // Given out of order to show the sorting: the name starting with an angle bracket comes before
    // the letters. Three columns leave room for the banner, a fourth hides it.
    QTest::newRow("three, banner shown") << QStringList{"b", "a", "<i>c&d"}
                                         << QStringList{"<b>&lt;i&gt;c&amp;d</b>", "<b>a</b>", "<b>b</b>"} << true;
    QTest::newRow("four, banner hidden") << QStringList{"a", "b", "c", "d"}
                                         << QStringList{"<b>a</b>", "<b>b</b>", "<b>c</b>", "<b>d</b>"} << false;
}

// One column per decoration in name order, its name escaped; the glyph with the decoration's font and style.
void TestLeague::decorations()
{
    QFETCH(QStringList, names);
    QFETCH(QStringList, titles);
    QFETCH(bool, banner);
    const auto pFolder = startAwards(names);
    QVERIFY(pFolder);
    m_pPane->updateAwards();
    QCOMPARE(footerTitles(), titles);
    QCOMPARE(m_pPane->findChild<QWidget*>("widget_banner")->isVisible(), banner);
    QLabel* pGlyph = nullptr;
    // The file has the glyph in quotes, the label shows it without them. All lines share one
    // style, so it doesn't matter which column's glyph is found.
    for (QLabel* pLabel : m_pPane->findChildren<QLabel*>()) {
        if (pLabel->text() == QLatin1String("*"))
            pGlyph = pLabel;
    }
    QVERIFY(pGlyph);
    // The style from the file is followed by a line feed in the label's style sheet.
    QCOMPARE(pGlyph->styleSheet(), QStringLiteral("color: red;\n"));
    QCOMPARE(pGlyph->font().family(), QStringLiteral("Serif"));
}

void TestLeague::decorationsFollowTheFile()
{
    const auto pFolder = startAwards({"a", "b", "c", "d"});
    QVERIFY(pFolder);
    m_pPane->updateAwards();
    QCOMPARE(footerTitles().size(), 4);
    const int nLabels = m_pPane->findChildren<QLabel*>().size();
    // More than a second, so that the rewritten file also differs where file times are kept in
    // whole seconds.
    QTest::qWait(1100);
    QVERIFY(writeFile(pFolder->filePath("1a2b.dat"), decorationFile({"b"})));
    // Waits until the Awards object has taken in the new file by itself; updateAwards would
    // otherwise still show the four old names.
    QVERIFY(QTest::qWaitFor([] { return Awards::instance()->decorations().size() == 1; }, TestSupport::scaledTime(5000)));
    m_pPane->updateAwards();
    QCOMPARE(footerTitles(), QStringList{"<b>b</b>"});
    QVERIFY(m_pPane->findChild<QWidget*>("widget_banner")->isVisible());
    // Three of the four columns go, each with a title and a glyph, which makes six labels. They
    // must be deleted and not just hidden, or they would pile up with each update.
    QCOMPARE(m_pPane->findChildren<QLabel*>().size(), nLabels - 6);
}

HOST_GUI_TEST_MAIN(TestLeague)
#include "tst_league.moc"
