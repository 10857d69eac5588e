/*
 * Fills in template text in two independent ways: markers give way to field values, and repeat
 * blocks to one copy of their body per instance. Both substitute overloads run the recursive
 * substituteInto, which gets its values through a cache that lives for one call and writes either
 * to a new string or, through InPlaceText, back over the bytes it is reading. expandBlocks works
 * in two steps: findBlocks records offsets and replacement texts, and replaceBlocks applies them,
 * so the text must not change in between.
 */
#include "vrn/wizards/TemplateText.h"

#include <QFileInfo>

#include <cctype>
#include <cstring>

namespace Morvanth::Vrn::Projects::Wizards {

namespace {

const char g_cMarker[] = "@@@";
const std::size_t g_nMarker = 3;
const char g_cBegin[] = "^begin@@@";
const std::size_t g_nBegin = sizeof(g_cBegin) - 1;

QString valueOf(const TemplateFields& in_cValues, const QString& in_cName)
{
    for (const TemplateField& cField : in_cValues) {
        if (cField.name == in_cName)
            return cField.value;
    }
    // An unknown name reads like a field with an empty value; callers cannot tell the two apart.
    return QString();
}

void append(std::string& io_cText, const char* in_pData, std::size_t in_nSize)
{
    io_cText.append(in_pData, in_nSize);
}

// Writes a substitution over its own source; the part of the result that would overtake the source's unread
// bytes, and all after it, goes to a new text instead.
class InPlaceText
{
public:
    explicit InPlaceText(QByteArray& io_cText) : m_cText(io_cText), m_pData(io_cText.data()) {}

    void consumed(std::size_t in_nUpTo) { m_nRead = in_nUpTo; }
    void append(const char* in_pData, std::size_t in_nSize)
    {
        // Bytes below m_nRead are used up and may be overwritten: with 10 read and 6 written, a
        // piece of 4 fits, while one of 5 goes whole to m_cRest. From then on the source is not
        // written again, so its unread part stays intact.
        if (m_cRest.isNull() && m_nWritten + in_nSize <= m_nRead) {
            // Text between markers comes from this same buffer and can overlap its new place,
            // which memcpy does not allow.
            std::memmove(m_pData + m_nWritten, in_pData, in_nSize);
            m_nWritten += in_nSize;
            return;
        }
        if (m_cRest.isNull()) {
            m_cRest.reserve(int(m_nWritten + in_nSize + std::size_t(m_cText.size()) - m_nRead));
            m_cRest.append(m_pData, int(m_nWritten));
        }
        m_cRest.append(in_pData, int(in_nSize));
    }
    // Has to follow the last append: until then old bytes still stand behind the written ones, or
    // the result sits in m_cRest.
    void finish()
    {
        if (m_cRest.isNull())
            m_cText.truncate(int(m_nWritten));
        else
            m_cText.swap(m_cRest);
    }

private:
    QByteArray& m_cText;
    char* m_pData;
    std::size_t m_nRead = 0;
    std::size_t m_nWritten = 0;
    QByteArray m_cRest;
};

void append(InPlaceText& io_cText, const char* in_pData, std::size_t in_nSize)
{
    io_cText.append(in_pData, in_nSize);
}

// A separate output string has no source bytes to protect, so nothing is done; for InPlaceText the
// overload below is the better match.
template <typename Text>
void consumed(Text&, std::size_t)
{
}

void consumed(InPlaceText& io_cText, std::size_t in_nUpTo)
{
    io_cText.consumed(in_nUpTo);
}

} // namespace

std::string TemplateText::substitute(std::string_view in_cText, const TemplateFields& in_cValues,
                                     QSet<QString>* out_pTooDeep)
{
    std::string cOut;
    cOut.reserve(in_cText.size());
    ValueCache cCache;
    substituteInto(in_cText, in_cValues, 0, cOut, out_pTooDeep, cCache);
    return cOut;
}

void TemplateText::substitute(QByteArray& io_cText, const TemplateFields& in_cValues, QSet<QString>* out_pTooDeep)
{
    // Constructed before the view is taken: data() may detach a shared buffer, and the view has to
    // be of the bytes that get written.
    InPlaceText cOut(io_cText);
    ValueCache cCache;
    substituteInto(std::string_view(io_cText.constData(), std::size_t(io_cText.size())), in_cValues, 0, cOut,
                   out_pTooDeep, cCache);
    cOut.finish();
}

template <typename Text>
void TemplateText::substituteInto(std::string_view in_cText, const TemplateFields& in_cValues, int in_nDepth,
                                  Text& io_cOut, QSet<QString>* out_pTooDeep, ValueCache& io_cCache)
{
    std::size_t nDone = 0;
    std::size_t nOpen = in_cText.find(g_cMarker);
    while (nOpen != std::string_view::npos) {
        const std::size_t nClose = in_cText.find(g_cMarker, nOpen + g_nMarker);
        if (nClose == std::string_view::npos)
            break;
        const std::string cMarker(in_cText.substr(nOpen + g_nMarker, nClose - nOpen - g_nMarker));
        auto itValue = io_cCache.find(cMarker);
        if (itValue == io_cCache.end())
            itValue = io_cCache.emplace(cMarker, markerValue(cMarker, in_cValues)).first;
        // The recursion below may add to the cache. That can invalidate the iterator but not a
        // reference to an element, and the nested call reads straight from this string.
        const std::string& cValue = itValue->second;
        // nDone stays where it is, so the skipped marker is later copied as plain text. With only
        // name set, to V, "@@@x@@@name@@@" becomes "@@@xV".
        if (cValue.empty()) {
            // The closing marker opens the next try.
            nOpen = nClose;
            continue;
        }
        // Only depth 0 reads the text itself; offsets at deeper levels belong to a cached value.
        // Told before the appends, the output can use the marker's own bytes for its value.
        if (in_nDepth == 0)
            consumed(io_cOut, nClose + g_nMarker);
        append(io_cOut, in_cText.data() + nDone, nOpen - nDone);
        // Depths 0 to 7 expand a value that holds markers and depth 8 inserts it raw, which ends
        // the recursion for a field whose value names itself.
        if (cValue.find(g_cMarker) == std::string::npos) {
            append(io_cOut, cValue.data(), cValue.size());
        } else if (in_nDepth < kMaxDepth) {
            substituteInto(cValue, in_cValues, in_nDepth + 1, io_cOut, out_pTooDeep, io_cCache);
        } else {
            append(io_cOut, cValue.data(), cValue.size());
            if (out_pTooDeep)
                out_pTooDeep->insert(QString::fromUtf8(cMarker.substr(0, cMarker.find_first_of(":^")).c_str()));
        }
        nDone = nClose + g_nMarker;
        nOpen = in_cText.find(g_cMarker, nDone);
    }
    // The rest can include an opening marker without a closing one and markers without value.
    if (in_nDepth == 0)
        consumed(io_cOut, in_cText.size());
    append(io_cOut, in_cText.data() + nDone, in_cText.size() - nDone);
}

std::string TemplateText::markerValue(const std::string& in_cMarker, const TemplateFields& in_cValues)
{
    std::string cName = in_cMarker;
    char nCase = 0;
    // The case letter is cut off before the modifier: "file:base^U" gives U, then base, then the
    // name file, so the value "src/main.cpp" becomes "MAIN".
    const std::size_t nCaret = cName.find('^');
    if (nCaret != std::string::npos) {
        nCase = nCaret + 1 < cName.size() ? cName[nCaret + 1] : 0;
        cName.erase(nCaret);
    }
    std::string cModifier;
    const std::size_t nColon = cName.find(':');
    if (nColon != std::string::npos) {
        cModifier = cName.substr(nColon + 1);
        cName.erase(nColon);
    }
    QString cValue = valueOf(in_cValues, QString::fromUtf8(cName.c_str()));
    if (cModifier == "base")
        cValue = QFileInfo(cValue).baseName();
    else if (cModifier == "path")
        cValue = QFileInfo(cValue).path();
    std::string cBytes = cValue.toUtf8().toStdString();
    if (nCase == 'U' || nCase == 'l') {
        for (char& c : cBytes) {
            // Bytes from 0x80 up are parts of multi-byte UTF-8 characters and must stay as they
            // are. The unsigned type keeps the argument within the range toupper and tolower
            // accept.
            const unsigned char b = static_cast<unsigned char>(c);
            if (b < 0x80)
                c = static_cast<char>(nCase == 'U' ? std::toupper(b) : std::tolower(b));
        }
    }
    return cBytes;
}

void TemplateText::expandBlocks(QByteArray& io_cText, const InstanceText& in_cInstance)
{
    replaceBlocks(io_cText, findBlocks(std::string_view(io_cText.constData(), std::size_t(io_cText.size())), in_cInstance));
}

TemplateText::Blocks TemplateText::findBlocks(std::string_view in_cText, const InstanceText& in_cInstance)
{
    const std::string_view cText = in_cText;
    constexpr std::size_t npos = std::string_view::npos;
    Blocks cBlocks;
    std::size_t nDone = 0;
    for (std::size_t nBegin = cText.find(g_cBegin); nBegin != npos;) {
        // The nearest marker before the begin tag opens the block. It may not start before nDone,
        // or the block would reach into the previous one; the comparison also keeps the unsigned
        // subtraction from wrapping.
        const std::size_t nOpen = nBegin >= nDone + g_nMarker ? cText.rfind(g_cMarker, nBegin - g_nMarker) : npos;
        if (nOpen == npos || nOpen < nDone) {
            nBegin = cText.find(g_cBegin, nBegin + g_nBegin);
            continue;
        }
        const std::string cName(cText.substr(nOpen + g_nMarker, nBegin - nOpen - g_nMarker));
        const std::string cEndTag = g_cMarker + cName + "^end";
        const std::size_t nBody = nBegin + g_nBegin;
        const std::size_t nEnd = cText.find(cEndTag, nBody);
        const std::size_t nClose = nEnd == npos ? nEnd : cText.find(g_cMarker, nEnd + cEndTag.size());
        if (nClose == npos)
            break;
        // In "@@@s^begin@@@x@@@s^end=,@@@" the body starts at 13, the end tag at 14 and the
        // closing marker at 24. nAfterTag is 22, where '=' stands, so the separator is the one
        // character at 23 and the block is [0, 27).
        const std::size_t nAfterTag = nEnd + cEndTag.size();
        const std::string_view cSeparator = nAfterTag < nClose && cText[nAfterTag] == '='
                                                ? cText.substr(nAfterTag + 1, nClose - nAfterTag - 1) : std::string_view();
        const std::string cBody(cText.substr(nBody, nEnd - nBody));
        Block cBlock{nOpen, nClose + g_nMarker, std::string()};
        std::string cInstance;
        // Runs until the callback returns false; if it does so for k = 1, the block is replaced by
        // nothing. The same cInstance is passed each time, so the callback has to set it, not
        // append to it.
        for (int k = 1; in_cInstance(cName, k, cBody, cInstance); ++k) {
            if (k > 1)
                cBlock.text += cSeparator;
            cBlock.text += cInstance;
        }
        cBlocks.push_back(std::move(cBlock));
        // The search resumes behind the block, so a block nested in the body reaches the callback
        // unexpanded.
        nDone = nClose + g_nMarker;
        nBegin = cText.find(g_cBegin, nDone);
    }
    return cBlocks;
}

// In place, from the last block back, while that moves fewer bytes than the text holds; otherwise into a new text.
void TemplateText::replaceBlocks(QByteArray& io_cText, const Blocks& in_cBlocks)
{
    const std::size_t nSize = std::size_t(io_cText.size());
    std::size_t nMoved = 0;
    // Each in-place replacement may shift everything behind its block. In 1000 bytes, blocks
    // ending at 400, 600 and 900 add up to 600 + 400 + 100 = 1100, so a new text is built; a
    // single block is always replaced in place.
    for (const Block& cBlock : in_cBlocks)
        nMoved += nSize - cBlock.end;
    if (nMoved <= nSize) {
        // Going backwards keeps the offsets of the earlier blocks valid when a replacement changes
        // the length.
        for (auto it = in_cBlocks.crbegin(); it != in_cBlocks.crend(); ++it)
            io_cText.replace(int(it->open), int(it->end - it->open), it->text.data(), int(it->text.size()));
        return;
    }
    const char* pText = io_cText.constData();
    QByteArray cOut;
    cOut.reserve(io_cText.size());
    std::size_t nDone = 0;
    for (const Block& cBlock : in_cBlocks) {
        cOut.append(pText + nDone, int(cBlock.open - nDone));
        cOut.append(cBlock.text.data(), int(cBlock.text.size()));
        nDone = cBlock.end;
    }
    cOut.append(pText + nDone, int(nSize - nDone));
    io_cText.swap(cOut);
}

// Pairs markers strictly, going on behind each closing one, unlike substituteInto after a marker
// without value. Modifiers stay part of the name and repeated names are kept.
QStringList TemplateText::markerNames(std::string_view in_cText)
{
    QStringList cNames;
    std::size_t nOpen = in_cText.find(g_cMarker);
    while (nOpen != std::string_view::npos) {
        const std::size_t nClose = in_cText.find(g_cMarker, nOpen + g_nMarker);
        if (nClose == std::string_view::npos)
            break;
        cNames.append(QString::fromUtf8(std::string(in_cText.substr(nOpen + g_nMarker, nClose - nOpen - g_nMarker)).c_str()));
        nOpen = in_cText.find(g_cMarker, nClose + g_nMarker);
    }
    return cNames;
}

} // namespace Morvanth::Vrn::Projects::Wizards
