/*
 * Builds the message dialog and the kit selection dialog off screen and checks their state through
 * child widgets looked up by object name. The test kits are installed into a temporary folder
 * once, before the first test, and removed after the last. Each test takes its rows from the
 * function of the same name ending in _data and makes a new dialog per row. Where a dialog runs
 * modally, its answer must be prepared before exec(), which blocks until the dialog closes.
 */
#include "vrn/projects/KitSelectDialog.h"
#include "vrn/projects/MessageDialog.h"

#include "DialogAnswerer.h"
#include "InstalledKits.h"
#include "resources/Resources.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QtTest>

using Morvanth::Config::Configurations;
using Morvanth::Vrn::Projects::KitSelectDialog;
using Morvanth::Vrn::Projects::MessageDialog;
using InstalledKits::g_cFamily;

namespace {

// Gathers one data role of each row in list order, so that a whole list widget can be compared
// with a QStringList.
QStringList rows(const QListWidget* in_pList, int in_nRole)
{
    QStringList cRows;
    for (int i = 0; i < in_pList->count(); ++i)
        cRows.append(in_pList->item(i)->data(in_nRole).toString());
    return cRows;
}

} // namespace

class TestProjectDialogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void messageSections_data();
    void messageSections();
    void kitList_data();
    void kitList();
    void notesAndPreselection_data();
    void notesAndPreselection();
    void choiceThroughTheDialog_data();
    void choiceThroughTheDialog();

private:
    // Kit folders live here for the whole run; they are deleted with the test object, after
    // cleanupTestCase has run.
    QTemporaryDir m_cDir;
};

void TestProjectDialogs::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    // Checked before installing, as the kits need a real folder. A failure here makes Qt Test skip
    // the test functions.
    QVERIFY(m_cDir.isValid());
    InstalledKits::install(m_cDir);
}

void TestProjectDialogs::cleanupTestCase()
{
    InstalledKits::uninstall();
}

void TestProjectDialogs::messageSections_data()
{
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<QString>("shown");
    // The texts stand in the order error, warning, information, and an empty one means that its
    // section is hidden.
    QTest::newRow("errors only") << QStringList{"<b>app</b>: bad<br/>", "", ""} << "error";
    QTest::newRow("warnings and information") << QStringList{"", "w", "i"} << "warning info";
    QTest::newRow("all") << QStringList{"e", "w", "i"} << "error warning info";
    QTest::newRow("none") << QStringList{"", "", ""} << "";
}

void TestProjectDialogs::messageSections()
{
    QFETCH(QStringList, texts);
    QFETCH(QString, shown);
    const QString cTexts[3] = {texts[0], texts[1], texts[2]};
    MessageDialog cDialog(nullptr, QStringLiteral("Load Workspace Report"), cTexts);
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Load Workspace Report"));
    QStringList cShown;
    for (const char* pSection : {"error", "warning", "info"}) {
        const QString cName = QLatin1String(pSection);
        auto pText = cDialog.findChild<QTextEdit*>("textEdit_" + cName);
        // Children of a dialog not yet shown are never visible, so isVisible() would be false for
        // each section. isHidden() tells the widget's own state.
        const bool bShown = !pText->isHidden();
        QCOMPARE(!cDialog.findChild<QLabel*>("label_" + cName + "Icon")->isHidden(), bShown);
        QCOMPARE(!cDialog.findChild<QLabel*>("label_" + cName + "Title")->isHidden(), bShown);
        if (bShown)
            cShown.append(cName);
    }
    QCOMPARE(cShown.join(' '), shown);
    // Markup is shown formatted.
    const QTextEdit* pErrors = cDialog.findChild<QTextEdit*>("textEdit_error");
    if (texts[0].startsWith("<b>"))
        QCOMPARE(pErrors->toPlainText(), QStringLiteral("app: bad"));
    // The icons come from the plug-in's resources.
    QVERIFY(!QPixmap(":/morvanth/images/error.png").isNull());

    TestSupport::DialogAnswerer cDialogs;
    cDialogs.reject().withText("Load Workspace Report");
    cDialog.exec();
    QVERIFY(cDialogs.wait());
}

void TestProjectDialogs::kitList_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QStringList>("kits");
    // An empty group lists the kits of all groups. The expected kits are in sorted order, because
    // the test sorts before it compares.
    QTest::newRow("all groups: x86 build of a kit also installed for amd64 left out")
        << "" << QStringList{"kitres://{a64}", "kitres://{old32}", "kitres://{other}"};
    QTest::newRow("one group") << QString::fromStdString(g_cFamily)
                               << QStringList{"kitres://{a64}", "kitres://{old32}"};
    QTest::newRow("group of another case") << "kitres://{FAMILY}" << QStringList();
    QTest::newRow("unknown group") << "kitres://{none}" << QStringList();
}

void TestProjectDialogs::kitList()
{
    QFETCH(QString, group);
    QFETCH(QStringList, kits);
    KitSelectDialog cDialog(nullptr, group.toStdString());
    auto pList = cDialog.findChild<QListWidget*>("listWidget");
    QStringList cListed = rows(pList, Qt::UserRole);
    // Sorts only the copy. The widget keeps its own order, which the row checks below rely on.
    cListed.sort();
    QCOMPARE(cListed, kits);
    QCOMPARE(cDialog.isEmpty(), kits.isEmpty());
    // Without kits, item(0) would be null in the checks below.
    if (kits.isEmpty())
        return;
    QCOMPARE(pList->currentRow(), 0);
    QCOMPARE(cDialog.selectedKit(), pList->item(0)->data(Qt::UserRole).toString().toStdString());
    // Searched in a fresh, unsorted reading, since an index from the sorted copy could point to
    // another item. The tags in the kit's name must stay visible as text.
    const int nAlpha = rows(pList, Qt::UserRole).indexOf("kitres://{a64}");
    QCOMPARE(pList->item(nAlpha)->text(), QStringLiteral("Alpha <b>64</b>"));
    QCOMPARE(pList->item(nAlpha)->toolTip(), m_cDir.filePath("a64"));
}

void TestProjectDialogs::notesAndPreselection_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<bool>("warning");
    QTest::addColumn<QString>("visible");
    QTest::addColumn<QString>("preselected");
    // Only the row with a hidden warning and a single kit in the group expects a preselected kit;
    // an empty string means none.
    QTest::newRow("no group") << "" << true << "note" << "";
    QTest::newRow("group with warning") << "kitres://{other}" << true << "warning save" << "";
    QTest::newRow("one kit, warning hidden") << "kitres://{other}" << false << "save" << "kitres://{other}";
    QTest::newRow("two kits, warning hidden") << QString::fromStdString(g_cFamily) << false << "save" << "";
}

void TestProjectDialogs::notesAndPreselection()
{
    QFETCH(QString, group);
    QFETCH(bool, warning);
    QFETCH(QString, visible);
    QFETCH(QString, preselected);
    KitSelectDialog cDialog(nullptr, group.toStdString());
    // Called only to switch the warning off, so the other rows check the dialog as constructed.
    if (!warning)
        cDialog.setWarningVisible(false);
    cDialog.setProjectName("app");
    QCOMPARE(cDialog.windowTitle(), QStringLiteral("Missing Information In app Project"));
    // The question names its project in its text too, as text.
    auto* pDescription = cDialog.findChild<QLabel*>("label_description");
    QVERIFY(pDescription->text().contains("<b>app</b>"));
    cDialog.setProjectName("a<i>.x2p");
    QVERIFY(pDescription->text().contains("<b>a&lt;i&gt;.x2p</b>"));
    QStringList cVisible;
    if (!cDialog.findChild<QLabel*>("label_groupUUID_note")->isHidden())
        cVisible.append("note");
    if (!cDialog.findChild<QLabel*>("label_replaceDevkit_note")->isHidden())
        cVisible.append("warning");
    if (!cDialog.findChild<QCheckBox*>("checkBox_save")->isHidden())
        cVisible.append("save");
    QCOMPARE(cVisible.join(' '), visible);
    QCOMPARE(QString::fromStdString(cDialog.preselectedKit()), preselected);
}

void TestProjectDialogs::choiceThroughTheDialog_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("answer");
    QTest::newRow("second kit, saved") << 1 << true << "ok";
    QTest::newRow("first kit, not saved") << 0 << false << "ok";
    QTest::newRow("double click") << 1 << false << "double click";
    // Even after Cancel the dialog is expected to report the row and the tick set before it
    // closed.
    QTest::newRow("cancelled") << 1 << true << "cancel";
}

// Run modally and answered as a user would: pick a row, tick the box, OK, Cancel or a double click.
void TestProjectDialogs::choiceThroughTheDialog()
{
    QFETCH(int, row);
    QFETCH(bool, save);
    QFETCH(QString, answer);
    KitSelectDialog cDialog(nullptr, g_cFamily);
    // Read before the dialog runs, so that row n means the nth kit in the dialog's own order.
    const QStringList cKits = rows(cDialog.findChild<QListWidget*>("listWidget"), Qt::UserRole);
    TestSupport::DialogAnswerer cDialogs;
    // The lambda refers to locals of this function, so it has to run before they go out of scope,
    // here while exec() blocks.
    cDialogs.run([&](QWidget* in_pDialog) {
        auto pList = in_pDialog->findChild<QListWidget*>("listWidget");
        pList->setCurrentRow(row);
        in_pDialog->findChild<QCheckBox*>("checkBox_save")->setChecked(save);
        auto pButtons = in_pDialog->findChild<QDialogButtonBox*>("buttonBox");
        // Emitting the signal replaces real mouse events at the row's position; the other answers
        // click the button itself.
        if (answer == "double click")
            emit pList->itemDoubleClicked(pList->item(row));
        else
            pButtons->button(answer == "ok" ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
    });
    // Both branches are cast to int because exec() returns int and QCOMPARE needs the same type on
    // both sides.
    QCOMPARE(cDialog.exec(), answer == "cancel" ? int(QDialog::Rejected) : int(QDialog::Accepted));
    QVERIFY(cDialogs.wait());
    QCOMPARE(cDialog.selectedKit(), cKits.value(row).toStdString());
    QCOMPARE(cDialog.saveInProjectFiles(), save);
}

int main(int argc, char** argv)
{
    // Must be set before QApplication is constructed, which is when the platform plug-in is
    // loaded.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication cApplication(argc, argv);
    TestProjectDialogs cTest;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&cTest, argc, argv);
}

#include "tst_projectdialogs.moc"
