#pragma once

#include "coreplugin/Context.h"

#include <cstddef>
#include <cstdint>

class QAction;
class QIcon;
class QObject;

namespace Morvanth::Vrn::Plugin {

// One row of an action table. Texts are 8-bit: the shortcut is Latin-1, the other texts are translated
// with QObject::tr.
struct ActionDescriptor
{
    int32_t actionIndex;   // slot of the caller's action array that receives the action
    int32_t iconIndex;     // index into the caller's icon array; -1 for no icon
    uint32_t attributes;   // Core::Command attribute bits
    const char* id;        // command id, as "Debugger.Start.Active"
    const char* text;
    const char* description; // null for none
    const char* shortcut;    // default key sequence as text, as "Ctrl+Shift+F5"; null or empty for none
    const char* toolTip;     // null for none
};

// Creates one action per row, owned by in_pParent, registers it with the action manager in in_cContext and
// stores it in in_pActions at the row's action index. The caller guarantees that every icon index and
// action index lies inside its arrays.
void registerActions(const Core::Context& in_cContext, QObject* in_pParent, const ActionDescriptor* in_pRows,
                     std::size_t in_nCount, const QIcon* in_pIcons, QAction** in_pActions);

} // namespace Morvanth::Vrn::Plugin
