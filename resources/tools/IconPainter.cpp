#include "IconPainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>
#include <QtMath>

namespace {

const QHash<QString, QColor>& palette()
{
    static const QHash<QString, QColor> s_cPalette = {
        {"red", QColor(0xd9, 0x30, 0x2c)},    {"green", QColor(0x2e, 0x9e, 0x44)},
        {"blue", QColor(0x2f, 0x6f, 0xd0)},   {"yellow", QColor(0xf2, 0xc2, 0x30)},
        {"gold", QColor(0xe0, 0xa5, 0x26)},   {"gray", QColor(0x8c, 0x8c, 0x8c)},
        {"orange", QColor(0xf0, 0x8a, 0x24)}, {"teal", QColor(0x1f, 0x9e, 0x9a)},
        {"purple", QColor(0x8a, 0x4f, 0xc7)}, {"dark", QColor(0x33, 0x33, 0x33)},
        {"white", QColor(0xff, 0xff, 0xff)},  {"black", QColor(0x00, 0x00, 0x00)},
        {"silver", QColor(0xb8, 0xbc, 0xc4)}, {"bronze", QColor(0xb8, 0x73, 0x33)},
        {"navy", QColor(0x0b, 0x2e, 0x4f)},   {"sky", QColor(0x1a, 0x6f, 0xa0)},
    };
    return s_cPalette;
}

} // namespace

IconPainter::IconPainter(const QString& in_cFontFamily)
    : m_cFontFamily(in_cFontFamily)
{
}

QString IconPainter::error() const
{
    return m_cError;
}

bool IconPainter::paint(QImage& io_cImage, const QString& in_cRecipe)
{
    m_cError.clear();
    m_cPainter.begin(&io_cImage);
    m_cPainter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    const QSizeF cSize = io_cImage.size();
    m_cArea = QRectF(QPointF(0, 0), cSize);
    for (const QString& cStep : in_cRecipe.split(' ', Qt::SkipEmptyParts)) {
        if (cStep.startsWith('@')) {
            if (!setArea(cStep, cSize))
                break;
            continue;
        }
        const QStringList cArgs = cStep.split(':');
        const auto it = steps().constFind(cArgs.first());
        if (it == steps().constEnd()) {
            m_cError = "unknown step " + cStep;
            break;
        }
        m_cPainter.save();
        (this->*it.value())(cArgs.mid(1));
        m_cPainter.restore();
        if (!m_cError.isEmpty())
            break;
    }
    m_cPainter.end();
    return m_cError.isEmpty();
}

bool IconPainter::setArea(const QString& in_cStep, const QSizeF& in_cSize)
{
    const QRectF cFull(QPointF(0, 0), in_cSize);
    if (in_cStep == "@full") {
        m_cArea = cFull;
    } else if (in_cStep == "@tl") {
        m_cArea = QRectF(0, 0, in_cSize.width() * 0.62, in_cSize.height() * 0.62);
    } else if (in_cStep == "@br") {
        m_cArea = QRectF(in_cSize.width() * 0.42, in_cSize.height() * 0.42, in_cSize.width() * 0.58,
                         in_cSize.height() * 0.58);
    } else {
        const QStringList cParts = in_cStep.mid(1).split(',');
        if (cParts.size() != 4) {
            m_cError = "bad area " + in_cStep;
            return false;
        }
        m_cArea = QRectF(cParts[0].toDouble() * in_cSize.width(), cParts[1].toDouble() * in_cSize.height(),
                         cParts[2].toDouble() * in_cSize.width(), cParts[3].toDouble() * in_cSize.height());
    }
    return true;
}

QColor IconPainter::colour(const QStringList& in_cArgs, int in_nIndex) const
{
    const QString cName = in_cArgs.value(in_nIndex, "dark");
    return palette().value(cName, QColor(cName));
}

QPen IconPainter::outline(const QColor& in_cColour, double in_nWidth) const
{
    QPen cPen(in_cColour, qMax(1.0, in_nWidth * unit()));
    cPen.setCapStyle(Qt::RoundCap);
    cPen.setJoinStyle(Qt::RoundJoin);
    return cPen;
}

double IconPainter::unit() const
{
    return qMin(m_cArea.width(), m_cArea.height());
}

// Coordinates in fractions of a square centred in the area.
QPointF IconPainter::at(double in_nX, double in_nY) const
{
    const double nSide = unit();
    const QPointF cOrigin = m_cArea.center() - QPointF(nSide / 2, nSide / 2);
    return cOrigin + QPointF(in_nX * nSide, in_nY * nSide);
}

QRectF IconPainter::box(double in_nX, double in_nY, double in_nW, double in_nH) const
{
    return QRectF(at(in_nX, in_nY), at(in_nX + in_nW, in_nY + in_nH));
}

void IconPainter::fillPolygon(const QColor& in_cColour, const QVector<QPointF>& in_cPoints, bool in_bFilled)
{
    m_cPainter.setPen(outline(in_bFilled ? in_cColour.darker(140) : in_cColour, in_bFilled ? 0.06 : 0.1));
    m_cPainter.setBrush(in_bFilled ? QBrush(in_cColour) : QBrush(Qt::NoBrush));
    m_cPainter.drawPolygon(QPolygonF(in_cPoints));
}

void IconPainter::stroke(const QColor& in_cColour, const QVector<QPointF>& in_cPoints, double in_nWidth)
{
    m_cPainter.setPen(outline(in_cColour, in_nWidth));
    m_cPainter.setBrush(Qt::NoBrush);
    m_cPainter.drawPolyline(QPolygonF(in_cPoints));
}

// A circular arrow around the centre; angles in degrees, counter-clockwise from three o'clock.
void IconPainter::arcArrow(const QColor& in_cColour, double in_nStart, double in_nSpan)
{
    const QRectF cCircle = box(0.2, 0.2, 0.6, 0.6);
    m_cPainter.setPen(outline(in_cColour, 0.13));
    m_cPainter.setBrush(Qt::NoBrush);
    m_cPainter.drawArc(cCircle, int(in_nStart * 16), int(in_nSpan * 16));
    const double nEnd = qDegreesToRadians(in_nStart + in_nSpan);
    const double nRadius = 0.3;
    const QPointF cTip = at(0.5 + nRadius * qCos(nEnd), 0.5 - nRadius * qSin(nEnd));
    const double nDir = in_nSpan > 0 ? 1 : -1;
    const QPointF cAlong(-qSin(nEnd) * nDir, -qCos(nEnd) * nDir);
    const QPointF cAcross(qCos(nEnd), -qSin(nEnd));
    const double nSide = unit();
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(in_cColour);
    m_cPainter.drawPolygon(QPolygonF({cTip + cAlong * 0.2 * nSide, cTip + cAcross * 0.16 * nSide,
                                      cTip - cAcross * 0.16 * nSide}));
}

void IconPainter::disc(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.06));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.1, 0.1, 0.8, 0.8));
}

void IconPainter::ring(const QStringList& in_cArgs)
{
    m_cPainter.setPen(outline(colour(in_cArgs, 0), 0.12));
    m_cPainter.drawEllipse(box(0.14, 0.14, 0.72, 0.72));
}

void IconPainter::half(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(cColour);
    m_cPainter.drawPie(box(0.1, 0.1, 0.8, 0.8), 90 * 16, 180 * 16);
    m_cPainter.setBrush(Qt::NoBrush);
    m_cPainter.setPen(outline(cColour.darker(140), 0.08));
    m_cPainter.drawEllipse(box(0.12, 0.12, 0.76, 0.76));
}

void IconPainter::dot(const QStringList& in_cArgs)
{
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(colour(in_cArgs, 0));
    m_cPainter.drawEllipse(box(0, 0, 1, 1));
}

void IconPainter::diamond(const QStringList& in_cArgs)
{
    fillPolygon(colour(in_cArgs, 0), {at(0.5, 0.06), at(0.94, 0.5), at(0.5, 0.94), at(0.06, 0.5)});
}

void IconPainter::square(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.06));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRoundedRect(box(0.18, 0.18, 0.64, 0.64), 0.08 * unit(), 0.08 * unit());
}

void IconPainter::play(const QStringList& in_cArgs)
{
    fillPolygon(colour(in_cArgs, 0), {at(0.22, 0.12), at(0.86, 0.5), at(0.22, 0.88)});
}

void IconPainter::playLine(const QStringList& in_cArgs)
{
    fillPolygon(colour(in_cArgs, 0), {at(0.26, 0.16), at(0.82, 0.5), at(0.26, 0.84)}, false);
}

void IconPainter::cont(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRect(box(0.14, 0.16, 0.16, 0.68));
    fillPolygon(cColour, {at(0.4, 0.14), at(0.9, 0.5), at(0.4, 0.86)});
}

void IconPainter::contLine(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.2, 0.18), at(0.2, 0.82)}, 0.1);
    fillPolygon(cColour, {at(0.42, 0.18), at(0.86, 0.5), at(0.42, 0.82)}, false);
}

void IconPainter::pause(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRect(box(0.2, 0.14, 0.2, 0.72));
    m_cPainter.drawRect(box(0.6, 0.14, 0.2, 0.72));
}

void IconPainter::pauseLine(const QStringList& in_cArgs)
{
    m_cPainter.setPen(outline(colour(in_cArgs, 0), 0.09));
    m_cPainter.drawRect(box(0.22, 0.18, 0.16, 0.64));
    m_cPainter.drawRect(box(0.62, 0.18, 0.16, 0.64));
}

void IconPainter::rewind(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    fillPolygon(cColour, {at(0.5, 0.2), at(0.08, 0.5), at(0.5, 0.8)});
    fillPolygon(cColour, {at(0.92, 0.2), at(0.5, 0.5), at(0.92, 0.8)});
}

void IconPainter::arrow(const QStringList& in_cArgs)
{
    static const QHash<QString, int> s_cAngles = {{"right", 0}, {"down", 90}, {"left", 180}, {"up", 270}};
    if (!s_cAngles.contains(in_cArgs.value(0))) {
        m_cError = "bad arrow direction " + in_cArgs.value(0);
        return;
    }
    const QPointF cCentre = at(0.5, 0.5);
    m_cPainter.translate(cCentre);
    m_cPainter.rotate(s_cAngles.value(in_cArgs.value(0)));
    m_cPainter.translate(-cCentre);
    fillPolygon(colour(in_cArgs, 1), {at(0.1, 0.38), at(0.5, 0.38), at(0.5, 0.12), at(0.92, 0.5), at(0.5, 0.88),
                                      at(0.5, 0.62), at(0.1, 0.62)});
}

void IconPainter::location(const QStringList& in_cArgs)
{
    fillPolygon(colour(in_cArgs, 0), {at(0.08, 0.28), at(0.58, 0.28), at(0.92, 0.5), at(0.58, 0.72), at(0.08, 0.72)});
}

void IconPainter::cross(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.22, 0.22), at(0.78, 0.78)}, 0.16);
    stroke(cColour, {at(0.78, 0.22), at(0.22, 0.78)}, 0.16);
}

void IconPainter::check(const QStringList& in_cArgs)
{
    stroke(colour(in_cArgs, 0), {at(0.16, 0.52), at(0.4, 0.76), at(0.86, 0.24)}, 0.16);
}

void IconPainter::plus(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.5, 0.16), at(0.5, 0.84)}, 0.18);
    stroke(cColour, {at(0.16, 0.5), at(0.84, 0.5)}, 0.18);
}

void IconPainter::minus(const QStringList& in_cArgs)
{
    stroke(colour(in_cArgs, 0), {at(0.16, 0.5), at(0.84, 0.5)}, 0.18);
}

void IconPainter::text(const QStringList& in_cArgs)
{
    const QString cText = QString(in_cArgs.value(0)).replace('_', ' ');
    QFont cFont(m_cFontFamily);
    cFont.setBold(true);
    cFont.setPixelSize(qMax(6, int(m_cArea.height() * 0.78)));
    const double nWidth = QFontMetricsF(cFont).horizontalAdvance(cText);
    if (nWidth > m_cArea.width() * 0.92)
        cFont.setPixelSize(qMax(6, int(cFont.pixelSize() * m_cArea.width() * 0.92 / nWidth)));
    m_cPainter.setFont(cFont);
    m_cPainter.setPen(colour(in_cArgs, 1));
    m_cPainter.drawText(m_cArea, Qt::AlignCenter, cText);
}

void IconPainter::lock(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(QColor(0x55, 0x55, 0x55), 0.1));
    m_cPainter.drawArc(box(0.28, 0.1, 0.44, 0.5), 0, 180 * 16);
    stroke(QColor(0x55, 0x55, 0x55), {at(0.28, 0.35), at(0.28, 0.48)}, 0.1);
    stroke(QColor(0x55, 0x55, 0x55), {at(0.72, 0.35), at(0.72, 0.48)}, 0.1);
    m_cPainter.setPen(outline(cColour.darker(150), 0.06));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRoundedRect(box(0.18, 0.46, 0.64, 0.46), 0.06 * unit(), 0.06 * unit());
}

void IconPainter::unlock(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(QColor(0x55, 0x55, 0x55), 0.1));
    m_cPainter.drawArc(box(0.46, 0.06, 0.44, 0.5), 0, 180 * 16);
    stroke(QColor(0x55, 0x55, 0x55), {at(0.9, 0.31), at(0.9, 0.42)}, 0.1);
    m_cPainter.setPen(outline(cColour.darker(150), 0.06));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRoundedRect(box(0.08, 0.46, 0.64, 0.46), 0.06 * unit(), 0.06 * unit());
}

void IconPainter::gear(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const QPointF cCentre = at(0.5, 0.5);
    QPainterPath cPath;
    const int nTeeth = 8;
    for (int i = 0; i < nTeeth * 2; ++i) {
        const double nAngle = M_PI * i / nTeeth;
        for (double nOffset : {-0.17, 0.17}) {
            const double nRadius = (i % 2 == 0 ? 0.46 : 0.34) * unit();
            const QPointF cPoint = cCentre + QPointF(qCos(nAngle + nOffset), qSin(nAngle + nOffset)) * nRadius;
            if (cPath.elementCount() == 0)
                cPath.moveTo(cPoint);
            else
                cPath.lineTo(cPoint);
        }
    }
    cPath.closeSubpath();
    cPath.addEllipse(cCentre, 0.14 * unit(), 0.14 * unit());
    cPath.setFillRule(Qt::OddEvenFill);
    m_cPainter.setPen(outline(cColour.darker(150), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawPath(cPath);
}

void IconPainter::pencil(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const QPointF cCentre = at(0.5, 0.5);
    m_cPainter.translate(cCentre);
    m_cPainter.rotate(-45);
    m_cPainter.translate(-cCentre);
    fillPolygon(cColour, {at(0.22, 0.38), at(0.9, 0.38), at(0.9, 0.62), at(0.22, 0.62)});
    fillPolygon(QColor(0xf3, 0xd9, 0xa4), {at(0.22, 0.38), at(0.04, 0.5), at(0.22, 0.62)});
}

void IconPainter::refresh(const QStringList& in_cArgs)
{
    arcArrow(colour(in_cArgs, 0), 100, 280);
}

void IconPainter::lines(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const double nRights[] = {0.86, 0.7, 0.8, 0.6};
    for (int i = 0; i < 4; ++i)
        stroke(cColour, {at(0.14, 0.2 + i * 0.2), at(nRights[i], 0.2 + i * 0.2)}, 0.1);
}

void IconPainter::document(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    fillPolygon(cColour, {at(0.18, 0.06), at(0.62, 0.06), at(0.84, 0.28), at(0.84, 0.94), at(0.18, 0.94)});
    m_cPainter.setPen(outline(QColor(0x66, 0x66, 0x66), 0.06));
    m_cPainter.setBrush(Qt::NoBrush);
    m_cPainter.drawPolygon(QPolygonF({at(0.18, 0.06), at(0.62, 0.06), at(0.84, 0.28), at(0.84, 0.94), at(0.18, 0.94)}));
    m_cPainter.drawPolyline(QPolygonF({at(0.62, 0.06), at(0.62, 0.28), at(0.84, 0.28)}));
}

void IconPainter::folder(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    fillPolygon(cColour.darker(115), {at(0.06, 0.2), at(0.38, 0.2), at(0.46, 0.3), at(0.94, 0.3), at(0.94, 0.84),
                                       at(0.06, 0.84)});
    fillPolygon(cColour, {at(0.06, 0.4), at(0.94, 0.4), at(0.94, 0.84), at(0.06, 0.84)});
}

void IconPainter::lens(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.58, 0.58), at(0.88, 0.88)}, 0.18);
    m_cPainter.setPen(outline(cColour, 0.11));
    m_cPainter.setBrush(QColor(0xdd, 0xee, 0xff));
    m_cPainter.drawEllipse(box(0.1, 0.1, 0.56, 0.56));
}

void IconPainter::split(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 1);
    m_cPainter.setPen(outline(cColour, 0.09));
    m_cPainter.setBrush(QColor(0xf4, 0xf6, 0xfa));
    m_cPainter.drawRect(box(0.1, 0.14, 0.8, 0.72));
    if (in_cArgs.value(0) == "h")
        stroke(cColour, {at(0.1, 0.5), at(0.9, 0.5)}, 0.09);
    else
        stroke(cColour, {at(0.5, 0.14), at(0.5, 0.86)}, 0.09);
}

void IconPainter::expand(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.5, 0.12), at(0.5, 0.88)}, 0.1);
    stroke(cColour, {at(0.28, 0.32), at(0.5, 0.1), at(0.72, 0.32)}, 0.12);
    stroke(cColour, {at(0.28, 0.68), at(0.5, 0.9), at(0.72, 0.68)}, 0.12);
}

void IconPainter::shrink(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.5, 0.06), at(0.5, 0.4)}, 0.1);
    stroke(cColour, {at(0.5, 0.6), at(0.5, 0.94)}, 0.1);
    stroke(cColour, {at(0.28, 0.2), at(0.5, 0.42), at(0.72, 0.2)}, 0.12);
    stroke(cColour, {at(0.28, 0.8), at(0.5, 0.58), at(0.72, 0.8)}, 0.12);
}

void IconPainter::bug(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const QColor cLegs(0x44, 0x44, 0x44);
    for (double nY : {0.42, 0.58, 0.74}) {
        stroke(cLegs, {at(0.14, nY - 0.06), at(0.86, nY + 0.06)}, 0.06);
        stroke(cLegs, {at(0.86, nY - 0.06), at(0.14, nY + 0.06)}, 0.06);
    }
    m_cPainter.setPen(outline(cColour.darker(150), 0.05));
    m_cPainter.setBrush(cColour.darker(130));
    m_cPainter.drawEllipse(box(0.36, 0.1, 0.28, 0.24));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.26, 0.26, 0.48, 0.64));
}

void IconPainter::hourglass(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.2, 0.12), at(0.8, 0.12)}, 0.1);
    stroke(cColour, {at(0.2, 0.88), at(0.8, 0.88)}, 0.1);
    fillPolygon(cColour, {at(0.28, 0.16), at(0.72, 0.16), at(0.5, 0.5), at(0.72, 0.84), at(0.28, 0.84), at(0.5, 0.5)},
                false);
}

void IconPainter::plug(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(QColor(0x55, 0x55, 0x55), {at(0.38, 0.08), at(0.38, 0.3)}, 0.08);
    stroke(QColor(0x55, 0x55, 0x55), {at(0.62, 0.08), at(0.62, 0.3)}, 0.08);
    fillPolygon(cColour, {at(0.22, 0.28), at(0.78, 0.28), at(0.78, 0.52), at(0.6, 0.7), at(0.4, 0.7), at(0.22, 0.52)});
    stroke(cColour.darker(120), {at(0.5, 0.7), at(0.5, 0.94)}, 0.1);
}

void IconPainter::unplug(const QStringList& in_cArgs)
{
    plug(in_cArgs);
    stroke(QColor(0xd9, 0x30, 0x2c), {at(0.08, 0.92), at(0.92, 0.08)}, 0.1);
}

void IconPainter::triangle(const QStringList& in_cArgs)
{
    fillPolygon(colour(in_cArgs, 0), {at(0.5, 0.06), at(0.95, 0.9), at(0.05, 0.9)});
}

void IconPainter::star(const QStringList& in_cArgs)
{
    QVector<QPointF> cPoints;
    for (int i = 0; i < 10; ++i) {
        const double nAngle = -M_PI / 2 + M_PI * i / 5;
        const double nRadius = i % 2 == 0 ? 0.46 : 0.2;
        cPoints << at(0.5 + nRadius * qCos(nAngle), 0.53 + nRadius * qSin(nAngle));
    }
    fillPolygon(colour(in_cArgs, 0), cPoints);
}

void IconPainter::cloud(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    QPainterPath cPath;
    for (const QRectF& cPart : {box(0.08, 0.42, 0.36, 0.36), box(0.26, 0.22, 0.46, 0.46), box(0.56, 0.38, 0.36, 0.4)}) {
        QPainterPath cPuff;
        cPuff.addEllipse(cPart);
        cPath = cPath.united(cPuff);
    }
    QPainterPath cBase;
    cBase.addRect(box(0.26, 0.56, 0.48, 0.22));
    m_cPainter.setPen(outline(cColour.darker(140), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawPath(cPath.united(cBase));
}

void IconPainter::person(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.32, 0.08, 0.36, 0.36));
    m_cPainter.drawChord(box(0.14, 0.5, 0.72, 0.8), 0, 180 * 16);
}

void IconPainter::people(const QStringList& in_cArgs)
{
    const QRectF cArea = m_cArea;
    m_cArea = QRectF(cArea.x() + cArea.width() * 0.3, cArea.y(), cArea.width() * 0.7, cArea.height() * 0.8);
    person({colour(in_cArgs, 0).lighter(130).name()});
    m_cArea = QRectF(cArea.x(), cArea.y() + cArea.height() * 0.2, cArea.width() * 0.7, cArea.height() * 0.8);
    person(in_cArgs);
    m_cArea = cArea;
}

void IconPainter::trash(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour.darker(130), {at(0.14, 0.2), at(0.86, 0.2)}, 0.1);
    stroke(cColour.darker(130), {at(0.4, 0.1), at(0.6, 0.1)}, 0.1);
    fillPolygon(cColour, {at(0.22, 0.28), at(0.78, 0.28), at(0.72, 0.92), at(0.28, 0.92)});
    for (double nX : {0.4, 0.6})
        stroke(cColour.lighter(160), {at(nX, 0.4), at(nX, 0.8)}, 0.06);
}

void IconPainter::chip(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const QColor cPins(0x99, 0x99, 0x99);
    for (double nPos : {0.32, 0.5, 0.68}) {
        stroke(cPins, {at(nPos, 0.06), at(nPos, 0.94)}, 0.07);
        stroke(cPins, {at(0.06, nPos), at(0.94, nPos)}, 0.07);
    }
    m_cPainter.setPen(outline(cColour.darker(150), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRoundedRect(box(0.2, 0.2, 0.6, 0.6), 0.06 * unit(), 0.06 * unit());
}

void IconPainter::bars(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    const double nHeights[] = {0.3, 0.55, 0.8};
    m_cPainter.setPen(outline(cColour.darker(140), 0.04));
    m_cPainter.setBrush(cColour);
    for (int i = 0; i < 3; ++i)
        m_cPainter.drawRect(box(0.12 + i * 0.27, 0.9 - nHeights[i], 0.2, nHeights[i]));
}

void IconPainter::swatch(const QStringList& in_cArgs)
{
    for (int nRow = 0; nRow < 4; ++nRow) {
        for (int nCol = 0; nCol < 4; ++nCol)
            m_cPainter.fillRect(box(nCol * 0.25, nRow * 0.25, 0.25, 0.25),
                                (nRow + nCol) % 2 ? QColor(0xcc, 0xcc, 0xcc) : QColor(0xff, 0xff, 0xff));
    }
    QColor cColour = colour(in_cArgs, 0);
    cColour.setAlpha(200);
    m_cPainter.fillRect(box(0.2, 0.2, 0.6, 0.6), cColour);
}

void IconPainter::grid(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    for (int i = 0; i < 4; ++i) {
        m_cPainter.setPen(outline(cColour.darker(140), 0.04));
        m_cPainter.setBrush(i == 0 ? cColour : cColour.lighter(150));
        m_cPainter.drawRect(box(0.1 + (i % 2) * 0.42, 0.1 + (i / 2) * 0.42, 0.36, 0.36));
    }
}

void IconPainter::camera(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    fillPolygon(cColour, {at(0.06, 0.3), at(0.32, 0.3), at(0.4, 0.18), at(0.6, 0.18), at(0.68, 0.3), at(0.94, 0.3),
                          at(0.94, 0.84), at(0.06, 0.84)});
    m_cPainter.setPen(outline(QColor(0xff, 0xff, 0xff), 0.08));
    m_cPainter.setBrush(cColour.darker(140));
    m_cPainter.drawEllipse(box(0.32, 0.38, 0.36, 0.36));
}

void IconPainter::stepOver(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    arcArrow(cColour, 170, -150);
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.4, 0.7, 0.2, 0.2));
}

void IconPainter::stepInto(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.5, 0.06), at(0.5, 0.56)}, 0.13);
    fillPolygon(cColour, {at(0.28, 0.46), at(0.72, 0.46), at(0.5, 0.7)});
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.4, 0.76, 0.2, 0.2));
}

void IconPainter::stepOut(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.5, 0.66), at(0.5, 0.28)}, 0.13);
    fillPolygon(cColour, {at(0.28, 0.32), at(0.72, 0.32), at(0.5, 0.06)});
    m_cPainter.setPen(Qt::NoPen);
    m_cPainter.setBrush(cColour);
    m_cPainter.drawEllipse(box(0.4, 0.76, 0.2, 0.2));
}

void IconPainter::network(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    stroke(cColour, {at(0.2, 0.78), at(0.5, 0.22), at(0.8, 0.78), at(0.2, 0.78)}, 0.08);
    m_cPainter.setPen(outline(cColour.darker(140), 0.04));
    m_cPainter.setBrush(cColour);
    for (const QPointF& cNode : {at(0.2, 0.78), at(0.5, 0.22), at(0.8, 0.78)})
        m_cPainter.drawEllipse(cNode, 0.16 * unit(), 0.16 * unit());
}

void IconPainter::window(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.06));
    m_cPainter.setBrush(QColor(0xf4, 0xf6, 0xfa));
    m_cPainter.drawRect(box(0.08, 0.14, 0.84, 0.72));
    m_cPainter.fillRect(box(0.08, 0.14, 0.84, 0.18), cColour);
}

void IconPainter::house(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    fillPolygon(cColour.darker(120), {at(0.5, 0.08), at(0.94, 0.48), at(0.06, 0.48)});
    fillPolygon(cColour, {at(0.18, 0.46), at(0.82, 0.46), at(0.82, 0.92), at(0.18, 0.92)});
    m_cPainter.fillRect(box(0.42, 0.62, 0.16, 0.3), QColor(0xff, 0xff, 0xff));
}

void IconPainter::bubble(const QStringList& in_cArgs)
{
    const QColor cColour = colour(in_cArgs, 0);
    m_cPainter.setPen(outline(cColour.darker(140), 0.05));
    m_cPainter.setBrush(cColour);
    m_cPainter.drawRoundedRect(box(0.06, 0.12, 0.88, 0.56), 0.14 * unit(), 0.14 * unit());
    fillPolygon(cColour, {at(0.24, 0.66), at(0.44, 0.66), at(0.22, 0.9)});
    for (double nX : {0.3, 0.5, 0.7}) {
        m_cPainter.setPen(Qt::NoPen);
        m_cPainter.setBrush(QColor(0xff, 0xff, 0xff));
        m_cPainter.drawEllipse(at(nX, 0.4), 0.06 * unit(), 0.06 * unit());
    }
}

void IconPainter::gradient(const QStringList& in_cArgs)
{
    QLinearGradient cGradient(m_cArea.topLeft(), m_cArea.bottomRight());
    cGradient.setColorAt(0, colour(in_cArgs, 0));
    cGradient.setColorAt(1, colour(in_cArgs, 1));
    m_cPainter.fillRect(m_cArea, cGradient);
}

// Soft translucent circles at fixed pseudo-random places.
void IconPainter::orbs(const QStringList& in_cArgs)
{
    QColor cColour = colour(in_cArgs, 0);
    quint32 nSeed = 20240611;
    const auto next = [&nSeed]() {
        nSeed = nSeed * 1664525u + 1013904223u;
        return (nSeed >> 8) / double(1 << 24);
    };
    m_cPainter.setPen(Qt::NoPen);
    for (int i = 0; i < 14; ++i) {
        const QPointF cCentre(m_cArea.left() + next() * m_cArea.width(), m_cArea.top() + next() * m_cArea.height());
        const double nRadius = (0.04 + next() * 0.18) * m_cArea.height();
        cColour.setAlpha(20 + int(next() * 40));
        m_cPainter.setBrush(cColour);
        m_cPainter.drawEllipse(cCentre, nRadius, nRadius);
    }
}

// Right-angled traces ending in pads, like a circuit board.
void IconPainter::circuit(const QStringList& in_cArgs)
{
    QColor cColour = colour(in_cArgs, 0);
    cColour.setAlpha(110);
    const double nStep = m_cArea.height() / 9;
    for (int i = 1; i < 9; ++i) {
        const double nY = m_cArea.top() + i * nStep;
        const double nX = m_cArea.left() + m_cArea.width() * (0.3 + 0.08 * (i % 4));
        const double nBend = nStep * ((i % 3) - 1);
        const QPointF cEnd(m_cArea.right() - nStep * (i % 2), nY + nBend);
        m_cPainter.setPen(QPen(cColour, qMax(1.0, nStep / 12)));
        m_cPainter.setBrush(Qt::NoBrush);
        m_cPainter.drawPolyline(QPolygonF({QPointF(nX, nY), QPointF(nX + nStep * 2, nY),
                                           QPointF(nX + nStep * 2 + qAbs(nBend), nY + nBend), cEnd}));
        m_cPainter.setBrush(cColour);
        m_cPainter.drawEllipse(QPointF(nX, nY), nStep / 6, nStep / 6);
    }
}

const QHash<QString, IconPainter::Step>& IconPainter::steps()
{
    static const QHash<QString, Step> s_cSteps = {
        {"disc", &IconPainter::disc},         {"ring", &IconPainter::ring},
        {"half", &IconPainter::half},         {"dot", &IconPainter::dot},
        {"diamond", &IconPainter::diamond},   {"square", &IconPainter::square},
        {"play", &IconPainter::play},         {"playline", &IconPainter::playLine},
        {"cont", &IconPainter::cont},         {"contline", &IconPainter::contLine},
        {"pause", &IconPainter::pause},       {"pauseline", &IconPainter::pauseLine},
        {"rewind", &IconPainter::rewind},     {"arrow", &IconPainter::arrow},
        {"loc", &IconPainter::location},      {"cross", &IconPainter::cross},
        {"check", &IconPainter::check},       {"plus", &IconPainter::plus},
        {"minus", &IconPainter::minus},       {"text", &IconPainter::text},
        {"lock", &IconPainter::lock},         {"unlock", &IconPainter::unlock},
        {"gear", &IconPainter::gear},         {"pencil", &IconPainter::pencil},
        {"refresh", &IconPainter::refresh},   {"lines", &IconPainter::lines},
        {"doc", &IconPainter::document},      {"folder", &IconPainter::folder},
        {"lens", &IconPainter::lens},         {"split", &IconPainter::split},
        {"expand", &IconPainter::expand},     {"shrink", &IconPainter::shrink},
        {"bug", &IconPainter::bug},           {"hourglass", &IconPainter::hourglass},
        {"plug", &IconPainter::plug},         {"unplug", &IconPainter::unplug},
        {"triangle", &IconPainter::triangle}, {"star", &IconPainter::star},
        {"cloud", &IconPainter::cloud},       {"person", &IconPainter::person},
        {"people", &IconPainter::people},     {"trash", &IconPainter::trash},
        {"chip", &IconPainter::chip},         {"bars", &IconPainter::bars},
        {"swatch", &IconPainter::swatch},     {"grid", &IconPainter::grid},
        {"camera", &IconPainter::camera},     {"stepover", &IconPainter::stepOver},
        {"stepinto", &IconPainter::stepInto}, {"stepout", &IconPainter::stepOut},
        {"net", &IconPainter::network},       {"window", &IconPainter::window},
        {"house", &IconPainter::house},       {"bubble", &IconPainter::bubble},
        {"gradient", &IconPainter::gradient}, {"orbs", &IconPainter::orbs},
        {"circuit", &IconPainter::circuit},
    };
    return s_cSteps;
}
