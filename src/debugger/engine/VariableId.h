#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace Morvanth::Debugger {

// Names one variable of one core: the core's name and a path under one of the variable roots. Both
// empty: the empty identity. Passed by value; a copy is a new object without a parent.
struct VariableId : public QObject
{
    Q_OBJECT

public:
    VariableId();
    VariableId(const QString& in_cCoreName, const QString& in_cPath);
    VariableId(const VariableId& in_cOther);
    // Copies both texts; the object itself stays as it is.
    VariableId& operator=(VariableId in_cOther);

    bool operator==(const VariableId& in_cOther) const;
    bool operator!=(const VariableId& in_cOther) const;
    // Descending: greater core names first, then greater paths, by UTF-16 code units.
    bool operator<(const VariableId& in_cOther) const;
    bool isEmpty() const;

    QString coreName;
    QString path;
};

using VariableList = QList<VariableId>;

} // namespace Morvanth::Debugger

Q_DECLARE_METATYPE(Morvanth::Debugger::VariableId)
Q_DECLARE_METATYPE(Morvanth::Debugger::VariableList)
