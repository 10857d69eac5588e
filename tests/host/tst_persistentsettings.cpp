/*
 * Checks when saving a settings file really writes it, and what loading says of a file it cannot
 * read. To see a write, the tests set the file's modification time 100 seconds back and look
 * whether it has moved after the save. A save may be handed a Saved record from an earlier save or
 * load; loadChangeSave plays one scenario with or without such a record, and the two outcomes must
 * be equal. The functions ending in _data supply the rows for the test functions of the same name,
 * matched by column name.
 */
#include "utils/PersistentSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include "TestSupport.h"

#include <sys/stat.h>

// Settings files: written whole, read back, and left untouched when what would be written is there already.
class TestPersistentSettings : public QObject
{
    Q_OBJECT

private slots:
    void saveWritesOnlyChanges_data();
    void saveWritesOnlyChanges();
    void savedMapSkipsOnlyTheSame_data();
    void savedMapSkipsOnlyTheSame();
    void loadTellsMissingFromUnreadable_data();
    void loadTellsMissingFromUnreadable();
    void saveAfterLoadActsAsPlainSave_data();
    void saveAfterLoadActsAsPlainSave();
};

void TestPersistentSettings::saveWritesOnlyChanges_data()
{
    QTest::addColumn<QVariantMap>("second");
    QTest::addColumn<QByteArray>("onDisk"); // replaces the file between the saves when not empty
    QTest::addColumn<bool>("written");
    // The same map as in the test's first save; if one is changed without the other, the "same
    // map" row no longer stands for a save without a change.
    const QVariantMap cFirst{{"a", 1}, {"list", QStringList{"x", "y"}}};
    QTest::newRow("same map") << cFirst << QByteArray() << false;
    QTest::newRow("changed value") << QVariantMap{{"a", 2}, {"list", QStringList{"x", "y"}}} << QByteArray() << true;
    QTest::newRow("changed list") << QVariantMap{{"a", 1}, {"list", QStringList{"x"}}} << QByteArray() << true;
    // The map equals the one saved first, but the file now says 3, so the decision to skip has to
    // come from the file's content.
    QTest::newRow("file changed by someone else") << cFirst << QByteArray("{\"a\": 3}\n") << true;
}

void TestPersistentSettings::saveWritesOnlyChanges()
{
    QFETCH(QVariantMap, second);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, written);
    QTemporaryDir cDir;
    // The folder sub does not exist yet, so the first save has to create it.
    const QString cPath = cDir.filePath("sub/settings.json");
    QVERIFY(Utils::PersistentSettings::save(cPath, {{"a", 1}, {"list", QStringList{"x", "y"}}}));
    if (!onDisk.isEmpty()) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(onDisk);
    }
    const QDateTime cOld = QDateTime::currentDateTime().addSecs(-100);
    {
        QFile cFile(cPath);
        // ReadWrite, as WriteOnly alone would truncate the file. The block closes it before the
        // next save.
        QVERIFY(cFile.open(QIODevice::ReadWrite));
        QVERIFY(cFile.setFileTime(cOld, QFileDevice::FileModificationTime));
    }
    QVERIFY(Utils::PersistentSettings::save(cPath, second));
    // Example: if the first save is at 12:01:40, the mark is 12:00:00; a skipped save leaves it
    // there, a write moves it to the present.
    QCOMPARE(QFileInfo(cPath).lastModified() != cOld, written);
    QString cError;
    QCOMPARE(Utils::PersistentSettings::load(cPath, &cError), second);
    QVERIFY(cError.isEmpty());
}

void TestPersistentSettings::loadTellsMissingFromUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("error");
    QTest::addColumn<QString>("reason"); // in the error, where given
    QTest::newRow("missing: no settings yet") << "missing" << false << QString();
    QTest::newRow("a folder") << "folder" << true << QString();
    QTest::newRow("not settings") << "text" << true << QString();
    // Opening a pipe for reading blocks until a writer comes, so load has to find out the kind of
    // file before it opens it.
    QTest::newRow("a named pipe: not waited on") << "pipe" << true << "it is not a regular file";
}

// A missing file is an empty map without an error; one that is there but cannot be read gives an error.
void TestPersistentSettings::loadTellsMissingFromUnreadable()
{
    QFETCH(QString, kind);
    QFETCH(bool, error);
    QFETCH(QString, reason);
    QTemporaryDir cDir;
    const QString cPath = cDir.filePath("settings.json");
    if (kind == QLatin1String("pipe")) {
        QCOMPARE(::mkfifo(QFile::encodeName(cPath).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(cDir.path()).mkdir("settings.json"));
    } else if (kind == QLatin1String("text")) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        QVERIFY(cFile.write("not json\n") > 0);
    }
    QString cError;
    {
        const TestSupport::PipeRescue cRescue(cPath);
        // The map is empty for all four kinds, so it is the error text that tells a missing file
        // from an unreadable one.
        QVERIFY(Utils::PersistentSettings::load(cPath, &cError).isEmpty());
    }
    QCOMPARE(!cError.isEmpty(), error);
    QVERIFY2(cError.contains(reason), qPrintable(cError));
}

// A save that remembers what it wrote skips the next one only for the same values of the same types and the
// file as it left it.
void TestPersistentSettings::savedMapSkipsOnlyTheSame_data()
{
    QTest::addColumn<QVariantMap>("second");
    QTest::addColumn<QByteArray>("onDisk"); // replaces the file between the saves when not empty
    QTest::addColumn<bool>("written");
    const QVariantMap cFirst{{"a", 1}, {"inner", QVariantMap{{"b", true}, {"list", QVariantList{1, "x"}}}}};
    QTest::newRow("same map") << cFirst << QByteArray() << false;
    // A comparison that converts types would take 1 and "1" for equal and skip the write, leaving
    // a number in the file.
    QTest::newRow("number now its text")
        << QVariantMap{{"a", "1"}, {"inner", cFirst.value("inner")}} << QByteArray() << true;
    QTest::newRow("nested list changed")
        << QVariantMap{{"a", 1}, {"inner", QVariantMap{{"b", true}, {"list", QVariantList{1, "y"}}}}} << QByteArray()
        << true;
    QTest::newRow("file replaced by someone else") << cFirst << QByteArray("{\"a\": 3}\n") << true;
}

void TestPersistentSettings::savedMapSkipsOnlyTheSame()
{
    QFETCH(QVariantMap, second);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, written);
    QTemporaryDir cDir;
    const QString cPath = cDir.filePath("settings.json");
    Utils::PersistentSettings::Saved cSaved;
    QVERIFY(Utils::PersistentSettings::save(
        cPath, {{"a", 1}, {"inner", QVariantMap{{"b", true}, {"list", QVariantList{1, "x"}}}}}, &cSaved));
    // As if the first save had been a while ago, so that a second write shows in the file's time.
    const QDateTime cOld = QDateTime::currentDateTime().addSecs(-100);
    const auto setTime = [&cPath](const QDateTime& in_cTime) {
        QFile cFile(cPath);
        return cFile.open(QIODevice::ReadWrite) && cFile.setFileTime(in_cTime, QFileDevice::FileModificationTime);
    };
    QVERIFY(setTime(cOld));
    // setTime changed the file after the save had recorded it, so the record gets a new stamp;
    // else it would describe the file at its former time, and the skip by record would not be what
    // is tested.
    cSaved.m_cFile = Utils::FileStamp::of(cPath);
    if (!onDisk.isEmpty()) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(onDisk);
        cFile.close();
        // One second off the first mark, so the replaced file does not match the stamp. The file
        // is closed beforehand, as a late flush would move the time again.
        QVERIFY(setTime(cOld.addSecs(1)));
    }
    QVERIFY(Utils::PersistentSettings::save(cPath, second, &cSaved));
    const QDateTime cAfter = QFileInfo(cPath).lastModified();
    // A file left alone still has cOld, a replaced one cOld plus 1 s; another time than these two
    // means that the save wrote.
    QCOMPARE(cAfter != cOld && cAfter != cOld.addSecs(1), written);
    QCOMPARE(Utils::PersistentSettings::load(cPath), second);
}

namespace {

// What one run leaves behind, for comparing the two. cBytes stays empty when the path cannot be
// opened, as with a folder.
struct Outcome
{
    bool bSaved = false;
    bool bWritten = false;
    bool bFile = false;
    QByteArray cBytes;
};

// Sets a file up, loads it, lets "someone else" act on it, then saves the loaded map as changed by in_cChange:
// through a record of the load when in_bRecorded, else plainly.
Outcome loadChangeSave(const QString& in_cPath, const QByteArray& in_cInitial, const QString& in_cMeanwhile,
                       const QString& in_cChange, bool in_bRecorded)
{
    const QVariantMap cFirst{{"Count", 2},
                             {"Data.0", QVariantMap{{"Name", "a"}, {"Sticky", QStringList{"x", "y"}}, {"n", 1.5}}},
                             {"list", QVariantList{1, "x", true}}};
    // QFile does not create folders, and the branch that writes in_cInitial relies on the parent
    // folder being there.
    QDir().mkpath(QFileInfo(in_cPath).absolutePath());
    if (in_cInitial.isEmpty()) {
        Utils::PersistentSettings::save(in_cPath, cFirst);
    } else {
        QFile cFile(in_cPath);
        cFile.open(QIODevice::WriteOnly);
        cFile.write(in_cInitial);
    }
    // An old time, so that a write shows in the file's time.
    const QDateTime cOld = QDateTime::currentDateTime().addSecs(-100);
    const auto setTime = [&in_cPath](const QDateTime& in_cTime) {
        QFile cFile(in_cPath);
        cFile.open(QIODevice::ReadWrite);
        cFile.setFileTime(in_cTime, QFileDevice::FileModificationTime);
    };
    // Done before the load, so that a record takes in the old time and not that of the set-up.
    setTime(cOld);
    Utils::PersistentSettings::Saved cSaved;
    QVariantMap cMap = in_bRecorded ? Utils::PersistentSettings::load(in_cPath, &cSaved)
                                    : Utils::PersistentSettings::load(in_cPath);
    if (in_cMeanwhile == QLatin1String("edit") || in_cMeanwhile == QLatin1String("edit, same size and time")) {
        QFile cFile(in_cPath);
        cFile.open(QIODevice::ReadWrite);
        QByteArray cBytes = cFile.readAll();
        // The quoted a is the value of Name. "bb" makes the file one byte longer and gets a time 2
        // s later; "b" keeps the size and gets cOld back, so size and modification time give no
        // hint of the edit. As the text does not shrink, writing from position 0 leaves no old
        // tail.
        cBytes.replace("\"a\"", in_cMeanwhile == QLatin1String("edit") ? "\"bb\"" : "\"b\"");
        cFile.seek(0);
        cFile.write(cBytes);
        cFile.close();
        setTime(in_cMeanwhile == QLatin1String("edit") ? cOld.addSecs(2) : cOld);
    } else if (in_cMeanwhile == QLatin1String("touched")) {
        setTime(cOld.addSecs(1));
    } else if (in_cMeanwhile == QLatin1String("removed")) {
        QFile::remove(in_cPath);
    } else if (in_cMeanwhile == QLatin1String("folder removed")) {
        QDir(QFileInfo(in_cPath).absolutePath()).removeRecursively();
    } else if (in_cMeanwhile == QLatin1String("now a folder")) {
        // With a folder at the path the save has nowhere to write, and both runs must report that
        // alike.
        QFile::remove(in_cPath);
        QDir().mkpath(in_cPath);
    }
    if (in_cChange == QLatin1String("types")) { // what the owner's own types give: int and string lists
        cMap.insert("Count", cMap.value("Count").toInt());
        QVariantMap cData = cMap.value("Data.0").toMap();
        cData.insert("Sticky", cData.value("Sticky").toStringList());
        cMap.insert("Data.0", cData);
    } else if (in_cChange == QLatin1String("number as double")) {
        cMap.insert("Count", cMap.value("Count").toDouble());
    } else if (in_cChange == QLatin1String("value")) {
        cMap.insert("Count", 3);
    }
    // Taken after the other party's change and just before the save, so that only what the save
    // does counts as written. For a removed file bExisted is false, and the file's return is
    // enough to set bWritten.
    const bool bExisted = QFileInfo::exists(in_cPath);
    const QDateTime cBefore = QFileInfo(in_cPath).lastModified();
    Outcome cOutcome;
    cOutcome.bSaved = in_bRecorded ? Utils::PersistentSettings::save(in_cPath, cMap, &cSaved)
                                   : Utils::PersistentSettings::save(in_cPath, cMap);
    // A new QFileInfo, because one made before the save may hold cached values.
    const QFileInfo cAfter(in_cPath);
    cOutcome.bFile = cAfter.isFile();
    cOutcome.bWritten = cAfter.exists() != bExisted || cAfter.lastModified() != cBefore;
    QFile cFile(in_cPath);
    if (cFile.open(QIODevice::ReadOnly))
        cOutcome.cBytes = cFile.readAll();
    return cOutcome;
}

} // namespace

void TestPersistentSettings::saveAfterLoadActsAsPlainSave_data()
{
    QTest::addColumn<QByteArray>("initial"); // written by a save when empty
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("written");
    QTest::newRow("unchanged") << QByteArray() << QString() << "none" << false;
    QTest::newRow("own types: int and string list") << QByteArray() << QString() << "types" << false;
    QTest::newRow("number as double") << QByteArray() << QString() << "number as double" << false;
    QTest::newRow("value changed") << QByteArray() << QString() << "value" << true;
    // The map is saved as loaded, but a save writes its own layout, so the bytes differ and the
    // file is written.
    QTest::newRow("file in another layout") << QByteArray("{\"Count\":2,\"list\":[1,\"x\",true]}") << QString() << "none" << true;
    QTest::newRow("edited meanwhile") << QByteArray() << "edit" << "none" << true;
    QTest::newRow("edited, same size and time") << QByteArray() << "edit, same size and time" << "types" << true;
    QTest::newRow("touched meanwhile") << QByteArray() << "touched" << "none" << false;
    QTest::newRow("removed meanwhile") << QByteArray() << "removed" << "none" << true;
    QTest::newRow("folder removed meanwhile") << QByteArray() << "folder removed" << "types" << true;
    QTest::newRow("a folder now: cannot be written") << QByteArray() << "now a folder" << "none" << false;
    // load gives an empty map for text it cannot read, and saving that map replaces the text.
    QTest::newRow("unreadable at load") << QByteArray("not json") << QString() << "none" << true;
}

// A save after a load gives what a plain save gives, byte for byte, whatever happened to the file meanwhile.
void TestPersistentSettings::saveAfterLoadActsAsPlainSave()
{
    QFETCH(QByteArray, initial);
    QFETCH(QString, meanwhile);
    QFETCH(QString, change);
    QFETCH(bool, written);
    QTemporaryDir cRecordedDir;
    QTemporaryDir cPlainDir;
    // Two folders keep the runs apart. Of the expected values the table holds only written; for
    // the save's result, the kind of file and the bytes, the plain run is the yardstick.
    const Outcome cRecorded = loadChangeSave(cRecordedDir.filePath("sub/settings.json"), initial, meanwhile, change, true);
    const Outcome cPlain = loadChangeSave(cPlainDir.filePath("sub/settings.json"), initial, meanwhile, change, false);
    QCOMPARE(cRecorded.bWritten, written);
    QCOMPARE(cRecorded.bWritten, cPlain.bWritten);
    QCOMPARE(cRecorded.bSaved, cPlain.bSaved);
    QCOMPARE(cRecorded.bFile, cPlain.bFile);
    QCOMPARE(cRecorded.cBytes, cPlain.cBytes);
}

QTEST_GUILESS_MAIN(TestPersistentSettings)
#include "tst_persistentsettings.moc"
