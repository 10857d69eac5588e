#include "utils/PersistentSettings.h"

#include <QDateTime>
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

QTEST_GUILESS_MAIN(TestPersistentSettings)
#include "tst_persistentsettings.moc"
