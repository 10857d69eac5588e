#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>

namespace Core {

// A dotted name that identifies a command, menu, group, mode, page or context, as "QtCreator.Menu.Help".
// The default Id is invalid. Names are kept once for the process, so that an Id is copied, compared and
// hashed as a pointer (thread-safe).
class Id
{
public:
    Id() = default;
    Id(const char* in_pName);

    static Id fromString(const QString& in_cName);

    // The name followed directly by the suffix: Id("Debugger.").withSuffix("Memory") is "Debugger.Memory".
    Id withSuffix(int in_nSuffix) const;
    Id withSuffix(const QString& in_cSuffix) const;

    QByteArray name() const;
    QString toString() const;
    bool isValid() const;

    bool operator==(const Id& in_cOther) const;
    bool operator!=(const Id& in_cOther) const;
    bool operator<(const Id& in_cOther) const;

    struct Name;

private:
    static Id fromName(const QByteArray& in_cName);

    const Name* m_pName = nullptr; // null for the invalid Id

    friend uint qHash(const Id& in_cId, uint in_nSeed);
};

uint qHash(const Id& in_cId, uint in_nSeed = 0);

} // namespace Core

Q_DECLARE_METATYPE(Core::Id)
