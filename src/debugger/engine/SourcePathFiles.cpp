#include "debugger/engine/SourcePathFiles.h"

#include <QFile>
#include <QSaveFile>

namespace Morvanth::Debugger {

bool SourcePathFiles::readLines(const std::string& in_cPath, std::vector<std::string>& out_cLines)
{
    out_cLines.clear();
    QFile cFile(QString::fromStdString(in_cPath));
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!cFile.atEnd()) {
        const QByteArray cLine = cFile.readLine().trimmed();
        if (cLine.isEmpty())
            break;
        out_cLines.push_back(cLine.toStdString());
    }
    return true;
}

bool SourcePathFiles::writeLines(const std::string& in_cPath, const std::vector<std::string>& in_cLines)
{
    QSaveFile cFile(QString::fromStdString(in_cPath));
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    for (const std::string& cLine : in_cLines) {
        cFile.write(cLine.data(), qint64(cLine.size()));
        cFile.write("\n", 1);
    }
    return cFile.commit();
}

} // namespace Morvanth::Debugger
