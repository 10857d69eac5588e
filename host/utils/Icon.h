#pragma once

#include <QIcon>
#include <QString>

namespace Utils {

// An icon given by the name of its image file (a resource path such as ":/images/page.png").
// The default icon has no image.
class Icon
{
public:
    Icon() = default;
    explicit Icon(const QString& in_cFileName);

    QString fileName() const;
    // The image as a QIcon; a null icon when there is no image file.
    QIcon icon() const;

    // A mode-bar icon: the flat image, or the classic one when the flat ones have none. The active flat
    // image is used for the selected state.
    static QIcon modeIcon(const Icon& in_cClassic, const Icon& in_cFlat, const Icon& in_cFlatActive);
    // A side-bar (mode-bar button) icon: the flat image, or the classic one when the flat one has none.
    static QIcon sideBarIcon(const Icon& in_cClassic, const Icon& in_cFlat);

private:
    QString m_cFileName;
};

} // namespace Utils
