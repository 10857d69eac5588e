#include "utils/PersistentSettings.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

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
};

void TestPersistentSettings::saveWritesOnlyChanges_data()
{
    QTest::addColumn<QVariantMap>("second");
    QTest::addColumn<QByteArray>("onDisk"); // replaces the file between the saves when not empty
    QTest::addColumn<bool>("written");
    const QVariantMap cFirst{{"a", 1}, {"list", QStringList{"x", "y"}}};
    QTest::newRow("same map") << cFirst << QByteArray() << false;
    QTest::newRow("changed value") << QVariantMap{{"a", 2}, {"list", QStringList{"x", "y"}}} << QByteArray() << true;
    QTest::newRow("changed list") << QVariantMap{{"a", 1}, {"list", QStringList{"x"}}} << QByteArray() << true;
    QTest::newRow("file changed by someone else") << cFirst << QByteArray("{\"a\": 3}\n") << true;
}

void TestPersistentSettings::saveWritesOnlyChanges()
{
    QFETCH(QVariantMap, second);
    QFETCH(QByteArray, onDisk);
    QFETCH(bool, written);
    QTemporaryDir cDir;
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
        QVERIFY(cFile.open(QIODevice::ReadWrite));
        QVERIFY(cFile.setFileTime(cOld, QFileDevice::FileModificationTime));
    }
    QVERIFY(Utils::PersistentSettings::save(cPath, second));
    QCOMPARE(QFileInfo(cPath).lastModified() != cOld, written);
    QString cError;
    QCOMPARE(Utils::PersistentSettings::load(cPath, &cError), second);
    QVERIFY(cError.isEmpty());
}

void TestPersistentSettings::loadTellsMissingFromUnreadable_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("error");
    QTest::newRow("missing: no settings yet") << "missing" << false;
    QTest::newRow("a folder") << "folder" << true;
    QTest::newRow("not settings") << "text" << true;
}

// A missing file is an empty map without an error; one that is there but cannot be read gives an error.
void TestPersistentSettings::loadTellsMissingFromUnreadable()
{
    QFETCH(QString, kind);
    QFETCH(bool, error);
    QTemporaryDir cDir;
    const QString cPath = cDir.filePath("settings.json");
    if (kind == QLatin1String("folder")) {
        QVERIFY(QDir(cDir.path()).mkdir("settings.json"));
    } else if (kind == QLatin1String("text")) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        QVERIFY(cFile.write("not json\n") > 0);
    }
    QString cError;
    QVERIFY(Utils::PersistentSettings::load(cPath, &cError).isEmpty());
    QCOMPARE(!cError.isEmpty(), error);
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
    cSaved.m_cFile = Utils::FileStamp::of(cPath);
    if (!onDisk.isEmpty()) {
        QFile cFile(cPath);
        QVERIFY(cFile.open(QIODevice::WriteOnly));
        cFile.write(onDisk);
        cFile.close();
        QVERIFY(setTime(cOld.addSecs(1)));
    }
    QVERIFY(Utils::PersistentSettings::save(cPath, second, &cSaved));
    const QDateTime cAfter = QFileInfo(cPath).lastModified();
    QCOMPARE(cAfter != cOld && cAfter != cOld.addSecs(1), written);
    QCOMPARE(Utils::PersistentSettings::load(cPath), second);
}

QTEST_GUILESS_MAIN(TestPersistentSettings)
#include "tst_persistentsettings.moc"
