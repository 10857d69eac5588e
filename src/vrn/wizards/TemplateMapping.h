#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace Morvanth::Vrn::Projects::Wizards {

// Fields derived from another field's value: when it is one of the condition entries, the items become fields.
struct TemplateMapping
{
    QString name;
    QStringList condition;
    QMap<QString, QString> items;
};

} // namespace Morvanth::Vrn::Projects::Wizards
