/*
 * Checks how variable identities, each a core name plus a path, compare, copy and sort, and that
 * the manager's map keys agree with them. It also pins VariableManager's static helpers, which
 * recognise root prefixes and translate format names to numbers. A slot ending in _data fills a
 * table, and Qt Test runs the slot of the same name once for each row. The tests share no fields,
 * so each builds its own values and none relies on another having run.
 */
#include "debugger/engine/VariableId.h"
#include "debugger/engine/VariableKey.h"
#include "debugger/engine/VariableManager.h"

#include <QMap>
#include <QtTest>

using namespace Morvanth::Debugger;

class TestVariableId : public QObject
{
    Q_OBJECT

private slots:
    void order_data();
    void order();
    void mapVisitsDescending();
    void copies();
    void roots();
    void rootPrefixLength_data();
    void rootPrefixLength();
    void formats_data();
    void formats();
    void formatTableHasNoTwelve();
};

// The columns less and equal describe A against B. The order is descending: the greater core sorts
// first, and within one core the greater path, so less is true where A's text is the greater one.
void TestVariableId::order_data()
{
    QTest::addColumn<QString>("coreA");
    QTest::addColumn<QString>("pathA");
    QTest::addColumn<QString>("coreB");
    QTest::addColumn<QString>("pathB");
    QTest::addColumn<bool>("less");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same core: b before a") << "cpu0" << "/global/b" << "cpu0" << "/global/a" << true << false;
    QTest::newRow("same core: a after b") << "cpu0" << "/global/a" << "cpu0" << "/global/b" << false << false;
    QTest::newRow("greater core first") << "cpu1" << "/global/a" << "cpu0" << "/global/a" << true << false;
    QTest::newRow("core before path") << "cpu0" << "/global/z" << "cpu1" << "/global/a" << false << false;
    QTest::newRow("equal") << "cpu0" << "/global/a" << "cpu0" << "/global/a" << false << true;
    QTest::newRow("case counts") << "cpu0" << "/global/a" << "cpu0" << "/global/A" << true << false;
    // A path sorts after the longer paths it begins, so a map visits /global/s/a before /global/s.
    QTest::newRow("prefix after longer") << "cpu0" << "/global/s" << "cpu0" << "/global/s/a" << false << false;
    QTest::newRow("empty last") << "" << "" << "cpu0" << "/global/a" << false << false;
    QTest::newRow("first unit") << "cpu0" << "/b" << "cpu0" << "/a" << true << false;
    // Both paths are 18 units long and differ only in the last, past the 16 units that four blocks
    // of four cover, so the leftover units must be compared too.
    QTest::newRow("after blocks of four") << "cpu0" << "/frame/active/l123" << "cpu0" << "/frame/active/l124" << false
                                          << false;
    QTest::newRow("longer core") << "cpu00" << "/global/a" << "cpu0" << "/global/a" << true << false;
    QTest::newRow("latin above ascii") << "cpu0" << QString::fromUtf8("/global/\xc3\xa9") << "cpu0" << "/global/z"
                                       << true << false;
    // 0xFF21 would be negative as a signed 16-bit value and land on the wrong side of 'a'; units
    // have to compare as unsigned.
    QTest::newRow("units above 0x7fff") << "cpu0" << "/global/" + QString(QChar(0xFF21)) << "cpu0" << "/global/a" << true
                                        << false;
    // U+10000 is stored as the pair 0xD800 0xDC00. Its first unit is below 0xFFFF, so A is the
    // smaller text and sorts second, although its code point is the larger.
    QTest::newRow("surrogates by code unit") << "cpu0" << "/global/" + QString::fromUcs4(U"\U00010000") << "cpu0"
                                             << "/global/" + QString(QChar(0xFFFF)) << false << false;
}

void TestVariableId::order()
{
    QFETCH(QString, coreA);
    QFETCH(QString, pathA);
    QFETCH(QString, coreB);
    QFETCH(QString, pathB);
    QFETCH(bool, less);
    QFETCH(bool, equal);
    const VariableId cA(coreA, pathA);
    const VariableId cB(coreB, pathB);
    QCOMPARE(cA < cB, less);
    QCOMPARE(cA == cB, equal);
    QCOMPARE(cA != cB, !equal);
    // For an equal pair both directions must be false, so the reversed check holds only for
    // unequal ones.
    if (!equal)
        QCOMPARE(cB < cA, !less);
    // The manager's map keys order and match as the identities do.
    const VariableKey cKeyA(cA);
    const VariableKey cKeyB(cB);
    QCOMPARE(cKeyA < cKeyB, less);
    QCOMPARE(cKeyA == cKeyB, equal);
    QCOMPARE(cKeyA != cKeyB, !equal);
    if (!equal)
        QCOMPARE(cKeyB < cKeyA, !less);
    // Turning a key back into an identity must lose neither core nor path.
    QCOMPARE(VariableId(cKeyA), cA);
}

void TestVariableId::mapVisitsDescending()
{
    QMap<VariableId, int> cMap;
    cMap.insert(VariableId("cpu0", "/global/a"), 1);
    cMap.insert(VariableId("cpu1", "/global/a"), 2);
    cMap.insert(VariableId("cpu0", "/global/b"), 3);
    // Equal to the first key, so it overwrites the value 1 with 4 and the map stays at three
    // entries.
    cMap.insert(VariableId("cpu0", "/global/a"), 4);
    QCOMPARE(cMap.size(), 3);
    QCOMPARE(cMap.values(), QList<int>({2, 3, 4}));
}

void TestVariableId::copies()
{
    QObject cParent;
    VariableId cId("cpu0", "/global/x");
    cId.setParent(&cParent);
    cId.setObjectName("kept");
    const VariableId cCopy(cId);
    // A copy takes the core name and path but neither the QObject parent nor the object name.
    QCOMPARE(cCopy.parent(), nullptr);
    QVERIFY(cCopy.objectName().isEmpty());
    QCOMPARE(cCopy, cId);
    VariableId cOther("cpu1", "/global/y");
    cOther = cCopy;
    QCOMPARE(cOther.coreName, QString("cpu0"));
    QCOMPARE(cOther.path, QString("/global/x"));
    // Assignment likewise replaces only the identity: the target keeps its own parent and name.
    cId = VariableId();
    QCOMPARE(cId.parent(), &cParent);
    QCOMPARE(cId.objectName(), QString("kept"));
    QVERIFY(cId.isEmpty());
    cId.setParent(nullptr);
    QCOMPARE(QString(VariableId::staticMetaObject.className()), QString("Morvanth::Debugger::VariableId"));
    const VariableList cList{VariableId("cpu0", "/global/x")};
    QVERIFY(QVariant::fromValue(cList).value<VariableList>() == cList);
}

void TestVariableId::roots()
{
    // The comparison covers the order of the roots as well as their text.
    QCOMPARE(VariableManager::variableRoots(),
             QStringList({"/frame/active/", "/frame/asm/", "/frame/local/", "/frame/formal/", "/frame/statics/",
                          "/frame/file/", "/global/"}));
}

// The length includes the root's closing slash, as in 14 for /frame/active/. Without a matching
// root it is 0 and the path comes back unchanged.
void TestVariableId::rootPrefixLength_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("stripped");
    QTest::newRow("no slash after local") << "/frame/localx/y" << 0 << "/frame/localx/y";
    QTest::newRow("global alone") << "/global/" << 8 << "";
    QTest::newRow("active") << "/frame/active/x" << 14 << "x";
    QTest::newRow("element") << "/global/table/[3]" << 8 << "table/[3]";
    QTest::newRow("statics") << "/frame/statics/s/a" << 15 << "s/a";
    QTest::newRow("case matters") << "/Global/x" << 0 << "/Global/x";
    QTest::newRow("root word alone") << "/frame/local" << 0 << "/frame/local";
    QTest::newRow("empty") << "" << 0 << "";
}

void TestVariableId::rootPrefixLength()
{
    QFETCH(QString, path);
    QFETCH(int, length);
    QFETCH(QString, stripped);
    QCOMPARE(VariableManager::rootPrefixLength(path), length);
    QCOMPARE(VariableManager::stripRoot(path), stripped);
}

// Names match exactly, case and punctuation included; the rows that miss the table, the empty name
// among them, give 15.
void TestVariableId::formats_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("format");
    QTest::newRow("binary") << "binary" << 1;
    QTest::newRow("hex") << "hex" << 5;
    QTest::newRow("fractional") << "fractional Q1.x" << 11;
    QTest::newRow("symbolic alt") << "symbolic (alt)" << 13;
    QTest::newRow("other case") << "Hex" << 15;
    QTest::newRow("fractional without dot") << "fractional Q1x" << 15;
    QTest::newRow("fractional other case") << "fractional q1.x" << 15;
    QTest::newRow("unknown") << "decimal" << 15;
    QTest::newRow("empty") << "" << 15;
}

void TestVariableId::formats()
{
    QFETCH(QString, name);
    QFETCH(int, format);
    QCOMPARE(VariableManager::formatFromName(name), format);
}

void TestVariableId::formatTableHasNoTwelve()
{
    QList<int> cNumbers;
    for (const auto& cEntry : VariableManager::formatNames())
        cNumbers.append(cEntry.first);
    // The numbers jump from 11 to 13, so they can't serve as positions in the table. The fallback
    // 15 has no entry either.
    QCOMPARE(cNumbers, QList<int>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13}));
}

QTEST_GUILESS_MAIN(TestVariableId)
#include "tst_variableid.moc"
