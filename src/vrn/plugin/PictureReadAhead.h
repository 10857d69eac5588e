#pragma once

#include <QHash>
#include <QIcon>
#include <QImage>
#include <QStringList>
#include <QVector>

#include <future>

namespace Morvanth::Vrn::Plugin {

// Embedded pictures read on a worker thread while the start-up goes on (embedded pictures cannot change
// meanwhile). An icon of them asked for while the read-ahead lives is made from what the thread read, with
// the pixmaps, sizes and modes that reading the files there and then gives; any other path, a picture that
// did not read or a display that would look for "@2x" files takes the plain way.
class PictureReadAhead
{
public:
    PictureReadAhead() = default;
    ~PictureReadAhead();
    PictureReadAhead(const PictureReadAhead&) = delete;
    PictureReadAhead& operator=(const PictureReadAhead&) = delete;

    // Only one read-ahead serves the icons: the last one started.
    void start(const QStringList& in_cPaths);

    // QIcon(in_cPath).
    static QIcon icon(const QString& in_cPath);
    // A null QIcon given each file in turn with QIcon::addFile.
    static QIcon icon(const QStringList& in_cPaths);

    using Pictures = QHash<QString, QVector<QImage>>;
    // The images that QIcon::addFile would add for the file, as QIcon's own reader reads them.
    static QVector<QImage> read(const QString& in_cPath);

private:
    bool take(const QStringList& in_cPaths, QVector<QVector<QImage>>& out_cImages);

    std::future<Pictures> m_cReading;
    Pictures m_cPictures;
};

} // namespace Morvanth::Vrn::Plugin
