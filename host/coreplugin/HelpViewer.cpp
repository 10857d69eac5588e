/*
 * Shows help pages in a text browser whose content comes from HelpManager. A followed link, the
 * Contents action or a step through the history makes the base class call loadResource, which
 * chooses by URL between the generated contents page, a registered help file and the base class's
 * own lookup. The bar is a child widget laid over a margin at the top, so the constructor and
 * resizeEvent must use the same height for it.
 */
#include "coreplugin/HelpViewer.h"

#include "coreplugin/HelpManager.h"

#include <QAction>
#include <QKeySequence>
#include <QStyle>
#include <QToolBar>

namespace Core {

HelpViewer::HelpViewer(QWidget* in_pParent) : QTextBrowser(in_pParent), m_pBar(new QToolBar(this))
{
    setObjectName(QStringLiteral("HelpViewer"));
    setOpenLinks(true);
    setOpenExternalLinks(false);
    setWindowTitle(tr("Help"));
    m_pBar->setObjectName(QStringLiteral("HelpBar"));
    m_pBack = m_pBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), tr("Back"), this, &QTextBrowser::backward);
    m_pBack->setObjectName(QStringLiteral("HelpBack"));
    m_pBack->setToolTip(tr("Back (%1)").arg(QKeySequence(Qt::ALT + Qt::Key_Left).toString(QKeySequence::NativeText)));
    m_pForward = m_pBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), tr("Forward"), this,
                                   &QTextBrowser::forward);
    m_pForward->setToolTip(
        tr("Forward (%1)").arg(QKeySequence(Qt::ALT + Qt::Key_Right).toString(QKeySequence::NativeText)));
    QAction* pContents = m_pBar->addAction(tr("Contents"), this, [this] { setSource(contentsUrl()); });
    pContents->setObjectName(QStringLiteral("HelpContents"));
    // There is no history yet; from here on the two signals below switch the buttons.
    m_pBack->setEnabled(false);
    m_pForward->setEnabled(false);
    connect(this, &QTextBrowser::backwardAvailable, m_pBack, &QAction::setEnabled);
    connect(this, &QTextBrowser::forwardAvailable, m_pForward, &QAction::setEnabled);
    setViewportMargins(0, m_pBar->sizeHint().height(), 0, 0);
}

QUrl HelpViewer::contentsUrl()
{
    return QUrl(QStringLiteral("help:contents"));
}

QVariant HelpViewer::loadResource(int in_nType, const QUrl& in_cName)
{
    // Requests of another kind for this address, such as a style sheet, get an invalid variant.
    if (in_cName == contentsUrl())
        return in_nType == QTextDocument::HtmlResource ? QVariant(HelpManager::contentsPage()) : QVariant();
    if (in_cName.scheme() != QLatin1String("qthelp"))
        return QTextBrowser::loadResource(in_nType, in_cName);
    const QByteArray cData = HelpManager::fileData(in_cName);
    // A string is shown as it is, while bytes would leave the browser to work out the encoding;
    // images and style sheets stay bytes.
    if (in_nType == QTextDocument::HtmlResource)
        return QString::fromUtf8(cData);
    return cData;
}

void HelpViewer::resizeEvent(QResizeEvent* in_pEvent)
{
    QTextBrowser::resizeEvent(in_pEvent);
    // Keeps the bar inside the frame: a width of 400 with a frame of 1 gives a bar 398 wide.
    const int nFrame = frameWidth();
    m_pBar->setGeometry(nFrame, nFrame, width() - 2 * nFrame, m_pBar->sizeHint().height());
}

} // namespace Core
