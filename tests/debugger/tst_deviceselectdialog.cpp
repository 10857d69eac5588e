/*
 * Drives the device selection dialog of a debugger through its widgets and checks which rows it
 * lists, which device it selects, how the options follow that device, and what happens to devices
 * entered by hand. initTestCase builds the shared kits once, and each test then opens its own
 * dialog, mostly through the dialog() helper, and reads it back with the row helpers at the top.
 * Manual devices go into one database shared by the tests, so cleanup takes them out again after
 * each data row. Tests that need the dialog and the database to disagree write to the database or
 * its list file directly, after the kit model has taken in the device.
 */
#include "ShippedKit.h"
#include "debugger/dialogs/DeviceSelectDialog.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "device/DeviceEntry.h"
#include "device/ManualDeviceList.h"
#include "resources/Resources.h"

#include "BoardStore.h"
#include "DialogAnswerer.h"
#include "EngineFixture.h"
#include "KitModelFixture.h"
#include "ManualDevices.h"

#include <QCheckBox>
#include <QDir>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSettings>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstring>

using Morvanth::Config::Configurations;
using Morvanth::Debugger::DeviceSelectDialog;
using Morvanth::Debugger::ELF;
using Morvanth::Debugger::SymbolSelectWidget;
using Morvanth::Device::DeviceEntry;
using TestSupport::deviceRecord;

namespace {

// A board made from the solo board under another name, with its own option words.
bool addBoard(const Sim::BoardStore& in_cStore, const char* in_pName, const char* in_pDescription, uint32_t in_nSupported,
              uint32_t in_nDefaults, bool in_bLocked)
{
    // The solo board supplies every value not set below. The result is false when solo cannot be
    // read or the new board cannot be created, and initTestCase turns that into a failed setup.
    Sim::Board cBoard;
    if (!in_cStore.read("solo", cBoard))
        return false;
    cBoard.name = in_pName;
    cBoard.description = in_pDescription;
    // Set for every added board, so whether the reset box is enabled in the options test differs
    // between quirk and keen only through their option words.
    cBoard.resetSupported = true;
    cBoard.supported = in_nSupported;
    cBoard.defaults = in_nDefaults;
    cBoard.locked = in_bLocked;
    return in_cStore.create(cBoard);
}

QTreeWidget* tree(const DeviceSelectDialog& in_cDialog)
{
    return in_cDialog.findChild<QTreeWidget*>("treeWidget");
}

QPushButton* button(const DeviceSelectDialog& in_cDialog, const char* in_pName)
{
    return in_cDialog.findChild<QPushButton*>(in_pName);
}

QPushButton* okButton(const DeviceSelectDialog& in_cDialog)
{
    // The button box is dereferenced without a check, so this needs a dialog that has a child
    // named buttonBox.
    return in_cDialog.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

// Group rows as "[text]", device rows indented under them as "name|location|type", "|locked" when disabled.
QStringList rows(const DeviceSelectDialog& in_cDialog)
{
    QStringList cRows;
    const auto device = [&cRows](const QTreeWidgetItem* in_pItem, const QString& in_cIndent) {
        cRows << in_cIndent + QStringList({in_pItem->text(0), in_pItem->text(1), in_pItem->text(2)}).join('|')
                     + (in_pItem->isDisabled() ? "|locked" : "");
    };
    QTreeWidget* pTree = tree(in_cDialog);
    for (int i = 0; i < pTree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* pTop = pTree->topLevelItem(i);
        // A location in column 1 marks a device at the top level, which is the layout of a dialog
        // opened with a kit handle. Without a location the row is a kit group, and its devices are
        // its children.
        if (!pTop->text(1).isEmpty()) {
            device(pTop, QString());
            continue;
        }
        cRows << '[' + pTop->text(0) + ']';
        for (int j = 0; j < pTop->childCount(); ++j)
            device(pTop->child(j), "  ");
    }
    return cRows;
}

// The row of the location; a kit group row for an empty one.
QTreeWidgetItem* row(const DeviceSelectDialog& in_cDialog, const QString& in_cLocation, const QString& in_cName = QString())
{
    QTreeWidget* pTree = tree(in_cDialog);
    for (QTreeWidgetItemIterator it(pTree); *it; ++it) {
        // The location is compared with its case, so callers pass the lower-case form that the
        // tree shows. A name narrows the search when two rows share a location. For an empty
        // location the name prefix is needed as well, because the group row of the kit "Other" has
        // no location either and comes first in the tree.
        if ((*it)->text(1) == in_cLocation && (in_cName.isEmpty() || (*it)->text(0) == in_cName)
            && (!in_cLocation.isEmpty() || (*it)->text(0).startsWith("Simulated Demo Kit")))
            return *it;
    }
    // Callers that go on to use the row must expect null here, and some tests rely on it to prove
    // that a row is absent.
    return nullptr;
}

} // namespace

// The attach dialog on a copy of the demo kit (its boards with three more: option words of their own and a
// locked one) and an empty fixture kit, with manual devices in a sandboxed database.
class TestDeviceSelectDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    // Qt Test calls the slot ending in _data first to fill a table, then runs the slot of the same
    // name once for each row, with cleanup after each run. The column names there must match the
    // names and types given to QFETCH.
    void treeRows_data();
    void treeRows();
    void options_data();
    void options();
    void duplicateQuestion_data();
    void duplicateQuestion();
    void refusedEditKeepsTheOldDevice();
    void refusedRemovalKeepsTheRow();
    void damagedListIsExplained_data();
    void damagedListIsExplained();
    void openedOnADamagedList_data();
    void openedOnADamagedList();
    void lastChoiceInSettings_data();
    void lastChoiceInSettings();
    void doubleClickAcceptsOnlyWithOk_data();
    void doubleClickAcceptsOnlyWithOk();
    void symbolsFollowTheDevice();
    void locationWithCapitalsChosenAgain_data();
    void locationWithCapitalsChosenAgain();

private:
    // A dialog filled for the kit (the demo kit's identity when empty) and device.
    std::unique_ptr<DeviceSelectDialog> dialog(const std::string& in_cDevice, bool in_bShowOptions = false,
                                               DK_HANDLE in_hKit = DK_INVALID_HANDLE);
    // Asked from the configuration at each call. The ds_ functions take this path, which lets a
    // test change the stored devices without going through the kit model.
    std::string database() const { return Configurations::instance()->databasePath(); }

    // Set up once and shared by all the tests, so a test must not change the boards in it.
    TestSupport::EngineFixture m_cKit;
    // Holds the second kit on disk, and is a member so that the folder lasts as long as the test
    // object.
    QTemporaryDir m_cOther;
    // The identity of the demo kit copy, filled in by initTestCase. Sessions, manual device
    // records and expected results all use it, so nothing that needs it can run earlier.
    std::string m_cDemo;
};

void TestDeviceSelectDialog::initTestCase()
{
    Morvanth::Vrn::Plugin::registerResources();
    // The callback gets the folder of the copied kit and adds the three boards there, leaving the
    // shipped kit as it is. The && chain stops at the first board that fails, and the false result
    // then fails the setup.
    QVERIFY(m_cKit.setUp(QString(TestSupport::shippedKit(DEMO_KIT)), QString(), [](const QString& in_cFolder) {
        const Sim::BoardStore cStore((in_cFolder + "/boards").toStdString());
        // The options test shows the effect of the words: quirk, with 0x02 as its supported word,
        // leaves only skip and pause enabled, while keen, with 0, leaves all five controls
        // enabled. Both have 0x10 as defaults and both come up with reset checked.
        return addBoard(cStore, "quirk", "Quirk board", 0x02, 0x10, false)
               && addBoard(cStore, "keen", "Keen board", 0, 0x10, false)
               && addBoard(cStore, "vault", "Vault board", 0, 0, true);
    }));
    m_cDemo = m_cKit.kitUri;
    Configurations* pKits = Configurations::instance();
    pKits->setApplicationFolder(APP_DIR);
    KitModelFixture::KitDraft cOther;
    // The same identity is written out again in treeRows, where it stands for a kit that does not
    // own the wanted device. The two must stay equal.
    cOther.uuid = "{5E5E0000-0000-4000-8000-000000000104}";
    cOther.name = "Other";
    cOther.compatibility = TestSupport::EngineFixture::compatibility;
    QVERIFY(KitModelFixture::writeKit(m_cOther.filePath("other").toStdString(), cOther));
    QVERIFY(pKits->addKit(m_cOther.filePath("other").toStdString()));
}

void TestDeviceSelectDialog::cleanup()
{
    TestSupport::removeManualDevices();
    // The test of the refused edit stores this location straight into the database, behind the kit
    // model, so it is removed the same way. The result is ignored because after the other tests
    // there is usually nothing to remove.
    ds_remove_manual_device(database().c_str(), m_cDemo.c_str(), "device://sim/y");
}

std::unique_ptr<DeviceSelectDialog> TestDeviceSelectDialog::dialog(const std::string& in_cDevice, bool in_bShowOptions,
                                                                   DK_HANDLE in_hKit)
{
    auto pDialog = std::make_unique<DeviceSelectDialog>(nullptr, in_hKit, false, in_bShowOptions);
    // The session always names the demo kit, whatever handle was given. With an empty device
    // nothing matches and the dialog falls back to the model's first device.
    pDialog->setSession(m_cDemo, in_cDevice, QString());
    return pDialog;
}

void TestDeviceSelectDialog::treeRows_data()
{
    QTest::addColumn<int>("kitCase");
    QTest::addColumn<QString>("device");
    QTest::addColumn<QStringList>("manual");
    QTest::addColumn<bool>("handle");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("selected");
    // A locked board does not tell its name.
    const QStringList cBoards{"  <locked>|device://sim/vault|Discovered|locked", "  Keen board|device://sim/keen|Discovered",
                              "  Quirk board|device://sim/quirk|Discovered",
                              "  Simulated dual-core board|device://sim/dual|Discovered",
                              "  Simulated single-core board|device://sim/solo|Discovered"};
    // The kit "Other" has no devices, so its group row is followed directly by the next group, and
    // the boards added after this list all belong to the demo kit.
    const QStringList cGroups{"[Other - release]", "[Simulated Demo Kit - demo]"};
    // The expected selection is the dual-core board although it is not the first row: the rows are
    // sorted by name, while the fallback follows the order of the model.
    QTest::newRow("no match: the model's first device") << 0 << "" << QStringList() << false << cGroups + cBoards
                                                       << "Simulated dual-core board";
    QTest::newRow("the matching row wins, kit identity in other case")
        << 2 << "device://sim/solo" << QStringList() << false << cGroups + cBoards << "Simulated single-core board";
    QTest::newRow("other kit identity: no match") << 3 << "device://sim/solo" << QStringList() << false
                                                  << cGroups + cBoards << "Simulated dual-core board";
    QStringList cHidden = cGroups + cBoards;
    // In the joined list the two groups take places 0 and 1 and the boards 2 to 6. Place 6 is the
    // single-core board, whose location the manual device takes over. "Mine" then goes in at 4,
    // between "Keen board" at 3 and "Quirk board", where sorting by name puts it.
    cHidden.removeAt(6);
    cHidden.insert(4, "  Mine|device://sim/solo|Manual");
    QTest::newRow("a manual device hides a later one with its location")
        << 1 << "device://sim/solo" << QStringList({"Mine|DEVICE://sim/solo"}) << false << cHidden << "Mine";
    QStringList cTopLevel;
    for (const QString& cBoard : cBoards)
        cTopLevel << cBoard.mid(2);
    QTest::newRow("a kit handle lists one kit without groups") << 1 << "device://sim/quirk" << QStringList() << true
                                                               << cTopLevel << "Quirk board";
}

// Kits in group rows, their devices below sorted by name; the row of the kit and device wins the selection,
// else the model's first device; a manual device hides the later devices with its location.
void TestDeviceSelectDialog::treeRows()
{
    QFETCH(int, kitCase);
    QFETCH(QString, device);
    QFETCH(QStringList, manual);
    QFETCH(bool, handle);
    QFETCH(QStringList, rows);
    QFETCH(QString, selected);
    for (const QString& cManual : manual)
        QVERIFY(Configurations::instance()->addDevice(
            deviceRecord(m_cDemo, cManual.section('|', 1).toUtf8().constData(), cManual.section('|', 0, 0).toUtf8().constData())));
    // Indexed by kitCase: 0 is no kit, 1 the demo kit, 2 the demo kit in capitals, and 3 the kit
    // "Other". Adding a case means adding it here at the matching place.
    const QString cKits[] = {QString(), QString::fromStdString(m_cDemo), QString::fromStdString(m_cDemo).toUpper(),
                             QStringLiteral("kitres://{5E5E0000-0000-4000-8000-000000000104}")};
    DK_HANDLE hKit = handle ? dk_open(nullptr, m_cKit.kitFolder.toUtf8().constData()) : DK_INVALID_HANDLE;
    DeviceSelectDialog cDialog(nullptr, hKit, false, false);
    cDialog.setSession(cKits[kitCase].toStdString(), device.toStdString(), QString());
    // The fetched variable rows hides the helper of that name, so the helper is called with a
    // leading ::.
    QCOMPARE(::rows(cDialog), rows);
    QVERIFY(tree(cDialog)->currentItem());
    QCOMPARE(tree(cDialog)->currentItem()->text(0), selected);
    // Holds for all the kit cases, even when the session named no kit or another one: the result
    // comes from the selected row and not from what was passed in.
    QCOMPARE(QString::fromStdString(cDialog.kitUri()), QString::fromStdString(m_cDemo));
    QCOMPARE(QString::fromStdString(cDialog.deviceUri()), tree(cDialog)->currentItem()->text(1));
    if (hKit != DK_INVALID_HANDLE)
        dk_close(hKit);
}

void TestDeviceSelectDialog::options_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QStringList>("enabled");
    QTest::addColumn<QStringList>("checked");
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("deepSleepAllowed");
    QTest::addColumn<int>("handshake");
    // The names stand in the same order as the controls in options(), because the lists are
    // compared element by element.
    const QStringList cAll{"continue", "skip", "reset", "pause", "sleep"};
    // Every row: pause was checked and skip chosen on another device first.
    QTest::newRow("reset by default, not supported; options hidden")
        << "device://sim/quirk" << false << QStringList({"skip", "pause"}) << QStringList({"default", "reset", "pause"})
        << false << true << 0;
    QTest::newRow("reset by default, not supported; options shown")
        << "device://sim/quirk" << true << QStringList({"skip", "pause"}) << QStringList({"continue", "reset", "pause"})
        << false << true << 1;
    // The sleep box works the other way round from its result: it is checked here, so
    // deepSleepAllowed is false. On quirk it is unchecked and the result is true.
    QTest::newRow("everything supported, nothing by default; hidden sleep still checked")
        << "device://sim/dual" << false << cAll << QStringList({"default", "pause", "sleep"}) << false << false << 0;
    QTest::newRow("reset supported and by default; options shown")
        << "device://sim/keen" << true << cAll << QStringList({"continue", "reset", "pause", "sleep"}) << true << false << 1;
    QTest::newRow("kit group row") << "" << true << QStringList() << QStringList({"continue", "pause"}) << false << true
                                   << 1;
}

// The device's supported, default and option words set the controls and the four results; the handshake
// choice is reset on every selection, the pause choice kept.
void TestDeviceSelectDialog::options()
{
    QFETCH(QString, location);
    QFETCH(bool, shown);
    QFETCH(QStringList, enabled);
    QFETCH(QStringList, checked);
    QFETCH(bool, reset);
    QFETCH(bool, deepSleepAllowed);
    QFETCH(int, handshake);
    // Starts on the solo board, which no data row uses, so that choosing the row below is always a
    // real change of selection and updates the controls.
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/solo", shown);
    // isVisible is false for every child of a dialog that has not been shown, so the visibility
    // checks below need this.
    pDialog->show();
    // The order matters twice: the lists of enabled and checked names are collected in it, and the
    // checks below pick controls by index, 0 for default, 2 for skip and 4 for pause.
    const QList<QPair<QString, QAbstractButton*>> cControls{
        {"default", pDialog->findChild<QRadioButton*>("radioButton_default")},
        {"continue", pDialog->findChild<QRadioButton*>("radioButton_continue")},
        {"skip", pDialog->findChild<QRadioButton*>("radioButton_skip")},
        {"reset", pDialog->findChild<QCheckBox*>("checkBox_reset")},
        {"pause", pDialog->findChild<QCheckBox*>("checkBox_pauseWhenAvailable")},
        {"sleep", pDialog->findChild<QCheckBox*>("checkBox_disable_deep_sleep")}};
    QCOMPARE(cControls[0].second->isVisible(), shown);
    QVERIFY(pDialog->findChild<QCheckBox*>("checkBox_reset")->isVisible());
    // Gives both controls a state that differs from a fresh dialog before the device changes.
    // Skip, read back as mode 2, must be gone after the new selection, while pause must still be
    // checked.
    cControls[2].second->setChecked(true);
    cControls[4].second->setChecked(true);
    QCOMPARE(pDialog->handshakeMode(), 2);
    QTreeWidgetItem* pRow = row(*pDialog, location);
    QVERIFY(pRow);
    tree(*pDialog)->setCurrentItem(pRow);
    QStringList cEnabled;
    QStringList cChecked;
    for (const auto& cControl : cControls) {
        // Default is left out of this list because it is expected to stay enabled for every row,
        // the kit group included. That is checked on its own below.
        if (cControl.second->isEnabled() && cControl.first != "default")
            cEnabled << cControl.first;
        if (cControl.second->isChecked())
            cChecked << cControl.first;
    }
    QCOMPARE(cEnabled, enabled);
    QCOMPARE(cChecked, checked);
    QVERIFY(pDialog->findChild<QRadioButton*>("radioButton_default")->isEnabled());
    QCOMPARE(pDialog->resetWhenAttaching(), reset);
    QCOMPARE(pDialog->deepSleepAllowed(), deepSleepAllowed);
    QCOMPARE(pDialog->handshakeMode(), handshake);
    QVERIFY(pDialog->pauseWhenAvailable());
    // A kit group row has no device to attach to, so OK is neither enabled nor the default button
    // there.
    QCOMPARE(okButton(*pDialog)->isEnabled(), !location.isEmpty());
    QCOMPARE(okButton(*pDialog)->isDefault(), !location.isEmpty());
    // Saves a picture of the dialog for one data row, and only when the environment variable gives
    // a path. Ordinary runs write nothing.
    if (shown && location == "device://sim/keen" && qEnvironmentVariableIsSet("ZELK_DEVICESELECT_PNG"))
        QVERIFY(pDialog->grab().save(qEnvironmentVariable("ZELK_DEVICESELECT_PNG")));
}

void TestDeviceSelectDialog::duplicateQuestion_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("manual");
    QTest::addColumn<QStringList>("named");
    QTest::newRow("Yes updates the original") << "DEVICE://Sim/X" << int(QMessageBox::Yes)
                                              << QStringList({"Renamed|device://sim/x"}) << QStringList({"Renamed"});
    QTest::newRow("No changes nothing") << "device://sim/x" << int(QMessageBox::No)
                                        << QStringList({"<b>First</b>|device://sim/x"}) << QStringList({"<b>First</b>"});
    // The answer 0 means that no question is expected. Both rows remain here because the manual
    // device is added while the dialog is open. In treeRows it is stored before the dialog opens,
    // and there the discovered row is hidden.
    QTest::newRow("beside a discovered device nothing is asked")
        << "device://sim/dual" << 0 << QStringList({"<b>First</b>|device://sim/x", "Renamed|device://sim/dual"})
        << QStringList({"Renamed", "Simulated dual-core board"});
}

// A manual device with the location of another manual device of its kit asks first, the names shown as
// typed; a discovered device with that location asks nothing and keeps its row.
void TestDeviceSelectDialog::duplicateQuestion()
{
    QFETCH(QString, typed);
    QFETCH(int, answer);
    QFETCH(QStringList, manual);
    QFETCH(QStringList, named);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/x", "<b>First</b>")));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/x");
    TestSupport::DialogAnswerer cDialogs;
    // The answers are lined up before the click, since the click is what brings up the entry
    // dialog and then the question.
    TestSupport::fillEntryDialog("Renamed", typed, cDialogs);
    if (answer)
        cDialogs.button(QMessageBox::StandardButton(answer)).withText("Unable to add 'Renamed' as this is a duplicate of '<b>First</b>'.");
    button(*pDialog, "pushButton_add_device")->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(TestSupport::manualDevices(), manual);
    QStringList cNamed;
    for (QTreeWidgetItemIterator it(tree(*pDialog)); *it; ++it)
        if ((*it)->text(1) == typed.toLower())
            cNamed << (*it)->text(0);
    QCOMPARE(cNamed, named);
    // After No there is no device called "Renamed" to select. In the other two cases the added or
    // updated device must become the current row.
    if (answer != QMessageBox::No)
        QCOMPARE(tree(*pDialog)->currentItem()->text(0), QStringLiteral("Renamed"));
}

// An edit that the kit model refuses keeps the old device and its row.
void TestDeviceSelectDialog::refusedEditKeepsTheOldDevice()
{
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/x", "First")));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/x");
    QVERIFY(button(*pDialog, "pushButton_edit_device")->isEnabled());
    TestSupport::DialogAnswerer cDialogs;
    // Another program has stored the new location meanwhile; the kit model refuses it as listed.
    const DeviceEntry cElsewhere = deviceRecord(m_cDemo, "device://sim/y", "Elsewhere");
    const std::string cDatabase = database();
    // Runs while the edit dialog is open, so the clash arises after the dialog has taken in its
    // devices. The record and path are captured by value. A failed check in here leaves only this
    // function, not the test.
    cDialogs.run([cElsewhere, cDatabase](QWidget* in_pDialog) {
        QCOMPARE(in_pDialog->findChild<QLineEdit*>("lineEdit_description")->text(), QStringLiteral("First"));
        QCOMPARE(ds_add_manual_device(cDatabase.c_str(), &cElsewhere), int(Morvanth::Device::DS_DEVICE_DONE));
        in_pDialog->findChild<QLineEdit*>("lineEdit_location")->setText("device://sim/y");
        in_pDialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
    });
    button(*pDialog, "pushButton_edit_device")->click();
    QVERIFY(cDialogs.wait());
    QCOMPARE(TestSupport::manualDevices(), QStringList({"First|device://sim/x"}));
    QVERIFY(row(*pDialog, "device://sim/x", "First"));
    QVERIFY(!row(*pDialog, "device://sim/y"));
    // Refreshing lists the devices anew, which shows that the old device is still stored and was
    // not merely left standing in the tree.
    pDialog->findChild<QPushButton*>("pushButton_refresh_devices")->click();
    QVERIFY(row(*pDialog, "device://sim/x", "First"));
}

// A removal that the kit model refuses keeps the row; one it makes takes the row away.
void TestDeviceSelectDialog::refusedRemovalKeepsTheRow()
{
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/x", "First")));
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/z", "Second")));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/x");
    // Takes the device out of the database behind the kit model, so the removal asked for in the
    // dialog finds nothing to remove and is refused.
    QCOMPARE(ds_remove_manual_device(database().c_str(), m_cDemo.c_str(), "device://sim/x"),
             int(Morvanth::Device::DS_DEVICE_DONE));
    button(*pDialog, "pushButton_remove_device")->click();
    QVERIFY(row(*pDialog, "device://sim/x", "First"));
    // The second device was not touched from outside, so its removal goes through. It must be
    // selected first, because the button acts on the current row.
    tree(*pDialog)->setCurrentItem(row(*pDialog, "device://sim/z"));
    button(*pDialog, "pushButton_remove_device")->click();
    QVERIFY(!row(*pDialog, "device://sim/z"));
    QVERIFY(!TestSupport::manualDevices().contains("Second|device://sim/z"));
}

void TestDeviceSelectDialog::damagedListIsExplained_data()
{
    QTest::addColumn<QString>("pushed");
    QTest::addColumn<QString>("refused");
    QTest::newRow("add") << "pushButton_add_device" << "The device 'Typed' was not added";
    // The message names the device by its old name, "First", although the entry dialog was filled
    // with "Typed".
    QTest::newRow("edit") << "pushButton_edit_device" << "The device 'First' was not changed";
    QTest::newRow("remove") << "pushButton_remove_device" << "The device 'First' was not removed";
}

// A manual device list damaged while the dialog is open refuses every change and is left as it is; the dialog
// says why, naming the file, and keeps its rows.
void TestDeviceSelectDialog::damagedListIsExplained()
{
    QFETCH(QString, pushed);
    QFETCH(QString, refused);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/x", "First")));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/x");
    const QString cList = QString::fromStdString(ds_device_list_path(database().c_str()));
    // The whole content is kept before the cut, both to derive the damaged bytes and to put the
    // list back later.
    const QByteArray cWhole = TestSupport::readBytes(cList);
    const QByteArray cDamaged = cWhole.left(cWhole.size() - 12);
    TestSupport::writeBytes(cList, cDamaged);
    // Restores the list however the test ends, also when a failed check returns early. Otherwise
    // cleanup and the tests after it would meet the damaged file.
    const auto cRepair = qScopeGuard([cList, cWhole] { TestSupport::writeBytes(cList, cWhole); });
    const QStringList cRows = rows(*pDialog);
    TestSupport::DialogAnswerer cDialogs;
    // Add and edit open the entry dialog before the change is refused. Remove goes straight to the
    // message, so an entry answer lined up for it would stay unused.
    if (pushed != "pushButton_remove_device")
        TestSupport::fillEntryDialog("Typed", "device://sim/typed", cDialogs);
    cDialogs.button(QMessageBox::Ok).withText(refused);
    button(*pDialog, qPrintable(pushed))->click();
    QVERIFY(cDialogs.wait());
    // The message comes after the entry dialog, so it is the last one seen in all three cases.
    const QString cShown = cDialogs.seen().last().text;
    QVERIFY2(cShown.contains("could not be read whole") && cShown.contains(QDir::toNativeSeparators(cList)),
             qPrintable(cShown));
    // Compared byte for byte: a refused change must not rewrite the list, which could lose the
    // devices still readable in it.
    QCOMPARE(TestSupport::readBytes(cList), cDamaged);
    QCOMPARE(rows(*pDialog), cRows);
}

void TestDeviceSelectDialog::openedOnADamagedList_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("whole list: no note") << false;
    QTest::newRow("damaged list: the note says why, naming the file") << true;
}

// Opened on a manual device list that cannot be read whole, the dialog says why no manual device is listed.
void TestDeviceSelectDialog::openedOnADamagedList()
{
    QFETCH(bool, damaged);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/x", "First")));
    const QString cList = QString::fromStdString(ds_device_list_path(database().c_str()));
    const QByteArray cWhole = TestSupport::readBytes(cList);
    // The refresh on a damaged list leaves the device out of the kit model: listed again, cleanup removes it.
    const auto cRepair = qScopeGuard([cList, cWhole] {
        // The file has to be whole again before the devices are listed, or the list would once
        // more come back without the manual device.
        TestSupport::writeBytes(cList, cWhole);
        Configurations::instance()->devices(true, false, std::string());
    });
    if (damaged)
        TestSupport::writeBytes(cList, cWhole.left(cWhole.size() - 12));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/x");
    auto* pNote = pDialog->findChild<QLabel*>("label_manual_list");
    QVERIFY(pNote);
    // The dialog is not shown in this test, so isVisible would be false either way. isVisibleTo
    // tells whether the note would appear once the dialog does.
    QCOMPARE(pNote->isVisibleTo(pDialog.get()), damaged);
    QCOMPARE(bool(row(*pDialog, "device://sim/x", "First")), !damaged);
    if (damaged) {
        QVERIFY2(pNote->text().contains("No device entered by hand is shown") && pNote->text().contains("could not be read whole")
                     && pNote->text().contains(QDir::toNativeSeparators(cList)),
                 qPrintable(pNote->text()));
    }
}

void TestDeviceSelectDialog::lastChoiceInSettings_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("selected");
    QTest::newRow("stored choice") << "device://sim/solo" << "device://sim/solo";
    QTest::newRow("nothing stored: the model's first") << "" << "device://sim/dual";
}

// The choice is written to the group "deviceSelectMRU" and read back into the selection; the symbol sets then
// show the device's previous files with the last build not offered.
void TestDeviceSelectDialog::lastChoiceInSettings()
{
    QFETCH(QString, stored);
    QFETCH(QString, selected);
    QTemporaryDir cDir;
    QSettings cSettings(cDir.filePath("ide.ini"), QSettings::IniFormat);
    // For the empty row nothing is written, so the second dialog reads settings without a stored
    // choice and must fall back to the model's first device.
    if (!stored.isEmpty()) {
        std::unique_ptr<DeviceSelectDialog> pFirst = dialog(stored.toStdString());
        pFirst->writeSettings(&cSettings);
        cSettings.sync();
        QCOMPARE(cSettings.value("deviceSelectMRU/kit").toString(), QString::fromStdString(m_cDemo));
        QCOMPARE(cSettings.value("deviceSelectMRU/device").toString(), stored);
    }
    QSettings cRead(cDir.filePath("ide.ini"), QSettings::IniFormat);
    // No session is set on this dialog, so its selection can only come from the settings or from
    // the fallback.
    DeviceSelectDialog cDialog(nullptr, DK_INVALID_HANDLE, false, false);
    cDialog.readSettings(&cRead, false);
    QCOMPARE(QString::fromStdString(cDialog.deviceUri()), selected);
    QVERIFY(cDialog.findChild<QRadioButton*>("radioButton_lastUsedOnDevice")->isChecked());
    QVERIFY(!cDialog.findChild<QRadioButton*>("radioButton_lastBuild")->isEnabled());
}

void TestDeviceSelectDialog::doubleClickAcceptsOnlyWithOk_data()
{
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("device") << "device://sim/solo" << true;
    QTest::newRow("kit group row") << "" << false;
}

void TestDeviceSelectDialog::doubleClickAcceptsOnlyWithOk()
{
    QFETCH(QString, location);
    QFETCH(bool, accepted);
    // Starts on the dual-core board, so both data rows click on a row that is not yet the current
    // one.
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/dual");
    pDialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(pDialog.get()));
    QTreeWidget* pTree = tree(*pDialog);
    pTree->scrollToItem(row(*pDialog, location));
    const QRect cRect = pTree->visualItemRect(row(*pDialog, location));
    // The click goes to a point in the viewport, so the row has to be scrolled into view first. A
    // point outside would miss it and make the group row case pass for the wrong reason.
    QVERIFY(pTree->viewport()->rect().contains(cRect.center()));
    QSignalSpy cDoubleClicked(pTree, &QTreeWidget::itemDoubleClicked);
    // The first click of the two selects the row.
    QTest::mouseClick(pTree->viewport(), Qt::LeftButton, {}, cRect.center());
    QTest::mouseDClick(pTree->viewport(), Qt::LeftButton, {}, cRect.center());
    // Proves that the double click reached a row. Only then does a dialog that stays open show
    // that it turned the group row down.
    QCOMPARE(cDoubleClicked.size(), 1);
    QCOMPARE(pDialog->result() == QDialog::Accepted, accepted);
    QCOMPARE(pDialog->isVisible(), !accepted);
}

// The symbol table shows the selected device's files, none for a kit group row.
void TestDeviceSelectDialog::symbolsFollowTheDevice()
{
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog("device://sim/dual");
    pDialog->setSymbolCallbacks(
        [](const std::string& in_cDevice, SymbolSelectWidget::ESymbolSet in_nSet) {
            const QString cName = QString::fromStdString(in_cDevice).section('/', -1);
            return in_nSet == SymbolSelectWidget::PreviousOnDevice && !cName.isEmpty()
                       ? QList<ELF>({ELF{"cpu0", ("/elf/" + cName + ".elf").toStdString()}})
                       : QList<ELF>();
        },
        {});
    // The device was selected before the callbacks were set, so setting them must fill the table
    // at once, without a new selection.
    QCOMPARE(pDialog->symbolFiles(), QList<ELF>({ELF{"cpu0", "/elf/dual.elf"}}));
    tree(*pDialog)->setCurrentItem(row(*pDialog, "device://sim/solo"));
    QCOMPARE(pDialog->symbolFiles(), QList<ELF>({ELF{"cpu0", "/elf/solo.elf"}}));
    tree(*pDialog)->setCurrentItem(row(*pDialog, ""));
    QCOMPARE(pDialog->symbolFiles(), QList<ELF>());
    QVERIFY(!okButton(*pDialog)->isEnabled());
}

void TestDeviceSelectDialog::locationWithCapitalsChosenAgain_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("wanted");
    QTest::newRow("session named as the dialog hands it on") << "session" << "device://sim/mine";
    QTest::newRow("session named as the device was entered") << "session" << "Device://Sim/Mine";
    // An empty wanted location makes the dialog open on its fallback device. The test then selects
    // "Mine" itself before it refreshes or stores the choice.
    QTest::newRow("refresh") << "refresh" << "";
    QTest::newRow("last choice in the settings") << "settings" << "";
}

// A device entered with capitals in its address (listed after another manual device, so that the first row
// is not it) is chosen again however its address comes back: as the dialog handed it on, as the device was
// entered, after Refresh and from the last choice.
void TestDeviceSelectDialog::locationWithCapitalsChosenAgain()
{
    QFETCH(QString, how);
    QFETCH(QString, wanted);
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "device://sim/first", "First")));
    QVERIFY(Configurations::instance()->addDevice(deviceRecord(m_cDemo, "Device://Sim/Mine", "Mine")));
    std::unique_ptr<DeviceSelectDialog> pDialog = dialog(wanted.toStdString());
    if (how == "refresh" || how == "settings") {
        tree(*pDialog)->setCurrentItem(row(*pDialog, "device://sim/mine"));
        QCOMPARE(tree(*pDialog)->currentItem()->text(0), QString("Mine"));
    }
    if (how == "refresh")
        button(*pDialog, "pushButton_refresh_devices")->click();
    if (how == "settings") {
        QTemporaryDir cDir;
        QSettings cSettings(cDir.filePath("ide.ini"), QSettings::IniFormat);
        pDialog->writeSettings(&cSettings);
        // A new dialog without a session replaces the old one, so the choice can come back only
        // through the settings.
        pDialog = std::make_unique<DeviceSelectDialog>(nullptr, DK_INVALID_HANDLE, false, false);
        pDialog->readSettings(&cSettings, false);
    }
    // Checked first because the next line dereferences the current item.
    QVERIFY(tree(*pDialog)->currentItem());
    QCOMPARE(tree(*pDialog)->currentItem()->text(0), QString("Mine"));
    QCOMPARE(QString::fromStdString(pDialog->deviceUri()), QString("device://sim/mine"));
}

// Supplies main with a QApplication, which the widgets need, and runs the slots above. The moc
// file is included after it because the class with Q_OBJECT is defined in this source file and not
// in a header.
QTEST_MAIN(TestDeviceSelectDialog)
#include "tst_deviceselectdialog.moc"
