#include "KitModelFixture.h"
#include "config/Configurations.h"
#include "config/DevkitFunctions.h"
#include "config/KitFiles.h"
#include "config/MergeDumpMemo.h"

#include <QtTest>

#include <map>
#include <memory>

#include <sys/stat.h>
#include <utime.h>

using namespace KitModelFixture;
using Morvanth::Config::Configurations;
using Morvanth::Config::MergeDumpMemo;
using Morvanth::Config::UriList;
using Kit = Configurations::Kit;

namespace {

const char kPlugins[] = "<debug><system><device>lib/libsimdc.so</device><coredebug>lib/libsimcd.so</coredebug>"
                        "<devices>list</devices></system></debug>";
const char kExtra[] = "<doc><manual>doc/manual.html</manual></doc>"
                      "<configurations><configuration name=\"Debug\"><flags>-g</flags></configuration>"
                      "<deprecated><configuration name=\"Dbg\">Debug</configuration></deprecated></configurations>";
const char kFlashCommand[] = "<commands type=\"merge\"><command name=\"flash\"><run>bin/flash</run></command></commands>";
const char kOtherCompatibility[] = "{11111111-2222-3333-4444-555555555555}";
// Longer than the stores' safety margin for files just written.
constexpr int kSettleMs = 2700;

void addList(QStringList& io_cLines, const char* in_pName, const UriList& in_cList)
{
    for (const auto& pair : in_cList)
        io_cLines << QString::fromStdString(in_pName + (" " + pair.first) + "=" + pair.second);
}

QString infoLine(const DK_INFO& in_cInfo)
{
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
        .arg(in_cInfo.uri, in_cInfo.group, in_cInfo.name, in_cInfo.description, in_cInfo.file, in_cInfo.target)
        .arg(in_cInfo.flags)
        .arg(in_cInfo.version)
        .arg(QString::number(in_cInfo.build) + "|" + in_cInfo.build_text + "|" + QString::number(in_cInfo.build_time)
             + "|" + in_cInfo.fsprefix + "|" + in_cInfo.filter);
}

// Everything the kit model holds of its kits, usable or not.
QStringList snapshot(Configurations& in_cModel)
{
    QStringList lines;
    for (const Kit* kit : in_cModel.kits(true)) {
        lines << QString::fromUtf8(kit->path) << infoLine(kit->info) << QString::number(kit->enumerate);
        for (const DK_INFO* info = kit->info.next; info; info = info->next)
            lines << "dependency " + infoLine(*info);
        for (const auto& component : kit->components)
            lines << QString::fromStdString("component " + component.first + "=" + component.second);
        addList(lines, "doc", kit->doc);
        addList(lines, "plugins", kit->plugins);
        addList(lines, "commands", kit->commands);
        addList(lines, "configurations", kit->configurations);
        addList(lines, "deprecated", kit->deprecatedConfigurations);
        addList(lines, "all", kit->allConfigurations);
    }
    lines << "usable " + identities(in_cModel.kits(false));
    return lines;
}

void setModified(const QString& in_cPath, time_t in_nTime)
{
    const utimbuf times{in_nTime, in_nTime};
    QVERIFY(::utime(QFile::encodeName(in_cPath).constData(), &times) == 0);
}

time_t modified(const QString& in_cPath)
{
    struct stat status {};
    return ::stat(QFile::encodeName(in_cPath).constData(), &status) == 0 ? status.st_mtime : 0;
}

} // namespace

// The start-up load keeps what it read of each kit for the next start; a later load takes a kit from there
// only while everything it was read from is unchanged, and gives what reading the kits gives.
class KitLoadStoreTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void sameAsReading_data();
    void sameAsReading();

private:
    // Each row has a folder of its own, made and loaded at the start and left to settle.
    struct Row
    {
        std::unique_ptr<QTemporaryDir> dir;
        QString path(const QString& in_cName) const { return dir->filePath(in_cName); }
        std::string folder(const QString& in_cName) const { return path(in_cName).toStdString(); }
        std::string database() const { return folder("config/db.xml"); }
    };

    static QStringList rowNames();
    void makeRow(Row& io_cRow);
    // A load as at start-up (which keeps what it read) or a plain one; the kits as the model then holds them.
    QStringList load(const Row& in_cRow, bool in_bStore, const std::string& in_cCompatibility = kCompatibility);

    std::map<QString, Row> m_cRows;
};

QStringList KitLoadStoreTest::rowNames()
{
    return {"unchanged",      "description edited, time kept", "extension added", "extension removed",
            "merged dump deleted", "store damaged",           "store of another compatibility",
            "kit unregistered"};
}

void KitLoadStoreTest::makeRow(Row& io_cRow)
{
    io_cRow.dir = std::make_unique<QTemporaryDir>();
    QVERIFY(io_cRow.dir->isValid());
    QVERIFY(QDir().mkpath(io_cRow.path("config")));
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(io_cRow.path("registry.json")));
    KitDraft alpha;
    alpha.uuid = "{Alpha}";
    alpha.name = "Alpha";
    alpha.pluginsXml = kPlugins;
    alpha.extraXml = kExtra;
    alpha.commands = {{"build", "", "bin/build", "work", {{"verbose", "-v"}}, {{"HOME_DIR", "x"}}}};
    alpha.extensionPaths = {"./ext"};
    QVERIFY(writeKit(io_cRow.folder("alpha"), alpha));
    QVERIFY(writeExtension(io_cRow.folder("alpha/ext/flash"), "Flasher", kFlashCommand));
    KitDraft other;
    other.uuid = "{Other}";
    other.compatibility = kOtherCompatibility;
    QVERIFY(writeKit(io_cRow.folder("other"), other));
    KitDraft plain;
    plain.uuid = "{Plain}";
    plain.name = "Plain";
    QVERIFY(writeKit(io_cRow.folder("plain"), plain));
    for (const char* name : {"alpha", "other", "plain"})
        QCOMPARE(dk_add_kit(io_cRow.folder(name).c_str()), int(DK_OK));
    // The first load writes the merged dumps.
    QVERIFY(!load(io_cRow, false).isEmpty());
}

void KitLoadStoreTest::initTestCase()
{
    for (const QString& name : rowNames())
        makeRow(m_cRows[name]);
    // Once the descriptions have settled, a load marks the merged dumps as holding them; a load after that
    // keeps the store.
    QTest::qWait(kSettleMs);
    for (const auto& row : m_cRows)
        QVERIFY(!load(row.second, false).isEmpty());
    QTest::qWait(kSettleMs);
}

void KitLoadStoreTest::cleanup()
{
    Configurations::release();
    qunsetenv("ZELK_REGISTRY_FILE");
}

QStringList KitLoadStoreTest::load(const Row& in_cRow, bool in_bStore, const std::string& in_cCompatibility)
{
    Configurations::release();
    qputenv("ZELK_REGISTRY_FILE", QFile::encodeName(in_cRow.path("registry.json")));
    Configurations* model = Configurations::instance();
    if (in_bStore)
        model->configureInBackground(in_cRow.database(), in_cCompatibility, true, [] {});
    else if (model->configure(in_cRow.database(), in_cCompatibility, true) != DK_OK)
        return {};
    return snapshot(*Configurations::instance());
}

void KitLoadStoreTest::sameAsReading_data()
{
    QTest::addColumn<QString>("row");
    for (const QString& name : rowNames())
        QTest::newRow(qPrintable(name)) << name;
}

// A load that keeps the store, a change, then a load with the store and a plain one: both give the same
// kits, and so does a second load with the store (nothing read from changed files was kept).
void KitLoadStoreTest::sameAsReading()
{
    QFETCH(QString, row);
    const Row& fixture = m_cRows.at(row);
    const QStringList before = load(fixture, true);
    QCOMPARE(before, load(fixture, false));
    const QString store = fixture.path("config/kitload.cache");
    QVERIFY(QFileInfo(store).size() > 0);
    const QString alphaDump = QString::fromStdString(Morvanth::Config::mergeDumpPath(fixture.folder("alpha")));
    QVERIFY(QFileInfo::exists(alphaDump));

    if (row == "description edited, time kept") {
        const QString sdk = fixture.path("alpha/sdk.xml");
        const time_t time = modified(sdk);
        QFile file(sdk);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        QVERIFY(text.contains("<name>Alpha</name>"));
        text.replace("<name>Alpha</name>", "<name>Omega</name>");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(text), qint64(text.size()));
        file.close();
        setModified(sdk, time);
    } else if (row == "extension added") {
        QVERIFY(writeExtension(fixture.folder("alpha/ext/erase"), "Eraser", "<commands type=\"merge\"><command "
                                                                            "name=\"erase\"><run>bin/erase</run>"
                                                                            "</command></commands>"));
    } else if (row == "extension removed") {
        QVERIFY(QDir(fixture.path("alpha/ext/flash")).removeRecursively());
    } else if (row == "merged dump deleted") {
        QVERIFY(QFile::remove(alphaDump));
    } else if (row == "store damaged") {
        QFile file(store);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(file.size() / 2));
        QCOMPARE(file.write("garbage"), qint64(7));
    } else if (row == "kit unregistered") {
        QCOMPARE(dk_remove_kit(fixture.folder("plain").c_str()), int(DK_OK));
    }

    const std::string compatibility = row == "store of another compatibility" ? kOtherCompatibility : kCompatibility;
    // Whether a load merged alpha's descriptions shows in what this process remembers of its dump.
    MergeDumpMemo::shared().forget(alphaDump.toStdString());
    const QStringList stored = load(fixture, true, compatibility);
    const bool merged = MergeDumpMemo::shared().knows(alphaDump.toStdString());
    QVERIFY(QFileInfo::exists(alphaDump));
    const QStringList read = load(fixture, false, compatibility);
    QCOMPARE(stored, read);
    QCOMPARE(load(fixture, true, compatibility), read);
    // A merge remembers the dump only when its descriptions are settled: the rows that changed none of them.
    if (row == "unchanged" || row == "kit unregistered")
        QVERIFY(!merged);
    else if (row == "store damaged" || row == "store of another compatibility")
        QVERIFY(merged);
    if (row == "unchanged")
        QCOMPARE(read, before);
    else if (row == "description edited, time kept")
        QVERIFY(read.join('\n').contains("Omega"));
    else if (row == "store of another compatibility")
        QVERIFY(read.last() != before.last());
}

QTEST_GUILESS_MAIN(KitLoadStoreTest)
#include "tst_kitloadstore.moc"
