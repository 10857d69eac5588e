#pragma once

#include "coreplugin/IEditorFactory.h"

namespace Morvanth::Vrn::Editors {

// Makes the disassembler editors ("Zelk.Disassembler.Id"); the disassembler agent binds each to a core.
class DisassemblerFactory : public Core::IEditorFactory
{
    Q_OBJECT

public:
    DisassemblerFactory();
    Core::IEditor* createEditor() override;
};

} // namespace Morvanth::Vrn::Editors
