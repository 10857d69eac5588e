/*
 * Keeps valid ids in the order they were added, each once, and tests two such sets for a common
 * id.
 */
#include "coreplugin/Context.h"

namespace Core {

Context::Context(Id in_cId)
{
    add(in_cId);
}

Context::Context(Id in_cFirst, Id in_cSecond)
{
    add(in_cFirst);
    add(in_cSecond);
}

void Context::add(Id in_cId)
{
    if (in_cId.isValid() && !m_cIds.contains(in_cId))
        m_cIds.append(in_cId);
}

void Context::add(const Context& in_cOther)
{
    for (const Id& cId : in_cOther)
        add(cId);
}

bool Context::contains(Id in_cId) const
{
    return m_cIds.contains(in_cId);
}

bool Context::intersects(const Context& in_cOther) const
{
    // An empty set on either side gives false, so an action registered with an empty context never
    // becomes current.
    for (const Id& cId : in_cOther) {
        if (contains(cId))
            return true;
    }
    return false;
}

QList<Id>::const_iterator Context::begin() const
{
    return m_cIds.cbegin();
}

QList<Id>::const_iterator Context::end() const
{
    return m_cIds.cend();
}

} // namespace Core
