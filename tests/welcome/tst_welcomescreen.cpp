/*
 * Checks the home screen around the projects pane: which parts are visible, how the mode presents
 * itself, and that the mode survives the loss of its screen. It also covers the session dialog's
 * three ways of closing and the helper that empties a layout. Each test builds its own objects on
 * top of an explorer fixture renewed by init(). Screen, mode and dialog are local objects, so they
 * are gone before cleanup() releases the fixture.
 */
#include "DialogAnswerer.h"
#include "HostTestMain.h"
#include "TestProjectType.h"

#include "coreplugin/ModeManager.h"
#include "utils/StyledBar.h"
#include "vrn/welcome/ClearLayout.h"
#include "vrn/welcome/ProjectsPane.h"
#include "vrn/welcome/SessionDialog.h"
#include "vrn/welcome/WelcomeMode.h"
#include "vrn/welcome/WelcomeScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

using namespace Morvanth::Vrn::Welcome;

class TestWelcomeScreen : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void showsBarAndPaneOnly();
    void modeIsTheHomePage();
    void updatesAfterTheScreenIsGone();
    void sessionDialog_data();
    void sessionDialog();
    void clearLayout_data();
    void clearLayout();

private:
    std::unique_ptr<TestProjects::ExplorerFixture> m_pExplorer;
};

void TestWelcomeScreen::init()
{
    m_pExplorer = std::make_unique<TestProjects::ExplorerFixture>();
}

void TestWelcomeScreen::cleanup()
{
    m_pExplorer.reset();
}

// The navigator column (page buttons, getting started, links) is never seen; hiding the screen hides the pane.
void TestWelcomeScreen::showsBarAndPaneOnly()
{
    WelcomeScreen cScreen(nullptr);
    cScreen.resize(1400, 800);
    cScreen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cScreen));
    auto* pBar = cScreen.findChild<Utils::StyledBar*>(QStringLiteral("WelcomeScreenStyledBar"));
    QVERIFY(pBar && pBar->isVisible());
    auto* pPane = qobject_cast<ProjectsPane*>(cScreen.currentPage());
    QVERIFY(pPane && pPane->isVisible());
    // Buttons outside the pane may exist, but none may be visible.
    for (QPushButton* pButton : cScreen.findChildren<QPushButton*>()) {
        if (!pPane->isAncestorOf(pButton))
            QVERIFY2(!pButton->isVisible(), qPrintable(pButton->text()));
    }
    for (QLabel* pLabel : cScreen.findChildren<QLabel*>()) {
        // Labels that are windows of their own, such as a tooltip, are not part of the column and
        // are exempt.
        if (!pPane->isAncestorOf(pLabel) && !pLabel->isWindow())
            QVERIFY2(!pLabel->isVisible(), qPrintable(pLabel->text()));
    }
    cScreen.setVisible(false);
    // isHidden() is true only if the pane itself was hidden; with the screen hidden, isVisible()
    // would be false in any case and prove nothing.
    QVERIFY(pPane->isHidden());
    cScreen.setVisible(true);
    QVERIFY(!pPane->isHidden());
}

void TestWelcomeScreen::modeIsTheHomePage()
{
    WelcomeMode cMode;
    QCOMPARE(cMode.id(), Core::Id("Welcome"));
    QCOMPARE(cMode.priority(), 101);
    QCOMPARE(cMode.displayName(), QStringLiteral("Home"));
    QVERIFY(qobject_cast<WelcomeScreen*>(cMode.widget()));
    QVERIFY(!cMode.icon().isNull());
    Core::ModeManager::activateMode(cMode.id());
    QCOMPARE(Core::ModeManager::currentMode(), &cMode);
}

void TestWelcomeScreen::updatesAfterTheScreenIsGone()
{
    WelcomeMode cMode;
    // The screen can be destroyed before the mode. The updates below must then do nothing, and
    // widget() must give null instead of the old pointer.
    delete cMode.widget();
    cMode.updateSdks();
    cMode.updateAwards();
    cMode.refresh();
    QVERIFY(!cMode.widget());
}

void TestWelcomeScreen::sessionDialog_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("switchRequested");
    QTest::newRow("OK") << "OK" << int(QDialog::Accepted) << false;
    QTest::newRow("Switch To") << "&Switch To" << int(QDialog::Accepted) << true;
    QTest::newRow("Cancel") << "Cancel" << int(QDialog::Rejected) << false;
}

void TestWelcomeScreen::sessionDialog()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    QFETCH(bool, switchRequested);
    SessionDialog cDialog(nullptr);
    TestSupport::DialogAnswerer cDialogs;
    // Queued before exec(), which does not return until the dialog is closed.
    cDialogs.run([button](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>()->setText(QStringLiteral("next"));
        for (QAbstractButton* pButton : in_pDialog->findChildren<QAbstractButton*>()) {
            // Compared with the raw text, so the row has to include the ampersand of "&Switch To".
            if (pButton->text() == button)
                pButton->click();
        }
    });
    QCOMPARE(cDialog.exec(), result);
    QCOMPARE(cDialog.switchRequested(), switchRequested);
    // The typed name is kept in all three rows, even after Cancel; callers have to look at the
    // result first.
    QCOMPARE(cDialog.name(), QStringLiteral("next"));
}

// A layout holding a label and a nested layout with another label.
void TestWelcomeScreen::clearLayout_data()
{
    QTest::addColumn<bool>("deleteWidgets");
    QTest::newRow("widgets kept") << false;
    QTest::newRow("widgets deleted") << true;
}

void TestWelcomeScreen::clearLayout()
{
    QFETCH(bool, deleteWidgets);
    QWidget cOwner;
    auto* pLayout = new QVBoxLayout(&cOwner);
    // A QPointer becomes null when its object is destroyed, so the checks need no access to freed
    // memory. The labels belong to cOwner, which keeps them alive in the row that does not delete
    // them.
    QPointer<QLabel> pOuter = new QLabel(&cOwner);
    auto* pNested = new QHBoxLayout;
    QPointer<QLabel> pInner = new QLabel(&cOwner);
    pLayout->addWidget(pOuter);
    pLayout->addLayout(pNested);
    pNested->addWidget(pInner);
    // Adds an item that is neither widget nor layout, which has to be removed too.
    pNested->addStretch();
    QPointer<QObject> pNestedAlive = pNested;

    Morvanth::Vrn::Welcome::clearLayout(pLayout, deleteWidgets);

    QCOMPARE(pLayout->count(), 0);
    // The nested layout goes in both rows; the flag decides only about the widgets. The checks
    // follow at once, so a deletion put off to the event loop would fail here.
    QVERIFY(!pNestedAlive);
    QCOMPARE(pOuter.isNull(), deleteWidgets);
    QCOMPARE(pInner.isNull(), deleteWidgets);
}

HOST_GUI_TEST_MAIN(TestWelcomeScreen)
#include "tst_welcomescreen.moc"
