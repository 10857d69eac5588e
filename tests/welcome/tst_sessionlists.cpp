/*
 * Exercises the home page's session list and recent-projects list together with the real session
 * manager. init() builds a fresh set of sessions, projects and settings and loads "alpha" before
 * the pane is created; cleanup() takes the objects down so that users go before what they use. The
 * tests find the two list labels by object name, compare their HTML, and raise the labels' signals
 * directly instead of moving a mouse. Answers to dialogs are queued in a DialogAnswerer before the
 * action that brings the dialogs up, and its wait() is checked before the resulting sessions and
 * projects are.
 */
#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "TestProjectType.h"

#include "coreplugin/DocumentManager.h"
#include "coreplugin/ICore.h"
#include "coreplugin/IDocument.h"
#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "projectexplorer/ProjectExplorerPlugin.h"
#include "projectexplorer/SessionManager.h"
#include "utils/FileUtils.h"
#include "vrn/welcome/Label.h"
#include "vrn/welcome/ProjectsPane.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Morvanth::Vrn::Welcome;
using ProjectExplorer::ProjectExplorerPlugin;
using ProjectExplorer::SessionManager;

namespace {

// Holds characters that need escaping differently in the two places a name appears: a%22%3C%26b
// inside a link, a&quot;&lt;&amp;b in the visible text.
const QString g_cOdd = QStringLiteral("a\"<&b");
// The word "none" in this style matters to hover(): it is the text that turns into "underline"
// there. The spacing inside the attribute must match the page to the character.
const QString g_cLink = QStringLiteral("<span style=\" text-decoration: none;color:#1a5fb4;\">");
// Opens the block only; each expected page has to add the closing div itself.
const QString g_cBlock = QStringLiteral("<div style=\"background-color:#f2f4f7;\">");

QString image(const char* in_pName)
{
    return QStringLiteral("<img src=\":/morvanth/vrn/welcome/res/%1.png\"/>").arg(QLatin1String(in_pName));
}

// Answers a session dialog with the name, by OK or by Switch To.
std::function<void(QWidget*)> sessionName(const QString& in_cName, bool in_bSwitch)
{
    // Captured by value, because the function runs when the dialog appears, after the arguments of
    // sessionName() are gone.
    return [in_cName, in_bSwitch](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"))->setText(in_cName);
        // Switch To goes through the button's own click handling, since the choice of button is
        // what is tested; OK is taken by ending the dialog with accept().
        if (in_bSwitch)
            in_pDialog->findChild<QPushButton*>(QStringLiteral("pushButton_switch"))->click();
        else
            static_cast<QDialog*>(in_pDialog)->accept();
    };
}

// A file with unsaved edits, as an editor's document; a save writes its text.
class EditedDocument : public Core::IDocument
{
public:
    // The path given here is the one save() writes to later.
    explicit EditedDocument(const QString& in_cFile) { setFilePath(Utils::FileName::fromString(in_cFile)); }
    bool isModified() const override { return m_bModified; }
    // The arguments are ignored, so whatever file name is passed, the text goes to filePath().
    // Opening for writing also empties the file, which is why a test can tell from the disk
    // content whether a save was attempted.
    bool save(QString*, const QString&, bool) override
    {
        QFile cFile(filePath().toString());
        // Short-circuits: nothing is written if the file does not open. The document counts as
        // saved only when all 6 bytes of "edited" were taken; otherwise it stays modified and the
        // result is false.
        m_bModified = !cFile.open(QIODevice::WriteOnly) || cFile.write("edited") != 6;
        return !m_bModified;
    }

private:
    // True from the start, so the document has unsaved edits without any typing; only a complete
    // save() clears it.
    bool m_bModified = true;
};

} // namespace

// Qt Test runs the private slots as tests, with init() and cleanup() around each one and around
// each row of a function that has a _data partner. A change made by one row is therefore not seen
// by the next.
class TestSessionLists : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void sessionPage();
    void recentPage_data();
    void recentPage();
    void sessionLinks_data();
    void sessionLinks();
    void recentLink();
    void lastProject_data();
    void lastProject();
    void cancelledSwitch_data();
    void cancelledSwitch();
    void listsFollowOpenedProjects();
    void hover();

private:
    QLabel* list(const char* in_pName) const;
    void setRecent(const QStringList& in_cFiles, const QStringList& in_cNames);
    QString projectFile(const QString& in_cName);

    // Not reset in cleanup(): the folder stays until the next init() replaces it, which deletes
    // the old one with its files.
    std::unique_ptr<QTemporaryDir> m_pFolder;
    std::unique_ptr<TestProjects::TestProjectType> m_pType;
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
    std::unique_ptr<QWidget> m_pWindow;
    // Owned by m_pWindow as its parent, so it must not be used once cleanup() has reset the
    // window.
    ProjectsPane* m_pPane = nullptr;
    // Gives the id "Edit" a mode; sessionLinks() expects it to become current when the link of the
    // current session is activated.
    std::unique_ptr<Core::IMode> m_pEditMode;
};

// Sessions: default; "alpha" current with two projects; "beta" the previous one; one with an odd name.
void TestSessionLists::init()
{
    // Files left by an earlier test go before the fixture is built, so that the sessions found do
    // not depend on which tests ran before.
    const QDir cConfig(Core::ICore::userResourcePath());
    for (const QString& cFile : cConfig.entryList({"*.json", "*.qws"}, QDir::Files))
        QVERIFY(QFile::remove(cConfig.filePath(cFile)));
    // Removing the group takes the keys below it as well, among them StartupSession and the
    // RecentProjects lists that other tests write.
    Core::ICore::settings()->remove(QStringLiteral("ProjectExplorer"));
    m_pFolder = std::make_unique<QTemporaryDir>();
    // The project type is created before the explorer fixture and released after it in cleanup().
    m_pType = std::make_unique<TestProjects::TestProjectType>();
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
    m_pEditMode = std::make_unique<Core::IMode>();
    m_pEditMode->setId(Core::Id("Edit"));
    // "default" is not created here, yet the expected lists contain it: the session manager
    // supplies it.
    for (const QString& cName : {QStringLiteral("alpha"), QStringLiteral("beta"), g_cOdd})
        QVERIFY(SessionManager::createSession(cName));
    // Alpha has to be active before the projects are opened, because they are added to the session
    // that is current at that time.
    QVERIFY(SessionManager::loadSession(QStringLiteral("alpha")));
    QVERIFY(ProjectExplorerPlugin::openProjects({projectFile("one.tproj"), projectFile("two.tproj")}));
    // Beta has never been loaded in this test; this key alone makes it the previous session, and
    // the one Last Project turns to.
    Core::ICore::settings()->setValue(QStringLiteral("ProjectExplorer/StartupSession"), QStringLiteral("beta"));
    // The pane comes last, when the sessions, projects and settings it displays are already in
    // place.
    m_pWindow = std::make_unique<QWidget>();
    m_pPane = new ProjectsPane(m_pWindow.get());
}

// The order matters. The window goes first, so that the pane no longer follows the closing of
// projects; the projects close while the fixture and their type still exist. Qt Test calls this
// after a failed test too.
void TestSessionLists::cleanup()
{
    m_pWindow.reset();
    SessionManager::closeAllProjects();
    m_pEditMode.reset();
    m_pExplorer.reset();
    m_pType.reset();
}

// Creates the project in the test's own folder and gives back its path. Calling it is enough to
// make the file exist; opening it is up to the caller.
QString TestSessionLists::projectFile(const QString& in_cName)
{
    return TestProjects::writeTestProject(m_pFolder->filePath(in_cName), {"main.c"});
}

// Null if the pane has no label of that object name.
QLabel* TestSessionLists::list(const char* in_pName) const
{
    return m_pPane->findChild<QLabel*>(QLatin1String(in_pName));
}

// The two lists are parallel: the name at an index belongs to the file at the same index. Since
// the settings are written directly, the signal is raised by hand, and callers rely on the page
// being rebuilt by the time this returns.
void TestSessionLists::setRecent(const QStringList& in_cFiles, const QStringList& in_cNames)
{
    Core::ICore::settings()->setValue(QStringLiteral("ProjectExplorer/RecentProjects/FileNames"), in_cFiles);
    Core::ICore::settings()->setValue(QStringLiteral("ProjectExplorer/RecentProjects/DisplayNames"), in_cNames);
    emit ProjectExplorerPlugin::instance()->recentProjectsChanged();
}

// Compares the whole page, so spacing and order count. "default" comes first and offers Clone
// only; the others follow sorted, with a"<&b before alpha because a quotation mark sorts before a
// letter. The current session's Delete is plain grey text without a link.
void TestSessionLists::sessionPage()
{
    QLabel* pList = list("label_sessions_list");
    QVERIFY(qobject_cast<Label*>(pList));
    // The trailing spaces separate the actions and are part of the comparison: five after Clone,
    // four after Rename, none after Delete.
    const QString cClone = QStringLiteral("<a href=\"clone://%1\">") + g_cLink + image("clone") + " Clone </span></a>     ";
    const QString cRename = QStringLiteral("<a href=\"rename://%1\">") + g_cLink + image("rename") + " Rename </span></a>    ";
    const QString cDelete = QStringLiteral("<a href=\"delete://%1\">") + g_cLink + image("delete") + " Delete </span></a>";
    // Filled with both values in one arg() call, so percent signs within the encoded name are not
    // searched for place markers.
    const QString cHead = QStringLiteral("<a href=\"session://%1\">") + g_cLink + image("session") + " %2 </span></a>";
    const QString cExpected =
        "<html><head/><body>"
        + cHead.arg("default", "default") + g_cBlock + "<br/>" + cClone.arg("default") + "</div><p></p>"
        + cHead.arg("a%22%3C%26b", "a&quot;&lt;&amp;b") + g_cBlock + "<br/>" + cClone.arg("a%22%3C%26b")
        + cRename.arg("a%22%3C%26b") + cDelete.arg("a%22%3C%26b") + "</div><br/>"
        + cHead.arg("alpha", "alpha (current)") + g_cBlock + "<small>one.tproj</small><br/><small>two.tproj</small><br/>"
        + cClone.arg("alpha") + cRename.arg("alpha")
        + "<span style=\" text-decoration: none;color:#808080;\">" + image("delete") + " Delete </span>" + "</div><br/>"
        + cHead.arg("beta", "beta (previous)") + g_cBlock + "<br/>" + cClone.arg("beta") + cRename.arg("beta")
        + cDelete.arg("beta") + "</div><br/>"
        + "</body></html>";
    // Notifies the pane as a session load would, so the text compared is that of a page brought up
    // to date, not just the one made at construction.
    m_pPane->onSessionLoaded(QStringLiteral("alpha"));
    QCOMPARE(pList->text(), cExpected);
}

void TestSessionLists::recentPage_data()
{
    // The files and names are what goes into the settings; page is the complete HTML expected from
    // them.
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("page");

    const QString cHome = QDir::homePath();
    // Place 1 is the percent-encoded path, 2 the escaped name, 3 the path as shown. They must be
    // filled in a single arg() call: with chained calls, the "%2" in an encoded "%2Ft" would be
    // taken for the second place.
    const QString cEntry = QStringLiteral("<a href=\"%1\">") + g_cLink + image("project")
                           + " %2 </span></a><br/> <small>%3</small><br/>";
    // Files ending in .x2p are left out, even where the name has no ending, while the .tproj file
    // further down is listed.
    QTest::newRow("project files only") << QStringList{"/p/a.x2p", cHome + "/b.x2p"} << QStringList{"a.x2p", "b"}
                                        << "<html><head/><body></body></html>";
    QTest::newRow("empty") << QStringList() << QStringList() << "<html><head/><body></body></html>";
    // A name loses its .x2w ending, so "demo.x2w" shows as "demo", while "p" stays as it is. None
    // of these files exist, hence "(gone)" on all three.
    QTest::newRow("workspaces shortened, home as ~, odd names escaped, gone ones marked")
        << QStringList{cHome + "/w/demo.x2w", "/t/x<&\".x2w", "/o/p.tproj"}
        << QStringList{"demo.x2w", "<b>x</b>.x2w", "p"}
        << "<html><head/><body>"
               + cEntry.arg(QString::fromLatin1(QUrl::toPercentEncoding(cHome + "/w/demo.x2w")), "demo (gone)",
                            "~/w/demo.x2w")
               + cEntry.arg("%2Ft%2Fx%3C%26%22.x2w", "&lt;b&gt;x&lt;/b&gt; (gone)", "/t/x&lt;&amp;&quot;.x2w")
               + cEntry.arg("%2Fo%2Fp.tproj", "p (gone)", "/o/p.tproj") + "</body></html>";
    // $F: the test's folder, where the files not named "gone" exist.
    QTest::newRow("a gone workspace first: marked, the one there not")
        << QStringList{"$F/gone/demo.x2w", "$F/demo.x2w"} << QStringList{"demo.x2w", "demo.x2w"}
        << "<html><head/><body>" + cEntry.arg("$E%2Fgone%2Fdemo.x2w", "demo (gone)", "$F/gone/demo.x2w")
               + cEntry.arg("$E%2Fdemo.x2w", "demo", "$F/demo.x2w") + "</body></html>";
}

void TestSessionLists::recentPage()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, names);
    QFETCH(QString, page);
    // The folder differs on each run, so the rows can only refer to it by marks that are replaced
    // here.
    const QString cFolder = m_pFolder->path();
    for (QString& cFile : files) {
        // Must come before the test below, which looks at the real path.
        cFile.replace(QStringLiteral("$F"), cFolder);
        // Opening for writing creates an empty file, which is enough for the entry to count as
        // present. The folder check keeps the test from creating files at the other rows' paths,
        // such as those in the home directory.
        if (!cFile.contains(QStringLiteral("/gone/")) && cFile.startsWith(cFolder))
            QVERIFY(QFile(cFile).open(QIODevice::WriteOnly));
    }
    // $E stands for the folder as links hold it, percent-encoded; $F in the page is the folder as
    // displayed, with the home part shortened and HTML escaped. In the file list above, $F was the
    // plain path.
    page.replace(QStringLiteral("$E"), QString::fromLatin1(QUrl::toPercentEncoding(cFolder)))
        .replace(QStringLiteral("$F"), Utils::withTildeHomePath(cFolder).toHtmlEscaped());
    // Another list is shown first, so that the rows with an empty page prove the old entry was
    // removed and did not merely find a page never filled.
    setRecent({"/first.x2w"}, {"first"});
    setRecent(files, names);
    QCOMPARE(list("label_recent_list")->text(), page);
}

// Each link as the page holds it; the dialogs are answered in order; afterwards the sessions, the active
// session and the mode are as expected.
void TestSessionLists::sessionLinks_data()
{
    // The answers column is a comma-separated list of words that sessionLinks() turns into dialog
    // answers, in order. An empty mode means that the Edit mode must not be current afterwards.
    QTest::addColumn<QString>("link");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("nameGiven");
    QTest::addColumn<QStringList>("sessions");
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("mode");

    // In the order sessionLinks() sorts to: default in front, the rest by character code.
    const QStringList cAll{"default", "a\"<&b", "alpha", "beta"};
    // The only row that ends in Edit mode: the session is already loaded, so its link leads to the
    // editor instead of loading it again.
    QTest::newRow("current session: Edit mode") << "session://alpha" << "" << "" << cAll << "alpha" << "Edit";
    QTest::newRow("other session: loaded") << "session://beta" << "" << "" << cAll << "beta" << "";
    QTest::newRow("clone") << "clone://a%22%3C%26b" << "ok" << "copy"
                           << QStringList{"default", "a\"<&b", "alpha", "beta", "copy"} << "alpha" << "";
    QTest::newRow("clone and switch") << "clone://beta" << "switch" << "copy"
                                      << QStringList{"default", "a\"<&b", "alpha", "beta", "copy"} << "copy" << "";
    QTest::newRow("clone cancelled") << "clone://beta" << "cancel" << "" << cAll << "alpha" << "";
    // Two dialogs: the first is given the name "alpha", the second reports that it exists. The
    // sessions stay as they were.
    QTest::newRow("clone to an existing name: told why") << "clone://beta" << "ok,taken" << "alpha" << cAll << "alpha" << "";
    QTest::newRow("rename to an existing name: told why") << "rename://beta" << "prefilled,taken" << "alpha" << cAll << "alpha" << "";
    QTest::newRow("rename") << "rename://beta" << "ok" << "gamma"
                            << QStringList{"default", "a\"<&b", "alpha", "gamma"} << "alpha" << "";
    // The active session follows its new name: alpha becomes gamma and stays current.
    QTest::newRow("rename current") << "rename://alpha" << "ok" << "gamma"
                                    << QStringList{"default", "a\"<&b", "beta", "gamma"} << "gamma" << "";
    QTest::newRow("rename: the old name offered, no Switch To") << "rename://beta" << "prefilled" << "gamma"
                                       << QStringList{"default", "a\"<&b", "alpha", "gamma"} << "alpha" << "";
    // The link holds the encoded name; the question in the next row must show it decoded.
    QTest::newRow("delete asks: no") << "delete://a%22%3C%26b" << "no" << "" << cAll << "alpha" << "";
    QTest::newRow("delete asks: yes") << "delete://a%22%3C%26b" << "yes" << ""
                                      << QStringList{"default", "alpha", "beta"} << "alpha" << "";
}

void TestSessionLists::sessionLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, answers);
    QFETCH(QString, nameGiven);
    QFETCH(QStringList, sessions);
    QFETCH(QString, active);
    QFETCH(QString, mode);

    {
        // The answers have to be in place before the link is activated, since the activation may
        // not return until its dialogs are closed.
        TestSupport::DialogAnswerer cDialogs;
        // An empty column must give no answers at all. Without SkipEmptyParts, splitting "" yields
        // one empty word, which would fall through to the last branch and queue an answer for a
        // dialog that is not expected.
        for (const QString& cAnswer : answers.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            if (cAnswer == "ok" || cAnswer == "switch")
                cDialogs.run(sessionName(nameGiven, cAnswer == "switch"));
            else if (cAnswer == "prefilled")
                cDialogs.run([nameGiven](QWidget* in_pDialog) {
                    auto* pEdit = in_pDialog->findChild<QLineEdit*>(QStringLiteral("lineEdit"));
                    // Read before setText(), which changes both text and selection. The old name
                    // must be there and fully selected, so that typing replaces it. isHidden()
                    // tests the button's own state, whether or not the dialog is on screen.
                    const bool bOffered = pEdit->text() == QLatin1String("beta") && pEdit->selectedText() == pEdit->text()
                                          && in_pDialog->findChild<QPushButton*>(QStringLiteral("pushButton_switch"))->isHidden();
                    // A failed check is passed on through the name: the session is then called
                    // "not offered", and the comparison of the session list below fails.
                    pEdit->setText(bOffered ? nameGiven : QStringLiteral("not offered"));
                    static_cast<QDialog*>(in_pDialog)->accept();
                });
            else if (cAnswer == "taken")
                cDialogs.accept().withText(QStringLiteral("A session named '%1' already exists.").arg(nameGiven));
            else if (cAnswer == "cancel")
                cDialogs.reject();
            else if (cAnswer == "yes")
                cDialogs.button(QMessageBox::Yes).withText(QStringLiteral("Delete session 'a\"<&b'?"));
            else if (cAnswer == "no")
                cDialogs.button(QMessageBox::No);
            else
                cDialogs.accept().withText(QStringLiteral("could not be cloned"));
        }
        // Raises the label's signal by its name, as a click on the link would; the call gives
        // false if there is no such signal.
        QVERIFY(QMetaObject::invokeMethod(list("label_sessions_list"), "linkActivated", Q_ARG(QString, link)));
        QVERIFY(cDialogs.wait());
    }
    QStringList cSessions = SessionManager::sessions();
    // Sorting starts at the second entry, so that the comparison still proves "default" comes
    // first.
    std::sort(cSessions.begin() + 1, cSessions.end());
    QCOMPARE(cSessions, sessions);
    QCOMPARE(SessionManager::activeSession(), active);
    // Compared as two truth values, so a row without a mode fails if the Edit mode did become
    // current.
    QCOMPARE(Core::ModeManager::currentModeId() == Core::Id("Edit"), mode == "Edit");
    QVERIFY(list("label_sessions_list")->text().contains("session://" + QUrl::toPercentEncoding(active)));
}

void TestSessionLists::lastProject_data()
{
    // An empty active column means that no session is opened and a message appears instead.
    QTest::addColumn<QString>("last");
    QTest::addColumn<QString>("active");
    QTest::newRow("last session holds projects: opened") << "alpha" << "alpha";
    QTest::newRow("last session holds none: told") << "beta" << "";
    QTest::newRow("no last session: told") << "" << "";
}

// Last Project opens the last session when it holds projects; otherwise the user is told there is none.
void TestSessionLists::lastProject()
{
    QFETCH(QString, last);
    QFETCH(QString, active);
    // Alpha is written with its two projects before it is left; the first row expects both back.
    SessionManager::save();
    // Leaving alpha gives the first row something to do: from beta, which is empty, Last Project
    // has to bring alpha back.
    QVERIFY(SessionManager::loadSession(QStringLiteral("beta")));
    // Set after the load, so that the row's value is the one in force when the button is pressed.
    Core::ICore::settings()->setValue(QStringLiteral("ProjectExplorer/StartupSession"), last);
    {
        TestSupport::DialogAnswerer cDialogs;
        if (active.isEmpty())
            cDialogs.accept().withText(QStringLiteral("There is no last project to open"));
        m_pPane->findChild<QPushButton*>(QStringLiteral("pushButton_last_project"))->click();
        QVERIFY(cDialogs.wait());
    }
    // Without a last project, the current session remains beta with no projects; otherwise alpha
    // is back with its two.
    QCOMPARE(SessionManager::activeSession(), active.isEmpty() ? QStringLiteral("beta") : active);
    QCOMPARE(SessionManager::projects().size(), active.isEmpty() ? 0 : 2);
}

void TestSessionLists::cancelledSwitch_data()
{
    // The link is a session link, or the word "last" for the Last Project button. The question
    // column says whether the document asks before its file is replaced, and an empty message
    // means that no third dialog follows.
    QTest::addColumn<QString>("link");
    QTest::addColumn<bool>("question");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("message");
    // $F is replaced by the file's path in cancelledSwitch(), as the folder is not known to the
    // row.
    const QString cCancelled = QStringLiteral("The switch to session 'beta' was cancelled: the edits of '$F' are not saved.");
    QTest::newRow("Cancel at Save Changes: no word") << "session://beta" << false << "Cancel" << QString();
    QTest::newRow("Replace File declined: the switch was cancelled") << "session://beta" << true << "Save All"
                                                                     << cCancelled;
    QTest::newRow("Last Project, Replace File declined") << "last" << true << "Save All" << cCancelled;
}

// A switch whose unsaved edits are not saved stays in the session: declining to replace a file is no failure
// to open the other session, and the file is left as it is.
void TestSessionLists::cancelledSwitch()
{
    QFETCH(QString, link);
    QFETCH(bool, question);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    const QString cFile = m_pFolder->filePath("kit.c");
    QFile cDisk(cFile);
    // "on disk" has 7 bytes and differs from the "edited" that a save writes, so reading the file
    // later shows whether it was touched.
    QVERIFY(cDisk.open(QIODevice::WriteOnly) && cDisk.write("on disk") == 7);
    // Closing writes out the buffered text and lets the same object be opened for reading at the
    // end.
    cDisk.close();
    // Beta holds a project, so that Last Project opens it.
    QVERIFY(SessionManager::loadSession(QStringLiteral("beta")));
    QVERIFY(ProjectExplorerPlugin::openProject(projectFile("b.tproj")));
    QVERIFY(SessionManager::loadSession(QStringLiteral("alpha")));
    Core::ICore::settings()->setValue(QStringLiteral("ProjectExplorer/StartupSession"), QStringLiteral("beta"));
    EditedDocument cDocument(cFile);
    // Registered only now, after the sessions have been set up, so that the loads above do not
    // meet unsaved edits.
    Core::DocumentManager::addDocument(&cDocument, false);
    if (question)
        Core::DocumentManager::setSaveQuestion(&cDocument, QStringLiteral("Replace the other version?"));
    {
        TestSupport::DialogAnswerer cDialogs;
        // Queued in the order the dialogs appear: Save Changes, then the replace question, then
        // the message about the cancelled switch.
        cDialogs.button(answer).withText(QStringLiteral("kit.c"));
        if (question)
            cDialogs.button(QMessageBox::Cancel).withText(QStringLiteral("Replace the other version?"));
        // replace() changes the variable in place, but it stays non-empty, so the count further
        // down still tells the rows apart.
        if (!message.isEmpty())
            cDialogs.accept().withText(message.replace(QStringLiteral("$F"), QDir::toNativeSeparators(cFile)));
        if (link == QLatin1String("last"))
            m_pPane->findChild<QPushButton*>(QStringLiteral("pushButton_last_project"))->click();
        else
            QVERIFY(QMetaObject::invokeMethod(list("label_sessions_list"), "linkActivated", Q_ARG(QString, link)));
        QVERIFY(cDialogs.wait());
        // One dialog when Save Changes is cancelled: a user who cancelled needs no message. Three
        // when the replacement is declined.
        QCOMPARE(cDialogs.seen().size(), message.isEmpty() ? 1 : 3);
    }
    QCOMPARE(SessionManager::activeSession(), QStringLiteral("alpha"));
    // The count tells the sessions apart: alpha has two projects, beta only one.
    QCOMPARE(SessionManager::projects().size(), 2);
    QVERIFY(cDocument.isModified());
    QVERIFY(cDisk.open(QIODevice::ReadOnly));
    QCOMPARE(cDisk.readAll(), QByteArray("on disk"));
    // The document is a local object, so the manager has to let go of it before the function ends.
    Core::DocumentManager::removeDocument(&cDocument);
}

// A recent workspace opens after the session's projects close; one whose file is gone only tells.
void TestSessionLists::recentLink()
{
    // This file is really written; the path in the next line is never created, so its entry leads
    // nowhere.
    const QString cThree = projectFile("three.tproj");
    const QString cGone = m_pFolder->filePath("gone.tproj");
    setRecent({cGone, cThree}, {"gone", "three"});
    QLabel* pList = list("label_recent_list");
    {
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.accept().withText(QStringLiteral("no longer exists"));
        QVERIFY(QMetaObject::invokeMethod(pList, "linkActivated",
                                          Q_ARG(QString, QString::fromLatin1(QUrl::toPercentEncoding(cGone)))));
        QVERIFY(cDialogs.wait());
    }
    // The link to the missing file must not have closed alpha's two projects.
    QCOMPARE(SessionManager::projects().size(), 2);
    QVERIFY(QMetaObject::invokeMethod(pList, "linkActivated",
                                      Q_ARG(QString, QString::fromLatin1(QUrl::toPercentEncoding(cThree)))));
    // One, not three: the projects that were open are closed before the recent one opens.
    QCOMPARE(SessionManager::projects().size(), 1);
    QCOMPARE(SessionManager::projects().first()->projectFilePath().toString(), cThree);
}

// A project opened from the home page shows under the current session and among the recent ones at once;
// a project closed leaves the session's entry.
void TestSessionLists::listsFollowOpenedProjects()
{
    const QString cFour = projectFile("four.tproj");
    QLabel* pSessions = list("label_sessions_list");
    // Checked first, so that finding the name later can only come from opening the project.
    QVERIFY(!pSessions->text().contains("four.tproj"));
    {
        TestSupport::DialogAnswerer cDialogs;
        // Supplies the path for the file dialog that the button opens.
        cDialogs.file(cFour);
        m_pPane->findChild<QPushButton*>(QStringLiteral("pushButton_open_project"))->click();
        QVERIFY(cDialogs.wait());
    }
    QCOMPARE(SessionManager::projects().size(), 3);
    // Cuts out alpha's entry: the first section() drops everything up to its link, the second
    // stops at the next session link, which is beta's. Without this, the project could be listed
    // under another session unnoticed.
    const QString cAlpha = pSessions->text().section(QStringLiteral("session://alpha"), 1).section(QStringLiteral("session://"), 0, 0);
    QVERIFY2(cAlpha.contains("<small>one.tproj</small><br/><small>two.tproj</small><br/><small>four.tproj</small>"),
             qPrintable(cAlpha));
    QVERIFY(list("label_recent_list")->text().contains(QUrl::toPercentEncoding(cFour)));

    // The first project is one.tproj, the first one opened in init().
    SessionManager::removeProject(SessionManager::projects().first());
    QVERIFY(!pSessions->text().contains("one.tproj"));
    QVERIFY(pSessions->text().contains("four.tproj"));
}

// Hovering underlines the link's own span; a project link also shows its path, for 2000 ms; leaving the
// label restores the page at once.
void TestSessionLists::hover()
{
    // Two entries, so that the test can tell whether only the hovered one changes.
    setRecent({"/w/one.x2w", "/w/two.x2w"}, {"one", "two"});
    auto* pRecent = qobject_cast<Label*>(list("label_recent_list"));
    auto* pSessions = qobject_cast<Label*>(list("label_sessions_list"));
    const QString cRecentPage = pRecent->text();
    const QString cSessionPage = pSessions->text();
    QLabel* pTooltip = nullptr;
    // The tooltip is a label too, but a window of its own, which is how it is told from the labels
    // on the pane.
    for (QLabel* pLabel : m_pWindow->findChildren<QLabel*>()) {
        if (pLabel->isWindow())
            pTooltip = pLabel;
    }
    QVERIFY(pTooltip);

    emit pSessions->linkHovered(QStringLiteral("clone://beta"));
    const int nClone = cSessionPage.indexOf(QStringLiteral("\"clone://beta\""));
    // From the link's address on, the first "none" is the one in its own span. Its 4 characters
    // are replaced and the rest of the page must be unchanged. The index is reduced by nClone
    // because mid() starts counting there.
    QCOMPARE(pSessions->text(), cSessionPage.left(nClone) + cSessionPage.mid(nClone).replace(
                                    cSessionPage.indexOf("none", nClone) - nClone, 4, "underline"));
    // Session links have no path to show.
    QVERIFY(!pTooltip->isVisible());

    emit pRecent->linkHovered(QStringLiteral("%2Fw%2Ftwo.x2w"));
    const int nTwo = cRecentPage.indexOf(QStringLiteral("%2Fw%2Ftwo.x2w"));
    // Entry one stands before entry two, so an underline after two's address, and only one in all,
    // means that one was left alone.
    QVERIFY(pRecent->text().indexOf("underline") > nTwo);
    QCOMPARE(pRecent->text().count("underline"), 1);
    QVERIFY(pTooltip->isVisible());
    QCOMPARE(pTooltip->text(), QStringLiteral("/w/two.x2w"));
    // Still visible at 1500 ms and gone within the wait that follows: this brackets the display
    // time from both sides.
    QTest::qWait(1500);
    QVERIFY(pTooltip->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!pTooltip->isVisible(), TestSupport::scaledTime(1500));

    // Shown again first, so that its disappearance below is due to leave() and not to the time
    // running out.
    emit pRecent->linkHovered(QStringLiteral("%2Fw%2Fone.x2w"));
    QVERIFY(pTooltip->isVisible());
    emit pRecent->leave();
    QCOMPARE(pRecent->text(), cRecentPage);
    QVERIFY(!pTooltip->isVisible());
    // The session list is still underlined from the first hover, as it never got a leave();
    // entering it must restore the page as well.
    emit pSessions->enter();
    QCOMPARE(pSessions->text(), cSessionPage);
}

// The moc output is included after this because the class with Q_OBJECT is defined in this source,
// not in a header.
HOST_GUI_TEST_MAIN(TestSessionLists)
#include "tst_sessionlists.moc"
