#pragma once

#include "debugger/engine/VariableId.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <map>

namespace Morvanth::Debugger {

// The debug engine's model of program variables.
class VariableManager : public QObject
{
    Q_OBJECT

public:
    // Display formats beside the named ones of formatNames.
    enum : int { FormatHex = 5, FormatSymbolicAlt = 13, FormatRaw = 14, FormatUnknown = 15 };

    // "/frame/active/", "/frame/asm/", "/frame/local/", "/frame/formal/", "/frame/statics/",
    // "/frame/file/", "/global/": look-ups take the first that matches.
    static const QStringList& variableRoots();
    // Length of the first root the path starts with; 0 for none.
    static int rootPrefixLength(const QString& in_cPath);
    static QString stripRoot(const QString& in_cPath);
    // Display format number to name, ascending.
    static const std::map<int, QString>& formatNames();
    // The number of a format name (exact text); FormatUnknown when none has it.
    static int formatFromName(const QString& in_cName);
};

} // namespace Morvanth::Debugger
