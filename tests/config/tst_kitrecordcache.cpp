#include "../tools/KitInfoText.h"
#include "KitFixture.h"
#include "config/DevkitFunctions.h"
#include "config/KitLoadScope.h"
#include "config/KitRecordCache.h"
#include "config/WinDevkitManager.h"

#include <QtTest>

#include <string>

using namespace Morvanth::Config;
using namespace KitFixture;

namespace {

// Everything a kit read gives: the result and every field of the record and of its extension records.
QStringList readKit(const std::string& in_cFolder)
{
    DK_KIT* kit = nullptr;
    QStringList texts{QString::number(dk_get_kit(nullptr, in_cFolder.c_str(), &kit))};
    for (const DK_INFO* info = kit ? &kit->info : nullptr; info; info = info->next) {
        texts << "--";
        for (const auto& field : KitInfoText::fields(*info))
            texts << QString::fromStdString(field.first + "=" + field.second);
    }
    dk_free_kit(&kit);
    return texts;
}

// A kit with an extension folder and a checksum dependency in a folder of its own (read by the checksum pass
// alone), one per change the test makes.
Maker::Kit fixtureKit(const std::string& in_cUuid)
{
    Maker::Kit kit = Maker::simpleKit(identity(in_cUuid, "{Fam}"));
    kit.folders[0].files[0].extensionPaths.push_back("./ext");
    kit.folders[0].files[0].dependencies.push_back("deps/dep.xml");
    kit.folders.push_back({"deps", {file("dep.xml", marker("dependency"))}});
    Maker::DescriptionFile extension = file("e.xml");
    Maker::Identity id;
    id.extension = true;
    id.uuid = "{E}";
    id.devkit = "{Fam}";
    id.name = "Extension";
    extension.identity = id;
    kit.folders.push_back({"ext", {extension}});
    return kit;
}

// Enough checksum dependencies (each one an input of the record) that a check spreads them over several threads.
constexpr int kManyDependencies = 40;

Maker::Kit manyInputsKit()
{
    Maker::Kit kit = Maker::simpleKit(identity("{M}", "{Fam}"));
    Maker::Folder deps{"deps", {}};
    for (int i = 0; i < kManyDependencies; ++i) {
        const std::string name = "dep" + std::to_string(i) + ".xml";
        kit.folders[0].files[0].dependencies.push_back("deps/" + name);
        deps.files.push_back(file(name, marker("dependency")));
    }
    kit.folders.push_back(deps);
    return kit;
}

void replaceInFile(const QString& in_cPath, const QByteArray& in_cOld, const QByteArray& in_cNew)
{
    QFile file(in_cPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    QVERIFY(text.contains(in_cOld));
    text.replace(in_cOld, in_cNew);
    QVERIFY(Maker::writeFile(in_cPath.toStdString(), text.toStdString()));
}

} // namespace

class KitRecordCacheTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cachedReadEqualsPlainRead_data();
    void cachedReadEqualsPlainRead();
    void manyInputsChangeSeenAnywhere_data();
    void manyInputsChangeSeenAnywhere();
    void checkAnswersAsPlainRead_data();
    void checkAnswersAsPlainRead();
    void checkClosedInUse();

private:
    QTemporaryDir m_cBase;
};

// The kits are written and read once (their merged dumps written beside them), then left to settle: records
// read from folders changed within the cache's margin are not kept.
void KitRecordCacheTest::initTestCase()
{
    for (const char* name : {"unchanged", "description", "extension", "added", "removed", "dependency", "other", "custom",
                             "extension sdk", "scope unchanged", "scope description", "scope added"})
        QVERIFY(Maker::writeKit(m_cBase.filePath(name).toStdString(), fixtureKit("{K}")));
    for (const char* name :
         {"check unchanged", "check edited", "check removed", "check corrupt", "check later", "check closed"})
        QVERIFY(Maker::writeKit(m_cBase.filePath(name).toStdString(), fixtureKit("{K}")));
    for (const char* name : {"many unchanged", "many first", "many middle", "many last", "many removed"})
        QVERIFY(Maker::writeKit(m_cBase.filePath(name).toStdString(), manyInputsKit()));
    QVERIFY(Maker::writeKit(m_cBase.filePath("another").toStdString(), fixtureKit("{OTHER}")));
    for (const QString& name : QDir(m_cBase.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        QCOMPARE(readKit(m_cBase.filePath(name).toStdString()).first(), QString::number(DK_OK));
    QTest::qWait(2700);
}

void KitRecordCacheTest::cachedReadEqualsPlainRead_data()
{
    QTest::addColumn<QString>("kit");
    QTest::newRow("nothing changed") << "unchanged";
    QTest::newRow("description edited") << "description";
    QTest::newRow("extension edited") << "extension";
    QTest::newRow("description file added") << "added";
    QTest::newRow("extension folder removed") << "removed";
    QTest::newRow("checksum dependency edited") << "dependency";
    QTest::newRow("another kit in the folder") << "other";
    QTest::newRow("missing custom description added") << "custom";
    QTest::newRow("missing description of the extension folder added") << "extension sdk";
    QTest::newRow("tree from a load scope, nothing changed") << "scope unchanged";
    QTest::newRow("tree from a load scope, description edited") << "scope description";
    QTest::newRow("tree from a load scope, description file added") << "scope added";
}

// Read once (kept), changed on disk, read again: the second read gives what a read without the cache gives.
// The "scope" kits are first read within a load scope whose tree the compatibility check merged: the record is
// kept with what that merge read.
void KitRecordCacheTest::cachedReadEqualsPlainRead()
{
    QFETCH(QString, kit);
    const QString folder = m_cBase.filePath(kit);
    const std::string path = folder.toStdString();
    KitRecordCache::shared().clear();
    QStringList first;
    if (kit.startsWith("scope")) {
        const KitLoadScope scope;
        QCOMPARE(dk_check_compatibility(nullptr, path.c_str(), nullptr, true), int(DK_OK));
        first = readKit(path);
        kit = kit.mid(6);
    } else {
        first = readKit(path);
    }
    QCOMPARE(first.first(), QString::number(DK_OK));
    KitRecordCache::Record kept;
    QVERIFY(KitRecordCache::shared().find(WinDevkitManager::instance().recordKey(path, true), kept));
    QCOMPARE(readKit(path), first);

    if (kit == "description")
        replaceInFile(folder + "/sdk.xml", "<name>Kit</name>", "<name>Edited</name>");
    else if (kit == "extension")
        replaceInFile(folder + "/ext/e.xml", "<name>Extension</name>", "<name>Edited</name>");
    else if (kit == "added")
        QVERIFY(Maker::writeFile((folder + "/x.xml").toStdString(),
                                 "<root><info type=\"merge\"><description>Added</description></info></root>"));
    else if (kit == "removed")
        QVERIFY(QDir(folder + "/ext").removeRecursively());
    else if (kit == "dependency")
        replaceInFile(folder + "/deps/dep.xml", "dependency", "edited");
    else if (kit == "custom")
        QVERIFY(Maker::writeFile((folder + "/custom.xml").toStdString(),
                                 "<root><id><uuid>{C}</uuid></id><info><name>Custom</name></info></root>"));
    else if (kit == "extension sdk")
        QVERIFY(Maker::writeFile((folder + "/ext/sdk.xml").toStdString(),
                                 "<root><ext_id><uuid>{S}</uuid><devkit>{Fam}</devkit></ext_id>"
                                 "<ext_info><name>Folder</name></ext_info></root>"));
    else if (kit == "other")
        QVERIFY(QDir(folder).removeRecursively() && QDir().rename(m_cBase.filePath("another"), folder));
    const std::size_t blocks = WinDevkitManager::instance().blockCount(DevkitManager::Pool::ExtensionRecords);
    const QStringList again = readKit(path);
    QCOMPARE(WinDevkitManager::instance().blockCount(DevkitManager::Pool::ExtensionRecords), blocks);
    KitRecordCache::shared().clear();
    const QStringList plain = readKit(path);
    QCOMPARE(again, plain);
    QCOMPARE(again != first, kit != "unchanged");
}

void KitRecordCacheTest::manyInputsChangeSeenAnywhere_data()
{
    QTest::addColumn<QString>("kit");
    QTest::addColumn<int>("dependency");
    QTest::newRow("nothing changed") << "many unchanged" << -1;
    QTest::newRow("first dependency edited") << "many first" << 0;
    QTest::newRow("middle dependency edited") << "many middle" << kManyDependencies / 2;
    QTest::newRow("last dependency edited") << "many last" << kManyDependencies - 1;
    QTest::newRow("kit folder removed") << "many removed" << -2;
}

// A record read from many inputs: a change to any one of them is seen, by a check of all records as by a plain
// look-up, and the next read gives what a read without the cache gives.
void KitRecordCacheTest::manyInputsChangeSeenAnywhere()
{
    QFETCH(QString, kit);
    QFETCH(int, dependency);
    const QString folder = m_cBase.filePath(kit);
    const std::string path = folder.toStdString();
    KitRecordCache::shared().clear();
    const QStringList first = readKit(path);
    QCOMPARE(first.first(), QString::number(DK_OK));
    KitRecordCache::Record kept;
    QVERIFY(KitRecordCache::shared().find(WinDevkitManager::instance().recordKey(path, true), kept));
    const std::string other = m_cBase.filePath("unchanged").toStdString();
    readKit(other);

    if (dependency >= 0)
        replaceInFile(folder + "/deps/dep" + QString::number(dependency) + ".xml", "dependency", "edited");
    else if (dependency == -2)
        QVERIFY(QDir(folder).removeRecursively());
    {
        const KitRecordCache::Check::Use use(std::make_shared<KitRecordCache::Check>(KitRecordCache::shared()));
        QCOMPARE(KitRecordCache::shared().find(WinDevkitManager::instance().recordKey(path, true), kept),
                 dependency == -1);
        QVERIFY(KitRecordCache::shared().find(WinDevkitManager::instance().recordKey(other, true), kept));
    }
    QCOMPARE(KitRecordCache::shared().find(WinDevkitManager::instance().recordKey(path, true), kept),
             dependency == -1);
    const QStringList again = readKit(path);
    KitRecordCache::shared().clear();
    QCOMPARE(again, readKit(path));
    QCOMPARE(again != first, dependency != -1);
}

void KitRecordCacheTest::checkAnswersAsPlainRead_data()
{
    QTest::addColumn<QString>("kit");
    QTest::newRow("nothing changed") << "check unchanged";
    QTest::newRow("description edited before the check") << "check edited";
    QTest::newRow("kit removed before the check") << "check removed";
    QTest::newRow("description unreadable before the check") << "check corrupt";
    QTest::newRow("description edited after the check") << "check later";
}

// Records checked at once give what plain reads give for every change made before the check; a change made
// after it shows only once the check is no longer in use.
void KitRecordCacheTest::checkAnswersAsPlainRead()
{
    QFETCH(QString, kit);
    const QString folder = m_cBase.filePath(kit);
    const std::string path = folder.toStdString();
    KitRecordCache::shared().clear();
    const QStringList first = readKit(path);
    QCOMPARE(first.first(), QString::number(DK_OK));
    const QStringList other = readKit(m_cBase.filePath("unchanged").toStdString());

    if (kit == "check edited")
        replaceInFile(folder + "/sdk.xml", "<name>Kit</name>", "<name>Edited</name>");
    else if (kit == "check removed")
        QVERIFY(QDir(folder).removeRecursively());
    else if (kit == "check corrupt")
        QVERIFY(Maker::writeFile((folder + "/sdk.xml").toStdString(), "<root><id>"));
    const auto check = std::make_shared<KitRecordCache::Check>(KitRecordCache::shared());
    if (kit == "check later")
        replaceInFile(folder + "/sdk.xml", "<name>Kit</name>", "<name>Edited</name>");
    QStringList checked;
    {
        const KitRecordCache::Check::Use use(check);
        checked = readKit(path);
        QCOMPARE(readKit(m_cBase.filePath("unchanged").toStdString()), other);
    }
    const QStringList after = readKit(path);
    KitRecordCache::shared().clear();
    const QStringList plain = readKit(path);
    QCOMPARE(after, plain);
    QCOMPARE(checked, kit == "check later" ? first : plain);
    QCOMPARE(plain != first, kit != "check unchanged");
}

// A check closed while a use of it is still open answers for no record from then on: a change made after the
// check is seen at once.
void KitRecordCacheTest::checkClosedInUse()
{
    const QString folder = m_cBase.filePath("check closed");
    const std::string path = folder.toStdString();
    KitRecordCache::shared().clear();
    const QStringList first = readKit(path);
    QCOMPARE(first.first(), QString::number(DK_OK));
    auto check = std::make_shared<KitRecordCache::Check>(KitRecordCache::shared());
    replaceInFile(folder + "/sdk.xml", "<name>Kit</name>", "<name>Edited</name>");
    const KitRecordCache::Check::Use use(check);
    QCOMPARE(readKit(path), first);
    check->close();
    check.reset();
    const QStringList closed = readKit(path);
    QVERIFY(closed != first);
    KitRecordCache::shared().clear();
    QCOMPARE(readKit(path), closed);
}

QTEST_GUILESS_MAIN(KitRecordCacheTest)
#include "tst_kitrecordcache.moc"
