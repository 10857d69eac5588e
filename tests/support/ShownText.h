#pragma once

// The text a label shows the user: rich text as drawn (tags rendered, entities resolved), plain text as it is.
#include <QLabel>
#include <QTextDocument>

namespace TestSupport {

inline QString shownText(const QLabel* in_pLabel)
{
    const Qt::TextFormat nFormat = in_pLabel->textFormat();
    if (nFormat == Qt::PlainText || (nFormat == Qt::AutoText && !Qt::mightBeRichText(in_pLabel->text())))
        return in_pLabel->text();
    QTextDocument cDocument;
    cDocument.setHtml(in_pLabel->text());
    return cDocument.toPlainText();
}

} // namespace TestSupport
