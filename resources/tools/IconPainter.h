/*
 * Declares a painter that turns a textual recipe into drawing on an image the caller owns. The
 * drawing operations share one signature, so a table can map a step's name to the method that
 * draws it. They get their arguments as strings and share the painter, the current area and the
 * error text as members, so the order of steps in a recipe matters. One object can paint many
 * images in turn, as makeresources.cpp does.
 */
#pragma once

#include <QColor>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QStringList>

// Draws an image from a recipe: space-separated steps, each "op:arg:...:colour". A step "@tl", "@br", "@full"
// or "@x,y,w,h" (fractions of the image) sets the area that the following steps draw into. In text
// arguments '_' stands for a blank.
class IconPainter
{
public:
    // The font family is fixed for the object's lifetime, so it must be known before the first
    // recipe with letters.
    explicit IconPainter(const QString& in_cFontFamily);

    // False, with the reason in error(), when the recipe has an unknown step.
    bool paint(QImage& io_cImage, const QString& in_cRecipe);
    QString error() const;

private:
    using Step = void (IconPainter::*)(const QStringList& in_cArgs);

    // Takes the image size because the fractions refer to the whole image: "@0.2,0.3,0.6,0.6" on
    // 32 x 32 pixels means a corner at (6.4, 9.6) and sides of 19.2.
    bool setArea(const QString& in_cStep, const QSizeF& in_cSize);
    // The index is needed because a colour's place differs by step: "disc:red" starts with it,
    // "arrow:down:blue" has a direction first, and "gradient:navy:sky" has two.
    QColor colour(const QStringList& in_cArgs, int in_nIndex) const;
    QPen outline(const QColor& in_cColour, double in_nWidth) const;
    double unit() const;
    QPointF at(double in_nX, double in_nY) const;
    QRectF box(double in_nX, double in_nY, double in_nW, double in_nH) const;
    void fillPolygon(const QColor& in_cColour, const QVector<QPointF>& in_cPoints, bool in_bFilled = true);
    void stroke(const QColor& in_cColour, const QVector<QPointF>& in_cPoints, double in_nWidth);
    void arcArrow(const QColor& in_cColour, double in_nStart, double in_nSpan);

    // A new operation needs this exact signature to fit Step. It returns void, so it cannot signal
    // failure through its result.
    void disc(const QStringList& in_cArgs);
    void ring(const QStringList& in_cArgs);
    void half(const QStringList& in_cArgs);
    void dot(const QStringList& in_cArgs);
    void diamond(const QStringList& in_cArgs);
    void square(const QStringList& in_cArgs);
    void play(const QStringList& in_cArgs);
    void playLine(const QStringList& in_cArgs);
    void cont(const QStringList& in_cArgs);
    void contLine(const QStringList& in_cArgs);
    void pause(const QStringList& in_cArgs);
    void pauseLine(const QStringList& in_cArgs);
    void rewind(const QStringList& in_cArgs);
    void arrow(const QStringList& in_cArgs);
    void location(const QStringList& in_cArgs);
    void cross(const QStringList& in_cArgs);
    void check(const QStringList& in_cArgs);
    void plus(const QStringList& in_cArgs);
    void minus(const QStringList& in_cArgs);
    void text(const QStringList& in_cArgs);
    void lock(const QStringList& in_cArgs);
    void unlock(const QStringList& in_cArgs);
    void gear(const QStringList& in_cArgs);
    void pencil(const QStringList& in_cArgs);
    void refresh(const QStringList& in_cArgs);
    void lines(const QStringList& in_cArgs);
    void document(const QStringList& in_cArgs);
    void folder(const QStringList& in_cArgs);
    void lens(const QStringList& in_cArgs);
    void split(const QStringList& in_cArgs);
    void expand(const QStringList& in_cArgs);
    void shrink(const QStringList& in_cArgs);
    void bug(const QStringList& in_cArgs);
    void hourglass(const QStringList& in_cArgs);
    void plug(const QStringList& in_cArgs);
    void unplug(const QStringList& in_cArgs);
    void triangle(const QStringList& in_cArgs);
    void star(const QStringList& in_cArgs);
    void cloud(const QStringList& in_cArgs);
    void person(const QStringList& in_cArgs);
    void people(const QStringList& in_cArgs);
    void trash(const QStringList& in_cArgs);
    void chip(const QStringList& in_cArgs);
    void bars(const QStringList& in_cArgs);
    void swatch(const QStringList& in_cArgs);
    void grid(const QStringList& in_cArgs);
    void camera(const QStringList& in_cArgs);
    void stepOver(const QStringList& in_cArgs);
    void stepInto(const QStringList& in_cArgs);
    void stepOut(const QStringList& in_cArgs);
    void network(const QStringList& in_cArgs);
    void window(const QStringList& in_cArgs);
    void house(const QStringList& in_cArgs);
    void bubble(const QStringList& in_cArgs);
    void gradient(const QStringList& in_cArgs);
    void orbs(const QStringList& in_cArgs);
    void circuit(const QStringList& in_cArgs);

    // Static, so all painters share one table. Its values are member pointers and need an object
    // to be called on.
    static const QHash<QString, Step>& steps();

    QString m_cFontFamily;
    QString m_cError;
    // A QPainter cannot be copied, so neither can this class.
    QPainter m_cPainter;
    QRectF m_cArea;
};
