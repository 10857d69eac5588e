/*
 * Maps colour numbers to fixed RGB values and hands out one shared Theme, created at the first
 * call of creatorTheme() and not to be deleted by callers.
 */
#include "utils/Theme.h"

namespace Utils {

QColor Theme::color(Color in_nColor) const
{
    switch (in_nColor) {
    case InactiveText:
        return QColor(0x80, 0x80, 0x80);
    case ErrorText:
        return QColor(0xc0, 0x1c, 0x28);
    case HeadingText:
        return QColor(0x40, 0x40, 0x40);
    case BlockBackground:
        return QColor(0xf2, 0xf4, 0xf7);
    case LinkText:
        return QColor(0x1a, 0x5f, 0xb4);
    }
    return QColor(Qt::black);
}

Theme* creatorTheme()
{
    static Theme s_cTheme;
    return &s_cTheme;
}

} // namespace Utils
