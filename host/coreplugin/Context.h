#pragma once

#include "coreplugin/Id.h"

#include <QList>

namespace Core {

// A set of context ids. A command is active while one of the contexts it was registered in is active.
class Context
{
public:
    Context() = default;
    explicit Context(Id in_cId);
    Context(Id in_cFirst, Id in_cSecond);

    void add(Id in_cId);
    void add(const Context& in_cOther);
    bool contains(Id in_cId) const;
    bool intersects(const Context& in_cOther) const;

    QList<Id>::const_iterator begin() const;
    QList<Id>::const_iterator end() const;

private:
    QList<Id> m_cIds;
};

} // namespace Core
