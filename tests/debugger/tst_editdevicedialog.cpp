/*
 * Drives real EditDeviceDialog objects through their named child widgets and compares what they
 * show and write with expected values. Three generated kits are registered and loaded into the
 * Configurations singleton once, and the tests afterwards only read that shared model. The dialogs
 * are built after this setup because their kit list is checked against it. Expected kit identities
 * are looked up in the model at run time, while names, locations and button states come from
 * literals and data tables.
 */
#include "debugger/dialogs/EditDeviceDialog.h"

#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "device/DeviceEntry.h"

#include "KitModelFixture.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstring>

using Morvanth::Config::Configurations;
using Morvanth::Debugger::EditDeviceDialog;
using Morvanth::Device::DeviceEntry;

// The device entry dialog on fixture kits: kit list order and choice, the OK rule and the record it writes.
class TestEditDeviceDialog : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void kitsSortedByCodeUnit();
    void okRule_data();
    void okRule();
    void roundTrip_data();
    void roundTrip();

private:
    QString identity(const char* in_pName) const;

    // Holds the registry file, the kit folders and db.xml, so it has to outlive the Configurations
    // singleton that cleanupTestCase() releases.
    QTemporaryDir m_cDir;
};

void TestEditDeviceDialog::initTestCase()
{
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(m_cDir.filePath("registry.json")));
    int nKit = 0;
    // The order of adding differs from the expected list order and from an order that ignores
    // case, so neither can pass for code-unit order.
    for (const char* pName : {"beta", "Gamma", "alpha"}) {
        KitModelFixture::KitDraft cKit;
        cKit.uuid = "{5E5E0000-0000-4000-8000-00000000010" + std::to_string(nKit) + "}";
        cKit.name = pName;
        // The increment comes after the uuid is built, so a kit's folder and the last digit of its
        // uuid share one number, 0 to 2.
        const std::string cFolder = m_cDir.filePath(QString::number(nKit++)).toStdString();
        QVERIFY(KitModelFixture::writeKit(cFolder, cKit));
        QCOMPARE(dk_add_kit(cFolder.c_str()), int(DK_OK));
    }
    QCOMPARE(Configurations::instance()->configure(m_cDir.filePath("db.xml").toStdString(), KitModelFixture::kCompatibility,
                                                   true),
             int(DK_OK));
    QCOMPARE(Configurations::instance()->kits(false).size(), size_t(3));
}

void TestEditDeviceDialog::cleanupTestCase()
{
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

// The identity of the kit model's usable kit of the name.
QString TestEditDeviceDialog::identity(const char* in_pName) const
{
    for (const Configurations::Kit* pKit : Configurations::instance()->kits(false))
        if (std::strcmp(pKit->info.name, in_pName) == 0)
            return QString::fromUtf8(pKit->info.uri);
    // An unknown name gives an empty string and no failure here; the comparison in the caller has
    // to notice it.
    return QString();
}

// Code-unit order puts capitals first; an identity that differs in case only selects the first row, as does
// none.
void TestEditDeviceDialog::kitsSortedByCodeUnit()
{
    EditDeviceDialog cDialog;
    auto* pKits = cDialog.findChild<QComboBox*>("comboBox_kit");
    QStringList cTexts;
    QStringList cData;
    for (int i = 0; i < pKits->count(); ++i) {
        cTexts << pKits->itemText(i);
        cData << pKits->itemData(i).toString();
    }
    // G is 0x47, a is 0x61 and b is 0x62, hence Gamma before alpha before beta.
    QCOMPARE(cTexts, QStringList({"Gamma - release", "alpha - release", "beta - release"}));
    QCOMPARE(cData, QStringList({identity("Gamma"), identity("alpha"), identity("beta")}));
    QCOMPARE(pKits->currentIndex(), 0);
    cDialog.selectKit(identity("beta"));
    QCOMPARE(pKits->currentIndex(), 2);
    // Row 2 was selected just before, so index 0 shows a real fall back to the first row and not a
    // selection left alone.
    cDialog.selectKit(identity("beta").toUpper());
    QCOMPARE(pKits->currentIndex(), 0);
    cDialog.setKitLocked(true);
    QVERIFY(!pKits->isEnabled());
}

void TestEditDeviceDialog::okRule_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("fresh") << "" << "" << false;
    QTest::newRow("name only") << "board" << "" << false;
    QTest::newRow("location only") << "" << "device://sim/solo" << false;
    QTest::newRow("both") << "board" << "device://sim/solo" << true;
    // A single space is enough for a name: the texts are not trimmed before they are judged.
    QTest::newRow("blanks count") << " " << "x" << true;
}

// OK is enabled and the default exactly when kit, name and location are all given; else Cancel is.
void TestEditDeviceDialog::okRule()
{
    QFETCH(QString, name);
    QFETCH(QString, location);
    QFETCH(bool, allowed);
    EditDeviceDialog cDialog;
    // Both fields are filled first because QLineEdit emits no textChanged when the text stays the
    // same; the empty rows then go through a real change back to empty.
    cDialog.findChild<QLineEdit*>("lineEdit_description")->setText("something");
    cDialog.findChild<QLineEdit*>("lineEdit_location")->setText("something");
    cDialog.findChild<QLineEdit*>("lineEdit_description")->setText(name);
    cDialog.findChild<QLineEdit*>("lineEdit_location")->setText(location);
    auto* pButtons = cDialog.findChild<QDialogButtonBox*>("buttonBox");
    QCOMPARE(pButtons->button(QDialogButtonBox::Ok)->isEnabled(), allowed);
    QCOMPARE(pButtons->button(QDialogButtonBox::Ok)->isDefault(), allowed);
    QCOMPARE(pButtons->button(QDialogButtonBox::Cancel)->isDefault(), !allowed);
}

void TestEditDeviceDialog::roundTrip_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("uri");
    QTest::addColumn<QByteArray>("expectedName");
    QTest::addColumn<QByteArray>("expectedUri");
    QTest::newRow("as entered") << QByteArray("Board A") << QByteArray("device://sim/solo") << QByteArray("Board A")
                                << QByteArray("device://sim/solo");
    QTest::newRow("location lowered") << QByteArray("Board A") << QByteArray("DEVICE://Sim/Solo") << QByteArray("Board A")
                                      << QByteArray("device://sim/solo");
    QTest::newRow("70-byte name") << QByteArray(70, 'n') << QByteArray("device://x") << QByteArray(63, 'n')
                                  << QByteArray("device://x");
    // 31 characters of two bytes make 62, and the three-byte sign appended below would make 65.
    // With 63 usable bytes one is left over, so the sign is dropped whole and 62 bytes remain.
    const QByteArray cWide = QString(31, QChar(0xe4)).toUtf8();
    QTest::newRow("multi-byte name cut whole") << cWide + "\xe2\x82\xac" << QByteArray("device://x") << cWide
                                               << QByteArray("device://x");
    QTest::newRow("non-ASCII location kept") << QByteArray("B\xc3\xb6rd") << QByteArray("device://b\xc3\xb6rd/\xc3\xa4")
                                             << QByteArray("B\xc3\xb6rd") << QByteArray("device://b\xc3\xb6rd/\xc3\xa4");
}

// A record presets the dialog and comes back with the same kit and name, the location in lower case, texts
// cut at a character boundary within their fields and nothing else of the preset.
void TestEditDeviceDialog::roundTrip()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, uri);
    QFETCH(QByteArray, expectedName);
    QFETCH(QByteArray, expectedUri);
    // Zeroed because the copies below bring no terminator of their own; their limits of 127 and 63
    // leave the rest of the field at zero.
    DeviceEntry cPreset{};
    const QByteArray cKit = identity("alpha").toUtf8();
    std::memcpy(cPreset.kit, cKit.constData(), size_t(cKit.size()));
    std::memcpy(cPreset.uri, uri.constData(), size_t(std::min(uri.size(), 127)));
    std::memcpy(cPreset.description, name.constData(), size_t(std::min(name.size(), 63)));
    // Nonzero values, so that the zero sum checked at the end proves they were not carried over
    // from the preset.
    cPreset.supported = 7;
    cPreset.defaults = 3;
    cPreset.options = 0xc;
    EditDeviceDialog cDialog;
    cDialog.setDevice(&cPreset);
    // The preset copy was cut at a raw byte and may end in half a character. Entering the full
    // name again leaves the cutting to getDevice().
    cDialog.findChild<QLineEdit*>("lineEdit_description")->setText(QString::fromUtf8(name));
    DeviceEntry cResult;
    // The fill makes a field that getDevice() leaves unwritten show up as 0x55 and not as an
    // accidental zero.
    std::memset(&cResult, 0x55, sizeof(cResult));
    cDialog.getDevice(&cResult);
    QCOMPARE(QByteArray(cResult.kit), cKit);
    QCOMPARE(QByteArray(cResult.uri), expectedUri);
    QCOMPARE(QByteArray(cResult.description), expectedName);
    // Half a character would decode to the replacement character and encode to other bytes, so
    // this holds for whole characters only.
    QVERIFY(QString::fromUtf8(cResult.description).toUtf8() == expectedName);
    QCOMPARE(cResult.supported + cResult.defaults + cResult.options, 0u);
    QCOMPARE(cResult.description[sizeof(cResult.description) - 1], '\0');
}

QTEST_MAIN(TestEditDeviceDialog)
#include "tst_editdevicedialog.moc"
