#include "ShippedKit.h"
#include "debugger/dialogs/SymbolSelectWidget.h"

#include "DialogAnswerer.h"
#include "EngineFixture.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtEndian>

using Morvanth::Debugger::ELF;
using Morvanth::Debugger::ELFlist;
using Morvanth::Debugger::SymbolSelectWidget;

namespace {

const QString g_cWarning =
    QStringLiteral("<hr/><br/><b>Warning:</b> Content is experimental and only relevant to certain devices.<br/>");

struct Segment
{
    quint32 type;
    quint32 address;
    quint32 size;
};

// A little-endian ELF32 file: the 52-byte header, then the program header entries; the entry size and count
// written into the header may differ from what follows.
QByteArray elf(const QList<Segment>& in_cSegments, int in_nEntrySize = 32, int in_nCount = -1)
{
    QByteArray cBytes(52, '\0');
    cBytes.replace(0, 4, "\x7f" "ELF");
    qToLittleEndian<quint32>(52, cBytes.data() + 28);
    qToLittleEndian<quint16>(quint16(in_nEntrySize), cBytes.data() + 42);
    qToLittleEndian<quint16>(quint16(in_nCount < 0 ? in_cSegments.size() : in_nCount), cBytes.data() + 44);
    for (const Segment& cSegment : in_cSegments) {
        QByteArray cEntry(32, '\0');
        qToLittleEndian<quint32>(cSegment.type, cEntry.data());
        qToLittleEndian<quint32>(cSegment.address, cEntry.data() + 8);
        qToLittleEndian<quint32>(cSegment.size, cEntry.data() + 20);
        cBytes += cEntry.left(in_nEntrySize);
    }
    return cBytes;
}

QString frame(const QString& in_cName, const QString& in_cRegions)
{
    return QStringLiteral("<html><head/><body><b>%1</b><hr/><tt>%2</tt></body></html>").arg(in_cName, in_cRegions);
}

ELF entry(const char* in_pCore, const QString& in_cFile)
{
    return {in_pCore, in_cFile.toStdString()};
}

// The bytes this process has read so far ("rchar" of /proc/self/io).
qint64 bytesRead()
{
    QFile cFile(QStringLiteral("/proc/self/io"));
    if (!cFile.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray cText = cFile.readAll();
    const int nAt = cText.indexOf("rchar: ");
    return nAt < 0 ? -1 : cText.mid(nAt + 7, cText.indexOf('\n', nAt) - nAt - 7).toLongLong();
}

} // namespace

// The symbol file table over an owner's lists given as lambdas: sets and the entries added to each, adding,
// editing and removing through the symbol file dialog, the order of the rows and the regions of ELF files.
class TestSymbolSelectWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void tableFollowsDeviceAndSet();
    void addedEntriesMergeIntoTheirSet();
    void editAndRemove();
    void widgetGoneWhileAsking();
    void rowsByCoreThenFile();
    void regionToolTips_data();
    void regionToolTips();
    void regionsReadBoundedOncePerChange();

private:
    // A widget on the demo kit whose list callback answers m_cLists and whose change callback records.
    std::unique_ptr<SymbolSelectWidget> makeWidget(bool in_bWithChanged = true);
    void add(SymbolSelectWidget& io_cWidget, const QString& in_cCore, const QString& in_cFile);
    void checkSet(SymbolSelectWidget& io_cWidget, SymbolSelectWidget::ESymbolSet in_nSet);
    static QList<ELF> rows(const SymbolSelectWidget& in_cWidget) { return in_cWidget.symbolFiles(); }

    TestSupport::EngineFixture m_cKit;
    QTemporaryDir m_cDir;
    QMap<int, ELFlist> m_cLists;
    QList<QPair<ELFlist, int>> m_cChanges;
    QStringList m_cCores;
};

void TestSymbolSelectWidget::initTestCase()
{
    QVERIFY(m_cKit.setUp(QString(TestSupport::shippedKit(DEMO_KIT))));
    for (const auto& cComponent : Morvanth::Config::Configurations::instance()->findKit(m_cKit.kitUri)->components)
        m_cCores << QString::fromStdString(cComponent.first);
    QVERIFY(m_cCores.size() >= 2);
    m_cCores.sort();
    for (const char* pName : {"a.elf", "b.elf", "z.elf"})
        TestSupport::writeBytes(m_cDir.filePath(pName), elf({}));
}

std::unique_ptr<SymbolSelectWidget> TestSymbolSelectWidget::makeWidget(bool in_bWithChanged)
{
    m_cChanges.clear();
    auto pWidget = std::make_unique<SymbolSelectWidget>();
    pWidget->setKitUri(QString::fromStdString(m_cKit.kitUri).toUpper().toStdString());
    SymbolSelectWidget::SymbolsChangedCallback cChanged;
    if (in_bWithChanged)
        cChanged = [this](const ELFlist& in_cList, SymbolSelectWidget::ESymbolSet in_nSet) {
            m_cChanges.append({in_cList, int(in_nSet)});
            return true;
        };
    pWidget->setCallbacks(
        [this](const std::string& in_cDevice, SymbolSelectWidget::ESymbolSet in_nSet) {
            return in_cDevice == "dev" ? m_cLists.value(in_nSet) : ELFlist();
        },
        {}, cChanged);
    return pWidget;
}

// Adds through the dialog, which offers the kit's cores.
void TestSymbolSelectWidget::add(SymbolSelectWidget& io_cWidget, const QString& in_cCore, const QString& in_cFile)
{
    TestSupport::DialogAnswerer cDialogs;
    cDialogs.run([this, in_cCore, in_cFile](QWidget* in_pDialog) {
        in_pDialog->findChild<QLineEdit*>("lineEditSymbolFile")->setText(QDir::toNativeSeparators(in_cFile));
        auto* pCores = in_pDialog->findChild<QComboBox*>("comboBoxCoreName");
        QCOMPARE(pCores->count(), m_cCores.size());
        pCores->setCurrentText(in_cCore);
        static_cast<QDialog*>(in_pDialog)->accept();
    }).withText("Add Symbol File");
    io_cWidget.findChild<QPushButton*>("pushButton_add_elf")->click();
    QVERIFY(cDialogs.wait());
}

void TestSymbolSelectWidget::checkSet(SymbolSelectWidget& io_cWidget, SymbolSelectWidget::ESymbolSet in_nSet)
{
    const char* cNames[] = {"radioButton_lastUsedOnDevice", "radioButton_lastUsedAnywhere", "radioButton_lastBuild"};
    io_cWidget.findChild<QRadioButton*>(cNames[in_nSet])->click();
    QCOMPARE(io_cWidget.symbolSet(), in_nSet);
}

// No device, no rows and no add; the empty build set falls back to the device's; setLastBuild switches the
// table to the set it checks.
void TestSymbolSelectWidget::tableFollowsDeviceAndSet()
{
    m_cLists = {{0, {entry("cpu0", "/d/device.elf")}}, {2, {entry("cpu0", "/d/build.elf")}}};
    auto pWidget = makeWidget();
    auto* pAdd = pWidget->findChild<QPushButton*>("pushButton_add_elf");
    QCOMPARE(pWidget->symbolSet(), SymbolSelectWidget::PreviousOnDevice);
    QVERIFY(rows(*pWidget).isEmpty());
    pWidget->setDeviceUri("");
    QVERIFY(!pAdd->isEnabled());
    pWidget->setDeviceUri("dev");
    QVERIFY(pAdd->isEnabled());
    QCOMPARE(rows(*pWidget), m_cLists[0]);
    pWidget->setLastBuild(true, true);
    QCOMPARE(rows(*pWidget), m_cLists[2]);
    pWidget->setSymbols({entry("cpu1", "/other.elf")});
    QCOMPARE(rows(*pWidget), m_cLists[2]);
    pWidget->setLastBuild(false, false);
    QCOMPARE(rows(*pWidget), m_cLists[0]);
    QVERIFY(!pWidget->findChild<QRadioButton*>("radioButton_lastBuild")->isEnabled());
    pWidget->setDeviceUri("other");
    QVERIFY(rows(*pWidget).isEmpty());
}

// What the user adds in a set comes back with every reload of that set, once, and in no other set; the
// rows it adds carry the "last used" mark in their tool tip, readable file or not.
void TestSymbolSelectWidget::addedEntriesMergeIntoTheirSet()
{
    const QString cApp = m_cDir.filePath("app.elf");
    const QString cLib = m_cDir.filePath("missing/lib.elf");
    m_cLists = {{0, {entry(qPrintable(m_cCores[0]), cApp)}}};
    auto pWidget = makeWidget();
    pWidget->setDeviceUri("dev");
    add(*pWidget, m_cCores[0], cApp);
    add(*pWidget, m_cCores[1], cLib);
    QCOMPARE(m_cChanges.size(), 2);
    QCOMPARE(m_cChanges.last().second, 0);
    // Before the reload the second add of a listed entry shows twice.
    QCOMPARE(rows(*pWidget).size(), 3);
    checkSet(*pWidget, SymbolSelectWidget::LastUsedAnywhere);
    QVERIFY(rows(*pWidget).isEmpty());
    checkSet(*pWidget, SymbolSelectWidget::PreviousOnDevice);
    const ELFlist cExpected{entry(qPrintable(m_cCores[0]), cApp), entry(qPrintable(m_cCores[1]), cLib)};
    QCOMPARE(rows(*pWidget), cExpected);
    auto* pTable = pWidget->findChild<QTableWidget*>("tableWidget");
    for (int i = 0; i < 2; ++i)
        QVERIFY2(pTable->item(i, 1)->toolTip().contains("<tt><b>Last Used on Device</b><hr/>"),
                 qPrintable(pTable->item(i, 1)->toolTip()));
    QCOMPARE(pTable->item(1, 1)->text(), QDir::toNativeSeparators(cLib));
}

// Editing replaces the row and the added entry; removing takes added entries off their list (with a change
// callback) and disables edit and remove once the table is empty; entries only the owner lists stay added.
void TestSymbolSelectWidget::editAndRemove()
{
    const QString cA = m_cDir.filePath("a.elf");
    const QString cB = m_cDir.filePath("b.elf");
    const QString cZ = m_cDir.filePath("z.elf");
    m_cLists = {{0, {entry(qPrintable(m_cCores[0]), cZ)}}};
    for (bool bWithChanged : {true, false}) {
        auto pWidget = makeWidget(bWithChanged);
        pWidget->setDeviceUri("dev");
        auto* pTable = pWidget->findChild<QTableWidget*>("tableWidget");
        auto* pEdit = pWidget->findChild<QPushButton*>("pushButton_edit_elf");
        auto* pRemove = pWidget->findChild<QPushButton*>("pushButton_remove_elf");
        add(*pWidget, m_cCores[1], cA);
        const int nRow = rows(*pWidget).indexOf(entry(qPrintable(m_cCores[1]), cA));
        pTable->setCurrentCell(nRow, 1);
        QVERIFY(pEdit->isEnabled() && pRemove->isEnabled());
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.run([cA, cB](QWidget* in_pDialog) {
            auto* pField = in_pDialog->findChild<QLineEdit*>("lineEditSymbolFile");
            QCOMPARE(pField->text(), QDir::toNativeSeparators(cA));
            pField->setText(QDir::toNativeSeparators(cB));
            static_cast<QDialog*>(in_pDialog)->accept();
        });
        pEdit->click();
        QVERIFY(cDialogs.wait());
        const ELFlist cAfterEdit{entry(qPrintable(m_cCores[0]), cZ), entry(qPrintable(m_cCores[1]), cB)};
        QCOMPARE(rows(*pWidget), cAfterEdit);
        checkSet(*pWidget, SymbolSelectWidget::PreviousOnDevice);
        QCOMPARE(rows(*pWidget), cAfterEdit);
        pTable->setCurrentCell(0, 0);
        pTable->selectAll();
        pRemove->click();
        QVERIFY(rows(*pWidget).isEmpty());
        QVERIFY(!pEdit->isEnabled() && !pRemove->isEnabled());
        checkSet(*pWidget, SymbolSelectWidget::PreviousOnDevice);
        // With the callback the added b.elf is gone; without one it returns. The owner's z.elf comes back.
        const ELFlist cReloaded = bWithChanged ? ELFlist{cAfterEdit[0]} : cAfterEdit;
        QCOMPARE(rows(*pWidget), cReloaded);
        if (bWithChanged)
            QCOMPARE(m_cChanges.last(), qMakePair(ELFlist(), 0));
    }
}

// The dialog's loop may delete the widget (its page closes): the dialog goes with it, once.
void TestSymbolSelectWidget::widgetGoneWhileAsking()
{
    m_cLists = {{0, {entry(qPrintable(m_cCores[0]), m_cDir.filePath("z.elf"))}}};
    for (const char* pButton : {"pushButton_add_elf", "pushButton_edit_elf"}) {
        auto pWidget = makeWidget();
        pWidget->setDeviceUri("dev");
        pWidget->findChild<QTableWidget*>("tableWidget")->setCurrentCell(0, 1);
        TestSupport::DialogAnswerer cDialogs;
        cDialogs.run([&pWidget](QWidget*) { pWidget.reset(); });
        pWidget->findChild<QPushButton*>(pButton)->click();
        QVERIFY(cDialogs.wait());
        QVERIFY(!pWidget);
        QVERIFY(m_cChanges.isEmpty());
    }
}

void TestSymbolSelectWidget::rowsByCoreThenFile()
{
    SymbolSelectWidget cWidget;
    cWidget.setSymbols({entry("core1", "/a.elf"), entry("core0", "/z.elf"), entry("core0", "/b.elf")});
    QCOMPARE(cWidget.symbolFiles(), (ELFlist{entry("core0", "/b.elf"), entry("core0", "/z.elf"), entry("core1", "/a.elf")}));
}

void TestSymbolSelectWidget::regionToolTips_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("toolTip");

    const QByteArray cTwo = elf({{1, 0x80000000, 256}, {1, 0x00002000, 0x20}, {1, 0x1000, 8}, {2, 0x3000, 64}});
    QTest::newRow("loadable segments above 16 bytes")
        << "two.elf" << cTwo
        << frame("two.elf", "<b>Regions</b>:<br/><b>PM</b>: 0x00000000-0x00000100 = 256 bytes<br/><b>DM</b>: "
                            "0x00002000-0x00002020 = 32 bytes" + g_cWarning);
    QTest::newRow("short file") << "short.elf" << cTwo.left(40) << frame("short.elf", g_cWarning);
    QTest::newRow("not ELF") << "text.elf" << QByteArray(100, 'x') << frame("text.elf", g_cWarning);
    QTest::newRow("entry size 8") << "small.elf" << elf({{1, 0x80000000, 256}}, 8) << frame("small.elf", g_cWarning);
    QTest::newRow("count past the end")
        << "cut.elf" << elf({{1, 0x80001000, 0x40}}, 32, 5)
        << frame("cut.elf", "<b>Regions</b>:<br/><b>PM</b>: 0x00001000-0x00001040 = 64 bytes" + g_cWarning);
    QTest::newRow("missing") << "gone.elf" << QByteArray() << "gone.elf";
    QTest::newRow("name escaped") << "<b>&amp;.elf" << elf({}) << frame("&lt;b&gt;&amp;amp;.elf", g_cWarning);
}

void TestSymbolSelectWidget::regionToolTips()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, toolTip);
    const QString cPath = m_cDir.filePath(name);
    if (!bytes.isEmpty())
        TestSupport::writeBytes(cPath, bytes);
    SymbolSelectWidget cWidget;
    cWidget.setSymbols({entry("cpu0", cPath)});
    QCOMPARE(cWidget.findChild<QTableWidget*>("tableWidget")->item(0, 1)->toolTip(), toolTip);
}

// A header naming 65,535 entries of 65,535 bytes over a sparse file of 3 GiB: a fill reads the header and the
// fields of the entries inside the file, and a later fill reads nothing until the file changes.
void TestSymbolSelectWidget::regionsReadBoundedOncePerChange()
{
    const QString cPath = m_cDir.filePath("huge.elf");
    QByteArray cBytes = elf({{1, 0x80001000, 0x40}}, 32, 0xffff);
    qToLittleEndian<quint16>(0xffff, cBytes.data() + 42);
    TestSupport::writeBytes(cPath, cBytes);
    QFile cFile(cPath);
    QVERIFY(cFile.resize(qint64(3) << 30));
    SymbolSelectWidget cWidget;
    const auto toolTip = [&cWidget] { return cWidget.findChild<QTableWidget*>("tableWidget")->item(0, 1)->toolTip(); };
    QVERIFY(bytesRead() >= 0);
    const qint64 nStart = bytesRead();
    cWidget.setSymbols({entry("cpu0", cPath)});
    const qint64 nFirst = bytesRead() - nStart;
    QCOMPARE(toolTip(), frame("huge.elf", "<b>Regions</b>:<br/><b>PM</b>: 0x00001000-0x00001040 = 64 bytes" + g_cWarning));
    QVERIFY2(nFirst < (1 << 20), qPrintable(QString::number(nFirst)));

    const qint64 nAgain = bytesRead();
    cWidget.setSymbols({entry("cpu0", cPath)});
    SymbolSelectWidget cOther;
    cOther.setSymbols({entry("cpu1", cPath)});
    const qint64 nAfter = bytesRead();
    // Each look at the counter reads the counter's file too.
    const qint64 nCounter = bytesRead() - nAfter;
    QVERIFY2(nAfter - nAgain - nCounter < 52, qPrintable(QString::number(nAfter - nAgain - nCounter)));

    // The same size, a later time: read again.
    QVERIFY(cFile.open(QIODevice::ReadWrite));
    QVERIFY(cFile.seek(52 + 8));
    QCOMPARE(cFile.write("\x00\x20\x00\x00", 4), qint64(4));
    QVERIFY(cFile.setFileTime(QFileInfo(cPath).lastModified().addSecs(5), QFileDevice::FileModificationTime));
    cFile.close();
    cWidget.setSymbols({entry("cpu0", cPath)});
    QCOMPARE(toolTip(), frame("huge.elf", "<b>Regions</b>:<br/><b>DM</b>: 0x00002000-0x00002040 = 64 bytes" + g_cWarning));
}

QTEST_MAIN(TestSymbolSelectWidget)
#include "tst_symbolselectwidget.moc"
