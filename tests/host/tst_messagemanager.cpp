/*
 * Drives the message list and the General Messages pane through one run of slots that Qt Test
 * calls in declaration order. Messages are written before any window exists, then the window is
 * made and its pane has to show them; later slots add a second pane, clear, overflow the line
 * bound and hide panes. The message list, the window and the second pane outlive the slot that
 * made them, so later slots build on what earlier ones left and cannot be reordered or dropped
 * freely.
 */
#include "HostTestMain.h"

#include "coreplugin/IOutputPane.h"
#include "coreplugin/MessageManager.h"
#include "coreplugin/internal/MainWindow.h"
#include "coreplugin/internal/OutputPaneArea.h"
#include "coreplugin/internal/TextOutputPane.h"

#include "extensionsystem/PluginManager.h"

#include <QPlainTextEdit>
#include <QTabBar>

#include <memory>

using namespace Core;

class TestMessageManager : public QObject
{
    Q_OBJECT

private slots:
    void keptInOrderWithoutWindow();
    void paneShowsEarlierAndLaterMessages();
    void flagsBringPaneForward_data();
    void flagsBringPaneForward();
    void clearContentsForgetsMessages();
    void oldestLinesGoFirst();
    void hiddenPaneGivesWay();
    void cleanupTestCase();

private:
    // Searches the plug-in manager's object pool anew on each call, so a null result also serves
    // as the sign that no window has put its pane there.
    IOutputPane* generalMessages() const;

    // Made in paneShowsEarlierAndLaterMessages() and kept until cleanupTestCase(); the slots in
    // between use it as given.
    std::unique_ptr<Internal::MainWindow> m_pWindow;
    // Made by the first row of flagsBringPaneForward() and used again by hiddenPaneGivesWay(). The
    // pool holds a plain pointer to it, so it leaves the pool before it is deleted.
    std::unique_ptr<Internal::TextOutputPane> m_pOther;
};

IOutputPane* TestMessageManager::generalMessages() const
{
    for (QObject* pObject : ExtensionSystem::PluginManager::allObjects()) {
        auto* pPane = qobject_cast<IOutputPane*>(pObject);
        if (pPane && pPane->displayName() == QLatin1String("General Messages"))
            return pPane;
    }
    return nullptr;
}

void TestMessageManager::keptInOrderWithoutWindow()
{
    QVERIFY(!generalMessages());
    MessageManager::write(QStringLiteral("first"));
    // One message with a line break: one entry in the list, but two lines in the pane later.
    MessageManager::write(QStringLiteral("two\nlines"), MessageManager::Flash);
    MessageManager::write(QStringLiteral("third"), MessageManager::ModeSwitch | MessageManager::WithFocus);
    QCOMPARE(MessageManager::messages(), QStringList({"first", "two\nlines", "third"}));
}

void TestMessageManager::paneShowsEarlierAndLaterMessages()
{
    // The window brings the pane into the pool, and the three messages written before must show up
    // in it.
    m_pWindow = std::make_unique<Internal::MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
    IOutputPane* pPane = generalMessages();
    QVERIFY(pPane);
    auto* pEdit = qobject_cast<QPlainTextEdit*>(pPane->outputWidget());
    QVERIFY(pEdit);
    QVERIFY(pEdit->isVisible());
    MessageManager::write(QStringLiteral("fourth"));
    QCOMPARE(pEdit->toPlainText(), QStringLiteral("first\ntwo\nlines\nthird\nfourth"));
    QCOMPARE(MessageManager::messages().size(), 4);
}

void TestMessageManager::flagsBringPaneForward_data()
{
    QTest::addColumn<int>("flags");
    QTest::addColumn<bool>("current");
    QTest::addColumn<bool>("marked");
    QTest::newRow("no mode switch") << int(MessageManager::NoModeSwitch) << false << false;
    // Silent wins over ModeSwitch: the pane neither comes forward nor gets marked.
    QTest::newRow("silent") << int(MessageManager::Silent | MessageManager::ModeSwitch) << false << false;
    QTest::newRow("flash") << int(MessageManager::Flash) << false << true;
    QTest::newRow("mode switch") << int(MessageManager::ModeSwitch) << true << false;
    QTest::newRow("with focus") << int(MessageManager::WithFocus) << true << false;
}

// Another pane is in front; the flags decide whether General Messages comes forward or is marked.
void TestMessageManager::flagsBringPaneForward()
{
    QFETCH(int, flags);
    QFETCH(bool, current);
    QFETCH(bool, marked);
    // The slot runs once per data row, so the second pane is added only the first time and the
    // count below stays at 2.
    if (!m_pOther) {
        m_pOther = std::make_unique<Internal::TextOutputPane>(QStringLiteral("Other"));
        ExtensionSystem::PluginManager::addObject(m_pOther.get());
    }
    auto* pArea = m_pWindow->findChild<Internal::OutputPaneArea*>();
    QCOMPARE(pArea->count(), 2);
    // Puts every row in the same starting state, with General Messages behind.
    pArea->setCurrentWidget(m_pOther->outputWidget());
    QWidget* pMessages = generalMessages()->outputWidget();
    const int nIndex = pArea->indexOf(pMessages);
    MessageManager::write(QStringLiteral("flagged"), MessageManager::PrintToOutputPaneFlags(flags));
    QCOMPARE(pArea->currentWidget() == pMessages, current);
    QCOMPARE(pArea->tabBar()->tabTextColor(nIndex) == QColor(Qt::red), marked);
    // Showing the pane has to take the mark off again, which matters in the flash row, where the
    // tab was red.
    pArea->setCurrentWidget(pMessages);
    QVERIFY(pArea->tabBar()->tabTextColor(nIndex) != QColor(Qt::red));
}

void TestMessageManager::clearContentsForgetsMessages()
{
    IOutputPane* pPane = generalMessages();
    // Clearing goes through the pane, yet the message list has to be emptied with it.
    pPane->clearContents();
    QVERIFY(MessageManager::messages().isEmpty());
    QVERIFY(qobject_cast<QPlainTextEdit*>(pPane->outputWidget())->toPlainText().isEmpty());
    MessageManager::write(QStringLiteral("after"));
    QCOMPARE(MessageManager::messages(), QStringList({"after"}));
}

// Past the bound the oldest lines go, from the list and the pane alike: whole messages, then leading lines.
void TestMessageManager::oldestLinesGoFirst()
{
    IOutputPane* pPane = generalMessages();
    pPane->clearContents();
    auto* pEdit = qobject_cast<QPlainTextEdit*>(pPane->outputWidget());
    const int nMaximum = MessageManager::maximumLines();
    QVERIFY(nMaximum >= 1000);
    QStringList cLines;
    for (int i = 0; i < nMaximum - 1; ++i)
        cLines.append(QString::number(i));
    // One line plus nMaximum - 1 lines fill the bound exactly, so nothing may be dropped yet.
    MessageManager::write(QStringLiteral("oldest"));
    MessageManager::write(cLines.join('\n'));
    QCOMPARE(MessageManager::messages().size(), 2);
    QCOMPARE(pEdit->blockCount(), nMaximum);
    // Two lines too many: "oldest" goes as a whole message, then the line "0" is cut from the
    // front of the second message, which stays in the list from "1" on.
    MessageManager::write(QStringLiteral("new 1\nnew 2"));
    const QStringList cExpected{cLines.mid(1).join('\n'), QStringLiteral("new 1\nnew 2")};
    QCOMPARE(MessageManager::messages(), cExpected);
    QCOMPARE(pEdit->blockCount(), nMaximum);
    QCOMPARE(pEdit->toPlainText(), cExpected.join('\n'));
    pPane->clearContents();
}

// A hidden pane in front gives way to the first pane not hidden since it was last shown; one behind stays behind.
void TestMessageManager::hiddenPaneGivesWay()
{
    Internal::TextOutputPane cThird(QStringLiteral("Third"));
    ExtensionSystem::PluginManager::addObject(&cThird);
    auto* pArea = m_pWindow->findChild<Internal::OutputPaneArea*>();
    IOutputPane* pMessages = generalMessages();
    pArea->setCurrentWidget(m_pOther->outputWidget());
    m_pOther->hidePage();
    QCOMPARE(pArea->currentWidget(), pMessages->outputWidget());
    pArea->setCurrentWidget(cThird.outputWidget());
    pMessages->hidePage();
    QCOMPARE(pArea->currentWidget(), cThird.outputWidget());
    // The other two panes are both hidden by now, so there is none to give way to and the third
    // stays in front.
    cThird.hidePage();
    QCOMPARE(pArea->currentWidget(), cThird.outputWidget());
    // Showing the other pane ends its hidden state, which makes it a candidate again.
    m_pOther->showPage(IOutputPane::NoModeSwitch);
    cThird.hidePage();
    QCOMPARE(pArea->currentWidget(), m_pOther->outputWidget());
    // The pane lives on the stack, so it has to leave the pool before the function returns.
    ExtensionSystem::PluginManager::removeObject(&cThird);
}

// A pane that leaves the pool leaves the output area; the window's own pane goes with the window.
void TestMessageManager::cleanupTestCase()
{
    // Done while the window still exists, so that the area's count can be seen to drop from 2 to
    // 1.
    ExtensionSystem::PluginManager::removeObject(m_pOther.get());
    QCOMPARE(m_pWindow->findChild<Internal::OutputPaneArea*>()->count(), 1);
    m_pOther.reset();
    m_pWindow.reset();
    QVERIFY(!generalMessages());
    // With the pane gone the list still takes messages, as it did before the window was made.
    MessageManager::write(QStringLiteral("no window"));
    QCOMPARE(MessageManager::messages().last(), QStringLiteral("no window"));
}

HOST_GUI_TEST_MAIN(TestMessageManager)
#include "tst_messagemanager.moc"
