#pragma once

#include <QString>

namespace Morvanth::Vrn::Welcome {

// The rich texts of a health check, one per section, in the order the message dialog shows them.
struct HealthReport
{
    enum Section { Errors = 0, Warnings = 1, Information = 2 };

    QString texts[3];

    QString& operator[](Section in_nSection) { return texts[in_nSection]; }
    const QString& operator[](Section in_nSection) const { return texts[in_nSection]; }
};

} // namespace Morvanth::Vrn::Welcome
