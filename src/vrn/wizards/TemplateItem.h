#pragma once

#include <QString>
#include <QStringList>

#include <string>

namespace Morvanth::Vrn::Projects::Wizards {

// One entry of a template's content: a file or folder to generate, copy or patch.
struct TemplateItem
{
    // The field the condition tests; empty: always taken.
    QString name;
    QStringList condition;
    // Template-side and output-side paths, '/' separated.
    std::string src;
    std::string text;
    // The text of the latest project item of the group, this one included.
    std::string projectText;
    QStringList skip;
    std::string find;
    bool isProject = false;
    bool isText = false;
    bool isFiles = false;
    bool isPatch = false;
    bool isCopy = false;
    bool before = false;
    bool first = false;
};

} // namespace Morvanth::Vrn::Projects::Wizards
