/*
 * Upper-cases a path's last part and replaces everything outside ASCII A to Z and 0 to 9.
 */
#include "utils/CodeGeneration.h"

#include <QFileInfo>

namespace Utils {

QString headerGuard(const QString& in_cFileName)
{
    QString cGuard = QFileInfo(in_cFileName).fileName().toUpper();
    const auto isDigit = [](QChar in_cChar) { return in_cChar >= QLatin1Char('0') && in_cChar <= QLatin1Char('9'); };
    for (QChar& cChar : cGuard) {
        if (!(cChar >= QLatin1Char('A') && cChar <= QLatin1Char('Z')) && !isDigit(cChar))
            cChar = QLatin1Char('_');
    }
    // "3d-view.h" is "3D_VIEW_H" by now and becomes "_3D_VIEW_H"; an empty name stays empty.
    if (!cGuard.isEmpty() && isDigit(cGuard.at(0)))
        cGuard.prepend(QLatin1Char('_'));
    return cGuard;
}

} // namespace Utils
