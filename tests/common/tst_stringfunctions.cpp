/*
 * Tests the string helpers with tables of input and expected output, and two of them also with
 * random input against plain implementations kept here. Maps travel through the tables as lists of
 * entries: toMap() builds the map a row describes, the helper changes it in place, and toEntries()
 * turns the result back into a list in key order that can be compared. The random tests draw short
 * texts from two or three characters, so that matches, overlaps and shared folders turn up often.
 * Their generators have fixed seeds, so a failing case comes back on the next run.
 */
#include "common/StringFunctions.h"

#include <QRandomGenerator>
#include <QtTest>

using namespace Morvanth::Helper;

namespace {

QStringList toList(const std::vector<std::string>& in_cParts)
{
    QStringList cList;
    for (const std::string& cPart : in_cParts)
        cList.append(QString::fromStdString(cPart));
    return cList;
}

// "key=value" per entry, or "key" when the value equals the key.
std::map<std::string, std::string> toMap(const QStringList& in_cEntries)
{
    std::map<std::string, std::string> cMap;
    for (const QString& cEntry : in_cEntries) {
        // Without '=' the split gives one part, which serves as key and value, so "/a" stands for
        // "/a" mapped to itself. Only the last part counts as the value: "k=a=b" would give "b".
        const QStringList cParts = cEntry.split(QLatin1Char('='));
        cMap[cParts[0].toStdString()] = cParts.value(cParts.size() - 1).toStdString();
    }
    return cMap;
}

QStringList toEntries(const std::map<std::string, std::string>& in_cMap)
{
    QStringList cEntries;
    for (const auto& cEntry : in_cMap) {
        const QString cKey = QString::fromStdString(cEntry.first);
        const QString cValue = QString::fromStdString(cEntry.second);
        cEntries.append(cKey == cValue ? cKey : cKey + QLatin1Char('=') + cValue);
    }
    return cEntries;
}

// The plain forms: replace the first occurrence and search again from the start; prune by comparing every
// pair of keys.
QString plainReplaceAll(QString in_cText, const QString& in_cPattern, const QString& in_cReplacement)
{
    // Each round searches the whole text again, so an occurrence formed by the last replacement is
    // found too: "xaab" with "ab" to "b" becomes "xab", then "xb". An empty pattern matches at 0
    // every time, and the loop would not end.
    for (int n = in_cText.indexOf(in_cPattern); n >= 0; n = in_cText.indexOf(in_cPattern))
        in_cText = in_cText.left(n) + in_cReplacement + in_cText.mid(n + in_cPattern.size());
    return in_cText;
}

void plainCollapse(std::map<std::string, std::string>& io_cMap, char in_cSeparator)
{
    // Collected first and erased afterwards, because erasing inside the loops would invalidate the
    // iterators in use. A key that contains several others is listed more than once; erasing it
    // again does nothing.
    std::vector<std::string> cPruned;
    for (const auto& cA : io_cMap)
        for (const auto& cB : io_cMap)
            if (cA.first != cB.first && cA.first.find(cB.first) != std::string::npos)
                cPruned.push_back(cA.first);
    for (const std::string& cKey : cPruned)
        io_cMap.erase(cKey);
    for (;;) {
        // One pass moves the entries to their parent folders. The keys /s/a/x.c, /s/a/y.c and
        // /s/b/z.c become /s/a and /s/b, then /s; each of these passes shrinks the map, so its
        // result is kept.
        std::map<std::string, std::string> cNew;
        for (const auto& cEntry : io_cMap) {
            const std::size_t p = cEntry.first.rfind(in_cSeparator);
            if (p == std::string::npos) {
                cNew[cEntry.first] = cEntry.second;
                continue;
            }
            // The value loses as many characters as the key: in /s/a/x.c the separator is at 4, so
            // 4 of the 8 characters go, and /mnt/s/a/x.c becomes /mnt/s/a. A value shorter than
            // the cut stays whole. Where two keys get the same parent, the later one in key order
            // leaves its value.
            const std::size_t nCut = cEntry.first.size() - p;
            const std::string& v = cEntry.second;
            cNew[cEntry.first.substr(0, p)] = v.size() < nCut ? v : v.substr(0, v.size() - nCut);
        }
        // A pass that merges nothing is thrown away, which leaves the keys as they were before it:
        // /a/x.c and /q/y.c would become /a and /q, still two, so the full names stay. An empty
        // map ends here as well.
        if (cNew.size() >= io_cMap.size())
            return;
        io_cMap = cNew;
    }
}

QString randomText(QRandomGenerator& io_cRandom, const char* in_pAlphabet, int in_nMaxLength)
{
    const int nLength = int(io_cRandom.bounded(in_nMaxLength + 1));
    const int nAlphabet = int(qstrlen(in_pAlphabet));
    QString cText;
    for (int n = 0; n < nLength; ++n)
        cText.append(QLatin1Char(in_pAlphabet[io_cRandom.bounded(nAlphabet)]));
    return cText;
}

} // namespace

class TestStringFunctions : public QObject
{
    Q_OBJECT

private slots:
    void splitString_data();
    void splitString();
    void replaceAll_data();
    void replaceAll();
    void replaceAllMatchesRepeatedFirstReplacement();
    void replaceChar_data();
    void replaceChar();
    void variableNames_data();
    void variableNames();
    void variablePrefixOut();
    void collapseToParentFolders_data();
    void collapseToParentFolders();
    void collapseMatchesPairwisePruning();
    void stripPathPrefixes_data();
    void stripPathPrefixes();
    void uriSegments_data();
    void uriSegments();
};

void TestStringFunctions::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("trailing separator") << "a:b:" << QStringList{"a", "b", ""};
    QTest::newRow("empty middle part") << "a::b" << QStringList{"a", "", "b"};
    QTest::newRow("empty text") << "" << QStringList{""};
    QTest::newRow("no separator") << "abc" << QStringList{"abc"};
    QTest::newRow("separator only") << ":" << QStringList{"", ""};
}

void TestStringFunctions::splitString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, parts);
    QCOMPARE(toList(Morvanth::Helper::splitString(text.toStdString(), ':')), parts);
}

void TestStringFunctions::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("result");
    QTest::newRow("arrows") << "a->b->c" << "->" << "/" << "a/b/c";
    // Removing the inner "ab" of "aabb" leaves another "ab", which has to go as well.
    QTest::newRow("created occurrences removed") << "aabb" << "ab" << "" << "";
    QTest::newRow("created occurrence replaced") << "xaab" << "ab" << "b" << "xb";
    QTest::newRow("overlap, first wins") << "ababa" << "aba" << "" << "ba";
    // Goes abab, baab, baba, bbaa: each step moves a b in front of an a until no "ab" is left.
    QTest::newRow("longer replacement") << "abab" << "ab" << "ba" << "bbaa";
    QTest::newRow("no occurrence") << "abc" << "x" << "y" << "abc";
    // Replacing until no "a" is left would never end here, so the text is expected back unchanged.
    QTest::newRow("replacement contains pattern") << "aaa" << "a" << "ba" << "aaa";
    QTest::newRow("empty pattern") << "abc" << "" << "x" << "abc";
}

void TestStringFunctions::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(QString, replacement);
    QFETCH(QString, result);
    QCOMPARE(Morvanth::Helper::replaceAll(text, pattern, replacement), result);
}

void TestStringFunctions::replaceAllMatchesRepeatedFirstReplacement()
{
    QRandomGenerator cRandom(7);
    for (int n = 0; n < 20000; ++n) {
        const QString cText = randomText(cRandom, "ab", 12);
        const QString cPattern = randomText(cRandom, "ab", 3);
        // Shorter replacements always end; the plain form loops on others that contain the pattern.
        const QString cReplacement = randomText(cRandom, "ab", qMax(0, cPattern.size() - 1));
        // Skipped only after all three texts are drawn; plainReplaceAll() would not return for an
        // empty pattern.
        if (cPattern.isEmpty())
            continue;
        QCOMPARE(Morvanth::Helper::replaceAll(cText, cPattern, cReplacement),
                 plainReplaceAll(cText, cPattern, cReplacement));
    }
}

void TestStringFunctions::replaceChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("from");
    QTest::addColumn<QChar>("to");
    QTest::addColumn<QString>("result");
    QTest::newRow("every dot") << "a.b.c" << QChar('.') << QChar('/') << "a/b/c";
    QTest::newRow("none") << "abc" << QChar('.') << QChar('/') << "abc";
    QTest::newRow("equal characters") << "a.b" << QChar('.') << QChar('.') << "a.b";
}

void TestStringFunctions::replaceChar()
{
    QFETCH(QString, text);
    QFETCH(QChar, from);
    QFETCH(QChar, to);
    QFETCH(QString, result);
    QCOMPARE(Morvanth::Helper::replaceChar(text, from, to), result);
}

// prefixLength includes the slash behind the prefix: "/frame/" has 7 characters and the prefix
// given back is the first 6. In the rest a slash before a bracket disappears and the others become
// dots, so a/b/[2] turns into a.b[2].
void TestStringFunctions::variableNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("prefixLength");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("frame") << "/frame/a/b/[2]" << 7 << "a.b[2]" << "/frame";
    QTest::newRow("global") << "/global/s/[0]/f" << 8 << "s[0].f" << "/global";
    QTest::newRow("two dimensions") << "/global/m/[1]/[2]" << 8 << "m[1][2]" << "/global";
    QTest::newRow("plain") << "/frame/local/x" << 13 << "x" << "/frame/local";
}

// Both directions: the name of a path, and the root-less path of that name.
void TestStringFunctions::variableNames()
{
    QFETCH(QString, path);
    QFETCH(int, prefixLength);
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QString cPrefix;
    QCOMPARE(variablePathToName(path, prefixLength, &cPrefix), name);
    QCOMPARE(cPrefix, prefix);
    QCOMPARE(variablePathToName(path, prefixLength), name);
    QCOMPARE(nameToVariablePath(name), path.mid(prefixLength));
}

// With a prefix length of 0 there is no prefix to give back, and the caller's string has to keep
// its earlier text.
void TestStringFunctions::variablePrefixOut()
{
    QString cPrefix = QStringLiteral("kept");
    QCOMPARE(variablePathToName(QStringLiteral("a/[1]"), 0, &cPrefix), QStringLiteral("a[1]"));
    QCOMPARE(cPrefix, QStringLiteral("kept"));
}

void TestStringFunctions::collapseToParentFolders_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("result");
    QTest::newRow("two merging passes") << QStringList{"/s/a/x.c", "/s/a/y.c", "/s/b/z.c"} << "/" << QStringList{"/s"};
    QTest::newRow("nothing merges") << QStringList{"/a/x.c", "/q/y.c"} << "/" << QStringList{"/a/x.c", "/q/y.c"};
    QTest::newRow("containing key pruned") << QStringList{"C:/a", "C:/a/b.c"} << "/" << QStringList{"C:/a"};
    // The key a.c is found at the end of /x/data.c, since containment is tested at any position
    // and not by whole folder names.
    QTest::newRow("contained anywhere") << QStringList{"/x/data.c", "a.c"} << "/" << QStringList{"a.c"};
    QTest::newRow("empty key is in every key") << QStringList{"", "/a", "/b/c"} << "/" << QStringList{""};
    QTest::newRow("backslashes") << QStringList{"C:\\s\\a\\x.c", "C:\\s\\a\\y.c"} << "\\" << QStringList{"C:\\s\\a"};
    QTest::newRow("values cut like keys")
        << QStringList{"/s/a/x.c=/mnt/s/a/x.c", "/s/b/y.c=/mnt/s/b/y.c", "/s/b/z.c=/mnt/s/b/z.c"} << "/"
        << QStringList{"/s=/mnt/s"};
    // The cut is 4 characters for both keys, more than the values have, so v and w stay whole;
    // both keys become /s/a and the later one wins.
    QTest::newRow("short value kept, last wins")
        << QStringList{"/s/a/x.c=v", "/s/a/y.c=w"} << "/" << QStringList{"/s/a=w"};
    QTest::newRow("empty map") << QStringList{} << "/" << QStringList{};
}

void TestStringFunctions::collapseToParentFolders()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, separator);
    QFETCH(QStringList, result);
    std::map<std::string, std::string> cMap = toMap(entries);
    Morvanth::Helper::collapseToParentFolders(cMap, separator.toLatin1().at(0));
    QCOMPARE(toEntries(cMap), result);
}

void TestStringFunctions::collapseMatchesPairwisePruning()
{
    QRandomGenerator cRandom(11);
    for (int n = 0; n < 3000; ++n) {
        std::map<std::string, std::string> cMap;
        const int nKeys = int(cRandom.bounded(8));
        for (int k = 0; k < nKeys; ++k) {
            const std::string cKey = randomText(cRandom, "ab/", 6).toStdString();
            // Key and value are equal and lose the same number of characters, so they stay equal
            // and toEntries() prints one name per entry. A key drawn twice leaves the map with
            // fewer than nKeys entries.
            cMap[cKey] = cKey;
        }
        std::map<std::string, std::string> cExpected = cMap;
        plainCollapse(cExpected, '/');
        Morvanth::Helper::collapseToParentFolders(cMap, '/');
        QCOMPARE(toEntries(cMap), toEntries(cExpected));
    }
}

void TestStringFunctions::stripPathPrefixes_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QStringList>("kept");
    QTest::addColumn<QString>("result");
    QTest::newRow("no slash") << "make all -j4" << QStringList{} << "make all -j4";
    QTest::newRow("quoted path with space")
        << "tool /kit/bin/x.exe -f \"/my src/a.c\"" << QStringList{} << "tool x.exe -f \"a.c\"";
    QTest::newRow("kept prefix")
        << "tool /kit/bin/x.exe -f \"/my src/a.c\"" << QStringList{"/kit"} << "tool /kit/bin/x.exe -f \"a.c\"";
    QTest::newRow("kept prefix is case-sensitive") << "tool /kit/bin/x" << QStringList{"/Kit"} << "tool x";
    QTest::newRow("same folder everywhere") << "cp /a/x /a/y" << QStringList{} << "cp x y";
    QTest::newRow("quote without space") << "cc '/inc/x.h' /src/y.c" << QStringList{} << "cc 'x.h' y.c";
    QTest::newRow("relative path") << "cc src/main.c" << QStringList{} << "cc main.c";
    // The only slash of /x is its first character, so there is no folder in front of the name to
    // cut.
    QTest::newRow("lone slash is no folder") << "cmd /x a/b/c" << QStringList{} << "cmd /x c";
    QTest::newRow("matched quote") << "run \"/p/my dir/a.c\"" << QStringList{} << "run \"a.c\"";
    // Without a closing quote the space separates two paths: /p/my becomes my and dir/a.c becomes
    // a.c. In the next row /my keeps its lone slash.
    QTest::newRow("unmatched quote protects nothing") << "run \"/p/my dir/a.c" << QStringList{} << "run \"my a.c";
    QTest::newRow("unmatched quote after lone slash") << "run \"/my dir/a.c" << QStringList{} << "run \"/my a.c";
}

void TestStringFunctions::stripPathPrefixes()
{
    QFETCH(QString, command);
    QFETCH(QStringList, kept);
    QFETCH(QString, result);
    QCOMPARE(Morvanth::Helper::stripPathPrefixes(command, kept), result);
}

void TestStringFunctions::uriSegments_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("last");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");
    QTest::newRow("scheme and host") << "device://a/b" << 0 << 1 << true << "device://a";
    QTest::newRow("whole") << "device://a/b" << 0 << 2 << true << "device://a/b";
    QTest::newRow("scheme only") << "device://a/b" << 0 << 0 << true << "device:/";
    QTest::newRow("not from 0") << "device://a/b" << 1 << 2 << true << "/a/b";
    QTest::newRow("last") << "device://a/b" << -1 << -1 << true << "/b";
    QTest::newRow("last two") << "device://a/b" << -2 << -1 << true << "/a/b";
    QTest::newRow("empty last segment") << "device://" << -1 << -1 << true << "/";
    QTest::newRow("double slash inside") << "dev://a//b" << 1 << 2 << true << "/a//b";
    QTest::newRow("no ://") << "device:/a" << -1 << -1 << false << "unchanged";
    QTest::newRow("too short") << "ab" << 0 << 0 << false << "unchanged";
    QTest::newRow("mixed signs") << "device://a/b" << 0 << -1 << false << "unchanged";
    QTest::newRow("mixed signs reversed") << "device://a/b" << -1 << 0 << false << "unchanged";
    QTest::newRow("past the end") << "device://a/b" << 0 << 3 << false << "unchanged";
    QTest::newRow("before the start") << "device://a/b" << -4 << -1 << false << "unchanged";
}

void TestStringFunctions::uriSegments()
{
    QFETCH(QString, uri);
    QFETCH(int, first);
    QFETCH(int, last);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    // Filled beforehand, because a refused range has to leave the output string untouched.
    std::string cText = "unchanged";
    QCOMPARE(Morvanth::Helper::uriSegments(uri.toStdString(), first, last, cText), ok);
    QCOMPARE(QString::fromStdString(cText), text);
}

QTEST_APPLESS_MAIN(TestStringFunctions)
#include "tst_stringfunctions.moc"
