#pragma once

#include <QTextBrowser>

class QAction;
class QToolBar;

namespace Core {

// Shows the pages of the registered help files ("qthelp://" links, see HelpManager) and the contents page
// ("help:contents"), follows their links, and goes back and forward through the pages shown (the bar's Back and
// Forward, Alt+Left and Alt+Right).
class HelpViewer : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* in_pParent = nullptr);

    static QUrl contentsUrl();
    QVariant loadResource(int in_nType, const QUrl& in_cName) override;
    QAction* backAction() const { return m_pBack; }

protected:
    void resizeEvent(QResizeEvent* in_pEvent) override;

private:
    QToolBar* m_pBar;
    QAction* m_pBack;
    QAction* m_pForward;
};

} // namespace Core
