/*
 * Sets up a QSplitter with thin handles whose children cannot be dragged down to nothing.
 */
#include "coreplugin/MiniSplitter.h"

#include <QVariant>

namespace Core {

MiniSplitter::MiniSplitter(QWidget* in_pParent, SplitterStyle in_nStyle) : MiniSplitter(Qt::Horizontal, in_pParent, in_nStyle)
{
}

MiniSplitter::MiniSplitter(Qt::Orientation in_nOrientation, QWidget* in_pParent, SplitterStyle in_nStyle)
    : QSplitter(in_nOrientation, in_pParent)
{
    setHandleWidth(1);
    setChildrenCollapsible(false);
    // Dynamic properties, which a style can read by name without knowing this class.
    setProperty("minisplitter", true);
    setProperty("lightColored", in_nStyle == Light);
}

} // namespace Core
