/*
 * Hands out a background and text colour per core name from a fixed palette and keeps each name's
 * pair in a process-wide hash. A new name takes the index given by the number of names already
 * stored.
 */
#include "debugger/core/CoreColors.h"

#include <QHash>

#include <algorithm>
#include <iterator>

namespace Morvanth::Debugger {

namespace {

struct ColorPair
{
    QColor colors[2];
};

ColorPair palettePair(int in_nIndex)
{
    // The index must be 0 to 21.
    static const char* const s_pBackgrounds[] = {
        "#375E97", "#DE7A22", "#6FB98F", "#F4CC70", "#1995AD", "#EC96A4", "#DFE166", "#90AFc5",
        "#A1D6E2", "#BA5536", "#336B87", "#A43820", "#004445", "#2C7873", "#E6D72A", "#F18D9E",
        "#6AB187", "#8D230F", "#1E434C", "#9B4F0F", "#C99E10", "#5D535E"};
    // Pairs with black text; the others have white.
    static const int s_nBlack[] = {1, 2, 3, 5, 6, 8, 14, 15};
    const bool bBlack = std::find(std::begin(s_nBlack), std::end(s_nBlack), in_nIndex) != std::end(s_nBlack);
    return {{QColor(QLatin1String(s_pBackgrounds[in_nIndex])), bBlack ? QColor(Qt::black) : QColor(Qt::white)}};
}

} // namespace

const QColor* coreColors(const QString& in_cName)
{
    static QHash<QString, ColorPair> s_cColors;
    auto it = s_cColors.find(in_cName);
    // With 22 names stored, the 23rd gets 22 % 22 = 0 and shares the first pair.
    if (it == s_cColors.end())
        it = s_cColors.insert(in_cName, palettePair(s_cColors.size() % 22));
    return it->colors;
}

} // namespace Morvanth::Debugger
