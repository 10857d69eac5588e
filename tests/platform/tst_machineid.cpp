/*
 * Checks how Platform::MachineId finds an id text in a list of files and turns it into a 64-bit
 * number. fromFiles goes through the files in order and takes the first whose first line is an id
 * of 32 hexadecimal digits, or returns an empty text. valueOf joins the two halves of such a text
 * into one number and gives 0 for other texts. The last test compares the results for the running
 * machine with these two steps.
 */
#include "platform/MachineId.h"

#include <QtTest>

using Platform::MachineId;

class tst_MachineId : public QObject
{
    Q_OBJECT

private slots:
    void fromFiles_data();
    void fromFiles();
    void valueOf_data();
    void valueOf();
    void thisMachine();
};

void tst_MachineId::fromFiles_data()
{
    QTest::addColumn<QByteArray>("first");   // null: no such file
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<QString>("expected");

    const QByteArray a("3d1219c7c4c5404aaa1f6d2a48adfda4\n");
    const QByteArray b("0123456789abcdef0123456789abcdef\n");
    QTest::newRow("first file") << a << b << "3d1219c7c4c5404aaa1f6d2a48adfda4";
    QTest::newRow("first missing") << QByteArray() << b << "0123456789abcdef0123456789abcdef";
    QTest::newRow("both missing") << QByteArray() << QByteArray() << "";
    // An empty array is not a null one: here the file exists without content, while QByteArray()
    // creates no file at all.
    QTest::newRow("first empty") << QByteArray("") << b << "0123456789abcdef0123456789abcdef";
    QTest::newRow("first uninitialized") << QByteArray("uninitialized\n") << b
                                         << "0123456789abcdef0123456789abcdef";
    QTest::newRow("neither valid") << QByteArray("uninitialized\n") << QByteArray("xyz") << "";
    // 31 digits, one too few, and no second file to fall back on.
    QTest::newRow("too short") << QByteArray("3d1219c7c4c5404aaa1f6d2a48adfda\n") << QByteArray() << "";
    QTest::newRow("upper case, blanks, no line end")
        << QByteArray("  3D1219C7C4C5404AAA1F6D2A48ADFDA4 ") << b << "3d1219c7c4c5404aaa1f6d2a48adfda4";
    // The two lines together hold 32 digits but must not be joined, so the second file supplies
    // the id.
    QTest::newRow("only the first line") << QByteArray("3d1219c7c4c5404a\naa1f6d2a48adfda4\n") << b
                                         << "0123456789abcdef0123456789abcdef";
}

void tst_MachineId::fromFiles()
{
    QFETCH(QByteArray, first);
    QFETCH(QByteArray, second);
    QFETCH(QString, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QStringList files{dir.filePath("machine-id"), dir.filePath("dbus-machine-id")};
    const QList<QByteArray> contents{first, second};
    for (int i = 0; i < files.size(); ++i) {
        if (contents.at(i).isNull())
            continue;
        QFile file(files.at(i));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file is closed at the end of each pass, so its bytes are written out before
        // fromFiles reads them.
        file.write(contents.at(i));
    }
    QCOMPARE(MachineId::fromFiles(files), expected);
}

void tst_MachineId::valueOf_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("value");

    QTest::newRow("low half only") << "00000000000000000000000000001a2b" << quint64(0x1a2b);
    // The upper half is 1 and the lower half 2. They share no bits, so the row shows that both
    // halves count, not which operation joins them.
    QTest::newRow("halves combined") << "00000000000000010000000000000002" << quint64(3);
    QTest::newRow("all bits") << "ffffffffffffffff0000000000000000" << ~quint64(0);
    QTest::newRow("empty") << "" << quint64(0);
    // One bad digit voids the whole text; the digits before it are not used.
    QTest::newRow("not hexadecimal") << "0000000000000000000000000000001g" << quint64(0);
    // Qt's own base 16 conversion accepts a 0x prefix, so valueOf has to refuse it separately.
    QTest::newRow("prefixed") << "0x000000000000000000000000000001a" << quint64(0);
}

void tst_MachineId::valueOf()
{
    QFETCH(QString, text);
    QFETCH(quint64, value);
    QCOMPARE(MachineId::valueOf(text), value);
}

void tst_MachineId::thisMachine()
{
    const QString text = MachineId::text();
    QCOMPARE(text, MachineId::fromFiles(MachineId::defaultFiles()));
    QCOMPARE(MachineId::value(), MachineId::valueOf(text));
    // A machine without a valid id file is allowed: the text is then empty.
    QVERIFY(text.isEmpty() || text.size() == 32);
}

QTEST_GUILESS_MAIN(tst_MachineId)
#include "tst_machineid.moc"
