/*
 * compare walks through the modes and states and stops at the first difference, since a failed
 * QCOMPARE returns from it; the calling test runs on, already marked as failed. painted renders an
 * icon into an image, so that painting can be compared pixel by pixel.
 */
#pragma once

// Compares two icons by everything a widget asks of them: null-ness, sizes, pixmaps and painting in each mode
// and state; writes small pictures for them.
#include <QIcon>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace IconComparison {

inline QImage painted(const QIcon& in_cIcon, const QRect& in_cRect, Qt::Alignment in_nAlign, QIcon::Mode in_nMode,
                      const QSize& in_cCanvas = QSize(140, 110))
{
    QImage cImage(in_cCanvas, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined pixels; without the fill, equal icons could compare as different.
    cImage.fill(Qt::transparent);
    QPainter cPainter(&cImage);
    in_cIcon.paint(&cPainter, in_cRect, in_nAlign, in_nMode);
    return cImage;
}

inline void compare(const QIcon& in_cActual, const QIcon& in_cExpected)
{
    QCOMPARE(in_cActual.isNull(), in_cExpected.isNull());
    QCOMPARE(in_cActual.name(), in_cExpected.name());
    for (QIcon::Mode nMode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected}) {
        for (QIcon::State nState : {QIcon::Off, QIcon::On}) {
            QCOMPARE(in_cActual.availableSizes(nMode, nState), in_cExpected.availableSizes(nMode, nState));
            // Sizes such as 31 and 100 also cover requests that a 16x16 picture does not match
            // exactly.
            for (int nSize : {8, 16, 24, 31, 64, 100, 128}) {
                const QSize cSize(nSize, nSize);
                QCOMPARE(in_cActual.actualSize(cSize, nMode, nState), in_cExpected.actualSize(cSize, nMode, nState));
                QCOMPARE(in_cActual.pixmap(cSize, nMode, nState).toImage(),
                         in_cExpected.pixmap(cSize, nMode, nState).toImage());
            }
        }
        // painted passes no state, so this runs once per mode. In the 30x20 rectangle the
        // alignment shifts a square icon sideways.
        for (const Qt::Alignment nAlign : {Qt::Alignment(Qt::AlignCenter), Qt::AlignLeft | Qt::AlignBottom}) {
            for (const QRect& cRect : {QRect(3, 2, 30, 20), QRect(0, 0, 140, 110)})
                QCOMPARE(painted(in_cActual, cRect, nAlign, nMode), painted(in_cExpected, cRect, nAlign, nMode));
        }
    }
}

// A 16x16 PNG of one colour.
inline void writePicture(const QString& in_cPath, Qt::GlobalColor in_nColour)
{
    QImage cImage(16, 16, QImage::Format_ARGB32);
    cImage.fill(in_nColour);
    QVERIFY(cImage.save(in_cPath, "PNG"));
}

} // namespace IconComparison
