/*
 * Reads, replaces and extends small text files of one entry per line. Reading trims the lines and
 * either stops at the first empty one or skips it; replacing writes to a temporary file and
 * commits it, while appending changes the file in place.
 */
#include "debugger/engine/SourcePathFiles.h"

#include "common/AtomicFile.h"

#include <QFile>
#include <QFileInfo>

namespace Morvanth::Debugger {

bool SourcePathFiles::readLines(const std::string& in_cPath, std::vector<std::string>& out_cLines, EmptyLine in_nEmpty)
{
    // Cleared before the file is opened, so a failed read leaves an empty list.
    out_cLines.clear();
    QFile cFile(QString::fromStdString(in_cPath));
    if (!cFile.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!cFile.atEnd()) {
        const QByteArray cLine = cFile.readLine().trimmed();
        if (cLine.isEmpty() && in_nEmpty == SkipEmptyLines)
            continue;
        if (cLine.isEmpty())
            break;
        out_cLines.push_back(cLine.toStdString());
    }
    return true;
}

bool SourcePathFiles::writeLines(const std::string& in_cPath, const std::vector<std::string>& in_cLines)
{
    QByteArray cText;
    for (const std::string& cLine : in_cLines)
        cText.append(cLine.data(), int(cLine.size())).append('\n');
    // A file that holds these lines already is left alone (no copy to write and sync), as long as it could
    // be replaced.
    const QString cPath = QString::fromStdString(in_cPath);
    QFile cOld(cPath);
    if (cOld.open(QIODevice::ReadOnly | QIODevice::Text) && cOld.readAll() == cText &&
        QFileInfo(cPath).isWritable() && QFileInfo(QFileInfo(cPath).absolutePath()).isWritable())
        return true;
    // Closed before the file is replaced, so no handle to the old one is open.
    cOld.close();
    Common::AtomicFile cFile(cPath);
    return cFile.open() && cFile.write(cText) && cFile.commit();
}

bool SourcePathFiles::appendLine(const std::string& in_cPath, const std::string& in_cLine)
{
    // The last byte tells whether the file ends its last line. A missing or empty file keeps the
    // preset line break, so nothing is put before the new line.
    QFile cFile(QString::fromStdString(in_cPath));
    char cLast = '\n';
    if (cFile.open(QIODevice::ReadOnly) && cFile.size() > 0 && cFile.seek(cFile.size() - 1))
        cFile.getChar(&cLast);
    cFile.close();
    if (!cFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    // After "a\nb" the added text is "\nc\n", after "a\n" it is "c\n".
    QByteArray cText = cLast == '\n' ? QByteArray() : QByteArray("\n");
    cText += QByteArray::fromStdString(in_cLine) + '\n';
    return cFile.write(cText) == cText.size() && cFile.flush();
}

} // namespace Morvanth::Debugger
