#pragma once

#include <QColor>

namespace Utils {

// The IDE's colour theme: a fixed palette, looked up by number.
class Theme
{
public:
    enum Color {
        InactiveText = 5,
        ErrorText = 63,
        HeadingText = 173,
        BlockBackground = 175,
        LinkText = 177,
    };

    // Black for a number the palette does not hold.
    QColor color(Color in_nColor) const;
};

// The theme in use; never null.
Theme* creatorTheme();

} // namespace Utils
