#pragma once

#include <QString>
#include <QtGlobal>

namespace Morvanth::Vrn::Editors {

// One line of a disassembler editor: an instruction, or a file header or source line without address.
struct DisassemblerLine
{
    DisassemblerLine() = default;
    explicit DisassemblerLine(const QString& in_cText) : text(in_cText) {}

    // With the address column: eight or more hexadecimal digits and a blank, or four blanks.
    QString displayText(bool in_bWithAddress) const
    {
        if (!in_bWithAddress)
            return text;
        if (!hasAddress)
            return QStringLiteral("    ") + text;
        return QStringLiteral("%1 ").arg(address, 8, 16, QLatin1Char('0')) + text;
    }

    bool hasAddress = false;
    int instructionSet = -1;
    quint64 address = 0;
    quint64 length = 1;
    QString text;
};

} // namespace Morvanth::Vrn::Editors
