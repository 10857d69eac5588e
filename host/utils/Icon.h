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

private:
    QString m_cFileName;
};

} // namespace Utils
