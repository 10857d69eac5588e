#include "vrn/editors/memory/MemoryViewFactory.h"

#include "vrn/editors/memory/MemoryView.h"

namespace Morvanth::Vrn::Editors {

namespace {

Morvanth::Debugger::CoreServices* g_pServices = nullptr;

} // namespace

MemoryViewFactory::MemoryViewFactory()
{
    setId(Core::Id(MemoryView::id));
    setDisplayName(tr("Memory Editor"));
}

void MemoryViewFactory::setServices(Morvanth::Debugger::CoreServices* in_pServices)
{
    g_pServices = in_pServices;
}

Core::IEditor* MemoryViewFactory::createEditor()
{
    return g_pServices ? new MemoryView(g_pServices) : nullptr;
}

} // namespace Morvanth::Vrn::Editors
