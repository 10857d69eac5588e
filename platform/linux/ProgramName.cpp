/*
 * Takes the running executable's file name up to its first dot, so tool.bin.x gives tool, and
 * keeps the result for later calls.
 */
#include "platform/ProgramName.h"

#include <QFileInfo>

namespace Platform {

QString programBaseName()
{
    static const QString name = [] {
        const QString file = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
        const QString fileName = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        const int dot = fileName.indexOf(QLatin1Char('.'));
        return dot < 0 ? fileName : fileName.left(dot);
    }();
    return name;
}

} // namespace Platform
