#pragma once

#include <QTextBrowser>

namespace Core {

// Shows the pages of the registered help files ("qthelp://" links, see HelpManager) and follows their links.
class HelpViewer : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpViewer(QWidget* in_pParent = nullptr);

    QVariant loadResource(int in_nType, const QUrl& in_cName) override;
};

} // namespace Core
