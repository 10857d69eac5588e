#pragma once

#include <QStringView>

#include <array>

namespace Morvanth {
namespace Vrn {

// The six diagnostic line patterns of the build output, matched by hand. Each gives the groups that its
// expression gives as a minimal (non-greedy) QRegExp: the leftmost match, the shortest one, and among those
// each group in turn starting first and ending last. "." takes any character, "\s" and "\d" are QChar's
// space and digit, "$" is the end of the line.
class LinePatterns
{
public:
    enum Pattern { InFile, XmlFile, Plain, NoLine, Linker, Fatal };
    // Group 0 is the whole match; groups a pattern does not have stay null.
    using Groups = std::array<QStringView, 6>;

    static bool match(Pattern in_nPattern, QStringView in_cLine, Groups& out_cGroups);
    // The pattern as a QRegExp expression.
    static const char* expression(Pattern in_nPattern);

private:
    static bool matchInFile(QStringView in_cLine, Groups& out_cGroups);
    static bool matchXmlFile(QStringView in_cLine, Groups& out_cGroups);
    static bool matchPlain(QStringView in_cLine, Groups& out_cGroups);
    static bool matchNoLine(QStringView in_cLine, Groups& out_cGroups);
    static bool matchLinker(QStringView in_cLine, Groups& out_cGroups);
    static bool matchFatal(QStringView in_cLine, Groups& out_cGroups);
};

} // namespace Vrn
} // namespace Morvanth
