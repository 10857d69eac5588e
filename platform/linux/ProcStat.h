#pragma once

#include "platform/ProcessTree.h"

#include <QByteArray>

namespace Platform {

// Reads the fields of a /proc/<pid>/stat text that ProcessTree uses. The program name in parentheses may
// hold blanks and parentheses itself, so the fields are counted after its last ')'.
class ProcStat
{
public:
    static bool parse(const QByteArray& in_cText, ProcessTree::Entry& out_cEntry);
};

} // namespace Platform
