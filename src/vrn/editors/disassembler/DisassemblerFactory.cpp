/*
 * Registers the disassembler editor under the view's own id and MIME type; createEditor() returns
 * a view without a core, which setup() supplies later.
 */
#include "vrn/editors/disassembler/DisassemblerFactory.h"

#include "vrn/editors/disassembler/DisassemblerView.h"

namespace Morvanth::Vrn::Editors {

DisassemblerFactory::DisassemblerFactory()
{
    setId(Core::Id(DisassemblerView::id));
    setDisplayName(tr("Disassembler View"));
    addMimeType(QLatin1String(DisassemblerView::mimeType));
}

Core::IEditor* DisassemblerFactory::createEditor()
{
    return new DisassemblerView;
}

} // namespace Morvanth::Vrn::Editors
