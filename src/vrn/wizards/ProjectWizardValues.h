#pragma once

#include "vrn/wizards/TemplateSection.h"

#include <QList>

namespace Morvanth::Vrn::Projects::Wizards {

// What the wizard dialog hands to generation: the chosen parent folder and the filled sections (the unnamed
// first one, then one entry per instance of each named section).
struct ProjectWizardValues
{
    QString path;
    QList<TemplateSection> sections;
};

} // namespace Morvanth::Vrn::Projects::Wizards
