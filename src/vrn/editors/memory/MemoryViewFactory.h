#pragma once

#include "coreplugin/IEditorFactory.h"

namespace Morvanth::Debugger {
class CoreServices;
}

namespace Morvanth::Vrn::Editors {

// Makes the memory editors ("Zelk.MemoryView.Id") on the debug engine it is given.
class MemoryViewFactory : public Core::IEditorFactory
{
    Q_OBJECT

public:
    MemoryViewFactory();

    // The engine the editors read through; no editor is made without one.
    static void setServices(Morvanth::Debugger::CoreServices* in_pServices);
    Core::IEditor* createEditor() override;
};

} // namespace Morvanth::Vrn::Editors
