/*
 * Drives real widgets to compare how a cell combo box and a stock QComboBox treat the mouse wheel,
 * and checks what a page derived from DeviceConfigurationWidget reports about itself.
 */
#include "vrn/build_deploy_run/ComboBox.h"
#include "vrn/build_deploy_run/DeviceConfigurationWidget.h"

#include <QApplication>
#include <QTableWidget>
#include <QWheelEvent>
#include <QtTest>

namespace {

// The fixed value lets the page be built without a project or device behind it.
class UriPage : public Morvanth::Vrn::DeviceConfigurationWidget
{
public:
    std::string deviceURI() override { return "sim://board0"; }
};

} // namespace

class tst_DevicePages : public QObject
{
    Q_OBJECT

private slots:
    void wheelScrollsTheTableNotTheCombo_data();
    void wheelScrollsTheTableNotTheCombo();
    void devicePageHasItsTitle();
};

void tst_DevicePages::wheelScrollsTheTableNotTheCombo_data()
{
    QTest::addColumn<bool>("wheelLess");
    QTest::newRow("cell combo") << true;
    QTest::newRow("plain combo") << false;
}

// The cell combo leaves the event unaccepted, so the window system hands it on to the table.
void tst_DevicePages::wheelScrollsTheTableNotTheCombo()
{
    QFETCH(bool, wheelLess);
    QTableWidget cTable(200, 1);
    QComboBox* pCombo = wheelLess ? new ComboBox : new QComboBox;
    pCombo->addItems({"a", "b", "c"});
    // The middle of three items leaves room on both sides, so a wheel step cannot go unnoticed at
    // an end of the list.
    pCombo->setCurrentIndex(1);
    cTable.setCellWidget(0, 0, pCombo);
    cTable.show();
    QVERIFY(QTest::qWaitForWindowExposed(&cTable));

    QPoint cPos = pCombo->rect().center();
    QWheelEvent cEvent(cPos, pCombo->mapToGlobal(cPos), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
    // sendEvent() delivers synchronously and takes no ownership, so the stack event can be
    // inspected afterwards.
    QApplication::sendEvent(pCombo, &cEvent);

    QCOMPARE(cEvent.isAccepted(), !wheelLess);
    QCOMPARE(pCombo->currentIndex() == 1, wheelLess);
}

void tst_DevicePages::devicePageHasItsTitle()
{
    UriPage cPage;
    QCOMPARE(cPage.displayName(), QString("General (Properties)"));
    QVERIFY(cPage.parent() == nullptr);
    QCOMPARE(cPage.deviceURI(), std::string("sim://board0"));
}

QTEST_MAIN(tst_DevicePages)
#include "tst_devicepages.moc"
