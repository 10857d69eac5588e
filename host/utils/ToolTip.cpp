/*
 * Shows tips through QToolTip and keeps the plain text in a static string, because QToolTip is
 * given only the converted form.
 */
#include "utils/ToolTip.h"

#include <QTextDocument>
#include <QToolTip>

namespace Utils {

namespace {

QString& shownText()
{
    static QString s_cText;
    return s_cText;
}

} // namespace

void ToolTip::show(const QPoint& in_cPos, const QString& in_cText, QWidget* in_pWidget, const QVariant&,
                   const QRect& in_cRect)
{
    shownText() = in_cText;
    // The conversion escapes markup, so "<b>" appears as typed.
    QToolTip::showText(in_cPos, Qt::convertFromPlainText(in_cText, Qt::WhiteSpacePre), in_pWidget, in_cRect);
}

void ToolTip::hide()
{
    shownText().clear();
    QToolTip::hideText();
}

bool ToolTip::isVisible()
{
    return QToolTip::isVisible();
}

QString ToolTip::text()
{
    return shownText();
}

} // namespace Utils
