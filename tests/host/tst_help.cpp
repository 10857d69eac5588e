/*
 * Registers the IDE's own help file, then looks up keywords and page data through HelpManager and
 * follows pages in the HelpViewer of a real main window. The window is made once in initTestCase()
 * and shared by the tests, so a viewer opened by one test is still there for the next. The lookup
 * tests compare returned links and bytes, while the viewer tests read the text shown after each
 * step.
 */
#include "HostTestMain.h"

#include "coreplugin/ActionContainer.h"
#include "coreplugin/ActionManager.h"
#include "coreplugin/Command.h"
#include "coreplugin/CoreConstants.h"
#include "coreplugin/HelpManager.h"
#include "coreplugin/HelpViewer.h"
#include "coreplugin/ICore.h"
#include "coreplugin/internal/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTextBrowser>

#include <memory>

using Core::HelpManager;

// Keywords and pages of registered help files (the IDE's own), and the viewer that shows them.
class TestHelp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void linksForKeyword_data();
    void linksForKeyword();
    void pageData_data();
    void pageData();
    void viewerShowsPages();
    void contentsFromTheHelpMenu();

private:
    // Lives from initTestCase() to cleanupTestCase(); the viewer is looked up among its children.
    std::unique_ptr<Core::Internal::MainWindow> m_pHost;
};

void TestHelp::initTestCase()
{
    m_pHost = std::make_unique<Core::Internal::MainWindow>();
    HelpManager::registerDocumentation({QStringLiteral(IDE_HELP_FILE)});
}

void TestHelp::cleanupTestCase()
{
    m_pHost.reset();
}

void TestHelp::linksForKeyword_data()
{
    QTest::addColumn<QString>("keyword");
    QTest::addColumn<QStringList>("links");

    QTest::newRow("page") << "Device SDKs" << QStringList{"qthelp://org.zelk.ide/doc/devicesdks.html"};
    // A keyword may point into a page; the link then keeps its anchor, here #location.
    QTest::newRow("anchor") << "SDK location" << QStringList{"qthelp://org.zelk.ide/doc/devicesdks.html#location"};
    QTest::newRow("exact match only") << "lumaro6" << QStringList();
    QTest::newRow("unknown") << "nothing here" << QStringList();
    // The quote has to be taken as part of the keyword. Were it to end a string in a database
    // query, the rest would be a condition that is always true, and links would come back.
    QTest::newRow("quote in the keyword") << "x' OR '1'='1" << QStringList();
}

void TestHelp::linksForKeyword()
{
    QFETCH(QString, keyword);
    QFETCH(QStringList, links);
    QStringList cGot;
    for (const QUrl& cUrl : HelpManager::linksForKeyword(keyword))
        cGot << cUrl.toString();
    // Compares the whole list, so an extra link or another order fails too.
    QCOMPARE(cGot, links);
}

void TestHelp::pageData_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("contains"); // empty: no page

    // An address consists of the scheme, the namespace as host, a folder and the file. The rows
    // below this one get one of these wrong at a time and expect no data.
    QTest::newRow("page") << "qthelp://org.zelk.ide/doc/demokit.html" << "<title>";
    QTest::newRow("other namespace") << "qthelp://org.other/doc/demokit.html" << "";
    QTest::newRow("missing page") << "qthelp://org.zelk.ide/doc/none.html" << "";
    QTest::newRow("no folder") << "qthelp://org.zelk.ide/demokit.html" << "";
    QTest::newRow("other scheme") << "file:///doc/demokit.html" << "";
}

void TestHelp::pageData()
{
    QFETCH(QString, url);
    QFETCH(QString, contains);
    const QByteArray cData = HelpManager::fileData(QUrl(url));
    // Needs its own branch because any data contains the empty string, so the check below would
    // pass for a page that should not exist.
    if (contains.isEmpty())
        QVERIFY(cData.isEmpty());
    else
        QVERIFY(cData.contains(contains.toUtf8()));
}

void TestHelp::viewerShowsPages()
{
    // value(0) gives an empty address when the keyword is not found, so a failed lookup shows up
    // in the checks below instead of stopping the program.
    HelpManager::showHelpUrl(HelpManager::linksForKeyword(QStringLiteral("Device SDKs")).value(0));
    auto* pViewer = m_pHost->findChild<Core::HelpViewer*>();
    QVERIFY(pViewer);
    QTRY_VERIFY(pViewer->isVisible());
    QVERIFY(pViewer->toPlainText().contains(QStringLiteral("SDK location")));
    // A relative link resolves within the help file.
    pViewer->setSource(pViewer->source().resolved(QUrl(QStringLiteral("demokit.html"))));
    QCOMPARE(pViewer->source().toString(), QStringLiteral("qthelp://org.zelk.ide/doc/demokit.html"));
    QVERIFY(pViewer->toPlainText().contains(QStringLiteral("demo kit"), Qt::CaseInsensitive));
    // Asking for a page while a viewer is open has to reuse it, so there is still exactly one
    // afterwards.
    HelpManager::showHelpUrl(QUrl(QStringLiteral("qthelp://org.zelk.ide/doc/demokit.html")));
    QCOMPARE(m_pHost->findChildren<Core::HelpViewer*>().size(), 1);
}

// Help > Contents lists the registered help files' tables of contents; an entry leads to its page.
void TestHelp::contentsFromTheHelpMenu()
{
    Core::Command* pCommand = Core::ActionManager::command("Help.Contents");
    QVERIFY(pCommand);
    // Triggering the action works without its menu, so its place in the Help menu is checked
    // separately.
    QVERIFY(Core::ActionManager::actionContainer(Core::Constants::M_HELP)->menu()->actions().contains(pCommand->action()));
    pCommand->action()->trigger();
    auto* pViewer = m_pHost->findChild<Core::HelpViewer*>();
    QVERIFY(pViewer);
    QTRY_VERIFY(pViewer->isVisible());
    // Link targets are not part of the plain text, so they are looked for in the HTML.
    const QString cPage = pViewer->toHtml();
    for (const char* pLink : {"qthelp://org.zelk.ide/doc/index.html", "qthelp://org.zelk.ide/doc/devicesdks.html",
                              "qthelp://org.zelk.ide/doc/demokit.html"})
        QVERIFY2(cPage.contains(QLatin1String(pLink)), pLink);
    QVERIFY(pViewer->toPlainText().contains(QStringLiteral("The enumerator programs")));
    // Stands for following a link: the page shown before goes into the history, which enables
    // Back.
    pViewer->setSource(QUrl(QStringLiteral("qthelp://org.zelk.ide/doc/devicesdks.html")));
    QVERIFY(pViewer->toPlainText().contains(QStringLiteral("SDK location")));
    // A page followed leads back to the contents: by Alt+Left, and by the window's Back.
    QVERIFY(pViewer->backAction()->isEnabled());
    // The key is sent to the viewer itself, so this covers the viewer's own handling; the action
    // is triggered directly further down.
    QTest::keyClick(pViewer, Qt::Key_Left, Qt::AltModifier);
    QTRY_VERIFY(pViewer->toPlainText().contains(QStringLiteral("The enumerator programs")));
    pViewer->setSource(QUrl(QStringLiteral("qthelp://org.zelk.ide/doc/demokit.html")));
    QVERIFY(pViewer->backAction()->isEnabled());
    pViewer->backAction()->trigger();
    QVERIFY(pViewer->toPlainText().contains(QStringLiteral("The enumerator programs")));
}

HOST_GUI_TEST_MAIN(TestHelp)
#include "tst_help.moc"
