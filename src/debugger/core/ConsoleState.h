#pragma once

#include <QString>
#include <QStringList>

namespace Morvanth::Debugger {

// What a kit command console hands on to the console of the same tool that replaces it when the kit's tabs
// are made again: its log settings, whether it logs, and its command history.
struct ConsoleState
{
    QString logFileName;
    quint64 logSize = 0;
    int logSession = 0;
    int logOverflow = 0;
    bool logging = false;
    QStringList history;
};

} // namespace Morvanth::Debugger
