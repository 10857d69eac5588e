/*
 * Shows the start-up picture and paints version, notice, title, stage message and decorations over
 * it. The constructor registers the fonts before showing the window; after that, drawContents()
 * runs on each repaint and draws in a fixed order, setting font and pen before each group. Fixed
 * texts go through the ShapedText slots, so that a repaint need not shape them again.
 * showMessage() limits the repaint of a plain message to the rows that messageArea() computes,
 * which works only while that method and drawMessage() use the same font, rectangle and alignment.
 */
#include "vrn/plugin/Splash.h"

#include "vrn/plugin/Awards.h"
#include "vrn/plugin/ShapedText.h"
#include "vrn/plugin/VersionText.h"

#include "resources/RawPicture.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QFontDatabase>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QStringList>
#include <QTextDocument>
#include <QTimer>

namespace Morvanth::Vrn::Plugin {

namespace {

const char* const baseFamily = "Tarnwick Fleem";
const char* const titleFamily = "Tarnwick Next";
const QSize plainSize(600, 400);
const QColor plainColour(0x1b, 0x26, 0x3b);

QFont uprightFont(const char* in_pFamily, int in_nPoints, QFont::Weight in_nWeight)
{
    QFont cFont(QString::fromLatin1(in_pFamily), in_nPoints, in_nWeight);
    // Setting the style explicitly marks it as chosen, so that resolving this font against another
    // one does not replace it.
    cFont.setStyle(QFont::StyleNormal);
    return cFont;
}

} // namespace

// The base class takes the picture before any member exists, which is why background() is static.
Splash::Splash()
    : QSplashScreen(background())
    , m_cVersion(versionText())
    , m_pTexts(std::make_unique<ShapedText[]>(textCount))
{
    // An opaque picture covers the whole screen: each message's repaint skips filling the background first.
    setAttribute(Qt::WA_OpaquePaintEvent, !pixmap().hasAlpha());
    addFonts();
    show();
    // With this object as the timer's context, the call is dropped if the splash is destroyed
    // earlier.
    QTimer::singleShot(closeAfterMs, this, &QWidget::close);
}

// Defined here because deleting the ShapedText array needs the complete type, which the header
// only declares.
Splash::~Splash() = default;

QFont Splash::baseFont(int in_nPoints)
{
    return uprightFont(baseFamily, in_nPoints, QFont::Thin);
}

QFont Splash::titleFont(int in_nPoints)
{
    return uprightFont(titleFamily, in_nPoints, QFont::Normal);
}

int Splash::addFonts()
{
    // -1 means not yet tried. A result of 0 is kept too, so failed fonts are not tried again.
    static int s_nAdded = -1;
    if (s_nAdded >= 0)
        return s_nAdded;
    static const char* const fonts[] = {
        ":/morvanth/res/fonts/TarnwickFleem-Thin.ttf",       ":/morvanth/res/fonts/TarnwickNext-Italic.ttf",
        ":/morvanth/res/fonts/TarnwickNext-Medium.ttf",      ":/morvanth/res/fonts/TarnwickNext-MediumItalic.ttf",
        ":/morvanth/res/fonts/TarnwickNext-Regular.ttf",     ":/morvanth/res/fonts/TarnwickNext-ThinItalic.ttf"};
    int nAdded = 0;
    for (const char* pFont : fonts) {
        if (addFont(QString::fromLatin1(pFont)) != -1)
            ++nAdded;
    }
    s_nAdded = nAdded;
    return nAdded;
}

// An uncompressed embedded font is registered from the library's own bytes, without a copy.
int Splash::addFont(const QString& in_cPath)
{
    const QResource cResource(in_cPath);
    // Compressed data cannot be handed over as font bytes, so that case, like an invalid resource,
    // goes through the path and lets Qt read the file.
    if (!cResource.isValid() || cResource.compressionAlgorithm() != QResource::NoCompression)
        return QFontDatabase::addApplicationFont(in_cPath);
    // fromRawData() only points at the bytes, so they must stay in memory as long as the font is
    // registered.
    return QFontDatabase::addApplicationFontFromData(
        QByteArray::fromRawData(reinterpret_cast<const char*>(cResource.data()), int(cResource.size())));
}

// Places the decorations from right to left, each point in the middle of its width. For a 600 x
// 400 viewport at 0,0 and widths 40 and 60, x starts at 599 - 30 = 569; the last point is (539,
// 70), the first (489, 70). The result is empty for no widths.
QVector<QPoint> Splash::decorationPoints(const QRect& in_cViewport, const QVector<int>& in_cWidths)
{
    QVector<QPoint> cPoints(in_cWidths.size());
    int x = in_cViewport.right();
    int y = in_cViewport.top() + 70;
    x -= in_cWidths.isEmpty() ? 40 : in_cWidths.last() / 2;
    for (int i = in_cWidths.size() - 1; i >= 0; --i) {
        x -= in_cWidths[i] / 2;
        cPoints[i] = QPoint(x, y);
        x -= in_cWidths[i] / 2;
        // A row ends once x has passed the middle of the viewport. At width 600 that is below 300,
        // and the next row starts at x 559, 80 pixels lower.
        if (x < in_cViewport.width() / 2) {
            x = in_cViewport.right() - 40;
            y += 80;
        }
    }
    return cPoints;
}

void Splash::drawContents(QPainter* in_pPainter)
{
    const QRect cViewport = in_pPainter->viewport();
    // messageArea() measures with this same font. If the two differ, a repaint can miss part of
    // the message.
    in_pPainter->setFont(baseFont(12));
    in_pPainter->setPen(Qt::white);
    drawMessage(in_pPainter);

    in_pPainter->setPen(Qt::white);
    in_pPainter->setFont(baseFont(10));
    // bottom() is top + height - 1, so a viewport 400 high at 0 puts this base line at 390.
    m_pTexts[0].draw(in_pPainter, QPointF(cViewport.left() + 10, cViewport.bottom() - 9), m_cVersion);
    drawNotice(in_pPainter, cViewport);

    in_pPainter->setFont(titleFont(36));
    m_pTexts[1].draw(in_pPainter, QPointF(cViewport.left() + 10, cViewport.top() + 200), tr("Tarnwick Avt"));
    // Comes last because it changes font and pen for each decoration and does not restore them.
    drawDecorations(in_pPainter, cViewport);
}

void Splash::showMessage(const QString& in_cMessage, int in_nAlignment, const QColor& in_cColour)
{
    // The old area is taken before the members change; without it the previous message would stay
    // visible where the new one does not reach.
    const QRegion cOld = m_cMessageArea;
    m_cMessage = in_cMessage;
    m_nAlignment = in_nAlignment;
    m_cColour = in_cColour;
    m_cMessageArea = messageArea();
    if (Qt::mightBeRichText(in_cMessage)) {
        // The base class needs its own copy of the message here, since drawMessage() lets it do
        // the drawing.
        QSplashScreen::showMessage(in_cMessage, in_nAlignment, in_cColour);
        return;
    }
    // The base class is not told of a plain message, so its signal is emitted here, and message()
    // answers from this class's member.
    emit messageChanged(m_cMessage);
    QWidget::repaint(cOld | m_cMessageArea);
    // Lets the repaint reach the screen while the caller is busy. Other pending events are
    // delivered too, so their handlers can run inside this call.
    QCoreApplication::processEvents();
}

void Splash::clearMessage()
{
    // The empty message has an empty area, so only the rows of the old one are repainted.
    showMessage(QString(), m_nAlignment, m_cColour);
}

QString Splash::message() const
{
    return m_cMessage;
}

// The message's lines across the whole width, with a line's height of room above and below for glyphs
// reaching out of their lines.
QRegion Splash::messageArea() const
{
    if (m_cMessage.isEmpty())
        return QRegion();
    if (Qt::mightBeRichText(m_cMessage))
        return rect();
    const QFontMetrics cMetrics(baseFont(12), this);
    // Must be the rectangle and alignment that drawMessage() uses. With lines from y 5, 20 high,
    // and a font height of 20, the area starts at y -15 and is 60 high.
    const QRect cLines = cMetrics.boundingRect(rect().adjusted(5, 5, -5, -5), m_nAlignment, m_cMessage);
    const int nRoom = cMetrics.height();
    return QRect(0, cLines.top() - nRoom, width(), cLines.height() + 2 * nRoom);
}

// Drawn as QSplashScreen draws it.
void Splash::drawMessage(QPainter* in_pPainter)
{
    if (Qt::mightBeRichText(m_cMessage)) {
        QSplashScreen::drawContents(in_pPainter);
        return;
    }
    in_pPainter->setPen(m_cColour);
    in_pPainter->drawText(rect().adjusted(5, 5, -5, -5), m_nAlignment, m_cMessage);
}

// The raw pixels drawn at build time show without a decoder; the PNG of the same picture is decoded only without them.
QPixmap Splash::background()
{
    const QResource cRaw(QStringLiteral(":/morvanth/vrn/splash/res/bkg.rgb32"));
    QPixmap cPixmap;
    // Only uncompressed data can be wrapped as pixels directly. If the result is null, the steps
    // below still run.
    if (cRaw.isValid() && cRaw.compressionAlgorithm() == QResource::NoCompression)
        cPixmap = QPixmap::fromImage(RawPicture::wrap(cRaw.data(), cRaw.size()));
    QFile cFile(QStringLiteral(":/morvanth/vrn/splash/res/bkg.png"));
    // The null test comes first, so the PNG is not even opened when the raw picture was usable.
    if (cPixmap.isNull() && cFile.open(QIODevice::ReadOnly)) {
        // Read as PNG only: finding a reader by asking each image plug-in would load them all.
        QImageReader cReader(&cFile, "png");
        cReader.setAutoDetectImageFormat(false);
        cPixmap = QPixmap::fromImage(cReader.read());
    }
    if (cPixmap.isNull()) {
        cPixmap = QPixmap(plainSize);
        cPixmap.fill(plainColour);
    }
    return cPixmap;
}

// Each text has a slot of its own, because a ShapedText keeps one layout and sharing it would
// shape again at every paint. In a viewport 400 high at 0 the base lines are 319, 335 and 351,
// above the version text at 390.
void Splash::drawNotice(QPainter* in_pPainter, const QRect& in_cViewport)
{
    const int x = in_cViewport.left() + 10;
    const int nBottom = in_cViewport.bottom();
    in_pPainter->setFont(baseFont(12));
    m_pTexts[2].draw(in_pPainter, QPointF(x, nBottom - 80), tr("Copyright (c) Morvanth. All rights reserved."));
    in_pPainter->setFont(baseFont(10));
    m_pTexts[3].draw(in_pPainter, QPointF(x, nBottom - 64),
                     tr("This program is protected by copyright law and international treaties."));
    m_pTexts[4].draw(in_pPainter, QPointF(x, nBottom - 48),
                     tr("Unauthorised copying or distribution may result in prosecution."));
}

void Splash::drawDecorations(QPainter* in_pPainter, const QRect& in_cViewport)
{
    const Helper::Awards* pAwards = Helper::Awards::instance();
    // Without an Awards instance there is nothing to draw, and the rest of the splash is
    // unaffected.
    if (!pAwards)
        return;
    const Helper::Awards::Decorations cMap = pAwards->decorations();
    QVector<int> cWidths;
    for (const Helper::Awards::Decoration& cDecoration : cMap)
        cWidths.append(cDecoration.m_nWidth);
    const QVector<QPoint> cPoints = decorationPoints(in_cViewport, cWidths);
    // Index and iterator both start one past the end and step back together before use, so
    // cPoints[i] belongs to the decoration at it. Going from last to first, an earlier decoration
    // is painted over a later one where they overlap.
    int i = cMap.size();
    for (auto it = cMap.constEnd(); it != cMap.constBegin();) {
        --it;
        --i;
        in_pPainter->setFont(it->m_cFont);
        in_pPainter->setPen(it->m_cColour);
        in_pPainter->drawText(cPoints[i], QString(it->m_cGlyph));
    }
}

} // namespace Morvanth::Vrn::Plugin
