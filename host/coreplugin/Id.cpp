#include "coreplugin/Id.h"

#include <QHash>

#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <string_view>
#include <unordered_map>

namespace Core {

struct Id::Name
{
    QByteArray cName;
    uint nHash;
};

namespace {

// Every name an Id was made of, kept for the life of the process.
class NameTable
{
public:
    static NameTable& instance()
    {
        static auto* s_pTable = new NameTable; // outlives static Ids
        return *s_pTable;
    }

    // The kept name equal to the bytes; null for none.
    const Id::Name* find(const char* in_pName, std::size_t in_nSize)
    {
        if (in_nSize == 0)
            return nullptr;
        const std::string_view cKey(in_pName, in_nSize);
        {
            std::shared_lock<std::shared_mutex> cLock(m_cMutex);
            const auto it = m_cNames.find(cKey);
            if (it != m_cNames.end())
                return it->second;
        }
        std::unique_lock<std::shared_mutex> cLock(m_cMutex);
        const auto it = m_cNames.find(cKey);
        if (it != m_cNames.end())
            return it->second;
        auto* pNew = new Id::Name{QByteArray(in_pName, int(in_nSize)), 0};
        pNew->nHash = qHash(pNew->cName);
        // The table's key is the kept name, not the caller's bytes.
        m_cNames.emplace(std::string_view(pNew->cName.constData(), in_nSize), pNew);
        return pNew;
    }

private:
    std::shared_mutex m_cMutex;
    std::unordered_map<std::string_view, const Id::Name*> m_cNames;
};

} // namespace

Id::Id(const char* in_pName)
{
    if (!in_pName || !*in_pName)
        return;
    // Names are mostly literals: each thread remembers the name it found at a text's address, and takes it
    // again while the text there is the same.
    struct Slot
    {
        const char* pText;
        const Name* pName;
    };
    thread_local Slot s_cSlots[256];
    const quintptr nAddress = reinterpret_cast<quintptr>(in_pName);
    Slot& cSlot = s_cSlots[(nAddress ^ (nAddress >> 8)) & 255];
    if (cSlot.pText == in_pName && std::strcmp(in_pName, cSlot.pName->cName.constData()) == 0) {
        m_pName = cSlot.pName;
        return;
    }
    m_pName = NameTable::instance().find(in_pName, std::strlen(in_pName));
    cSlot = {in_pName, m_pName};
}

Id Id::fromName(const QByteArray& in_cName)
{
    Id cId;
    cId.m_pName = NameTable::instance().find(in_cName.constData(), in_cName.size());
    return cId;
}

Id Id::fromString(const QString& in_cName)
{
    return fromName(in_cName.toUtf8());
}

Id Id::withSuffix(int in_nSuffix) const
{
    return withSuffix(QString::number(in_nSuffix));
}

Id Id::withSuffix(const QString& in_cSuffix) const
{
    return fromName(name() + in_cSuffix.toUtf8());
}

QByteArray Id::name() const
{
    return m_pName ? m_pName->cName : QByteArray();
}

QString Id::toString() const
{
    return QString::fromUtf8(name());
}

bool Id::isValid() const
{
    return m_pName;
}

bool Id::operator==(const Id& in_cOther) const
{
    return m_pName == in_cOther.m_pName;
}

bool Id::operator!=(const Id& in_cOther) const
{
    return m_pName != in_cOther.m_pName;
}

// By name, as before names were kept once.
bool Id::operator<(const Id& in_cOther) const
{
    if (m_pName == in_cOther.m_pName)
        return false;
    if (!m_pName || !in_cOther.m_pName)
        return !m_pName;
    return m_pName->cName < in_cOther.m_pName->cName;
}

uint qHash(const Id& in_cId, uint in_nSeed)
{
    return (in_cId.m_pName ? in_cId.m_pName->nHash : 0) ^ in_nSeed;
}

} // namespace Core
