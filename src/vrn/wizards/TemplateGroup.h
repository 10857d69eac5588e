#pragma once

#include "vrn/wizards/TemplateItem.h"

#include <QList>
#include <QString>

namespace Morvanth::Vrn::Projects::Wizards {

// The items of the content outside any section (unnamed) or of one content section.
struct TemplateGroup
{
    QString name;
    QList<TemplateItem> items;
};

} // namespace Morvanth::Vrn::Projects::Wizards
