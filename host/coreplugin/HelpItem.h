#pragma once

#include <QString>

namespace Core {

// A help topic: a help id (keyword) or a help URL text.
class HelpItem
{
public:
    HelpItem() = default;
    explicit HelpItem(const QString& in_cHelpId) : m_cHelpId(in_cHelpId) {}

    QString helpId() const { return m_cHelpId; }
    bool isEmpty() const { return m_cHelpId.isEmpty(); }

private:
    QString m_cHelpId;
};

} // namespace Core
