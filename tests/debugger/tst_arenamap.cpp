/*
 * Compares ArenaMap with a std::map that receives the same writes, so order, overwriting and
 * lookup are judged by the standard container and not by hand-written results. The data rows pass
 * through write() into both maps, which are then walked side by side. The second test is about
 * ownership of the texts: copies must outlive the original, and a move must leave earlier views
 * usable.
 */
#include "debugger/engine/ArenaMap.h"

#include <QtTest>

#include <map>
#include <string>

using Morvanth::Debugger::ArenaMap;

namespace {

using Reference = std::map<std::string, std::string>;

// "key=value" items written in order; the same writes to a plain map give what the arena map must hold.
void write(const QStringList& in_cItems, ArenaMap<std::string_view>& io_cMap, Reference& io_cReference)
{
    for (const QString& cItem : in_cItems) {
        // The split is at the first equals sign: "=root" gives an empty key and "/b=" an empty
        // value.
        const std::string cKey = cItem.section('=', 0, 0).toStdString();
        const std::string cValue = cItem.section('=', 1).toStdString();
        // Both strings end with this round of the loop, so a map of views has to store the
        // characters itself.
        io_cMap.insert_or_assign(cKey, cValue);
        io_cReference.insert_or_assign(cKey, cValue);
    }
}

} // namespace

class TestArenaMap : public QObject
{
    Q_OBJECT

private slots:
    void holdsWhatAPlainMapHolds_data();
    void holdsWhatAPlainMapHolds();
    void copiesAndMovesKeepTheirTexts();
};

void TestArenaMap::holdsWhatAPlainMapHolds_data()
{
    QTest::addColumn<QStringList>("items");

    QTest::newRow("ascending") << QStringList{"/a=1", "/a/FILE.  1=x.c", "/a/FILE.  1/PHYSICAL=/s/x.c", "/a/FILE.  2=y.c"};
    QTest::newRow("descending") << QStringList{"/c=3", "/b=2", "/a=1"};
    // Writes /a again while /b follows it and /b while it is last, then gives /b an empty text.
    // The result is /a=one and an empty /b.
    QTest::newRow("a key written again, before and at the end")
        << QStringList{"/a=1", "/b=2", "/a=one", "/b=two", "/b="};
    // Keys are ordered as text, not as numbers: 100, 1000, 101, 999.
    QTest::newRow("counters past three digits") << QStringList{"/F.999=a", "/F.1000=b", "/F.100=c", "/F.101=d"};
    // std::string compares bytes as unsigned, so the UTF-8 bytes of the umlaut must sort above
    // ASCII in the arena map too.
    QTest::newRow("bytes above 0x7f and empty texts")
        << QStringList{QString::fromUtf8("/m\u00fcller=\u00e9"), "/z=", "=root", "/a/b=/a"};
}

void TestArenaMap::holdsWhatAPlainMapHolds()
{
    QFETCH(QStringList, items);
    ArenaMap<std::string_view> cMap;
    Reference cReference;
    write(items, cMap, cReference);
    QCOMPARE(cMap.toMap(), cReference);
    QCOMPARE(cMap.size(), cReference.size());
    // The sizes were compared before, so this iterator cannot run past the end inside the loop.
    auto itReference = cReference.begin();
    for (const auto& cEntry : cMap) {
        QCOMPARE(std::string(cEntry.first), itReference->first);
        QCOMPARE(std::string(cMap.at(cEntry.first)), itReference->second);
        ++itReference;
    }
    QCOMPARE(cMap.count("/absent"), size_t(0));
    QVERIFY(cMap.value("/absent").empty());
    QVERIFY_EXCEPTION_THROWN(cMap.at("/absent"), std::out_of_range);
}

// A symbol file's record is copied whole and moved within its list: each copy owns its texts, and a move
// keeps the views handed out before it.
void TestArenaMap::copiesAndMovesKeepTheirTexts()
{
    Reference cReference;
    // Held by pointer so that it can be destroyed while its copies and views are still in use.
    auto pOriginal = std::make_unique<ArenaMap<std::string_view>>();
    write({"/a=first", "/b=second"}, *pOriginal, cReference);
    ArenaMap<std::string_view> cCopy(*pOriginal);
    ArenaMap<std::string_view> cAssigned;
    // The old entry must vanish on assignment. write() puts it into the reference as well, so it
    // is erased there below.
    write({"/old=gone"}, cAssigned, cReference);
    cAssigned = *pOriginal;
    cReference.erase("/old");
    const std::string_view cView = pOriginal->at("/b");
    ArenaMap<std::string_view> cMoved(std::move(*pOriginal));
    QCOMPARE(std::string(cView), std::string("second"));
    // The same address, not just the same text: the move hands over the storage instead of copying
    // it.
    QCOMPARE(cMoved.find("/b")->second.data(), cView.data());
    pOriginal.reset();
    // Adding to the moved map must not show in the two copies compared next.
    cMoved.insert_or_assign("/c", "third");
    QCOMPARE(cCopy.toMap(), cReference);
    QCOMPARE(cAssigned.toMap(), cReference);
    const auto& cSelf = cCopy;
    cCopy = cSelf;
    QCOMPARE(cCopy.toMap(), cReference);
    cCopy.clear();
    QVERIFY(cCopy.empty() && cCopy.begin() == cCopy.end());
    // Clearing one copy leaves the other with its two entries.
    QCOMPARE(cAssigned.size(), size_t(2));
}

QTEST_APPLESS_MAIN(TestArenaMap)
#include "tst_arenamap.moc"
