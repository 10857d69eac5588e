/*
 * Checks which configuration folder the program gets with the environment variable unset, empty or
 * set.
 */
#include "platform/ConfigFolder.h"

#include <QStandardPaths>
#include <QtTest>

class TestConfigFolder : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void folder_data();
    void folder();
};

void TestConfigFolder::cleanup()
{
    // The environment belongs to the whole process, so a value left by one row would reach the
    // next.
    qunsetenv("ZELK_IDE_CONFIG_DIR");
}

void TestConfigFolder::folder_data()
{
    QTest::addColumn<QByteArray>("variable"); // null: unset
    QTest::addColumn<QString>("expected");    // empty: the program's own standard folder
    QTest::newRow("unset") << QByteArray() << QString();
    // An empty, non-null array does set the variable, to an empty value, which has to count like
    // an unset one.
    QTest::newRow("empty") << QByteArray("") << QString();
    QTest::newRow("set") << QByteArray("/tmp/sandbox/config") << "/tmp/sandbox/config";
}

// The variable moves the folder; otherwise it is the program's own folder, never the shared ~/.config.
void TestConfigFolder::folder()
{
    QFETCH(QByteArray, variable);
    QFETCH(QString, expected);
    if (!variable.isNull())
        qputenv("ZELK_IDE_CONFIG_DIR", variable);
    // The expected path is asked from Qt at run time, since it depends on the user and the
    // application name.
    if (expected.isEmpty()) {
        QCOMPARE(Platform::configFolder(), QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation));
        QVERIFY(Platform::configFolder() != QStandardPaths::writableLocation(QStandardPaths::ConfigLocation));
    } else {
        QCOMPARE(Platform::configFolder(), expected);
    }
}

QTEST_GUILESS_MAIN(TestConfigFolder)
#include "tst_configfolder.moc"
