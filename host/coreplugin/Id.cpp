#include "coreplugin/Id.h"

#include <QHash>

namespace Core {

Id::Id(const char* in_pName) : m_cName(in_pName)
{
}

Id Id::fromString(const QString& in_cName)
{
    Id cId;
    cId.m_cName = in_cName.toUtf8();
    return cId;
}

Id Id::withSuffix(int in_nSuffix) const
{
    return withSuffix(QString::number(in_nSuffix));
}

Id Id::withSuffix(const QString& in_cSuffix) const
{
    Id cId;
    cId.m_cName = m_cName + in_cSuffix.toUtf8();
    return cId;
}

QByteArray Id::name() const
{
    return m_cName;
}

QString Id::toString() const
{
    return QString::fromUtf8(m_cName);
}

bool Id::isValid() const
{
    return !m_cName.isEmpty();
}

bool Id::operator==(const Id& in_cOther) const
{
    return m_cName == in_cOther.m_cName;
}

bool Id::operator!=(const Id& in_cOther) const
{
    return m_cName != in_cOther.m_cName;
}

bool Id::operator<(const Id& in_cOther) const
{
    return m_cName < in_cOther.m_cName;
}

uint qHash(const Id& in_cId, uint in_nSeed)
{
    return qHash(in_cId.name(), in_nSeed);
}

} // namespace Core
