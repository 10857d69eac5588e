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

} // namespace Utils
