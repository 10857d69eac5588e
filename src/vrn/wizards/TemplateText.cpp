#include "vrn/wizards/TemplateText.h"

#include <QFileInfo>

#include <cctype>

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
    return QString();
}

} // namespace

std::string TemplateText::substitute(const std::string& in_cText, const TemplateFields& in_cValues,
                                     QSet<QString>* out_pTooDeep)
{
    std::string cOut;
    cOut.reserve(in_cText.size());
    ValueCache cCache;
    substituteInto(in_cText, in_cValues, 0, cOut, out_pTooDeep, cCache);
    return cOut;
}

void TemplateText::substituteInto(const std::string& in_cText, const TemplateFields& in_cValues, int in_nDepth,
                                  std::string& io_cOut, QSet<QString>* out_pTooDeep, ValueCache& io_cCache)
{
    std::size_t nDone = 0;
    std::size_t nOpen = in_cText.find(g_cMarker);
    while (nOpen != std::string::npos) {
        const std::size_t nClose = in_cText.find(g_cMarker, nOpen + g_nMarker);
        if (nClose == std::string::npos)
            break;
        const std::string cMarker = in_cText.substr(nOpen + g_nMarker, nClose - nOpen - g_nMarker);
        auto itValue = io_cCache.find(cMarker);
        if (itValue == io_cCache.end())
            itValue = io_cCache.emplace(cMarker, markerValue(cMarker, in_cValues)).first;
        const std::string& cValue = itValue->second;
        if (cValue.empty()) {
            // The closing marker opens the next try.
            nOpen = nClose;
            continue;
        }
        io_cOut.append(in_cText, nDone, nOpen - nDone);
        if (cValue.find(g_cMarker) == std::string::npos) {
            io_cOut += cValue;
        } else if (in_nDepth < kMaxDepth) {
            substituteInto(cValue, in_cValues, in_nDepth + 1, io_cOut, out_pTooDeep, io_cCache);
        } else {
            io_cOut += cValue;
            if (out_pTooDeep)
                out_pTooDeep->insert(QString::fromUtf8(cMarker.substr(0, cMarker.find_first_of(":^")).c_str()));
        }
        nDone = nClose + g_nMarker;
        nOpen = in_cText.find(g_cMarker, nDone);
    }
    io_cOut.append(in_cText, nDone, std::string::npos);
}

std::string TemplateText::markerValue(const std::string& in_cMarker, const TemplateFields& in_cValues)
{
    std::string cName = in_cMarker;
    char nCase = 0;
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
            const unsigned char b = static_cast<unsigned char>(c);
            if (b < 0x80)
                c = static_cast<char>(nCase == 'U' ? std::toupper(b) : std::tolower(b));
        }
    }
    return cBytes;
}

void TemplateText::expandBlocks(std::string& io_cText, const InstanceText& in_cInstance)
{
    const std::string& cText = io_cText;
    std::size_t nBegin = cText.find(g_cBegin);
    if (nBegin == std::string::npos)
        return;
    std::string cOut;
    cOut.reserve(cText.size());
    std::size_t nDone = 0;
    while (nBegin != std::string::npos) {
        const std::size_t nOpen = nBegin >= nDone + g_nMarker ? cText.rfind(g_cMarker, nBegin - g_nMarker)
                                                               : std::string::npos;
        if (nOpen == std::string::npos || nOpen < nDone) {
            nBegin = cText.find(g_cBegin, nBegin + g_nBegin);
            continue;
        }
        const std::string cName = cText.substr(nOpen + g_nMarker, nBegin - nOpen - g_nMarker);
        const std::string cEndTag = g_cMarker + cName + "^end";
        const std::size_t nBody = nBegin + g_nBegin;
        const std::size_t nEnd = cText.find(cEndTag, nBody);
        const std::size_t nClose = nEnd == std::string::npos ? nEnd : cText.find(g_cMarker, nEnd + cEndTag.size());
        if (nClose == std::string::npos)
            break;
        const std::size_t nAfterTag = nEnd + cEndTag.size();
        const std::string cSeparator = nAfterTag < nClose && cText[nAfterTag] == '='
                                           ? cText.substr(nAfterTag + 1, nClose - nAfterTag - 1) : std::string();
        const std::string cBody = cText.substr(nBody, nEnd - nBody);
        cOut.append(cText, nDone, nOpen - nDone);
        std::string cInstance;
        for (int k = 1; in_cInstance(cName, k, cBody, cInstance); ++k) {
            if (k > 1)
                cOut += cSeparator;
            cOut += cInstance;
        }
        nDone = nClose + g_nMarker;
        nBegin = cText.find(g_cBegin, nDone);
    }
    cOut.append(cText, nDone, std::string::npos);
    io_cText.swap(cOut);
}

QStringList TemplateText::markerNames(const std::string& in_cText)
{
    QStringList cNames;
    std::size_t nOpen = in_cText.find(g_cMarker);
    while (nOpen != std::string::npos) {
        const std::size_t nClose = in_cText.find(g_cMarker, nOpen + g_nMarker);
        if (nClose == std::string::npos)
            break;
        cNames.append(QString::fromUtf8(in_cText.substr(nOpen + g_nMarker, nClose - nOpen - g_nMarker).c_str()));
        nOpen = in_cText.find(g_cMarker, nClose + g_nMarker);
    }
    return cNames;
}

} // namespace Morvanth::Vrn::Projects::Wizards
