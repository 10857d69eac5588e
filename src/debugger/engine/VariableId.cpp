#include "VariableId.h"

#include <cstring>

namespace Morvanth::Debugger {

VariableId::VariableId() = default;

VariableId::VariableId(const QString& in_cCoreName, const QString& in_cPath)
    : coreName(in_cCoreName)
    , path(in_cPath)
{
}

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

namespace {

// Copies of one text share its data: those are equal without a look at the characters.
inline bool sameText(const QString& in_cLeft, const QString& in_cRight)
{
    if (const_cast<QString&>(in_cLeft).data_ptr() == const_cast<QString&>(in_cRight).data_ptr())
        return true;
    return in_cLeft.size() == in_cRight.size() &&
           std::memcmp(in_cLeft.constData(), in_cRight.constData(), size_t(in_cLeft.size()) * sizeof(QChar)) == 0;
}

} // namespace

bool VariableId::operator==(const VariableId& in_cOther) const
{
    return sameText(coreName, in_cOther.coreName) && sameText(path, in_cOther.path);
}

bool VariableId::operator!=(const VariableId& in_cOther) const
{
    return !(*this == in_cOther);
}

bool VariableId::operator<(const VariableId& in_cOther) const
{
    if (!sameText(in_cOther.coreName, coreName))
        return in_cOther.coreName < coreName;
    return in_cOther.path < path;
}

bool VariableId::isEmpty() const
{
    return coreName.isEmpty() && path.isEmpty();
}

} // namespace Morvanth::Debugger
