#include "coreplugin/HelpViewer.h"

#include "coreplugin/HelpManager.h"

namespace Core {

HelpViewer::HelpViewer(QWidget* in_pParent) : QTextBrowser(in_pParent)
{
    setObjectName(QStringLiteral("HelpViewer"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
    setWindowTitle(tr("Help"));
}

QVariant HelpViewer::loadResource(int in_nType, const QUrl& in_cName)
{
    if (in_cName.scheme() != QLatin1String("qthelp"))
        return QTextBrowser::loadResource(in_nType, in_cName);
    const QByteArray cData = HelpManager::fileData(in_cName);
    if (in_nType == QTextDocument::HtmlResource)
        return QString::fromUtf8(cData);
    return cData;
}

} // namespace Core
