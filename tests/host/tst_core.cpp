/*
 * Exercises the core services of the IDE in one process: ids, contexts, settings files, help
 * registration, and the main window with its status bar and close listeners. Qt Test runs the
 * slots in the order they are declared, and they share process state such as the ICore settings.
 * So the help test needs an empty registration list at its start, and the status bar test needs a
 * moment without a main window. Tests that need a window build it on the stack, so it is gone when
 * its block ends.
 */
#include "HostTestMain.h"
#include "TestSupport.h"

#include "coreplugin/Context.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/Id.h"
#include "coreplugin/StatusBarManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QLabel>
#include <QScreen>
#include <QStatusBar>

#include <thread>
#include <vector>

using namespace Core;

class TestCore : public QObject
{
    Q_OBJECT

private slots:
    void ids();
    void idsMadeOnSeveralThreadsAndOrderedByName();
    void contexts();
    void settingsInConfigurationFolder();
    void helpRegistrationPersists();
    void mainWindowAndStatusBar();
    void mainWindowWithinScreen();
    void maximizedKeptAcrossARestart_data();
    void maximizedKeptAcrossARestart();
    void preCloseListeners_data();
    void preCloseListeners();
};

void TestCore::ids()
{
    QVERIFY(!Id().isValid());
    const Id cMenu("QtCreator.Menu.Tools");
    QVERIFY(cMenu.isValid());
    QCOMPARE(cMenu.name(), QByteArray("QtCreator.Menu.Tools"));
    QCOMPARE(cMenu.toString(), QStringLiteral("QtCreator.Menu.Tools"));
    // The suffix is appended as it is, with no separator added: "QtCreator.Separator." and 12 give
    // "QtCreator.Separator.12". That is why the prefix ends in a dot.
    QCOMPARE(Id("QtCreator.Separator.").withSuffix(12), Id("QtCreator.Separator.12"));
    QCOMPARE(Id("Debugger.").withSuffix(QStringLiteral("Memory View")).name(), QByteArray("Debugger.Memory View"));
    // A letter outside ASCII has to survive the way from QString to Id and back, so both
    // directions must use the same encoding.
    QCOMPARE(Id::fromString(QStringLiteral("Zelk.Gerät")).toString(), QStringLiteral("Zelk.Gerät"));
    QVERIFY(Id("a") != Id("b"));
    QVERIFY(Id("a") < Id("b"));
    // One key is made from a literal and the other with fromString. The lookup succeeds only if
    // both ways of making an Id give equal values and equal hashes.
    QHash<Id, int> cTable{{Id("a"), 1}, {Id::fromString(QStringLiteral("b")), 2}};
    QCOMPARE(cTable.value(Id("b")), 2);
    QCOMPARE(QVariant::fromValue(cMenu).value<Id>(), cMenu);
}

// Ids of one name made at once on several threads are the same Id; ordered Ids follow their names.
void TestCore::idsMadeOnSeveralThreadsAndOrderedByName()
{
    constexpr int nNames = 300;
    // The outer vector has its full size before the first thread starts and is not resized, so the
    // references the threads hold stay valid. Each thread appends to its own inner vector, so the
    // test itself needs no lock.
    std::vector<std::vector<Id>> cMade(4);
    std::vector<std::thread> cThreads;
    for (auto& cIds : cMade)
        cThreads.emplace_back([&cIds] {
            for (int i = 0; i < nNames; ++i)
                cIds.push_back(Id("Zelk.Threaded.").withSuffix(i));
        });
    // Joining comes before reading: afterwards the vectors are complete and visible to this
    // thread. Destroying a thread that is still joinable would end the program.
    for (std::thread& cThread : cThreads)
        cThread.join();
    for (int i = 0; i < nNames; ++i) {
        // Built here from the whole name instead of a prefix and a suffix. For i = 12 both ways
        // spell "Zelk.Threaded.12", so the ids must be equal.
        const Id cHere = Id::fromString(QStringLiteral("Zelk.Threaded.%1").arg(i));
        for (const auto& cIds : cMade) {
            QCOMPARE(cIds[i], cHere);
            QCOMPARE(qHash(cIds[i], 7), qHash(cHere, 7));
        }
    }
    QCOMPARE(Id(""), Id());
    // Inserted out of order, so the map has to sort by operator<. Names compare as text, not as
    // numbers: "a.10" comes before "a.9" because '1' is less than '9'. "b" comes before "b.2"
    // because it is a prefix of it, and the invalid Id leads.
    QMap<Id, int> cOrdered{{Id("b.2"), 0}, {Id(), 0}, {Id("b"), 0}, {Id("a.10"), 0}, {Id("a.9"), 0}};
    QCOMPARE(cOrdered.keys(), QList<Id>({Id(), Id("a.10"), Id("a.9"), Id("b"), Id("b.2")}));
}

void TestCore::contexts()
{
    Context cContext(Id("Global Context"), Id("Debugger"));
    // A second "Debugger" and an invalid Id leave the context as it was, so two ids remain.
    cContext.add(Id("Debugger"));
    cContext.add(Id());
    QCOMPARE(std::distance(cContext.begin(), cContext.end()), 2);
    QVERIFY(cContext.contains(Id("Debugger")));
    QVERIFY(!cContext.contains(Id("Edit")));
    QVERIFY(cContext.intersects(Context(Id("Debugger"))));
    QVERIFY(!cContext.intersects(Context(Id("Edit"))));
    // Intersecting means sharing at least one id, so two empty contexts do not intersect although
    // they are equal.
    QVERIFY(!Context().intersects(Context()));
}

void TestCore::settingsInConfigurationFolder()
{
    const QString cFolder = qEnvironmentVariable("ZELK_IDE_CONFIG_DIR");
    QCOMPARE(ICore::settings()->fileName(), cFolder + QStringLiteral("/ide.ini"));
    QCOMPARE(ICore::settings(QSettings::SystemScope)->fileName(), cFolder + QStringLiteral("/ide-shared.ini"));
    // Compares pointers: the call without an argument hands out the same settings object as the
    // user scope.
    QCOMPARE(ICore::settings(), ICore::settings(QSettings::UserScope));
}

// Registered files are kept as absolute paths, once each, and are on disk at once.
void TestCore::helpRegistrationPersists()
{
    QVERIFY(HelpManager::registeredDocumentation().isEmpty());
    // The ".." is there on purpose: the expected entry has the cleaned path, "/docs/kit.qch".
    const QString cAbsolute = QDir::tempPath() + QStringLiteral("/docs/../docs/kit.qch");
    HelpManager::registerDocumentation({QStringLiteral("ide.qch"), cAbsolute});
    // Resolved against the current folder, "./ide.qch" and "ide.qch" are one file, so this call
    // must not add a third entry.
    HelpManager::registerDocumentation({QStringLiteral("./ide.qch")});
    const QStringList cExpected{QDir::current().filePath(QStringLiteral("ide.qch")),
                                QDir::tempPath() + QStringLiteral("/docs/kit.qch")};
    QCOMPARE(HelpManager::registeredDocumentation(), cExpected);
    const QSettings cOnDisk(ICore::settings()->fileName(), QSettings::IniFormat);
    QCOMPARE(cOnDisk.value(QStringLiteral("Help/RegisteredDocumentation")).toStringList(), cExpected);
}

void TestCore::mainWindowAndStatusBar()
{
    QVERIFY(!ICore::mainWindow());
    // With no main window the label gets no parent, so it still belongs to the test, which deletes
    // it.
    auto* pLost = new QLabel(QStringLiteral("no window"));
    StatusBarManager::addStatusBarWidget(pLost, StatusBarManager::First);
    QVERIFY(!pLost->parent());
    delete pLost;
    {
        Internal::MainWindow cWindow;
        QCOMPARE(ICore::mainWindow(), &cWindow);
        // Added in the order third, first, corner, so that the positions checked below come from
        // the requested places and not from the order of the calls. The status bar becomes the
        // labels' ancestor and deletes them with the window.
        auto* pThird = new QLabel(QStringLiteral("third"));
        auto* pFirst = new QLabel(QStringLiteral("first"));
        auto* pCorner = new QLabel(QStringLiteral("corner"));
        StatusBarManager::addStatusBarWidget(pThird, StatusBarManager::Third);
        StatusBarManager::addStatusBarWidget(pFirst, StatusBarManager::First);
        StatusBarManager::addStatusBarWidget(pCorner, StatusBarManager::RightCorner);
        cWindow.show();
        // Widget positions mean something only once the window has been laid out and shown.
        QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
        QVERIFY(cWindow.statusBar()->isAncestorOf(pThird));
        QVERIFY(cWindow.statusBar()->isAncestorOf(pCorner));
        QVERIFY(pFirst->mapTo(&cWindow, QPoint()).x() < pThird->mapTo(&cWindow, QPoint()).x());
        QVERIFY(pThird->mapTo(&cWindow, QPoint()).x() < pCorner->mapTo(&cWindow, QPoint()).x());
    }
    QVERIFY(!ICore::mainWindow());
}

// The window opens no larger than the screen it is shown on.
void TestCore::mainWindowWithinScreen()
{
    Internal::MainWindow cWindow;
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    const QRect cScreen = cWindow.screen()->availableGeometry();
    QVERIFY2(cWindow.width() <= cScreen.width() && cWindow.height() <= cScreen.height(),
             qPrintable(QStringLiteral("%1x%2 on %3x%4").arg(cWindow.width()).arg(cWindow.height())
                            .arg(cScreen.width()).arg(cScreen.height())));
    // The window manager's frame too: the status bar at the bottom stays on the screen.
    QTRY_VERIFY2_WITH_TIMEOUT(cScreen.contains(cWindow.frameGeometry()),
                              qPrintable(QStringLiteral("frame %1,%2 %3x%4")
                                             .arg(cWindow.frameGeometry().x()).arg(cWindow.frameGeometry().y())
                                             .arg(cWindow.frameGeometry().width())
                                             .arg(cWindow.frameGeometry().height())),
                              TestSupport::scaledTime(5000));
}

void TestCore::maximizedKeptAcrossARestart_data()
{
    QTest::addColumn<bool>("maximized");
    // The maximized row runs first, so the normal row also shows that a stored maximized state is
    // overwritten.
    QTest::newRow("maximized") << true;
    QTest::newRow("normal") << false;
}

// The window opens in the state it was closed in.
void TestCore::maximizedKeptAcrossARestart()
{
    QFETCH(bool, maximized);
    {
        Internal::MainWindow cWindow;
        cWindow.show();
        QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
        if (maximized)
            cWindow.showMaximized();
        else
            cWindow.showNormal();
        // The window system may apply a state change later than the call, so the state is polled
        // before the window is closed.
        QTRY_COMPARE_WITH_TIMEOUT(cWindow.isMaximized(), maximized, TestSupport::scaledTime(5000));
        QVERIFY(cWindow.close());
    }
    // Stands in for the next start. It calls plain show(), so a maximized state can only come from
    // what the first window left behind.
    Internal::MainWindow cWindow;
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    QCOMPARE(cWindow.isMaximized(), maximized);
}

void TestCore::preCloseListeners_data()
{
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("closed");

    QTest::newRow("both agree") << QList<bool>{true, true} << 2 << true;
    // Asking stops at the first refusal, so the second listener is not reached and the count stays
    // at 1.
    QTest::newRow("the first refuses") << QList<bool>{false, true} << 1 << false;
    QTest::newRow("the last refuses") << QList<bool>{true, false} << 2 << false;
}

// Closing the main window asks the listeners in order; a refusal keeps the window open.
void TestCore::preCloseListeners()
{
    QFETCH(QList<bool>, answers);
    QFETCH(int, asked);
    QFETCH(bool, closed);
    // Listeners stay for the process: earlier rows' ones answer from a table that a row replaces.
    static QList<bool> s_cAnswers;
    static int s_nAsked = 0;
    static int s_nBase = 0;
    // Registers the two listeners on the first row only. Without this guard the second row would
    // run with four listeners and the third with six.
    if (s_nBase == 0) {
        for (int i = 0; i < 2; ++i) {
            ICore::addPreCloseListener([i] {
                ++s_nAsked;
                // Runs when a window closes. An index beyond the row's list counts as agreement.
                return s_cAnswers.value(i, true);
            });
        }
        s_nBase = 1;
    }
    s_cAnswers = answers;
    s_nAsked = 0;
    Internal::MainWindow cWindow;
    cWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cWindow));
    QCOMPARE(cWindow.close(), closed);
    QCOMPARE(s_nAsked, asked);
    QCOMPARE(cWindow.isVisible(), !closed);
}

HOST_GUI_TEST_MAIN(TestCore)
#include "tst_core.moc"
