/*
 * Reads an XML file into a tinyxml2 document and turns each failure into a translated message for
 * the user. The bytes pass through checks in a fixed order, from file access to NUL bytes and
 * UTF-8 validity, and reach the parser only when all have passed. Offsets found by the checks
 * become line numbers in the messages.
 */
#include "vrn/projects/XmlFile.h"

#include "common/FileFunctions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <tinyxml2.h>

namespace Morvanth::Vrn::Projects::XmlFile {

namespace {

QString tr(const char* in_pText)
{
    return QCoreApplication::translate("XmlFile", in_pText);
}

int lineAt(const QByteArray& in_cData, int in_nOffset)
{
    return int(in_cData.left(in_nOffset).count('\n')) + 1;
}

// The length of the sequence a lead byte starts and the least code point it may encode.
bool sequence(unsigned char in_nLead, int& out_nLength, unsigned& out_nLeast)
{
    if (in_nLead < 0x80) {
        out_nLength = 1;
        out_nLeast = 0;
    } else if ((in_nLead & 0xE0) == 0xC0) {
        out_nLength = 2;
        out_nLeast = 0x80;
    } else if ((in_nLead & 0xF0) == 0xE0) {
        out_nLength = 3;
        out_nLeast = 0x800;
    } else if ((in_nLead & 0xF8) == 0xF0) {
        out_nLength = 4;
        out_nLeast = 0x10000;
    } else {
        return false;
    }
    return true;
}

} // namespace

// Returns the offset of the lead byte of the first bad sequence, even when a later byte of it is
// wrong, or -1 when there is none.
int firstInvalidUtf8(const QByteArray& in_cData)
{
    const auto* pData = reinterpret_cast<const unsigned char*>(in_cData.constData());
    const int nSize = in_cData.size();
    for (int nPos = 0; nPos < nSize;) {
        int nLength = 0;
        unsigned nLeast = 0;
        // The length test also keeps the loop below from reading past the end on a cut-off
        // sequence.
        if (!sequence(pData[nPos], nLength, nLeast) || nPos + nLength > nSize)
            return nPos;
        unsigned nCode = nLength == 1 ? pData[nPos] : pData[nPos] & (0x7F >> nLength);
        for (int i = 1; i < nLength; ++i) {
            if ((pData[nPos + i] & 0xC0) != 0x80)
                return nPos;
            nCode = (nCode << 6) | (pData[nPos + i] & 0x3F);
        }
        // Rejects overlong forms, surrogates and values beyond Unicode: C0 AF decodes to 0x2F,
        // below the 0x80 a two-byte sequence must reach.
        if (nCode < nLeast || nCode > 0x10FFFF || (nCode >= 0xD800 && nCode <= 0xDFFF))
            return nPos;
        nPos += nLength;
    }
    return -1;
}

// An empty string means success; otherwise the result is the message to show.
QString load(const QString& in_cPath, tinyxml2::XMLDocument& out_cDocument)
{
    const QString cName = QDir::toNativeSeparators(in_cPath);
    if (QFileInfo(in_cPath).isDir())
        return tr("'%1' is a folder, not a file.").arg(cName);
    QFile cFile(in_cPath);
    QString cProblem;
    if (!Common::File::openRegularFile(cFile, &cProblem))
        return tr("Cannot read '%1': %2.").arg(cName, cProblem);
    const QByteArray cData = cFile.readAll();
    // Tested before emptiness, since readAll reports no error itself and a failed read could pass
    // for an empty file.
    if (cFile.error() != QFileDevice::NoError)
        return tr("Cannot read '%1': %2.").arg(cName, cFile.errorString());
    if (cData.isEmpty())
        return tr("'%1' is empty.").arg(cName);
    // NUL is valid UTF-8, so the next check would let it through, yet the parser would take it as
    // the end of the text.
    const int nNul = cData.indexOf('\0');
    if (nNul >= 0)
        return tr("'%1' holds a NUL byte at line %2.").arg(cName).arg(lineAt(cData, nNul));
    const int nInvalid = firstInvalidUtf8(cData);
    if (nInvalid >= 0)
        return tr("'%1' is not UTF-8 text at line %2.").arg(cName).arg(lineAt(cData, nInvalid));
    if (out_cDocument.Parse(cData.constData(), std::size_t(cData.size())) != tinyxml2::XML_SUCCESS)
        return tr("'%1' is not XML at line %2: %3.")
            .arg(cName)
            .arg(out_cDocument.ErrorLineNum())
            .arg(QString::fromUtf8(out_cDocument.ErrorStr()));
    return QString();
}

} // namespace Morvanth::Vrn::Projects::XmlFile
