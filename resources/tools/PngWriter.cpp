/*
 * Builds a PNG in memory and writes it out in one go. encode() picks RGB or RGBA from the image
 * format, and that one choice drives both the header and rows(), which must agree on the bytes per
 * pixel. The pixel bytes are then compressed, and appendChunk() frames each part with its length
 * and checksum.
 */
#include "PngWriter.h"

#include <QFile>
#include <QtEndian>

#include <array>

namespace {

QByteArray bigEndian(quint32 in_nValue)
{
    // PNG stores integers with the high byte first on any host: 600 becomes 00 00 02 58.
    QByteArray cBytes(4, '\0');
    qToBigEndian(in_nValue, cBytes.data());
    return cBytes;
}

} // namespace

QByteArray PngWriter::encode(const QImage& in_cImage)
{
    if (in_cImage.isNull())
        return {};
    // The format decides, not the pixels: an ARGB image that happens to be opaque still gets an
    // alpha channel.
    const bool bAlpha = in_cImage.format() != QImage::Format_RGB32;
    QByteArray cHeader = bigEndian(quint32(in_cImage.width())) + bigEndian(quint32(in_cImage.height()));
    cHeader.append(char(8));              // bits a channel
    cHeader.append(char(bAlpha ? 6 : 2)); // RGBA or RGB
    cHeader.append(3, '\0');              // deflate, adaptive filters (all rows "none"), not interlaced
    QByteArray cFile("\x89PNG\r\n\x1a\n", 8);
    appendChunk(cFile, "IHDR", cHeader);
    if (in_cImage.dotsPerMeterX() > 0 && in_cImage.dotsPerMeterY() > 0) {
        QByteArray cDensity = bigEndian(quint32(in_cImage.dotsPerMeterX())) + bigEndian(quint32(in_cImage.dotsPerMeterY()));
        cDensity.append(char(1)); // per metre
        appendChunk(cFile, "pHYs", cDensity);
    }
    // qCompress gives a zlib stream after 4 bytes of length.
    appendChunk(cFile, "IDAT", qCompress(rows(in_cImage, bAlpha), 9).mid(4));
    appendChunk(cFile, "IEND", {});
    return cFile;
}

bool PngWriter::write(const QImage& in_cImage, const QString& in_cPath)
{
    // A null image gives no bytes, and the test for that comes before open(), so an existing file
    // is not truncated.
    const QByteArray cBytes = encode(in_cImage);
    QFile cFile(in_cPath);
    return !cBytes.isEmpty() && cFile.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && cFile.write(cBytes) == cBytes.size() && cFile.flush();
}

QByteArray PngWriter::rows(const QImage& in_cImage, bool in_bAlpha)
{
    // The conversion also guarantees 32-bit pixels, which the cast to QRgb below relies on.
    const QImage cImage = in_cImage.convertToFormat(in_bAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    const int nChannels = in_bAlpha ? 4 : 3;
    QByteArray cRows;
    // One filter byte leads each row: 16 x 16 RGBA takes 16 * (1 + 64) = 1040 bytes.
    cRows.reserve(cImage.height() * (1 + cImage.width() * nChannels));
    for (int y = 0; y < cImage.height(); ++y) {
        cRows.append('\0'); // filter "none"
        const auto* pLine = reinterpret_cast<const QRgb*>(cImage.constScanLine(y));
        for (int x = 0; x < cImage.width(); ++x) {
            const char aPixel[4] = {char(qRed(pLine[x])), char(qGreen(pLine[x])), char(qBlue(pLine[x])),
                                    char(qAlpha(pLine[x]))};
            cRows.append(aPixel, nChannels);
        }
    }
    return cRows;
}

void PngWriter::appendChunk(QByteArray& io_cFile, const char* in_pType, const QByteArray& in_cData)
{
    // The checksum covers type and data, the length the data alone: IHDR has length 13 but 17
    // checked bytes.
    const QByteArray cTyped = QByteArray(in_pType, 4) + in_cData;
    io_cFile += bigEndian(quint32(in_cData.size())) + cTyped + bigEndian(crc(cTyped));
}

quint32 PngWriter::crc(const QByteArray& in_cBytes)
{
    static const auto s_aTable = [] {
        std::array<quint32, 256> aTable{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
            aTable[n] = c;
        }
        return aTable;
    }();
    quint32 c = 0xffffffffu;
    for (const char ch : in_cBytes)
        c = s_aTable[(c ^ quint8(ch)) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}
