#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <map>
#include <string>
#include <vector>

namespace Morvanth {
namespace Helper {

// Parts between separators; empty parts stay (the empty text gives one empty part).
std::vector<std::string> splitString(const std::string& in_cText, char in_cSeparator);
// Replaces the first occurrence until none is left, so occurrences that a replacement creates are replaced
// too. A replacement that contains the pattern (or an empty pattern) leaves the text unchanged.
QString replaceAll(const QString& in_cText, const QString& in_cPattern, const QString& in_cReplacement);
QString replaceChar(const QString& in_cText, QChar in_cFrom, QChar in_cTo);
// "/frame/a/b/[2]" with prefix length 7 gives "a.b[2]" and the prefix "/frame".
QString variablePathToName(const QString& in_cPath, int in_nPrefixLength, QString* out_pPrefix = nullptr);
// "a.b[2]" gives "a/b/[2]".
QString nameToVariablePath(const QString& in_cName);
// Drops the keys that contain another key, then replaces every key by its parent folder (cutting as many
// characters from the end of the value) for as long as that merges entries.
void collapseToParentFolders(std::map<std::string, std::string>& io_cPaths, char in_cSeparator);
// Removes the folder part of every path word of a command, except folder parts that start with one of the
// kept prefixes (case-sensitive). Spaces inside quotes belong to their word.
QString stripPathPrefixes(const QString& in_cCommand, const QStringList& in_cKeptPrefixes);
// Joins the segments in_nFirst to in_nLast of a URI ("device://a/b" has "device:/", "a", "b"; negative
// indices count from the end) with '/'. False without "://", with indices of mixed signs or outside the
// segments; out_cText is then unchanged.
bool uriSegments(std::string in_cUri, int in_nFirst, int in_nLast, std::string& out_cText);

} // namespace Helper
} // namespace Morvanth
