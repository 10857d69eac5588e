#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QSplashScreen>
#include <QVector>

#include <memory>

namespace Morvanth::Vrn::Plugin {

class ShapedText;

// The start-up splash screen: background picture, title, version text, legal notice, the current stage
// message and the user's decorations. Shows itself when created and closes itself after 3000 ms.
// The background is the embedded picture, shown from its raw pixels (decoded from its PNG without them);
// without the embedded picture it uses a plain background of the same layout; without the embedded fonts the
// font matcher's nearest fonts are used. The texts are drawn in the embedded upright faces: the thin one
// ("Tarnwick Fleem" Thin) and the title's ("Tarnwick Next" Regular); the fonts are registered before the first
// paint, since the font matcher keeps what it found for a font.
class Splash : public QSplashScreen
{
    Q_OBJECT

public:
    Splash();
    ~Splash() override;

    // Registers the six embedded fonts with the application once; returns how many are registered.
    static int addFonts();
    // The fonts of the texts and of the title.
    static QFont baseFont(int in_nPoints);
    static QFont titleFont(int in_nPoints);
    // Text base points of decorations of the given widths, drawn from the last to the first, in the
    // viewport in_cViewport; the result follows the order of in_cWidths.
    static QVector<QPoint> decorationPoints(const QRect& in_cViewport, const QVector<int>& in_cWidths);

    static constexpr int closeAfterMs = 3000;

    // As QSplashScreen's own (which they hide), but a new message repaints only where the old and the new
    // message are drawn; a message that may be rich text is left to QSplashScreen, which repaints everything.
    void showMessage(const QString& in_cMessage, int in_nAlignment = Qt::AlignLeft,
                     const QColor& in_cColour = Qt::black);
    void clearMessage();
    QString message() const;

protected:
    void drawContents(QPainter* in_pPainter) override;

private:
    static int addFont(const QString& in_cPath);
    static QPixmap background();
    QRegion messageArea() const;
    void drawMessage(QPainter* in_pPainter);
    void drawNotice(QPainter* in_pPainter, const QRect& in_cViewport);
    static void drawDecorations(QPainter* in_pPainter, const QRect& in_cViewport);

    // Read and shaped once: the whole screen is repainted on the first paint and on changes of decorations.
    static constexpr int textCount = 5;
    const QString m_cVersion;
    const std::unique_ptr<ShapedText[]> m_pTexts;
    QString m_cMessage;
    int m_nAlignment = Qt::AlignLeft;
    QColor m_cColour;
    QRegion m_cMessageArea;
};

} // namespace Morvanth::Vrn::Plugin
