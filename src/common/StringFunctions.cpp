/*
 * Splits, replaces and rewrites text, mostly names and paths: variable paths, maps of path pairs,
 * command lines and URIs. The functions keep no state between calls. collapseToParentFolders
 * prunes the map once with KeyMatcher and then applies parentFolders until nothing merges.
 * stripPathPrefixes must run protectQuotedSpaces before stripFolders, which finds words by their
 * spaces, and turns the placeholders back last. uriSegments checks its indices against a
 * UriSegmentList before it touches the output.
 */
#include "common/StringFunctions.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace Morvanth {
namespace Helper {

namespace {

const QChar g_cSlash(QLatin1Char('/'));
const QChar g_cSpace(QLatin1Char(' '));
// Takes the place of a quoted space while stripPathPrefixes works; it differs from g_cSpace, so
// word searches run past it.
const QChar g_cPlaceholder(1);

bool isQuote(QChar in_cChar)
{
    return in_cChar == QLatin1Char('"') || in_cChar == QLatin1Char('\'');
}

// Finds every key that contains another key in one pass over all keys (Aho-Corasick automaton).
class KeyMatcher
{
public:
    // The trie of all keys must stand before linkSuffixes runs, since a suffix link may lead into
    // another key. Node 0 is the root.
    explicit KeyMatcher(const std::map<std::string, std::string>& in_cKeys)
    {
        m_cNodes.emplace_back();
        for (const auto& cEntry : in_cKeys)
            insert(cEntry.first);
        linkSuffixes();
    }

    // Whether a key contains a different key. The key itself must be one of the keys.
    bool containsOtherKey(std::string_view in_cKey) const
    {
        int nState = 0;
        for (std::size_t n = 0; n < in_cKey.size(); ++n) {
            nState = step(nState, in_cKey[n]);
            // A suffix that is a key means another key ends here. A key ending at this very node
            // counts only before the last character, where it is a shorter one; at the last it is
            // in_cKey itself. With keys "ab" and "b", "ab" is found at its second character
            // through the suffix "b".
            const Node& cNode = m_cNodes[std::size_t(nState)];
            if (cNode.bSuffixIsKey || (cNode.bKey && n + 1 < in_cKey.size()))
                return true;
        }
        return false;
    }

private:
    struct Node
    {
        std::vector<std::pair<char, int>> cChildren;
        int nSuffix = 0;
        bool bKey = false;
        bool bSuffixIsKey = false;
    };

    int child(int in_nNode, char in_cChar) const
    {
        for (const auto& cChild : m_cNodes[std::size_t(in_nNode)].cChildren) {
            if (cChild.first == in_cChar)
                return cChild.second;
        }
        return -1;
    }

    // Follows suffix links until a node has a child for the character, so the new state is the
    // longest end of the text read so far that begins some key, or the root.
    int step(int in_nState, char in_cChar) const
    {
        for (;;) {
            const int nNext = child(in_nState, in_cChar);
            if (nNext >= 0)
                return nNext;
            if (in_nState == 0)
                return 0;
            in_nState = m_cNodes[std::size_t(in_nState)].nSuffix;
        }
    }

    void insert(const std::string& in_cKey)
    {
        int nNode = 0;
        for (char cChar : in_cKey) {
            int nNext = child(nNode, cChar);
            if (nNext < 0) {
                nNext = int(m_cNodes.size());
                m_cNodes[std::size_t(nNode)].cChildren.emplace_back(cChar, nNext);
                m_cNodes.emplace_back();
            }
            nNode = nNext;
        }
        m_cNodes[std::size_t(nNode)].bKey = true;
    }

    // Breadth first: each node's longest proper suffix that is also a node, and whether a key ends there.
    void linkSuffixes()
    {
        std::vector<int> cQueue{0};
        for (std::size_t nAt = 0; nAt < cQueue.size(); ++nAt) {
            const int nNode = cQueue[nAt];
            const std::vector<std::pair<char, int>>& cChildren = m_cNodes[std::size_t(nNode)].cChildren;
            for (const auto& cChild : cChildren) {
                // A child of the root has only the empty suffix; step from the root would find the
                // child itself. Deeper nodes extend their parent's suffix, which is shorter and
                // was therefore linked earlier in the queue.
                const int nSuffix = nNode == 0 ? 0 : step(m_cNodes[std::size_t(nNode)].nSuffix, cChild.first);
                Node& cNode = m_cNodes[std::size_t(cChild.second)];
                cNode.nSuffix = nSuffix;
                cNode.bSuffixIsKey = m_cNodes[std::size_t(nSuffix)].bKey || m_cNodes[std::size_t(nSuffix)].bSuffixIsKey;
                cQueue.push_back(cChild.second);
            }
        }
    }

    std::vector<Node> m_cNodes;
};

void pruneContainingKeys(std::map<std::string, std::string>& io_cPaths)
{
    // The empty text is contained in every key, so it alone stays. Its value is copied before the
    // assignment replaces the map.
    if (io_cPaths.count(std::string()) != 0) {
        const std::string cEmptyValue = io_cPaths[std::string()];
        io_cPaths = {{std::string(), cEmptyValue}};
        return;
    }
    // Built from the full map before anything is erased. Containment counts anywhere in a key, not
    // just at its start: "/a" drops both "/a/b" and "x/a".
    const KeyMatcher cMatcher(io_cPaths);
    for (auto it = io_cPaths.begin(); it != io_cPaths.end();)
        it = cMatcher.containsOtherKey(it->first) ? io_cPaths.erase(it) : std::next(it);
}

// Cuts each key at its last separator and as many characters off its value: "a/b/c" with "x/y/c"
// becomes "a/b" with "x/y". Entries without a separator stay, and a value shorter than the cut
// stays whole. Where several keys meet in one parent, the last in key order gives the value.
std::map<std::string, std::string> parentFolders(const std::map<std::string, std::string>& in_cPaths,
                                                 char in_cSeparator)
{
    std::map<std::string, std::string> cParents;
    for (const auto& cEntry : in_cPaths) {
        const std::string& cKey = cEntry.first;
        const std::string& cValue = cEntry.second;
        const std::size_t nSeparator = cKey.rfind(in_cSeparator);
        if (nSeparator == std::string::npos) {
            cParents[cKey] = cValue;
            continue;
        }
        const std::size_t nCut = cKey.size() - nSeparator;
        cParents[cKey.substr(0, nSeparator)] = cValue.size() < nCut ? cValue : cValue.substr(0, cValue.size() - nCut);
    }
    return cParents;
}

// Quoted spaces become placeholders, so that a quoted path with spaces is one word.
void protectQuotedSpaces(QString& io_cText)
{
    bool bInQuote = false;
    for (int n = 0; n < io_cText.size(); ++n) {
        const QChar cChar = io_cText[n];
        if (isQuote(cChar) && bInQuote) {
            bInQuote = false;
        } else if (isQuote(cChar)) {
            const int nClose = io_cText.indexOf(cChar, n + 1);
            if (nClose < 0)
                return;
            // A quoted part without a space is skipped by moving n to its closing quote, which
            // would otherwise be taken for an opening one.
            const int nSpace = io_cText.indexOf(g_cSpace, n + 1);
            bInQuote = nSpace >= 0 && nSpace < nClose;
            if (!bInQuote)
                n = nClose;
        } else if (cChar == g_cSpace && bInQuote) {
            io_cText[n] = g_cPlaceholder;
        }
    }
}

// The folder part of the word whose last slash (or a slash of the text's last word) is at in_nSlash.
QString folderPart(const QString& in_cText, int in_nSlash, int in_nNextSpace)
{
    // lastIndexOf gives -1 in the first word, which makes the start 0. An opening quote is not
    // part of the folder and stays in the text.
    int nStart = in_cText.lastIndexOf(g_cSpace, in_nSlash) + 1;
    if (isQuote(in_cText[nStart]))
        ++nStart;
    const int nEnd =
        in_nNextSpace >= 0 ? in_cText.lastIndexOf(g_cSlash, in_nNextSpace) : in_cText.lastIndexOf(g_cSlash);
    return in_cText.mid(nStart, nEnd - nStart + 1);
}

bool startsWithAny(const QString& in_cText, const QStringList& in_cPrefixes)
{
    for (const QString& cPrefix : in_cPrefixes) {
        if (in_cText.startsWith(cPrefix))
            return true;
    }
    return false;
}

void stripFolders(QString& io_cText, const QStringList& in_cKeptPrefixes)
{
    int nSlash = io_cText.indexOf(g_cSlash);
    while (nSlash >= 0) {
        const int nNextSlash = io_cText.indexOf(g_cSlash, nSlash + 1);
        const int nNextSpace = io_cText.indexOf(g_cSpace, nSlash + 1);
        if (nNextSlash >= 0 && nNextSpace >= 0 && nNextSlash < nNextSpace) {
            nSlash = nNextSlash;
            continue;
        }
        const QString cFolder = folderPart(io_cText, nSlash, nNextSpace);
        // A lone "/" (a word starting with the only slash) is no folder: removing it would remove every '/'.
        if (cFolder.size() <= 1 || startsWithAny(cFolder, in_cKeptPrefixes)) {
            nSlash = nNextSlash;
            continue;
        }
        // Removing text shifts the positions, so the search starts again at the front and passes
        // over kept folders anew; each round shortens the text. In "cp /x/y/a b" the folder is
        // "/x/y/", which leaves "cp a b".
        io_cText = replaceAll(io_cText, cFolder, QString());
        nSlash = io_cText.indexOf(g_cSlash);
    }
}

struct UriSegmentList
{
    explicit UriSegmentList(const std::string& in_cUri, std::size_t in_nScheme)
    {
        cSegments.push_back(in_cUri.substr(0, in_nScheme + 2));
        std::size_t nStart = in_nScheme + 3;
        for (;;) {
            const std::size_t nSlash = in_cUri.find('/', nStart + 1);
            cSegments.push_back(in_cUri.substr(nStart, nSlash == std::string::npos ? nSlash : nSlash - nStart));
            if (nSlash == std::string::npos)
                break;
            nStart = nSlash + 1;
        }
    }

    long long indexOf(int in_nIndex, bool in_bFromEnd) const
    {
        return in_bFromEnd ? static_cast<long long>(cSegments.size()) + in_nIndex : in_nIndex;
    }

    bool contains(long long in_nIndex) const
    {
        return in_nIndex >= 0 && in_nIndex < static_cast<long long>(cSegments.size());
    }

    std::vector<std::string> cSegments;
};

} // namespace

std::vector<std::string> splitString(const std::string& in_cText, char in_cSeparator)
{
    std::vector<std::string> cParts;
    std::size_t nStart = 0;
    for (std::size_t nAt = in_cText.find(in_cSeparator); nAt != std::string::npos;
         nAt = in_cText.find(in_cSeparator, nStart)) {
        cParts.push_back(in_cText.substr(nStart, nAt - nStart));
        nStart = nAt + 1;
    }
    cParts.push_back(in_cText.substr(nStart));
    return cParts;
}

// Same result as replacing the first occurrence and searching again from the start, in one pass: the text
// is moved character by character onto the result, and whenever the result ends with the pattern (which is
// then the first occurrence of the whole text), the pattern is cut off and the replacement goes back in front
// of the characters still to move.
QString replaceAll(const QString& in_cText, const QString& in_cPattern, const QString& in_cReplacement)
{
    // A replacement holding the pattern would bring it back without end. An empty pattern is
    // contained in any text and returns here too.
    if (in_cReplacement.contains(in_cPattern) || !in_cText.contains(in_cPattern))
        return in_cText;
    // Reversed, so that the next character is at the back, where chop and append move nothing
    // else. Removing "ab" from "aabb": "aab" shrinks to "a", the last "b" makes "ab" again, and
    // nothing is left.
    QString cPending(in_cText.size(), Qt::Uninitialized);
    std::reverse_copy(in_cText.begin(), in_cText.end(), cPending.begin());
    QString cDone;
    cDone.reserve(in_cText.size());
    while (!cPending.isEmpty()) {
        cDone.append(cPending.back());
        cPending.chop(1);
        if (cDone.endsWith(in_cPattern)) {
            cDone.chop(in_cPattern.size());
            std::for_each(in_cReplacement.crbegin(), in_cReplacement.crend(),
                          [&cPending](QChar in_cChar) { cPending.append(in_cChar); });
        }
    }
    return cDone;
}

QString replaceChar(const QString& in_cText, QChar in_cFrom, QChar in_cTo)
{
    QString cText = in_cText;
    return cText.replace(in_cFrom, in_cTo);
}

// The prefix length counts the slash after the prefix, which out_pPrefix leaves out; with length 0
// that output is not touched. "a/b/[2]" first becomes "a.b.[2]", then ".[" shrinks to "[".
QString variablePathToName(const QString& in_cPath, int in_nPrefixLength, QString* out_pPrefix)
{
    if (out_pPrefix && in_nPrefixLength != 0)
        *out_pPrefix = in_cPath.left(in_nPrefixLength - 1);
    const QString cName = replaceChar(in_cPath.mid(in_nPrefixLength), g_cSlash, QLatin1Char('.'));
    return replaceAll(cName, QStringLiteral(".["), QStringLiteral("["));
}

QString nameToVariablePath(const QString& in_cName)
{
    QString cPath = replaceChar(in_cName, QLatin1Char('.'), g_cSlash);
    return cPath.replace(QLatin1Char('['), QStringLiteral("/["));
}

void collapseToParentFolders(std::map<std::string, std::string>& io_cPaths, char in_cSeparator)
{
    pruneContainingKeys(io_cPaths);
    // Goes up one level per round while the number of entries falls. "a/b/x", "a/b/y" and "a/c/z"
    // become "a/b" and "a/c", then "a"; a single entry cannot merge any further and stays.
    for (;;) {
        std::map<std::string, std::string> cParents = parentFolders(io_cPaths, in_cSeparator);
        if (cParents.size() >= io_cPaths.size())
            return;
        io_cPaths.swap(cParents);
    }
}

QString stripPathPrefixes(const QString& in_cCommand, const QStringList& in_cKeptPrefixes)
{
    QString cText = in_cCommand;
    protectQuotedSpaces(cText);
    stripFolders(cText, in_cKeptPrefixes);
    return cText.replace(g_cPlaceholder, g_cSpace);
}

bool uriSegments(std::string in_cUri, int in_nFirst, int in_nLast, std::string& out_cText)
{
    const bool bFromEnd = in_nFirst < 0;
    if (bFromEnd != (in_nLast < 0))
        return false;
    const std::size_t nScheme = in_cUri.find("://");
    if (in_cUri.size() < 3 || nScheme == std::string::npos)
        return false;
    const UriSegmentList cList(in_cUri, nScheme);
    // All indices are checked before out_cText is cleared, so a failure leaves it as it was. With
    // in_nFirst above in_nLast the loops do not run, and the result is true with an empty text.
    for (int n = in_nFirst; n <= in_nLast; ++n) {
        if (!cList.contains(cList.indexOf(n, bFromEnd)))
            return false;
    }
    out_cText.clear();
    for (int n = in_nFirst; n <= in_nLast; ++n) {
        if (n != 0)
            out_cText += '/';
        out_cText += cList.cSegments[std::size_t(cList.indexOf(n, bFromEnd))];
    }
    return true;
}

} // namespace Helper
} // namespace Morvanth
