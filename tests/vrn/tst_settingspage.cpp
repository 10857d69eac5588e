/*
 * Checks the settings page directly, without loading plug-ins: its identity and place in the page
 * list, the lifetime of its widget, and when applying emits a signal. Each test function builds
 * its own page, so no page state passes between them. The main function prepares the environment
 * before Qt and the page start.
 */
#include "vrn/plugin/SettingsPage.h"

#include "config/SettingsWidget.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using Morvanth::Config::SettingsWidget;
using Morvanth::Vrn::Plugin::SettingsPage;

// The options page of kit root folders on its own, with an empty kit model.
class TestSettingsPage : public QObject
{
    Q_OBJECT

private slots:
    void properties();
    void widgetMadeOnDemand();
    void applyOnlyAfterShown();
};

void TestSettingsPage::properties()
{
    QObject cParent;
    // Owned by cParent, which deletes the page when the function ends, so no delete is needed
    // here.
    auto* pPage = new SettingsPage(&cParent);
    QCOMPARE(pPage->parent(), &cParent);
    QCOMPARE(pPage->objectName(), QStringLiteral("Morvanth::Vrn::Plugin::SettingsPage"));
    QCOMPARE(pPage->id().toString(), QStringLiteral("Zelk.SDK.Settings.Page"));
    QCOMPARE(pPage->displayName(), QStringLiteral("Settings"));
    QCOMPARE(pPage->category().toString(), QStringLiteral("DeviceSDKs"));
    QCOMPARE(pPage->displayCategory(), QStringLiteral("Device SDKs"));
    QVERIFY(!pPage->categoryIcon().isNull());
    QVERIFY(!pPage->categoryIcon().pixmap(32).isNull());
    QVERIFY(Core::IOptionsPage::allOptionsPages().contains(pPage));
}

// One widget without parent until finish deletes it; the next request makes a new one.
void TestSettingsPage::widgetMadeOnDemand()
{
    SettingsPage cPage;
    // QPointer turns null when the widget is destroyed, which is how the deletion by finish is
    // detected below.
    QPointer<QWidget> pFirst = cPage.widget();
    QVERIFY(qobject_cast<SettingsWidget*>(pFirst));
    QVERIFY(!pFirst->parent());
    QCOMPARE(cPage.widget(), pFirst.data());
    cPage.finish();
    QVERIFY(pFirst.isNull());
    // A repeated finish, with no widget left, must do no harm.
    cPage.finish();
    QWidget* pSecond = cPage.widget();
    QVERIFY(pSecond);
    // Deleted from outside, without finish: the page must still hand out a widget afterwards.
    delete pSecond;
    QVERIFY(cPage.widget());
    cPage.finish();
}

// Applying announces the change only while the page's widget exists.
void TestSettingsPage::applyOnlyAfterShown()
{
    SettingsPage cPage;
    QSignalSpy cApplied(&cPage, &SettingsPage::applySettings);
    cPage.apply();
    QCOMPARE(cApplied.count(), 0);
    // Called only to create the widget; the count then goes from 0 to 1 and stays there after
    // finish.
    cPage.widget();
    cPage.apply();
    QCOMPARE(cApplied.count(), 1);
    cPage.finish();
    cPage.apply();
    QCOMPARE(cApplied.count(), 1);
}

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plug-in on construction; offscreen needs
    // no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir cSandbox;
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(cSandbox.filePath(QStringLiteral("registry.json"))));
    QApplication cApplication(argc, argv);
    TestSettingsPage cTest;
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_settingspage.moc"
