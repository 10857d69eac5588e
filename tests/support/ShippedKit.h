#pragma once

// The demo kit as the build ships it, for the tests and the benchmarks.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <string>

namespace TestSupport {

// Copies the files the build lists in "<kit>.files" (one relative path a line) from the built kit into a folder;
// false when the list or a file cannot be read or a copy fails.
inline bool copyShippedKit(const QString& in_cBuilt, const QString& in_cTarget)
{
    QFile cList(in_cBuilt + QStringLiteral(".files"));
    if (!cList.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QDir cTarget(in_cTarget);
    int nCopied = 0;
    while (!cList.atEnd()) {
        const QString cRelative = QString::fromUtf8(cList.readLine()).trimmed();
        if (cRelative.isEmpty())
            continue;
        const QString cCopy = cTarget.filePath(cRelative);
        if (!QDir().mkpath(QFileInfo(cCopy).path()) || !QFile::copy(in_cBuilt + QLatin1Char('/') + cRelative, cCopy))
            return false;
        ++nCopied;
    }
    return nCopied > 0;
}

// The demo kit of this process: a copy of the built kit's shipped files, made at the first call in a temporary
// folder removed at the end of the process. What an IDE session, a deploy by hand or another test left in the
// built kit (board state, flash images, the programs' checksum files) is not read, and nothing is written there.
inline const char* shippedKit(const char* in_pBuilt)
{
    static QTemporaryDir s_cFolder;
    static const std::string s_cKit = [in_pBuilt] {
        const QString cKit = s_cFolder.filePath(QStringLiteral("demokit"));
        if (!s_cFolder.isValid() || !copyShippedKit(QString::fromUtf8(in_pBuilt), cKit))
            qFatal("Could not copy the shipped files of the demo kit %s", in_pBuilt);
        return cKit.toStdString();
    }();
    return s_cKit.c_str();
}

} // namespace TestSupport
