#pragma once

#include <QPoint>
#include <QRect>
#include <QString>
#include <QVariant>

class QWidget;

namespace Utils {

// The IDE's tool tip: plain text, shown as it stands (no markup is interpreted, blanks are kept).
class ToolTip
{
public:
    static void show(const QPoint& in_cPos, const QString& in_cText, QWidget* in_pWidget = nullptr,
                     const QVariant& in_cContextHelp = QVariant(), const QRect& in_cRect = QRect());
    static void hide();
    static bool isVisible();
    // The plain text last shown; empty once hidden.
    static QString text();
};

} // namespace Utils
