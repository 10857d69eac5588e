#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

namespace Morvanth {
namespace Vrn {

// A time-stamped log of kit command output, "<folder>/<base>_<yyMMddhhmmss>_build.log" or "..._deploy.log":
// opened for appending while a step's process runs, written as UTF-8. One object per kind is shared by the
// steps of that kind, which run one at a time.
class BuildLog
{
public:
    enum Kind { Build, Deploy };

    static BuildLog& build();
    static BuildLog& deploy();

    // The clock of the stamps and of pruning (local time); tests set their own, null restores the system's.
    static void setClock(std::function<QDateTime()> in_cClock);
    static QDateTime now();

    // The log's path for the folder, base name and moment.
    static QString fileName(Kind in_nKind, const QString& in_cFolder, const QString& in_cBase, const QDateTime& in_cTime);
    // Deletes the build and deploy logs of the base name in the folder that are older than the previous local
    // hour of the moment; other files are kept. Nothing happens for an empty folder or base name.
    static void prune(const QString& in_cFolder, const QString& in_cBase, const QDateTime& in_cTime);

    bool open(const QString& in_cFileName);
    void close();
    bool isOpen() const { return m_cFile.isOpen(); }
    // Writes the text as one line or more, adding the line end it lacks.
    void write(const QString& in_cText);

private:
    explicit BuildLog() = default;

    QFile m_cFile;
};

} // namespace Vrn
} // namespace Morvanth
