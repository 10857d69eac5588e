#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <cstdint>

namespace Morvanth::Vrn::Projects::Wizards {

enum TemplateFieldType : std::int32_t { None = 0, Filename = 1, Folder = 2, Text = 3, Number = 4, List = 5 };

// One value of a project template: shown on the property page when it has a label.
struct TemplateField
{
    QString name;
    QString label;
    // The default when loaded, the user's value after the dialog.
    QString value;
    // Item text to item value.
    QMap<QString, QString> items;
    QString filter;
    TemplateFieldType type = None;
};

using TemplateFields = QList<TemplateField>;

} // namespace Morvanth::Vrn::Projects::Wizards
