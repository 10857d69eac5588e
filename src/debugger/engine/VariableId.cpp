/*
 * Implements an identity made of two texts inside a QObject, whose copies take over the texts and
 * nothing else. Equality and order are left to VariableKey, so an id and the plain key made from
 * it compare and sort alike in the manager's maps.
 */
#include "VariableId.h"

#include "debugger/engine/VariableKey.h"

namespace Morvanth::Debugger {

VariableId::VariableId() = default;

VariableId::VariableId(const QString& in_cCoreName, const QString& in_cPath)
    : coreName(in_cCoreName)
    , path(in_cPath)
{
}

// QObject has no copy constructor, so the base part starts afresh.
VariableId::VariableId(const VariableId& in_cOther)
    : QObject()
    , coreName(in_cOther.coreName)
    , path(in_cOther.path)
{
}

VariableId& VariableId::operator=(VariableId in_cOther)
{
    coreName = in_cOther.coreName;
    path = in_cOther.path;
    return *this;
}

bool VariableId::operator==(const VariableId& in_cOther) const
{
    return VariableKey::sameText(coreName, in_cOther.coreName) && VariableKey::sameText(path, in_cOther.path);
}

bool VariableId::operator!=(const VariableId& in_cOther) const
{
    return !(*this == in_cOther);
}

bool VariableId::operator<(const VariableId& in_cOther) const
{
    return VariableKey::isBefore(coreName, path, in_cOther.coreName, in_cOther.path);
}

bool VariableId::isEmpty() const
{
    return coreName.isEmpty() && path.isEmpty();
}

} // namespace Morvanth::Debugger
