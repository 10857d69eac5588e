#pragma once

#include <QString>

#include <cstdint>

namespace Morvanth::Debugger {

// What the variable manager knows of one variable. Default: the placeholder a look-up inserts for an
// identity it does not know, which is never read nor expanded.
struct VariableRecord
{
    quint64 typeHandle = 0;
    QString valueText;
    int32_t lifetimeClass = 0; // 1 and 2: static storage
    void* frameHandle = nullptr;
    void* variableHandle = nullptr;
    int32_t format = 5;
    int32_t defaultFormat = 0;
    qint64 order = -1;
    int32_t isBitfield = 0;
    int32_t bitfieldWidth = 0;
    bool readOnly = true;
    bool inRegister = false;
    bool valid = true;
    bool childrenResolved = true;

    // Its handle went with the list it came from: a look-up resolves it again through its parent.
    bool isUnresolved() const { return !variableHandle && !childrenResolved; }
};

} // namespace Morvanth::Debugger
