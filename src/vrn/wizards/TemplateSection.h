#pragma once

#include "vrn/wizards/TemplateField.h"

namespace Morvanth::Vrn::Projects::Wizards {

// A group of fields; a named section may be given several times (between min and max instances).
struct TemplateSection
{
    QString name;
    QString label;
    TemplateFields fields;
    std::int64_t min = 0;
    std::int64_t max = 0;
};

} // namespace Morvanth::Vrn::Projects::Wizards
