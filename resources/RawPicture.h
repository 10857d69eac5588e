#pragma once

#include <QByteArray>
#include <QImage>

#include <cstring>

// Pictures drawn at build time and embedded as raw pixels, so that they show without an image decoder. Layout:
// the 4 bytes "ZRGB", width and height (32-bit, host byte order), then the pixels of QImage::Format_RGB32 row
// after row, without padding.
namespace RawPicture {

constexpr char magic[4] = {'Z', 'R', 'G', 'B'};
constexpr int headerSize = 12;
constexpr quint32 maxSide = 8192;

// The bytes of an opaque picture; empty for a null one.
inline QByteArray encode(const QImage& in_cImage)
{
    if (in_cImage.isNull())
        return {};
    const QImage cImage = in_cImage.convertToFormat(QImage::Format_RGB32);
    const quint32 aSize[2] = {quint32(cImage.width()), quint32(cImage.height())};
    QByteArray cBytes(magic, sizeof magic);
    cBytes.append(reinterpret_cast<const char*>(aSize), sizeof aSize);
    for (int y = 0; y < cImage.height(); ++y)
        cBytes.append(reinterpret_cast<const char*>(cImage.constScanLine(y)), cImage.width() * 4);
    return cBytes;
}

// The picture over the given bytes, which must outlive it (copied only when the pixels do not start on a
// 4-byte boundary); a null image for bytes of another layout.
inline QImage wrap(const uchar* in_pData, qint64 in_nSize)
{
    if (!in_pData || in_nSize < headerSize || std::memcmp(in_pData, magic, sizeof magic) != 0)
        return {};
    quint32 aSize[2];
    std::memcpy(aSize, in_pData + sizeof magic, sizeof aSize);
    if (aSize[0] == 0 || aSize[1] == 0 || aSize[0] > maxSide || aSize[1] > maxSide
        || in_nSize != headerSize + qint64(aSize[0]) * aSize[1] * 4)
        return {};
    const uchar* pPixels = in_pData + headerSize;
    const QImage cImage(pPixels, int(aSize[0]), int(aSize[1]), int(aSize[0]) * 4, QImage::Format_RGB32);
    return reinterpret_cast<quintptr>(pPixels) % 4 == 0 ? cImage : cImage.copy();
}

} // namespace RawPicture
