#include "vrn/plugin/PictureReadAhead.h"

#include <QGuiApplication>
#include <QImageReader>
#include <QPixmap>

#include <algorithm>

namespace Morvanth::Vrn::Plugin {

namespace {

PictureReadAhead* g_pCurrent = nullptr;

// QIcon::addFile looks for "@2x" files beside the named one on such displays.
bool highDensity()
{
    return qApp && qApp->devicePixelRatio() > 1.0;
}

} // namespace

PictureReadAhead::~PictureReadAhead()
{
    if (g_pCurrent == this)
        g_pCurrent = nullptr;
    if (m_cReading.valid())
        m_cReading.wait();
}

void PictureReadAhead::start(const QStringList& in_cPaths)
{
    if (m_cReading.valid())
        m_cReading.wait();
    m_cPictures.clear();
    m_cReading = std::async(std::launch::async, [in_cPaths] {
        Pictures cPictures;
        for (const QString& cPath : in_cPaths) {
            if (cPath.startsWith(QLatin1Char(':')))
                cPictures.insert(cPath, read(cPath));
        }
        return cPictures;
    });
    g_pCurrent = this;
}

// As QIcon's reader: images until one has no size or the file has no next one (a picture that does not
// decode gives a null image of size 0x0, which QIcon keeps); none when the format is unknown. Icon files
// (several sizes) are left to QIcon.
QVector<QImage> PictureReadAhead::read(const QString& in_cPath)
{
    QImageReader cReader(in_cPath);
    const QByteArray cFormat = cReader.format();
    QVector<QImage> cImages;
    if (cFormat.isEmpty() || cFormat == "ico")
        return cImages;
    for (;;) {
        const QImage cImage = cReader.read();
        if (!cImage.size().isValid())
            break;
        cImages.append(cImage);
        if (!cReader.jumpToNextImage())
            break;
    }
    return cImages;
}

bool PictureReadAhead::take(const QStringList& in_cPaths, QVector<QVector<QImage>>& out_cImages)
{
    // The first icon asked for takes the thread's result; the future is no longer valid afterwards.
    if (m_cReading.valid())
        m_cPictures = m_cReading.get();
    for (const QString& cPath : in_cPaths) {
        const auto it = m_cPictures.constFind(cPath);
        if (it == m_cPictures.cend() || it->isEmpty()
            || std::any_of(it->cbegin(), it->cend(), [](const QImage& in_cImage) { return in_cImage.isNull(); }))
            return false;
        out_cImages.append(*it);
    }
    return true;
}

QIcon PictureReadAhead::icon(const QString& in_cPath)
{
    return icon(QStringList{in_cPath});
}

// QIcon::addFile appends each image, where addPixmap would replace an image of the same size, and keeps a null
// image or an empty engine, where addPixmap keeps nothing: such files go the plain way.
QIcon PictureReadAhead::icon(const QStringList& in_cPaths)
{
    QVector<QVector<QImage>> cRead;
    QVector<QSize> cSizes;
    bool bReadAhead = g_pCurrent && !highDensity() && g_pCurrent->take(in_cPaths, cRead);
    for (const QVector<QImage>& cImages : cRead) {
        for (const QImage& cImage : cImages) {
            bReadAhead = bReadAhead && !cSizes.contains(cImage.size());
            cSizes.append(cImage.size());
        }
    }
    QIcon cIcon;
    if (!bReadAhead) {
        for (const QString& cPath : in_cPaths)
            cIcon.addFile(cPath);
        return cIcon;
    }
    for (const QVector<QImage>& cImages : cRead) {
        for (const QImage& cImage : cImages) {
            QPixmap cPixmap = QPixmap::fromImage(cImage);
            cPixmap.setDevicePixelRatio(1.0);
            cIcon.addPixmap(cPixmap);
        }
    }
    return cIcon;
}

} // namespace Morvanth::Vrn::Plugin
