#pragma once

#include <QFont>
#include <QLabel>
#include <QMargins>

namespace Morvanth::Vrn::Welcome {

// A label that tells when the mouse enters and leaves it. A text label keeps its last few heights for
// widths: layouts ask again and again at the same widths, and each answer lays the whole text out twice.
// The answers are dropped whenever anything that can change them changes.
class Label : public QLabel
{
    Q_OBJECT

public:
    using QLabel::QLabel;

    int heightForWidth(int in_nWidth) const override;

signals:
    void enter();
    void leave();

protected:
    bool event(QEvent* in_pEvent) override;
    void enterEvent(QEvent* in_pEvent) override;
    void leaveEvent(QEvent* in_pEvent) override;

private:
    // What the height for a width depends on, beyond the events that drop the answers.
    struct Sizing
    {
        QString m_cText;
        QFont m_cFont;
        QString m_cStyleSheet;
        QMargins m_cMargins;
        QSize m_cMinimum;
        const QStyle* m_pStyle = nullptr;
        const QWidget* m_pBuddy = nullptr;
        int m_nFormat = -1;
        int m_nAlignment = 0;
        int m_nIndent = 0;
        int m_nMargin = 0;
        int m_nFrameStyle = 0;
        int m_nLineWidth = 0;
        int m_nMidLineWidth = 0;
        int m_nFlags = 0;
        int m_nDirection = 0;
        bool m_bWordWrap = false;
        bool m_bOpenLinks = false;

        bool operator==(const Sizing& in_cOther) const;
    };

    static constexpr int answerCount = 4;

    Sizing sizing() const;
    void dropAnswers() const;

    mutable Sizing m_cSizing;
    mutable int m_aWidths[answerCount] = {};
    mutable int m_aHeights[answerCount] = {};
    mutable int m_nAnswers = 0;
    mutable int m_nNext = 0;
};

} // namespace Morvanth::Vrn::Welcome
