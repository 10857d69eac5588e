/*
 * Keeps only an image's file name and builds a QIcon from it on request, preferring the flat image
 * to the classic one.
 */
#include "utils/Icon.h"

namespace Utils {

Icon::Icon(const QString& in_cFileName) : m_cFileName(in_cFileName) {}

QString Icon::fileName() const
{
    return m_cFileName;
}

QIcon Icon::icon() const
{
    return m_cFileName.isEmpty() ? QIcon() : QIcon(m_cFileName);
}

QIcon Icon::modeIcon(const Icon& in_cClassic, const Icon& in_cFlat, const Icon& in_cFlatActive)
{
    QIcon cIcon = sideBarIcon(in_cClassic, in_cFlat);
    // The null check keeps an icon with neither base image null, instead of giving it the active
    // image alone.
    if (!in_cFlatActive.fileName().isEmpty() && !cIcon.isNull())
        cIcon.addFile(in_cFlatActive.fileName(), QSize(), QIcon::Active, QIcon::On);
    return cIcon;
}

QIcon Icon::sideBarIcon(const Icon& in_cClassic, const Icon& in_cFlat)
{
    const QIcon cFlat = in_cFlat.icon();
    return cFlat.isNull() ? in_cClassic.icon() : cFlat;
}

} // namespace Utils
