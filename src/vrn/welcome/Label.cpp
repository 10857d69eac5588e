/*
 * Remembers the heights a text label gives for its widths, and turns mouse enter and leave events
 * into signals. The height query first compares a snapshot of the label's settings with the one
 * its answers were made under, then searches a small ring of width and height pairs, and asks
 * QLabel only on a miss. The event handler empties the ring before it passes on an event that is
 * not known to leave the sizing alone. The ring can be filled from a const query because its
 * members are mutable.
 */
#include "vrn/welcome/Label.h"

#include <QEvent>
#include <QPicture>

namespace Morvanth::Vrn::Welcome {

namespace {

// Events after which a label sizes its text as before.
bool keepsAnswers(QEvent::Type in_nType)
{
    // An unlisted type counts as a change, which costs a new measurement but keeps no stale
    // height. Resize may be listed because the width is the key of each answer.
    switch (in_nType) {
    case QEvent::Paint:
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MouseMove:
    case QEvent::Timer:
        return true;
    default:
        return false;
    }
}

} // namespace

bool Label::Sizing::operator==(const Sizing& in_cOther) const
{
    // A field added to Sizing must be compared here and filled in sizing(), or a change to it
    // leaves old heights in use.
    return m_cText == in_cOther.m_cText && m_cFont == in_cOther.m_cFont && m_cStyleSheet == in_cOther.m_cStyleSheet
        && m_cMargins == in_cOther.m_cMargins && m_cMinimum == in_cOther.m_cMinimum
        && m_pStyle == in_cOther.m_pStyle && m_pBuddy == in_cOther.m_pBuddy && m_nFormat == in_cOther.m_nFormat
        && m_nAlignment == in_cOther.m_nAlignment && m_nIndent == in_cOther.m_nIndent
        && m_nMargin == in_cOther.m_nMargin && m_nFrameStyle == in_cOther.m_nFrameStyle
        && m_nLineWidth == in_cOther.m_nLineWidth && m_nMidLineWidth == in_cOther.m_nMidLineWidth
        && m_nFlags == in_cOther.m_nFlags
        && m_nDirection == in_cOther.m_nDirection && m_bWordWrap == in_cOther.m_bWordWrap
        && m_bOpenLinks == in_cOther.m_bOpenLinks;
}

int Label::heightForWidth(int in_nWidth) const
{
    // Only a label showing text has a height for a width of its own.
    if (text().isEmpty() || !pixmap(Qt::ReturnByValue).isNull() || !picture(Qt::ReturnByValue).isNull() || movie())
        return QLabel::heightForWidth(in_nWidth);
    const Sizing cSizing = sizing();
    if (!(cSizing == m_cSizing)) {
        dropAnswers();
        m_cSizing = cSizing;
    }
    for (int i = 0; i < m_nAnswers; ++i) {
        if (m_aWidths[i] == in_nWidth)
            return m_aHeights[i];
    }
    const int nHeight = QLabel::heightForWidth(in_nWidth);
    // The oldest answer is overwritten: after widths 100, 200, 300 and 400 the next slot is 0
    // again, so 500 replaces 100 and m_nAnswers stays at 4.
    m_aWidths[m_nNext] = in_nWidth;
    m_aHeights[m_nNext] = nHeight;
    m_nNext = (m_nNext + 1) % answerCount;
    if (m_nAnswers < answerCount)
        ++m_nAnswers;
    return nHeight;
}

bool Label::event(QEvent* in_pEvent)
{
    if (!keepsAnswers(in_pEvent->type()))
        dropAnswers();
    return QLabel::event(in_pEvent);
}

void Label::enterEvent(QEvent* in_pEvent)
{
    emit enter();
    QLabel::enterEvent(in_pEvent);
}

void Label::leaveEvent(QEvent* in_pEvent)
{
    emit leave();
    QLabel::leaveEvent(in_pEvent);
}

Label::Sizing Label::sizing() const
{
    Sizing cSizing;
    cSizing.m_cText = text();
    cSizing.m_cFont = font();
    cSizing.m_cStyleSheet = styleSheet();
    cSizing.m_cMargins = contentsMargins();
    cSizing.m_cMinimum = minimumSize();
    cSizing.m_pStyle = style();
    cSizing.m_pBuddy = buddy();
    cSizing.m_nFormat = textFormat();
    cSizing.m_nAlignment = int(alignment());
    cSizing.m_nIndent = indent();
    cSizing.m_nMargin = margin();
    cSizing.m_nFrameStyle = frameStyle();
    cSizing.m_nLineWidth = lineWidth();
    cSizing.m_nMidLineWidth = midLineWidth();
    cSizing.m_nFlags = int(textInteractionFlags());
    cSizing.m_nDirection = layoutDirection();
    cSizing.m_bWordWrap = wordWrap();
    cSizing.m_bOpenLinks = openExternalLinks();
    return cSizing;
}

void Label::dropAnswers() const
{
    // The search reads only slots below m_nAnswers, so the arrays need no clearing; m_nNext must
    // restart at 0 to fill those slots first.
    m_nAnswers = 0;
    m_nNext = 0;
}

} // namespace Morvanth::Vrn::Welcome
