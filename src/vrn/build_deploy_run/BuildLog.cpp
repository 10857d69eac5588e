/*
 * Keeps two process-wide text logs, one for builds and one for deploys, each holding at most one
 * open file. A log name carries a base and a timestamp, which pruning reads back to judge age, so
 * fileName and prune must agree on the format. Text is written only between a successful open and
 * the next close.
 */
#include "vrn/build_deploy_run/BuildLog.h"

#include <QDir>
#include <QRegularExpression>

namespace Morvanth {
namespace Vrn {

namespace {

std::function<QDateTime()>& clock()
{
    static std::function<QDateTime()> s_cClock;
    return s_cClock;
}

} // namespace

BuildLog& BuildLog::build()
{
    static BuildLog s_cLog;
    return s_cLog;
}

BuildLog& BuildLog::deploy()
{
    static BuildLog s_cLog;
    return s_cLog;
}

void BuildLog::setClock(std::function<QDateTime()> in_cClock)
{
    clock() = std::move(in_cClock);
}

QDateTime BuildLog::now()
{
    // An unset or empty clock falls back to the local system time.
    return clock() ? clock()() : QDateTime::currentDateTime();
}

QString BuildLog::fileName(Kind in_nKind, const QString& in_cFolder, const QString& in_cBase, const QDateTime& in_cTime)
{
    const QString cFormat = in_nKind == Build ? QStringLiteral("%1/%2_%3_build.log") : QStringLiteral("%1/%2_%3_deploy.log");
    return cFormat.arg(in_cFolder, in_cBase, in_cTime.toString(QStringLiteral("yyMMddhhmmss")));
}

void BuildLog::prune(const QString& in_cFolder, const QString& in_cBase, const QDateTime& in_cTime)
{
    if (in_cFolder.isEmpty() || in_cBase.isEmpty())
        return;
    // Group 1 is the yyMMddhh part of the stamp; escaping keeps a dot in the base from matching
    // other characters.
    const QRegularExpression cLog(QStringLiteral("^%1_(\\d{8})\\d{4}_(build|deploy)\\.log$")
                                      .arg(QRegularExpression::escape(in_cBase)));
    const QString cHour = in_cTime.toString(QStringLiteral("yyMMddhh"));
    // Keeping two hour stamps spares recent logs across an hour change: at 00:10 on 1 May, those
    // from 23:00 on 30 April onwards stay.
    const QString cPreviousHour = in_cTime.addSecs(-3600).toString(QStringLiteral("yyMMddhh"));
    const QDir cFolder(in_cFolder);
    for (const QString& cName : cFolder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch cMatch = cLog.match(cName);
        if (cMatch.hasMatch() && cMatch.captured(1) != cHour && cMatch.captured(1) != cPreviousHour)
            QFile::remove(cFolder.filePath(cName));
    }
}

bool BuildLog::open(const QString& in_cFileName)
{
    close();
    m_cFile.setFileName(in_cFileName);
    // Append keeps existing content when a name recurs. A missing folder is not created, so
    // opening fails and later writes do nothing.
    return !in_cFileName.isEmpty() && m_cFile.open(QIODevice::WriteOnly | QIODevice::Append);
}

void BuildLog::close()
{
    if (m_cFile.isOpen())
        m_cFile.close();
}

// One line per piece of output, as Compile Output shows it: a text the parser took from a record has no line
// end of its own; an empty one (a record still being collected) writes nothing.
void BuildLog::write(const QString& in_cText)
{
    if (!m_cFile.isOpen() || in_cText.isEmpty())
        return;
    m_cFile.write(in_cText.toUtf8());
    if (!in_cText.endsWith(QLatin1Char('\n')))
        m_cFile.write("\n", 1);
}

} // namespace Vrn
} // namespace Morvanth
