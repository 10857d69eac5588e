#pragma once

#include <QByteArray>
#include <QImage>

// Writes PNG files with unfiltered rows: they read with less work than the filtered rows of Qt's writer, and give
// the same pixels. Opaque pictures of QImage::Format_RGB32 are stored as RGB, all others as RGBA of straight
// (not premultiplied) colours, both with 8 bits a channel.
class PngWriter
{
public:
    // The file's bytes; empty for a null image.
    static QByteArray encode(const QImage& in_cImage);
    static bool write(const QImage& in_cImage, const QString& in_cPath);

private:
    static QByteArray rows(const QImage& in_cImage, bool in_bAlpha);
    static void appendChunk(QByteArray& io_cFile, const char* in_pType, const QByteArray& in_cData);
    static quint32 crc(const QByteArray& in_cBytes);
};
