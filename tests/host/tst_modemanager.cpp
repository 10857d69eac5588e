#include "HostTestMain.h"

#include "coreplugin/CoreConstants.h"
#include "coreplugin/IMode.h"
#include "coreplugin/ModeManager.h"
#include "coreplugin/internal/MainWindow.h"

#include <QLabel>
#include <QLayout>
#include <QToolButton>

#include <memory>

using namespace Core;

namespace {

// A mode with a label as its widget, as a plug-in makes one.
std::unique_ptr<IMode> makeMode(const char* in_pId, int in_nPriority, QWidget** in_pWidget = nullptr)
{
    auto pMode = std::make_unique<IMode>();
    pMode->setId(in_pId);
    pMode->setDisplayName(QLatin1String(in_pId));
    pMode->setPriority(in_nPriority);
    auto* pWidget = new QLabel(QLatin1String(in_pId));
    pMode->setWidget(pWidget);
    if (in_pWidget)
        *in_pWidget = pWidget;
    return pMode;
}

} // namespace

class TestModeManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void editModeIsCurrentAtStart();
    void barOrderedByPriority();
    void activateSwitchesWidgetAndSignals();
    void buttonActivatesMode();
    void removingCurrentModeFallsBack();

private:
    QStringList barTexts() const;
    QToolButton* barButton(const QString& in_cText) const;

    std::unique_ptr<Internal::MainWindow> m_pWindow;
};

void TestModeManager::initTestCase()
{
    m_pWindow = std::make_unique<Internal::MainWindow>();
    m_pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pWindow.get()));
}

void TestModeManager::cleanupTestCase()
{
    m_pWindow.reset();
}

QStringList TestModeManager::barTexts() const
{
    QStringList cTexts;
    const QLayout* pLayout = m_pWindow->findChild<QWidget*>(QStringLiteral("ModeBar"))->layout();
    for (int i = 0; i < pLayout->count(); ++i) {
        if (auto* pButton = qobject_cast<QToolButton*>(pLayout->itemAt(i)->widget()))
            cTexts.append(pButton->text());
    }
    return cTexts;
}

QToolButton* TestModeManager::barButton(const QString& in_cText) const
{
    for (QToolButton* pButton : m_pWindow->findChild<QWidget*>(QStringLiteral("ModeBar"))->findChildren<QToolButton*>()) {
        if (pButton->text() == in_cText)
            return pButton;
    }
    return nullptr;
}

void TestModeManager::editModeIsCurrentAtStart()
{
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QVERIFY(ModeManager::currentMode()->widget()->isVisible());
    QCOMPARE(barTexts(), QStringList({"Edit"}));
    QVERIFY(barButton(QStringLiteral("Edit"))->isChecked());
}

void TestModeManager::barOrderedByPriority()
{
    auto pLow = makeMode("Low", 10);
    auto pHigh = makeMode("Welcome", 101);
    QCOMPARE(barTexts(), QStringList({"Welcome", "Edit", "Low"}));
    pLow->setPriority(200);
    QCOMPARE(barTexts(), QStringList({"Low", "Welcome", "Edit"}));
    pLow->setDisplayName(QStringLiteral("Renamed"));
    QCOMPARE(barTexts(), QStringList({"Renamed", "Welcome", "Edit"}));
    pLow.reset();
    QCOMPARE(barTexts(), QStringList({"Welcome", "Edit"}));
}

void TestModeManager::activateSwitchesWidgetAndSignals()
{
    QWidget* pWidget = nullptr;
    auto pWelcome = makeMode("Welcome", 101, &pWidget);
    QSignalSpy cChanged(ModeManager::instance(), &ModeManager::currentModeChanged);
    ModeManager::activateMode("Welcome");
    QCOMPARE(ModeManager::currentMode(), pWelcome.get());
    QVERIFY(pWidget->isVisible());
    QVERIFY(!ModeManager::instance()->findChild<QWidget*>());
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(cChanged[0][0].value<Id>(), Id("Welcome"));
    QCOMPARE(cChanged[0][1].value<Id>(), Id(Constants::MODE_EDIT));
    QVERIFY(barButton(QStringLiteral("Welcome"))->isChecked());
    QVERIFY(!barButton(QStringLiteral("Edit"))->isChecked());

    ModeManager::activateMode("Welcome");
    ModeManager::activateMode("NoSuchMode");
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(ModeManager::currentModeId(), Id("Welcome"));

    ModeManager::activateMode(Constants::MODE_EDIT);
    QVERIFY(!pWidget->isVisible());
    QCOMPARE(cChanged.size(), 2);
}

void TestModeManager::buttonActivatesMode()
{
    auto pOther = makeMode("Other", 50);
    QTest::mouseClick(barButton(QStringLiteral("Other")), Qt::LeftButton);
    QCOMPARE(ModeManager::currentModeId(), Id("Other"));
    QTest::mouseClick(barButton(QStringLiteral("Other")), Qt::LeftButton);
    QVERIFY(barButton(QStringLiteral("Other"))->isChecked());
    QTest::mouseClick(barButton(QStringLiteral("Edit")), Qt::LeftButton);
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
}

// The widget of a mode that goes is hidden but stays alive: it is its creator's to delete.
void TestModeManager::removingCurrentModeFallsBack()
{
    QWidget* pWidget = nullptr;
    auto pDebug = makeMode("Debug", 85, &pWidget);
    QPointer<QWidget> pGuard(pWidget);
    ModeManager::activateMode("Debug");
    QSignalSpy cChanged(ModeManager::instance(), &ModeManager::currentModeChanged);
    pDebug.reset();
    QCOMPARE(ModeManager::currentModeId(), Id(Constants::MODE_EDIT));
    QCOMPARE(cChanged.size(), 1);
    QCOMPARE(cChanged[0][1].value<Id>(), Id("Debug"));
    QVERIFY(pGuard);
    QVERIFY(!pGuard->isVisible());
    QCOMPARE(barTexts(), QStringList({"Edit"}));
    delete pGuard;
}

HOST_GUI_TEST_MAIN(TestModeManager)
#include "tst_modemanager.moc"
