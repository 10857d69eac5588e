/*
 * Puts off reading an image by wrapping its file name in a QIconEngine that builds the real QIcon
 * on first need. icon() decides which names get such an engine, and the engine's drawing and query
 * methods pass through loaded(), which fills m_pIcon once and hands it back from then on. m_pIcon
 * is mutable because const queries can be the first to need the image.
 */
#include "vrn/debugger/LazyIconEngine.h"

#include "vrn/plugin/PictureReadAhead.h"

namespace Morvanth::Vrn::Debugger {

LazyIconEngine::LazyIconEngine(const QString& in_cFileName) : m_cFileName(in_cFileName) {}

// An engine not yet loaded gives a copy that is not loaded either, so cloning reads no file. A
// loaded one gives the copy its own QIcon, so pixmaps added to one do not show up in the other.
LazyIconEngine::LazyIconEngine(const LazyIconEngine& in_cOther)
    : QIconEngine(in_cOther),
      m_cFileName(in_cOther.m_cFileName),
      m_pIcon(in_cOther.m_pIcon ? std::make_unique<QIcon>(*in_cOther.m_pIcon) : nullptr)
{
}

// Only embedded resources wait: they cannot change meanwhile. A file on disk is read at once, and an empty
// name gives the null icon, as QIcon(name) does.
QIcon LazyIconEngine::icon(const QString& in_cFileName)
{
    if (!in_cFileName.startsWith(QLatin1Char(':')))
        return in_cFileName.isEmpty() ? QIcon() : QIcon(in_cFileName);
    // The QIcon takes ownership of the engine, so nothing here deletes it.
    return QIcon(new LazyIconEngine(in_cFileName));
}

QIcon& LazyIconEngine::loaded() const
{
    if (!m_pIcon)
        m_pIcon = std::make_unique<QIcon>(Plugin::PictureReadAhead::icon(m_cFileName));
    return *m_pIcon;
}

bool LazyIconEngine::isLoaded() const
{
    return m_pIcon != nullptr;
}

void LazyIconEngine::paint(QPainter* in_pPainter, const QRect& in_cRect, QIcon::Mode in_nMode, QIcon::State in_nState)
{
    loaded().paint(in_pPainter, in_cRect, Qt::AlignCenter, in_nMode, in_nState);
}

QSize LazyIconEngine::actualSize(const QSize& in_cSize, QIcon::Mode in_nMode, QIcon::State in_nState)
{
    return loaded().actualSize(in_cSize, in_nMode, in_nState);
}

QPixmap LazyIconEngine::pixmap(const QSize& in_cSize, QIcon::Mode in_nMode, QIcon::State in_nState)
{
    return loaded().pixmap(in_cSize, in_nMode, in_nState);
}

void LazyIconEngine::addPixmap(const QPixmap& in_cPixmap, QIcon::Mode in_nMode, QIcon::State in_nState)
{
    // The image is loaded before the addition, so the pixmap joins the file's own image and does
    // not replace it.
    loaded().addPixmap(in_cPixmap, in_nMode, in_nState);
}

void LazyIconEngine::addFile(const QString& in_cFileName, const QSize& in_cSize, QIcon::Mode in_nMode,
                             QIcon::State in_nState)
{
    loaded().addFile(in_cFileName, in_cSize, in_nMode, in_nState);
}

QString LazyIconEngine::key() const
{
    return QStringLiteral("LazyIconEngine");
}

QIconEngine* LazyIconEngine::clone() const
{
    return new LazyIconEngine(*this);
}

QList<QSize> LazyIconEngine::availableSizes(QIcon::Mode in_nMode, QIcon::State in_nState) const
{
    return loaded().availableSizes(in_nMode, in_nState);
}

QString LazyIconEngine::iconName() const
{
    return loaded().name();
}

void LazyIconEngine::virtual_hook(int in_nId, void* in_pData)
{
    switch (in_nId) {
    // Answered without loaded(), so that asking whether the icon is null does not read the image.
    case IsNullHook:
        // Qt 5: an icon with a file name is not null, whether the file reads or not.
        *static_cast<bool*>(in_pData) = m_pIcon ? m_pIcon->isNull() : m_cFileName.isEmpty();
        return;
    // The argument carries the mode and state in and the sizes out.
    case AvailableSizesHook: {
        auto& cArgument = *static_cast<AvailableSizesArgument*>(in_pData);
        cArgument.sizes = availableSizes(cArgument.mode, cArgument.state);
        return;
    }
    case IconNameHook:
        *static_cast<QString*>(in_pData) = iconName();
        return;
    default:
        QIconEngine::virtual_hook(in_nId, in_pData);
    }
}

} // namespace Morvanth::Vrn::Debugger
