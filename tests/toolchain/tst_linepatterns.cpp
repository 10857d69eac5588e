/*
 * Checks a hand-written line matcher against QRegExp, which serves as the reference. Both tests
 * hand their lines to difference(), which runs the matcher and the expression for one pattern and
 * describes the first mismatch in success, start or captured groups; an empty string means they
 * agree. One test takes fixed lines with awkward shapes, the other random lines put together from
 * fragments.
 */
#include "vrn/toolchain/LinePatterns.h"

#include <QRandomGenerator>
#include <QRegExp>
#include <QtTest>

using Morvanth::Vrn::LinePatterns;

namespace {

// A pattern missing from this table is tested by neither test. Failure messages print the enum
// value, not the index here.
const LinePatterns::Pattern g_cPatterns[] = {LinePatterns::InFile, LinePatterns::XmlFile, LinePatterns::Plain,
                                             LinePatterns::NoLine, LinePatterns::Linker, LinePatterns::Fatal};

// Where the hand-written matcher and the expression as a minimal QRegExp differ on the line, or empty.
QString difference(LinePatterns::Pattern in_nPattern, const QString& in_cLine)
{
    QRegExp cExpression(QString::fromLatin1(LinePatterns::expression(in_nPattern)));
    // Minimal matching makes every quantifier take as little as it can; with greedy ones the
    // captures of lines with several quotes or colons could differ.
    cExpression.setMinimal(true);
    LinePatterns::Groups cGroups;
    const bool bMatched = LinePatterns::match(in_nPattern, in_cLine, cGroups);
    // indexIn() gives -1 for no match and also fills the captures that cap() reads below.
    const int nStart = cExpression.indexIn(in_cLine);
    if (bMatched != (nStart >= 0))
        return QStringLiteral("matched %1, expression at %2").arg(bMatched).arg(nStart);
    // Past the first check both sides agree, so here neither matched and there are no groups to
    // compare.
    if (!bMatched)
        return QString();
    // The pointer difference is an offset only because group 0 refers to the characters of
    // in_cLine itself; a group over a copy would make it meaningless.
    if (cGroups[0].data() - in_cLine.constData() != nStart)
        return QStringLiteral("match starts at %1, expression at %2")
            .arg(cGroups[0].data() - in_cLine.constData())
            .arg(nStart);
    // captureCount() leaves out group 0, the whole match, hence the <=. A null and an empty string
    // compare equal, so an unset group counts as an empty one.
    for (int nGroup = 0; nGroup <= cExpression.captureCount(); ++nGroup)
        if (cGroups[nGroup].toString() != cExpression.cap(nGroup))
            return QStringLiteral("group %1 is \"%2\", expression \"%3\"")
                .arg(nGroup)
                .arg(cGroups[nGroup].toString(), cExpression.cap(nGroup));
    return QString();
}

} // namespace

// The six diagnostic patterns matched by hand give what their expressions give as minimal QRegExps.
class TestLinePatterns : public QObject
{
    Q_OBJECT

private slots:
    void likeRegExp_data();
    void likeRegExp();
    void generatedLines_data();
    void generatedLines();
};

void TestLinePatterns::likeRegExp_data()
{
    QTest::addColumn<QString>("line");
    // QChar takes the first two as spaces and the third as a digit, so a matcher that knows just
    // ASCII could differ from QRegExp here.
    const QChar cNel(0x85), cNoBreak(0xa0), cArabicThree(0x663);
    const QStringList cLines = {
        "",
        "\"a.c\" line 12: error: bad thing",
        "\"a.c\" line : warning: x",
        "\"a\" line 1: \"b\" line 2: x: y",
        "x \"a.c\" line 3: error: two: parts: here",
        "\"a.c\"\tline\t4:\tnote",
        "\"a.c\" line 4:",
        "\"a.c\" line 4: no kind",
        "\"one\" two\" line 5: warning: w",
        "Warning : unused x - file path:b.c line:7 column:3",
        "a : b : c - file path:d - file path:e line:1 column:2 line:3 column:4",
        "a : b - file path:c line:x column:1 line:2 column:",
        "Error : x - file path:c line:12column:1",
        "\"d.c\" cannot open",
        "\"d.c\"",
        "\"a\" \"b\" c",
        "x.c:12: undefined symbol foo",
        "x.c:12:34",
        "a:1:2:b",
        "first\nsecond.c:7: bad",
        "ld: fatal: out of memory",
        "::",
        ":a:b",
        "a:b:1",
        "\"n" + QString(cNel) + "line" + cNoBreak + "9:" + cNel + "m: k",
        "f.c:" + QString(cArabicThree) + ": arabic digit",
        "\"u\" line " + QString(cArabicThree) + ": x: y",
    };
    // The empty line needs a name of its own, and a line break is spelled out to keep the row name
    // on one line.
    for (const QString& cLine : cLines)
        QTest::newRow(cLine.isEmpty() ? "empty line" : qPrintable(QString(cLine).replace('\n', "\\n"))) << cLine;
}

void TestLinePatterns::likeRegExp()
{
    QFETCH(QString, line);
    for (const LinePatterns::Pattern nPattern : g_cPatterns)
        QVERIFY2(difference(nPattern, line).isEmpty(),
                 qPrintable(QStringLiteral("pattern %1: %2").arg(nPattern).arg(difference(nPattern, line))));
}

void TestLinePatterns::generatedLines_data()
{
    QTest::addColumn<QStringList>("pieces");
    // Whole fragments stand beside single characters, so that many random lines come close to a
    // match or reach one.
    QTest::newRow("quoted and colon shapes")
        << QStringList({"\"", " ", "line", ":", "1", "23", "a", " line ", ": ", "\n", "\t", QString(QChar(0xa0)),
                        QString(QChar(0x663)), "\"a\" line 1: ", "x.c:12: "});
    QTest::newRow("file path shapes")
        << QStringList({" : ", " - file path:", " line:", " column:", "1", "23", "x", ":", " ", "\t", " -",
                        "file path:", "line:7 column:3", "a : b - file path:c"});
}

// Lines made at random from pieces of the patterns, the same lines on every run.
void TestLinePatterns::generatedLines()
{
    QFETCH(QStringList, pieces);
    QRandomGenerator cRandom(22);
    for (int nLine = 0; nLine < 10000; ++nLine) {
        QString cLine;
        // The upper bound is exclusive: a line has 1 to 13 pieces. The count is drawn once, before
        // the pieces are picked.
        for (int nPiece = cRandom.bounded(1, 14); nPiece > 0; --nPiece)
            cLine += pieces.at(cRandom.bounded(pieces.size()));
        for (const LinePatterns::Pattern nPattern : g_cPatterns) {
            const QString cDifference = difference(nPattern, cLine);
            // QFAIL leaves the function, so a row ends at its first difference and prints the line
            // that caused it.
            if (!cDifference.isEmpty())
                QFAIL(qPrintable(QStringLiteral("pattern %1 on \"%2\": %3").arg(nPattern).arg(cLine, cDifference)));
        }
    }
}

QTEST_APPLESS_MAIN(TestLinePatterns)
#include "tst_linepatterns.moc"
