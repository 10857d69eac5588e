#pragma once

#include <QColor>
#include <QString>

namespace Morvanth::Debugger {

// The colour pair of a core name (background, text): names get the palette's 22 pairs in the order they are first asked
// for, for the whole process.
const QColor* coreColors(const QString& in_cName);

} // namespace Morvanth::Debugger
